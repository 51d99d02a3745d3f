#pragma once
// The notes book's video "Notes.bik": 243 frames of 512 x 320 in which the book rests on the
// frames 0, 14, 46, 58, 92, 104, 138, 150, 184, 195, 228 and 242 and turns its pages between
// them. Every frame is a key frame, so that the game can show any frame, played either way.
#include <filesystem>
#include <string>

struct ST_DEMO_CLIP;

// The clip's settings (also used by the tests to make a small copy of the same length).
ST_DEMO_CLIP NotesVideoClip();
// Writes "Notes.bik" into the folder; false with the reason in error.
bool WriteNotesVideo(const std::filesystem::path& dir, std::string* error);
