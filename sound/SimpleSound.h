#pragma once
// A quick-playback sound: a whole file played centred, for simple one-off sounds. Unlike
// the sample sounds every operation but Load and Unload raises the not-loaded error on a
// sound that is not loaded. Nothing in the game makes one; it has a cache but no
// get-or-create.
#include <string>

#include "sound/Sound2D.h"

namespace NSound {

class SimpleSound : public Sound2D {
 public:
  explicit SimpleSound(const std::string& name);
  ~SimpleSound() noexcept(false) override;

  void Play(int loops, int startMs) override;
  void Stop() override;
  // Plays once from the start.
  void Resume() override;
  void SetVolume(float volume, bool force) override;
  float GetVolume() override;
  bool IsPlaying() override;
  void Load(const std::string& fileName) override;
  void Unload() override;
};

}  // namespace NSound
