#pragma once
// A positional sound: a mono RIFF/WAVE file played by one source placed in the game's
// world (left-handed coordinates, the platform layer turns them for the output), heard by
// the one listener that follows the camera (NSound::ListenerUpdater).
//
// Output buffers come from the buffer cache, which keeps the buffers of sounds that were
// given back for 5000 ms of fixed-step time, so footsteps and blows of the same file reuse
// an idle buffer. The 3D part is on between Sound3D::Init and Sound3D::Shutdown; while it
// is off every Sound3D is an unloaded object whose operations do nothing.
//
// Like buffers that follow the window's focus, the positional sounds are heard only while
// the game has the focus: SetFocused(false) silences all of them at once (they go on
// running, so they are where they should be when the focus comes back).
//
// Volume levels follow the old decibel scale: volume v with group factor f gives the level
// -10000 (silence) below v = 0.05, else -5000 + trunc(5000 f v) in hundredths of a
// decibel; the output gain is 10^(level / 2000).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/D3DX9Math.h"
#include "sound/Sound.h"

class CAudioSource;
class CAudioBuffer;

namespace NSound {

class BufferCache;

class Sound3D : public Sound {
 public:
  explicit Sound3D(const std::string& name);
  // Gives the buffers back to the cache; a cache-owned sound leaves the Sound3D cache.
  ~Sound3D() noexcept(false) override;

  void Unload() override;
  // Plays once from startMs; the loop count is not used.
  void Play(int loops, int startMs) override;
  void Stop() override;
  void Resume() override;
  // Sends the level only when the volume changed or force is set.
  void SetVolume(float volume, bool force) override;
  float GetVolume() override;
  bool IsPlaying() override;
  void SetPosition(int ms) override;
  int GetPosition() override;
  int GetLength() override;
  void Load(const std::string& fileName) override;

  // Full level up to min, fading as min / distance beyond it, no further fall past max.
  void SetMinMaxDistance(float minDistance, float maxDistance, bool deferred);
  void SetSoundPosition(const D3DXVECTOR3& position, bool deferred);
  void SetSoundPositionXYZ(float x, float y, float z, bool deferred);
  D3DXVECTOR3 GetSoundPosition();

  // Playing positions: bytes of one channel at the file's rate and sample size.
  int MsToBytes(int ms) const;
  int BytesToMs(int bytes) const;

  // The level (hundredths of a decibel) last sent to the output; -10000 is silence.
  std::int32_t GetSentLevel() const { return m_nSentLevel; }
  // The level of volume v with group factor f.
  static std::int32_t VolumeToLevel(float volume, float factor);
  // The linear output gain of a level: 10^(level / 2000), 0 for -10000 and below.
  static float LevelToGain(std::int32_t level);

  // The shared Sound3D of a file name, made on first request and owned by the cache.
  static Sound3D* GetByName(const std::string& name);
  // Raises the shutdown error when the 3D part is off.
  static void CheckInit();

  // Starts the 3D part: the listener and a buffer cache with a 5000 ms time to live.
  // A second call raises "\"Sound3D::Init()\" already called". Without an output device
  // the part stays off (a debug line says so).
  static void Init();
  // Stops the 3D part: releases every idle buffer and the listener. Every Sound3D must be
  // gone first. Stopping a part that is off does nothing.
  static void Shutdown();
  static bool IsInitialized();
  static BufferCache* GetBufferCache();

  // The listener, in game coordinates. A deferred change is kept until CommitListener;
  // an immediate one is applied at once. All of them do nothing while the part is off.
  static void SetListenerPosition(const D3DXVECTOR3& position, bool deferred);
  static void SetListenerPositionXYZ(float x, float y, float z, bool deferred);
  static D3DXVECTOR3 GetListenerPosition();
  static void SetListenerOrientation(const D3DXVECTOR3& front, const D3DXVECTOR3& top, bool deferred);
  static void SetListenerOrientationXYZ(float fx, float fy, float fz, float tx, float ty, float tz, bool deferred);
  static void GetListenerOrientation(D3DXVECTOR3& front, D3DXVECTOR3& top);
  static void SetRolloffFactor(float factor, bool deferred);
  static float GetRolloffFactor();
  static void SetDistanceFactor(float factor, bool deferred);
  static float GetDistanceFactor();
  // Applies the deferred listener changes.
  static void CommitListener();
  // Ages the idle buffers of the cache by elapsedMs.
  static void UpdateBufferCache(float elapsedMs);
  // Every positional sound silent (false) or heard again at its level (true).
  static void SetFocused(bool focused);

 private:
  void SendLevel();

  std::shared_ptr<CAudioBuffer> m_pBuffer;
  std::unique_ptr<CAudioSource> m_pSource;
  int m_nChannels = 0;
  int m_nRate = 0;
  int m_nBits = 0;
  std::uint32_t m_nBytes = 0;
  float m_fVolume = 1.0f;
  std::int32_t m_nSentLevel = -10000;
};

}  // namespace NSound
