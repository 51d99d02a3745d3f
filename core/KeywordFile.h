#pragma once
// One keyword data file read through the scanner (KeywordScanner.h). The constructor opens
// the file into g_KeywordFile and starts the scan; the destructor closes the file and leaves
// the scanner empty, also when a reader stopped before the end, so that nothing of this file
// reaches the next one. A missing file raises the game's missing-file notice (CGameFile);
// the scan of a file that did not open ends at once.
//
// Readers take tokens with yylex, or with Inside where the format needs more: the end of
// the input there makes the file malformed.
#include <string>

class CKeywordFile {
 public:
  explicit CKeywordFile(const std::string& name);
  ~CKeywordFile() noexcept(false);
  CKeywordFile(const CKeywordFile&) = delete;
  CKeywordFile& operator=(const CKeywordFile&) = delete;

  bool IsOpen() const;

  // The next token; at the end of the input throws "the file ends inside <where>".
  static int Inside(const char* where);
  // Throws CGameException naming the scanned file and the line of the last token.
  [[noreturn]] static void Fail(const std::string& what);
};
