#include "tools/guiart/GuiPictures.h"

#include "tools/guiart/Canvas.h"
#include "tools/guiart/GuiArtLayout.h"

using namespace nGuiArt;

namespace {

constexpr std::uint32_t CLEAR = 0x00000000u;
constexpr std::uint32_t OUTLINE = 0xFF101820u;
constexpr std::uint32_t LIGHT_EDGE = 0x60FFFFFFu;
constexpr std::uint32_t DARK_EDGE = 0x80000000u;
constexpr std::uint32_t GOLD = 0xFFE8B840u;

// A bevelled bar with a dark outline.
CCanvas PushButton(std::uint32_t top, std::uint32_t bottom) {
  CCanvas c(BUTTON_WIDTH, BUTTON_HEIGHT);
  c.VerticalGradient(0, 0, BUTTON_WIDTH, BUTTON_HEIGHT, top, bottom);
  c.Bevel(1, 1, BUTTON_WIDTH - 1, BUTTON_HEIGHT - 1, 2, CCanvas::Mix(top, 0xFFFFFFFFu, 0.45f),
          CCanvas::Mix(bottom, 0xFF000000u, 0.45f));
  c.Frame(0, 0, BUTTON_WIDTH, BUTTON_HEIGHT, 1, OUTLINE);
  return c;
}

// A round button: a shaded disc on a clear square, with a rim of the given colour.
CCanvas RoundButton(std::uint32_t face, std::uint32_t rim) {
  CCanvas c(48, 48, CLEAR);
  c.Disc(24, 24, 22, rim);
  c.Disc(24, 24, 19, face);
  c.Disc(19, 18, 7, CCanvas::Mix(face, 0xFFFFFFFFu, 0.35f));
  return c;
}

// A cut gem: a diamond, its upper half lighter; the glow adds a bright outline.
CCanvas Gem(std::uint32_t colour, bool glow) {
  CCanvas c(48, 48, CLEAR);
  if (glow) c.Diamond(24, 24, 23, 23, 0xFFFFF4B0u);
  c.Diamond(24, 24, 20, 20, colour);
  c.Triangle(24, 4, 10, 38, 24, CCanvas::Mix(colour, 0xFFFFFFFFu, 0.3f));
  return c;
}

// Opaque, its bevel too: a window opened over another screen (the main menu's buttons, the
// game menu, the map) shows nothing of it through its back or its edges.
CCanvas Window() {
  constexpr std::uint32_t top = 0xFF283850u, bottom = 0xFF141C28u;
  CCanvas c(128, 128);
  c.VerticalGradient(0, 0, 128, 128, top, bottom);
  c.Frame(0, 0, 128, 128, 2, 0xFF0A0E14u);
  c.Frame(2, 2, 126, 126, 2, 0xFFB08A3Cu);
  // The edges' light and shade laid over the back, as the translucent edges of the other
  // pictures show it.
  c.Bevel(4, 4, 124, 124, 1, CCanvas::Mix(top, 0xFFFFFFFFu, (LIGHT_EDGE >> 24) / 255.0f),
          CCanvas::Mix(bottom, 0xFF000000u, (DARK_EDGE >> 24) / 255.0f));
  return c;
}

CCanvas ToolTipBack() {
  CCanvas c(64, 32, 0xD8101418u);
  c.Frame(0, 0, 64, 32, 1, 0xFFC8B070u);
  return c;
}

CCanvas Slot() {
  CCanvas c(SLOT_SIZE, SLOT_SIZE);
  c.VerticalGradient(0, 0, SLOT_SIZE, SLOT_SIZE, 0xFF1A1E24u, 0xFF2C323Cu);
  c.Bevel(0, 0, SLOT_SIZE, SLOT_SIZE, 2, DARK_EDGE | 0xFF000000u, 0xFF5A6270u);  // sunken
  return c;
}

CCanvas SelectionFrame() {
  CCanvas c(SLOT_SIZE + 4, SLOT_SIZE + 4, CLEAR);
  c.Frame(0, 0, SLOT_SIZE + 4, SLOT_SIZE + 4, 3, GOLD);
  return c;
}

CCanvas ItemPlace() {
  CCanvas c(ITEM_SIZE, ITEM_SIZE, CLEAR);
  const std::uint32_t faint = 0x40C0C8D0u;
  c.FillRect(18, 8, 22, 32, faint);
  c.FillRect(8, 18, 32, 22, faint);
  return c;
}

CCanvas Sword() {
  CCanvas c(ITEM_SIZE, ITEM_SIZE, CLEAR);
  c.Triangle(20, 2, 16, 24, 8, 0xFFE0E4EAu);  // point
  c.FillRect(16, 8, 24, 26, 0xFFC0C8D2u);     // blade
  c.FillRect(19, 8, 21, 26, 0xFFF4F8FFu);     // edge light
  c.FillRect(10, 26, 30, 29, GOLD);           // guard
  c.FillRect(18, 29, 22, 36, 0xFF6A4426u);    // grip
  c.Disc(20, 37.5f, 2.5f, GOLD);
  return c;
}

// A heater shield: straight sides above, a point below; a blue field inside a brass rim.
CCanvas Shield() {
  CCanvas c(ITEM_SIZE, ITEM_SIZE, CLEAR);
  auto shape = [&c](float inset, std::uint32_t colour) {
    for (int y = 0; y < ITEM_SIZE; ++y)
      for (int x = 0; x < ITEM_SIZE; ++x) {
        const float px = x + 0.5f, py = y + 0.5f;
        const float t = (py - 19.0f) / (17.0f - inset);
        const float half = (14.0f - inset) * (t < 0.0f ? 1.0f : 1.0f - t);
        if (py >= 4.0f + inset && t <= 1.0f && px >= 20.0f - half && px <= 20.0f + half) c.Set(x, y, colour);
      }
  };
  shape(0.0f, 0xFFB8A060u);
  shape(3.0f, 0xFF2848B0u);
  c.FillRect(18, 7, 22, 32, GOLD);
  return c;
}

CCanvas Ring() {
  CCanvas c(ITEM_SIZE, ITEM_SIZE, CLEAR);
  c.Ring(20, 24, 8, 13, GOLD);
  c.Diamond(20, 10, 6, 6, 0xFFD02838u);
  return c;
}

CCanvas UnitBack() {
  CCanvas c(64, 80);
  c.VerticalGradient(0, 0, 64, 80, 0xFF3A4A30u, 0xFF1C2418u);
  c.Frame(0, 0, 64, 80, 2, 0xFF8A7A4Au);
  c.Bevel(2, 2, 62, 78, 1, LIGHT_EDGE, DARK_EDGE);
  return c;
}

// The mask: the index of each region in the green channel, red and blue varying so that only
// green counts.
CCanvas Mask() {
  CCanvas c(MASK_WIDTH, MASK_HEIGHT);
  for (int y = 0; y < MASK_HEIGHT; ++y)
    for (int x = 0; x < MASK_WIDTH; ++x) c.Set(x, y, 0xFF000000u | ((x * 3u & 0xFFu) << 16) | (y * 5u & 0xFFu));
  auto paint = [&c](int index, auto inside) {
    for (int y = 0; y < MASK_HEIGHT; ++y)
      for (int x = 0; x < MASK_WIDTH; ++x)
        if (inside(x + 0.5f, y + 0.5f))
          c.Set(x, y, (c.Get(x, y) & 0xFFFF00FFu) | (static_cast<std::uint32_t>(index) << 8));
  };
  paint(1, [](float x, float y) {
    const float dx = x - MASK_DISC_X, dy = y - MASK_DISC_Y;
    return dx * dx + dy * dy <= float(MASK_DISC_RADIUS * MASK_DISC_RADIUS);
  });
  paint(2, [](float x, float y) {
    return x >= MASK_BAR_LEFT && x < MASK_BAR_RIGHT && y >= MASK_BAR_TOP && y < MASK_BAR_BOTTOM;
  });
  paint(3, [](float x, float y) {
    if (y < MASK_TRIANGLE_TOP || y > MASK_TRIANGLE_BOTTOM) return false;
    const float t = (y - MASK_TRIANGLE_TOP) / float(MASK_TRIANGLE_BOTTOM - MASK_TRIANGLE_TOP);
    const float apex = 0.5f * (MASK_TRIANGLE_LEFT + MASK_TRIANGLE_RIGHT);
    return x >= apex + (MASK_TRIANGLE_LEFT - apex) * t && x <= apex + (MASK_TRIANGLE_RIGHT - apex) * t;
  });
  return c;
}

}  // namespace

