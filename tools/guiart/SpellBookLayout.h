#pragma once
// The demo spell book's geometry, shared by the pictures (masks, spell pictures) and the
// videos (book, icons, overlays) so that they fit the places of content/SpellIconPos.dat.
// Places are pixels from the book's top-left corner.
#include <cstdint>

namespace nSpellBookArt {

// The book video: both pages and the school tabs on the right edge.
constexpr int BOOK_W = 640;
constexpr int BOOK_H = 448;
constexpr int PAGE_FRAMES = 25;   // rest frames 0, 25, 50, 75
constexpr int BOOK_FRAMES = 76;
constexpr int LEFT_PAGE_X0 = 24, LEFT_PAGE_X1 = 312;
constexpr int RIGHT_PAGE_X0 = 328, RIGHT_PAGE_X1 = 608;
constexpr int PAGE_Y0 = 24, PAGE_Y1 = 424;
// Tabs: x from TAB_X0 to the book's edge, four of TAB_H pixels from TAB_Y0, TAB_STEP apart.
constexpr int TAB_X0 = 612, TAB_Y0 = 40, TAB_H = 70, TAB_STEP = 80;

// Icons: ICON x ICON pixels, ICON_FRAMES frames (the last is the resting look, the one
// before it the selected look).
constexpr int ICON = 64;
constexpr int ICON_FRAMES = 10;
// The icon places of slots 0..9 (levels in rows: 4, 3, 2 and 1 icons).
constexpr int ICON_X[10] = {32, 102, 172, 242, 67, 137, 207, 102, 172, 137};
constexpr int ICON_Y[10] = {40, 40, 40, 40, 130, 130, 130, 220, 220, 310};
// The spell picture and its two overlays, all at one place, PICTURE x PICTURE pixels.
constexpr int PICTURE_X = 376, PICTURE_Y = 40, PICTURE = 192;  // videos: widths of whole 32-pixel blocks
constexpr int OVERLAY_FRAMES = 20;

// Mask bytes.
constexpr std::uint8_t MASK_OUTSIDE = 0;
constexpr std::uint8_t MASK_BOOK = 20;  // the book, no control
constexpr std::uint8_t MASK_TAB0 = 30;  // + 10 * school index
constexpr std::uint8_t MASK_ICON0 = 110;  // + 10 * slot
constexpr std::uint8_t MASK_PICTURE = 210;

// School index 0..3 (fire, water, air, earth): its file-name prefix and colour.
constexpr const char* SCHOOL_NAME[4] = {"fire", "water", "air", "earth"};
constexpr std::uint32_t SCHOOL_COLOUR[4] = {0xC83020, 0x2860C8, 0xA0D8F0, 0x409030};

// The spells of the demo content's book (content/Spells.lua): school index and slot.
struct ST_BOOK_SPELL {
  int school;
  int slot;
};
constexpr ST_BOOK_SPELL BOOK_SPELLS[] = {{0, 0}, {0, 3}, {1, 2}, {1, 9}, {2, 2}, {2, 4}, {2, 6}};

}  // namespace nSpellBookArt
