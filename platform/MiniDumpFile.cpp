/*
 * Stages appended bytes in m_Buffer and hands them to the kernel when more bytes meet a full
 * buffer, on Close, and before AppendMemory or WriteAt uses the descriptor directly. m_nPosition
 * is the logical end of the file, staged bytes included, so offsets can be taken before the data
 * is written. A failed write latches m_bFailed, which turns later appends into no-ops until Create
 * starts afresh; Close reports it.
 */
#include "platform/MiniDumpFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace NMiniDump {

long RawWrite(int fd, const void* data, std::size_t size) { return syscall(SYS_write, fd, data, size); }
long RawRead(int fd, void* data, std::size_t size) { return syscall(SYS_read, fd, data, size); }
int RawOpen(const char* path, int flags, int mode) {
  return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags | O_CLOEXEC, mode));
}
void RawClose(int fd) {
  if (fd >= 0) syscall(SYS_close, fd);
}

namespace {

// Writes all of size bytes; false on any error other than an interrupted call.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const long n = RawWrite(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    // A count of zero is a failure too, since retrying without progress could loop forever.
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

constexpr std::uint64_t kPage = 4096;

}  // namespace

bool CMiniDumpFile::Create(const char* path) {
  Close();
  // Close may just have latched an error for the previous file, so the flag is cleared after it,
  // not before.
  m_bFailed = false;
  m_nPosition = 0;
  m_nBuffered = 0;
  m_nFd = RawOpen(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  return m_nFd >= 0;
}

bool CMiniDumpFile::Close() {
  // A repeated Close, the destructor's included, writes nothing and gives the same answer as the
  // first.
  if (m_nFd < 0) return !m_bFailed;
  if (!Flush()) Fail();
  RawClose(m_nFd);
  m_nFd = -1;
  return !m_bFailed;
}

bool CMiniDumpFile::Flush() {
  if (m_nBuffered == 0) return true;
  const bool ok = !m_bFailed && m_nFd >= 0 && WriteAll(m_nFd, m_Buffer, m_nBuffered);
  m_nBuffered = 0;
  if (!ok) Fail();
  return ok;
}

void CMiniDumpFile::Append(const void* data, std::size_t size) {
  if (m_bFailed || m_nFd < 0) return;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  m_nPosition += size;
  while (size > 0) {
    // A full buffer is written only once more bytes follow: 10000 bytes into an empty buffer write
    // 8192 and leave 1808 staged.
    if (m_nBuffered == sizeof m_Buffer && !Flush()) return;
    std::size_t take = sizeof m_Buffer - m_nBuffered;
    if (take > size) take = size;
    for (std::size_t i = 0; i < take; ++i) m_Buffer[m_nBuffered + i] = bytes[i];
    m_nBuffered += take;
    bytes += take;
    size -= take;
  }
}

void CMiniDumpFile::AppendZeros(std::size_t size) {
  static const std::uint8_t kZeros[512] = {};
  while (size > 0 && !m_bFailed) {
    const std::size_t take = size < sizeof kZeros ? size : sizeof kZeros;
    Append(kZeros, take);
    size -= take;
  }
}

void CMiniDumpFile::AlignTo(std::size_t alignment) {
  // Position 13 with alignment 4 leaves a rest of 1 and adds 3 zeros. The alignment must not be
  // zero.
  const std::uint64_t rest = m_nPosition % alignment;
  if (rest != 0) AppendZeros(alignment - rest);
}

void CMiniDumpFile::AppendMemory(std::uint64_t address, std::size_t size) {
  if (m_bFailed || m_nFd < 0 || !Flush()) return;
  // The kernel copies straight from the process memory; a page it cannot read stops the
  // copy with EFAULT (or a short count), and that page becomes zeros.
  while (size > 0 && !m_bFailed) {
    const long n = RawWrite(m_nFd, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(address)), size);
    if (n > 0) {
      address += static_cast<std::uint64_t>(n);
      size -= static_cast<std::size_t>(n);
      // This path bypasses Append, so the position is advanced here; the zeros below are counted
      // by Append.
      m_nPosition += static_cast<std::uint64_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EFAULT) {
      // Skips only to the next page boundary: address 0x1010 gives 0xFF0 bytes.
      std::uint64_t skip = kPage - address % kPage;
      if (skip > size) skip = size;
      AppendZeros(static_cast<std::size_t>(skip));
      // The zeros must leave the buffer before the next direct write, or they would land behind
      // it.
      if (!Flush()) return;
      address += skip;
      size -= static_cast<std::size_t>(skip);
      continue;
    }
    Fail();
  }
}

