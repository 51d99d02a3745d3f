#pragma once
// The buttons' click and hover sounds. A button takes its sounds when it is built: one
// shared interface sound per file name, loaded then, so that a missing or damaged file is
// reported by the script that builds the button and the first click plays at once. A
// sound plays once from its start at the unit sounds' volume (without a sound device,
// silently). Tests may put their own loader in place of the sound system's.
#include <string>

namespace NSound {
class Sound;
}

namespace nGUI {

using LoadButtonSoundFn = NSound::Sound* (*)(const std::string& file);

// The file's shared interface sound, loaded now; null while the sound system is off.
NSound::Sound* LoadInterfaceSound(const std::string& file);

// The loader the buttons use.
inline LoadButtonSoundFn g_pfnLoadButtonSound = &LoadInterfaceSound;

// The sound of a button's description entry: none for an empty name.
inline NSound::Sound* LoadButtonSound(const std::string& file) {
  return !file.empty() && g_pfnLoadButtonSound != nullptr ? g_pfnLoadButtonSound(file) : nullptr;
}

// Plays a button's sound once from its start at the unit sounds' volume; nothing for none.
void PlayButtonSound(NSound::Sound* sound);

}  // namespace nGUI
