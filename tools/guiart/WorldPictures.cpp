#include "tools/guiart/WorldPictures.h"

#include <string>

#include "tools/guiart/Canvas.h"
#include "tools/guiart/WorldArtLayout.h"

using namespace nWorldArt;

namespace {

constexpr std::uint32_t CLEAR = 0x00000000u;
constexpr int BACK_WIDTH = 128;
constexpr int BACK_HEIGHT = 96;

CCanvas LoadBackground(const ST_CLASS_COLOURS& colours) {
  CCanvas c(BACK_WIDTH, BACK_HEIGHT);
  c.VerticalGradient(0, 0, BACK_WIDTH, BACK_HEIGHT, colours.backTop, colours.backBottom);
  // A faint emblem of the class colour in the middle.
  c.Diamond(BACK_WIDTH / 2.0f, BACK_HEIGHT / 2.0f, 20, 28, CCanvas::Mix(colours.backTop, colours.bar, 0.35f));
  return c;
}

// The bar's outline: opaque inside, a clear pixel at each end.
CCanvas LoadAlpha() {
  CCanvas c(BAR_WIDTH, BAR_BAND_HEIGHT, CLEAR);
  c.FillRect(1, 0, BAR_WIDTH - 1, BAR_BAND_HEIGHT, 0xFFFFFFFFu);
  return c;
}

CCanvas LoadBar(const ST_CLASS_COLOURS& colours) {
  CCanvas c(BAR_WIDTH, BAR_BANDS * BAR_BAND_HEIGHT, BAR_EMPTY);
  for (int band = 0; band < BAR_BANDS; ++band) {
    const int filled = band >= BAR_FULL_STEP ? BAR_WIDTH : BAR_WIDTH * band / BAR_FULL_STEP;
    const int top = band * BAR_BAND_HEIGHT;
    c.FillRect(0, top, filled, top + BAR_BAND_HEIGHT, colours.bar);
  }
  return c;
}

CCanvas Dial() {
  const float centre = DIAL_SIZE / 2.0f;
  CCanvas c(DIAL_SIZE, DIAL_SIZE, CLEAR);
  c.Disc(centre, centre, centre - 1, 0xFFB08A3Cu);
  c.Disc(centre, centre, centre - 4, DIAL_FACE);
  c.Triangle(centre, 5, centre - 6, centre + 6, centre - 4, DIAL_NORTH);
  c.Triangle(centre, DIAL_SIZE - 5.0f, centre - 4, centre + 4, centre + 6, 0xFFD0D0D0u);
  return c;
}

CCanvas Needle() {
  CCanvas c(NEEDLE_WIDTH, NEEDLE_HEIGHT, CLEAR);
  c.FillRect(NEEDLE_WIDTH / 2 - 1, 6, NEEDLE_WIDTH / 2 + 1, NEEDLE_HEIGHT - 6, 0xFFF0C860u);
  c.Disc(NEEDLE_WIDTH / 2.0f, NEEDLE_HEIGHT / 2.0f, 3, 0xFFF0C860u);
  return c;
}

// The heads-up display's round icons: a bronze rim around a face with a sign on it.
CCanvas HudIcon(std::uint32_t face, int sign) {
  constexpr int size = HUD_ICON_SIZE;
  constexpr float centre = size / 2.0f;
  CCanvas c(size, size, CLEAR);
  c.Disc(centre, centre, centre - 1, 0xFFB08A3Cu);
  c.Disc(centre, centre, centre - 4, face);
  const std::uint32_t ink = 0xFFF0E6C8u;
  switch (sign) {
    case 0:  // spell book: a closed book
      c.FillRect(15, 13, 33, 35, ink);
      c.FillRect(17, 15, 19, 33, face);
      break;
    case 1:  // map: a compass rose
      c.Diamond(centre, centre, 4, 14, ink);
      c.Diamond(centre, centre, 14, 4, ink);
      break;
    case 2:  // army: a banner on its pole
      c.FillRect(15, 10, 18, 38, ink);
      c.Triangle(18, 12, 18, 34, 26, ink);
      break;
    case 3:  // inventory: a bag
      c.Disc(centre, 28, 10, ink);
      c.FillRect(20, 12, 28, 20, ink);
      break;
    default:  // notes: lines on a page
      c.FillRect(14, 11, 34, 37, ink);
      for (int y = 16; y < 34; y += 5) c.FillRect(17, y, 31, y + 2, face);
      break;
  }
  return c;
}

CCanvas DialogBack() {
  CCanvas c(DIALOG_WIDTH, DIALOG_HEIGHT);
  c.VerticalGradient(0, 0, DIALOG_WIDTH, DIALOG_HEIGHT, 0xF0302418u, 0xF0181008u);
  c.Frame(0, 0, DIALOG_WIDTH, DIALOG_HEIGHT, 2, 0xFFB08A3Cu);
  return c;
}

// The sign over a person who has something to say: a gold "!" with a dark rim on clear
// ground, its foot at the bottom edge (the sign stands on the figure's head).
CCanvas NpcSign() {
  constexpr int SIZE = 64;
  constexpr std::uint32_t RIM = 0xFF3A2808u;
  constexpr std::uint32_t GOLD = 0xFFF0C020u;
  CCanvas c(SIZE, SIZE, CLEAR);
  c.FillRect(25, 4, 39, 44, RIM);
  c.FillRect(28, 7, 36, 41, GOLD);
  c.Disc(32.0f, 54.0f, 7.5f, RIM);
  c.Disc(32.0f, 54.0f, 4.5f, GOLD);
  return c;
}

}  // namespace

std::vector<ST_GUI_FILE> MakeWorldPictures() {
  std::vector<ST_GUI_FILE> files;
  for (const ST_CLASS_COLOURS& colours : CLASS_COLOURS) {
    const std::string name = colours.name;
    files.push_back({"load" + name + "Bgnd.tga", LoadBackground(colours).Tga()});
    files.push_back({"load" + name + "Alpha.tga", LoadAlpha().Tga()});
    files.push_back({"load" + name + "Bar.tga", LoadBar(colours).Tga()});
  }
  const char* hudNames[] = {"hudSpellBook.tga", "hudMap.tga", "hudArmy.tga", "hudInventory.tga", "hudNotes.tga"};
  const std::uint32_t hudFaces[] = {0xFF3A2466u, 0xFF24503Au, 0xFF6A2020u, 0xFF5A4420u, 0xFF303C50u};
  for (int i = 0; i < 5; ++i) files.push_back({hudNames[i], HudIcon(hudFaces[i], i).Tga()});
  files.push_back({"compassDial.tga", Dial().Tga()});
  files.push_back({"compassNeedle.tga", Needle().Tga()});
  files.push_back({"bgndDialog.tga", DialogBack().Tga()});
  files.push_back({"!npc.dds", NpcSign().Dds()});
  return files;
}
