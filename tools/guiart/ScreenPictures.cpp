#include "tools/guiart/ScreenPictures.h"

#include <cstdint>

#include "tools/guiart/Canvas.h"

namespace {

// A dark panel with a bevelled gold frame.
CCanvas Panel(int width, int height, std::uint32_t top, std::uint32_t bottom) {
  CCanvas canvas(width, height, 0);
  canvas.VerticalGradient(0, 0, width, height, top, bottom);
  canvas.Bevel(0, 0, width, height, 3, 0xFFE0C070u, 0xFF604010u);
  canvas.Frame(8, 8, width - 8, height - 8, 1, 0xFFB09040u);
  return canvas;
}

CCanvas LegendButton() {
  CCanvas canvas(LEGEND_BUTTON_WIDTH, LEGEND_BUTTON_HEIGHT, 0);
  canvas.VerticalGradient(0, 0, LEGEND_BUTTON_WIDTH, LEGEND_BUTTON_HEIGHT, 0xFF806030u, 0xFF402810u);
  canvas.Bevel(0, 0, LEGEND_BUTTON_WIDTH, LEGEND_BUTTON_HEIGHT, 2, 0xFFF0D890u, 0xFF201004u);
  return canvas;
}

// Slot 1 under the first button, slot 2 under the second, 0 elsewhere.
CCanvas LegendMask() {
  CCanvas canvas(LEGEND_WIDTH, LEGEND_HEIGHT, 0xFF000000u);
  for (int slot = 1; slot <= 2; ++slot) {
    const int top = LEGEND_BUTTON_TOP + (slot - 1) * LEGEND_BUTTON_STEP;
    canvas.FillRect(LEGEND_BUTTON_LEFT, top, LEGEND_BUTTON_LEFT + LEGEND_BUTTON_WIDTH, top + LEGEND_BUTTON_HEIGHT,
                    0xFF000000u | (static_cast<std::uint32_t>(slot) << 8));
  }
  return canvas;
}

}  // namespace

std::vector<ST_GUI_FILE> MakeScreenPictures() {
  return {
      // Opaque: the window it opens over must not show through its lines.
      {"scrVictoryBgnd.tga", Panel(480, 360, 0xFF182030u, 0xFF080C18u).Tga()},
      {"scrLegendBgnd.tga", Panel(LEGEND_WIDTH, LEGEND_HEIGHT, 0xF0203018u, 0xF0081008u).Tga()},
      {"scrLegendButton.tga", LegendButton().Tga()},
      {"scrLegendMask.bmp", LegendMask().Bmp24()},
  };
}
