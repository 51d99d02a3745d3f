#pragma once
// Writing and opening the game's own files so that nothing slipped under their names can
// redirect them: a link, a pipe or a stale file put where the game writes "graphic.cfg",
// a saved game or its temporary is removed, never written through, and a reader opens
// only a regular file, without following a link and without blocking on a pipe.
#include <string>
#include <string_view>

// Creates an empty file at path for writing and returns its descriptor, or -1 with errno
// set. Whatever is at the path goes first (a link is removed, not what it points to); the
// new file is then created exclusively and not through a link.
int CreateFreshFile(const std::string& path);

// Writes the bytes as a fresh file at path (CreateFreshFile), flushed to the disk when
// sync is set. False, with the reason in *error (when not null), when a step fails; the
// half-written file is removed then.
bool WriteFreshFile(const std::string& path, std::string_view bytes, bool sync, std::string* error);

// Replaces the file whole or not at all: the bytes go to the fresh file path + ".tmp",
// are synced to the disk, and only then is it renamed over path and the folder synced.
// A failure (reason in *error when not null) removes the temporary and leaves path as it was.
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string* error);

// Opens an existing regular file for reading and returns its descriptor, or -1 with the
// reason in *error (when not null): a missing file, a link, a pipe, a device or a folder.
int OpenRegularFile(const std::string& path, std::string* error);
