#include "core/FstreamFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/SafeFile.h"

namespace NSFileSystem {

CFstreamFile::CFstreamFile(const std::string& path) {
  const int fd = OpenRegularFileToRead(path.c_str(), true, nullptr);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || (m_pStream = ::fdopen(fd, "rb")) == nullptr) {
    ::close(fd);
    return;
  }
  // Sizes are 32-bit in this layer; a larger file shows its first 4 GB.
  m_nSize = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size), std::numeric_limits<std::uint32_t>::max()));
}

CFstreamFile::~CFstreamFile() {
  if (m_pStream != nullptr) std::fclose(m_pStream);
}

unsigned CFstreamFile::Read(char* buffer, unsigned count) {
  return static_cast<unsigned>(std::fread(buffer, 1, count, m_pStream));
}

// A seek also clears the end-of-file flag of a read that met the end.
void CFstreamFile::Seek(unsigned position) {
  ::fseeko(m_pStream, static_cast<off_t>(position), SEEK_SET);
}

int CFstreamFile::Skip(int count) {
  ::fseeko(m_pStream, static_cast<off_t>(count), SEEK_CUR);
  return count;
}

unsigned CFstreamFile::Tell() {
  return static_cast<unsigned>(::ftello(m_pStream));
}

}  // namespace NSFileSystem
