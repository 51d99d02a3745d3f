/*
 * Reads a whole regular file in chunks under a size limit, and strips the height map's extension
 * from a path.
 */
#include "tools/vegetation/ToolFiles.h"

#include <unistd.h>

#include "core/SafeFile.h"

bool ReadRegularText(const char* path, std::size_t maxBytes, std::string& text, std::string& error) {
  const int fd = OpenRegularFile(path, &error);
  if (fd < 0) return false;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    // Checked before appending, so text never grows past maxBytes. Whatever the caller left in
    // text counts too.
    if (n < 0 || text.size() + static_cast<std::size_t>(n) > maxBytes) {
      error = n < 0 ? std::string("cannot read ") + path : std::string(path) + " is too large";
      ::close(fd);
      return false;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

std::string HeightMapBase(std::string path) {
  const std::string suffix = ".nmph";
  // "/maps/a.nmph" becomes "/maps/a"; a path that is nothing but ".nmph" is kept.
  if (path.size() > suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
    path.resize(path.size() - suffix.size());
  return path;
}
