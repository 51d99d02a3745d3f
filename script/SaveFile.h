#pragma once
// The file operations of saved games beside the shared writer (core/SafeFile.h), which
// replaces a save's files whole or not at all, so a game killed or a disk filled half-way
// leaves the previous save as it was.
#include <cstddef>
#include <string>

namespace nScript {

// The largest saved-game file: a larger save is refused when it is written (the previous
// file is kept) as it would be when read back (a demo game's save is a few kilobytes).
constexpr std::size_t MAX_SAVE_FILE_SIZE = 64u << 20;

// The whole file, when it exists, is a regular file (not a link, pipe or folder) and holds
// at most maxSize bytes.
bool ReadWholeFile(const std::string& path, std::size_t maxSize, std::string* bytes, std::string* error);
// Makes the folder (and its parents) when it does not exist.
bool MakeFolder(const std::string& path, std::string* error);
// Removes the temporary files that saves killed half-way left in the folder ("*.sav.tmp",
// "*.bmp.tmp"); a link among them is removed, not what it points to. A folder under such a
// name goes too, with what it holds (links in it are removed, not followed): the names are
// the saves' own, and a folder there would keep that save from being written.
void RemoveSaveTemporaries(const std::string& folder);

}  // namespace nScript
