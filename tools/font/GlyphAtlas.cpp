/*
 * Draws the characters of code page 1251 from a font with FreeType into one 512 pixel wide texture
 * and packs a record for each of the 256 byte codes. Build walks the codes twice: the first pass
 * measures and places the cells, the second renders into them once the texture's height is known.
 * AddOutline redraws the pixels inside the cells Build recorded, so it has to come after it.
 * GlyphRecords writes out the glyph table, which the outline leaves unchanged.
 */
#include "tools/font/GlyphAtlas.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/TextEncoding.h"

namespace {

constexpr unsigned GAP = 1;              // pixels between cells
constexpr unsigned MAX_HEIGHT = 4096;

// Decodes the one character of a short UTF-8 text.
char32_t DecodeUtf8(const std::string& text) {
  if (text.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(text[0]);
  if (b0 < 0x80) return b0;
  const int length = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : 2;
  if (static_cast<int>(text.size()) < length) return 0;
  // The mask drops the length marker of the first byte, and later bytes add six bits apiece. In
  // hex, D0 90 has length 2: D0 & 1F = 10, then 10 << 6 | 10 gives U+0410.
  char32_t cp = b0 & (0x7F >> length);
  for (int i = 1; i < length; ++i) cp = cp << 6 | (static_cast<unsigned char>(text[i]) & 0x3F);
  return cp;
}

void PutFloat(std::string& out, float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((bits >> shift) & 0xFF));
}

// Frees the FreeType objects however Build ends.
struct ST_FREETYPE {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~ST_FREETYPE() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

}  // namespace

// Returns 0 for bytes that get no glyph: control codes, 7F and those that convert to the
// replacement character U+FFFD.
char32_t CodePointOfCp1251(unsigned char byte) {
  if (byte < 0x20 || byte == 0x7F) return 0;
  const char32_t cp = DecodeUtf8(Utf8FromCp1251(std::string(1, static_cast<char>(byte))));
  return cp == 0xFFFD ? 0 : cp;
}

bool CGlyphAtlas::Build(const std::string& fontFile, unsigned pixelSize, std::string& error) {
  ST_FREETYPE ft;
  if (FT_Init_FreeType(&ft.library) != 0) {
    error = "FreeType does not start";
    return false;
  }
  if (FT_New_Face(ft.library, fontFile.c_str(), 0, &ft.face) != 0) {
    error = "cannot read the font " + fontFile;
    return false;
  }
  if (pixelSize == 0 || FT_Set_Pixel_Sizes(ft.face, 0, pixelSize) != 0) {
    error = "the font has no size of " + std::to_string(pixelSize) + " pixels";
    return false;
  }
  const FT_Size_Metrics& metrics = ft.face->size->metrics;
  // FreeType's metrics are in 64ths of a pixel. Both are rounded away from the baseline so that no
  // row is lost: 1632 (25.5) gives 26 and -400 (-6.25) gives -7, a line height of 33.
  const int ascender = static_cast<int>((metrics.ascender + 63) >> 6);
  const int descender = static_cast<int>(metrics.descender >> 6);  // negative
  m_nLineHeight = static_cast<unsigned>(ascender - descender);
  if (m_nLineHeight == 0) {
    error = "the font has no line height";
    return false;
  }

  // First the advances and the cells' places, then the pixels once the height is known.
  unsigned advancePixels[256] = {};
  unsigned cellX[256] = {}, cellY[256] = {};
  unsigned x = GAP, y = GAP;
  for (unsigned code = 0; code < 256; ++code) {
    const char32_t cp = CodePointOfCp1251(static_cast<unsigned char>(code));
    if (cp == 0) continue;
    if (FT_Load_Char(ft.face, cp, FT_LOAD_DEFAULT) != 0) {
      error = "no glyph for U+" + std::to_string(static_cast<unsigned>(cp));
      return false;
    }
    advancePixels[code] = static_cast<unsigned>((ft.face->glyph->advance.x + 32) >> 6);
    if (code == ' ') continue;
    const unsigned width = std::max(advancePixels[code], 1u);
    // The gap on the right has to fit too: at x = 500 a width of 11 ends exactly at 512 and stays,
    // a width of 12 starts a new row.
    if (x + width + GAP > ATLAS_WIDTH) {
      x = GAP;
      y += m_nLineHeight + GAP;
    }
    cellX[code] = x;
    cellY[code] = y;
    x += width + GAP;
  }
  const unsigned used = y + m_nLineHeight + GAP;
  m_nHeight = 1;
  while (m_nHeight < used) m_nHeight <<= 1;
  if (m_nHeight > MAX_HEIGHT) {
    error = "the glyphs do not fit a 512 x 4096 texture";
    return false;
  }
  // Empty pixels are white with zero alpha, so filtering at a letter's edge does not mix in black.
  m_Pixels.assign(std::size_t{ATLAS_WIDTH} * m_nHeight, 0x00FFFFFFu);
  m_Cells.clear();

  for (unsigned code = 0; code < 256; ++code) {
    ST_ATLAS_GLYPH& glyph = m_Glyphs[code];
    glyph = ST_ATLAS_GLYPH{};
    const char32_t cp = CodePointOfCp1251(static_cast<unsigned char>(code));
    if (cp == 0) continue;
    glyph.m_fAdvance = static_cast<float>(advancePixels[code]) / static_cast<float>(m_nLineHeight);
    if (code == ' ') continue;
    if (FT_Load_Char(ft.face, cp, FT_LOAD_RENDER) != 0) {
      error = "cannot render U+" + std::to_string(static_cast<unsigned>(cp));
      return false;
    }
    const FT_GlyphSlot slot = ft.face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    const unsigned width = std::max(advancePixels[code], 1u);
    const int left = static_cast<int>(cellX[code]), top = static_cast<int>(cellY[code]);
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      // The baseline lies ascender rows below the cell's top and bitmap_top counts up from it:
      // with 26 and 20 the first row lands 6 rows down. Whatever hangs over the cell is dropped,
      // or it would show up in a neighbour.
      const int py = top + ascender - slot->bitmap_top + static_cast<int>(row);
      if (py < top || py >= top + static_cast<int>(m_nLineHeight)) continue;
      for (unsigned col = 0; col < bitmap.width; ++col) {
        const int px = left + slot->bitmap_left + static_cast<int>(col);
        if (px < left || px >= left + static_cast<int>(width)) continue;
        const unsigned char coverage = bitmap.buffer[static_cast<std::ptrdiff_t>(row) * bitmap.pitch + col];
        m_Pixels[static_cast<std::size_t>(py) * ATLAS_WIDTH + static_cast<std::size_t>(px)] =
            std::uint32_t{coverage} << 24 | 0x00FFFFFFu;
      }
    }
    m_Cells.push_back({cellX[code], cellY[code], width});
    const float u0 = static_cast<float>(left) / ATLAS_WIDTH, u1 = static_cast<float>(left + width) / ATLAS_WIDTH;
    const float v0 = static_cast<float>(top) / static_cast<float>(m_nHeight);
    const float v1 = static_cast<float>(top + static_cast<int>(m_nLineHeight)) / static_cast<float>(m_nHeight);
    // The corners go bottom left, top left, bottom right, top right; v grows downwards, so v1 is
    // the bottom.
    const float us[4] = {u0, u0, u1, u1}, vs[4] = {v1, v0, v1, v0};
    for (int k = 0; k < 4; ++k) {
      glyph.m_fU[k] = us[k];
      glyph.m_fV[k] = vs[k];
    }
  }
  return true;
}

