/*
 * Reads and checks the archive directory and undoes the key scrambling. ReadArchiveDirectory goes
 * from the signature through the version and the count to the entry block, each step relying on
 * the one before, and hands the block over once the entries have passed their checks. The XOR
 * functions are their own inverse: applying one twice with the same key restores the bytes.
 */
#include "core/ArchiveFormat.h"

#include <cstring>
#include <istream>

#include "platform/LittleEndian.h"

#ifndef CORVANEX_ARCHIVE_KEY
#error "CORVANEX_ARCHIVE_KEY must come from the build (CMake cache setting of the same name)"
#endif
// The + 1 is the literal's terminating zero, which sizeof counts and BuildKey does not copy.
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
  // Clears the state of an earlier short read, which would make the seek fail.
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

// The text must have exactly the key's length; otherwise key is left untouched.
bool MakeArchiveKey(const std::string& text, ArchiveKey& key) {
  if (text.size() != ARCHIVE_KEY_SIZE) return false;
  std::memcpy(key.data(), text.data(), ARCHIVE_KEY_SIZE);
  return true;
}

void XorArchiveCount(unsigned char bytes[4], const ArchiveKey& key) {
  // The count sits at header byte 8 and the key repeats every 16 bytes, yet it is paired with key
  // bytes 4 to 7, not 8 to 11.
  for (int i = 0; i < 4; ++i) bytes[i] ^= key[4 + i];
}

void XorArchiveDirectory(unsigned char* data, std::size_t size, const ArchiveKey& key) {
  static_assert(ARCHIVE_KEY_SIZE == 2 * sizeof(std::uint64_t));
  // The key repeats every 16 bytes, so each 16-byte step is two word XORs. Loading key and
  // data the same way keeps byte j paired with key byte j % 16 whatever the byte order.
  std::uint64_t low = 0, high = 0;
  std::memcpy(&low, key.data(), 8);
  std::memcpy(&high, key.data() + 8, 8);
  std::size_t j = 0;
  for (; j + ARCHIVE_KEY_SIZE <= size; j += ARCHIVE_KEY_SIZE) {
    std::uint64_t a, b;
    std::memcpy(&a, data + j, 8);
    std::memcpy(&b, data + j + 8, 8);
    a ^= low;
    b ^= high;
    std::memcpy(data + j, &a, 8);
    std::memcpy(data + j + 8, &b, 8);
  }
  // Handles the tail shorter than 16 bytes. With size 20 the word loop covers bytes 0 to 15, and
  // this one XORs bytes 16 to 19 with key bytes 0 to 3.
  for (; j < size; ++j) data[j] ^= key[j % ARCHIVE_KEY_SIZE];
}

void XorArchiveFileBytes(char* data, std::size_t size, std::uint32_t position, const ArchiveKey& key) {
  // Position is where data[0] lies in the entry, so a read may start inside the scrambled prefix.
  // With a 16-byte prefix, position 10 and size 20, only data[0] to data[5] change, using key
  // bytes 10 to 15.
  for (std::size_t k = 0; k < size && position + k < ARCHIVE_SCRAMBLED_PREFIX; ++k) {
    data[k] = static_cast<char>(static_cast<unsigned char>(data[k]) ^ key[position + k]);
  }
}

std::string LowerArchiveName(const std::string& name) {
  std::string lower = name;
  return LowerArchiveNameInPlace(lower);
}

std::string& LowerArchiveNameInPlace(std::string& name) {
  for (char& c : name) c = static_cast<char>(LowerNameByte(static_cast<unsigned char>(c)));
  return name;
}

