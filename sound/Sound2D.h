#pragma once
// A sample sound: the whole file is read into memory at Load, decoded into one output
// buffer and played by one source at the centre of the listener (no 3D placement).
// Play, Stop, Resume, SetVolume, IsPlaying and GetVolume quietly do nothing on a sound that
// is not loaded; SetPosition, GetPosition and GetLength raise the not-loaded error.
// Files that cannot be read or decoded raise a CGameException naming the file.
#include <memory>
#include <string>

#include "sound/Sound.h"

class CAudioSource;
class CAudioBuffer;

namespace NSound {

class Sound2D : public Sound {
 public:
  explicit Sound2D(const std::string& name);
  ~Sound2D() noexcept(false) override;

  void Unload() override;
  void Play(int loops, int startMs) override;
  void Stop() override;
  void Resume() override;
  // Sends volume x factor (x the driver's master volume) to the output, centred.
  void SetVolume(float volume, bool force) override;
  float GetVolume() override;
  bool IsPlaying() override;
  void SetPosition(int ms) override;
  int GetPosition() override;
  int GetLength() override;
  void Load(const std::string& fileName) override;

  // The linear level last sent to the output, before the driver's master volume (for
  // checks and tools). 1.0 right after Load: the output's default level.
  float GetSentLevel() const { return m_fSentLevel; }

 protected:
  // The common part of Load and Unload of the sample sounds.
  void LoadSample(const std::string& fileName);
  void ReleaseSample();
  // Sends a linear level (before the master volume) to the source.
  void SendLevel(float level);

  std::shared_ptr<CAudioBuffer> m_pBuffer;
  std::unique_ptr<CAudioSource> m_pSource;
  float m_fVolume = 1.0f;
  float m_fSentLevel = 1.0f;
  int m_nRate = 0;
  int m_nFrames = 0;
};

// The shared Sound2D of a file name, made on first request and owned by the cache (the
// engine's "_PlaySound" and "_StopSound").
Sound2D* GetSound2D(const std::string& name);

}  // namespace NSound
