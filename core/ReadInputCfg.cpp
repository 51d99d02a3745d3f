#include "core/ReadInputCfg.h"

#include "core/KeywordFile.h"
#include "core/KeywordScanner.h"

void CReadInputCfg::Read(const std::string& fileName) {
  const CKeywordFile file(fileName);
  if (!file.IsOpen()) return;
  // The kinds of the tokens are not tested: each takes the text the scanner holds.
  while (yylex() != TK_END) {
    std::string first = g_szKeywordText;
    CKeywordFile::Inside("пары привязки");
    m_Bindings.emplace_back(std::move(first), g_szKeywordText);
  }
}
