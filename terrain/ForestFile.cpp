/*
 * Converts between forest records and their 68-byte form, and finds the files by name. Load and
 * IsWhole share one path: the file system is asked first, then the given folder, and the bytes go
 * through Parse. A missing file is reported as false, while a short read or malformed content
 * throws, which IsWhole turns into false.
 */
#include "terrain/ForestFile.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

#include "core/ByteReader.h"
#include "core/FileSystem.h"
#include "core/GameException.h"

namespace {

// The file object for a name, null when the file system does not have it.
std::unique_ptr<NSFileSystem::CBaseFile> OpenQuietly(const std::string& name) {
  return std::unique_ptr<NSFileSystem::CBaseFile>(CSingleton<CFileSystem>::Instance()->OpenFile(name));
}

// The file system's object for fileName, else for folder/fileName on disk.
std::unique_ptr<NSFileSystem::CBaseFile> OpenContent(const std::string& fileName, const std::string& folder) {
  if (auto file = OpenQuietly(fileName)) return file;
  if (folder.empty()) return nullptr;
  std::error_code error;
  // The error_code overloads report path trouble through error instead of throwing, so it ends as
  // a file not found.
  const std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(folder) / fileName, error);
  if (error || !std::filesystem::is_regular_file(path, error)) return nullptr;
  return OpenQuietly(path.string());
}

}  // namespace

std::vector<ST_FOREST_RECORD> CForestFile::Parse(const std::string& fileName, const void* data, std::size_t size) {
  // With 136 bytes there are two records, and 100 bytes are refused. An empty file passes and
  // yields no records. After this check the reads below, 4 + 64 bytes per record, fit the data
  // exactly.
  if (size % RECORD_BYTES != 0)
    THROW_GAME_EXCEPTION("Forest file '" + fileName + "': its size " + std::to_string(size) +
                         " is not a multiple of the " + std::to_string(RECORD_BYTES) + "-byte record");
  CByteReader in(fileName, static_cast<const std::uint8_t*>(data), size);
  std::vector<ST_FOREST_RECORD> records(size / RECORD_BYTES);
  for (auto& record : records) {
    record.m_nIndex = in.I32();
    float* values = record.m_Matrix;
    for (int k = 0; k < 16; ++k) {
      values[k] = in.F32();
      if (!std::isfinite(values[k]))
        THROW_GAME_EXCEPTION("Forest file '" + fileName + "': record " + std::to_string(&record - records.data()) +
                             " holds a matrix value that is not finite");
    }
  }
  return records;
}

// Index and matrix are copied separately, so the file layout does not depend on padding in the
// struct.
void CForestFile::Append(std::string& bytes, const ST_FOREST_RECORD& record) {
  char raw[RECORD_BYTES];
  std::memcpy(raw, &record.m_nIndex, 4);
  std::memcpy(raw + 4, static_cast<const float*>(record.m_Matrix), 64);
  bytes.append(raw, RECORD_BYTES);
}

std::string CForestFile::Write(const std::vector<ST_FOREST_RECORD>& records) {
  std::string bytes;
  bytes.reserve(records.size() * RECORD_BYTES);
  for (const ST_FOREST_RECORD& record : records) Append(bytes, record);
  return bytes;
}

bool CForestFile::ReadContent(const std::string& fileName, const std::string& folder, std::string& bytes) {
  auto file = OpenContent(fileName, folder);
  if (file == nullptr) return false;
  // Replaces what bytes held; when the file is not found, bytes stays untouched.
  bytes.assign(file->m_nSize, '\0');
  if (file->Read(bytes.data(), file->m_nSize) != file->m_nSize)
    THROW_GAME_EXCEPTION("Could not read the whole file '" + fileName + "'");
  return true;
}

// Tree indices are not checked here, as the size of the set is unknown; Forest checks them when
// loading.
bool CForestFile::IsWhole(const std::string& name, const std::string& folder) {
  std::vector<ST_FOREST_RECORD> records;
  try {
    return Load(name, folder, records);
  } catch (const CGameException&) {
    return false;
  }
}

bool CForestFile::Load(const std::string& name, const std::string& folder, std::vector<ST_FOREST_RECORD>& records) {
  std::string bytes;
  if (!ReadContent(name + ".fst", folder, bytes)) return false;
  // The caller's records change only once Parse has succeeded.
  records = Parse(name + ".fst", bytes.data(), bytes.size());
  return true;
}
