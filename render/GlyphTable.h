#pragma once
// A font's glyph table: 256 records in character-code order (code page 1251), read from the
// font's ".dat" file of exactly 256 x 36 bytes, little-endian floats. Each record holds the
// glyph's advance (in line heights) and the texture coordinates of its four corners.
#include <cstddef>
#include <string>

struct ST_GLYPH {
  float m_fAdvance = 0.0f;
  float m_fU[4] = {0, 0, 0, 0};  // bottom-left, top-left, bottom-right, top-right
  float m_fV[4] = {0, 0, 0, 0};
};

class CGlyphTable {
 public:
  static constexpr std::size_t GLYPH_COUNT = 256;
  static constexpr std::size_t RECORD_BYTES = 36;
  static constexpr std::size_t FILE_BYTES = GLYPH_COUNT * RECORD_BYTES;  // 9216

  // Fills the table from the file's bytes. Throws CGameException naming the file when the
  // size is not FILE_BYTES or a number is not finite; the table is then left as it was.
  void Parse(const unsigned char* bytes, std::size_t size, const std::string& fileName);
  // The inverse, for the font tool and the tests: FILE_BYTES bytes.
  std::string Serialize() const;

  const ST_GLYPH& operator[](unsigned char code) const { return m_Glyphs[code]; }
  ST_GLYPH& operator[](unsigned char code) { return m_Glyphs[code]; }
  float Advance(unsigned char code) const { return m_Glyphs[code].m_fAdvance; }

 private:
  ST_GLYPH m_Glyphs[GLYPH_COUNT];
};
