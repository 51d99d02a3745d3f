#include "script/VM.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/GameException.h"
#include "core/GameExceptionFilter.h"
#include "platform/DebugOutput.h"
#include "platform/OutsideValue.h"
#include "script/ConsoleOutput.h"
#include "script/Function.h"
#include "script/LuaClassBase.h"
#include "script/LuaGate.h"
#include "script/LuaGuard.h"
#include "script/SaveFileList.h"
#include "script/SavePicture.h"
#include "script/ScriptErrorPlace.h"
#include "script/ScriptLimits.h"
#include "script/ScriptSandbox.h"
#include "script/ScriptSource.h"
#include "script/TextChunkLoader.h"
#include "script/WinConsole.h"

namespace nScript {

lua_State* g_pLuaState = nullptr;

namespace {

constexpr int PANIC_BUFFER_SIZE = 32096;
constexpr const char* MEMORY_CAP_VARIABLE = "CORVANEX_SCRIPT_MEGABYTES";

const char* ErrorText(lua_State* L, int index) {
  const char* text = lua_tostring(L, index);
  return text != nullptr ? text : "(error object is not a string)";
}

// The setting of the scripts' memory cap as it can be shown: VAR="value", or "" when unset.
std::string MemoryCapSetting() {
  const char* value = std::getenv(MEMORY_CAP_VARIABLE);
  if (value == nullptr || *value == '\0') return {};
  return std::string(MEMORY_CAP_VARIABLE) + "=" + QuoteOutsideValue(value);
}

// Reached when a Lua error has no protected call to catch it; Lua ends the process with
// exit code 1 when this returns. The message goes through the output hook (the debug
// console) and is reported as every error that ends the game is: error log, standard
// error, "ERROR" box.
int Panic(lua_State* L) {
  static char buffer[PANIC_BUFFER_SIZE];
  // The frames are gone: an error raised without a place gets the one error noted.
  const std::string place = PlaceToAddToError(L);
  const char* text = ErrorText(L, -1);
  // Lua's memory error carries no place: the allocator noted the script it refused.
  const std::string refusal = TakeScriptMemoryRefusal();
  if (!refusal.empty() && std::strcmp(text, "not enough memory") == 0) {
    const std::string setting = MemoryCapSetting();
    std::snprintf(buffer, sizeof buffer, "PANIC: unprotected error in call to Lua API (%s: %s%s%s)\n", refusal.c_str(),
                  text, setting.empty() ? "" : "; the scripts' memory cap is ", setting.c_str());
  } else if (!place.empty()) {
    std::snprintf(buffer, sizeof buffer, "PANIC: unprotected error in call to Lua API (%s: %s)\n", place.c_str(), text);
  } else {
    std::snprintf(buffer, sizeof buffer, "PANIC: unprotected error in call to Lua API (%s)\n", text);
  }
  g_pfnConsoleOutput(buffer);
  ReportFatalError(buffer);
  return 0;
}

// print: the arguments through tostring, separated by tabs, ended by a line feed.
int Print(lua_State* L) {
  const int n = lua_gettop(L);
  std::string line;
  CLuaGate::GetGlobal(L, "tostring");
  for (int i = 1; i <= n; ++i) {
    lua_pushvalue(L, -1);
    lua_pushvalue(L, i);
    CLuaGate::Call(L, 1, 1);
    std::size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    if (text == nullptr) return luaL_error(L, "'tostring' must return a string to 'print'");
    if (i > 1) line += '\t';
    line.append(text, length);
    lua_pop(L, 1);
  }
  line += '\n';
  g_pfnConsoleOutput(line.c_str());
  return 0;
}

// debug.debug: runs lines read from standard input until "cont" or the end of the input.
int DebugPrompt(lua_State* L) {
  for (;;) {
    char buffer[250];
    g_pfnConsoleOutput("lua_debug> ");
    if (std::fgets(buffer, sizeof buffer, stdin) == nullptr || std::strcmp(buffer, "cont\n") == 0) return 0;
    if (LoadTextChunk(L, buffer, std::strlen(buffer), "=(debug command)") != 0 ||
        CLuaGuard::ProtectedCall(L, 0, 0, 0) != 0) {
      g_pfnConsoleOutput(ErrorText(L, -1));
      g_pfnConsoleOutput("\n");
    }
    lua_settop(L, 0);
  }
}

int ProfilerNothing(lua_State* /*L*/) { return 0; }

// DoFile(name) and using(name): the last argument names the script.
int LuaDoFile(lua_State* L) {
  if (lua_gettop(L) == 0 || !lua_isstring(L, -1)) THROW_GAME_EXCEPTION("В DoFile не передали имя скрипта.");
  const std::string name = lua_tostring(L, -1);
  RunScriptFile(L, name + ".lua");
  lua_pop(L, 1);
  return 0;
}

// FindSaveFiles(flag): the saved games, newest first; with a true flag the automatic saves
// are left out and the list starts with an empty string.
int LuaFindSaveFiles(lua_State* L) {
  const bool flag = lua_gettop(L) > 0 && lua_toboolean(L, -1) != 0;
  const std::string folder = CSingleton<CConfig>::Instance()->m_sExeDir + "Saves/";
  const std::vector<std::string> names = ListSaveFiles(folder, flag);
  lua_newtable(L);
  int index = 1;
  if (flag) {
    lua_pushstring(L, "");
    lua_rawseti(L, -2, index++);
  }
  for (const std::string& name : names) {
    lua_pushlstring(L, name.data(), name.size());
    lua_rawseti(L, -2, index++);
  }
  return 1;
}

// SavePictureFits(path): whether the file is a save's picture the screens show
// (script/SavePicture.h).
int LuaSavePictureFits(lua_State* L) {
  lua_pushboolean(L, SavePictureFits(luaL_checkstring(L, 1)) ? 1 : 0);
  return 1;
}

template <lua_CFunction F>
void Register(lua_State* L, const char* name) {
  lua_pushcfunction(L, CLuaGuard::Call<F>);
  CLuaGate::SetGlobal(L, name);
}

// The base library's pcall and xpcall catch everything raised under them.
void AddBaseCatchers(lua_State* L) {
  for (const char* name : {"pcall", "xpcall"}) {
    CLuaGate::GetGlobal(L, name);
    CLuaGuard::AddCatcher(lua_tocfunction(L, -1), true);
    lua_pop(L, 1);
  }
}

int RunConsoleLine(lua_State* L);

}  // namespace

void RunChunk(lua_State* L, const char* data, int length, const char* chunkName) {
  const auto size = static_cast<std::size_t>(length > 0 ? length : 0);
  const CScriptCall call;
  if (LoadTextChunk(L, data, size, chunkName) != 0) lua_error(L);
  CLuaGate::Call(L, 0, LUA_MULTRET);
}

void RunScriptFile(lua_State* L, const std::string& path) {
  const std::string text = ReadScriptSource(path);
  RunChunk(L, text.data(), static_cast<int>(text.size()), ("@" + path).c_str());
}

namespace {

// The standard libraries less what the sandbox takes, and the program's globals. Run as a
// protected call: a small memory cap may not hold them.
int OpenLibraries(lua_State* L) {
  luaL_openlibs(L);
  // The watch goes first: the sandbox then takes debug.setmetatable from the scripts, and a
  // program that gives it back (a test) gets the watching one.
  CLuaClassBase::WatchMetatables(L);
  LimitScriptsToTheGame(L);
  NoteErrorPlaces(L);
  AddBaseCatchers(L);
  Register<Print>(L, "print");
  CLuaGate::GetGlobal(L, "debug");
  lua_pushcfunction(L, CLuaGuard::Call<DebugPrompt>);
  CLuaGate::SetField(L, -2, "debug");
  lua_pop(L, 1);

  Register<ProfilerNothing>(L, "ProfilerStart");
  Register<ProfilerNothing>(L, "ProfilerEnd");
  Register<LuaDoFile>(L, "DoFile");
  Register<LuaDoFile>(L, "using");
  Register<LuaFindSaveFiles>(L, "FindSaveFiles");
  Register<LuaSavePictureFits>(L, "SavePictureFits");
  return 0;
}

// Why the state could not be made: the memory cap when the setting gave it and memory ran out.
[[noreturn]] void ThrowStateNotMade(const char* why, bool outOfMemory) {
  const std::string setting = outOfMemory ? MemoryCapSetting() : std::string();
  if (setting.empty()) THROW_GAME_EXCEPTION(std::string("Не удалось создать состояние Lua: ") + why);
  THROW_GAME_EXCEPTION("The scripts' memory cap (" + setting + ") is too small for the game's scripts");
}

}  // namespace

VM::VM() {
  g_pfnConsoleOutput = ConsoleOutputNothing;
  m_pState = NewLimitedState(ScriptLimitsFromEnvironment());
  if (m_pState == nullptr) ThrowStateNotMade("not enough memory", true);
  lua_atpanic(m_pState, Panic);
  // A console line handles a program exception itself: it is let through to it.
  CLuaGuard::AddCatcher(RunConsoleLine, false);
  const int status = CLuaGate::CPCall(m_pState, OpenLibraries, nullptr);
  if (status != 0) {
    const std::string why = ErrorText(m_pState, -1);
    TakeScriptMemoryRefusal();
    CloseLimitedState(m_pState);
    m_pState = nullptr;
    ThrowStateNotMade(why.c_str(), status == LUA_ERRMEM);
  }
  g_pLuaState = m_pState;
  m_instance = this;
  lua_settop(m_pState, 0);
}

VM::~VM() noexcept(false) {
  m_pErrorHandler.Release();
  // The margins behind the scripts' limits, for whoever measures them.
  char figures[160];
  std::snprintf(figures, sizeof figures, "Scripts: at most %.1f MB of memory, the longest call %.3f s\n",
                static_cast<double>(ScriptMemoryPeak(m_pState)) / (1024.0 * 1024.0), LongestScriptCallSeconds());
  OutputDebugString(figures);
  lua_settop(m_pState, 0);
  CloseLimitedState(m_pState);
  if (g_pLuaState == m_pState) g_pLuaState = nullptr;
  m_pState = nullptr;
  if (m_instance == this) m_instance = nullptr;
}

void VM::DoBuffer(const char* data, int length, const char* name) {
  // The program's name is shown as it is ("=name"), whatever text it shares.
  const std::string chunkName = name == nullptr ? std::string("=?") : std::string("=") + name;
  RunChunk(m_pState, data, length, chunkName.c_str());
}

void VM::DoString(const char* text) {
  // Named by its own text, which Lua shows as a string's chunk ([string "..."]).
  RunChunk(m_pState, text, static_cast<int>(std::strlen(text)), text);
}

void VM::DoFile(const char* name) { RunScriptFile(m_pState, std::string(name) + ".lua"); }

void VM::DoFileNoExtension(const char* path) { RunScriptFile(m_pState, path); }

void VM::RunConsole(const char* message, bool viaHook) {
  WinConsole* console = WinConsole::Instance();
  if (console == nullptr) return;
  WinConsoleAttach();
  if (message != nullptr) {
    if (viaHook) {
      g_pfnConsoleOutput(message);
      g_pfnConsoleOutput("\n");
    } else {
      console->Write(message);
      console->Write("\n");
    }
  }
  ConsoleLoop();
  WinConsoleDetach();
}

namespace {

// One console line and how it ended.
struct ConsoleLine {
  const char* text;
  int length;
  bool programError;
  std::string message;
};

// Runs a console line inside a protected call. A program exception thrown by code the line
// calls has unwound Lua's frames without Lua knowing; raising a Lua error once the handler
// has ended lets the protected call restore the state, so the next line starts clean.
int RunConsoleLine(lua_State* L) {
  auto* line = static_cast<ConsoleLine*>(lua_touserdata(L, 1));
  lua_pop(L, 1);
  try {
    RunChunk(L, line->text, line->length, "=(console)");
    return 0;
  } catch (const CGameException& e) {
    line->programError = true;
    line->message = e;
  }
  lua_pushstring(L, "program exception");
  return lua_error(L);
}

}  // namespace

void VM::ConsoleLoop() {
  // One "lua> " per console level: a console opened from inside a console line shows two.
  static std::string prompt;
  prompt += "lua> ";
  WinConsole* console = WinConsole::Instance();
  for (;;) {
    g_pfnConsoleOutput = WinConsolePrint;
    WinConsolePrint(prompt.c_str());
    const char* line = console != nullptr ? console->ReadLine() : nullptr;
    // The end of the input closes the console like "cont".
    if (line == nullptr || std::strcmp(line, "cont\n") == 0) break;
    ConsoleLine run{line, static_cast<int>(std::strlen(line)), false, std::string()};
    const CScriptCall scriptCall;
    if (CLuaGate::CPCall(m_pState, RunConsoleLine, &run) != 0) {
      // A script error ends the game as everywhere else: the panic, unprotected.
      if (!run.programError) lua_error(m_pState);
      WinConsolePrint(run.message.c_str());
      WinConsolePrint("\n");
    }
    lua_settop(m_pState, 0);
  }
  WinConsolePrint("\n");
  prompt.erase(prompt.size() - 5);
}

}  // namespace nScript
