#include "core/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

bool Fail(std::string* error, const std::string& what) {
  if (error != nullptr) *error = what + ": " + std::strerror(errno);
  return false;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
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

int CreateFreshFile(const std::string& path) {
  ::unlink(path.c_str());
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

bool WriteFreshFile(const std::string& path, std::string_view bytes, bool sync, std::string* error) {
  const int fd = CreateFreshFile(path);
  if (fd < 0) return Fail(error, "cannot open " + path);
  bool ok = WriteAll(fd, bytes.data(), bytes.size()) || Fail(error, "cannot write " + path);
  ok = ok && (!sync || ::fsync(fd) == 0 || Fail(error, "cannot sync " + path));
  ok = (::close(fd) == 0 || Fail(error, "cannot close " + path)) && ok;
  if (!ok) ::unlink(path.c_str());
  return ok;
}

bool ReplaceFile(const std::string& path, std::string_view bytes, std::string* error) {
  const std::string temporary = path + ".tmp";
  if (!WriteFreshFile(temporary, bytes, true, error)) return false;
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    Fail(error, "cannot rename " + temporary + " to " + path);
    ::unlink(temporary.c_str());
    return false;
  }
  SyncFolderOf(path);
  return true;
}

int OpenRegularFile(const std::string& path, std::string* error) {
  // Without blocking: a pipe with no writer would otherwise stall the open itself.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP) {
      if (error != nullptr) *error = path + " is a link, not a file";
      return -1;
    }
    Fail(error, "cannot open " + path);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (error != nullptr) *error = path + " is not a file";
    errno = EINVAL;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}
