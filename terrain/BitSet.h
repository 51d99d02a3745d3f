#pragma once
// One row of bits, least significant bit first within each byte, with a small file form:
// uint32 byte count, uint32 bit count, then the bytes.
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

  bool Read(std::istream& in);
  bool Read(CGameFile& file);
  bool Load(const std::string& name);
  bool Write(std::ostream& out) const;
  bool Save(const std::string& name) const;

  std::uint32_t GetBitCount() const { return m_nBitCount; }
  std::uint32_t GetByteCount() const { return m_nByteCount; }
  const std::uint8_t* GetBytes() const { return m_Bits.data(); }

 private:
  std::vector<std::uint8_t> m_Bits;
  std::uint32_t m_nByteCount = 0;
  std::uint32_t m_nBitCount = 0;
};
