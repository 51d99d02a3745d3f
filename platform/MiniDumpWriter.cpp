/*
 * Builds the dump front to back and returns to the start once, at the end, to fill in the header.
 * WriteDumpFile claims the single static state and walks the memory map first, because the stack
 * range, modules and regions found there feed the later steps. Each stream writer appends its
 * bytes and registers type, size and offset through AddStream. One record buffer serves structure
 * after structure, so each must be appended before the next is built.
 */
#include "platform/MiniDumpWriter.h"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "platform/MiniDumpContext.h"
#include "platform/MiniDumpFile.h"
#include "platform/MiniDumpFormat.h"
#include "platform/MiniDumpMaps.h"
#include "platform/MiniDumpSystemInfo.h"

namespace NMiniDump {

namespace {

constexpr std::size_t kMaxStreams = 12;
constexpr std::size_t kMaxModules = 1024;
constexpr std::size_t kMaxRegions = 4096;
constexpr std::size_t kMaxProcFileBytes = 4u << 20;

// What is kept of a module between the map walk and the module list. dwCvAt and dwCvSize stay 0
// when no build id was found.
struct ST_MODULE {
  std::uint64_t qwBase, qwEnd, qwInode;
  std::uint32_t dwNameAt, dwCvAt, dwCvSize;
};

struct ST_REGION {
  std::uint64_t qwStart, qwSize;
};

struct ST_STREAM {
  std::uint32_t dwType, dwSize, dwAt;
};

// Everything a dump needs beyond the stack, kept out of the (possibly alternate, small)
// signal stack and reused by every dump.
struct ST_DUMP_STATE {
  CMiniDumpFile file;
  ST_MODULE modules[kMaxModules];
  std::size_t nModules;
  ST_REGION regions[kMaxRegions];
  std::size_t nRegions;
  // Sum of the sizes in regions; it never exceeds kMaxFullMemoryBytes, so the subtraction in
  // ScanMemoryMap cannot wrap.
  std::uint64_t qwRegionBytes;
  ST_STREAM streams[kMaxStreams];
  std::size_t nStreams;
  ST_REGION stack;
  char currentPath[4096];
  CMiniDumpRecord record;
};

ST_DUMP_STATE g_state;
// Held from the start of a dump to its end. It is tested, not waited on, since a fault inside the
// writer would wait for itself forever.
std::atomic_flag g_busy = ATOMIC_FLAG_INIT;

// Narrows a file position to the 32 bits that the directory and the records hold. Full memory is
// written after everything else, so its bulk does not push these offsets up.
std::uint32_t Rva(std::uint64_t position) { return static_cast<std::uint32_t>(position); }

// The table has as many slots as the directory room reserved in the file; a stream beyond them
// gets no entry.
void AddStream(ST_DUMP_STATE& s, std::uint32_t type, std::uint64_t at, std::uint64_t size) {
  if (s.nStreams < kMaxStreams) s.streams[s.nStreams++] = ST_STREAM{type, static_cast<std::uint32_t>(size), Rva(at)};
}

bool IsDevicePath(const char* path) { return std::strncmp(path, "/dev/", 5) == 0; }

// Starts a module at an ELF image's first mapping: its name and its build id go into the
// file at once, the record itself is written with the module list.
void BeginModule(ST_DUMP_STATE& s, const ST_MAP_ENTRY& entry) {
  ST_MODULE& module = s.modules[s.nModules++];
  module = ST_MODULE{entry.qwStart, entry.qwEnd, entry.qwInode, 0, 0, 0};
  s.file.AlignTo(4);
  module.dwNameAt = Rva(s.file.Position());
  s.file.AppendString(entry.szPath);
  std::uint8_t buildId[kMaxBuildIdSize];
  const std::size_t idSize = ReadElfBuildId(entry.qwStart, buildId, sizeof buildId);
  if (idSize > 0) {
    s.file.AlignTo(4);
    module.dwCvAt = Rva(s.file.Position());
    const std::uint8_t signature[4] = {0x4C, 0x45, 0x70, 0x42};  // kCvSignatureElfBuildId
    s.file.Append(signature, 4);
    s.file.Append(buildId, idSize);
    module.dwCvSize = static_cast<std::uint32_t>(4 + idSize);
  }
  std::size_t n = 0;
  while (entry.szPath[n] != '\0' && n + 1 < sizeof s.currentPath) {
    s.currentPath[n] = entry.szPath[n];
    ++n;
  }
  s.currentPath[n] = '\0';
}

// One walk over the memory map: the stack mapping of the thread, the modules (an ELF
// image mapped from file offset 0 and the mappings of the same file that follow it) and,
// for a full dump, the writable private mappings.
void ScanMemoryMap(ST_DUMP_STATE& s, std::uint64_t stackPointer, bool fullMemory) {
  CMapsReader maps;
  ST_MAP_ENTRY entry;
  bool inModule = false;
  while (maps.Next(&entry)) {
    if (stackPointer >= entry.qwStart && stackPointer < entry.qwEnd) {
      // Starts kStackRedZone bytes below the stack pointer, rounded down to 16 but not below the
      // mapping. For a mapping at 0x1000, a pointer of 0x1234 gives 0x11B4 and then 0x11B0, while
      // 0x1040 is too near the bottom and gives 0x1000.
      std::uint64_t start = stackPointer >= entry.qwStart + kStackRedZone ? stackPointer - kStackRedZone : entry.qwStart;
      start &= ~std::uint64_t{15};
      if (start < entry.qwStart) start = entry.qwStart;
      const std::uint64_t size = entry.qwEnd - start;
      // The cut falls at the high end, so an oversized stack keeps its most recent frames.
      s.stack = ST_REGION{start, size < kMaxStackBytes ? size : kMaxStackBytes};
    }
    const std::uint64_t size = entry.qwEnd - entry.qwStart;
    // Comes before the module test, whose continue would otherwise skip a module's own writable
    // mappings. A mapping too big for the remaining budget is passed over, yet later ones can
    // still enter: with 1.5 GiB taken, 1 GiB is refused and 256 MiB accepted.
    if (fullMemory && entry.bRead && entry.bWrite && entry.bPrivate && !IsDevicePath(entry.szPath) &&
        size <= kMaxFullMemoryBytes - s.qwRegionBytes && s.nRegions < kMaxRegions &&
        HasResidentPage(entry.qwStart, size)) {
      s.regions[s.nRegions++] = ST_REGION{entry.qwStart, size};
      s.qwRegionBytes += size;
    }
    if (inModule) {
      ST_MODULE& module = s.modules[s.nModules - 1];
      // A library mapped in several pieces becomes one module from the first start to the last
      // end, gaps included. The first mapping that differs in inode or path ends it and is then
      // tested as a possible new module.
      if (entry.qwInode == module.qwInode && entry.qwStart >= module.qwEnd &&
          std::strcmp(entry.szPath, s.currentPath) == 0) {
        module.qwEnd = entry.qwEnd;
        continue;
      }
      inModule = false;
    }
    if (entry.szPath[0] == '/' && !IsDevicePath(entry.szPath) && entry.qwOffset == 0 && entry.bRead &&
        s.nModules < kMaxModules && IsElfImage(entry.qwStart)) {
      BeginModule(s, entry);
      inModule = true;
    }
  }
}

void WriteModuleList(ST_DUMP_STATE& s) {
  s.file.AlignTo(8);
  const std::uint64_t at = s.file.Position();
  const auto count = static_cast<std::uint32_t>(s.nModules);
  s.file.Append(&count, 4);  // the writer runs on little-endian machines only
  for (std::size_t i = 0; i < s.nModules; ++i) {
    const ST_MODULE& m = s.modules[i];
    const std::uint64_t size = m.qwEnd - m.qwBase;
    CMiniDumpRecord& r = s.record;
    r.Clear();
    r.Put64(m.qwBase);
    r.Put32(size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size));
    r.Put32(0);  // checksum
    r.Put32(0);  // time stamp
    r.Put32(m.dwNameAt);
    r.PutZeros(52);  // version information
    r.Put32(m.dwCvSize);
    r.Put32(m.dwCvAt);
    r.PutZeros(8 + 16);  // misc record, reserved
    s.file.Append(r);
  }
  AddStream(s, kModuleListStream, at, 4 + kModuleSize * s.nModules);
}

// Writes the bulk data first, since the records that follow need its offsets. The stack bytes are
// stored once and shared by the thread list and the memory list.
void WriteThreadStreams(ST_DUMP_STATE& s, const ST_MINIDUMP_REQUEST& request) {
  // The thread's stack memory, then its registers.
  s.file.AlignTo(16);
  const std::uint64_t stackAt = s.file.Position();
  if (s.stack.qwSize > 0) s.file.AppendMemory(s.stack.qwStart, static_cast<std::size_t>(s.stack.qwSize));
  s.file.AlignTo(16);
  const std::uint64_t contextAt = s.file.Position();
  BuildContextRecord(*request.pContext, &s.record);
  s.file.Append(s.record);

  CMiniDumpRecord& r = s.record;
  r.Clear();
  r.Put32(1);
  r.Put32(request.dwThreadId);
  r.Put32(0);  // suspend count
  r.Put32(0);  // priority class
  r.Put32(0);  // priority
  r.Put64(0);  // thread environment block
  r.Put64(s.stack.qwStart);
  r.Put32(static_cast<std::uint32_t>(s.stack.qwSize));
  r.Put32(s.stack.qwSize > 0 ? Rva(stackAt) : 0);
  r.Put32(static_cast<std::uint32_t>(kContextAmd64Size));
  r.Put32(Rva(contextAt));
  s.file.AlignTo(8);
  AddStream(s, kThreadListStream, s.file.Position(), 4 + kThreadSize);
  s.file.Append(r);

  r.Clear();
  // When the stack pointer lay in no mapping, the list is still written, with a count of 0 and no
  // descriptor.
  const std::uint32_t ranges = s.stack.qwSize > 0 ? 1 : 0;
  r.Put32(ranges);
  if (ranges != 0) {
    r.Put64(s.stack.qwStart);
    r.Put32(static_cast<std::uint32_t>(s.stack.qwSize));
    r.Put32(Rva(stackAt));
  }
  AddStream(s, kMemoryListStream, s.file.Position(), 4 + kMemoryDescriptorSize * ranges);
  s.file.Append(r);

  r.Clear();
  r.Put32(request.dwThreadId);
  r.Put32(0);  // alignment
  r.Put32(request.dwExceptionCode);
  r.Put32(request.dwExceptionFlags);
  r.Put64(0);  // nested exception record
  r.Put64(request.qwExceptionAddress);
  // The format has 15 parameter slots but the request holds two, so the count is capped and the
  // other slots become 0.
  const std::uint32_t parameters = request.dwParameterCount > 2 ? 2 : request.dwParameterCount;
  r.Put32(parameters);
  r.Put32(0);  // alignment
  for (std::uint32_t i = 0; i < 15; ++i) r.Put64(i < parameters ? request.qwParameters[i] : 0);
  r.Put32(static_cast<std::uint32_t>(kContextAmd64Size));
  r.Put32(Rva(contextAt));
  s.file.AlignTo(8);
  AddStream(s, kExceptionStream, s.file.Position(), kExceptionStreamSize);
  s.file.Append(r);
}

// The process id, where debuggers look first.
void WriteMiscInfo(ST_DUMP_STATE& s) {
  CMiniDumpRecord& r = s.record;
  r.Clear();
  r.Put32(static_cast<std::uint32_t>(kMiscInfoSize));
  r.Put32(kMiscInfoProcessId);
  r.Put32(static_cast<std::uint32_t>(syscall(SYS_getpid)));
  r.PutZeros(12);  // creation, user and kernel times: not given
  s.file.AlignTo(8);
  AddStream(s, kMiscInfoStream, s.file.Position(), kMiscInfoSize);
  s.file.Append(r);
}

// The size is known only after copying, so the stream is registered last, and a file that gave
// nothing gets no entry.
void WriteProcFile(ST_DUMP_STATE& s, std::uint32_t type, const char* path) {
  s.file.AlignTo(4);
  const std::uint64_t at = s.file.Position();
  const long size = s.file.AppendFileContents(path, kMaxProcFileBytes);
  if (size > 0) AddStream(s, type, at, static_cast<std::uint64_t>(size));
}

// The writable memory of a full dump: the descriptors, then the bytes of every range in
// the same order.
void WriteFullMemory(ST_DUMP_STATE& s) {
  s.file.AlignTo(8);
  const std::uint64_t at = s.file.Position();
  const std::uint64_t count = s.nRegions;
  // Only this base is stored, not an offset per range: a reader finds a range by adding the sizes
  // before it, so order and lengths must match the descriptors. With two ranges the base is at +
  // 16 + 2 * 16 = at + 48.
  const std::uint64_t base = at + 16 + kMemoryDescriptor64Size * count;
  s.file.Append(&count, 8);
  s.file.Append(&base, 8);
  for (std::size_t i = 0; i < s.nRegions; ++i) {
    s.file.Append(&s.regions[i].qwStart, 8);
    s.file.Append(&s.regions[i].qwSize, 8);
  }
  AddStream(s, kMemory64ListStream, at, 16 + kMemoryDescriptor64Size * count);
  for (std::size_t i = 0; i < s.nRegions; ++i)
    s.file.AppendMemory(s.regions[i].qwStart, static_cast<std::size_t>(s.regions[i].qwSize));
}

// Runs after all AddStream calls, because the stream count and the directory are final only then;
// it overwrites the zeros reserved at offset 0.
void WriteHeader(ST_DUMP_STATE& s, std::uint32_t dumpType) {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  CMiniDumpRecord& r = s.record;
  r.Clear();
  r.Put32(kSignature);
  r.Put32(kVersion);
  r.Put32(static_cast<std::uint32_t>(s.nStreams));
  r.Put32(static_cast<std::uint32_t>(kHeaderSize));
  r.Put32(0);  // checksum
  r.Put32(static_cast<std::uint32_t>(now.tv_sec));
  r.Put64(dumpType);
  for (std::size_t i = 0; i < s.nStreams; ++i) {
    r.Put32(s.streams[i].dwType);
    r.Put32(s.streams[i].dwSize);
    r.Put32(s.streams[i].dwAt);
  }
  s.file.WriteAt(0, r.Data(), r.Size());
}

}  // namespace

