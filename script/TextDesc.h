#pragma once
// A text to be drawn, as the keyword data files give it in six tokens: x, y, a word whose
// first character is the colour flag, the text, the size and the font. Shared by the
// interface layouts and the talks.
#include <string>

struct ST_TEXT_DESC {
  float m_fX = 0.0f;
  float m_fY = 0.0f;
  char m_cColor = 0;
  std::string m_sText;
  float m_fSize = 0.0f;
  std::string m_sFont;

  // Reads the six tokens from the scanner (their kinds are not tested); the end of the
  // input among them makes the file malformed (where names the enclosing block).
  void Read(const char* where);
};
