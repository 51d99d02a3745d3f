#include "script/SaveFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "core/SafeFile.h"

namespace nScript {
namespace {

bool Refuse(std::string* error, std::string what) {
  if (error != nullptr) *error = std::move(what);
  return false;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::size_t maxSize, std::string* bytes, std::string* error) {
  const int fd = OpenRegularFile(path, error);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || static_cast<std::uint64_t>(st.st_size) > maxSize) {
    ::close(fd);
    return Refuse(error, path + " is too large");
  }
  std::string data;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const std::string reason = std::strerror(errno);
      ::close(fd);
      return Refuse(error, "cannot read " + path + ": " + reason);
    }
    if (got == 0) break;
    if (data.size() + static_cast<std::size_t>(got) > maxSize) {
      ::close(fd);
      return Refuse(error, path + " is too large");
    }
    data.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  *bytes = std::move(data);
  return true;
}

bool MakeFolder(const std::string& path, std::string* error) {
  std::error_code code;
  std::filesystem::create_directories(path, code);
  if (code || !std::filesystem::is_directory(path, code)) {
    return Refuse(error, "cannot create the folder " + path + ": " + code.message());
  }
  return true;
}

void RemoveSaveTemporaries(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    if (::fnmatch("*.sav.tmp", entry->d_name, 0) != 0 && ::fnmatch("*.bmp.tmp", entry->d_name, 0) != 0) continue;
    if (::unlinkat(::dirfd(dir), entry->d_name, 0) == 0) continue;
    // A folder: unlinkat refuses it. remove_all takes it with its contents and does not
    // follow the links inside.
    std::error_code code;
    const std::filesystem::path path = std::filesystem::path(folder) / entry->d_name;
    if (std::filesystem::is_directory(std::filesystem::symlink_status(path, code))) std::filesystem::remove_all(path, code);
  }
  ::closedir(dir);
}

}  // namespace nScript
