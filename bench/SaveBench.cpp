// Saving and loading a game of the demo's size through the Serializator: a Serialize table
// of a hero, an army, a few hundred map objects and quest flags, written with the game's own
// utils.SaveToFileTable and compiled into a saved-game chunk, then loaded back. The save run
// removes the file before every save (untimed) and checks after every save that a file was
// written, with the saved-game header and the same bytes as the first save of the same
// state; a save that throws fails the run too. The load run checks that the loaded table is
// the one saved. The file size is reported as a counter.
#include <benchmark/benchmark.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include <lua.hpp>

#include "core/Config.h"
#include "script/Serializator.h"
#include "script/VM.h"
#include "tests/support/EngineHostsScope.h"
#include "tests/support/FakeScriptHost.h"
#include "tests/support/TempDir.h"

namespace {

const char* const DEMO_STATE = R"(
function makeDemoState()
  local s = {curContinent = 0, ArmyWhoAttackName = "",
             hero = {name = "Aldo", class = "mage", level = 7, x = 1204.5, z = -388.25, gold = 1500,
                     spells = {"Fireball", "Haste", "Shield", "Heal"}}}
  s.army = {}
  for i = 1, 7 do s.army[i] = {type = "Unit" .. i, count = i * 3, hp = 10.5 * i} end
  s.objects = {}
  for i = 1, 400 do
    s.objects["obj" .. i] = {x = i * 3.25, z = -i * 1.5, visible = i % 3 ~= 0, state = "idle", owner = i % 5}
  end
  s.quests = {}
  for i = 1, 60 do s.quests["quest" .. i] = {step = i % 4, done = i % 2 == 0} end
  s.clock = {day = 12, hour = 17.5}
  return s
end
function sameTable(a, b)
  if type(a) ~= "table" or type(b) ~= "table" then return a == b end
  for k, v in pairs(a) do if not sameTable(v, b[k]) then return false end end
  for k in pairs(b) do if a[k] == nil then return false end end
  return true
end)";

class CSaveBenchEnv {
 public:
  CSaveBenchEnv() {
    CSingleton<CConfig>::Instance()->m_sExeDir = m_Dir.Dir();
    m_pVM = new nScript::VM;
    m_pSerializator->RegisterLua();  // utils.SaveToFileTable writes through Serializator:WriteText
    m_pVM->DoString(("DoFile = function(name) dofile('" + std::string(CORVANEX_SOURCE_DIR) +
                     "/content/' .. name .. '.lua') end DoFile('Config') DoFile('Serialize')")
                        .c_str());
    m_pVM->DoString(DEMO_STATE);
    m_pVM->DoString("expected = makeDemoState() Serialize = makeDemoState()");
    lua_settop(m_pVM->m_pState, 0);
  }
  ~CSaveBenchEnv() {
    delete m_pSerializator;
    delete m_pVM;
    KillSingleton<CConfig>();
  }
  bool Check(const char* expression) const {
    lua_State* L = m_pVM->m_pState;
    m_pVM->DoString((std::string("return ") + expression).c_str());
    const bool value = lua_toboolean(L, -1) != 0;
    lua_settop(L, 0);
    return value;
  }

  CEngineHostsScope m_Hosts;
  // A load clears the messages through the script host and asks it whether the content holds
  // the save's continent (0 here; the stand-in holds 0 to 3).
  CFakeScriptHost m_ScriptHost;
  TempDir m_Dir;
  nScript::VM* m_pVM = nullptr;
  Serializator* m_pSerializator = new Serializator;
};

// The file's bytes; empty when it cannot be read.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool HasSaveHeader(const std::string& bytes) {
  return bytes.compare(0, 12, std::string("\x1BLuaQ\x00\x01\x04\x04\x04\x04\x00", 12)) == 0;
}

void BM_SaveDemoGame(benchmark::State& state) {
  try {
    CSaveBenchEnv env;
    const std::string path = Serializator::SavePath("bench");
    std::string first;  // what the first save wrote: every save of the same state writes it
    int failed = 0;
    for (auto _ : state) {
      state.PauseTiming();
      std::error_code error;
      std::filesystem::remove(path, error);
      if (std::filesystem::exists(path)) ++failed;  // an old file would pass for a new one
      state.ResumeTiming();
      env.m_pSerializator->Save("bench");
      state.PauseTiming();
      const std::string bytes = FileBytes(path);
      if (first.empty()) first = bytes;
      if (!HasSaveHeader(bytes) || bytes != first) ++failed;
      state.ResumeTiming();
    }
    if (failed != 0) {
      state.SkipWithError((std::to_string(failed) + " saves did not write the saved game").c_str());
      return;
    }
    state.counters["file_bytes"] = static_cast<double>(first.size());
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_SaveDemoGame)->Unit(benchmark::kMillisecond);

void BM_LoadDemoGame(benchmark::State& state) {
  try {
    CSaveBenchEnv env;
    env.m_pSerializator->Save("bench");
    for (auto _ : state) {
      env.m_pVM->DoString("Serialize = {}");
      env.m_pSerializator->Load("bench");
    }
    if (!env.Check("sameTable(Serialize, expected)")) state.SkipWithError("the loaded table is not the saved one");
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_LoadDemoGame)->Unit(benchmark::kMillisecond);

}  // namespace
