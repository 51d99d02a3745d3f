/*
 * Turns text into textured quads in unscaled glyph units and measures or wraps text with the same
 * advances. The static helpers need only a glyph table and a string. A layout object is a cursor
 * over one text: Write is called again for each chunk and goes on from the stored position, pen
 * and line, while width and height grow, so the size is final once the last glyph is written.
 */
#include "render/TextLayout.h"

#include <algorithm>

std::size_t CTextLayout::CountGlyphs(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return !IsControl(c); }));
}

float CTextLayout::GetWordWidth(const CGlyphTable& glyphs, const std::string& text, std::size_t position,
                                float scale) {
  float width = 0.0f;
  for (std::size_t i = position; i < text.size() && !IsControl(text[i]); ++i)
    width += glyphs.Advance(static_cast<unsigned char>(text[i]));
  return width * scale;
}

// Looks ahead at every blank and measures the word after it. With advances of 1 and scale 2, "ab
// cd" has 4 + 2 * (1 + 2) = 10 at its blank, so a maxWidth of 10 breaks there. A word wider than
// maxWidth is not split, as only blanks are replaced.
int CTextLayout::WordWrap(const CGlyphTable& glyphs, std::string& text, float scale, float maxWidth) {
  int lines = 1;
  float lineWidth = 0.0f;
  const float blank = glyphs.Advance(' ');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n' || c == '^') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lineWidth = 0.0f;
      ++lines;
    } else if (c == ' ') {
      if (GetWordWidth(glyphs, text, i + 1, scale) + scale * (blank + lineWidth) >= maxWidth) {
        text[i] = '\n';
        lineWidth = 0.0f;
        ++lines;
      } else {
        lineWidth += blank;
      }
    } else {
      lineWidth += glyphs.Advance(static_cast<unsigned char>(c));
    }
  }
  return lines;
}

// The text and the glyph table are kept by reference, so both must outlive the layout and stay
// unchanged between calls of Write.
CTextLayout::CTextLayout(const CGlyphTable& glyphs, const std::string& text, bool countAllLines)
    : m_Glyphs(glyphs), m_sText(text), m_bCountAllLines(countAllLines) {}

unsigned CTextLayout::Write(ST_TEXT_VERTEX* out, unsigned vertices) {
  unsigned written = 0;
  while (written + 4 <= vertices && m_nPosition < m_sText.size()) {
    const char c = m_sText[m_nPosition++];
    if (c == ' ') {
      m_fPenX += m_Glyphs.Advance(' ');
    } else if (c == '\n' || c == '^' || c == '\r') {
      if (c == '\r' && m_nPosition < m_sText.size() && m_sText[m_nPosition] == '\n') ++m_nPosition;
      ++m_nLine;
      m_fPenX = 0.0f;
      m_bFirstLine = false;
    } else {
      const ST_GLYPH& glyph = m_Glyphs[static_cast<unsigned char>(c)];
      const float left = m_fPenX, right = m_fPenX + glyph.m_fAdvance;
      const float top = static_cast<float>(m_nLine), bottom = top + 1.0f;
      const float xs[4] = {left, left, right, right};
      const float ys[4] = {bottom, top, bottom, top};
      for (int k = 0; k < 4; ++k) out[written + k] = ST_TEXT_VERTEX{xs[k], ys[k], 0.0f, glyph.m_fU[k], glyph.m_fV[k]};
      written += 4;
      // Only glyphs widen the text; blanks at the end of a line move the pen but not the width.
      m_fWidth = std::max(m_fWidth, right);
      if (bottom > m_fHeight && (m_bFirstLine || m_bCountAllLines)) m_fHeight = bottom;
      m_fPenX = right;
    }
  }
  return written;
}
