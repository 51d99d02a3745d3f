/*
 * Decodes numbers, vectors and strings from a byte block while moving a position forward. Checks
 * come before the position moves, and failures go through the virtual Fail, so a derived reader
 * can replace the message.
 */
#include "core/ByteReader.h"

#include <cstring>

#include "core/GameException.h"
#include "platform/LittleEndian.h"

void CByteReader::Fail(const std::string& reason) const {
  throw CGameException(m_sFileName + " - " + reason, __FILE__, __LINE__);
}

void CByteReader::Need(std::size_t count) {
  // Compares with the bytes left instead of adding to the position, which a huge count could wrap.
  if (count > Remaining()) Fail("файл короче заявленного");
}

std::uint16_t CByteReader::U16() {
  Need(2);
  const std::uint16_t value = ReadLE16(Here());
  m_nPos += 2;
  return value;
}

std::uint32_t CByteReader::U32() {
  Need(4);
  const std::uint32_t value = ReadLE32(Here());
  m_nPos += 4;
  return value;
}

float CByteReader::F32() {
  const std::uint32_t bits = U32();
  float value = 0.0f;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

D3DXVECTOR3 CByteReader::Vec3() {
  // Separate statements fix the order x, y, z; the order in which call arguments are evaluated is
  // unspecified.
  const float x = F32();
  const float y = F32();
  const float z = F32();
  return D3DXVECTOR3(x, y, z);
}

std::string CByteReader::String(std::size_t maxLength) {
  const std::uint32_t length = U32();
  if (length > maxLength) Fail("слишком длинная строка");
  Need(length);
  std::string text(reinterpret_cast<const char*>(Here()), length);
  m_nPos += length;
  return text;
}

std::uint32_t CByteReader::Count(std::size_t recordBytes, std::size_t extraBytes) {
  const std::uint32_t count = U32();
  // Must precede the subtraction below, which would wrap. With 100 bytes left, 20 extra and
  // records of 8, up to 80 / 8 = 10 records pass; a record size of 0 skips the division.
  if (extraBytes > Remaining()) Fail("файл короче заявленного");
  if (recordBytes != 0 && count > (Remaining() - extraBytes) / recordBytes) Fail("число записей больше файла");
  return count;
}

void CByteReader::Bytes(std::size_t count, void* out) {
  Need(count);
  if (count != 0) std::memcpy(out, Here(), count);
  m_nPos += count;
}

void CByteReader::Skip(std::size_t count) {
  Need(count);
  m_nPos += count;
}

void CByteReader::Seek(std::size_t position) {
  if (position > m_nSize) Fail("позиция за концом файла");
  m_nPos = position;
}

const std::uint8_t* CByteReader::At(std::size_t position, std::size_t count) const {
  // The first test keeps m_nSize - position from wrapping in the second.
  if (position > m_nSize || count > m_nSize - position) Fail("файл короче заявленного");
  return m_pData + position;
}
