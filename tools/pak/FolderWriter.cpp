/*
 * Walks each name one part at a time from a folder descriptor held for the object's lifetime, so
 * no full path is resolved again after the constructor. Create leaves at most one file open, Write
 * appends to it and Close ends it. Failures go through Fail, which stores the text that GetError
 * returns.
 */
#include "tools/pak/FolderWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace nPak {

namespace {

std::string ErrnoText() { return std::strerror(errno); }

}  // namespace

CFolderWriter::CFolderWriter(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    m_sError = "cannot create folder: " + error.message();
    return;
  }
  m_nFolder = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (m_nFolder < 0) m_sError = "cannot open folder: " + ErrnoText();
}

// A close error is dropped here, so call Close after the last file to learn of it.
CFolderWriter::~CFolderWriter() {
  if (m_nFile >= 0) ::close(m_nFile);
  if (m_nFolder >= 0) ::close(m_nFolder);
}

bool CFolderWriter::Fail(const std::string& path, const std::string& why) {
  m_sError = path + ": " + why;
  return false;
}

// EEXIST passes because the folder may be there already; the openat that follows decides whether
// it is a real folder.
int CFolderWriter::OpenFolder(int parent, const std::string& part, const std::string& path) {
  if (::mkdirat(parent, part.c_str(), 0777) != 0 && errno != EEXIST) {
    Fail(path, "cannot create folder: " + ErrnoText());
    return -1;
  }
  const int folder = ::openat(parent, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder >= 0) return folder;
  struct stat status {};
  // The open has already failed; this only picks the clearer message.
  if (::fstatat(parent, part.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode)) {
    Fail(path, "is a symbolic link (not followed)");
  } else {
    Fail(path, "cannot open folder: " + ErrnoText());
  }
  return -1;
}

bool CFolderWriter::Create(const std::string& name) {
  // Runs before m_sName changes, so a failed close is reported under the previous file's name.
  if (m_nFile >= 0 && !Close()) return false;
  if (m_nFolder < 0) return Fail(name, "no folder open");
  m_sName = name;

  // For "a/b/c.txt" this opens "a", then "b" inside it, and leaves "c.txt" as the file. Each
  // parent is closed once its child is open, except m_nFolder, which the next Create needs.
  int folder = m_nFolder;
  std::size_t start = 0;
  for (std::size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', start)) {
    const int next = OpenFolder(folder, name.substr(start, slash - start), name.substr(0, slash));
    if (folder != m_nFolder) ::close(folder);
    if (next < 0) return false;
    folder = next;
    start = slash + 1;
  }
  const std::string file = name.substr(start);

  // An existing file is removed and made anew rather than truncated, so that a hard link
  // to it is left alone; a link or a folder in the way is refused.
  bool ok = true;
  struct stat status {};
  if (::fstatat(folder, file.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(status.st_mode)) {
      ok = Fail(name, "is a symbolic link (not followed)");
    } else if (S_ISDIR(status.st_mode)) {
      ok = Fail(name, "is a folder");
    } else if (::unlinkat(folder, file.c_str(), 0) != 0) {
      ok = Fail(name, "cannot replace: " + ErrnoText());
    }
  }
  if (ok) {
    // O_EXCL makes this fail if something has taken the name since the check above.
    m_nFile = ::openat(folder, file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (m_nFile < 0) ok = Fail(name, "cannot create: " + ErrnoText());
  }
  if (folder != m_nFolder) ::close(folder);
  return ok;
}

bool CFolderWriter::Write(const char* data, std::size_t size) {
  if (m_nFile < 0) return Fail(m_sName, "no file open");
  while (size != 0) {
    const ssize_t written = ::write(m_nFile, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return Fail(m_sName, "cannot write: " + ErrnoText());
    // A write may take only part of the data, so the loop goes on with the rest.
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool CFolderWriter::Close() {
  if (m_nFile < 0) return true;
  const int result = ::close(m_nFile);
  // Cleared even when close failed, so the destructor cannot close the same number again.
  m_nFile = -1;
  return result == 0 || Fail(m_sName, "cannot write: " + ErrnoText());
}

}  // namespace nPak
