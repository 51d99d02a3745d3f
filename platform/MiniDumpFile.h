#pragma once
// The output file of a crash dump. Everything goes through raw system calls and a fixed
// staging buffer, so it may run inside a signal handler: no allocation, no stdio, and no
// sanitizer interceptor looks at the process memory that is copied into the file (stack
// red zones and heap guards are part of an honest dump).
#include <cstddef>
#include <cstdint>

#include "platform/MiniDumpFormat.h"

namespace NMiniDump {

class CMiniDumpFile {
 public:
  CMiniDumpFile() = default;
  CMiniDumpFile(const CMiniDumpFile&) = delete;
  CMiniDumpFile& operator=(const CMiniDumpFile&) = delete;
  ~CMiniDumpFile() { Close(); }

  // Creates the file anew (an existing one is truncated). False when it cannot be created.
  bool Create(const char* path);
  // Flushes and closes; false when any write failed on the way.
  bool Close();

  // Everything below appends at the current position; a failure sets the error flag and
  // later calls do nothing.
  void Append(const void* data, std::size_t size);
  void Append(const CMiniDumpRecord& record) { Append(record.Data(), record.Size()); }
  void AppendZeros(std::size_t size);
  void AlignTo(std::size_t alignment);
  // Copies process memory; pages that cannot be read come out as zeros, so the size in
  // the file is always exactly size.
  void AppendMemory(std::uint64_t address, std::size_t size);
  // Copies a whole file (a /proc file whose size is unknown beforehand); returns the
  // number of bytes, or -1 when it cannot be opened.
  long AppendFileContents(const char* path, std::size_t limit);
  // A string as the format keeps it: byte length, UTF-16 text, a terminating zero. The
  // text is UTF-8; bytes that do not decode become U+FFFD.
  void AppendString(const char* utf8);
  // Overwrites bytes written before (the header and the stream directory).
  void WriteAt(std::uint64_t offset, const void* data, std::size_t size);

  std::uint64_t Position() const { return m_nPosition; }
  bool Failed() const { return m_bFailed; }

 private:
  bool Flush();
  void Fail() { m_bFailed = true; }

  int m_nFd = -1;
  bool m_bFailed = false;
  std::uint64_t m_nPosition = 0;  // file position of the next appended byte
  std::size_t m_nBuffered = 0;
  std::uint8_t m_Buffer[8192];
};

// Raw writes that neither allocate nor pass through interceptors.
long RawWrite(int fd, const void* data, std::size_t size);
long RawRead(int fd, void* data, std::size_t size);
int RawOpen(const char* path, int flags, int mode);
void RawClose(int fd);

}  // namespace NMiniDump
