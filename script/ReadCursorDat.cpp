#include "script/ReadCursorDat.h"

#include <utility>

#include "core/AsciiLower.h"
#include "core/KeywordFile.h"
#include "core/KeywordScanner.h"
#include "core/TruncateToInt.h"

void CReadCursorDat::Read() {
  const CKeywordFile file("Cursors.dat");
  if (!file.IsOpen()) return;
  const char* const where = "блока #cursors";
  for (int token = yylex(); token != TK_END; token = yylex()) {
    if (token != TK_CURSORS) continue;
    // The "{" is taken without a test; the kinds of the entry's tokens are not tested either.
    CKeywordFile::Inside(where);
    for (token = CKeywordFile::Inside(where); token != TK_RBRACE; token = CKeywordFile::Inside(where)) {
      std::string name = AsciiLower(g_szKeywordText);
      ST_CURSOR_INFO info;
      CKeywordFile::Inside(where);
      info.m_sTexture = g_szKeywordText;
      CKeywordFile::Inside(where);
      info.m_nHotX = TruncateToInt(g_fKeywordNumber);
      CKeywordFile::Inside(where);
      info.m_nHotY = TruncateToInt(g_fKeywordNumber);
      m_Cursors[std::move(name)] = std::move(info);
    }
  }
}

ST_CURSOR_INFO& CReadCursorDat::Find(const std::string& name) { return m_Cursors[AsciiLower(name)]; }
