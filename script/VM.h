#pragma once
// The program's single Lua state. It is created with the time and memory limits of
// ScriptLimits.h and the standard libraries less what reaches past the game (ScriptSandbox.h), Lua's print and debug prompt write through the output hook
// (ConsoleOutput.h), and five globals of its own are registered: ProfilerStart, ProfilerEnd,
// DoFile, using and FindSaveFiles.
//
// Every call from the program into Lua is unprotected: a script error ends the process
// through the panic function, which writes "PANIC: unprotected error in call to Lua API
// (<error>)\n" through the output hook and reports it as an error that ends the game (error
// log, standard error, "ERROR" box: ReportFatalError); the process then exits with code 1.
// An error without a place of its own (error({}), error("x", 0)) is shown after the place of
// the script that raised it (ScriptErrorPlace.h); a memory error after the script the
// allocator refused, and the memory cap's setting when one is set.
//
// The constructor throws a CGameException when the state or its libraries do not fit: the
// message names the memory cap's setting (CORVANEX_SCRIPT_MEGABYTES) when it is set.
#include <lua.hpp>

#include <string>

#include "core/RefPtr.h"
#include "core/Singleton.h"

namespace nScript {

class Function;

// The state every handle works on; set by the VM's constructor, cleared by its destructor.
extern lua_State* g_pLuaState;

class VM : public Singleton<VM> {
 public:
  VM();
  ~VM() noexcept(false) override;
  VM(const VM&) = delete;
  VM& operator=(const VM&) = delete;

  // Runs a chunk held in memory, named in error messages by the name as it is ("?" for
  // none), even where the name is the chunk's own text. Whatever the chunk returns stays on
  // the stack.
  void DoBuffer(const char* data, int length, const char* name);
  // Runs a chunk of text named by that text as Lua names a string's chunk ([string "..."]).
  void DoString(const char* text);
  // Runs the script name + ".lua" read from the resource archives.
  void DoFile(const char* name);
  // Runs the script at the path as given.
  void DoFileNoExtension(const char* path);
  // Opens the debug console, writes the message and "\n" when one is given (through the
  // output hook with viaHook, else straight to the console), runs ConsoleLoop and closes
  // the console. Does nothing when no WinConsole exists.
  void RunConsole(const char* message, bool viaHook);
  // Reads lines from the console and runs them until the line "cont".
  void ConsoleLoop();

  lua_State* GetState() const { return m_pState; }

  lua_State* m_pState = nullptr;
  // Used only by the protected call of nScript::Function; never set by the game.
  CRefPtr<Function> m_pErrorHandler;
};

// Runs a chunk on the given state under the chunk name (Lua's form: "@file", "=name" or
// the text): a chunk that does not compile or is precompiled raises its message as an
// unprotected Lua error; otherwise it is called unprotected with all results kept.
void RunChunk(lua_State* L, const char* data, int length, const char* chunkName);
// Reads the script at the path through the archives' file layer and runs it on the state,
// named "@path" so that its errors name the script.
void RunScriptFile(lua_State* L, const std::string& path);

}  // namespace nScript
