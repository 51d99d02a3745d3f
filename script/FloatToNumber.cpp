#include "script/FloatToNumber.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace nScript {
namespace {

// The powers of ten that a double holds exactly.
constexpr double EXACT_POWERS_OF_TEN[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int MAX_EXACT_POWER = 22;

// The double of a decimal text as to_chars writes it ([-]digits[.digits][e(+|-)digits]),
// when its digits form an integer below 2^53 and its power of ten is exact: then one
// multiplication or division of two exact doubles is the correctly rounded value, the same
// that from_chars gives. False when the text is outside that case.
bool ReadShortDecimal(const char* first, const char* last, double& result) {
  const char* p = first;
  const bool negative = p != last && *p == '-';
  if (negative) ++p;
  std::uint64_t digits = 0;
  int exponent = 0;
  bool any = false;
  bool fraction = false;
  for (; p != last && *p != 'e'; ++p) {
    if (*p == '.') {
      fraction = true;
      continue;
    }
    if (*p < '0' || *p > '9') return false;
    digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
    if (digits >= (std::uint64_t{1} << 53)) return false;
    if (fraction) --exponent;
    any = true;
  }
  if (!any) return false;
  if (p != last) {
    if (last - p < 2) return false;
    int written = 0;
    const std::from_chars_result read = std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), last, written);
    if (read.ec != std::errc() || read.ptr != last) return false;
    exponent += written;
  }
  if (exponent < -MAX_EXACT_POWER || exponent > MAX_EXACT_POWER) return false;
  const double value = static_cast<double>(digits);
  result = exponent >= 0 ? value * EXACT_POWERS_OF_TEN[exponent] : value / EXACT_POWERS_OF_TEN[-exponent];
  if (negative) result = -result;
  return true;
}

}  // namespace

lua_Number FractionToNumber(float value) {
  const double widened = static_cast<double>(value);
  if (!std::isfinite(value)) return widened;

  // The shortest text of a float needs at most 9 significant digits plus sign, point and
  // exponent ("-1.17549435e-38" is 15 characters).
  char text[32];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
  if (written.ec != std::errc()) return widened;

  double decimal = 0.0;
  if (!ReadShortDecimal(text, written.ptr, decimal)) {
    const std::from_chars_result read = std::from_chars(text, written.ptr, decimal);
    if (read.ec != std::errc() || read.ptr != written.ptr) return widened;
  }

  // Reading back must give the same float: the double of the text lies within half a
  // float step of the value, but a double beyond the float range cannot be narrowed.
  if (std::fabs(decimal) > std::numeric_limits<float>::max() || static_cast<float>(decimal) != value) {
    return widened;
  }
  return decimal;
}

}  // namespace nScript
