#pragma once
// One row of bits, least significant bit first within each byte, with a small file form:
// uint32 byte count, uint32 bit count, then ceil(bit count / 8) bytes. The stored byte
// count is read and then replaced by the one the bit count gives.
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

class CGameFile;

class CBitSet {
 public:
  // Frees the old bits and holds bits zeroed bits (ceil(bits / 8) bytes).
  void Resize(std::uint32_t bits);
  void Clear();

  // Bit k; false past the end.
  bool Test(std::uint32_t k) const;
  // Sets or clears bit k; nothing past the end.
  void Set(std::uint32_t k, bool value);

  // The file form. Bytes that run out before the row ends refuse the row (false, the row
  // cleared); nothing is allocated beyond what the stream or file really holds.
  bool Read(std::istream& in);
  bool Read(CGameFile& file);
  // False when the file is not found; a damaged file raises CGameException naming it.
  bool Load(const std::string& name);
  bool Write(std::ostream& out) const;
  // False when the file cannot be created.
  bool Save(const std::string& name) const;

  std::uint32_t GetBitCount() const { return m_nBitCount; }
  std::uint32_t GetByteCount() const { return m_nByteCount; }
  const std::uint8_t* GetBytes() const { return m_Bits.data(); }

  // Reads count bytes in slices, so that a count larger than the stream allocates no more
  // than the stream holds; false when the stream ends first.
  static bool ReadBounded(std::istream& in, std::vector<std::uint8_t>& out, std::uint64_t count);
  static bool ReadU32(std::istream& in, std::uint32_t& value);
  static void WriteU32(std::ostream& out, std::uint32_t value);

 private:
  std::vector<std::uint8_t> m_Bits;
  std::uint32_t m_nByteCount = 0;
  std::uint32_t m_nBitCount = 0;
};
