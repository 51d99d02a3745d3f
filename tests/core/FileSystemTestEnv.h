#pragma once
// Shared set-up of the file system tests: a temporary folder that stands for the
// executable's directory (nCfg::GamePath), helpers to put archives and loose files in it,
// and a guard that records missing-file raises and lets them continue, as the game's
// filter does. Every file system singleton is deleted at the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/FileSystem.h"
#include "core/FileSystemArchive.h"
#include "core/FileSystemDisk.h"
#include "core/GameErrors.h"
#include "core/GamePath.h"
#include "platform/StructuredException.h"
#include "tests/core/ArchiveFixture.h"
#include "tests/support/TempDir.h"

class CFileSystemEnv {
 public:
  CFileSystemEnv() : m_pSavedPath(nCfg::GamePath::m_instance) {
    nCfg::GamePath::m_instance = new nCfg::GamePath(m_Dir.Dir());
  }
  ~CFileSystemEnv() {
    delete fs::FileSystemArchive::Instance();
    delete fs::FileSystemDisk::Instance();
    KillSingleton<CFileSystem>();
    delete nCfg::GamePath::m_instance;
    nCfg::GamePath::m_instance = m_pSavedPath;
  }
  CFileSystemEnv(const CFileSystemEnv&) = delete;
  CFileSystemEnv& operator=(const CFileSystemEnv&) = delete;

  std::string Dir() const { return m_Dir.Dir(); }

  void WriteArchive(int n, const std::string& bytes) const {
    CArchiveFixture::Write(m_Dir.Path() / ("Resource" + std::to_string(n) + ".pak"), bytes);
  }

  // Writes a file at a path relative to the temporary folder (folders made as needed) and
  // returns its full path.
  std::string WriteFile(const std::string& relative, const std::string& bytes) const {
    const std::filesystem::path path = m_Dir.Path() / relative;
    std::filesystem::create_directories(path.parent_path());
    CArchiveFixture::Write(path, bytes);
    return path.string();
  }

  CFileSystem* Mount(const std::string& name = "Resource.pak") const {
    CFileSystem* fileSystem = CSingleton<CFileSystem>::Instance();
    fileSystem->OpenArchives(name);
    return fileSystem;
  }

 private:
  TempDir m_Dir;
  nCfg::GamePath* m_pSavedPath;
};

// Runs f under a guard that records the name of every missing-file raise and continues;
// C++ exceptions pass through to the caller.
template <class F>
std::vector<std::string> RecordMissingFiles(F f) {
  static std::vector<std::string>* s_pNames = nullptr;
  std::vector<std::string> names;
  s_pNames = &names;
  RunGuarded([](void* p) { (*static_cast<F*>(p))(); }, &f, [](EXCEPTION_POINTERS* pointers) -> LONG {
    EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    if (record->ExceptionCode != EXCEPTION_GAME_FILE_NOT_FOUND) return EXCEPTION_CONTINUE_SEARCH;
    char* name = reinterpret_cast<char*>(record->ExceptionInformation[0]);
    s_pNames->push_back(name);
    delete[] name;
    return EXCEPTION_CONTINUE_EXECUTION;
  });
  s_pNames = nullptr;
  return names;
}

// The text of the CGameException that f throws; fails the test when it throws nothing.
template <class F>
std::string GameExceptionText(F f) {
  try {
    f();
  } catch (const CGameException& e) {
    return e;
  }
  ADD_FAILURE() << "no CGameException";
  return std::string();
}
