#pragma once
// The minidump file format, as written by the crash dump writer: the values and record
// sizes the writer and its readers share. All fields are little-endian and records are
// packed (no padding between fields); the writer assembles them byte by byte.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace NMiniDump {

constexpr std::uint32_t kSignature = 0x504D444Du;  // "MDMP"
constexpr std::uint32_t kVersion = 0xA793u;         // low word of the header's version
constexpr std::size_t kHeaderSize = 32;
constexpr std::size_t kDirectoryEntrySize = 12;    // stream type, size, offset

// Stream types.
constexpr std::uint32_t kThreadListStream = 3;
constexpr std::uint32_t kModuleListStream = 4;
constexpr std::uint32_t kMemoryListStream = 5;
constexpr std::uint32_t kExceptionStream = 6;
constexpr std::uint32_t kSystemInfoStream = 7;
constexpr std::uint32_t kMemory64ListStream = 9;
constexpr std::uint32_t kMiscInfoStream = 15;
// Linux streams in the numbering that Breakpad introduced and debuggers read.
constexpr std::uint32_t kLinuxProcStatusStream = 0x47670003u;
constexpr std::uint32_t kLinuxCmdLineStream = 0x47670006u;
constexpr std::uint32_t kLinuxMapsStream = 0x47670009u;

// Record sizes.
constexpr std::size_t kThreadSize = 48;
constexpr std::size_t kModuleSize = 108;
constexpr std::size_t kMemoryDescriptorSize = 16;
constexpr std::size_t kMemoryDescriptor64Size = 16;
constexpr std::size_t kExceptionStreamSize = 168;
constexpr std::size_t kSystemInfoSize = 56;
constexpr std::size_t kContextAmd64Size = 1232;
constexpr std::size_t kMiscInfoSize = 24;
constexpr std::uint32_t kMiscInfoProcessId = 0x1;  // flag: the process id is set

// System information.
constexpr std::uint16_t kProcessorAmd64 = 9;
constexpr std::uint32_t kPlatformLinux = 0x8201u;

// Context flags of the AMD64 register record.
constexpr std::uint32_t kContextAmd64 = 0x00100000u;
constexpr std::uint32_t kContextControl = kContextAmd64 | 0x1u;
constexpr std::uint32_t kContextInteger = kContextAmd64 | 0x2u;
constexpr std::uint32_t kContextSegments = kContextAmd64 | 0x4u;
constexpr std::uint32_t kContextFloatingPoint = kContextAmd64 | 0x8u;

// Offsets inside the AMD64 register record.
constexpr std::size_t kCtxFlags = 0x30;
constexpr std::size_t kCtxMxCsr = 0x34;
constexpr std::size_t kCtxSegCs = 0x38;
constexpr std::size_t kCtxSegDs = 0x3A;
constexpr std::size_t kCtxSegEs = 0x3C;
constexpr std::size_t kCtxSegFs = 0x3E;
constexpr std::size_t kCtxSegGs = 0x40;
constexpr std::size_t kCtxSegSs = 0x42;
constexpr std::size_t kCtxEFlags = 0x44;
constexpr std::size_t kCtxRax = 0x78;  // then rcx rdx rbx rsp rbp rsi rdi r8 ... r15, 8 bytes each
constexpr std::size_t kCtxRsp = 0x98;
constexpr std::size_t kCtxRip = 0xF8;
constexpr std::size_t kCtxFloatSave = 0x100;  // the 512-byte FXSAVE image
constexpr std::size_t kFloatSaveSize = 512;

// Code-view record of an ELF module: this signature, then the GNU build id's bytes.
constexpr std::uint32_t kCvSignatureElfBuildId = 0x4270454Cu;  // "BpEL"
constexpr std::size_t kMaxBuildIdSize = 64;

// A record under construction: little-endian fields appended in order, or placed at an
// offset (the register record is sparse).
class CMiniDumpRecord {
 public:
  static constexpr std::size_t kCapacity = kContextAmd64Size;

  void Put16(std::uint16_t v) { PutLE(v, 2); }
  void Put32(std::uint32_t v) { PutLE(v, 4); }
  void Put64(std::uint64_t v) { PutLE(v, 8); }
  void PutBytes(const void* data, std::size_t size) {
    if (size > kCapacity - m_nSize) size = kCapacity - m_nSize;
    std::memcpy(m_Bytes + m_nSize, data, size);
    m_nSize += size;
  }
  void PutZeros(std::size_t size) {
    if (size > kCapacity - m_nSize) size = kCapacity - m_nSize;
    std::memset(m_Bytes + m_nSize, 0, size);
    m_nSize += size;
  }
  // Writes a field at an offset, growing the record with zeros up to it.
  void Set(std::size_t offset, std::uint64_t v, std::size_t width) {
    if (offset + width > kCapacity) return;
    if (m_nSize < offset + width) {
      std::memset(m_Bytes + m_nSize, 0, offset + width - m_nSize);
      m_nSize = offset + width;
    }
    for (std::size_t i = 0; i < width; ++i) m_Bytes[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  void SetBytes(std::size_t offset, const void* data, std::size_t size) {
    if (offset > kCapacity || size > kCapacity - offset) return;
    if (m_nSize < offset) std::memset(m_Bytes + m_nSize, 0, offset - m_nSize);
    std::memcpy(m_Bytes + offset, data, size);
    if (m_nSize < offset + size) m_nSize = offset + size;
  }
  void Clear() { m_nSize = 0; }

  const std::uint8_t* Data() const { return m_Bytes; }
  std::size_t Size() const { return m_nSize; }

 private:
  void PutLE(std::uint64_t v, std::size_t width) {
    if (width > kCapacity - m_nSize) return;
    for (std::size_t i = 0; i < width; ++i) m_Bytes[m_nSize++] = static_cast<std::uint8_t>(v >> (8 * i));
  }

  std::uint8_t m_Bytes[kCapacity];
  std::size_t m_nSize = 0;
};

}  // namespace NMiniDump
