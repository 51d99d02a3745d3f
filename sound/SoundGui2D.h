#pragma once
// The sample sound of GUI buttons (click and hover). It loads as a Sound2D does, but its
// volume field starts at the unit-sound volume without sending it: the sound plays at the
// output's default level until its owner calls SetVolume, which sends the same level to
// both channels.
#include <string>

#include "sound/Sound2D.h"

namespace NSound {

class SoundGui2D : public Sound2D {
 public:
  explicit SoundGui2D(const std::string& name);
  ~SoundGui2D() noexcept(false) override;

  void Load(const std::string& fileName) override;
  void Unload() override;
  void SetVolume(float volume, bool force) override;

  // The starting volume: the unit sounds' master volume, 1.0 while there is no unit sound
  // manager.
  static float StartVolume();
};

// The shared SoundGui2D of a file name, made on first request and owned by the cache.
SoundGui2D* GetSoundGui2D(const std::string& name);

}  // namespace NSound
