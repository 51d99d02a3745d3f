#pragma once
// The one OpenAL Soft device and context of the process, shared by the sounds and by the
// video sound stream. Open tries the default device; a machine without one keeps running
// silently (a debug line says so) and every source and buffer made then is an empty,
// silent object. Tests open a loopback device instead and read the mix with
// RenderLoopback, so they hear exactly what a listener would, with no sound card. A device
// still open when the process exits is closed then.
//
// Coordinates are the game's: left-handed, x to the right, y up, z forward. OpenAL is
// right-handed, so the layer negates z of every position and direction it passes on.
//
// Volumes: every source has a linear gain 0..1 of its own, multiplied by the gain of its
// group and by the master gain (the listener's). GainFromLinear and GainFromHundredthsDb
// turn the two volume scales the sound code works with into that gain.
#include <cstddef>
#include <cstdint>

enum E_AUDIO_GROUP {
  E_AUDIO_GROUP_2D = 0,      // sample sounds and music
  E_AUDIO_GROUP_3D = 1,      // positional sounds
  E_AUDIO_GROUP_STREAM = 2,  // the video sound stream
  E_AUDIO_GROUP_COUNT = 3
};

class CAudioDevice {
 public:
  // Opens the default output device when none is open. false (and a debug line) when no
  // device could be opened: the program goes on silently.
  static bool Open();
  // For tests: closes any device and opens a loopback device of this rate (stereo,
  // 16-bit) whose mix is read with RenderLoopback. false when OpenAL lacks loopback.
  static bool OpenLoopback(int rate);
  // Mixes the next frames (stereo, interleaved) into samples; zeros without a loopback
  // device.
  static void RenderLoopback(std::int16_t* samples, int frames);
  // Closes the device; safe without one. Sources and buffers still alive become silent
  // objects (their calls do nothing) and may be destroyed later.
  static void Close();
  static bool IsOpen();
  static bool IsLoopback();
  // The output rate of the open device; 0 without one.
  static int GetRate();
  // Counts the devices opened so far: a source or buffer made under one number is dead
  // once the number changes.
  static unsigned GetGeneration();

  // Gain over everything heard (linear, 0..1; clamped).
  static void SetMasterGain(float gain);
  static float GetMasterGain();
  // Gain of one group of sources (linear, 0..1; clamped); applies to live sources at once.
  static void SetGroupGain(E_AUDIO_GROUP group, float gain);
  static float GetGroupGain(E_AUDIO_GROUP group);

  // The listener, in game coordinates. With deferred set, the change waits for Commit.
  static void SetListenerPosition(float x, float y, float z, bool deferred = false);
  static void GetListenerPosition(float& x, float& y, float& z);
  // front and top need not be unit length; top defaults to +y.
  static void SetListenerOrientation(float fx, float fy, float fz, float tx, float ty, float tz,
                                     bool deferred = false);
  static void GetListenerOrientation(float& fx, float& fy, float& fz, float& tx, float& ty, float& tz);
  // Applies the deferred listener changes.
  static void Commit();
  // How fast positional sounds fade beyond their minimum distance (1 = natural, 0 = not
  // at all); applies to every positional source.
  static void SetRolloffFactor(float factor);
  static float GetRolloffFactor();
  // Metres per game unit (kept for the callers that read it back; no Doppler is made).
  static void SetDistanceFactor(float factor);
  static float GetDistanceFactor();

  // Volume scales onto gain:
  //  - linear volume v (0..1, as the 2D sounds and music use): gain = v, clamped to 0..1;
  //  - level L in hundredths of a decibel (0 = full, -10000 = silence, as the positional
  //    sounds use): gain = 10^(L / 2000); L <= -10000 gives 0, L >= 0 gives 1.
  static float GainFromLinear(float volume);
  static float GainFromHundredthsDb(long level);

  // For the layer's own sources (CAudioSource, CAudioStream): registers an OpenAL source
  // id so that group, master and rolloff changes reach it; the layer sets AL_GAIN to
  // gain x group gain. positional: the rolloff factor applies.
  static void AttachSource(unsigned id, E_AUDIO_GROUP group, float gain, bool positional);
  static void SetSourceGain(unsigned id, float gain);
  static void SetSourcePositional(unsigned id, bool positional);
  static void DetachSource(unsigned id);
};
