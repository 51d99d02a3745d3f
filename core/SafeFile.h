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

// Creates a new file at path for writing and returns its descriptor, or -1 with errno set:
// EEXIST when anything stands at the path, a link included (neither followed nor replaced).
int CreateNewFile(const std::string& path);

// Writes all the bytes to the descriptor; false when a write fails (errno tells why).
bool WriteAllBytes(int fd, std::string_view bytes);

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

// Opens an existing file for reading and returns its descriptor (blocking as usual), or -1
// with errno set. The open itself does not wait (O_NONBLOCK), so a pipe without a writer or
// a device cannot stall it, and only a regular file is kept: for anything else (a pipe, a
// device, a socket, a folder) the descriptor is closed again, errno is EINVAL and
// *notRegular (when not null) is set. followLinks: whether a link at the path is followed
// to what it names (that must then be a regular file) or refused (ELOOP).
int OpenRegularFileToRead(const char* path, bool followLinks, bool* notRegular);

// Opens the file at path for appending, creating it when missing, and returns its
// descriptor, or -1 with errno set. Nothing planted under the name redirects the text: a
// link is not followed (ELOOP), the open does not wait on a pipe, and only a regular file
// with no other name (one hard link) is kept (EINVAL otherwise).
int OpenRegularFileToAppend(const std::string& path);
