#pragma once
// Laying text out in glyph units, without a device: x in advances along the line, y in
// lines (line i spans y = i to i + 1). A text is written as quads of four vertices per
// glyph into chunks of the caller's size, one chunk after another; the layout remembers
// where it stopped. '\n' and '^' break the line, '\r' too (a '\n' right after it is part of
// the same break), ' ' advances by the blank's width; every other byte is a glyph.
#include <cstddef>
#include <string>

#include "render/GlyphTable.h"

// A text vertex: position x, y, z, then u, v (20 bytes, FVF XYZ | TEX1).
struct ST_TEXT_VERTEX {
  float x, y, z, u, v;
};

class CTextLayout {
 public:
  static bool IsControl(char c) { return c == '\n' || c == '\r' || c == ' ' || c == '^'; }
  // The characters of the text that become quads.
  static std::size_t CountGlyphs(const std::string& text);
  // The advances from position up to the end or the first control character, times scale.
  static float GetWordWidth(const CGlyphTable& glyphs, const std::string& text, std::size_t position, float scale);
  // Replaces by '\n' every blank after which the next word would reach maxWidth (in the
  // text's scaled units); returns the number of lines.
  static int WordWrap(const CGlyphTable& glyphs, std::string& text, float scale, float maxWidth);

  // A string that counts all lines is placed by its whole height, otherwise by its first line.
  CTextLayout(const CGlyphTable& glyphs, const std::string& text, bool countAllLines);

  // Writes the quads of the next glyphs into out, stopping when `vertices` (a multiple of
  // 4) are written or the text ends; returns the vertices written. Characters after the
  // last glyph are not visited, so breaks that end a text do not count.
  unsigned Write(ST_TEXT_VERTEX* out, unsigned vertices);

  float GetWidth() const { return m_fWidth; }
  float GetHeight() const { return m_fHeight; }
  int GetLines() const { return m_nLine + 1; }

 private:
  const CGlyphTable& m_Glyphs;
  const std::string& m_sText;
  bool m_bCountAllLines;
  std::size_t m_nPosition = 0;
  float m_fPenX = 0.0f;
  int m_nLine = 0;
  bool m_bFirstLine = true;
  float m_fWidth = 0.0f;
  float m_fHeight = 0.0f;
};
