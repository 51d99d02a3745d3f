#include "gui/ButtonSound.h"

#include "sound/SoundGui2D.h"
#include "sound/UnitSoundManager.h"

namespace nGUI {

NSound::Sound* LoadInterfaceSound(const std::string& file) {
  // Without the sound system (a tool, a test of the screens alone) the buttons are silent.
  if (!NSound::Sound::IsSystemStarted()) return nullptr;
  return NSound::GetSoundGui2D(file);
}

void PlayButtonSound(NSound::Sound* sound) {
  if (sound == nullptr) return;
  const NSound::UnitSoundManager* units = NSound::UnitSoundManager::Instance();
  sound->SetVolume(units != nullptr ? units->GetMasterVolume() : 1.0f, false);
  sound->Play(1, 0);
}

}  // namespace nGUI
