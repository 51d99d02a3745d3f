/*
 * Reads numbers, vectors and strings one after another from a file in memory. Each read checks
 * that enough bytes are left before it touches the data or moves the position, and a failed check
 * throws.
 */
#include "mesh/SkinDataReader.h"

#include <cstring>

#include "core/GameException.h"
#include "platform/LittleEndian.h"

namespace NSkinAnimation {

void CSkinDataReader::Fail(const std::string& reason) const {
  throw CGameException(m_sFileName + " - " + reason, __FILE__, __LINE__);
}

// Comparing with the bytes left, instead of adding to the position, keeps a huge count from
// overflowing the sum.
void CSkinDataReader::Need(std::size_t count) {
  if (count > Left()) Fail("файл короче заявленного");
}

std::uint16_t CSkinDataReader::U16() {
  Need(2);
  const std::uint16_t value = ReadLE16(m_pData + m_nPos);
  m_nPos += 2;
  return value;
}

std::uint32_t CSkinDataReader::U32() {
  Need(4);
  const std::uint32_t value = ReadLE32(m_pData + m_nPos);
  m_nPos += 4;
  return value;
}

float CSkinDataReader::Float() {
  // The bits are read as an integer in file byte order and then copied unchanged into the float.
  const std::uint32_t bits = U32();
  float value = 0.0f;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

D3DXVECTOR3 CSkinDataReader::Vec3() {
  // Separate statements fix the reading order; C++ does not fix the order in which function
  // arguments are evaluated.
  const float x = Float();
  const float y = Float();
  const float z = Float();
  return D3DXVECTOR3(x, y, z);
}

void CSkinDataReader::Skip(std::size_t count) {
  Need(count);
  m_nPos += count;
}

std::uint32_t CSkinDataReader::Count(std::size_t recordSize) {
  const std::uint32_t count = U32();
  // Dividing avoids the overflow a product could have. With 100 bytes left and records of 12, 8
  // records pass and 9 fail. A record size of 0 turns the check off.
  if (recordSize != 0 && count > Left() / recordSize) Fail("число записей больше файла");
  return count;
}

std::string CSkinDataReader::String(std::size_t maxLength) {
  const std::uint32_t length = U32();
  // Both checks come before the string is built, so a false length cannot cause a large
  // allocation.
  if (length > maxLength) Fail("слишком длинная строка");
  Need(length);
  std::string text(reinterpret_cast<const char*>(m_pData + m_nPos), length);
  m_nPos += length;
  return text;
}

}  // namespace NSkinAnimation
