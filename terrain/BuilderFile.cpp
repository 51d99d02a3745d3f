#include "terrain/BuilderFile.h"

#include <bit>
#include <cstdio>

#include "core/GameException.h"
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
  std::FILE* file = std::fopen(name.c_str(), "wb");
  if (file == nullptr) throw CGameException("Невозможно создать файл - '" + name + "'", source, line);
  const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) THROW_GAME_EXCEPTION("Cannot write the file - '" + name + "'");
}
