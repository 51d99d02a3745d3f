#pragma once
// One file looked up through fs::FileSystemArchive: where it lies and how long it is.
// An empty name means the file was not found; a file of size 0 counts as not found.
#include <cstdint>
#include <string>

namespace fs {

class ArchiveEntry {
 public:
  ArchiveEntry() = default;
  explicit ArchiveEntry(const std::string& name) { SetName(name); }

  // Looks the name up; afterwards m_sName is the lower-cased name, or empty when absent.
  void SetName(const std::string& name);

  // A new array of size + 1 bytes (freed by the caller with delete[]) holding the file as
  // stored and a terminating 0. Raises CGameException for an entry that was not found,
  // when the file cannot be opened, or when fewer than size bytes arrive.
  char* Read() const;

  std::uint32_t m_nSize = 0;
  std::uint32_t m_nOffset = 0;
  std::string m_sName;
  std::int32_t m_nArchive = 0;
};

}  // namespace fs
