/*
 * Converts a font's glyph table between its file bytes and ST_GLYPH records. Parse and Serialize
 * must keep the same order within a record: the advance, then u and v for each corner in turn. The
 * floats are built and split byte by byte, so the host's own byte order does not matter.
 */
#include "render/GlyphTable.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "core/GameException.h"

namespace {

float ReadFloat(const unsigned char* p) {
  const std::uint32_t bits = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                             std::uint32_t{p[3]} << 24;
  return std::bit_cast<float>(bits);
}

void WriteFloat(std::string& out, float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((bits >> shift) & 0xFF));
}

}  // namespace

void CGlyphTable::Parse(const unsigned char* bytes, std::size_t size, const std::string& fileName) {
  // The exact size keeps every read below in bounds: the last record starts at 255 * 36 = 9180 and
  // ends at 9216.
  if (bytes == nullptr || size != FILE_BYTES)
    THROW_GAME_EXCEPTION("Bad font file '" + fileName + "': " + std::to_string(size) + " bytes instead of " +
                         std::to_string(FILE_BYTES));
  // Filled aside and copied over only at the end, because a bad number may turn up as late as the
  // last record.
  ST_GLYPH glyphs[GLYPH_COUNT];
  for (std::size_t i = 0; i < GLYPH_COUNT; ++i) {
    const unsigned char* record = bytes + i * RECORD_BYTES;
    float values[9];
    for (int k = 0; k < 9; ++k) {
      values[k] = ReadFloat(record + 4 * k);
      if (!std::isfinite(values[k]))
        THROW_GAME_EXCEPTION("Bad font file '" + fileName + "': glyph " + std::to_string(i) +
                             " holds a number that is not finite");
    }
    glyphs[i].m_fAdvance = values[0];
    for (int c = 0; c < 4; ++c) {
      // After the advance at index 0 the corners follow in pairs: corner 0 takes values 1 and 2,
      // corner 3 takes 7 and 8.
      glyphs[i].m_fU[c] = values[1 + 2 * c];
      glyphs[i].m_fV[c] = values[2 + 2 * c];
    }
  }
  for (std::size_t i = 0; i < GLYPH_COUNT; ++i) m_Glyphs[i] = glyphs[i];
}

std::string CGlyphTable::Serialize() const {
  std::string out;
  out.reserve(FILE_BYTES);
  for (const ST_GLYPH& glyph : m_Glyphs) {
    WriteFloat(out, glyph.m_fAdvance);
    for (int c = 0; c < 4; ++c) {
      WriteFloat(out, glyph.m_fU[c]);
      WriteFloat(out, glyph.m_fV[c]);
    }
  }
  return out;
}
