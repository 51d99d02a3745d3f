#pragma once
// Sequential little-endian reads from a file held in memory. Every read checks that its
// bytes exist and every count is checked against the bytes left before anything is
// allocated for it; a shortfall calls Fail, which raises CGameException "<file> - <reason>"
// (a format reader may give all its failures one message of its own).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/D3DX9Math.h"

class CByteReader {
 public:
  CByteReader(const std::string& fileName, const std::uint8_t* data, std::size_t size)
      : m_sFileName(fileName), m_pData(data), m_nSize(size) {}
  virtual ~CByteReader() = default;

  std::uint16_t U16();
  std::uint32_t U32();
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  float F32();
  D3DXVECTOR3 Vec3();
  // A uint32 length and that many bytes; a length above maxLength is refused.
  std::string String(std::size_t maxLength);
  // A uint32 count of records of at least recordBytes each that must fit in the bytes left
  // (after extraBytes that follow the records whatever their count).
  std::uint32_t Count(std::size_t recordBytes, std::size_t extraBytes = 0);
  // Copies count bytes into out and moves on.
  void Bytes(std::size_t count, void* out);
  void Skip(std::size_t count);
  // Moves to a position inside the data (its end included).
  void Seek(std::size_t position);
  // The count bytes at position, checked to lie inside the data.
  const std::uint8_t* At(std::size_t position, std::size_t count) const;

  std::size_t Tell() const { return m_nPos; }
  std::size_t Remaining() const { return m_nSize - m_nPos; }
  std::size_t Size() const { return m_nSize; }
  const std::string& FileName() const { return m_sFileName; }

  [[noreturn]] virtual void Fail(const std::string& reason) const;

 protected:
  // Points the reader at other bytes, from their start.
  void SetData(const std::uint8_t* data, std::size_t size) {
    m_pData = data;
    m_nSize = size;
    m_nPos = 0;
  }
  // Checks that count bytes are left.
  void Need(std::size_t count);
  const std::uint8_t* Here() const { return m_pData + m_nPos; }

  std::string m_sFileName;

 private:
  const std::uint8_t* m_pData;
  std::size_t m_nSize;
  std::size_t m_nPos = 0;
};
