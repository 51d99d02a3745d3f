// Resource archives: mounting a large archive against just reading its directory bytes
// (the floor any mount pays), and opening plus reading small files by name. Each benchmark
// checks what it read and stops with an error when the result is wrong.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/ArchiveWriter.h"
#include "core/FileSystem.h"
#include "core/GameFile.h"
#include "core/GamePath.h"
#include "platform/LittleEndian.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int ENTRY_COUNT = 50000;

// A temporary game folder holding Resource0.pak with ENTRY_COUNT small files. File i holds
// 32 + i % 97 copies of the letter 'a' + i % 26.
class CBenchArchive {
 public:
  explicit CBenchArchive(std::int32_t version) {
    NSFileSystem::CArchiveWriter writer(version);
    for (int i = 0; i < ENTRY_COUNT; ++i) {
      char name[96];
      std::snprintf(name, sizeof name, "textures/set%03d/texture_%05d.dds", i % 500, i);
      m_Names.emplace_back(name);
      const auto size = static_cast<std::size_t>(32 + i % 97);
      const auto letter = static_cast<char>('a' + i % 26);
      writer.AddData(name, std::string(size, letter));
      m_Sums.push_back(static_cast<std::uint64_t>(size) * static_cast<unsigned char>(letter));
      m_nSizeTotal += size;
    }
    std::ofstream out(Path(), std::ios::binary);
    if (!writer.Write(out)) std::abort();
    m_pSavedPath = nCfg::GamePath::m_instance;
    nCfg::GamePath::m_instance = new nCfg::GamePath(m_sDir);
  }
  ~CBenchArchive() {
    KillSingleton<CFileSystem>();
    delete nCfg::GamePath::m_instance;
    nCfg::GamePath::m_instance = m_pSavedPath;
  }

  std::string Path() const { return m_sDir + "Resource0.pak"; }
  const std::vector<std::string>& Names() const { return m_Names; }
  // The sum of the bytes of file i.
  std::uint64_t Sum(std::size_t i) const { return m_Sums[i]; }
  std::uint64_t SizeTotal() const { return m_nSizeTotal; }

 private:
  TempDir m_Folder{std::filesystem::temp_directory_path(), "corvanex-bench"};
  std::string m_sDir = m_Folder.Dir();
  std::vector<std::string> m_Names;
  std::vector<std::uint64_t> m_Sums;
  std::uint64_t m_nSizeTotal = 0;
  nCfg::GamePath* m_pSavedPath = nullptr;
};

const char* Label(benchmark::State& state) { return state.range(0) == 200 ? "scrambled" : "plain"; }

// The floor of a mount: open the archive, read its header and its whole directory into one
// block. The check adds up the entries' size fields (unscrambling just those bytes), which
// touches one word per entry.
void BM_ReadDirectoryBytes50k(benchmark::State& state) {
  const CBenchArchive archive(static_cast<std::int32_t>(state.range(0)));
  const NSFileSystem::ArchiveKey& key = NSFileSystem::GetArchiveKey();
  const bool scrambled = state.range(0) == NSFileSystem::ARCHIVE_VERSION_SCRAMBLED;
  for (auto _ : state) {
    std::ifstream in(archive.Path(), std::ios::binary);
    unsigned char header[NSFileSystem::ARCHIVE_HEADER_SIZE];
    in.read(reinterpret_cast<char*>(header), sizeof header);
    if (scrambled) NSFileSystem::XorArchiveCount(header + 8, key);
    const std::uint32_t count = ReadLE32(header + 8);
    const std::size_t bytes = static_cast<std::size_t>(count) * NSFileSystem::ARCHIVE_ENTRY_SIZE;
    const auto block = std::make_unique_for_overwrite<unsigned char[]>(bytes);
    in.read(reinterpret_cast<char*>(block.get()), static_cast<std::streamsize>(bytes));

    std::uint64_t sizes = 0;
    for (std::size_t at = NSFileSystem::ARCHIVE_NAME_FIELD + 4; at < bytes; at += NSFileSystem::ARCHIVE_ENTRY_SIZE) {
      unsigned char field[4];
      for (std::size_t k = 0; k < 4; ++k) {
        field[k] = block[at + k] ^ (scrambled ? key[(at + k) % NSFileSystem::ARCHIVE_KEY_SIZE] : 0);
      }
      sizes += ReadLE32(field);
    }
    if (count != ENTRY_COUNT || static_cast<std::size_t>(in.gcount()) != bytes || sizes != archive.SizeTotal()) {
      state.SkipWithError("the directory read back wrong");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * ENTRY_COUNT);
  state.SetLabel(Label(state));
}
BENCHMARK(BM_ReadDirectoryBytes50k)->Arg(1)->Arg(200)->Unit(benchmark::kMillisecond);

// The whole mount: every entry checked and indexed, the previous directory freed.
void BM_MountArchive50k(benchmark::State& state) {
  const CBenchArchive archive(static_cast<std::int32_t>(state.range(0)));
  for (auto _ : state) {
    KillSingleton<CFileSystem>();
    CFileSystem* fileSystem = CSingleton<CFileSystem>::Instance();
    fileSystem->OpenArchives("Resource.pak");
    if (fileSystem->GetEntryCount() != ENTRY_COUNT) {
      state.SkipWithError("the mount did not find every entry");
      break;
    }
  }
  // Once, untimed: every name leads to its own file.
  const CFileDirectory directory = CSingleton<CFileSystem>::Instance()->CopyDirectory();
  for (std::size_t i = 0; i < archive.Names().size(); ++i) {
    const ST_FILE_RECORD* record = directory.Find(archive.Names()[i]);
    if (record == nullptr || record->m_nSize != 32 + i % 97) {
      state.SkipWithError("a mounted name leads to the wrong file");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * ENTRY_COUNT);
  state.SetLabel(Label(state));
}
BENCHMARK(BM_MountArchive50k)->Arg(1)->Arg(200)->Unit(benchmark::kMillisecond);

// CGameFile opening a file by a mixed-case name and reading it whole (about 80 bytes).
void BM_OpenAndReadSmallFile(benchmark::State& state) {
  const CBenchArchive archive(static_cast<std::int32_t>(state.range(0)));
  CSingleton<CFileSystem>::Instance()->OpenArchives("Resource.pak");
  std::vector<std::string> names;
  std::vector<std::uint64_t> sums;
  for (int i = 0; i < ENTRY_COUNT; i += 7) {
    std::string name = archive.Names()[static_cast<std::size_t>(i)];
    name[0] = 'T';  // the lookup lower-cases it
    names.push_back(name);
    sums.push_back(archive.Sum(static_cast<std::size_t>(i)));
  }
  std::size_t next = 0;
  std::int64_t bytes = 0;
  std::uint64_t sum = 0, expected = 0;
  for (auto _ : state) {
    CGameFile file(names[next], false);
    const unsigned char* data = reinterpret_cast<const unsigned char*>(file.GetData());
    for (unsigned k = 0; k < file.GetSize(); ++k) sum += data[k];
    bytes += file.GetSize();
    expected += sums[next];
    if (++next == names.size()) next = 0;
  }
  if (sum != expected) state.SkipWithError("the files read back wrong");
  state.SetBytesProcessed(bytes);
  state.SetLabel(Label(state));
}
BENCHMARK(BM_OpenAndReadSmallFile)->Arg(1)->Arg(200);

}  // namespace