long CMiniDumpFile::AppendFileContents(const char* path, std::size_t limit) {
  const int fd = RawOpen(path, O_RDONLY, 0);
  if (fd < 0) return -1;
  std::uint8_t chunk[1024];
  std::size_t total = 0;
  while (total < limit && !m_bFailed) {
    std::size_t want = sizeof chunk;
    if (want > limit - total) want = limit - total;
    const long n = RawRead(fd, chunk, want);
    if (n < 0 && errno == EINTR) continue;
    // The end of the file and a read error both stop the copy; the bytes read so far stay and are
    // counted.
    if (n <= 0) break;
    Append(chunk, static_cast<std::size_t>(n));
    total += static_cast<std::size_t>(n);
  }
  RawClose(fd);
  return static_cast<long>(total);
}

void CMiniDumpFile::AppendString(const char* utf8) {
  // First pass counts the UTF-16 units, second pass writes them.
  for (int pass = 0; pass < 2; ++pass) {
    std::uint32_t units = 0;
    const auto* p = reinterpret_cast<const std::uint8_t*>(utf8);
    while (*p != 0) {
      // Stays in place for a byte that cannot start a sequence, such as a stray 0x80, which is
      // then skipped alone.
      std::uint32_t cp = 0xFFFD;
      int extra = 0;
      if (*p < 0x80) {
        cp = *p;
      } else if ((*p & 0xE0) == 0xC0) {
        cp = *p & 0x1Fu;
        extra = 1;
      } else if ((*p & 0xF0) == 0xE0) {
        cp = *p & 0x0Fu;
        extra = 2;
      } else if ((*p & 0xF8) == 0xF0) {
        cp = *p & 0x07u;
        extra = 3;
      }
      ++p;
      for (int i = 0; i < extra; ++i, ++p) {
        // The mismatching byte is not consumed and is decoded next as a start byte. The terminator
        // fails this test too, so a cut-off sequence cannot run past the end of the text.
        if ((*p & 0xC0) != 0x80) {
          cp = 0xFFFD;
          break;
        }
        cp = (cp << 6) | (*p & 0x3Fu);
      }
      if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
      if (pass == 0) {
        units += cp >= 0x10000 ? 2 : 1;
        continue;
      }
      std::uint8_t out[4];
      if (cp >= 0x10000) {
        // U+1F600 gives v = 0xF600 and the surrogate pair 0xD83D, 0xDE00.
        const std::uint32_t v = cp - 0x10000;
        const std::uint32_t hi = 0xD800 + (v >> 10), lo = 0xDC00 + (v & 0x3FF);
        out[0] = static_cast<std::uint8_t>(hi), out[1] = static_cast<std::uint8_t>(hi >> 8);
        out[2] = static_cast<std::uint8_t>(lo), out[3] = static_cast<std::uint8_t>(lo >> 8);
        Append(out, 4);
      } else {
        out[0] = static_cast<std::uint8_t>(cp), out[1] = static_cast<std::uint8_t>(cp >> 8);
        Append(out, 2);
      }
    }
    // The length leaves out the terminator: "Ab" stores 4, then four text bytes and two zeros.
    if (pass == 0) {
      const std::uint32_t bytes = units * 2;
      const std::uint8_t length[4] = {static_cast<std::uint8_t>(bytes), static_cast<std::uint8_t>(bytes >> 8),
                                      static_cast<std::uint8_t>(bytes >> 16), static_cast<std::uint8_t>(bytes >> 24)};
      Append(length, 4);
    }
  }
  AppendZeros(2);
}

void CMiniDumpFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
  if (m_bFailed || m_nFd < 0 || !Flush()) return;
  // The second seek returns to the end, because later writes continue from the descriptor's own
  // offset.
  if (syscall(SYS_lseek, m_nFd, static_cast<long>(offset), SEEK_SET) < 0 ||
      !WriteAll(m_nFd, static_cast<const std::uint8_t*>(data), size) ||
      syscall(SYS_lseek, m_nFd, static_cast<long>(m_nPosition), SEEK_SET) < 0)
    Fail();
}

}  // namespace NMiniDump
