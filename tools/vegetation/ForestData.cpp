#include "tools/vegetation/ForestData.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

#include "core/GameException.h"
#include "core/Singleton.h"
#include "script/ConsoleOutput.h"
#include "script/ReadCfg.h"
#include "script/VM.h"
#include "terrain/ForestsCreator.h"
#include "terrain/MapHeight.h"

namespace {

void ForestDataOutput(const char* text) { std::fputs(text, stdout); }

bool ReadText(const char* path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// The height map file's path without its extension ".nmph", as CMapHeight::Load takes it.
std::string HeightMapBase(std::string path) {
  const std::string suffix = ".nmph";
  if (path.size() > suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
    path.resize(path.size() - suffix.size());
  return path;
}

}  // namespace

// corvanex-vegetation forest WORLDLEVEL.lua HEIGHTMAP.nmph OUTLINE_DIR OUT_DIR
//
// Runs the world configuration script, loads the continent's height map and writes the
// forest file of every configured forest into OUT_DIR, reading the outlines (name + ".dat")
// from OUTLINE_DIR. Files are always rewritten; the fixed seed gives the same bytes.
int RunForestData(int argc, char** argv) {
  if (argc != 4 || argv[1][0] != '/') {
    std::fprintf(stderr,
                 "usage: corvanex-vegetation forest WORLDLEVEL.lua /ABSOLUTE/HEIGHTMAP.nmph OUTLINE_DIR OUT_DIR\n");
    return 2;
  }
  std::string script;
  if (!ReadText(argv[0], script)) {
    std::fprintf(stderr, "corvanex-vegetation: cannot read '%s'\n", argv[0]);
    return 1;
  }
  int failed = 0;
  try {
    nScript::VM vm;
    g_pfnConsoleOutput = ForestDataOutput;
    vm.DoBuffer(script.data(), static_cast<int>(script.size()), argv[0]);
    CReadCfg* cfg = CSingleton<CReadCfg>::Instance();
    cfg->Load();
    CMapHeight* heights = CSingleton<CMapHeight>::Instance();
    heights->Load(HeightMapBase(argv[1]));
    if (heights->m_nCountX == 0) {
      std::fprintf(stderr, "corvanex-vegetation: cannot read the height map '%s'\n", argv[1]);
      return 1;
    }
    CForestsCreator creator;
    creator.SetOutlineDirectory(std::string(argv[2]) + "/");
    creator.SetOutputDirectory(std::string(argv[3]) + "/");
    for (const ST_CFG_FOREST& forest : cfg->m_Forest.m_Forests)
      if (!creator.Generate(forest)) ++failed;
    KillSingleton<CMapHeight>();
    KillSingleton<CReadCfg>();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corvanex-vegetation: %s\n", e.what());
    return 1;
  }
  return failed == 0 ? 0 : 1;
}
