#pragma once
// How the scripts' io.read and file:read read the format "*n". Lua 5.1's reads with the C
// library's fscanf("%lf"), which keeps every digit it is given in memory of its own: a file
// of 10^9 digits takes the process past a gigabyte, outside the Lua state's memory cap. The
// game's reads a numeral of at most MAX_NUMERAL characters (the longest that Lua 5.3 reads)
// and fails on a longer one, as on any text that is no number. Otherwise it reads as
// fscanf("%lf") does: white space skipped first, an optional sign, a decimal numeral with an
// optional exponent, a hexadecimal one ("0x1p4"), "nan", "inf" or "infinity" in any case;
// an exponent mark without digits ("1e+") ends the numeral before it; and of what follows,
// the first character that does not fit is left in the file, the ones read before it are
// not (so "0xg" leaves "g", "--1" leaves "-1").
#include <lua.hpp>

#include <cstddef>
#include <cstdio>

namespace nScript {

inline constexpr std::size_t MAX_NUMERAL = 200;

// Reads a number from the file: pushes it and returns true, or pushes nil and returns false.
// Looks at the time budget while it skips a long run of white space.
bool ReadNumber(lua_State* L, std::FILE* file);

}  // namespace nScript
