#include "core/FileSystemArchive.h"

#include <filesystem>

#include "core/ArchiveFormat.h"
#include "core/FileLayerUtils.h"
#include "core/GameException.h"

namespace fs {

FileSystemArchive::FileSystemArchive() {
  m_Directory = CSingleton<CFileSystem>::Instance()->CopyDirectory();
  if (m_Directory.empty()) ScanArchives();
  m_instance = this;
}

FileSystemArchive::~FileSystemArchive() {
  if (m_instance == this) m_instance = nullptr;
}

void FileSystemArchive::ScanArchives() {
  for (std::int32_t n = 0;; ++n) {
    NSFileSystem::ST_ARCHIVE_DIRECTORY directory;
    // The stream is only needed for the directory: it closes again at the end of the statement.
    if (CFileSystem::OpenArchive(n, directory, "FileSystemArchive", 70) == nullptr) break;
    ++m_nScanned;
    m_Directory.AddArchive(std::move(directory), n);
  }
  if (m_nScanned == 0) {
    throw CGameException("Не удается открыть файл - " + CFileSystem::ArchivePath(0), "FileSystemArchive", 56);
  }
}

ST_FILE_RECORD FileSystemArchive::Find(std::string& name) const {
  if (!name.empty() && name[0] == '/') {
    std::error_code error;
    if (!std::filesystem::is_regular_file(name, error)) return {};
    return {0, DiskFileSize(name).value_or(0), 0};
  }
  NSFileSystem::LowerArchiveNameInPlace(name);
  const ST_FILE_RECORD* found = m_Directory.Find(name);
  return found == nullptr ? ST_FILE_RECORD{} : *found;
}

}  // namespace fs
