#pragma once
// A loose file found through fs::FileSystemDisk: its full path and size.
#include <string>

namespace fs {

class DiskEntry {
 public:
  // Resolves name through the disk index (a name starting with '/' is taken as a path).
  explicit DiskEntry(const std::string& name);

  // A new array of size + 1 bytes (freed with delete[]) holding the file and a 0. Raises
  // CGameException for an unresolved name, a file that cannot be opened or a short read.
  char* Read() const;

  unsigned m_nSize = 0;
  std::string m_sPath;
};

}  // namespace fs
