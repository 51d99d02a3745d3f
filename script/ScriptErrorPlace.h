#pragma once
// The place of a script error that ends the game. Lua resets its stack before the panic
// function runs, so the panic cannot look for the script that raised the error, and an
// error raised as error({}), error() or error("x", 0) carries no place in its value. So the
// base library's error is replaced by one that raises exactly as Lua 5.1's does (the same
// levels, the same value for a script that catches it) but first notes where it was
// called: "<script>:<line>" of the innermost Lua function with a current line. It also
// keeps (weakly) the value it raised; when that same value ends the game, re-raised by the
// program or not, and carries no place of its own, the panic puts the noted place before
// its text.
#include <lua.hpp>

#include <string>

namespace nScript {

// Replaces the global error of a state whose base library is open.
void NoteErrorPlaces(lua_State* L);

// The noted place ("<script>:<line>") when the value on top of the stack is the last one
// error raised on this state and it is not text or its text does not start with a place;
// "" otherwise. Reads the value without converting it.
std::string PlaceToAddToError(lua_State* L);

// Whether the text starts with a place as Lua writes one: "<chunk>:<line>:" on its first
// line.
bool StartsWithPlace(const char* text);

}  // namespace nScript
