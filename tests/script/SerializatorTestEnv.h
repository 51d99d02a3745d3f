#pragma once
// Set-up of the saved-game tests: a game folder of its own, a Lua state running the game's
// own content/utils.lua and content/Serialize.lua and a world level on continent 0, a
// Serializator registered with Lua, and a host that records what the engine would have been
// asked. The game folder is the working directory, where the error log goes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/Config.h"
#include "script/Serializator.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/support/FakeScriptHost.h"
#include "tests/support/TempDir.h"

class CSaveGameEnv {
 public:
  CSaveGameEnv() {
    CSingleton<CConfig>::Instance()->m_sExeDir = m_Dir.Dir();
    // The content scripts find each other through DoFile; here they come from the sources.
    m_Script.Run(("DoFile = function(name) dofile('" + std::string(CORVANEX_SOURCE_DIR) +
                  "/content/' .. name .. '.lua') end")
                     .c_str());
    m_Script.Run("DoFile('Config') DoFile('Serialize')");
    // The world level's continent, which every save carries (SavedWorld.Save) and every load
    // requires the content to hold.
    m_Script.Run("WorldLevel = {curContinent = 0}");
    m_Serializator.RegisterLua();
  }
  ~CSaveGameEnv() {
    KillSingleton<CConfig>();
  }

  std::string Saves() const { return m_Dir.Dir() + "Saves/"; }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }

  TempDir m_Dir;
  ScopedCwd m_Cwd{m_Dir.Path()};  // the error log of refused saves is written there
  CScriptEnv m_Script;
  Serializator m_Serializator;
  CFakeScriptHost m_Host;
};
