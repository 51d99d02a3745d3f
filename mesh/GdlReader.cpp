#include "mesh/GdlReader.h"

#include <cstring>

#include "core/GameException.h"
#include "core/GameFile.h"
#include "platform/LittleEndian.h"

CGdlReader::CGdlReader(const std::string& name, const std::string& openError) : m_sName(name) {
  CGameFile file(name + ".gdl", false);
  if (!file.IsOpen()) THROW_GAME_EXCEPTION(openError);
  const auto* data = reinterpret_cast<const std::uint8_t*>(file.GetData());
  if (data != nullptr) m_Bytes.assign(data, data + file.GetSize());
}

CGdlReader::CGdlReader(std::vector<std::uint8_t> bytes, const std::string& name)
    : m_Bytes(std::move(bytes)), m_sName(name) {}

void CGdlReader::Fail() const { THROW_GAME_EXCEPTION(m_sName + " - не gdl-файл"); }

void CGdlReader::Need(std::size_t count) const {
  if (count > Remaining()) Fail();
}

std::uint16_t CGdlReader::U16() {
  Need(2);
  const std::uint16_t value = ReadLE16(&m_Bytes[m_nAt]);
  m_nAt += 2;
  return value;
}

std::uint32_t CGdlReader::U32() {
  Need(4);
  const std::uint32_t value = ReadLE32(&m_Bytes[m_nAt]);
  m_nAt += 4;
  return value;
}

float CGdlReader::F32() {
  const std::uint32_t bits = U32();
  float value = 0;
  std::memcpy(&value, &bits, 4);
  return value;
}

D3DXVECTOR3 CGdlReader::Vec3() {
  const float x = F32();
  const float y = F32();
  const float z = F32();
  return D3DXVECTOR3(x, y, z);
}

std::string CGdlReader::Name() {
  const std::uint32_t length = U32();
  if (length > 255) Fail();
  Need(length);
  std::string name(reinterpret_cast<const char*>(&m_Bytes[m_nAt]), length);
  m_nAt += length;
  return name;
}

std::uint32_t CGdlReader::Count(std::size_t minRecordBytes, std::size_t extraBytes) {
  const std::uint32_t count = U32();
  if (extraBytes > Remaining()) Fail();
  if (minRecordBytes != 0 && count > (Remaining() - extraBytes) / minRecordBytes) Fail();
  return count;
}

void CGdlReader::Bytes(std::size_t count, std::vector<std::uint8_t>& out) {
  Need(count);
  out.assign(m_Bytes.begin() + static_cast<std::ptrdiff_t>(m_nAt),
             m_Bytes.begin() + static_cast<std::ptrdiff_t>(m_nAt + count));
  m_nAt += count;
}

void CGdlReader::Bytes(std::size_t count, void* out) {
  Need(count);
  if (count != 0) std::memcpy(out, &m_Bytes[m_nAt], count);
  m_nAt += count;
}

void CGdlReader::Skip(std::size_t count) {
  Need(count);
  m_nAt += count;
}

void CGdlReader::Seek(std::size_t position) {
  if (position > m_Bytes.size()) Fail();
  m_nAt = position;
}

const std::uint8_t* CGdlReader::At(std::size_t position, std::size_t count) const {
  if (position > m_Bytes.size() || count > m_Bytes.size() - position) Fail();
  return m_Bytes.data() + position;
}
