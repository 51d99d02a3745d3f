#pragma once
// The engine's file service. OpenArchives mounts the numbered resource archives beside the
// executable (Resource0.pak, Resource1.pak, ...) into one directory, later archives
// replacing earlier files of the same name, and keeps one open stream per archive.
// OpenFile then hands out archive entries by name; files on disk are reached by absolute
// path, or, when no archives are mounted, through the loose-file index of fs::FileSystemDisk.
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/ArchiveFormat.h"
#include "core/BaseFile.h"
#include "core/FileDirectory.h"
#include "core/Singleton.h"

namespace fs {
class FileSystemDisk;
}

class CFileSystem : public CSingleton<CFileSystem> {
 public:
  CFileSystem() = default;
  // Closes every archive stream; files handed out must be deleted before.
  ~CFileSystem() override;

  // Mounts "Resource<N>.pak" for N = 0, 1, ... from the executable's directory when name
  // ends in ".pak"; any other name switches archive mode off and mounts nothing. A missing
  // Resource0.pak, a wrong signature, a damaged archive or one that is not a regular file
  // raise CGameException naming the archive; the first missing archive after Resource0.pak
  // ends the mounting.
  void OpenArchives(const std::string& name);

  // A new file object owned by the caller, or null when the name is not found. A name
  // starting with '/' is an absolute path on disk; other names are looked up lower-cased
  // in the archives (archive mode) or in the loose-file index.
  NSFileSystem::CBaseFile* OpenFile(const std::string& name);
  // Whether OpenFile would find the name; a missing file is an answer, not an error, so
  // optional files are probed with it without a missing-file notice.
  bool Exists(const std::string& name);

  // The full path of a bare file name in the loose-file index; false when not indexed.
  bool FindLooseFile(const std::string& name, std::string& path);

  CFileDirectory CopyDirectory() const { return m_Directory; }
  std::size_t GetEntryCount() const { return m_Directory.size(); }

  // Called by fs::FileSystemDisk when it has built (or drops) its index.
  void SetLooseFileIndex(const fs::FileSystemDisk* index) { m_pLooseFiles = index; }
  const fs::FileSystemDisk* GetLooseFileIndex() const { return m_pLooseFiles; }

  bool IsArchiveMode() const { return m_bArchiveMode; }
  int GetArchiveCount() const { return static_cast<int>(m_Archives.size()); }
  std::int32_t GetLastVersion() const { return m_nVersion; }

  // The path of archive N: the executable's directory + "Resource" + N + ".pak".
  static std::string ArchivePath(int archive);

  // Opens archive N and reads its directory; both mounting layers go through here. Null
  // when nothing is at the path (the caller decides whether that is fatal). Anything there
  // that is not a regular file (a pipe, a device, a link to one, a folder) raises
  // CGameException naming the archive without being opened, so a pipe cannot hold the
  // start; so does a file that cannot be read. A damaged archive is closed, then
  // ThrowArchiveError reports it with source and signatureLine.
  static std::unique_ptr<std::ifstream> OpenArchive(std::int32_t archive, NSFileSystem::ST_ARCHIVE_DIRECTORY& directory,
                                                    const char* source, int signatureLine);

  // Throws the CGameException for a damaged archive. A wrong signature keeps the engine's
  // signature text (with source and line of the reader that found it) followed by the
  // path; every other fault says what is wrong and names the archive.
  [[noreturn]] static void ThrowArchiveError(NSFileSystem::E_ARCHIVE_ERROR error, const std::string& path,
                                             std::uint32_t entry, const char* source, int signatureLine);

 private:
  struct ST_ARCHIVE {
    std::unique_ptr<std::ifstream> m_pStream;
    std::int32_t m_nVersion = 0;
  };

  CFileDirectory m_Directory;
  std::unordered_map<std::int32_t, ST_ARCHIVE> m_Archives;
  std::int32_t m_nVersion = 0;
  bool m_bArchiveMode = false;
  const fs::FileSystemDisk* m_pLooseFiles = nullptr;
};
