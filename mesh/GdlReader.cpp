#include "mesh/GdlReader.h"

#include "core/GameException.h"
#include "core/GameFile.h"

CGdlReader::CGdlReader(const std::string& name, const std::string& openError) : CByteReader(name, nullptr, 0) {
  CGameFile file(name + ".gdl", false);
  if (!file.IsOpen()) THROW_GAME_EXCEPTION(openError);
  const auto* data = reinterpret_cast<const std::uint8_t*>(file.GetData());
  if (data != nullptr) m_Bytes.assign(data, data + file.GetSize());
  SetData(m_Bytes.data(), m_Bytes.size());
}

CGdlReader::CGdlReader(std::vector<std::uint8_t> bytes, const std::string& name)
    : CByteReader(name, nullptr, 0), m_Bytes(std::move(bytes)) {
  SetData(m_Bytes.data(), m_Bytes.size());
}

void CGdlReader::Fail() const { THROW_GAME_EXCEPTION(m_sFileName + " - не gdl-файл"); }

void CGdlReader::Fail(const std::string& /*reason*/) const { Fail(); }

void CGdlReader::Bytes(std::size_t count, std::vector<std::uint8_t>& out) {
  Need(count);
  out.assign(Here(), Here() + count);
  Skip(count);
}