E_MINIDUMP_RESULT WriteDumpFile(const ST_MINIDUMP_REQUEST& request) {
  if (request.szPath == nullptr || request.pContext == nullptr) return MDR_WRITE_FAILED;
  // From here on every return must clear the flag, or all later dumps would be refused.
  if (g_busy.test_and_set()) return MDR_WRITE_FAILED;
  ST_DUMP_STATE& s = g_state;
  s.nModules = s.nRegions = s.nStreams = 0;
  s.qwRegionBytes = 0;
  s.stack = ST_REGION{0, 0};
  if (!s.file.Create(request.szPath)) {
    g_busy.clear();
    return MDR_CANNOT_CREATE;
  }
  // Room for the header and the directory, written last.
  s.file.AppendZeros(kHeaderSize + kDirectoryEntrySize * kMaxStreams);

  ScanMemoryMap(s, StackPointerOf(*request.pContext), (request.dwDumpType & kDumpWithFullMemory) != 0);
  WriteThreadStreams(s, request);
  WriteModuleList(s);
  AddStream(s, kSystemInfoStream, AppendSystemInfo(&s.file), kSystemInfoSize);
  WriteMiscInfo(s);
  WriteProcFile(s, kLinuxMapsStream, "/proc/self/maps");
  WriteProcFile(s, kLinuxProcStatusStream, "/proc/self/status");
  WriteProcFile(s, kLinuxCmdLineStream, "/proc/self/cmdline");
  if ((request.dwDumpType & kDumpWithFullMemory) != 0) WriteFullMemory(s);
  WriteHeader(s, request.dwDumpType);

  const bool written = s.file.Close();
  g_busy.clear();
  return written ? MDR_WRITTEN : MDR_WRITE_FAILED;
}

}  // namespace NMiniDump
