#include "script/TextDesc.h"

#include "core/KeywordFile.h"
#include "core/KeywordScanner.h"

void ST_TEXT_DESC::Read(const char* where) {
  CKeywordFile::Inside(where);
  m_fX = g_fKeywordNumber;
  CKeywordFile::Inside(where);
  m_fY = g_fKeywordNumber;
  CKeywordFile::Inside(where);
  m_cColor = g_szKeywordText[0];
  CKeywordFile::Inside(where);
  m_sText = g_szKeywordText;
  CKeywordFile::Inside(where);
  m_fSize = g_fKeywordNumber;
  CKeywordFile::Inside(where);
  m_sFont = g_szKeywordText;
}
