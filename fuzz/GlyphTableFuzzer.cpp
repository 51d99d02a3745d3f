// Fuzzes the font glyph table (".dat") reader and the layout that trusts it: a file of the
// wrong size or with numbers that are not finite must end in CGameException; an accepted
// table must lay out and word-wrap text of every character code within its chunks.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/GameException.h"
#include "render/GlyphTable.h"
#include "render/TextLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CGlyphTable glyphs;
  try {
    glyphs.Parse(data, size, "fuzz.dat");
  } catch (const CGameException&) {
    return 0;
  }
  std::string text;
  for (unsigned code = 0; code < 256; ++code) text.push_back(static_cast<char>(code));
  text += " two words\r\nand^more";
  const std::size_t glyphCount = CTextLayout::CountGlyphs(text);
  CTextLayout layout(glyphs, text, true);
  std::vector<ST_TEXT_VERTEX> chunk(1024);
  std::size_t written = 0;
  while (written < 4 * glyphCount) {
    const unsigned n = layout.Write(chunk.data(), 1024);
    if (n == 0 || n % 4 != 0) std::abort();
    written += n;
  }
  if (written != 4 * glyphCount || layout.GetLines() < 1) std::abort();
  std::string wrapped = text;
  const int lines = CTextLayout::WordWrap(glyphs, wrapped, 1.0f, 2.0f);
  if (lines < 1 || wrapped.size() != text.size()) std::abort();
  return 0;
}
