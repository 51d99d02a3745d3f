/*
 * Resolves a name to an archive number, offset and size, then loads the whole file through a
 * stream opened for that one read, so no stream position is shared between entries.
 */
#include "core/ArchiveEntry.h"

#include <fstream>
#include <memory>

#include "core/FileSystem.h"
#include "core/FileSystemArchive.h"
#include "core/GameException.h"

namespace fs {

void ArchiveEntry::SetName(const std::string& name) {
  std::string lookup = name;
  ST_FILE_RECORD record;
  // Without a FileSystemArchive instance the record keeps its initial values.
  if (FileSystemArchive::Instance() != nullptr) record = FileSystemArchive::Instance()->Find(lookup);
  m_nSize = record.m_nSize;
  m_nOffset = record.m_nOffset;
  m_nArchive = record.m_nArchive;
  m_sName = m_nSize != 0 ? lookup : std::string();
}

char* ArchiveEntry::Read() const {
  if (m_sName.empty()) THROW_GAME_EXCEPTION("Попытка прочитать несуществующий файл");
  // A name starting with '/' is itself the path to open; other names are read from their numbered
  // archive.
  const std::string path = m_sName[0] == '/' ? m_sName : CFileSystem::ArchivePath(m_nArchive);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CGameException("Не найден файл - " + path, nullptr, 0);
  // The unique_ptr frees the array if the short-read check below throws; release() then passes
  // ownership to the caller.
  std::unique_ptr<char[]> data(new char[static_cast<std::size_t>(m_nSize) + 1]);
  in.seekg(m_nOffset);
  in.read(data.get(), m_nSize);
  if (!in || static_cast<std::uint32_t>(in.gcount()) != m_nSize) {
    THROW_GAME_EXCEPTION("Ошибка чтения файла - " + m_sName + " (" + path + ")");
  }
  data[m_nSize] = 0;
  return data.release();
}

}  // namespace fs
