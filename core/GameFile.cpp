#include "core/GameFile.h"

#include <cstring>

#include "core/FileSystem.h"
#include "core/GameErrors.h"

CGameFile::CGameFile() { ++s_nLiveCount; }

CGameFile::CGameFile(const std::string& name, bool bOnlyOpen) : CGameFile() { Open(name, bOnlyOpen); }

CGameFile::~CGameFile() noexcept(false) {
  Release();
  --s_nLiveCount;
}

void CGameFile::Release() {
  delete[] m_pData;
  m_pData = nullptr;
  m_nDataCapacity = 0;
  delete m_pFile;
  m_pFile = nullptr;
  m_bOpen = false;
}

bool CGameFile::Open(const std::string& name, bool bOnlyOpen) {
  Release();
  m_sName = name;
  // Looked up on every open rather than kept, so a file system that was deleted and made
  // again (tests, a restart of the engine) is never reached through a stale pointer.
  m_pFile = CSingleton<CFileSystem>::Instance()->OpenFile(name);
  if (m_pFile == nullptr) {
    RaiseFileNotFound(name.c_str());
    m_bOpen = false;
    return false;
  }
  m_bOpen = true;
  if (bOnlyOpen) return true;
  const unsigned size = m_pFile->m_nSize;
  NewData(static_cast<std::size_t>(size) + 1);
  m_pFile->Read(m_pData, size);
  return true;
}

int CGameFile::Read(void* buffer, int count) {
  if (m_pFile == nullptr || count < 0) return 0;
  const unsigned wanted = static_cast<unsigned>(count);
  if (buffer != nullptr) return static_cast<int>(m_pFile->Read(static_cast<char*>(buffer), wanted));

  const unsigned size = m_pFile->m_nSize;
  if (wanted != 0 && wanted != size) {
    NewData(wanted);
  } else if (m_pData == nullptr) {
    // No data yet: the whole file, with a terminating zero.
    NewData(static_cast<std::size_t>(size) + 1);
    return static_cast<int>(m_pFile->Read(m_pData, size));
  } else if (m_nDataCapacity < wanted) {
    // An array left by an earlier read of another count may be too small for the file.
    NewData(static_cast<std::size_t>(size) + 1);
  }
  return static_cast<int>(m_pFile->Read(m_pData, wanted));
}

void CGameFile::NewData(std::size_t bytes) {
  delete[] m_pData;
  m_pData = nullptr;
  m_pData = new char[bytes]();
  m_nDataCapacity = bytes;
}

void CGameFile::Close() { Release(); }
