#include "terrain/BuilderFile.h"

#include <bit>
#include <string_view>

#include "core/GameException.h"
#include "core/SafeFile.h"
#include "platform/LittleEndian.h"

void CBuilderFile::PutI32(std::int32_t value) { PutU32(static_cast<std::uint32_t>(value)); }

void CBuilderFile::PutU32(std::uint32_t value) {
  unsigned char bytes[4];
  WriteLE32(bytes, value);
  m_Bytes.insert(m_Bytes.end(), bytes, bytes + 4);
}

void CBuilderFile::PutU16(std::uint16_t value) {
  unsigned char bytes[2];
  WriteLE16(bytes, value);
  m_Bytes.insert(m_Bytes.end(), bytes, bytes + 2);
}

void CBuilderFile::PutFloat(float value) { PutU32(std::bit_cast<std::uint32_t>(value)); }

void CBuilderFile::PutBytes(const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  m_Bytes.insert(m_Bytes.end(), p, p + size);
}

void CBuilderFile::Save(const std::string& name) const { Save(name, m_Bytes); }

void CBuilderFile::Save(const std::string& name, const std::vector<unsigned char>& bytes, const char* source,
                        int line) {
  // Whole or not at all, and never through a link planted under the name.
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!ReplaceFile(name, view, nullptr)) throw CGameException("Невозможно создать файл - '" + name + "'", source, line);
}
