#include "script/StringRepeat.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "script/LibraryFunctions.h"
#include "script/ScriptLimits.h"

namespace nScript {

namespace {

// A result size no allocation can have: the one asked for when the true size does not fit
// in a size_t, so that the state's allocator refuses it and Lua raises "not enough
// memory". (Lua checks a block against the largest size_t itself, with another message:
// half of that passes its check.)
constexpr std::size_t UNREACHABLE_SIZE = SIZE_MAX / 2;
// Bytes copied between two looks at the time budget while a large result is filled.
constexpr std::size_t TIME_CHECK_BYTES = std::size_t{1} << 20;

// string.rep(s, n).
int Repeat(lua_State* L) {
  std::size_t size = 0;
  const char* text = luaL_checklstring(L, 1, &size);
  const int count = luaL_checkint(L, 2);
  if (size == 0 || count <= 0) {
    lua_pushliteral(L, "");
    return 1;
  }
  const auto copies = static_cast<std::size_t>(count);
  const bool fits = size <= UNREACHABLE_SIZE / copies;
  const std::size_t total = fits ? size * copies : UNREACHABLE_SIZE;
  // The result is built in a block of the state's (so the memory cap applies at once), then
  // made a string; the block is left to the collector.
  auto* result = static_cast<char*>(lua_newuserdata(L, total));
  if (!fits) return luaL_error(L, "not enough memory");  // not reached: no allocator grants it
  std::memcpy(result, text, size);
  // Doubling what is there: log2(count) copies, the time looked at between large ones.
  for (std::size_t filled = size; filled < total;) {
    const std::size_t piece = std::min(filled, total - filled);
    std::memcpy(result + filled, result, piece);
    filled += piece;
    if (piece >= TIME_CHECK_BYTES) CheckScriptTime(L);
  }
  lua_pushlstring(L, result, total);
  return 1;
}

}  // namespace

void RepeatStringsInTheLimits(lua_State* L) {
  ReplaceLibraryFunctions(L, "RepeatStringsInTheLimits", "string", {{"rep", Repeat}});
}

}  // namespace nScript
