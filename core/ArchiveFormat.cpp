#include "core/ArchiveFormat.h"

#include <cstring>
#include <istream>

#include "platform/LittleEndian.h"

#ifndef CORVANEX_ARCHIVE_KEY
#error "CORVANEX_ARCHIVE_KEY must come from the build (CMake cache setting of the same name)"
#endif
static_assert(sizeof(CORVANEX_ARCHIVE_KEY) == NSFileSystem::ARCHIVE_KEY_SIZE + 1,
              "the archive key must be 16 characters long");

namespace NSFileSystem {

namespace {

ArchiveKey BuildKey() {
  ArchiveKey key{};
  std::memcpy(key.data(), CORVANEX_ARCHIVE_KEY, ARCHIVE_KEY_SIZE);
  return key;
}

// Reads exactly size bytes from position; false on a short read.
bool ReadAt(std::istream& in, std::uint64_t position, unsigned char* data, std::size_t size) {
  in.clear();
  in.seekg(static_cast<std::streamoff>(position));
  if (!in) return false;
  in.read(reinterpret_cast<char*>(data), static_cast<std::streamsize>(size));
  return static_cast<std::size_t>(in.gcount()) == size;
}

}  // namespace

const ArchiveKey& GetArchiveKey() {
  static const ArchiveKey key = BuildKey();
  return key;
}

bool MakeArchiveKey(const std::string& text, ArchiveKey& key) {
  if (text.size() != ARCHIVE_KEY_SIZE) return false;
  std::memcpy(key.data(), text.data(), ARCHIVE_KEY_SIZE);
  return true;
}

void XorArchiveCount(unsigned char bytes[4], const ArchiveKey& key) {
  for (int i = 0; i < 4; ++i) bytes[i] ^= key[4 + i];
}

void XorArchiveDirectory(unsigned char* data, std::size_t size, const ArchiveKey& key) {
  for (std::size_t j = 0; j < size; ++j) data[j] ^= key[j % ARCHIVE_KEY_SIZE];
}

void XorArchiveFileBytes(char* data, std::size_t size, std::uint32_t position, const ArchiveKey& key) {
  for (std::size_t k = 0; k < size && position + k < ARCHIVE_SCRAMBLED_PREFIX; ++k) {
    data[k] = static_cast<char>(static_cast<unsigned char>(data[k]) ^ key[position + k]);
  }
}

std::string LowerArchiveName(const std::string& name) {
  std::string lower = name;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

E_ARCHIVE_ERROR ReadArchiveDirectory(std::istream& in, std::uint64_t length, const ArchiveKey& key,
                                     ST_ARCHIVE_DIRECTORY& directory) {
  directory = ST_ARCHIVE_DIRECTORY{};
  unsigned char header[ARCHIVE_HEADER_SIZE] = {};
  if (length < sizeof ARCHIVE_SIGNATURE) return AE_BAD_SIGNATURE;
  const std::size_t headerBytes = length < ARCHIVE_HEADER_SIZE ? static_cast<std::size_t>(length) : ARCHIVE_HEADER_SIZE;
  if (!ReadAt(in, 0, header, headerBytes)) return AE_READ_FAILED;
  if (std::memcmp(header, ARCHIVE_SIGNATURE, sizeof ARCHIVE_SIGNATURE) != 0) return AE_BAD_SIGNATURE;
  if (headerBytes < ARCHIVE_HEADER_SIZE) return AE_SHORT_HEADER;

  directory.m_nVersion = static_cast<std::int32_t>(ReadLE32(header + 4));
  const bool scrambled = directory.m_nVersion == ARCHIVE_VERSION_SCRAMBLED;
  if (scrambled) XorArchiveCount(header + 8, key);
  const std::uint32_t count = ReadLE32(header + 8);
  if (count > (length - ARCHIVE_HEADER_SIZE) / ARCHIVE_ENTRY_SIZE) return AE_DIRECTORY_PAST_END;

  std::vector<unsigned char> raw(static_cast<std::size_t>(count) * ARCHIVE_ENTRY_SIZE);
  if (!raw.empty() && !ReadAt(in, ARCHIVE_HEADER_SIZE, raw.data(), raw.size())) return AE_READ_FAILED;
  if (scrambled) XorArchiveDirectory(raw.data(), raw.size(), key);

  directory.m_Entries.resize(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const unsigned char* entry = raw.data() + static_cast<std::size_t>(i) * ARCHIVE_ENTRY_SIZE;
    const char* name = reinterpret_cast<const char*>(entry);
    const std::size_t nameLength = strnlen(name, ARCHIVE_NAME_FIELD);
    if (nameLength == ARCHIVE_NAME_FIELD) {
      directory.m_nBadEntry = i;
      directory.m_Entries.clear();
      return AE_NAME_NOT_TERMINATED;
    }
    ST_ARCHIVE_ENTRY& out = directory.m_Entries[i];
    out.m_nOffset = ReadLE32(entry + ARCHIVE_NAME_FIELD);
    out.m_nSize = ReadLE32(entry + ARCHIVE_NAME_FIELD + 4);
    if (static_cast<std::uint64_t>(out.m_nOffset) + out.m_nSize > length) {
      directory.m_nBadEntry = i;
      directory.m_Entries.clear();
      return AE_DATA_PAST_END;
    }
    out.m_sName.assign(name, nameLength);
  }
  return AE_OK;
}

const char* DescribeArchiveError(E_ARCHIVE_ERROR error) {
  switch (error) {
    case AE_OK: return "no error";
    case AE_BAD_SIGNATURE: return "not a GRES archive (bad signature)";
    case AE_SHORT_HEADER: return "truncated header";
    case AE_DIRECTORY_PAST_END: return "entry count runs past the end of the file";
    case AE_READ_FAILED: return "read error";
    case AE_NAME_NOT_TERMINATED: return "entry name without terminating zero";
    case AE_DATA_PAST_END: return "entry data runs past the end of the file";
  }
  return "unknown error";
}

}  // namespace NSFileSystem
