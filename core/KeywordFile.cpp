/*
 * Ties one scan to the lifetime of an object. The file and the scanner state are global, so
 * lifetimes must not overlap: a second object would reopen the same g_KeywordFile.
 */
#include "core/KeywordFile.h"

#include "core/GameException.h"
#include "core/KeywordScanner.h"

CKeywordFile::CKeywordFile(const std::string& name) {
  g_KeywordFile.Open(name, true);
  KeywordScanFile();
}

// noexcept(false) lets an exception from the cleanup leave the destructor instead of ending the
// process.
CKeywordFile::~CKeywordFile() noexcept(false) {
  g_nKeywordBytesLeft = 0;
  yyrestart(nullptr);
  g_KeywordFile.Close();
}

bool CKeywordFile::IsOpen() const { return g_KeywordFile.IsOpen(); }

int CKeywordFile::Inside(const char* where) {
  const int token = yylex();
  if (token == TK_END) Fail(std::string("файл кончается внутри ") + where);
  return token;
}

void CKeywordFile::Fail(const std::string& what) {
  THROW_GAME_EXCEPTION(KeywordSourceName() + ", строка " + std::to_string(g_nKeywordLine) +
                       " - повреждён файл данных: " + what);
}
