// string.find, string.match, string.gmatch and string.gsub over CPatternMatch, adapted from
// Lua 5.1.5's lstrlib.c. Lua is free software under the MIT licence:
// Copyright (C) 1994-2012 Lua.org, PUC-Rio.
#include "script/PatternMatcher.h"

#include <cctype>
#include <cstddef>
#include <cstring>

#include "script/LibraryFunctions.h"
#include "script/LuaGate.h"
#include "script/PatternMatch.h"

namespace nScript {

namespace {

// A pattern without any of these is plain text to string.find (searched up to its first
// '\0', as in Lua 5.1).
constexpr const char* SPECIALS = "^$*+?.([%-";

// The 0-based offset where a search starts, from the 1-based init argument that counts back
// from the end when negative. Lua 5.1 keeps it within the subject: an init before the start
// starts at the start, one past the end at the end.
std::size_t StartOffset(lua_State* L, int arg, std::size_t size) {
  lua_Integer init = luaL_optinteger(L, arg, 1);
  if (init < 0) init += static_cast<lua_Integer>(size) + 1;
  if (init < 1) return 0;
  if (static_cast<std::size_t>(init - 1) > size) return size;
  return static_cast<std::size_t>(init - 1);
}

// string.find(s, pattern [, init [, plain]]) and string.match(s, pattern [, init]).
int FindOrMatch(lua_State* L, bool find) {
  std::size_t size = 0;
  std::size_t patternSize = 0;
  const char* subject = luaL_checklstring(L, 1, &size);
  const char* pattern = luaL_checklstring(L, 2, &patternSize);
  const std::size_t start = StartOffset(L, 3, size);
  if (find && (lua_toboolean(L, 4) != 0 || std::strpbrk(pattern, SPECIALS) == nullptr)) {
    // glibc's memmem takes time linear in the sizes; a plain search that compares at every
    // offset takes seconds for a long text that nearly matches everywhere.
    const void* at = memmem(subject + start, size - start, pattern, patternSize);
    if (at != nullptr) {
      const std::size_t offset = static_cast<std::size_t>(static_cast<const char*>(at) - subject);
      lua_pushinteger(L, static_cast<lua_Integer>(offset + 1));
      lua_pushinteger(L, static_cast<lua_Integer>(offset + patternSize));
      return 2;
    }
    lua_pushnil(L);
    return 1;
  }
  const bool anchored = *pattern == '^';
  if (anchored) ++pattern;
  CPatternMatch match(L, subject, size);
  for (std::size_t offset = start; offset <= size; ++offset) {
    const char* begin = subject + offset;
    const char* end = match.MatchAt(begin, pattern);
    if (end != nullptr) {
      if (!find) return match.PushCaptures(begin, end);
      lua_pushinteger(L, static_cast<lua_Integer>(offset + 1));
      lua_pushinteger(L, end - subject);
      return match.PushCaptures(nullptr, nullptr) + 2;
    }
    if (anchored) break;
  }
  lua_pushnil(L);
  return 1;
}

int Find(lua_State* L) { return FindOrMatch(L, true); }
int Match(lua_State* L) { return FindOrMatch(L, false); }

// The iterator of string.gmatch; its upvalues are the subject, the pattern and the offset
// where the next search starts. An empty match moves the next search one character on.
// As in Lua 5.1 a leading '^' is an ordinary character here.
int GmatchStep(lua_State* L) {
  std::size_t size = 0;
  const char* subject = lua_tolstring(L, lua_upvalueindex(1), &size);
  const char* pattern = lua_tostring(L, lua_upvalueindex(2));
  CPatternMatch match(L, subject, size);
  for (auto offset = static_cast<std::size_t>(lua_tointeger(L, lua_upvalueindex(3))); offset <= size; ++offset) {
    const char* begin = subject + offset;
    const char* end = match.MatchAt(begin, pattern);
    if (end != nullptr) {
      lua_Integer next = end - subject;
      if (end == begin) ++next;
      lua_pushinteger(L, next);
      lua_replace(L, lua_upvalueindex(3));
      return match.PushCaptures(begin, end);
    }
  }
  return 0;
}

// string.gmatch(s, pattern).
int Gmatch(lua_State* L) {
  luaL_checkstring(L, 1);
  luaL_checkstring(L, 2);
  lua_settop(L, 2);
  lua_pushinteger(L, 0);
  lua_pushcclosure(L, GmatchStep, 3);
  return 1;
}

// A replacement string (argument 3) for the match [s, e): %0 is the match, %1-%9 its
// captures, '%' before anything else gives that character. As in Lua 5.1 a '%' at the very
// end takes the string's terminating '\0'.
void AddReplacementText(lua_State* L, CPatternMatch& match, luaL_Buffer* buffer, const char* s, const char* e) {
  std::size_t size = 0;
  const char* text = lua_tolstring(L, 3, &size);
  // A long text of empty captures adds nothing to the result, but takes its time.
  match.CountWork(size);
  for (std::size_t i = 0; i < size; ++i) {
    if (text[i] != '%') {
      luaL_addchar(buffer, text[i]);
      continue;
    }
    ++i;
    const int c = static_cast<unsigned char>(text[i]);
    if (std::isdigit(c) == 0) {
      luaL_addchar(buffer, text[i]);
    } else if (c == '0') {
      luaL_addlstring(buffer, s, static_cast<std::size_t>(e - s));
    } else {
      match.PushCapture(c - '1', s, e);
      luaL_addvalue(buffer);
    }
  }
}

// The replacement of the match [s, e) by argument 3: a string or number, a function called
// with the captures, or a table indexed by the first capture. A function's or table's nil
// or false keeps the match as it was.
void AddReplacement(lua_State* L, CPatternMatch& match, luaL_Buffer* buffer, const char* s, const char* e) {
  switch (lua_type(L, 3)) {
    case LUA_TNUMBER:
    case LUA_TSTRING:
      AddReplacementText(L, match, buffer, s, e);
      return;
    case LUA_TFUNCTION: {
      lua_pushvalue(L, 3);
      const int count = match.PushCaptures(s, e);
      CLuaGate::Call(L, count, 1);
      break;
    }
    default:
      match.PushCapture(0, s, e);
      CLuaGate::GetTable(L, 3);
      break;
  }
  if (lua_toboolean(L, -1) == 0) {
    lua_pop(L, 1);
    lua_pushlstring(L, s, static_cast<std::size_t>(e - s));
  } else if (lua_isstring(L, -1) == 0) {
    luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
  }
  luaL_addvalue(buffer);
}

// string.gsub(s, pattern, replacement [, n]).
int Gsub(lua_State* L) {
  std::size_t size = 0;
  const char* subject = luaL_checklstring(L, 1, &size);
  const char* pattern = luaL_checkstring(L, 2);
  const int replacementType = lua_type(L, 3);
  const auto maxReplacements = static_cast<int>(luaL_optinteger(L, 4, static_cast<lua_Integer>(size) + 1));
  const bool anchored = *pattern == '^';
  if (anchored) ++pattern;
  luaL_argcheck(L,
                replacementType == LUA_TNUMBER || replacementType == LUA_TSTRING ||
                    replacementType == LUA_TFUNCTION || replacementType == LUA_TTABLE,
                3, "string/function/table expected");
  luaL_Buffer buffer;
  luaL_buffinit(L, &buffer);
  CPatternMatch match(L, subject, size);
  const char* s = subject;
  const char* subjectEnd = subject + size;
  int count = 0;
  while (count < maxReplacements) {
    const char* e = match.MatchAt(s, pattern);
    if (e != nullptr) {
      ++count;
      AddReplacement(L, match, &buffer, s, e);
    }
    if (e != nullptr && e > s) {
      s = e;
    } else if (s < subjectEnd) {
      luaL_addchar(&buffer, *s++);
    } else {
      break;
    }
    if (anchored) break;
  }
  luaL_addlstring(&buffer, s, static_cast<std::size_t>(subjectEnd - s));
  luaL_pushresult(&buffer);
  lua_pushinteger(L, count);
  return 2;
}

}  // namespace

void BoundPatternDepth(lua_State* L) {
  ReplaceLibraryFunctions(L, "BoundPatternDepth", "string",
                          {{"find", Find}, {"match", Match}, {"gmatch", Gmatch}, {"gsub", Gsub}});
}

}  // namespace nScript
