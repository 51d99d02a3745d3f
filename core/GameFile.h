#pragma once
// The way the program's readers open a content file by name. Open finds the file through
// CFileSystem and either reads it whole into a buffer with a 0 after its last byte, or
// leaves it open for piecewise reads. A missing file raises the continuable missing-file
// exception (EXCEPTION_GAME_FILE_NOT_FOUND) with the name; when the game's filter lets
// execution go on, Open returns false and the object stays closed.
#include <cstddef>
#include <string>

#include "core/BaseFile.h"
#include "core/GameObject.h"

class CFileSystem;

class CGameFile : public CGameObject {
 public:
  CGameFile();
  CGameFile(const std::string& name, bool bOnlyOpen);
  ~CGameFile() noexcept(false) override;

  bool Open(const std::string& name, bool bOnlyOpen);

  // buffer given: reads count bytes into it. buffer null: count neither 0 nor the size
  // replaces the data by a new array of count bytes; with no data yet, the data becomes
  // the whole file (size + 1 bytes with a 0 at the end); otherwise the data receives count
  // bytes. Returns the bytes read;
  // reads stop at the end of the file and bytes of a new array beyond it are 0.
  int Read(void* buffer, int count);

  void Close();

  bool IsOpen() const { return m_bOpen; }
  // The file's size in bytes; 0 when closed.
  unsigned GetSize() const { return m_pFile != nullptr ? m_pFile->m_nSize : 0; }
  char* GetData() const { return m_pData; }

  // Live CGameFile objects.
  static int GetLiveCount() { return s_nLiveCount; }

  std::string m_sName;
  NSFileSystem::CBaseFile* m_pFile = nullptr;
  char* m_pData = nullptr;
  bool m_bOpen = false;

 private:
  std::size_t m_nDataCapacity = 0;
  void Release();
  // Replaces the data by a new zero-filled array of bytes bytes.
  void NewData(std::size_t bytes);

  static inline int s_nLiveCount = 0;
};
