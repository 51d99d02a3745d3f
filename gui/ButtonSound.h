#pragma once
// Where the buttons' sounds leave the interface library. The sound layer sits above the GUI
// and installs the player once it exists; until then (and in programs without sound) a play
// request does nothing. The player plays the file once from its start at the unit-sound
// volume, sharing one sound per file name.
#include <string>

namespace nGUI {

using PlayButtonSoundFn = void (*)(const std::string& file);

// The installed player, null when none.
inline PlayButtonSoundFn g_pfnPlayButtonSound = nullptr;

inline void PlayButtonSound(const std::string& file) {
  if (!file.empty() && g_pfnPlayButtonSound != nullptr) g_pfnPlayButtonSound(file);
}

}  // namespace nGUI
