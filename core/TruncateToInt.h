#pragma once
// Numbers of data files and scripts as integers. Lua numbers are doubles: a script or a
// mod can hand any of them, NaN and the infinities included, to a place that wants an int,
// and a plain cast of a value outside the target range is undefined behaviour. Every such
// conversion goes through this header.
//
// TruncateToInt truncates toward zero like a cast, but is defined for every value: NaN gives
// 0 and values beyond the int range give the nearer end of it. Each use then decides what
// an out-of-range result means, as a player or modder would expect:
//  - an argument of a script method (nScript::TableGet::ArgRef as int): clamped;
//  - "_PlaySound"'s loop count: clamped (a huge count plays as long as one can wait);
//  - "ChangeSettings": Resolution clamped (an unknown index writes 800 x 600), TexQuality
//    clamped to 0 .. MAX_TEX_QUALITY (the range "graphic.cfg" accepts);
//  - "MusicManager:SetState"'s fade steps: below 1 (NaN included) is the error of a fade
//    without steps, a huge count is clamped;
//  - message lifetimes and fade steps, animation weights and walk plans: clamped to their
//    own ranges by their users.
// WrapToUInt32 is for 32-bit values written as numbers (colours above 0x7FFFFFFF are
// common): the value wraps modulo 2^32 as an integer would, and a value that is not finite
// gives 0.
#include <climits>
#include <cmath>
#include <cstdint>

inline int TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483648.0) return INT_MAX;
  if (value <= -2147483649.0) return INT_MIN;
  return static_cast<int>(value);
}

inline std::uint32_t WrapToUInt32(double value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(std::fmod(value, 4294967296.0)));
}
