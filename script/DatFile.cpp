/*
 * Answers a request for one keyword's values in a text file. ReadKeywords clears the last result,
 * has LoadFile make the text current and rewind it, lets FindKeyword move past the "#" word, and
 * then fills sets with ReadSet until the line or the braces end. The steps share one read position
 * and one current word, so they work only in that order. The current word is already the one after
 * the last set, which lets ReadKeywords test for "}" before starting another.
 */
#include "script/DatFile.h"

#include <cfloat>
#include <cmath>
#include <iterator>
#include <utility>

#include "core/AsciiLower.h"
#include "core/GameException.h"
#include "script/DelCom.h"

namespace {

// Group 0: the display settings; group 1: the model viewer's camera keys.
const ST_DAT_KEYWORD DISPLAY_KEYWORDS[] = {
    {"fullscreen", "n"},
    {"resolution", "nn"},
    {"texturequality", "n"},
};
// The entries are in lower case because FindKeyword compares exactly, with a request lowered by
// ReadKeywords and a text lowered by CDelCom.
const ST_DAT_KEYWORD CAMERA_KEYWORDS[] = {
    {"cameraforward", "w"}, {"cameraback", "w"}, {"cameraleft", "w"},  {"cameraright", "w"},
    {"cameraup", "w"},      {"cameradown", "w"}, {"gamepause", "w"},   {"cameratoggle", "w"},
};

// The table of a group; an unknown group has no keywords.
std::pair<const ST_DAT_KEYWORD*, std::size_t> GroupTable(int group) {
  if (group == 0) return {DISPLAY_KEYWORDS, std::size(DISPLAY_KEYWORDS)};
  if (group == 1) return {CAMERA_KEYWORDS, std::size(CAMERA_KEYWORDS)};
  return {nullptr, 0};
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Fraction digits past this many cannot change a float.
constexpr int MAX_FRACTION_DIGITS = 18;

}  // namespace

// Collects the digits as one whole number and divides by a power of ten at the end: "-12.50" gives
// mantissa 1250 with two fraction digits, so 12.5, and the sign then makes it -12.5.
bool CDatFile::ParseNumber(std::string text, float* out) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  double mantissa = 0.0;
  bool digits = false;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    mantissa = mantissa * 10.0 + (text[i] - '0');
    digits = true;
  }
  int fractionDigits = 0;
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && IsDigit(text[i]); ++i) {
      digits = true;
      // Surplus digits are skipped but still consumed, so the check below finds the whole text
      // used.
      if (fractionDigits == MAX_FRACTION_DIGITS) continue;
      mantissa = mantissa * 10.0 + (text[i] - '0');
      ++fractionDigits;
    }
  }
  if (!digits || i != text.size()) return false;
  const double value = mantissa / std::pow(10.0, fractionDigits);
  if (!(value <= FLT_MAX)) return false;  // too large for a float (or infinite)
  *out = static_cast<float>(negative ? -value : value);
  return true;
}

void CDatFile::NextChar() {
  const std::string& text = m_Cache[m_nCurrentSlot].m_sText;
  if (text.empty()) {
    m_cCurrent = 0;
    return;
  }
  m_cCurrent = text[m_nPosition];
  // The position stops on the closing zero that CDelCom appends, so reading on gives 0 again and
  // NextWord returns empty words instead of running off the text.
  if (m_nPosition + 1 < text.size()) ++m_nPosition;  // the final zero repeats
}

char CDatFile::NextWord() {
  m_sWord.clear();
  NextChar();
  while (m_cCurrent == ' ' || m_cCurrent == '\n') NextChar();
  while (m_cCurrent != ' ' && m_cCurrent != '\n' && m_cCurrent != 0) {
    m_sWord += m_cCurrent;
    NextChar();
  }
  return m_cCurrent;
}

bool CDatFile::LoadFile(const std::string& fileName) {
  m_nPosition = 0;
  m_sWord.clear();
  // A filled slot always holds a text (at least its line break and zero).
  for (unsigned slot = 0; slot < CACHE_SLOTS; ++slot) {
    // Every slot is searched because m_nSlotCount stays at 9 even when slot 9 is filled. A hit
    // does not go back to the disk, so later edits to a cached file are not seen.
    if (!m_Cache[slot].m_sText.empty() && m_Cache[slot].m_sFileName == fileName) {
      m_nCurrentSlot = slot;
      return true;
    }
  }
  std::string text;
  try {
    CDelCom remover;
    text = remover.Load(fileName);
  } catch (const CGameException& e) {
    throw CGameException(std::string(e) + " in file '" + fileName + "'", "DatFile", 443);
  }
  // The slot takes the name only with its text, so a file that failed is never found.
  const unsigned slot = m_nSlotCount;
  m_Cache[slot].m_sFileName = fileName;
  m_Cache[slot].m_sText = std::move(text);
  m_nCurrentSlot = slot;
  // Filling slot 9 raises the count to 10, which is set back to 9, so an eleventh file overwrites
  // slot 9 while slots 0 to 8 keep theirs.
  if (++m_nSlotCount == CACHE_SLOTS) m_nSlotCount = CACHE_SLOTS - 1;  // later files replace the last slot
  return true;
}

