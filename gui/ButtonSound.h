#pragma once
// The buttons' click and hover sounds. The player plays one shared interface sound per file
// name, once from its start at the unit sounds' volume (without a sound device, silently);
// tests may put a recorder in its place.
#include <string>

namespace nGUI {

using PlayButtonSoundFn = void (*)(const std::string& file);

// Plays the file's interface sound through the sound system.
void PlayInterfaceSound(const std::string& file);

// The player the buttons use.
inline PlayButtonSoundFn g_pfnPlayButtonSound = &PlayInterfaceSound;

inline void PlayButtonSound(const std::string& file) {
  if (!file.empty() && g_pfnPlayButtonSound != nullptr) g_pfnPlayButtonSound(file);
}

}  // namespace nGUI
