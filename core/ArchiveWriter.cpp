/*
 * Gathers named sources and writes them out as one archive. AddData and AddFile both end in Add,
 * which checks the name and the running total; Write then builds the header and directory in
 * memory from the recorded sizes and lets WriteData stream each source after them. Directory and
 * data both follow the order of m_Files, so an offset is the end of the tables plus the sizes of
 * the files before it. Disk sources are opened only during Write, so they must still have the size
 * given to AddFile.
 */
#include "core/ArchiveWriter.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <ostream>

#include "platform/LittleEndian.h"

namespace NSFileSystem {

namespace {

// Offsets and sizes are stored as uint32, so the whole archive has to end within what 32 bits can
// address.
constexpr std::uint64_t MAX_ARCHIVE_SIZE = 0xFFFFFFFFull;

}  // namespace

CArchiveWriter::CArchiveWriter(std::int32_t version, const ArchiveKey& key) : m_nVersion(version), m_Key(key) {}

bool CArchiveWriter::AddData(const std::string& name, std::string data) {
  ST_SOURCE source;
  source.m_sName = name;
  // Taken before the move, after which data no longer has a dependable size.
  const std::uint64_t size = data.size();
  source.m_sData = std::move(data);
  return Add(std::move(source), size);
}

bool CArchiveWriter::AddFile(const std::string& name, const std::string& path, std::uint64_t size) {
  ST_SOURCE source;
  source.m_sName = name;
  source.m_sPath = path;
  return Add(std::move(source), size);
}

// A refused source changes neither m_Files nor m_nDataSize, so the files accepted before it can
// still be written.
bool CArchiveWriter::Add(ST_SOURCE source, std::uint64_t size) {
  if (source.m_sName.empty() || source.m_sName.size() > ARCHIVE_MAX_NAME) {
    m_sError = "name must be 1 to 127 bytes long: " + source.m_sName;
    return false;
  }
  // Counts the entry about to be added as well: the first file needs 12 + 1 * 136 = 148 bytes of
  // tables.
  const std::uint64_t tables = ARCHIVE_HEADER_SIZE + (m_Files.size() + 1) * std::uint64_t{ARCHIVE_ENTRY_SIZE};
  if (tables + m_nDataSize + size > MAX_ARCHIVE_SIZE) {
    m_sError = "archive would pass 4 GB at " + source.m_sName;
    return false;
  }
  source.m_nSize = static_cast<std::uint32_t>(size);
  m_nDataSize += size;
  m_Files.push_back(std::move(source));
  return true;
}

bool CArchiveWriter::Write(std::ostream& out) {
  const std::uint32_t count = static_cast<std::uint32_t>(m_Files.size());
  unsigned char header[ARCHIVE_HEADER_SIZE];
  std::memcpy(header, ARCHIVE_SIGNATURE, sizeof ARCHIVE_SIGNATURE);
  WriteLE32(header + 4, static_cast<std::uint32_t>(m_nVersion));
  WriteLE32(header + 8, count);
  const bool scrambled = m_nVersion == ARCHIVE_VERSION_SCRAMBLED;
  if (scrambled) XorArchiveCount(header + 8, m_Key);

  // The zero fill supplies the terminator and padding of each name; Add keeps names to 127 bytes,
  // so at least one zero remains.
  std::vector<unsigned char> directory(static_cast<std::size_t>(count) * ARCHIVE_ENTRY_SIZE, 0);
  // Two files of 10 and 20 bytes start at 12 + 2 * 136 = 284 and at 294.
  std::uint32_t offset = ARCHIVE_HEADER_SIZE + count * ARCHIVE_ENTRY_SIZE;
  for (std::uint32_t i = 0; i < count; ++i) {
    unsigned char* entry = directory.data() + static_cast<std::size_t>(i) * ARCHIVE_ENTRY_SIZE;
    const ST_SOURCE& file = m_Files[i];
    std::memcpy(entry, file.m_sName.data(), file.m_sName.size());
    WriteLE32(entry + ARCHIVE_NAME_FIELD, offset);
    WriteLE32(entry + ARCHIVE_NAME_FIELD + 4, file.m_nSize);
    offset += file.m_nSize;
  }
  // Scrambled only once complete, because the XOR covers names, offsets and sizes alike.
  if (scrambled) XorArchiveDirectory(directory.data(), directory.size(), m_Key);

  out.write(reinterpret_cast<const char*>(header), sizeof header);
  out.write(reinterpret_cast<const char*>(directory.data()), static_cast<std::streamsize>(directory.size()));
  for (const ST_SOURCE& file : m_Files) {
    if (!WriteData(out, file)) return false;
  }
  out.flush();
  if (!out) {
    m_sError = "write failed";
    return false;
  }
  return true;
}

bool CArchiveWriter::WriteData(std::ostream& out, const ST_SOURCE& source) {
  const bool scrambled = m_nVersion == ARCHIVE_VERSION_SCRAMBLED;
  if (source.m_sPath.empty()) {
    // The copy is what gets scrambled; m_sData stays plain for a later Write.
    std::string data = source.m_sData;
    if (scrambled) XorArchiveFileBytes(data.data(), data.size(), 0, m_Key);
    // A failed write leaves its mark on the stream, which Write tests after the flush.
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    return true;
  }
  std::ifstream in(source.m_sPath, std::ios::binary);
  if (!in) {
    m_sError = "cannot read " + source.m_sPath;
    return false;
  }
  std::vector<char> buffer(64 * 1024);
  std::uint32_t position = 0;
  while (position < source.m_nSize) {
    const std::uint32_t chunk = std::min<std::uint32_t>(source.m_nSize - position, static_cast<std::uint32_t>(buffer.size()));
    in.read(buffer.data(), chunk);
    if (static_cast<std::uint32_t>(in.gcount()) != chunk) {
      m_sError = "file changed size while packing: " + source.m_sPath;
      return false;
    }
    if (scrambled) XorArchiveFileBytes(buffer.data(), chunk, position, m_Key);
    out.write(buffer.data(), chunk);
    position += chunk;
  }
  // Catches a file that grew, which would otherwise be packed cut short; for a declared size of 0
  // this is the only size check.
  if (in.peek() != std::char_traits<char>::eof()) {
    m_sError = "file changed size while packing: " + source.m_sPath;
    return false;
  }
  return true;
}

}  // namespace NSFileSystem
