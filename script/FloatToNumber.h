#pragma once
// Lua numbers are double in this build, while the program keeps its numbers as float. A
// float widened as it stands carries the float's binary error into Lua: 0.1f arrives as
// 0.10000000149011612, which a script's literal 0.1 does not equal. Every float the program
// hands to Lua therefore goes through FloatToNumber, which gives the double nearest to the
// float's shortest decimal form (0.1f gives 0.1), so that the script sees the number it
// would have written. Converting that double back to float gives the same float again.
#include <lua.hpp>

namespace nScript {

// FloatToNumber for a float that is not an integer of at most 2^24 in magnitude.
lua_Number FractionToNumber(float value);

// The double nearest to the shortest decimal text that reads back as the value; values
// without such a text (NaN, infinities) and any value whose double would not come back to
// the same float are widened unchanged. An integer of at most 2^24 in magnitude is its own
// shortest decimal and widens exactly: that common case needs no text.
inline lua_Number FloatToNumber(float value) {
  if (value >= -16777216.0f && value <= 16777216.0f && value == static_cast<float>(static_cast<int>(value))) {
    return static_cast<double>(value);
  }
  return FractionToNumber(value);
}

}  // namespace nScript
