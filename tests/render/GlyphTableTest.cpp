// The glyph table reader: the exact record layout, and hostile files refused with an error
// that names the file, leaving the table as it was.
#include "render/GlyphTable.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>

#include "core/GameException.h"
#include "tests/render/FontFixture.h"

namespace {

// Writes the bits lowest byte first whatever the host's byte order: 0.5f is 0x3F000000 and becomes
// 00 00 00 3F. The string must already hold at + 4 bytes, since nothing here grows it.
void PutFloat(std::string& bytes, std::size_t at, float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

}  // namespace

TEST(GlyphTable, ReadsRecordsInCodeOrder) {
  std::string bytes(CGlyphTable::FILE_BYTES, '\0');
  const std::size_t zhe = 0xC6 * 36;  // code page 1251 'Ж'
  // Float k of the record holds k + 0.5, so each field has its own value: the advance is 0.5, then
  // u and v alternate by corner, corner 2 getting 5.5 and 6.5.
  for (int k = 0; k < 9; ++k) PutFloat(bytes, zhe + 4 * k, 0.5f + k);
  CGlyphTable table;
  table.Parse(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), "f.dat");
  const ST_GLYPH& g = table[0xC6];
  EXPECT_FLOAT_EQ(g.m_fAdvance, 0.5f);
  for (int c = 0; c < 4; ++c) {
    EXPECT_FLOAT_EQ(g.m_fU[c], 1.5f + 2 * c);
    EXPECT_FLOAT_EQ(g.m_fV[c], 2.5f + 2 * c);
  }
  // The record just before stays zero, which catches a reader that is off by one record.
  EXPECT_FLOAT_EQ(table.Advance(0xC5), 0.0f);
  EXPECT_EQ(table.Serialize(), bytes);
}

TEST(GlyphTable, RefusesHostileFiles) {
  const std::string good = MakeGlyphs({}).Serialize();
  struct Case {
    const char* what;
    std::string bytes;
    const char* error;
  };
  std::string nan = good, inf = good, lastNan = good;
  PutFloat(nan, 0, std::numeric_limits<float>::quiet_NaN());
  // Byte 20 of a record is its float 5: after the advance and two u, v pairs, the u of corner 2.
  PutFloat(inf, 77 * 36 + 20, std::numeric_limits<float>::infinity());
  PutFloat(lastNan, CGlyphTable::FILE_BYTES - 4, -std::numeric_limits<float>::infinity());
  const Case cases[] = {
      {"empty", "", "Bad font file 'font.dat': 0 bytes instead of 9216"},
      {"one short", good.substr(0, 9215), "Bad font file 'font.dat': 9215 bytes instead of 9216"},
      {"one long", good + "x", "Bad font file 'font.dat': 9217 bytes instead of 9216"},
      {"doubled", good + good, "Bad font file 'font.dat': 18432 bytes instead of 9216"},
      {"NaN advance", nan, "Bad font file 'font.dat': glyph 0 holds a number that is not finite"},
      {"infinite u", inf, "Bad font file 'font.dat': glyph 77 holds a number that is not finite"},
      {"infinite last v", lastNan, "Bad font file 'font.dat': glyph 255 holds a number that is not finite"},
  };
  for (const Case& c : cases) {
    // A fresh table for each case, its 0.75 advance a marker that must outlive the refused Parse.
    CGlyphTable table = MakeGlyphs({}, 0.75f);
    try {
      table.Parse(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), "font.dat");
      ADD_FAILURE() << c.what << " was accepted";
    } catch (const CGameException& e) {
      // rfind from position 0 matches only a prefix, so the exception may carry more text after
      // the message.
      EXPECT_EQ(std::string(e).rfind(c.error, 0), 0u) << c.what << ": " << std::string(e);
    }
    EXPECT_FLOAT_EQ(table.Advance('a'), 0.75f) << c.what;
  }
  CGlyphTable table;
  // The size is right here, so the null pointer alone must cause the refusal.
  EXPECT_THROW(table.Parse(nullptr, CGlyphTable::FILE_BYTES, "font.dat"), CGameException);
}
