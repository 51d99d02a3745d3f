#pragma once
// The code-built spell book's videos of the demo content (every frame a key frame, so that
// the game can show any frame, playing forward or backward):
// - "Spellbook.bik": 76 frames; frames 0, 25, 50 and 75 show the book open at the fire,
//   water, air and earth page (the pages in the school's colour, its tab lit), the frames
//   between show the page turning from one school to the next;
// - per spell of the demo book: the icon (school + NN + ".bik") and its glow
//   (school + NN + "Glow.bik"), 10 frames each, resting on the last and selected on the one
//   before it;
// - per school: the picture overlays school + "Appearance.bik" and school + "Glow.bik".
#include <filesystem>
#include <string>
#include <vector>

// The names WriteSpellBookClips writes, in order.
std::vector<std::string> SpellBookClipNames();
// Writes them into the folder; false with the reason in error.
bool WriteSpellBookClips(const std::filesystem::path& dir, std::string* error);
