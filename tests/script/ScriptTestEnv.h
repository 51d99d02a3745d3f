#pragma once
// Set-up shared by the scripting tests: a fresh Lua state per test with the output hook
// captured, and resource archives holding scripts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/FileSystemArchive.h"
#include "script/ConsoleOutput.h"
#include "script/VM.h"
#include "tests/core/ArchiveFixture.h"
#include "tests/core/FileSystemTestEnv.h"

// A VM for one test; everything written through the output hook is kept in Output().
class CScriptEnv {
 public:
  CScriptEnv() : m_pVM(new nScript::VM) {
    Output().clear();
    g_pfnConsoleOutput = Capture;
  }
  ~CScriptEnv() {
    delete m_pVM;
    g_pfnConsoleOutput = ConsoleOutputNothing;
  }
  CScriptEnv(const CScriptEnv&) = delete;
  CScriptEnv& operator=(const CScriptEnv&) = delete;

  nScript::VM& VM() const { return *m_pVM; }
  lua_State* L() const { return m_pVM->m_pState; }
  int Top() const { return lua_gettop(L()); }

  // Runs a chunk and drops whatever it returned.
  void Run(const char* code) const {
    m_pVM->DoString(code);
    lua_settop(L(), 0);
  }
  // Runs a chunk that returns one value and gives it as text (nil as "nil").
  std::string Eval(const std::string& expression) const {
    const int top = Top();
    m_pVM->DoString(("return " + expression).c_str());
    const char* text = lua_tostring(L(), -1);
    std::string result = text != nullptr ? text : luaL_typename(L(), -1);
    lua_settop(L(), top);
    return result;
  }

  static std::string& Output() {
    static std::string text;
    return text;
  }

 private:
  // A panic ends the test program: show why.
  static void Capture(const char* text) {
    Output() += text;
    if (std::string(text).rfind("PANIC", 0) == 0) std::fputs(text, stderr);
  }

  nScript::VM* m_pVM;
};

// The output hook of a death-test child: standard error, where EXPECT_EXIT looks.
inline void WriteToStderr(const char* text) { std::fputs(text, stderr); }

// In a death-test child: standard input reads the text and then its end, as typed at the
// debug prompt.
inline void TypeOnStandardInput(const std::string& text) {
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  if (write(fds[1], text.data(), text.size()) < 0) std::abort();
  close(fds[1]);
  dup2(fds[0], 0);
}

// The bytes of a precompiled chunk, as Lua's string.dump makes them from a function that
// sets the global ran.
inline std::string PrecompiledChunk() {
  CScriptEnv env;
  env.VM().DoString("return string.dump(function() ran = true end)");
  std::size_t size = 0;
  const char* bytes = lua_tolstring(env.L(), -1, &size);
  return std::string(bytes, size);
}

// Resource0.pak in a temporary game folder, made of the named files; fs::FileSystemArchive
// reads it. Files are given as {archive name, text}.
class CScriptArchive {
 public:
  explicit CScriptArchive(std::initializer_list<std::pair<std::string, std::string>> files) {
    CArchiveFixture archive;
    for (const auto& [name, text] : files) archive.Add(name, text);
    m_Env.WriteArchive(0, archive.Build());
    new fs::FileSystemArchive;
  }

  std::string Dir() const { return m_Env.Dir(); }

  // A file of the tests' content folder.
  static std::string Content(const std::string& relative) {
    std::ifstream in(std::string(CORVANEX_SOURCE_DIR) + "/tests/script/content/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  CFileSystemEnv m_Env;
};
