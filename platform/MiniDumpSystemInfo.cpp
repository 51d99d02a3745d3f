/*
 * Writes the system information of a minidump: a text describing the kernel, then a fixed-size
 * record with processor and version data. AppendSystemInfo gathers the values from uname, cpuid
 * and the affinity mask through the helpers above it and returns the record's file offset. The
 * text must go first because the record stores its offset. Values that cannot be obtained fall
 * back to zero, or to one for the processor count.
 */
#include "platform/MiniDumpSystemInfo.h"

#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <initializer_list>
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace NMiniDump {

namespace {

struct ST_CPU {
  std::uint16_t wLevel = 0, wRevision = 0;
  std::uint32_t vendor[3] = {0, 0, 0};
  std::uint32_t dwVersion = 0, dwFeatures = 0, dwExtendedFeatures = 0;
};

ST_CPU ReadCpu() {
  ST_CPU cpu;
#if defined(__x86_64__) || defined(__i386__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(0, &a, &b, &c, &d) != 0) {
    // The vendor text runs through the registers in the order EBX, EDX, ECX.
    cpu.vendor[0] = b, cpu.vendor[1] = d, cpu.vendor[2] = c;
  }
  if (__get_cpuid(1, &a, &b, &c, &d) != 0) {
    cpu.dwVersion = a;
    cpu.dwFeatures = d;
    // With a = 0x906EA the family is 6, the model 0xE + 0x90 = 0x9E and the stepping 0xA, so
    // wRevision is 0x9E0A.
    unsigned family = (a >> 8) & 0xF, model = (a >> 4) & 0xF;
    if (family == 0xF) family += (a >> 20) & 0xFF;
    // Uses >= because the line before may have raised the family above 0xF.
    if (family == 0x6 || family >= 0xF) model += ((a >> 16) & 0xF) << 4;
    cpu.wLevel = static_cast<std::uint16_t>(family);
    cpu.wRevision = static_cast<std::uint16_t>((model << 8) | (a & 0xF));
  }
  if (__get_cpuid(0x80000001u, &a, &b, &c, &d) != 0) cpu.dwExtendedFeatures = c;
#endif
  return cpu;
}

std::uint8_t CountProcessors() {
  unsigned long mask[16] = {};
  // The raw call returns the number of mask bytes filled in. The mask lists the processors the
  // calling thread may run on, which can be fewer than the machine has.
  const long bytes = syscall(SYS_sched_getaffinity, 0, sizeof mask, mask);
  if (bytes <= 0) return 1;
  unsigned count = 0;
  for (long i = 0; i < bytes / static_cast<long>(sizeof mask[0]); ++i) count += __builtin_popcountl(mask[i]);
  // The record keeps the count in one byte, hence the limit of 255.
  return static_cast<std::uint8_t>(count == 0 ? 1 : (count > 255 ? 255 : count));
}

// The leading numbers of a release string such as "6.1.0-18-amd64".
void ParseRelease(const char* release, std::uint32_t numbers[3]) {
  const char* p = release;
  for (int i = 0; i < 3; ++i) {
    std::uint32_t v = 0;
    while (*p >= '0' && *p <= '9' && v < 100000) v = v * 10 + static_cast<std::uint32_t>(*p++ - '0');
    numbers[i] = v;
    // Numbers after a missing dot are not written, so the caller must preset them: "6.1-rc2" sets
    // only 6 and 1.
    if (*p != '.') break;
    ++p;
  }
}

// Cuts text that does not fit and keeps the result terminated; *length must be below capacity on
// entry.
void AppendText(char* out, std::size_t capacity, std::size_t* length, const char* text) {
  while (*text != '\0' && *length + 1 < capacity) out[(*length)++] = *text++;
  out[*length] = '\0';
}

}  // namespace

std::uint64_t AppendSystemInfo(CMiniDumpFile* file) {
  struct utsname names {};
  const bool haveNames = syscall(SYS_uname, &names) == 0;
  std::uint32_t version[3] = {0, 0, 0};
  // The extra 8 bytes hold "Linux" and the three separating spaces.
  char description[3 * sizeof names.release + 8] = "Linux";
  std::size_t length = 5;
  if (haveNames) {
    ParseRelease(names.release, version);
    for (const char* part : {names.release, names.version, names.machine}) {
      AppendText(description, sizeof description, &length, " ");
      AppendText(description, sizeof description, &length, part);
    }
  }
  file->AlignTo(4);
  const std::uint64_t descriptionAt = file->Position();
  file->AppendString(description);

  const ST_CPU cpu = ReadCpu();
  CMiniDumpRecord record;
  // The order of these calls is the record's layout; the fields add up to 56 bytes,
  // kSystemInfoSize.
  record.Put16(kProcessorAmd64);
  record.Put16(cpu.wLevel);
  record.Put16(cpu.wRevision);
  const std::uint8_t processors = CountProcessors();
  record.PutBytes(&processors, 1);
  record.PutZeros(1);  // product type
  record.Put32(version[0]);
  record.Put32(version[1]);
  record.Put32(version[2]);
  record.Put32(kPlatformLinux);
  record.Put32(static_cast<std::uint32_t>(descriptionAt));
  record.Put16(0);  // suite mask
  record.Put16(0);
  record.Put32(cpu.vendor[0]);
  record.Put32(cpu.vendor[1]);
  record.Put32(cpu.vendor[2]);
  record.Put32(cpu.dwVersion);
  record.Put32(cpu.dwFeatures);
  record.Put32(cpu.dwExtendedFeatures);
  file->AlignTo(8);
  // Taken after the alignment, which may have moved the position.
  const std::uint64_t at = file->Position();
  file->Append(record);
  return at;
}

}  // namespace NMiniDump
