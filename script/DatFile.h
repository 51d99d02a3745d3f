#pragma once
// A reader of keyword text files on the disk (paths relative to the working directory, not
// the resource archives), such as the model viewer's "input.cfg" with its camera keys.
// A request asks for the values of one keyword of a group in one file: the keyword is
// written "#Keyword" followed either by one line of values or by "{" value sets "}". The
// keyword's type string gives one letter per value of a set: 'w' a word, 'n' a number.
// Files are stripped of comments by CDelCom and the last ten texts are kept by name.
// Every failure raises CGameException; the reader's fixed messages name the source
// "DatFile" (the limit of value sets, which they lack, names this source file).
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "core/Singleton.h"

// One set of values: the words and the numbers in the order the type string lists them.
struct ST_DAT_VALUE_SET {
  std::vector<std::string> m_Words;
  std::vector<float> m_Numbers;
};

// A keyword of a group and its type string.
struct ST_DAT_KEYWORD {
  const char* m_szKeyword;
  const char* m_szType;
};

class CDatFile : public CSingleton<CDatFile> {
 public:
  static constexpr unsigned CACHE_SLOTS = 10;
  static constexpr int MAX_VALUE_SETS = 300;

  // Reads the value sets of the keyword in the file; *outSets points at them (valid until
  // the next request) and *outCount gives their number. Returns true; failures raise:
  // a missing keyword, a missing '}', a set cut short, a word that is not a number, and
  // more than MAX_VALUE_SETS sets.
  bool ReadKeywords(const std::string& fileName, std::string keyword, ST_DAT_VALUE_SET** outSets, int* outCount,
                    int group);
  // Makes the file's processed text current, from the cache or from the disk.
  bool LoadFile(const std::string& fileName);
  // Moves past "#keyword" in the current text; false when the keyword is not in the
  // current group's table or not in the text.
  bool FindKeyword(const std::string& keyword);
  // Reads the next word into m_sWord and returns the character that ended it (a blank, a
  // line break, or 0 at the end of the text, where the word is empty).
  char NextWord();
  void NextChar();
  // An optional sign, then digits with an optional fraction ("12", "12.", "12.5") or a
  // fraction alone (".5"); the whole text must be used, and the value must fit a float.
  static bool ParseNumber(std::string text, float* out);

  struct ST_CACHE_SLOT {
    std::string m_sFileName;
    std::string m_sText;
  };

  char m_cCurrent = 0;
  std::string m_sWord;
  std::array<ST_CACHE_SLOT, CACHE_SLOTS> m_Cache;
  unsigned m_nSlotCount = 0;
  unsigned m_nCurrentSlot = 0;
  int m_nGroup = 0;
  int m_nKeywordIndex = -1;
  std::size_t m_nPosition = 0;
  std::array<ST_DAT_VALUE_SET, MAX_VALUE_SETS> m_Sets;
  int m_nSetCount = 0;

 private:
  // Fills the next value set from the current word on, one word per letter of the type,
  // reading the word after each. `endedLine` tells whether the current word ended its line
  // and is kept up to date; returns whether a word of this set ended its line. The messages
  // of a set cut short and of a word that is not a number carry the given line numbers.
  bool ReadSet(const std::string& fileName, const std::string& keyword, const char* type, int emptyLine,
               int numberLine, bool& endedLine);
};
