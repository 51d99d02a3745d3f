#pragma once
// The buttons' click and hover sounds. A button takes its sounds when it is built: one
// shared interface sound per file name, loaded then, so that a missing or damaged file is
// reported by the script that builds the button and the first click plays at once. A
// sound plays once from its start at the unit sounds' volume (without a sound device,
// silently).
#include <string>

namespace NSound {
class Sound;
}

namespace nGUI {

using LoadButtonSoundFn = NSound::Sound* (*)(const std::string& file);

// The file's shared interface sound, loaded now; null while the sound system is off.
NSound::Sound* LoadInterfaceSound(const std::string& file);

// Test seam: the loader the buttons use. Production code never sets it; tests of the buttons
// put a loader there that notes the files and hands out sounds they can watch.
inline LoadButtonSoundFn g_testSeamLoadButtonSound = &LoadInterfaceSound;

// The sound of a button's description entry: none for an empty name.
inline NSound::Sound* LoadButtonSound(const std::string& file) {
  return file.empty() ? nullptr : g_testSeamLoadButtonSound(file);
}

// Plays a button's sound once from its start at the unit sounds' volume; nothing for none.
void PlayButtonSound(NSound::Sound* sound);

}  // namespace nGUI
