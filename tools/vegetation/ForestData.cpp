#include "tools/vegetation/ForestData.h"

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>

#include "core/GameException.h"
#include "core/SafeFile.h"
#include "core/Singleton.h"
#include "script/ConsoleOutput.h"
#include "script/LuaGuard.h"
#include "script/ReadCfg.h"
#include "script/ScriptSandbox.h"
#include "script/TextChunkLoader.h"
#include "script/VM.h"
#include "terrain/ForestsCreator.h"
#include "terrain/MapHeight.h"
#include "tools/vegetation/ToolFiles.h"

namespace {

// The configuration script runs at most this many Lua instructions: a script that never
// ends is stopped with an error.
constexpr int SCRIPT_INSTRUCTION_LIMIT = 100000000;
constexpr int SCRIPT_HOOK_STEP = 10000;
// The script is read whole; a larger file is not a configuration.
constexpr std::size_t MAX_SCRIPT_BYTES = 16u << 20;

// What the script prints and the generator reports; a failing forest's error is taken out
// of it and written to standard error (RunForest).
std::string g_sCaptured;
void ForestDataOutput(const char* text) { g_sCaptured += text; }

void FlushCaptured() {
  std::fputs(g_sCaptured.c_str(), stdout);
  g_sCaptured.clear();
}

int g_nInstructions = 0;
void CountInstructions(lua_State* L, lua_Debug* /*ar*/) {
  g_nInstructions += SCRIPT_HOOK_STEP;
  if (g_nInstructions >= SCRIPT_INSTRUCTION_LIMIT) luaL_error(L, "the script ran too long and was stopped");
}

// Runs the configuration script protected and within the instruction limit; false with
// the reason in error when it does not compile or fails.
bool RunConfigurationScript(lua_State* L, const std::string& script, const char* path, std::string& error) {
  g_nInstructions = 0;
  if (nScript::IsPrecompiledChunk(script.data(), script.size())) {
    error = std::string(path) + " is a precompiled chunk, not a script";
    return false;
  }
  const std::string name = std::string("@") + path;
  bool ok = luaL_loadbuffer(L, script.data(), script.size(), name.c_str()) == 0;
  if (ok) {
    // The state's own hook (the game's time limit for scripts) comes back afterwards.
    const lua_Hook stateHook = lua_gethook(L);
    const int stateMask = lua_gethookmask(L);
    const int stateCount = lua_gethookcount(L);
    lua_sethook(L, CountInstructions, LUA_MASKCOUNT, SCRIPT_HOOK_STEP);
    ok = CLuaGuard::ProtectedCall(L, 0, 0, 0) == 0;
    lua_sethook(L, stateHook, stateMask, stateCount);
  }
  if (!ok) error = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(error object is not a string)";
  lua_settop(L, 0);
  return ok;
}

// One forest: its progress goes to standard output, its error to standard error.
bool RunForest(CForestsCreator& creator, const ST_CFG_FOREST& forest) {
  FlushCaptured();
  if (creator.Generate(forest)) {
    FlushCaptured();
    return true;
  }
  const std::string line = creator.GetError() + "\n";
  if (g_sCaptured.size() >= line.size() && g_sCaptured.compare(g_sCaptured.size() - line.size(), line.size(), line) == 0)
    g_sCaptured.resize(g_sCaptured.size() - line.size());
  FlushCaptured();
  std::fprintf(stderr, "corvanex-vegetation: %s\n", creator.GetError().c_str());
  return false;
}

}  // namespace

// corvanex-vegetation forest WORLDLEVEL.lua HEIGHTMAP.nmph OUTLINE_DIR OUT_DIR
//
// Runs the world configuration script (in the game's limits for scripts, ScriptSandbox.h,
// and within an instruction limit), loads the continent's height map and writes the
// forest file of every configured forest into OUT_DIR, reading the outlines (name + ".dat")
// from OUTLINE_DIR. Files are always rewritten; the fixed seed gives the same bytes.
int RunForestData(int argc, char** argv) {
  if (argc != 4 || argv[1][0] != '/') {
    std::fprintf(stderr,
                 "usage: corvanex-vegetation forest WORLDLEVEL.lua /ABSOLUTE/HEIGHTMAP.nmph OUTLINE_DIR OUT_DIR\n");
    return 2;
  }
  std::string script, error;
  if (!ReadRegularText(argv[0], MAX_SCRIPT_BYTES, script, error)) {
    std::fprintf(stderr, "corvanex-vegetation: cannot read the script: %s\n", error.c_str());
    return 1;
  }
  // Only a regular file: a pipe or a device is refused before it is read.
  const int heightMap = OpenRegularFile(argv[1], &error);
  if (heightMap < 0) {
    std::fprintf(stderr, "corvanex-vegetation: cannot read the height map: %s\n", error.c_str());
    return 1;
  }
  ::close(heightMap);
  int failed = 0;
  try {
    nScript::VM vm;
    g_pfnConsoleOutput = ForestDataOutput;
    const bool ran = RunConfigurationScript(vm.GetState(), script, argv[0], error);
    FlushCaptured();
    if (!ran) {
      std::fprintf(stderr, "corvanex-vegetation: %s\n", error.c_str());
      return 1;
    }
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
      if (!RunForest(creator, forest)) ++failed;
    KillSingleton<CMapHeight>();
    KillSingleton<CReadCfg>();
  } catch (const std::exception& e) {
    FlushCaptured();
    std::fprintf(stderr, "corvanex-vegetation: %s\n", e.what());
    return 1;
  }
  return failed == 0 ? 0 : 1;
}
