// Resource archives: mounting a large archive, and opening plus reading small files by name.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/ArchiveWriter.h"
#include "core/FileSystem.h"
#include "core/GameFile.h"
#include "core/GamePath.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int ENTRY_COUNT = 50000;

// A temporary game folder holding Resource0.pak with ENTRY_COUNT small files.
class CBenchArchive {
 public:
  explicit CBenchArchive(std::int32_t version) {
    NSFileSystem::CArchiveWriter writer(version);
    for (int i = 0; i < ENTRY_COUNT; ++i) {
      char name[96];
      std::snprintf(name, sizeof name, "textures/set%03d/texture_%05d.dds", i % 500, i);
      m_Names.emplace_back(name);
      writer.AddData(name, std::string(32 + i % 97, static_cast<char>('a' + i % 26)));
    }
    std::ofstream out(m_sDir + "Resource0.pak", std::ios::binary);
    if (!writer.Write(out)) std::abort();
    m_pSavedPath = nCfg::GamePath::m_instance;
    nCfg::GamePath::m_instance = new nCfg::GamePath(m_sDir);
  }
  ~CBenchArchive() {
    KillSingleton<CFileSystem>();
    delete nCfg::GamePath::m_instance;
    nCfg::GamePath::m_instance = m_pSavedPath;
  }

  const std::vector<std::string>& Names() const { return m_Names; }

 private:
  TempDir m_Folder{std::filesystem::temp_directory_path(), "corvanex-bench"};
  std::string m_sDir = m_Folder.Dir();
  std::vector<std::string> m_Names;
  nCfg::GamePath* m_pSavedPath = nullptr;
};

void BM_MountArchive50k(benchmark::State& state) {
  const CBenchArchive archive(static_cast<std::int32_t>(state.range(0)));
  for (auto _ : state) {
    KillSingleton<CFileSystem>();
    CSingleton<CFileSystem>::Instance()->OpenArchives("Resource.pak");
    benchmark::DoNotOptimize(CSingleton<CFileSystem>::Instance());
  }
  state.SetItemsProcessed(state.iterations() * ENTRY_COUNT);
  state.SetLabel(state.range(0) == 200 ? "scrambled" : "plain");
}
BENCHMARK(BM_MountArchive50k)->Arg(1)->Arg(200)->Unit(benchmark::kMillisecond);

// CGameFile opening a file by a mixed-case name and reading it whole (about 80 bytes).
void BM_OpenAndReadSmallFile(benchmark::State& state) {
  const CBenchArchive archive(static_cast<std::int32_t>(state.range(0)));
  CSingleton<CFileSystem>::Instance()->OpenArchives("Resource.pak");
  std::vector<std::string> names;
  for (int i = 0; i < ENTRY_COUNT; i += 7) {
    std::string name = archive.Names()[static_cast<std::size_t>(i)];
    name[0] = 'T';  // the lookup lower-cases it
    names.push_back(name);
  }
  std::size_t next = 0;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    CGameFile file(names[next], false);
    bytes += file.GetSize();
    benchmark::DoNotOptimize(file.GetData());
    if (++next == names.size()) next = 0;
  }
  state.SetBytesProcessed(bytes);
  state.SetLabel(state.range(0) == 200 ? "scrambled" : "plain");
}
BENCHMARK(BM_OpenAndReadSmallFile)->Arg(1)->Arg(200);

}  // namespace
