// Text layout in glyph units without a device: quads, widths, line counts and heights,
// chunking, word widths and word wrap.
#include "render/TextLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/render/FontFixture.h"

namespace {

// Everything one layout run yields, with the vertices of all chunks joined: index 1024 is the
// first vertex of the second chunk.
struct ST_LAID_OUT {
  std::vector<unsigned> m_Chunks;  // vertices written per chunk
  std::vector<ST_TEXT_VERTEX> m_Vertices;
  float m_fWidth = 0, m_fHeight = 0;
  int m_nLines = 0;
};

// Lays a text out in chunks of at most 256 glyphs, asking for whole chunks until fewer are left. A
// text without glyphs never reaches Write and still reports 1 line with no width or height.
ST_LAID_OUT LayOut(const CGlyphTable& glyphs, const std::string& text, bool countAllLines) {
  ST_LAID_OUT out;
  CTextLayout layout(glyphs, text, countAllLines);
  // Blanks and line breaks make no quads and are not counted: "ab cd" has 4 glyphs, hence 16
  // vertices.
  std::size_t left = CTextLayout::CountGlyphs(text);
  while (left > 0) {
    const unsigned vertices = static_cast<unsigned>(4 * std::min<std::size_t>(left, 256));
    std::vector<ST_TEXT_VERTEX> chunk(vertices);
    const unsigned written = layout.Write(chunk.data(), vertices);
    EXPECT_EQ(written, vertices);
    out.m_Chunks.push_back(written);
    out.m_Vertices.insert(out.m_Vertices.end(), chunk.begin(), chunk.end());
    left -= vertices / 4;
  }
  // Read after the last Write, since the layout moves through the text as it writes.
  out.m_fWidth = layout.GetWidth();
  out.m_fHeight = layout.GetHeight();
  out.m_nLines = layout.GetLines();
  return out;
}

// Unlisted characters such as 'x' are 0.5 wide. The widths are exact binary fractions, so sums
// like 5.5 carry no rounding error and the wrap cases can test a limit that is met exactly.
const CGlyphTable kGlyphs = MakeGlyphs({{' ', 0.25f}, {'o', 0.5f}, {'n', 0.5f}, {'e', 0.5f}, {'t', 0.25f},
                                        {'w', 0.75f}, {'h', 0.5f}, {'r', 0.25f}});

}  // namespace

TEST(TextLayout, LinesWidthsAndHeights) {
  struct Case {
    const char* text;
    bool countAll;
    std::vector<unsigned> chunks;
    float width, height;
    int lines;
  };
  // Width is that of the widest line. Without countAll the height covers only the first line, so
  // "ab^cd" has height 1 but 2 lines; with it, lines up to the last glyph count, so "ab\n\ncd" has
  // height 3. A "\r\n" pair is one break, while '\r', '\n' and '^' each break alone.
  const Case cases[] = {
      {"ab cd", false, {16}, 2.25f, 1.0f, 1},
      {"ab\r\ncd", false, {16}, 1.0f, 1.0f, 2},
      {"ab^cd", false, {16}, 1.0f, 1.0f, 2},
      {"ab^cd", true, {16}, 1.0f, 2.0f, 2},
      {"ab\rcd", true, {16}, 1.0f, 2.0f, 2},
      {"ab\n\ncd", true, {16}, 1.0f, 3.0f, 3},
      {"ab\n", false, {8}, 1.0f, 1.0f, 1},  // breaks after the last glyph do not count
      {"ab\n\n\n", true, {8}, 1.0f, 1.0f, 1},
      {"\nab", false, {8}, 1.0f, 0.0f, 2},  // the first line holds no glyph
      {"\nab", true, {8}, 1.0f, 2.0f, 2},
      {"", false, {}, 0.0f, 0.0f, 1},
      {"  ^ \r\n", true, {}, 0.0f, 0.0f, 1},
  };
  const CGlyphTable glyphs = MakeGlyphs({{' ', 0.25f}});
  for (const Case& c : cases) {
    const ST_LAID_OUT out = LayOut(glyphs, c.text, c.countAll);
    EXPECT_EQ(out.m_Chunks, c.chunks) << c.text;
    EXPECT_FLOAT_EQ(out.m_fWidth, c.width) << c.text;
    EXPECT_FLOAT_EQ(out.m_fHeight, c.height) << c.text;
    EXPECT_EQ(out.m_nLines, c.lines) << c.text;
  }
}

