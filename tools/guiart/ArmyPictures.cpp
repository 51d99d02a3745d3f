#include "tools/guiart/ArmyPictures.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "tools/guiart/Canvas.h"

namespace {

// The places of the army pyramid on the 800 x 600 layout: the table's point, 10 pixels
// below and right of the picture's corner, and the selection level (1 bottom row .. 5 top).
struct ST_PLACE {
  int x, y, level;
};
constexpr ST_PLACE PLACES[11] = {{52, 496, 1}, {140, 496, 1}, {228, 496, 1}, {316, 496, 1}, {84, 392, 2}, {180, 392, 2},
                                 {276, 392, 2}, {124, 280, 3}, {228, 280, 3}, {172, 160, 4}, {164, 16, 5}};
// The side of a level's selection frame: each row is a little larger than the one below.
constexpr int LEVEL_SIZE[6] = {0, 80, 88, 96, 104, 112};
constexpr const char* RANK_NAMES[10] = {"0Soldier", "1Sergeant", "2Lieutenant", "3Captain", "4Colonel",
                                        "5General", "6Marshal",  "7Lord",        "8King",    "9Imperor"};
constexpr unsigned ACCESS[10] = {0x0001, 0x0013, 0x0093, 0x0097, 0x00B7, 0x02B7, 0x02BF, 0x02FF, 0x03FF, 0x07FF};
constexpr int HERO_PLACE[10] = {0, 4, 7, 7, 7, 9, 9, 9, 9, 10};

// The rank pictures stand at (32, 0) on the layout and cover the pyramid.
constexpr int PYRAMID_X = 32;
constexpr int PYRAMID_W = 384;
constexpr int PYRAMID_H = 600;

// A mask byte is the pixel's green channel.
std::uint32_t MaskColour(int byte) { return static_cast<std::uint32_t>(byte) << 8; }

void PlaceCorner(int k, int& x, int& y, int& size) {
  size = LEVEL_SIZE[PLACES[k].level];
  x = PLACES[k].x - 10;
  y = PLACES[k].y - 10;
}

// A straight line `width` pixels thick, drawn as discs along it.
void Line(CCanvas& c, float x0, float y0, float x1, float y1, float width, std::uint32_t colour) {
  const float length = std::hypot(x1 - x0, y1 - y0);
  const int steps = static_cast<int>(length) + 1;
  for (int i = 0; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    c.Disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width * 0.5f, colour);
  }
}

// A shield-shaped place: a rounded plate with a rim.
void Plate(CCanvas& c, int x, int y, int size, std::uint32_t rim, std::uint32_t face) {
  c.FillRect(x + 4, y + 4, x + size - 4, y + size - 4, rim);
  c.VerticalGradient(x + 8, y + 8, x + size - 8, y + size - 8, face, CCanvas::Mix(face, 0xFF000000u, 0.4f));
}

std::string Mask() {
  CCanvas c(800, 600, MaskColour(0));
  for (int k = 0; k < 11; ++k) {
    int x = 0, y = 0, size = 0;
    PlaceCorner(k, x, y, size);
    c.FillRect(x, y, x + size, y + size, MaskColour(110 + 10 * k));
  }
  c.FillRect(692, 420, 692 + 96, 420 + 48, MaskColour(50));
  c.FillRect(692, 496, 692 + 96, 496 + 48, MaskColour(60));
  return c.Bmp24();
}

CCanvas SelectionFrame(int level) {
  const int size = LEVEL_SIZE[level];
  CCanvas c(size, size, 0);
  c.Frame(0, 0, size, size, 4, 0xFFF0D060u);
  c.Frame(4, 4, size - 4, size - 4, 2, 0x80F0D060u);
  return c;
}

// A soldier's figure: head, body, shield; `stripes` rank marks on the chest.
CCanvas Figure(int width, int height, std::uint32_t body, int stripes) {
  CCanvas c(width, height, 0);
  const float cx = static_cast<float>(width) * 0.5f;
  const float h = static_cast<float>(height);
  c.Disc(cx, h * 0.18f, h * 0.11f, 0xFFE0B090u);
  c.Triangle(cx, h * 0.28f, cx - h * 0.22f, cx + h * 0.22f, h * 0.95f, body);
  c.Diamond(cx - h * 0.2f, h * 0.55f, h * 0.09f, h * 0.14f, 0xFF909088u);
  for (int s = 0; s < stripes; ++s) {
    const int y = static_cast<int>(h * 0.45f) + s * 4;
    c.FillRect(static_cast<int>(cx) - 8, y, static_cast<int>(cx) + 8, y + 2, 0xFFD8B040u);
  }
  return c;
}

