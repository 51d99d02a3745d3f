#pragma once
// What the world map's art looks like where other code relies on it: the loading bar's strip
// (one band per progress step) and colours per hero class, the compass pictures and the
// heads-up icons' and the dialog picture's proportions.
#include <cstdint>

namespace nWorldArt {

// The bar's picture: BAR_BANDS bands of BAR_BAND_HEIGHT rows; band k shows the bar filled to
// k / BAR_FULL_STEP of its width (full from that step on).
constexpr int BAR_WIDTH = 128;
constexpr int BAR_BAND_HEIGHT = 8;
constexpr int BAR_BANDS = 32;
constexpr int BAR_FULL_STEP = 16;
// The part of the bar not yet filled.
constexpr std::uint32_t BAR_EMPTY = 0xFF181818u;

struct ST_CLASS_COLOURS {
  const char* name;           // the file names' class part
  std::uint32_t backTop;      // the background's gradient
  std::uint32_t backBottom;
  std::uint32_t bar;          // the filled part of the bar
};
// Warrior, mage, valkyrie: the hero types 0 to 2.
constexpr ST_CLASS_COLOURS CLASS_COLOURS[] = {
    {"Warrior", 0xFF502018u, 0xFF180808u, 0xFFE04020u},
    {"Mage", 0xFF182850u, 0xFF080818u, 0xFF3070F0u},
    {"Valkyr", 0xFF284030u, 0xFF081810u, 0xFFD0E0E8u},
};

// The compass: a dial with a red north mark at its top and a thin golden needle.
constexpr int DIAL_SIZE = 64;
constexpr std::uint32_t DIAL_FACE = 0xFF303840u;
constexpr std::uint32_t DIAL_NORTH = 0xFFE02020u;
constexpr int NEEDLE_WIDTH = 8;
constexpr int NEEDLE_HEIGHT = 64;

// The heads-up display's five icons (spell book, map, army, inventory, notes).
constexpr int HUD_ICON_SIZE = 48;

// The dialog picture: four times as wide as high.
constexpr int DIALOG_WIDTH = 256;
constexpr int DIALOG_HEIGHT = 64;

}  // namespace nWorldArt