TEST(TextLayout, QuadsCarryTheGlyphCorners) {
  const CGlyphTable glyphs = MakeGlyphs({{' ', 0.25f}});
  const ST_LAID_OUT out = LayOut(glyphs, "a\nb", false);
  ASSERT_EQ(out.m_Vertices.size(), 8u);
  // 'b' on the second line: bottom-left, top-left, bottom-right, top-right.
  const float xs[4] = {0, 0, 0.5f, 0.5f}, ys[4] = {2, 1, 2, 1};
  for (int k = 0; k < 4; ++k) {
    // The first four vertices belong to 'a', so the quad of 'b' starts at 4. Y grows downwards,
    // which puts the second line between 1 and 2.
    const ST_TEXT_VERTEX& v = out.m_Vertices[4 + k];
    EXPECT_FLOAT_EQ(v.x, xs[k]);
    EXPECT_FLOAT_EQ(v.y, ys[k]);
    EXPECT_FLOAT_EQ(v.z, 0.0f);
    EXPECT_FLOAT_EQ(v.u, glyphs['b'].m_fU[k]);
    EXPECT_FLOAT_EQ(v.v, glyphs['b'].m_fV[k]);
  }
}

TEST(TextLayout, LongTextsFillWholeChunksFirst) {
  const std::string text(300, 'x');
  const ST_LAID_OUT out = LayOut(kGlyphs, text, false);
  // 300 glyphs need 1200 vertices: 1024 in the first chunk and 176 in the second. Their last right
  // edge is at 300 * 0.5 = 150.
  EXPECT_EQ(out.m_Chunks, (std::vector<unsigned>{1024, 176}));
  EXPECT_FLOAT_EQ(out.m_Vertices.back().x, 150.0f);  // the last glyph's right edge
  // A chunk stops at its last vertex and the next one carries on from the same place.
  const std::string withBreaks = std::string(256, 'x') + "\n" + "yy";
  // The break comes right after the 256th glyph, so the first chunk ends before it and the second
  // must handle it before writing "yy". Its first vertex, a bottom-left corner, is then at x 0 and
  // y 2.
  const ST_LAID_OUT broken = LayOut(kGlyphs, withBreaks, true);
  EXPECT_EQ(broken.m_Chunks, (std::vector<unsigned>{1024, 8}));
  EXPECT_EQ(broken.m_nLines, 2);
  EXPECT_FLOAT_EQ(broken.m_Vertices[1024].x, 0.0f);
  EXPECT_FLOAT_EQ(broken.m_Vertices[1024].y, 2.0f);
}

TEST(TextLayout, WordWidthStopsAtControls) {
  struct Case {
    const char* text;
    std::size_t from;
    float scale, width;
  };
  // The third number scales the width: "two" from index 4 is 1.5 * 2 = 3. A blank, '^' or '\r'
  // ends the word, and a start at or past the end of the text gives 0.
  const Case cases[] = {{"one two", 0, 1, 1.5f}, {"one two", 4, 2, 3.0f}, {"one^two", 0, 1, 1.5f},
                        {"one\rtwo", 0, 1, 1.5f}, {"one", 3, 1, 0.0f},     {"one", 9, 1, 0.0f}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(CTextLayout::GetWordWidth(kGlyphs, c.text, c.from, c.scale), c.width) << c.text << c.from;
}

TEST(TextLayout, WordWrapBreaksBeforeTheWordThatReachesTheWidth) {
  // one = 1.5, two = 1.5, three = 2.0, blank 0.25: "one two" = 3.25, all three = 5.5.
  struct Case {
    const char* text;
    float scale, maxWidth;
    const char* wrapped;
    int lines;
  };
  // With a limit of 4, "one two" (3.25) fits, and adding a blank and "three" gives 5.5, so the
  // blank before "three" becomes the break. Scale 2 doubles the widths: 6.5 fits into 8, 11 does
  // not. A word wider than the limit stays whole, and no break is put before the first word.
  const Case cases[] = {
      {"one two three", 1, 4.0f, "one two\nthree", 2},
      {"one two three", 1, 6.0f, "one two three", 1},
      {"one two three", 1, 5.5f, "one two\nthree", 2},  // reaching the width breaks
      {"one two three", 1, 5.51f, "one two three", 1},
      {"one two three", 1, 1.0f, "one\ntwo\nthree", 3},
      {"one two three", 2, 8.0f, "one two\nthree", 2},
      {"one\r\ntwo three", 1, 100.0f, "one\r\ntwo three", 2},
      {"one^two\rthree", 1, 100.0f, "one^two\rthree", 3},
      {"", 1, 1.0f, "", 1},
  };
  for (const Case& c : cases) {
    // WordWrap changes the string in place, so each case works on its own copy; the returned count
    // includes breaks the text already had.
    std::string text = c.text;
    EXPECT_EQ(CTextLayout::WordWrap(kGlyphs, text, c.scale, c.maxWidth), c.lines) << c.text;
    EXPECT_EQ(text, c.wrapped) << c.text;
  }
}
