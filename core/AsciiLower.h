#pragma once
// The case rule of the names in the keyword data files and the world configuration (cursor,
// button, class and tree-set names): the letters A to Z become a to z, every other byte
// stays as it is.
#include <string>

inline std::string AsciiLower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}
