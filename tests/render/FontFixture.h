#pragma once
// Fonts made by the tests: a glyph table with chosen advances (every glyph's corners on the
// opaque top-left quarter of the texture, the blank's on its transparent part) and the
// matching 64 x 64 A8R8G8B8 DDS texture, white.
// A texture opaque in a smaller top-left square inks only the top-left part of every glyph:
// with a side of 16 its top-left quarter, so that a mirrored or upside-down glyph shows.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "render/GlyphTable.h"
#include "tests/render/DdsFixture.h"

// Every code has advance `otherAdvance` except those listed.
inline CGlyphTable MakeGlyphs(std::initializer_list<std::pair<unsigned char, float>> advances,
                              float otherAdvance = 0.5f) {
  CGlyphTable glyphs;
  for (unsigned code = 0; code < 256; ++code) {
    ST_GLYPH& g = glyphs[static_cast<unsigned char>(code)];
    g.m_fAdvance = otherAdvance;
    const bool blank = code == ' ';
    const float u0 = blank ? 0.75f : 0.05f, u1 = blank ? 0.95f : 0.45f, v0 = blank ? 0.75f : 0.05f,
                v1 = blank ? 0.95f : 0.45f;
    const float us[4] = {u0, u0, u1, u1}, vs[4] = {v1, v0, v1, v0};
    for (int k = 0; k < 4; ++k) {
      g.m_fU[k] = us[k];
      g.m_fV[k] = vs[k];
    }
  }
  for (const auto& [code, advance] : advances) glyphs[code].m_fAdvance = advance;
  return glyphs;
}

// White, opaque in the top-left inkSide x inkSide, transparent elsewhere.
inline std::string MakeFontDds(unsigned inkSide = 32) {
  std::vector<unsigned char> bytes = Header(64, 64, 1, Rgb(32, 0x0000FF00u, 0xFF000000u));
  Put(bytes, 92, 0x00FF0000u);
  Put(bytes, 100, 0x000000FFu);
  for (unsigned y = 0; y < 64; ++y)
    for (unsigned x = 0; x < 64; ++x) {
      const std::uint32_t c = x < inkSide && y < inkSide ? 0xFFFFFFFFu : 0x00FFFFFFu;
      for (int shift : {0, 8, 16, 24}) bytes.push_back(static_cast<unsigned char>(c >> shift));
    }
  return std::string(bytes.begin(), bytes.end());
}
