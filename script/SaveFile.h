#pragma once
// The file operations of saved games. A save replaces its files whole or not at all: the
// bytes go to "<path>.tmp", are flushed and synced to the disk, and only then is the
// temporary file renamed over the old one (and the folder synced), so a game killed or a
// disk filled half-way leaves the previous save as it was.
#include <cstddef>
#include <string>

namespace nScript {

// The largest saved-game file read back (a demo game's save is a few kilobytes).
constexpr std::size_t MAX_SAVE_FILE_SIZE = 64u << 20;

// Writes the bytes to path + ".tmp", syncs them and renames the file over `path`. False,
// with the reason in *error, when any step fails; the temporary file is removed then.
bool ReplaceFile(const std::string& path, const std::string& bytes, std::string* error);
// Syncs an existing file's contents to the disk (before it is renamed).
bool SyncFile(const std::string& path, std::string* error);
// Renames `from` over `to` and syncs the folder of `to`.
bool RenameOver(const std::string& from, const std::string& to, std::string* error);
// The whole file, when it exists, is a regular file and holds at most maxSize bytes.
bool ReadWholeFile(const std::string& path, std::size_t maxSize, std::string* bytes, std::string* error);
// Makes the folder (and its parents) when it does not exist.
bool MakeFolder(const std::string& path, std::string* error);

}  // namespace nScript