// The index is not checked and must be below m_nCount. The string_view built here points into
// m_pBlock, so the block must outlive its use.
ST_ARCHIVE_ENTRY ST_ARCHIVE_DIRECTORY::GetEntry(std::uint32_t index) const {
  const unsigned char* entry = m_pBlock.get() + static_cast<std::size_t>(index) * ARCHIVE_ENTRY_SIZE;
  const char* name = reinterpret_cast<const char*>(entry);
  return {std::string_view(name, strnlen(name, ARCHIVE_NAME_FIELD)), ReadLE32(entry + ARCHIVE_NAME_FIELD),
          ReadLE32(entry + ARCHIVE_NAME_FIELD + 4)};
}

E_ARCHIVE_ERROR ReadArchiveDirectory(std::istream& in, std::uint64_t length, const ArchiveKey& key,
                                     ST_ARCHIVE_DIRECTORY& directory) {
  directory = ST_ARCHIVE_DIRECTORY{};
  unsigned char header[ARCHIVE_HEADER_SIZE] = {};
  if (length < sizeof ARCHIVE_SIGNATURE) return AE_BAD_SIGNATURE;
  // A file shorter than the header is still read as far as it goes, so that a foreign file reports
  // a bad signature and only one with the right signature reports a short header.
  const std::size_t headerBytes = length < ARCHIVE_HEADER_SIZE ? static_cast<std::size_t>(length) : ARCHIVE_HEADER_SIZE;
  if (!ReadAt(in, 0, header, headerBytes)) return AE_READ_FAILED;
  if (std::memcmp(header, ARCHIVE_SIGNATURE, sizeof ARCHIVE_SIGNATURE) != 0) return AE_BAD_SIGNATURE;
  if (headerBytes < ARCHIVE_HEADER_SIZE) return AE_SHORT_HEADER;

  directory.m_nVersion = static_cast<std::int32_t>(ReadLE32(header + 4));
  const bool scrambled = directory.m_nVersion == ARCHIVE_VERSION_SCRAMBLED;
  // The signature and version are stored plain; the count has to be unscrambled before it is
  // decoded.
  if (scrambled) XorArchiveCount(header + 8, key);
  const std::uint32_t count = ReadLE32(header + 8);
  // Dividing the remaining length avoids an overflowing product and bounds the allocation below by
  // the file's size. With room for two and a half entries the quotient is 2, so a count of 3 is
  // refused.
  if (count > (length - ARCHIVE_HEADER_SIZE) / ARCHIVE_ENTRY_SIZE) return AE_DIRECTORY_PAST_END;

  const std::size_t bytes = static_cast<std::size_t>(count) * ARCHIVE_ENTRY_SIZE;
  // Every byte is read over before it is used, so the block needs no zero-filling.
  std::unique_ptr<unsigned char[]> block = std::make_unique_for_overwrite<unsigned char[]>(bytes);
  if (bytes != 0 && !ReadAt(in, ARCHIVE_HEADER_SIZE, block.get(), bytes)) return AE_READ_FAILED;
  if (scrambled) XorArchiveDirectory(block.get(), bytes, key);

  for (std::uint32_t i = 0; i < count; ++i) {
    const unsigned char* entry = block.get() + static_cast<std::size_t>(i) * ARCHIVE_ENTRY_SIZE;
    // A zero byte must lie within the name field itself, or the name would have no end there.
    if (std::memchr(entry, 0, ARCHIVE_NAME_FIELD) == nullptr) {
      directory.m_nBadEntry = i;
      return AE_NAME_NOT_TERMINATED;
    }
    // Held in 64 bits so that the sum cannot wrap: 0xFFFFFFFF + 1 stays above any smaller length
    // instead of becoming 0.
    const std::uint64_t offset = ReadLE32(entry + ARCHIVE_NAME_FIELD);
    const std::uint64_t size = ReadLE32(entry + ARCHIVE_NAME_FIELD + 4);
    if (offset + size > length) {
      directory.m_nBadEntry = i;
      return AE_DATA_PAST_END;
    }
  }
  // Set only after the loop, so after an error both members keep the values from the reset at the
  // top, while m_nVersion and m_nBadEntry may already be filled in.
  directory.m_nCount = count;
  directory.m_pBlock = std::move(block);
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
