/*
 * Looks up a file's path and size at construction and reads the whole file on demand. An empty
 * path marks an unresolved name, which Read refuses.
 */
#include "core/DiskEntry.h"

#include <fstream>
#include <memory>
#include <optional>

#include "core/FileLayerUtils.h"
#include "core/FileSystemDisk.h"
#include "core/GameException.h"

namespace fs {

DiskEntry::DiskEntry(const std::string& name) {
  if (FileSystemDisk::Instance() != nullptr) {
    FileSystemDisk::Instance()->Resolve(name, m_sPath, m_nSize);
  } else if (!name.empty() && name[0] == '/') {
    // Without a disk index only an absolute path can be found.
    if (const std::optional<std::uint32_t> size = DiskFileSize(name)) {
      m_sPath = name;
      m_nSize = *size;
    }
  }
}

char* DiskEntry::Read() const {
  if (m_sPath.empty()) THROW_GAME_EXCEPTION("Попытка прочитать несуществующий файл");
  std::ifstream in(m_sPath, std::ios::binary);
  if (!in) throw CGameException("Не найден файл - " + m_sPath, nullptr, 0);
  std::unique_ptr<char[]> data(new char[static_cast<std::size_t>(m_nSize) + 1]);
  in.read(data.get(), m_nSize);
  // A file that shrank since construction fails here; one that grew is cut at m_nSize.
  if (static_cast<unsigned>(in.gcount()) != m_nSize) THROW_GAME_EXCEPTION("Ошибка чтения файла - " + m_sPath);
  data[m_nSize] = 0;
  return data.release();
}

}  // namespace fs
