#pragma once
// The abstract sound of the game. Every live sound sits in one global list (so the sound
// system can delete what is left at shutdown); sounds made by a per-class cache carry the
// owned-by-cache flag and take their name out of that cache when destroyed.
//
// Volumes are linear 0..1. What reaches the output is volume x group factor; the 2D sounds
// are further scaled by the driver's master volume (NSound::Sound::SetDriverMasterVolume),
// which the engine lowers to 0 while the window is inactive. 3D sounds are not affected by
// it (they fall silent through NSound::Sound3D::SetFocused), and neither is the video
// player's own sound stream.
//
// The whole system starts once (Init) and stops once (Shutdown). On a machine with no
// sound device Init still succeeds: the device is silent, every sound loads and plays
// without output, and a debug line says so.
#include <cstddef>
#include <list>
#include <string>

#include "core/Object.h"
#include "platform/WinTypes.h"

namespace NSound {

class Filter;

class Sound : public Object {
 public:
  explicit Sound(const std::string& name);
  // Leaves the global list; a cache-owned sound leaves its class's cache.
  ~Sound() noexcept(false) override;

  virtual void Unload() = 0;
  // loops: 0 plays endlessly, n plays n times; startMs 0 plays from the beginning.
  virtual void Play(int loops, int startMs) = 0;
  virtual void Stop() = 0;
  virtual void Resume() = 0;
  virtual void SetVolume(float volume, bool force) = 0;
  virtual float GetVolume() = 0;
  virtual bool IsPlaying() = 0;
  virtual bool IsStarted() { return m_bStarted; }
  virtual void SetPosition(int ms) = 0;
  virtual int GetPosition() = 0;
  virtual int GetLength() = 0;
  virtual void Load(const std::string& fileName) = 0;

  // Filters act on the sample sounds (Sound2D); both raise the not-loaded error.
  void SetFilter(Filter* filter);
  void RemoveFilter();
  Filter* GetFilter() const { return m_pFilter; }

  const std::string& GetFileName() const { return m_sName; }
  bool IsLoaded() const { return m_bLoaded; }
  bool IsOwnedByCache() const { return m_bOwnedByCache; }
  // Set by a cache's get-or-create: the sound then belongs to that cache.
  void SetOwnedByCache(bool owned) { m_bOwnedByCache = owned; }
  float GetFactor() const { return m_fFactor; }
  // The group factor; the caller re-sends the volume (SoundGroup::SetVolumeFactor does).
  void SetFactor(float factor) { m_fFactor = factor; }

  // --- The sound system ---
  // Opens the output device (silent when there is none) and starts the 3D part's device
  // side; a second call while started does nothing. redistDir and window are accepted
  // for the callers' sake and not needed by the output.
  static void Init(const std::string& redistDir, int rate, int bits, int channels, HWND window);
  // Deletes every sound still alive, frees the cached sound file images and closes the
  // device. Call after NSound::Sound3D::Shutdown. Does nothing when not started.
  static void Shutdown();
  static bool IsSystemStarted();
  // The device side of the 3D part (called by Init).
  static void InitDirectSound(int rate, int bits, int channels, HWND window);

  // The driver's master volume (linear 0..1) for the 2D sounds.
  static float GetMasterVolume();
  // Sets the driver's master volume (clamped to 0..1) over every 2D sound at once;
  // g_fMasterVolume is not changed.
  static void SetDriverMasterVolume(float volume);

  // Number of live sounds (the global list's length).
  static std::size_t GetLiveCount();

  // The not-loaded error: "Error in sound module: You must load sound before use it".
  void CheckLoaded() const;

 protected:
  // Filter stages: the base keeps the pointer only (filters do not change the output).
  friend class Filter;

  std::string m_sName;
  bool m_bLoaded = false;
  bool m_bStarted = false;
  bool m_bOwnedByCache = false;
  float m_fFactor = 1.0f;
  Filter* m_pFilter = nullptr;

 private:
  std::list<Sound*>::iterator m_itList;
};

// The driver's master volume as read when the system started (1.0: full level). The engine
// restores it on activation; the video player and the settings store a new value here.
extern float g_fMasterVolume;

}  // namespace NSound
