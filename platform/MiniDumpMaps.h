#pragma once
// Reading the process's memory map (/proc/self/maps) and the ELF images in it, for the
// crash dump writer: line by line through a fixed buffer, without allocation, and with
// guarded memory reads, so that it may run inside a signal handler.
#include <cstddef>
#include <cstdint>

namespace NMiniDump {

// One line of the memory map. path points into the line (empty for anonymous memory).
struct ST_MAP_ENTRY {
  std::uint64_t qwStart;
  std::uint64_t qwEnd;
  std::uint64_t qwOffset;
  std::uint64_t qwInode;
  bool bRead, bWrite, bExecute, bPrivate;
  const char* szPath;
};

// Parses "start-end perms offset dev inode [path]". False for anything malformed: the
// text comes from the kernel, but the parser trusts none of its numbers.
bool ParseMapsLine(const char* line, ST_MAP_ENTRY* entry);

// Walks the lines of a maps file. Lines longer than the buffer are skipped whole.
class CMapsReader {
 public:
  explicit CMapsReader(const char* path = "/proc/self/maps");
  ~CMapsReader();
  CMapsReader(const CMapsReader&) = delete;
  CMapsReader& operator=(const CMapsReader&) = delete;

  bool IsOpen() const { return m_nFd >= 0; }
  // The next well-formed line, parsed; false at the end.
  bool Next(ST_MAP_ENTRY* entry);

 private:
  bool ReadLine();

  int m_nFd = -1;
  char m_Chunk[4096];
  std::size_t m_nChunkPos = 0, m_nChunkLen = 0;
  char m_Line[4096 + 160];
};

// Copies process memory into out without faulting: false when any byte is unreadable.
bool SafeReadMemory(std::uint64_t address, void* out, std::size_t size);

// The GNU build id of the ELF image whose first page (file offset 0) is mapped at base;
// returns its length (0 when there is none or the image cannot be read).
std::size_t ReadElfBuildId(std::uint64_t base, std::uint8_t* out, std::size_t capacity);

// True when any page of the range is in memory. A private mapping none of whose pages was
// ever touched holds only zeros (a reservation, a sanitizer's shadow); one whose pages
// were all swapped out is also reported as untouched.
bool HasResidentPage(std::uint64_t start, std::uint64_t size);

// True when an ELF image begins at address.
bool IsElfImage(std::uint64_t address);

}  // namespace NMiniDump
