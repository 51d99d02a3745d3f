#pragma once
// A file on disk read through its own stdio stream, which the object closes when deleted.
#include <cstdio>
#include <string>

#include "core/BaseFile.h"

namespace NSFileSystem {

class CFstreamFile : public CBaseFile {
 public:
  // Opens the file and measures its size; IsOpen tells whether that worked. Only a regular
  // file opens (links are followed to one): the open does not wait on a pipe or a device,
  // and folders and other kinds of file are refused (core/SafeFile.h).
  explicit CFstreamFile(const std::string& path);
  ~CFstreamFile() override;
  CFstreamFile(const CFstreamFile&) = delete;
  CFstreamFile& operator=(const CFstreamFile&) = delete;

  bool IsOpen() const { return m_pStream != nullptr; }

  unsigned Read(char* buffer, unsigned count) override;
  void Seek(unsigned position) override;
  int Skip(int count) override;
  unsigned Tell() override;

  std::FILE* m_pStream = nullptr;
};

}  // namespace NSFileSystem
