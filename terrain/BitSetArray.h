#pragma once
// Rows of bits of one length; the grass presence map and its masks. File form: uint32 bits
// per row, uint32 row count, then every row in the CBitSet form.
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "terrain/BitSet.h"

class CBitSetArray {
 public:
  // Frees all rows and holds rows rows of bitsPerRow zeroed bits (no rows: empty, but the
  // row length is kept).
  void Resize(std::uint32_t bitsPerRow, std::uint32_t rows);
  void Clear();

  // Bit c of row r; false unless c < bits per row and r < row count.
  bool Test(std::uint32_t c, std::uint32_t r) const;
  // Sets or clears bit c of row r; nothing outside the array.
  void Set(std::uint32_t c, std::uint32_t r, bool value);

  // The file form. Refused (false, the array cleared): a row whose bit count is not the
  // header's bits per row, or a stream that ends early. Rows are allocated as they are
  // read, so a huge row count in a short stream allocates nothing large.
  bool Read(std::istream& in);
  // False when the file is not found (probed without a missing-file notice); a damaged
  // file, or one with bytes after the last row, raises CGameException naming it.
  bool Load(const std::string& name);
  bool Write(std::ostream& out) const;
  // Writes the file whole or not at all (a link or a pipe at the name is replaced, not
  // written through); false when it cannot be written.
  bool Save(const std::string& name) const;

  std::uint32_t GetBitCount() const { return m_nBitCount; }
  std::uint32_t GetCount() const { return m_nCount; }
  const CBitSet& GetRow(std::uint32_t r) const { return m_Sets[r]; }

 private:
  std::vector<CBitSet> m_Sets;
  std::uint32_t m_nBitCount = 0;
  std::uint32_t m_nCount = 0;
};
