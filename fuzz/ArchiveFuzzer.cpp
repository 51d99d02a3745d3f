// Fuzzes mounting and reading a resource archive through both file layers: the input is
// written as Resource0.pak, mounted by CFileSystem, and every entry is read whole, in
// pieces and with seeks; then fs::FileSystemArchive scans the same archive itself and
// reads its entries into memory. A damaged archive must end in CGameException, nothing else.
#include <cstdint>
#include <memory>
#include <string>

#include "core/BaseFileEntry.h"
#include "core/FileSystem.h"
#include "core/FileSystemArchive.h"
#include "core/GameException.h"
#include "core/GameFile.h"
#include "fuzz/FuzzEnv.h"

namespace {

void ReadThroughFileSystem() {
  CFileSystem* fileSystem = CSingleton<CFileSystem>::Instance();
  fileSystem->OpenArchives("Resource.pak");
  int budget = 64;  // entries read per input, so a large directory stays quick
  for (const auto& [name, record] : fileSystem->CopyDirectory()) {
    if (--budget < 0) break;
    // Names that cannot be opened (upper case, or a '/' that makes them a disk path) would
    // raise the missing-file exception, which the game's filter handles; skip them here.
    std::unique_ptr<NSFileSystem::CBaseFile> file(fileSystem->OpenFile(name));
    if (file == nullptr) continue;
    CGameFile whole(name, false);
    char buffer[7];
    while (file->Read(buffer, sizeof buffer) == sizeof buffer) {
    }
    file->Seek(record.m_nSize / 2);
    file->Read(buffer, sizeof buffer);
    file->Skip(-3);
    file->Read(buffer, sizeof buffer);
  }
}

void ReadThroughSecondLayer() {
  fs::FileSystemArchive archive;
  int budget = 64;
  for (const auto& [name, record] : archive.GetDirectory()) {
    if (--budget < 0) break;
    if (record.m_nSize == 0) continue;
    fs::BaseFileEntry<fs::DeleteClearer> entry(name);
    char byte;
    entry.Skip(entry.BytesLeft() - 1);
    entry.Read(&byte, 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const CFuzzEnv env("archive");
  env.Put("Resource0.pak", data, size);
  try {
    ReadThroughFileSystem();
  } catch (const CGameException&) {
  }
  KillSingleton<CFileSystem>();
  try {
    ReadThroughSecondLayer();
  } catch (const CGameException&) {
  }
  KillSingleton<CFileSystem>();
  return 0;
}