std::vector<ST_GUI_FILE> MakeGuiPictures() {
  return {
      {"guiButton.tga", PushButton(BUTTON_TOP, BUTTON_BOTTOM).Tga()},
      {"guiButtonHover.tga", PushButton(HOVER_TOP, HOVER_BOTTOM).Tga()},
      {"guiButtonDisabled.tga", PushButton(DISABLED_TOP, DISABLED_BOTTOM).Tga()},
      {"guiRound.tga", RoundButton(0xFF2E7A3Cu, 0xFF14301Au).Tga()},
      {"guiRoundContour.tga", RoundButton(0xFF3EA050u, 0xFFF0E080u).Tga()},
      {"guiGem.tga", Gem(0xFF7A2EB0u, false).Tga()},
      {"guiGemGlow.tga", Gem(0xFF9A4ED0u, true).Tga()},
      {"guiWindow.tga", Window().Tga()},
      {"guiTooltip.tga", ToolTipBack().Tga()},
      {"guiSlot.tga", Slot().Tga()},
      {"guiSelect.tga", SelectionFrame().Tga()},
      {"guiItemPlace.tga", ItemPlace().Tga()},
      {"guiItemSword.tga", Sword().Tga()},
      {"guiItemShield.tga", Shield().Tga()},
      {"guiItemRing.tga", Ring().Tga()},
      {"guiUnitBack.tga", UnitBack().Tga()},
      // The picture an empty inventory slot keeps (hidden) for its item.
      {"ground01.dds", CCanvas(4, 4, CLEAR).Dds()},
      {"guiMask.bmp", Mask().Bmp24()},
  };
}