bool CDatFile::FindKeyword(const std::string& keyword) {
  const auto [table, count] = GroupTable(m_nGroup);
  m_nKeywordIndex = -1;
  for (std::size_t i = 0; i < count; ++i) {
    if (keyword == table[i].m_szKeyword) m_nKeywordIndex = static_cast<int>(i);
  }
  if (m_nKeywordIndex < 0) return false;
  for (;;) {
    NextWord();
    if (m_sWord.empty()) return false;
    // The sign and the keyword must form one word; "# keyword" with a blank is not found.
    if (m_sWord[0] == '#' && m_sWord.compare(1, std::string::npos, keyword) == 0) return true;
  }
}

bool CDatFile::ReadSet(const std::string& fileName, const std::string& keyword, const char* type, int emptyLine,
                       int numberLine, bool& endedLine) {
  if (m_nSetCount >= MAX_VALUE_SETS) {
    THROW_GAME_EXCEPTION("More than " + std::to_string(MAX_VALUE_SETS) + " value sets after keyword '" + keyword +
                         "' in file '" + fileName + "'");
  }
  ST_DAT_VALUE_SET& set = m_Sets[m_nSetCount];
  bool lineEnded = false;
  for (const char* letter = type; *letter != 0; ++letter) {
    if (m_sWord.empty()) {
      throw CGameException("Invalid paramenter after keyword '" + keyword + "' in file '" + fileName + "'", "DatFile",
                           emptyLine);
    }
    if (*letter == 'w') {
      set.m_Words.push_back(m_sWord);
    } else {
      float value = 0.0f;
      if (!ParseNumber(m_sWord, &value)) {
        throw CGameException("Error in file '" + fileName + "' after keyword '" + keyword + "' - '" + m_sWord +
                                 "' is not number",
                             "DatFile", numberLine);
      }
      set.m_Numbers.push_back(value);
    }
    // endedLine still describes the word just stored, so it is taken before NextWord replaces it.
    // With type "nn" and the line "800 600" it is false for 800 and true for 600, so the set
    // reports the line's end.
    lineEnded = lineEnded || endedLine;
    endedLine = NextWord() == '\n';
  }
  ++m_nSetCount;
  return lineEnded;
}

bool CDatFile::ReadKeywords(const std::string& fileName, std::string keyword, ST_DAT_VALUE_SET** outSets,
                            int* outCount, int group) {
  // The sets of the last request, and the one it may have left half filled when it failed.
  const int used = m_nSetCount < MAX_VALUE_SETS ? m_nSetCount + 1 : MAX_VALUE_SETS;
  for (int i = 0; i < used; ++i) m_Sets[i] = ST_DAT_VALUE_SET();
  m_nSetCount = 0;
  m_nGroup = group;
  if (!LoadFile(fileName)) throw CGameException("Can't load file '" + fileName + "'", "DatFile", 292);
  keyword = AsciiLower(keyword);
  if (!FindKeyword(keyword)) {
    throw CGameException("Can't find keyword '" + keyword + "' in file '" + fileName + "'", "DatFile", 302);
  }
  const char* type = GroupTable(m_nGroup).first[m_nKeywordIndex].m_szType;
  bool endedLine = NextWord() == '\n';
  if (m_sWord == "{") {
    NextWord();
    // Line breaks do not matter between braces, and "{ }" yields no sets without an error.
    while (m_sWord != "}") {
      if (m_sWord.empty()) {
        throw CGameException("Don't find a '}' after keyword '" + keyword + "' in file '" + fileName + "'", "DatFile",
                             327);
      }
      ReadSet(fileName, keyword, type, 340, 350, endedLine);
    }
  } else {
    // At least one set is read here; with type "w" the line "a b c" gives three.
    while (!ReadSet(fileName, keyword, type, 384, 394, endedLine)) {
    }
  }
  *outSets = m_Sets.data();
  *outCount = m_nSetCount;
  return true;
}
