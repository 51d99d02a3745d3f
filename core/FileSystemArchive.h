#pragma once
// The directory of the resource archives for the second file layer, which reads whole
// files into memory (scripts, animation tracks, particles, forests). It takes a copy of
// CFileSystem's directory, or, when CFileSystem mounted nothing, scans the archives itself
// with the same rules. Bytes read through this layer are returned exactly as stored: the
// scrambling of a version-200 archive's first 16 bytes per file is not undone here.
#include <cstdint>
#include <string>

#include "core/FileSystem.h"
#include "core/Singleton.h"

namespace fs {

class FileSystemArchive : public Singleton<FileSystemArchive> {
 public:
  // Builds the directory and becomes the instance. Raises CGameException when it has to
  // scan and finds no Resource0.pak, or when an archive it scans is damaged.
  FileSystemArchive();
  ~FileSystemArchive() override;

  // A name starting with '/' is a disk file: {0, its size, 0}, or all zero when it cannot
  // be opened. Any other name is lower-cased in place (the caller's string changes) and
  // looked up; an absent name gives {0, 0, 0}.
  ST_FILE_RECORD Find(std::string& name) const;

  const CFileDirectory& GetDirectory() const { return m_Directory; }
  // How many archives this object opened itself (0 when it copied CFileSystem's directory).
  int GetScannedArchives() const { return m_nScanned; }

 private:
  void ScanArchives();

  CFileDirectory m_Directory;
  int m_nScanned = 0;
};

}  // namespace fs
