#include "tools/guiart/SpellBookPictures.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "tools/guiart/Canvas.h"
#include "tools/guiart/SpellBookLayout.h"

using namespace nSpellBookArt;

namespace {

const char* const MASK_NAMES[4] = {"maskSelectPage1Fire.bmp", "maskSelectPage2Water.bmp", "maskSelectPage3Air.bmp",
                                   "maskSelectPage4Earth.bmp"};

// A mask byte as the colour the game reads it from (the green channel).
std::uint32_t MaskColour(std::uint8_t byte) { return 0xFF000000u | (std::uint32_t{byte} << 8); }

// The mask of a page: the book, the tabs of the other schools (the open page's tab is
// book), every icon place and the picture place.
ST_GUI_FILE PageMask(int page) {
  CCanvas mask(BOOK_W, BOOK_H, MaskColour(MASK_BOOK));
  for (int school = 0; school < 4; ++school) {
    if (school == page) continue;
    const int y0 = TAB_Y0 + school * TAB_STEP;
    mask.FillRect(TAB_X0, y0, BOOK_W, y0 + TAB_H, MaskColour(static_cast<std::uint8_t>(MASK_TAB0 + 10 * school)));
  }
  for (int slot = 0; slot < 10; ++slot)
    mask.FillRect(ICON_X[slot], ICON_Y[slot], ICON_X[slot] + ICON, ICON_Y[slot] + ICON,
                  MaskColour(static_cast<std::uint8_t>(MASK_ICON0 + 10 * slot)));
  mask.FillRect(PICTURE_X, PICTURE_Y, PICTURE_X + PICTURE, PICTURE_Y + PICTURE, MaskColour(MASK_PICTURE));
  return {MASK_NAMES[page], mask.Bmp24()};
}

// A spell's large picture: the school's colour in a framed field, a rune of rings and a
// diamond whose shape follows the slot.
ST_GUI_FILE SpellPicture(int school, int slot) {
  const std::uint32_t colour = 0xFF000000u | SCHOOL_COLOUR[school];
  CCanvas picture(PICTURE, PICTURE, 0xFF000000u);
  picture.VerticalGradient(0, 0, PICTURE, PICTURE, CCanvas::Mix(colour, 0xFFFFFFFFu, 0.3f),
                           CCanvas::Mix(colour, 0xFF000000u, 0.6f));
  picture.Frame(0, 0, PICTURE, PICTURE, 6, 0xFFD8C080u);
  const float c = PICTURE * 0.5f;
  picture.Ring(c, c, 50.0f, 58.0f, 0xFFF0E0B0u);
  picture.Diamond(c, c, 20.0f + 4.0f * static_cast<float>(slot), 44.0f - 2.0f * static_cast<float>(slot), 0xFFFFFFFFu);
  picture.Disc(c, c, 10.0f, colour);
  char name[32];
  std::snprintf(name, sizeof name, "%s%02d.tga", SCHOOL_NAME[school], slot + 1);
  return {name, picture.Tga()};
}

}  // namespace

std::vector<ST_GUI_FILE> MakeSpellBookPictures() {
  std::vector<ST_GUI_FILE> files;
  for (int page = 0; page < 4; ++page) files.push_back(PageMask(page));
  for (const ST_BOOK_SPELL& spell : BOOK_SPELLS) files.push_back(SpellPicture(spell.school, spell.slot));
  return files;
}