namespace {

// The letter's cover of an atlas pixel, 0 to 1.
float Cover(const std::vector<std::uint32_t>& pixels, int x, int y) {
  return static_cast<float>(pixels[static_cast<std::size_t>(y) * CGlyphAtlas::ATLAS_WIDTH + x] >> 24) / 255.0f;
}

}  // namespace

void CGlyphAtlas::AddOutline(unsigned radius) {
  if (radius == 0) return;
  const int r = static_cast<int>(radius);
  // Results go to a copy, since later pixels still have to read the unringed letters around them.
  std::vector<std::uint32_t> out = m_Pixels;
  for (const ST_CELL& cell : m_Cells) {
    const int x0 = static_cast<int>(cell.m_nX), y0 = static_cast<int>(cell.m_nY);
    const int x1 = x0 + static_cast<int>(cell.m_nWidth), y1 = y0 + static_cast<int>(m_nLineHeight);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        // The ring's cover: the strongest letter pixel within the radius, the farthest ones
        // weakened by how far their distance reaches past radius - 1.
        float ring = 0.0f;
        for (int dy = -r; dy <= r; ++dy)
          for (int dx = -r; dx <= r; ++dx) {
            const int sx = x + dx, sy = y + dy;
            // Stops at the cell's border so that neighbours cast no ring here; this also keeps
            // Cover inside the pixel array.
            if (sx < x0 || sx >= x1 || sy < y0 || sy >= y1) continue;
            const float distance = std::hypot(static_cast<float>(dx), static_cast<float>(dy));
            // For r = 2, distance 1 counts fully, distance 2 by 0.5 and the corner (2, 2), 2.83
            // away, not at all.
            const float reach = std::clamp(static_cast<float>(r) + 0.5f - distance, 0.0f, 1.0f);
            ring = std::max(ring, Cover(m_Pixels, sx, sy) * reach);
          }
        const float letter = Cover(m_Pixels, x, y);
        // Over the ring the letter is white by its own cover: alpha = a + r (1 - a), the
        // grey = a / alpha.
        const float alpha = letter + ring * (1.0f - letter);
        // A letter cover of 0.5 over a full ring gives alpha 1 and grey 128. Without a ring alpha
        // equals the letter's cover and the pixel stays white.
        const auto grey = static_cast<std::uint32_t>(std::lround(alpha > 0.0f ? 255.0f * letter / alpha : 255.0f));
        out[static_cast<std::size_t>(y) * ATLAS_WIDTH + x] =
            static_cast<std::uint32_t>(std::lround(alpha * 255.0f)) << 24 | grey << 16 | grey << 8 | grey;
      }
  }
  m_Pixels = std::move(out);
}

// Writes nine floats, 36 bytes, per glyph: the advance, then four pairs of u and v. Codes without
// a character are written too, so a record's place is its byte code.
std::string CGlyphAtlas::GlyphRecords() const {
  std::string out;
  for (const ST_ATLAS_GLYPH& glyph : m_Glyphs) {
    PutFloat(out, glyph.m_fAdvance);
    for (int k = 0; k < 4; ++k) {
      PutFloat(out, glyph.m_fU[k]);
      PutFloat(out, glyph.m_fV[k]);
    }
  }
  return out;
}
