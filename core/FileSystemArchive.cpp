#include "core/FileSystemArchive.h"

#include <filesystem>

#include "core/AnsiLower.h"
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
    CFileSystem::MergeEntries(m_Directory, directory.m_Entries, n);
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
  AnsiLowerInPlace(name);
  const auto found = m_Directory.find(name);
  return found == m_Directory.end() ? ST_FILE_RECORD{} : found->second;
}

}  // namespace fs
