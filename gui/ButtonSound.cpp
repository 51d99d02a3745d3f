#include "gui/ButtonSound.h"

#include "sound/SoundGui2D.h"
#include "sound/UnitSoundManager.h"

namespace nGUI {

void PlayInterfaceSound(const std::string& file) {
  NSound::SoundGui2D* sound = NSound::GetSoundGui2D(file);
  const NSound::UnitSoundManager* units = NSound::UnitSoundManager::Instance();
  sound->SetVolume(units != nullptr ? units->GetMasterVolume() : 1.0f, false);
  sound->Play(1, 0);
}

}  // namespace nGUI
