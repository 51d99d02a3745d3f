// Fuzzes the loading of script text in the game's own state (nScript::VM: the capped
// allocator, the time hook, the sandbox): any bytes given to LoadTextChunk load or are
// refused with a message, never crash. The scripts' loadstring and load (fed in pieces of a
// size taken from the input) must agree with it, message and all; LoadTextFile on the bytes
// written to a file, which skips a first line starting with '#', agrees with it on whether
// the text loads. A chunk starting with Lua's binary signature is refused by every one.
// Lua's parser counts its nesting together with the C calls under way, so a text nested
// about as deep as Lua allows (200 levels) may load from the program and not from a script:
// where any of them reached that bound they are not compared.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzEnv.h"
#include "script/ScriptLimits.h"
#include "script/TextChunkLoader.h"
#include "script/VM.h"

namespace {

// Loads through the scripts' loadstring and load; each returns what the scripts see (the
// function, or nil and the message).
constexpr const char* LOADERS = R"lua(
return function(text)
  return loadstring(text, "=fuzz")
end, function(text, step)
  local at = 1
  return load(function()
    local piece = string.sub(text, at, at + step - 1)
    at = at + step
    return piece
  end, "=fuzz")
end
)lua";

struct SLoad {
  bool loaded = false;
  std::string message;

  bool TooDeep() const {
    return message.find("too many syntax levels") != std::string::npos ||
           message.find("C stack overflow") != std::string::npos;
  }
};

// The outcome on top of the stack of a loader of the program's (status, then the function or
// the message), popped.
SLoad TakeProgramLoad(lua_State* L, int status) {
  SLoad load;
  load.loaded = status == 0;
  if (load.loaded) {
    FuzzCheck(lua_isfunction(L, -1), "loaded, but no function");
  } else {
    FuzzCheck(status == LUA_ERRSYNTAX || status == LUA_ERRMEM, "a status of neither syntax nor memory");
    FuzzCheck(lua_type(L, -1) == LUA_TSTRING, "refused without a message");
    load.message = lua_tostring(L, -1);
  }
  lua_pop(L, 1);
  return load;
}

// Calls the loader of the scripts' at index loader with the text (and the step), protected:
// the loader itself never fails, it returns the function or nil and the message.
SLoad ScriptLoad(lua_State* L, int loader, const char* data, std::size_t size, int step) {
  const nScript::CScriptCall call;
  lua_pushvalue(L, loader);
  lua_pushlstring(L, data, size);
  lua_pushinteger(L, step);
  FuzzCheck(lua_pcall(L, 2, 2, 0) == 0, "a script's loader failed");
  SLoad load;
  load.loaded = lua_isfunction(L, -2);
  if (!load.loaded) {
    FuzzCheck(lua_isnil(L, -2) && lua_type(L, -1) == LUA_TSTRING, "a script's loader gave neither function nor message");
    load.message = lua_tostring(L, -1);
  }
  lua_pop(L, 2);
  return load;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const CFuzzEnv env("text-chunk");
  static nScript::VM* vm = new nScript::VM;
  lua_State* L = vm->m_pState;
  lua_settop(L, 0);
  FuzzCheck(luaL_loadstring(L, LOADERS) == 0 && lua_pcall(L, 0, 2, 0) == 0, "the loaders do not load");
  const char* text = reinterpret_cast<const char*>(data);

  const SLoad chunk = TakeProgramLoad(L, nScript::LoadTextChunk(L, text, size, "=fuzz"));
  const bool precompiled = size > 0 && data[0] == LUA_SIGNATURE[0];
  FuzzCheck(nScript::IsPrecompiledChunk(text, size) == precompiled, "the signature not seen");
  if (precompiled) FuzzCheck(!chunk.loaded && chunk.message == nScript::PRECOMPILED_REFUSED, "a precompiled chunk loaded");

  const SLoad whole = ScriptLoad(L, 1, text, size, 0);
  const int step = 1 + (size == 0 ? 0 : data[size - 1] % 16);
  const SLoad pieces = ScriptLoad(L, 2, text, size, step);
  const bool deep = chunk.TooDeep() || whole.TooDeep() || pieces.TooDeep();
  if (!deep) {
    FuzzCheck(whole.loaded == chunk.loaded && whole.message == chunk.message, "loadstring differs");
    FuzzCheck(pieces.loaded == chunk.loaded && pieces.message == chunk.message, "load differs");
  }

  // The file loader sees the text after a skipped first line as the start of the chunk.
  const std::string path = env.Put("chunk.lua", data, size);
  const SLoad file = TakeProgramLoad(L, nScript::LoadTextFile(L, path.c_str()));
  std::string seen(text, size);
  if (!seen.empty() && seen[0] == '#') {
    const std::size_t lineEnd = seen.find('\n');
    seen.replace(0, lineEnd == std::string::npos ? seen.size() : lineEnd + 1, "\n");
  }
  if (seen.size() > 1 && seen[0] == '\n' && seen[1] == LUA_SIGNATURE[0] && text[0] == '#') {
    FuzzCheck(!file.loaded && file.message == nScript::PRECOMPILED_REFUSED, "a precompiled file loaded");
  } else {
    const SLoad expected = TakeProgramLoad(L, nScript::LoadTextChunk(L, seen.data(), seen.size(), "=fuzz"));
    if (!file.TooDeep() && !expected.TooDeep()) FuzzCheck(file.loaded == expected.loaded, "the file loader differs");
  }
  // The input's garbage goes with it (libFuzzer looks for leaks after a run that freed less
  // than it allocated).
  lua_settop(L, 0);
  lua_gc(L, LUA_GCCOLLECT, 0);
  return 0;
}
