#include "script/SaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace nScript {
namespace {

bool Fail(std::string* error, const std::string& what) {
  if (error != nullptr) *error = what + ": " + std::strerror(errno);
  return false;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

void SyncFolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool SyncFile(const std::string& path, std::string* error) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return Fail(error, "cannot open " + path);
  const bool synced = ::fsync(fd) == 0;
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return synced || Fail(error, "cannot sync " + path);
}

bool RenameOver(const std::string& from, const std::string& to, std::string* error) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return Fail(error, "cannot rename " + from + " to " + to);
  SyncFolderOf(to);
  return true;
}

bool ReplaceFile(const std::string& path, const std::string& bytes, std::string* error) {
  const std::string temporary = path + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Fail(error, "cannot create " + temporary);
  bool ok = WriteAll(fd, bytes.data(), bytes.size()) || Fail(error, "cannot write " + temporary);
  ok = ok && (::fsync(fd) == 0 || Fail(error, "cannot sync " + temporary));
  ok = (::close(fd) == 0 || Fail(error, "cannot close " + temporary)) && ok;
  ok = ok && RenameOver(temporary, path, error);
  if (!ok) std::remove(temporary.c_str());
  return ok;
}

bool ReadWholeFile(const std::string& path, std::size_t maxSize, std::string* bytes, std::string* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(error, "cannot open " + path);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (error != nullptr) *error = path + " is not a file";
    return false;
  }
  if (static_cast<std::uint64_t>(st.st_size) > maxSize) {
    ::close(fd);
    if (error != nullptr) *error = path + " is too large";
    return false;
  }
  std::string data;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int saved = errno;
      ::close(fd);
      errno = saved;
      return Fail(error, "cannot read " + path);
    }
    if (got == 0) break;
    if (data.size() + static_cast<std::size_t>(got) > maxSize) {
      ::close(fd);
      if (error != nullptr) *error = path + " is too large";
      return false;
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
    if (error != nullptr) *error = "cannot create the folder " + path + ": " + code.message();
    return false;
  }
  return true;
}

}  // namespace nScript
