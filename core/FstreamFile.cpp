#include "core/FstreamFile.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>

namespace NSFileSystem {

CFstreamFile::CFstreamFile(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return;
  m_Stream.open(path, std::ios::binary);
  if (!m_Stream) {
    m_Stream.close();
    return;
  }
  m_Stream.seekg(0, std::ios::end);
  const std::streamoff end = m_Stream.tellg();
  m_Stream.seekg(0, std::ios::beg);
  // Sizes are 32-bit in this layer; a larger file shows its first 4 GB.
  m_nSize = static_cast<std::uint32_t>(std::clamp<std::streamoff>(end, 0, std::numeric_limits<std::uint32_t>::max()));
}

unsigned CFstreamFile::Read(char* buffer, unsigned count) {
  // A read that met the end leaves the stream failed; clear it so the file stays usable.
  m_Stream.clear();
  m_Stream.read(buffer, count);
  return static_cast<unsigned>(std::max<std::streamsize>(m_Stream.gcount(), 0));
}

void CFstreamFile::Seek(unsigned position) {
  m_Stream.clear();
  m_Stream.seekg(position, std::ios::beg);
}

int CFstreamFile::Skip(int count) {
  m_Stream.clear();
  m_Stream.seekg(count, std::ios::cur);
  return count;
}

unsigned CFstreamFile::Tell() {
  m_Stream.clear();
  return static_cast<unsigned>(m_Stream.tellg());
}

}  // namespace NSFileSystem
