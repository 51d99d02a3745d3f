#pragma once
// The "GRES" resource archive format, shared by the engine's readers and the archive
// builder (tools/pak). Little-endian throughout:
//
//   0   4            "GRES"
//   4   4            version (int32); 200 = scrambled, anything else = plain
//   8   4            entry count (uint32), XORed with key bytes 4..7 when scrambled
//   12  count * 136  directory, byte j XORed with key byte j % 16 when scrambled
//   ... file data; in a scrambled archive the first 16 bytes of every file are XORed
//       with key bytes 0..15
//
// Directory entry: a 128-byte zero-terminated name, then offset and size (uint32 each).
//
// This file uses the standard library only, so that the builder can share it without
// the engine; errors come back as E_ARCHIVE_ERROR codes and each side words them itself.
#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace NSFileSystem {

constexpr char ARCHIVE_SIGNATURE[4] = {'G', 'R', 'E', 'S'};
constexpr std::int32_t ARCHIVE_VERSION_PLAIN = 1;
constexpr std::int32_t ARCHIVE_VERSION_SCRAMBLED = 200;
constexpr std::uint32_t ARCHIVE_HEADER_SIZE = 12;
constexpr std::uint32_t ARCHIVE_ENTRY_SIZE = 136;
constexpr std::uint32_t ARCHIVE_NAME_FIELD = 128;
// The longest stored name: the field keeps one byte for the terminating zero.
constexpr std::uint32_t ARCHIVE_MAX_NAME = ARCHIVE_NAME_FIELD - 1;
constexpr std::size_t ARCHIVE_KEY_SIZE = 16;
// How many leading bytes of every file a scrambled archive XORs with the key.
constexpr std::uint32_t ARCHIVE_SCRAMBLED_PREFIX = 16;

using ArchiveKey = std::array<unsigned char, ARCHIVE_KEY_SIZE>;

// The key this build was configured with (CMake setting CORVANEX_ARCHIVE_KEY).
const ArchiveKey& GetArchiveKey();
// A key from 16 characters of text; false when the text has another length.
bool MakeArchiveKey(const std::string& text, ArchiveKey& key);

// XORs the four bytes of the count field with key bytes 4..7.
void XorArchiveCount(unsigned char bytes[4], const ArchiveKey& key);
// XORs directory bytes; byte j of the directory (counted from its start) with key[j % 16].
// Works 16 bytes at a time, so data must start at directory byte 0 (or a multiple of 16).
void XorArchiveDirectory(unsigned char* data, std::size_t size, const ArchiveKey& key);
// XORs the bytes of a file's data that lie within its first 16 bytes. position is the
// position of data[0] within the file; bytes at 16 and beyond are left alone.
void XorArchiveFileBytes(char* data, std::size_t size, std::uint32_t position, const ArchiveKey& key);

// The one case rule for file names, in archives and on disk alike: the letters A to Z
// become a to z and every other byte stays, so names in UTF-8 or in code page 1251 are
// compared byte for byte. The builder stores names this way, both file layers look names
// up this way and the loose-file index compares bare names this way.
constexpr unsigned char LowerNameByte(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}
std::string LowerArchiveName(const std::string& name);
// Lower-cases the string in place by the same rule and returns it.
std::string& LowerArchiveNameInPlace(std::string& name);

enum E_ARCHIVE_ERROR {
  AE_OK,
  AE_BAD_SIGNATURE,       // the first four bytes are not "GRES" (or the file is shorter)
  AE_SHORT_HEADER,        // "GRES" but fewer than 12 header bytes
  AE_DIRECTORY_PAST_END,  // count * 136 bytes of directory do not fit in the file
  AE_READ_FAILED,         // the stream delivered fewer bytes than the file length promised
  AE_NAME_NOT_TERMINATED, // a name field holds no zero within its 128 bytes
  AE_DATA_PAST_END,       // an entry's offset + size lies beyond the end of the file
};

// One directory entry, viewed in place in its directory block.
struct ST_ARCHIVE_ENTRY {
  std::string_view m_sName;  // as stored, up to the terminating zero
  std::uint32_t m_nOffset = 0;
  std::uint32_t m_nSize = 0;
};

// An archive's directory as read: the block of count * 136 bytes, unscrambled, kept whole
// so that readers can index the names where they lie instead of copying each one.
struct ST_ARCHIVE_DIRECTORY {
  std::int32_t m_nVersion = 0;
  std::uint32_t m_nCount = 0;
  std::unique_ptr<unsigned char[]> m_pBlock;
  // For the per-entry errors: the index of the offending entry.
  std::uint32_t m_nBadEntry = 0;

  // Entry index (below m_nCount) of a directory that ReadArchiveDirectory accepted.
  ST_ARCHIVE_ENTRY GetEntry(std::uint32_t index) const;
};

// Reads and checks the header and the directory of an archive whose file is length bytes
// long. Every count, name and range is checked against that length before it is used, so
// a damaged or hostile file costs at most its own size in memory. On success every name
// ends within its field and every entry's data lies within the file; on failure the block
// is dropped.
E_ARCHIVE_ERROR ReadArchiveDirectory(std::istream& in, std::uint64_t length, const ArchiveKey& key,
                                     ST_ARCHIVE_DIRECTORY& directory);

// A short English description of an error, for the tools.
const char* DescribeArchiveError(E_ARCHIVE_ERROR error);

}  // namespace NSFileSystem
