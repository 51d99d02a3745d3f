#include "script/InterfaceScene.h"

#include "core/AsciiLower.h"
#include "core/KeywordFile.h"
#include "core/KeywordScanner.h"
#include "core/TruncateToInt.h"

namespace {

std::string NextText(const char* where) {
  CKeywordFile::Inside(where);
  return g_szKeywordText;
}

float NextNumber(const char* where) {
  CKeywordFile::Inside(where);
  return g_fKeywordNumber;
}

}  // namespace

int ReadKeywordRect(float& x, float& y, float& w, float& h, const char* where) {
  x = NextNumber(where);
  y = NextNumber(where);
  int token = CKeywordFile::Inside(where);
  if (token != TK_NUMBER) {
    w = h = 0.0f;
    return token;
  }
  w = g_fKeywordNumber;
  h = NextNumber(where);
  return CKeywordFile::Inside(where);
}

int ST_MASK_BUTTON::Read(const char* where) {
  m_sName = AsciiLower(g_szKeywordText);
  m_sSecondName = NextText(where);
  m_nId = static_cast<std::uint8_t>(TruncateToInt(NextNumber(where)));
  return ReadKeywordRect(m_fX, m_fY, m_fW, m_fH, where);
}

int ST_ALPHA_BUTTON::Read(const char* where) {
  m_sName = AsciiLower(g_szKeywordText);
  m_sSecondName = NextText(where);
  return ReadKeywordRect(m_fX, m_fY, m_fW, m_fH, where);
}

int ST_IMAGE_RECT::Read(const char* where) {
  m_sName = g_szKeywordText;
  return ReadKeywordRect(m_fX, m_fY, m_fW, m_fH, where);
}

void ST_TEXT_ENTRY::Read(const char* where) {
  m_sName = g_szKeywordText;
  m_Text.Read(where);
}

void ST_INSCRIPTION::Read(const char* where) {
  m_sName = g_szKeywordText;
  m_First.Read(where);
  m_Second.Read(where);
  m_sText = NextText(where);
  m_sKey = AsciiLower(m_sName.substr(0, m_sName.empty() ? 0 : m_sName.size() - 1));
}

void ST_PLACE::Read(const char* where) {
  m_sName = g_szKeywordText;
  m_First.Read(where);
  m_fFirst = NextNumber(where);
  m_Second.Read(where);
  m_fSecond = NextNumber(where);
  m_sText = NextText(where);
  m_Third.Read(where);
}

void ST_INTERFACE_SCENE::Clear() {
  m_sBackground.clear();
  m_sSecondBackground.clear();
  m_MaskButtons = {};
  m_AlphaButtons = {};
  m_Images = {};
  m_Texts.clear();
  m_Inscriptions.clear();
  m_Places.clear();
}
