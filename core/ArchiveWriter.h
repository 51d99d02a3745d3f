#pragma once
// Writes a "GRES" resource archive: the header, the directory in the order the files were
// added, then the files' data in the same order. Files come from memory or from disk (read
// when the archive is written). Nothing time- or machine-dependent is written, so the same
// files in the same order always give the same bytes.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "core/ArchiveFormat.h"

namespace NSFileSystem {

class CArchiveWriter {
 public:
  explicit CArchiveWriter(std::int32_t version = ARCHIVE_VERSION_PLAIN, const ArchiveKey& key = GetArchiveKey());

  // Adds a file held in memory under name (stored exactly as given). False, with the
  // reason in GetError, when the name is empty or longer than 127 bytes, or when the
  // archive would pass 4 GB.
  bool AddData(const std::string& name, std::string data);
  // Adds a file on disk of the given size; its bytes are read by Write.
  bool AddFile(const std::string& name, const std::string& path, std::uint64_t size);

  // Writes the whole archive. False, with the reason in GetError, when a disk file cannot
  // be read or no longer has its size, or when the stream fails.
  bool Write(std::ostream& out);

  std::size_t GetCount() const { return m_Files.size(); }
  const std::string& GetError() const { return m_sError; }

 private:
  struct ST_SOURCE {
    std::string m_sName;
    std::string m_sPath;  // empty: the data is in m_sData
    std::string m_sData;
    std::uint32_t m_nSize = 0;
  };

  bool Add(ST_SOURCE source, std::uint64_t size);
  bool WriteData(std::ostream& out, const ST_SOURCE& source);

  std::int32_t m_nVersion;
  ArchiveKey m_Key;
  std::vector<ST_SOURCE> m_Files;
  std::uint64_t m_nDataSize = 0;
  std::string m_sError;
};

}  // namespace NSFileSystem
