#include "terrain/ForestFile.h"

#include <cstring>
#include <memory>

#include "core/ArchiveEntry.h"
#include "core/GameException.h"
#include "core/GamePath.h"
#include "platform/LittleEndian.h"

namespace NForest {

namespace {

float FloatAt(const char* p) {
  const std::uint32_t bits = ReadLE32(p);
  float value = 0.0f;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

}  // namespace

std::vector<ST_FOREST_RECORD> CForestFile::Parse(const char* data, std::size_t size, const std::string& fileName) {
  if (size % RECORD_BYTES != 0)
    THROW_GAME_EXCEPTION("Forest file '" + fileName + "' has " + std::to_string(size) +
                         " bytes, not a whole number of 68-byte records");
  std::vector<ST_FOREST_RECORD> records(size / RECORD_BYTES);
  for (std::size_t r = 0; r < records.size(); ++r) {
    const char* p = data + r * RECORD_BYTES;
    records[r].m_nIndex = static_cast<std::int32_t>(ReadLE32(p));
    for (int k = 0; k < 16; ++k) records[r].m_mWorld.m[k / 4][k % 4] = FloatAt(p + 4 + 4 * k);
  }
  return records;
}

std::string CForestFile::Write(const std::vector<ST_FOREST_RECORD>& records) {
  std::string bytes(records.size() * RECORD_BYTES, '\0');
  for (std::size_t r = 0; r < records.size(); ++r) {
    char* p = bytes.data() + r * RECORD_BYTES;
    WriteLE32(p, static_cast<std::uint32_t>(records[r].m_nIndex));
    for (int k = 0; k < 16; ++k) {
      std::uint32_t bits = 0;
      std::memcpy(&bits, &records[r].m_mWorld.m[k / 4][k % 4], sizeof(bits));
      WriteLE32(p + 4 + 4 * k, bits);
    }
  }
  return bytes;
}

std::vector<ST_FOREST_RECORD> CForestFile::Load(const std::string& name) {
  const std::string file = name + ".fst";
  fs::ArchiveEntry entry(file);
  // A file the generator wrote at start lies in the game's folder.
  if (entry.m_sName.empty() && nCfg::GamePath::m_instance != nullptr)
    entry.SetName(nCfg::GamePath::m_instance->GetExeDir() + file);
  if (entry.m_sName.empty()) throw CGameException("Error opening file '" + name + "'.", "Forest", 420);
  const std::unique_ptr<char[]> data(entry.Read());
  return Parse(data.get(), entry.m_nSize, file);
}

}  // namespace NForest
