/*
 * Serves reads of one archive entry by adding the entry's own position to its offset in the shared
 * stream and advancing by what actually arrived.
 */
#include "core/ArchFile.h"

#include <algorithm>

#include "core/ArchiveFormat.h"

namespace NSFileSystem {

CArchFile::CArchFile(std::ifstream* stream, std::uint32_t offset, std::uint32_t size, bool scrambled)
    : m_pStream(stream), m_nOffset(offset), m_bScrambled(scrambled) {
  m_nSize = size;
}

unsigned CArchFile::Read(char* buffer, unsigned count) {
  if (m_nPosition >= m_nSize || count == 0) return 0;
  const std::uint32_t wanted = std::min<std::uint32_t>(count, m_nSize - m_nPosition);
  // A read that hit the end of the file leaves failure bits set, and the next read would then
  // deliver nothing.
  m_pStream->clear();
  m_pStream->seekg(static_cast<std::streamoff>(m_nOffset) + m_nPosition);
  m_pStream->read(buffer, wanted);
  const auto delivered = static_cast<std::uint32_t>(std::max<std::streamsize>(m_pStream->gcount(), 0));
  // Must run before the position advances: the key byte is chosen by where the first delivered
  // byte lies in the entry.
  if (m_bScrambled) XorArchiveFileBytes(buffer, delivered, m_nPosition, GetArchiveKey());
  m_nPosition += delivered;
  return delivered;
}

int CArchFile::Skip(int count) {
  m_nPosition += static_cast<std::uint32_t>(count);
  return count;
}

}  // namespace NSFileSystem
