#pragma once
// A number of a data file or a script as an integer, truncated toward zero like a cast, but
// defined for every value: NaN gives 0 and values beyond the int range give the nearer end
// of it (a plain cast of those is undefined behaviour, and hostile data can hold them).
#include <climits>
#include <cmath>

inline int TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483648.0) return INT_MAX;
  if (value <= -2147483649.0) return INT_MIN;
  return static_cast<int>(value);
}
