#include "core/FileSystemArchive.h"

#include <filesystem>
#include <fstream>

#include "core/AnsiLower.h"
#include "core/ArchiveFormat.h"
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
    const std::string path = CFileSystem::ArchivePath(n);
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored)) break;
    std::ifstream stream(path, std::ios::binary);
    if (!stream) break;
    ++m_nScanned;
    stream.seekg(0, std::ios::end);
    const std::streamoff length = stream.tellg();

    NSFileSystem::ST_ARCHIVE_DIRECTORY directory;
    const NSFileSystem::E_ARCHIVE_ERROR error = NSFileSystem::ReadArchiveDirectory(
        stream, length > 0 ? static_cast<std::uint64_t>(length) : 0, NSFileSystem::GetArchiveKey(), directory);
    if (error != NSFileSystem::AE_OK) {
      stream.close();
      CFileSystem::ThrowArchiveError(error, path, directory.m_nBadEntry, "FileSystemArchive", 70);
    }
    m_nVersion = directory.m_nVersion;
    m_nCount = static_cast<std::uint32_t>(directory.m_Entries.size());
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
    const std::uintmax_t size = std::filesystem::file_size(name, error);
    if (error) return {};
    return {0, static_cast<std::uint32_t>(size), 0};
  }
  AnsiLowerInPlace(name);
  const auto found = m_Directory.find(name);
  return found == m_Directory.end() ? ST_FILE_RECORD{} : found->second;
}

}  // namespace fs
