#pragma once
// A file on disk read through its own stream, which the object closes when deleted.
#include <fstream>
#include <string>

#include "core/BaseFile.h"

namespace NSFileSystem {

class CFstreamFile : public CBaseFile {
 public:
  // Opens the file and measures its size; IsOpen tells whether that worked. Directories
  // and other non-regular files do not open.
  explicit CFstreamFile(const std::string& path);
  ~CFstreamFile() override = default;

  bool IsOpen() const { return m_Stream.is_open(); }

  unsigned Read(char* buffer, unsigned count) override;
  void Seek(unsigned position) override;
  int Skip(int count) override;
  unsigned Tell() override;

  std::ifstream m_Stream;
};

}  // namespace NSFileSystem
