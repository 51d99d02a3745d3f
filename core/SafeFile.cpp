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

void SyncFolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Keeps the descriptor when the file it opened passes the check: blocking again from then
// on. Otherwise it is closed and -1 returned with errno EINVAL.
int KeepWhen(int fd, bool (*passes)(const struct stat&), bool* refused) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !passes(st)) {
    ::close(fd);
    if (refused != nullptr) *refused = true;
    errno = EINVAL;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

int CreateFreshFile(const std::string& path) {
  ::unlink(path.c_str());
  return CreateNewFile(path);
}

int CreateNewFile(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

bool WriteAllBytes(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t size = bytes.size();
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool WriteFreshFile(const std::string& path, std::string_view bytes, bool sync, std::string* error) {
  const int fd = CreateFreshFile(path);
  if (fd < 0) return Fail(error, "cannot open " + path);
  bool ok = WriteAllBytes(fd, bytes) || Fail(error, "cannot write " + path);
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
  bool notRegular = false;
  const int fd = OpenRegularFileToRead(path.c_str(), false, &notRegular);
  if (fd >= 0) return fd;
  if (notRegular) {
    if (error != nullptr) *error = path + " is not a file";
  } else if (errno == ELOOP) {
    if (error != nullptr) *error = path + " is a link, not a file";
  } else {
    Fail(error, "cannot open " + path);
  }
  return -1;
}

int OpenRegularFileToRead(const char* path, bool followLinks, bool* notRegular) {
  if (notRegular != nullptr) *notRegular = false;
  // Without blocking: a pipe with no writer would otherwise stall the open itself.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (followLinks ? 0 : O_NOFOLLOW));
  if (fd < 0) return -1;
  return KeepWhen(fd, [](const struct stat& st) { return S_ISREG(st.st_mode); }, notRegular);
}

int OpenRegularFileToAppend(const std::string& path) {
  // A pipe with no reader fails at once (ENXIO) rather than waiting for one.
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return -1;
  // A second name would be a hard link planted at the path: the text would land in that file.
  return KeepWhen(fd, [](const struct stat& st) { return S_ISREG(st.st_mode) && st.st_nlink == 1; }, nullptr);
}
