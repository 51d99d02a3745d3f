#include "core/ContentInt.h"

#include <cmath>
#include <cstdio>

#include "core/GameException.h"

int ContentInt(double value, int low, int high, const std::string& script, const std::string& field) {
  const double whole = std::trunc(value);
  // NaN fails both comparisons; the infinities and huge values fail one of them.
  if (!(whole >= static_cast<double>(low) && whole <= static_cast<double>(high))) {
    char given[32];
    std::snprintf(given, sizeof given, "%g", value);
    THROW_GAME_EXCEPTION(script + ": " + field + " is " + given + ", not a number from " + std::to_string(low) +
                         " to " + std::to_string(high));
  }
  return static_cast<int>(whole);
}