CCanvas Pyramid(unsigned open, std::uint32_t rim, std::uint32_t face) {
  CCanvas c(PYRAMID_W, PYRAMID_H, 0);
  for (int k = 0; k < 11; ++k) {
    if ((open >> k & 1u) == 0) continue;
    int x = 0, y = 0, size = 0;
    PlaceCorner(k, x, y, size);
    Plate(c, x - PYRAMID_X, y, size, rim, face);
  }
  return c;
}

// Lines from each open place to the open places of the row above.
CCanvas Lines(unsigned open) {
  CCanvas c(PYRAMID_W, PYRAMID_H, 0);
  auto centre = [](int k, float& x, float& y) {
    int px = 0, py = 0, size = 0;
    PlaceCorner(k, px, py, size);
    x = static_cast<float>(px - PYRAMID_X + size / 2);
    y = static_cast<float>(py + size / 2);
  };
  for (int a = 0; a < 11; ++a) {
    for (int b = 0; b < 11; ++b) {
      if ((open >> a & 1u) == 0 || (open >> b & 1u) == 0) continue;
      if (PLACES[b].level != PLACES[a].level + 1) continue;
      float ax = 0, ay = 0, bx = 0, by = 0;
      centre(a, ax, ay);
      centre(b, bx, by);
      Line(c, ax, ay, bx, by, 4.0f, 0xC0D8B040u);
    }
  }
  return c;
}

CCanvas Button(std::uint32_t face, bool cross) {
  CCanvas c(96, 48, 0);
  c.VerticalGradient(0, 0, 96, 48, face, CCanvas::Mix(face, 0xFF000000u, 0.5f));
  c.Bevel(0, 0, 96, 48, 3, 0xFFF0F0F0u, 0xFF202020u);
  if (cross) {
    Line(c, 34, 12, 62, 36, 5.0f, 0xFFF0E0D0u);
    Line(c, 62, 12, 34, 36, 5.0f, 0xFFF0E0D0u);
  } else {
    c.FillRect(30, 21, 66, 27, 0xFFF0E0D0u);
  }
  return c;
}

std::string FrameNumber(int frame) {
  char number[8];
  std::snprintf(number, sizeof number, "%03d", frame);
  return number;
}

// The notes book: pages of a 512 x 320 book; the page picture stands at (182, 43) on it.
constexpr int BOOK_W = 512;
constexpr int BOOK_H = 320;

// A written page: ruled lines of "text"; `lineCount` varies with the page.
CCanvas PageStill(int lineCount) {
  CCanvas c(280, 232, 0xFFE8DCC0u);
  c.Frame(0, 0, 280, 232, 2, 0xFF8A6A40u);
  for (int line = 0; line < lineCount; ++line) {
    const int y = 20 + line * 18;
    const int length = 200 + (line * 37) % 50;
    c.FillRect(20, y, 20 + length, y + 4, 0xFF403020u);
  }
  return c;
}

std::string BookMask(bool next, bool previous) {
  CCanvas c(BOOK_W, BOOK_H, MaskColour(0));
  c.FillRect(24, 24, BOOK_W - 24, BOOK_H - 24, MaskColour(150));
  c.FillRect(BOOK_W / 2 - 6, 24, BOOK_W / 2 + 6, BOOK_H - 24, MaskColour(255));
  if (next) c.FillRect(BOOK_W - 88, BOOK_H - 80, BOOK_W - 24, BOOK_H - 24, MaskColour(100));
  if (previous) c.FillRect(24, BOOK_H - 80, 88, BOOK_H - 24, MaskColour(200));
  return c.Bmp24();
}

// The statistics screen's background stands at the screen's corner at the size of this
// picture, so the picture is as large as the largest screen the options offer (1600 x 1200):
// it covers every screen, and a smaller one shows its top-left part.
CCanvas Bubbles() {
  constexpr int W = 1600, H = 1200;
  CCanvas c(W, H, 0xFF000000u);
  c.VerticalGradient(0, 0, W, H, 0xFF183048u, 0xFF081020u);
  for (int i = 0; i < 160; ++i) {
    const float x = static_cast<float>((i * 173) % W);
    const float y = static_cast<float>((i * 97 + 31) % H);
    const float r = 6.0f + static_cast<float>((i * 13) % 30);
    c.Ring(x, y, r - 2.0f, r, 0xFF5080A8u);
  }
  return c;
}

