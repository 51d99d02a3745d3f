#pragma once
// What the interface art looks like where other code relies on it: the files' names and
// sizes, the colours of the button faces (so a reader of the screen can tell the pictures
// apart) and the regions of the mask bitmap (so a hit test can be checked point by point).
#include <cstdint>

namespace nGuiArt {

// The push button: a bevelled bar whose face runs from the top colour to the bottom one.
constexpr int BUTTON_WIDTH = 120;
constexpr int BUTTON_HEIGHT = 32;
constexpr std::uint32_t BUTTON_TOP = 0xFF5078B0u;  // steel blue
constexpr std::uint32_t BUTTON_BOTTOM = 0xFF24406Cu;
constexpr std::uint32_t HOVER_TOP = 0xFFF0C860u;  // gold
constexpr std::uint32_t HOVER_BOTTOM = 0xFFB07C1Cu;
constexpr std::uint32_t DISABLED_TOP = 0xFF8A8A8Au;
constexpr std::uint32_t DISABLED_BOTTOM = 0xFF5A5A5Au;

// The inventory slot and its parts.
constexpr int SLOT_SIZE = 48;
constexpr int ITEM_SIZE = 40;

// The mask: each region is one index in the green channel; everything else is 0.
constexpr int MASK_WIDTH = 160;
constexpr int MASK_HEIGHT = 96;
struct ST_MASK_REGION {
  int index;     // the green value of its pixels
  int x, y;      // a point well inside it
};
// A disc, a bar and a triangle, left to right.
constexpr int MASK_DISC_X = 30, MASK_DISC_Y = 48, MASK_DISC_RADIUS = 24;
constexpr int MASK_BAR_LEFT = 64, MASK_BAR_TOP = 16, MASK_BAR_RIGHT = 96, MASK_BAR_BOTTOM = 80;
constexpr int MASK_TRIANGLE_LEFT = 106, MASK_TRIANGLE_RIGHT = 154, MASK_TRIANGLE_TOP = 12,
              MASK_TRIANGLE_BOTTOM = 84;
constexpr ST_MASK_REGION MASK_REGIONS[] = {{1, 30, 48}, {2, 80, 48}, {3, 130, 70}};
// A point of the mask outside every region.
constexpr int MASK_EMPTY_X = 4, MASK_EMPTY_Y = 4;

}  // namespace nGuiArt
