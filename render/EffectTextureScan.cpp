/*
 * Finds the texture variables in an effect's text by calling SkipGaps and NextToken in turn on one
 * advancing pointer, with a flag carrying "the last token was texture" into the next round.
 */
#include "render/EffectTextureScan.h"

#include <cstring>

#include "core/AnsiLower.h"

namespace {

// strchr also matches the terminating zero, so that is ruled out first; otherwise the skipping
// loop would run past the end.
bool IsSeparator(char c) { return c != '\0' && std::strchr(" ,\t\n\r;", c) != nullptr; }

// Moves p over separators and comments; false at the end of the text.
bool SkipGaps(const char*& p) {
  for (;;) {
    while (IsSeparator(*p)) ++p;
    if (p[0] == '/' && p[1] == '/') {
      while (*p != '\0' && *p != '\n') ++p;
    } else if (p[0] == '/' && p[1] == '*') {
      const char* end = std::strstr(p + 2, "*/");
      // A comment that is never closed swallows the rest of the text.
      p = end != nullptr ? end + 2 : p + std::strlen(p);
    } else {
      return *p != '\0';
    }
  }
}

// Expects p where SkipGaps left it, so at least one character is taken and the scan advances.
// Quotes stay in the token, so a quoted "technique" does not end the scan.
std::string NextToken(const char*& p) {
  const char* start = p;
  if (*p == '"') {
    ++p;
    while (*p != '\0' && *p != '"') ++p;
    if (*p == '"') ++p;
  } else {
    while (*p != '\0' && !IsSeparator(*p) && !(p[0] == '/' && (p[1] == '/' || p[1] == '*'))) ++p;
  }
  return std::string(start, p);
}

}  // namespace

std::vector<std::string> ScanEffectTextures(const char* text) {
  std::vector<std::string> names;
  const char* p = text;
  bool declared = false;  // the previous token was "texture"
  while (SkipGaps(p)) {
    std::string token = NextToken(p);
    if (declared) {
      names.push_back(token);
      declared = false;
      continue;
    }
    AnsiLowerInPlace(token);
    if (token == "technique") break;
    declared = token == "texture";
  }
  return names;
}
