/*
 * Turns a file into lower-case text without comments, where one blank or one line break separates
 * the words. Load runs a state machine over the characters that ReadChar delivers, and the Emit
 * methods build the text. They share two flags about the last character written, which is how runs
 * of separators collapse. Finish closes the text with a line break and a zero, the ending CDatFile
 * reads up to.
 */
#include "script/DelCom.h"

#include "core/GameException.h"

namespace {

enum E_DELCOM_STATE { DS_TEXT, DS_SLASH, DS_LINE_COMMENT, DS_BLOCK_COMMENT, DS_BLOCK_STAR };

}  // namespace

// One character of the file; 0 at its end or on a read error. A CR before a LF is dropped,
// so that files with CR LF line ends read as with LF.
void CDelCom::ReadChar() {
  const int got = m_File.get();
  if (got == std::char_traits<char>::eof()) {
    m_cCurrent = 0;
    return;
  }
  m_cCurrent = static_cast<char>(got);
  if (m_cCurrent == '\r' && m_File.peek() == '\n') m_cCurrent = static_cast<char>(m_File.get());
}

void CDelCom::EmitBlank() {
  if (s_bLastBlank || s_bLastLineBreak) return;
  m_sText += ' ';
  s_bLastBlank = true;
}

void CDelCom::EmitLineBreak() {
  if (s_bLastLineBreak) return;
  // The break takes the place of a blank before it. CDatFile::NextWord then meets the line end
  // right after the last word, which is how it knows where a line of values stops; with the blank
  // kept, it would report a blank instead.
  if (s_bLastBlank && !m_sText.empty()) {
    m_sText.back() = '\n';
  } else {
    m_sText += '\n';
  }
  s_bLastBlank = false;
  s_bLastLineBreak = true;
}

void CDelCom::EmitChar(char c) {
  m_sText += c;
  s_bLastBlank = false;
  s_bLastLineBreak = false;
}

// The text "a" becomes "a", a line break and a zero; an empty file becomes just the last two.
void CDelCom::Finish() {
  if (!m_sText.empty() && m_sText.back() == ' ') m_sText.back() = '\n';
  if (m_sText.empty() || m_sText.back() != '\n') m_sText += '\n';
  s_bLastBlank = false;
  s_bLastLineBreak = false;
  m_sText += '\0';
  m_File.close();
}

std::string CDelCom::Load(const std::string& fileName) {
  // A load that raised leaves nothing behind for the next one.
  s_bLastBlank = false;
  s_bLastLineBreak = false;
  m_sText.clear();
  if (m_File.is_open()) m_File.close();
  m_File.clear();
  m_File.open(fileName, std::ios::in);
  if (!m_File.is_open()) throw CGameException(fileName + " don't be open", "DatFile", 28);

  const auto fail = [this](const char* message, int line) {
    s_bLastBlank = false;
    s_bLastLineBreak = false;
    m_File.close();
    m_sText.clear();
    throw CGameException(message, "DatFile", line);
  };

  E_DELCOM_STATE state = DS_TEXT;
  ReadChar();
  for (;;) {
    const char c = m_cCurrent;
    switch (state) {
      case DS_TEXT:
        if (c == 0) {
          Finish();
          std::string text;
          text.swap(m_sText);
          return text;
        }
        if (c == ' ' || c == '\t' || c == ',' || c == ';') {
          EmitBlank();
        } else if (c == '\n') {
          EmitLineBreak();
        } else if (c == '/') {
          state = DS_SLASH;
        } else {
          EmitChar(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        }
        ReadChar();
        break;
      case DS_SLASH:
        if (c == '/') {
          EmitBlank();
          state = DS_LINE_COMMENT;
        } else if (c == '*') {
          EmitBlank();
          state = DS_BLOCK_COMMENT;
        } else if (c == 0) {
          // fail throws, so a file ending in a lone '/' gives no text.
          fail("Comment(//) is not ended", 81);
        } else {
          // A lone '/' is text; the character after it is read again as text.
          EmitChar('/');
          state = DS_TEXT;
          continue;
        }
        ReadChar();
        break;
      case DS_LINE_COMMENT:
        // The line break is left for the text state, which writes it, so a line comment does not
        // join two lines; breaks inside a block comment are dropped.
        if (c == '\n' || c == 0) {
          state = DS_TEXT;
          continue;
        }
        ReadChar();
        break;
      case DS_BLOCK_COMMENT:
        if (c == 0) fail("Comment(/**/) is not ended", 104);
        if (c == '*') state = DS_BLOCK_STAR;
        ReadChar();
        break;
      case DS_BLOCK_STAR:
        if (c == 0) fail("Comment(/**/) is not ended", 121);
        // Further stars may still end the comment ("**/").
        if (c == '/') {
          state = DS_TEXT;
        } else if (c != '*') {
          state = DS_BLOCK_COMMENT;
        }
        ReadChar();
        break;
    }
  }
}
