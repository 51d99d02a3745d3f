#pragma once
// One entry of a resource archive, read through the archive's stream, which CFileSystem
// owns and every entry of that archive shares. Each read positions the stream itself, so
// Seek and Skip only move the entry's own position. Reads stop at the end of the entry.
#include <cstdint>
#include <fstream>

#include "core/BaseFile.h"

namespace NSFileSystem {

class CArchFile : public CBaseFile {
 public:
  CArchFile(std::ifstream* stream, std::uint32_t offset, std::uint32_t size, bool scrambled);
  // Leaves the shared stream open.
  ~CArchFile() override = default;

  // Reads at most the bytes left in the entry, undoing the scrambling of the entry's
  // first 16 bytes in a scrambled archive.
  unsigned Read(char* buffer, unsigned count) override;
  void Seek(unsigned position) override { m_nPosition = position; }
  int Skip(int count) override;
  unsigned Tell() override { return m_nPosition; }

  std::ifstream* m_pStream;
  std::uint32_t m_nPosition = 0;
  std::uint32_t m_nOffset;
  bool m_bScrambled;
};

}  // namespace NSFileSystem
