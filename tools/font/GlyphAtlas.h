#pragma once
// The glyph texture and the glyph table of a bitmap font, rendered from a TrueType font
// through FreeType for the 256 characters of code page 1251. Every printable character gets
// a cell as wide as its advance and one line high (with a one-pixel gap around it, so that
// linear filtering does not bleed into the neighbours); the glyph's coverage is the cell's
// alpha over white. Control codes and the page's unused byte get no cell and no advance.
//
// The table holds, per character, the advance in line heights and the texture coordinates
// of the cell's bottom-left, top-left, bottom-right and top-right corners (v = 0 is the top
// row), in the order of the game's ".dat" record.
#include <cstdint>
#include <string>
#include <vector>

struct ST_ATLAS_GLYPH {
  float m_fAdvance = 0.0f;
  float m_fU[4] = {0, 0, 0, 0};
  float m_fV[4] = {0, 0, 0, 0};
};

class CGlyphAtlas {
 public:
  static constexpr unsigned ATLAS_WIDTH = 512;

  // Renders the font file at a size of pixelSize pixels per em. False with a message when
  // FreeType cannot read the font or the glyphs do not fit a 512 x 4096 texture.
  bool Build(const std::string& fontFile, unsigned pixelSize, std::string& error);

  // Rings every glyph with a dark edge radius pixels wide (inside its cell), so that the
  // text reads over light ground as well as dark: the letter stays white, the ring is black
  // and opaque where a letter pixel lies within the radius, fading over the last pixel.
  void AddOutline(unsigned radius);

  // 256 records of 36 bytes: the advance and the four corners' u and v, little-endian floats.
  std::string GlyphRecords() const;

  unsigned GetWidth() const { return ATLAS_WIDTH; }
  unsigned GetHeight() const { return m_nHeight; }
  unsigned GetLineHeight() const { return m_nLineHeight; }
  // 0xAARRGGBB, top row first.
  const std::vector<std::uint32_t>& GetPixels() const { return m_Pixels; }
  const ST_ATLAS_GLYPH& GetGlyph(unsigned char code) const { return m_Glyphs[code]; }

 private:
  unsigned m_nHeight = 0;
  unsigned m_nLineHeight = 0;
  std::vector<std::uint32_t> m_Pixels;
  ST_ATLAS_GLYPH m_Glyphs[256];
  struct ST_CELL {
    unsigned m_nX, m_nY, m_nWidth;
  };
  std::vector<ST_CELL> m_Cells;  // the cells that hold a glyph, one line high each
};

// The Unicode code point of a code page 1251 byte; 0 for control codes and the unused byte.
char32_t CodePointOfCp1251(unsigned char byte);