CCanvas Icon(std::uint32_t colour, int kind) {
  CCanvas c(96, 96, 0);
  c.Disc(48, 48, 44, 0xFF302818u);
  c.Ring(48, 48, 40, 44, 0xFFD8B040u);
  switch (kind) {
    case 0:  // battle: two crossed blades
      Line(c, 24, 24, 72, 72, 6.0f, colour);
      Line(c, 72, 24, 24, 72, 6.0f, colour);
      break;
    case 1:  // gold: a stack of coins
      for (int i = 0; i < 4; ++i) c.Diamond(48, static_cast<float>(66 - i * 10), 22, 6, colour);
      break;
    default:  // quests: a scroll
      c.FillRect(28, 26, 68, 70, colour);
      for (int y = 34; y < 64; y += 8) c.FillRect(34, y, 62, y + 2, 0xFF403020u);
      break;
  }
  return c;
}

CCanvas Parameters() {
  CCanvas c(400, 180, 0xC0201810u);
  c.Frame(0, 0, 400, 180, 3, 0xFFD8B040u);
  for (int bar = 0; bar < 5; ++bar) {
    const int y = 20 + bar * 30;
    c.FillRect(20, y, 380, y + 14, 0xFF403828u);
    c.FillRect(20, y, 20 + 60 + bar * 60, y + 14, 0xFF60A040u);
  }
  return c;
}

}  // namespace

std::vector<ST_GUI_FILE> MakeArmyPictures() {
  std::vector<ST_GUI_FILE> files;
  // Army screen.
  files.push_back({"AS_maskSelect.bmp", Mask()});
  for (int level = 1; level <= 5; ++level)
    files.push_back({"AS_SelectionLevel" + std::to_string(level) + ".tga", SelectionFrame(level).Tga()});
  files.push_back({"AS_Soldier.tga", Figure(96, 128, 0xFF2848B0u, 1).Tga()});
  files.push_back({"AS_Level1Empty.tga", Figure(96, 128, 0x60909090u, 0).Tga()});
  files.push_back({"AS_PlacesDenied.tga", Pyramid(0x07FF, 0xFF383838u, 0xFF585858u).Tga()});
  for (const char* name : {"AS_DismissTroop", "AS_DismissUnit"}) {
    const bool troop = std::string(name) == "AS_DismissTroop";
    files.push_back({std::string(name) + ".tga", Button(0xFF983020u, troop).Tga()});
    files.push_back({std::string(name) + "_s.tga", Button(0xFFD05030u, troop).Tga()});
    files.push_back({std::string(name) + "_n.tga", Button(0xFF606060u, troop).Tga()});
  }
  for (int rank = 0; rank < 10; ++rank) {
    const std::string name = RANK_NAMES[rank];
    if (rank > 0) files.push_back({"AS_Lines" + name + ".tga", Lines(ACCESS[rank]).Tga()});
    files.push_back({"AS_PlacesAccessed" + name + ".tga", Pyramid(ACCESS[rank], 0xFF7A5230u, 0xFFC8A060u).Tga()});
    const int size = LEVEL_SIZE[PLACES[HERO_PLACE[rank]].level];
    files.push_back({"AS_TWarrior" + name + ".tga", Figure(size, size, 0xFFB02828u, rank).Tga()});
  }
  // Notes book: the still and mask of every rest frame. A page with a page after it has a
  // next-page area; every page but the first has a previous-page area.
  const int frames[5][2] = {{0, 14}, {46, 58}, {92, 104}, {138, 150}, {184, 195}};
  for (int position = 0; position < 5; ++position) {
    for (int column = 0; column < 2; ++column) {
      const int frame = frames[position][column];
      files.push_back({"Notcl" + FrameNumber(frame) + ".tga", PageStill(3 + position * 2 + column).Tga()});
      files.push_back({"maskSelectNotes" + FrameNumber(frame) + ".bmp", BookMask(column == 1, position > 0)});
    }
  }
  // Statistics screen.
  files.push_back({"Bubbles.bmp", Bubbles().Bmp24()});
  files.push_back({"Stat_BattleIcon.tga", Icon(0xFFC0C8D0u, 0).Tga()});
  files.push_back({"Stat_GoldIcon.tga", Icon(0xFFD8B040u, 1).Tga()});
  files.push_back({"Stat_Parameters.tga", Parameters().Tga()});
  files.push_back({"Stat_QuestsIcon.tga", Icon(0xFFE8DCC0u, 2).Tga()});
  files.push_back({"Stat_WarriorRank0Soldier.tga", Figure(280, 400, 0xFF2848B0u, 1).Tga()});
  return files;
}
