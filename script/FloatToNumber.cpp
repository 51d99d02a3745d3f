#include "script/FloatToNumber.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace nScript {

lua_Number FloatToNumber(float value) {
  const double widened = static_cast<double>(value);
  if (!std::isfinite(value)) return widened;

  // The shortest text of a float needs at most 9 significant digits plus sign, point and
  // exponent ("-1.17549435e-38" is 15 characters).
  char text[32];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
  if (written.ec != std::errc()) return widened;

  double decimal = 0.0;
  const std::from_chars_result read = std::from_chars(text, written.ptr, decimal);
  if (read.ec != std::errc() || read.ptr != written.ptr) return widened;

  // Reading back must give the same float: the double of the text lies within half a
  // float step of the value, but a double beyond the float range cannot be narrowed.
  if (std::fabs(decimal) > std::numeric_limits<float>::max() || static_cast<float>(decimal) != value) {
    return widened;
  }
  return decimal;
}

}  // namespace nScript
