#include "core/FileSystem.h"

#include <filesystem>
#include <memory>

#include "core/ArchFile.h"
#include "core/FileSystemDisk.h"
#include "core/FstreamFile.h"
#include "core/GameException.h"
#include "core/GamePath.h"

namespace {

bool EndsWithPak(const std::string& name) {
  return name.size() >= 4 && name.compare(name.size() - 4, 4, ".pak") == 0;
}

NSFileSystem::CBaseFile* OpenDiskFile(const std::string& path) {
  auto file = std::make_unique<NSFileSystem::CFstreamFile>(path);
  return file->IsOpen() ? file.release() : nullptr;
}

}  // namespace

CFileSystem::~CFileSystem() = default;

std::string CFileSystem::ArchivePath(int archive) {
  const nCfg::GamePath* gamePath = nCfg::GamePath::Instance();
  if (gamePath == nullptr) THROW_GAME_EXCEPTION("Каталог игры не задан (nCfg::GamePath)");
  return gamePath->GetExeDir() + "Resource" + std::to_string(archive) + ".pak";
}

void CFileSystem::ThrowArchiveError(NSFileSystem::E_ARCHIVE_ERROR error, const std::string& path, std::uint32_t entry,
                                    const char* source, int signatureLine) {
  using namespace NSFileSystem;
  const std::string number = std::to_string(entry);
  switch (error) {
    case AE_BAD_SIGNATURE:
      throw CGameException("Сигнатура архивного файла не совпадает с требуемой " + path, source, signatureLine);
    case AE_SHORT_HEADER:
      THROW_GAME_EXCEPTION("Архивный файл повреждён: заголовок обрезан - " + path);
    case AE_DIRECTORY_PAST_END:
      THROW_GAME_EXCEPTION("Архивный файл повреждён: каталог выходит за конец файла - " + path);
    case AE_NAME_NOT_TERMINATED:
      THROW_GAME_EXCEPTION("Архивный файл повреждён: имя записи " + number + " без завершающего нуля - " + path);
    case AE_DATA_PAST_END:
      THROW_GAME_EXCEPTION("Архивный файл повреждён: данные записи " + number + " выходят за конец файла - " + path);
    case AE_READ_FAILED:
    case AE_OK:
      break;
  }
  THROW_GAME_EXCEPTION("Ошибка чтения архивного файла - " + path);
}

std::unique_ptr<std::ifstream> CFileSystem::OpenArchive(std::int32_t archive,
                                                        NSFileSystem::ST_ARCHIVE_DIRECTORY& directory,
                                                        const char* source, int signatureLine) {
  const std::string path = ArchivePath(archive);
  // Only nothing at the path (or a link to nothing) is a missing archive. Anything else that
  // is not a regular file (a pipe, which an open would wait on, a device, a folder) is
  // reported as a damaged archive is, without opening it.
  std::error_code ignored;
  const std::filesystem::file_status status = std::filesystem::status(path, ignored);
  if (status.type() == std::filesystem::file_type::not_found) return nullptr;
  if (status.type() == std::filesystem::file_type::none) {  // the path cannot be looked at
    ThrowArchiveError(NSFileSystem::AE_READ_FAILED, path, 0, source, signatureLine);
  }
  if (!std::filesystem::is_regular_file(status)) {
    THROW_GAME_EXCEPTION("Архивный файл не является обычным файлом (канал, устройство или каталог) - " + path);
  }
  auto stream = std::make_unique<std::ifstream>(path, std::ios::binary);
  if (!stream->is_open()) ThrowArchiveError(NSFileSystem::AE_READ_FAILED, path, 0, source, signatureLine);
  stream->seekg(0, std::ios::end);
  const std::streamoff length = stream->tellg();

  const NSFileSystem::E_ARCHIVE_ERROR error = NSFileSystem::ReadArchiveDirectory(
      *stream, length > 0 ? static_cast<std::uint64_t>(length) : 0, NSFileSystem::GetArchiveKey(), directory);
  if (error != NSFileSystem::AE_OK) {
    stream.reset();  // the damaged archive's stream is closed before the error leaves
    ThrowArchiveError(error, path, directory.m_nBadEntry, source, signatureLine);
  }
  return stream;
}

void CFileSystem::OpenArchives(const std::string& name) {
  if (!EndsWithPak(name)) {
    m_bArchiveMode = false;
    return;
  }
  m_bArchiveMode = true;
  // Mounted once: entries handed out borrow the streams, so they are never replaced.
  if (!m_Archives.empty()) return;

  for (std::int32_t n = 0;; ++n) {
    NSFileSystem::ST_ARCHIVE_DIRECTORY directory;
    std::unique_ptr<std::ifstream> stream = OpenArchive(n, directory, "FileSystem", 103);
    if (stream == nullptr) {
      if (n == 0) throw CGameException("Не удается открыть файл - " + ArchivePath(0), "FileSystem", 88);
      return;
    }
    m_nVersion = directory.m_nVersion;
    m_Archives[n] = ST_ARCHIVE{std::move(stream), directory.m_nVersion};
    m_Directory.AddArchive(std::move(directory), n);
  }
}

bool CFileSystem::Exists(const std::string& name) {
  return std::unique_ptr<NSFileSystem::CBaseFile>(OpenFile(name)) != nullptr;
}

NSFileSystem::CBaseFile* CFileSystem::OpenFile(const std::string& name) {
  if (!name.empty() && name[0] == '/') return OpenDiskFile(name);

  if (m_bArchiveMode) {
    const ST_FILE_RECORD* found = m_Directory.Find(NSFileSystem::LowerArchiveName(name));
    if (found == nullptr) return nullptr;
    const ST_FILE_RECORD& record = *found;
    const auto archive = m_Archives.find(record.m_nArchive);
    if (archive == m_Archives.end()) return nullptr;
    const bool scrambled = archive->second.m_nVersion == NSFileSystem::ARCHIVE_VERSION_SCRAMBLED;
    return new NSFileSystem::CArchFile(archive->second.m_pStream.get(), record.m_nOffset, record.m_nSize, scrambled);
  }

  std::string path;
  if (!FindLooseFile(name, path)) return nullptr;
  return OpenDiskFile(path);
}

bool CFileSystem::FindLooseFile(const std::string& name, std::string& path) {
  if (m_pLooseFiles == nullptr) return false;
  return m_pLooseFiles->FindFile(name, path);
}
