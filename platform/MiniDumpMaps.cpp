/*
 * Parses the kernel's memory map one line at a time and inspects the mapped ranges through system
 * calls that return an error where a direct access would fault. CMapsReader refills m_Chunk from
 * the file, assembles a line in m_Line and passes it to ParseMapsLine until one is well formed.
 * Separately, SafeReadMemory carries the reads of IsElfImage and ReadElfBuildId, while
 * HasResidentPage asks mincore. Buffers have fixed sizes, so long lines, large header tables and
 * long note segments are skipped, refused or cut.
 */
#include "platform/MiniDumpMaps.h"

#include <elf.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/MiniDumpFile.h"

namespace NMiniDump {

namespace {

// The terminating zero also gives -1, which is what stops ParseNumber at the end of a line.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A number in base 16 (or 10), at least one digit, at most 16 hex digits or 20 decimal
// digits without overflow.
bool ParseNumber(const char*& p, unsigned base, std::uint64_t* value) {
  std::uint64_t v = 0;
  int digits = 0;
  for (;; ++p, ++digits) {
    const int d = HexDigit(*p);
    if (d < 0 || static_cast<unsigned>(d) >= base) break;
    // Tests before multiplying, so that v * base + d cannot wrap around.
    if (v > (~std::uint64_t{0} - static_cast<unsigned>(d)) / base) return false;
    v = v * base + static_cast<unsigned>(d);
  }
  *value = v;
  return digits > 0;
}

// One permission letter: the letter itself or '-'.
bool ParsePermission(const char*& p, char letter, bool* set) {
  if (*p != letter && *p != '-') return false;
  *set = *p++ == letter;
  return true;
}

// On a mismatch p stays put, so the terminating zero is not stepped over.
bool Expect(const char*& p, char c) {
  if (*p != c) return false;
  ++p;
  return true;
}

}  // namespace

// For "1000-3000 r-xp 00000200 08:01 42 /a" this yields start 0x1000, end 0x3000, offset 0x200,
// inode 42 and path "/a". The device numbers are checked for form and dropped. Parsing fills a
// local entry, so the caller's entry is unchanged on failure.
bool ParseMapsLine(const char* line, ST_MAP_ENTRY* entry) {
  const char* p = line;
  ST_MAP_ENTRY e{};
  std::uint64_t major = 0, minor = 0;
  if (!ParseNumber(p, 16, &e.qwStart) || !Expect(p, '-') || !ParseNumber(p, 16, &e.qwEnd) || !Expect(p, ' '))
    return false;
  // Accepted entries therefore have a size above zero, and qwEnd - qwStart cannot wrap.
  if (e.qwEnd <= e.qwStart) return false;
  if (!ParsePermission(p, 'r', &e.bRead) || !ParsePermission(p, 'w', &e.bWrite) ||
      !ParsePermission(p, 'x', &e.bExecute))
    return false;
  if (*p != 'p' && *p != 's') return false;
  e.bPrivate = *p++ == 'p';
  if (!Expect(p, ' ') || !ParseNumber(p, 16, &e.qwOffset) || !Expect(p, ' ') || !ParseNumber(p, 16, &major) ||
      !Expect(p, ':') || !ParseNumber(p, 16, &minor) || !Expect(p, ' ') || !ParseNumber(p, 10, &e.qwInode))
    return false;
  if (*p != ' ' && *p != '\0') return false;
  while (*p == ' ') ++p;
  e.szPath = p;
  *entry = e;
  return true;
}

CMapsReader::CMapsReader(const char* path) { m_nFd = RawOpen(path, O_RDONLY, 0); }

CMapsReader::~CMapsReader() { RawClose(m_nFd); }

// m_nChunkPos survives between calls, since one chunk usually holds several lines and a line may
// span two chunks.
bool CMapsReader::ReadLine() {
  std::size_t length = 0;
  bool tooLong = false;
  for (;;) {
    if (m_nChunkPos == m_nChunkLen) {
      long n = 0;
      do n = RawRead(m_nFd, m_Chunk, sizeof m_Chunk);
      while (n < 0 && errno == EINTR);
      if (n <= 0) {
        // The end of the file: a last line without a line end still counts.
        if (length == 0 || tooLong) return false;
        m_Line[length] = '\0';
        return true;
      }
      m_nChunkPos = 0;
      m_nChunkLen = static_cast<std::size_t>(n);
    }
    const char c = m_Chunk[m_nChunkPos++];
    if (c == '\n') {
      if (!tooLong) {
        m_Line[length] = '\0';
        return true;
      }
      // The line end of an overlong line only resets the state; reading goes on with the following
      // line.
      length = 0;
      tooLong = false;
      continue;
    }
    // Keeps one byte for the terminator. Once the limit is hit, length stays there and the rest of
    // the line is discarded.
    if (length + 1 >= sizeof m_Line) {
      tooLong = true;
      continue;
    }
    if (!tooLong) m_Line[length++] = c;
  }
}

// szPath of the result points into m_Line, so it holds only until the next call and while the
// reader exists.
bool CMapsReader::Next(ST_MAP_ENTRY* entry) {
  if (m_nFd < 0) return false;
  while (ReadLine())
    if (ParseMapsLine(m_Line, entry)) return true;
  return false;
}

bool SafeReadMemory(std::uint64_t address, void* out, std::size_t size) {
  // The kernel copies the bytes through a pipe and reports an unreadable page as EFAULT
  // instead of faulting.
  int fds[2];
  // Without O_NONBLOCK a read from an empty pipe would wait forever, as this process holds both
  // ends.
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  auto* dst = static_cast<std::uint8_t*>(out);
  bool ok = true;
  while (size > 0 && ok) {
    // Each block is read back before the next is written, so the pipe never has to hold more than
    // 4096 bytes.
    const std::size_t take = size < 4096 ? size : 4096;
    const long written = RawWrite(fds[1], reinterpret_cast<const void*>(static_cast<std::uintptr_t>(address)), take);
    // A short count means the block ran into an unreadable page. Blocks copied before it remain in
    // out although the result is false.
    ok = written == static_cast<long>(take) && RawRead(fds[0], dst, take) == static_cast<long>(take);
    address += take;
    dst += take;
    size -= take;
  }
  RawClose(fds[0]);
  RawClose(fds[1]);
  return ok;
}

bool HasResidentPage(std::uint64_t start, std::uint64_t size) {
  constexpr std::uint64_t kPage = 4096;
  unsigned char pages[1024];
  // mincore rejects a start that is not on a page boundary.
  start &= ~(kPage - 1);
  while (size > 0) {
    // One status byte per page lets a call cover 1024 pages, or 4 MiB.
    const std::uint64_t span = size < sizeof pages * kPage ? size : sizeof pages * kPage;
    if (syscall(SYS_mincore, start, span, pages) != 0) return true;  // cannot tell: keep it
    // Only the lowest bit of a status byte is defined. The count rounds up: a span of 5000 bytes
    // has two entries.
    for (std::uint64_t i = 0; i < (span + kPage - 1) / kPage; ++i)
      if ((pages[i] & 1) != 0) return true;
    start += span;
    size -= span;
  }
  return false;
}

bool IsElfImage(std::uint64_t address) {
  unsigned char ident[4];
  return SafeReadMemory(address, ident, sizeof ident) && ident[0] == ELFMAG0 && ident[1] == ELFMAG1 &&
         ident[2] == ELFMAG2 && ident[3] == ELFMAG3;
}

std::size_t ReadElfBuildId(std::uint64_t base, std::uint8_t* out, std::size_t capacity) {
  Elf64_Ehdr header;
  if (!SafeReadMemory(base, &header, sizeof header)) return 0;
  // The entry size must match because the program headers are read below as an array of
  // Elf64_Phdr.
  if (header.e_ident[EI_MAG0] != ELFMAG0 || header.e_ident[EI_MAG1] != ELFMAG1 ||
      header.e_ident[EI_MAG2] != ELFMAG2 || header.e_ident[EI_MAG3] != ELFMAG3 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_phentsize != sizeof(Elf64_Phdr))
    return 0;
  constexpr unsigned kMaxHeaders = 64;
  // Bounds the table by the local array before anything is read into it.
  if (header.e_phnum == 0 || header.e_phnum > kMaxHeaders || header.e_phoff > 0x100000) return 0;
  Elf64_Phdr headers[kMaxHeaders];
  if (!SafeReadMemory(base + header.e_phoff, headers, header.e_phnum * sizeof(Elf64_Phdr))) return 0;

  // The segment that maps file offset 0 tells where the image's addresses start.
  bool haveFirst = false;
  // Link-time addresses become runtime ones by the distance from here: with firstAddress 0x400000,
  // a note at 0x4002C4 is read at base + 0x2C4.
  std::uint64_t firstAddress = 0;
  for (unsigned i = 0; i < header.e_phnum && !haveFirst; ++i)
    if (headers[i].p_type == PT_LOAD && headers[i].p_offset == 0) {
      firstAddress = headers[i].p_vaddr;
      haveFirst = true;
    }
  if (!haveFirst) return 0;

  for (unsigned i = 0; i < header.e_phnum; ++i) {
    const Elf64_Phdr& note = headers[i];
    if (note.p_type != PT_NOTE || note.p_vaddr < firstAddress) continue;
    std::uint8_t notes[1024];
    // Only the first 1024 bytes of a note segment are searched.
    const std::size_t size = note.p_filesz < sizeof notes ? static_cast<std::size_t>(note.p_filesz) : sizeof notes;
    if (!SafeReadMemory(base + (note.p_vaddr - firstAddress), notes, size)) continue;
    std::size_t at = 0;
    while (at + sizeof(Elf64_Nhdr) <= size) {
      Elf64_Nhdr nh;
      for (std::size_t k = 0; k < sizeof nh; ++k) reinterpret_cast<std::uint8_t*>(&nh)[k] = notes[at + k];
      // Name and descriptor are padded to four bytes: a size of 5 takes 8, a size of 20 stays 20.
      const std::size_t nameSize = (static_cast<std::size_t>(nh.n_namesz) + 3) & ~std::size_t{3};
      const std::size_t descSize = (static_cast<std::size_t>(nh.n_descsz) + 3) & ~std::size_t{3};
      const std::size_t name = at + sizeof nh;
      // Compares with the space left instead of adding offsets, so a huge size cannot wrap past
      // the check.
      if (nameSize > size - name || descSize > size - name - nameSize) break;
      const std::size_t desc = name + nameSize;
      if (nh.n_type == NT_GNU_BUILD_ID && nh.n_namesz == 4 && notes[name] == 'G' && notes[name + 1] == 'N' &&
          notes[name + 2] == 'U' && notes[name + 3] == '\0') {
        // An id that does not fit is refused whole, since a shortened one would identify nothing.
        if (nh.n_descsz == 0 || nh.n_descsz > capacity) return 0;
        for (std::size_t k = 0; k < nh.n_descsz; ++k) out[k] = notes[desc + k];
        return nh.n_descsz;
      }
      at = desc + descSize;
    }
  }
  return 0;
}

}  // namespace NMiniDump
