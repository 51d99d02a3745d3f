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

// Slot 1 under the first button, slot 2 under the second, slot 3 under the close button, 0
// elsewhere.
CCanvas LegendMask() {
  CCanvas canvas(LEGEND_WIDTH, LEGEND_HEIGHT, 0xFF000000u);
  for (int slot = 1; slot <= 2; ++slot) {
    const int top = LEGEND_BUTTON_TOP + (slot - 1) * LEGEND_BUTTON_STEP;
    canvas.FillRect(LEGEND_BUTTON_LEFT, top, LEGEND_BUTTON_LEFT + LEGEND_BUTTON_WIDTH, top + LEGEND_BUTTON_HEIGHT,
                    0xFF000000u | (static_cast<std::uint32_t>(slot) << 8));
  }
  canvas.FillRect(LEGEND_CLOSE_LEFT, LEGEND_CLOSE_TOP, LEGEND_CLOSE_LEFT + LEGEND_CLOSE_SIZE,
                  LEGEND_CLOSE_TOP + LEGEND_CLOSE_SIZE, 0xFF000000u | (3u << 8));
  return canvas;
}

// The legend's close button: a small red plate with a light cross, opaque all over (the
// alpha button is hit wherever its picture is not clear).
CCanvas LegendClose() {
  CCanvas canvas(LEGEND_CLOSE_SIZE, LEGEND_CLOSE_SIZE, 0);
  canvas.VerticalGradient(0, 0, LEGEND_CLOSE_SIZE, LEGEND_CLOSE_SIZE, 0xFFA03020u, 0xFF501008u);
  canvas.Bevel(0, 0, LEGEND_CLOSE_SIZE, LEGEND_CLOSE_SIZE, 2, 0xFFF0C080u, 0xFF200804u);
  for (int i = 6; i < LEGEND_CLOSE_SIZE - 6; ++i)
    for (int d = 0; d < 2; ++d) {
      canvas.Set(i + d, i, 0xFFF8E8C8u);
      canvas.Set(LEGEND_CLOSE_SIZE - 1 - i - d, i, 0xFFF8E8C8u);
    }
  return canvas;
}

// The marks of the map screen and its legend: a town's gold square, the hero's white disc
// and an enemy army's red disc, each with a dark edge that shows on any ground.
CCanvas MapMark(bool square, std::uint32_t colour) {
  constexpr float centre = MAP_MARK_SIZE / 2.0f;
  CCanvas canvas(MAP_MARK_SIZE, MAP_MARK_SIZE, 0);
  if (square) {
    canvas.FillRect(1, 1, MAP_MARK_SIZE - 1, MAP_MARK_SIZE - 1, 0xFF201008u);
    canvas.FillRect(3, 3, MAP_MARK_SIZE - 3, MAP_MARK_SIZE - 3, colour);
  } else {
    canvas.Disc(centre, centre, centre - 1.0f, 0xFF201008u);
    canvas.Disc(centre, centre, centre - 3.0f, colour);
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
      {"scrLegendClose.tga", LegendClose().Tga()},
      {"mapMarkTown.tga", MapMark(true, MAP_MARK_TOWN).Tga()},
      {"mapMarkHero.tga", MapMark(false, MAP_MARK_HERO).Tga()},
      {"mapMarkArmy.tga", MapMark(false, MAP_MARK_ARMY).Tga()},
  };
}
