#include "editor/AnimItemText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

bool SplitAnimItem(const std::string& text, std::string& a, std::string& b, float& c) {
  const auto first = text.find(',');
  if (first == std::string::npos || text.compare(first, 2, ", ") != 0) return false;
  const auto second = text.find(',', first + 2);
  // Exactly three parts: the second comma is also the last ", ".
  if (second == std::string::npos || text.rfind(", ") != second || text.find(',', second + 1) != std::string::npos)
    return false;
  const std::string number = text.substr(second + 2);
  if (number.empty()) return false;
  char* end = nullptr;
  const double value = std::strtod(number.c_str(), &end);
  if (end != number.c_str() + number.size() || !std::isfinite(value) || std::fabs(value) > 3.0e38) return false;
  a = text.substr(0, first);
  b = text.substr(first + 2, second - first - 2);
  c = static_cast<float>(value);
  return true;
}

std::string MakeAnimItem(const std::string& a, const std::string& b, float c) {
  char number[64];
  std::snprintf(number, sizeof number, "%.2f", static_cast<double>(c));
  return a + ", " + b + ", " + number;
}
