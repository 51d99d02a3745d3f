#pragma once
// Sequential little-endian reads from a skinned mesh file held in memory. Every read is
// checked against the bytes left; a short file or a count that cannot fit in it raises
// CGameException naming the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/D3DX9Math.h"

namespace NSkinAnimation {

class CSkinDataReader {
 public:
  CSkinDataReader(const std::string& fileName, const std::uint8_t* data, std::size_t size)
      : m_sFileName(fileName), m_pData(data), m_nSize(size) {}

  std::uint16_t U16();
  std::uint32_t U32();
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  float Float();
  D3DXVECTOR3 Vec3();
  void Skip(std::size_t count);
  // A uint32 count of records of recordSize bytes each, refused when the records cannot
  // all be in the bytes left.
  std::uint32_t Count(std::size_t recordSize);
  // A uint32 length and that many bytes; longer than maxLength is refused.
  std::string String(std::size_t maxLength);

  std::size_t Left() const { return m_nSize - m_nPos; }
  const std::string& FileName() const { return m_sFileName; }
  // Raises CGameException "<file> - <reason>".
  [[noreturn]] void Fail(const std::string& reason) const;

 private:
  void Need(std::size_t count);

  std::string m_sFileName;
  const std::uint8_t* m_pData;
  std::size_t m_nSize;
  std::size_t m_nPos = 0;
};

}  // namespace NSkinAnimation
