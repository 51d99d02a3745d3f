#pragma once
// Writes files under one folder by relative names without ever following a symbolic link
// below that folder: every folder on the way is opened relative to its parent and refused
// when it is a link, and a file is always created anew (an existing file of the name is
// removed first), so neither a planted link nor a hard link to a file elsewhere is written
// through. Names must already be plain relative paths ('/'-separated parts, none empty,
// "." or "..").
#include <cstddef>
#include <string>

namespace nPak {

class CFolderWriter {
 public:
  // Makes the folder (and its parents) when missing and opens it. The folder itself may be
  // reached through links: it is the caller's choice.
  explicit CFolderWriter(const std::string& folder);
  ~CFolderWriter();
  CFolderWriter(const CFolderWriter&) = delete;
  CFolderWriter& operator=(const CFolderWriter&) = delete;

  bool IsOpen() const { return m_nFolder >= 0; }

  // Starts the file name (closing any file still open), making its folders as needed.
  bool Create(const std::string& name);
  // Appends to the file started last.
  bool Write(const char* data, std::size_t size);
  // Finishes the file started last.
  bool Close();

  // Why the last call failed, naming the path below the folder.
  const std::string& GetError() const { return m_sError; }

 private:
  bool Fail(const std::string& path, const std::string& why);
  // Opens (making it when missing) the folder part inside the open folder parent; -1 on failure.
  int OpenFolder(int parent, const std::string& part, const std::string& path);

  int m_nFolder = -1;
  int m_nFile = -1;
  std::string m_sName;
  std::string m_sError;
};

}  // namespace nPak
