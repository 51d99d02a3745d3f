#include "script/NumberReader.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "script/ScriptLimits.h"

namespace nScript {

namespace {

// White-space characters skipped between two looks at the time budget.
constexpr unsigned TIME_CHECK_SPACES = 0xFFFFF;

// The numeral being read: the characters taken so far and the one looked at.
class CNumeral {
 public:
  explicit CNumeral(std::FILE* file) : m_pFile(file), m_c(std::getc(file)) {}

  // Skips white space.
  void SkipSpaces(lua_State* L) {
    for (unsigned count = 1; std::isspace(m_c) != 0; ++count) {
      m_c = std::getc(m_pFile);
      if ((count & TIME_CHECK_SPACES) == 0) CheckScriptTime(L);
    }
  }
  // Takes the character looked at when it is one of the set (a character of the set in either
  // case when anyCase); false when it is not, or when the numeral would be too long.
  bool Take(const char* set, bool anyCase = false) {
    if (m_c == EOF || m_c == '\0') return false;
    const int c = anyCase ? std::tolower(m_c) : m_c;
    if (std::strchr(set, c) == nullptr) return false;
    if (m_nSize == MAX_NUMERAL) {
      m_bTooLong = true;
      return false;
    }
    m_sText[m_nSize++] = static_cast<char>(m_c);
    m_c = std::getc(m_pFile);
    return true;
  }
  // Takes the word's characters in order (in any case): false at the first that differs.
  bool TakeWord(const char* word) {
    for (; *word != '\0'; ++word) {
      const char letter[2] = {*word, '\0'};
      if (!Take(letter, true)) return false;
    }
    return true;
  }
  // Takes a run of digits; how many.
  int TakeDigits(bool hex) {
    int count = 0;
    while (Take(hex ? "0123456789abcdef" : "0123456789", hex)) ++count;
    return count;
  }
  bool Looking(const char* set) const { return m_c != EOF && m_c != '\0' && std::strchr(set, m_c) != nullptr; }
  bool TooLong() const { return m_bTooLong; }
  // Leaves the character looked at in the file.
  void PutBack() { std::ungetc(m_c, m_pFile); }
  double Value() {
    m_sText[m_nSize] = '\0';
    return std::strtod(m_sText, nullptr);
  }

 private:
  std::FILE* m_pFile;
  int m_c;
  char m_sText[MAX_NUMERAL + 1] = {};
  std::size_t m_nSize = 0;
  bool m_bTooLong = false;
};

// Reads the numeral after the sign; whether it is one.
bool ReadNumeral(CNumeral& numeral) {
  if (numeral.Looking("nN")) return numeral.TakeWord("nan");
  if (numeral.Looking("iI")) {
    if (!numeral.TakeWord("inf")) return false;
    // "inf" alone is a numeral; once an 'i' follows, only "infinity" is.
    return !numeral.Looking("iI") || numeral.TakeWord("inity");
  }
  int digits = 0;
  bool hex = false;
  if (numeral.Take("0")) {
    hex = numeral.Take("xX");
    if (!hex) digits = 1;
  }
  digits += numeral.TakeDigits(hex);
  if (numeral.Take(".")) digits += numeral.TakeDigits(hex);
  if (digits == 0) return false;
  if (numeral.Take(hex ? "pP" : "eE")) {
    numeral.Take("+-");
    numeral.TakeDigits(false);
  }
  return !numeral.TooLong();
}

}  // namespace

bool ReadNumber(lua_State* L, std::FILE* file) {
  CNumeral numeral(file);
  numeral.SkipSpaces(L);
  numeral.Take("+-");
  const bool read = ReadNumeral(numeral);
  numeral.PutBack();
  if (!read) {
    lua_pushnil(L);
    return false;
  }
  lua_pushnumber(L, numeral.Value());
  return true;
}

}  // namespace nScript
