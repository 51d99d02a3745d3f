#include "tools/videogen/SpellBookClips.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/guiart/SpellBookLayout.h"
#include "tools/videogen/DemoClipWriter.h"

using namespace nSpellBookArt;

namespace {

constexpr std::uint32_t COVER = 0x5A3A20;
constexpr std::uint32_t SPINE = 0x3A2410;
constexpr std::uint32_t PARCHMENT = 0xE8D8B0;
constexpr std::uint32_t PAGE_EDGE = 0xFFF8E8;

std::uint32_t Mix(std::uint32_t a, std::uint32_t b, double t) {
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    out |= static_cast<std::uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
  }
  return out;
}

std::uint32_t PageColour(int school) { return Mix(PARCHMENT, SCHOOL_COLOUR[school], 0.35); }

// The book: cover, spine, the two pages in the colour of the school they show, the tabs on
// the right edge. Between two rest frames a page edge sweeps from the right page's outer
// edge to the left page's, uncovering the next school's colour behind it.
std::uint32_t BookPixel(int frame, int x, int y) {
  const int from = std::min(frame / PAGE_FRAMES, 3);
  const int step = frame % PAGE_FRAMES;
  const int to = step == 0 ? from : std::min(from + 1, 3);
  for (int school = 0; school < 4; ++school) {
    const int y0 = TAB_Y0 + school * TAB_STEP;
    if (x >= TAB_X0 && y >= y0 && y < y0 + TAB_H)
      return school == to ? Mix(SCHOOL_COLOUR[school], 0xFFFFFF, 0.35) : Mix(SCHOOL_COLOUR[school], 0x000000, 0.3);
  }
  const bool onLeft = x >= LEFT_PAGE_X0 && x < LEFT_PAGE_X1;
  const bool onRight = x >= RIGHT_PAGE_X0 && x < RIGHT_PAGE_X1;
  if (y < PAGE_Y0 || y >= PAGE_Y1 || !(onLeft || onRight)) return x >= LEFT_PAGE_X1 && x < RIGHT_PAGE_X0 ? SPINE : COVER;
  // Faint lines of writing across both pages.
  const bool line = (y - PAGE_Y0) % 24 == 20 && (x % 40) < 32;
  std::uint32_t colour = PageColour(from);
  if (step != 0) {
    const double t = static_cast<double>(step) / PAGE_FRAMES;
    const int edge = RIGHT_PAGE_X1 - static_cast<int>(std::lround(t * (RIGHT_PAGE_X1 - LEFT_PAGE_X0)));
    if (std::abs(x - edge) < 4) return PAGE_EDGE;
    if (x > edge) colour = PageColour(to);
  }
  return line ? Mix(colour, 0x000000, 0.25) : colour;
}

// An icon: the school's disc with a rune, growing in over the frames; the frame before the
// last (the selected look) is lit, the last one is the resting look.
std::uint32_t IconPixel(int school, int slot, int frame, int x, int y) {
  const double c = ICON * 0.5, dx = x + 0.5 - c, dy = y + 0.5 - c;
  const double d = std::sqrt(dx * dx + dy * dy);
  const double radius = 10.0 + 18.0 * std::min(frame, ICON_FRAMES - 2) / (ICON_FRAMES - 2);
  std::uint32_t colour = SCHOOL_COLOUR[school];
  if (frame == ICON_FRAMES - 2) colour = Mix(colour, 0xFFFFFF, 0.45);
  if (d > radius) return 0x181410;
  const double rx = 4.0 + slot, ry = 14.0 - slot * 0.8;
  if (std::abs(dx) / rx + std::abs(dy) / ry <= 1.0) return 0xF8F0D0;
  return d > radius - 3.0 ? Mix(colour, 0x000000, 0.4) : colour;
}

// The glow under an icon: a ring that widens with the frames, black (nothing added) elsewhere.
std::uint32_t GlowPixel(int school, int frame, int x, int y) {
  const double c = ICON * 0.5, dx = x + 0.5 - c, dy = y + 0.5 - c;
  const double d = std::sqrt(dx * dx + dy * dy);
  const double ring = 20.0 + 10.0 * frame / (ICON_FRAMES - 1);
  const double fade = std::max(0.0, 1.0 - std::abs(d - ring) / 6.0);
  return Mix(0x000000, Mix(SCHOOL_COLOUR[school], 0xFFFFFF, 0.5), fade);
}

// The picture's overlays (added over it): "Appearance" a ring opening from the centre,
// "Glow" a soft light that swells and fades.
std::uint32_t AppearancePixel(int school, int frame, int x, int y) {
  const double c = PICTURE * 0.5, d = std::hypot(x + 0.5 - c, y + 0.5 - c);
  const double ring = 8.0 + 92.0 * frame / (OVERLAY_FRAMES - 1);
  const double fade = std::max(0.0, 1.0 - std::abs(d - ring) / 10.0) * (1.0 - 0.7 * frame / (OVERLAY_FRAMES - 1));
  return Mix(0x000000, Mix(SCHOOL_COLOUR[school], 0xFFFFFF, 0.6), fade);
}

std::uint32_t OverlayGlowPixel(int school, int frame, int x, int y) {
  const double c = PICTURE * 0.5, d = std::hypot(x + 0.5 - c, y + 0.5 - c);
  const double strength = 0.5 * std::sin(3.14159265 * frame / (OVERLAY_FRAMES - 1));
  const double fade = std::max(0.0, 1.0 - d / c) * strength;
  return Mix(0x000000, SCHOOL_COLOUR[school], fade);
}

struct ST_JOB {
  std::string name;
  ST_DEMO_CLIP clip;
};

ST_DEMO_CLIP KeyFramedClip(int w, int h, int frames) {
  ST_DEMO_CLIP clip;
  clip.width = w;
  clip.height = h;
  clip.frames = frames;
  clip.framesPerSecond = 30;
  clip.sound = false;
  clip.keyFrameInterval = 1;  // every frame stands alone: exact frames either way
  clip.quantiser = 3;
  return clip;
}

std::string SpellName(int school, int slot, const char* suffix) {
  char name[40];
  std::snprintf(name, sizeof name, "%s%02d%s.bik", SCHOOL_NAME[school], slot + 1, suffix);
  return name;
}

std::vector<ST_JOB> Jobs() {
  std::vector<ST_JOB> jobs;
  ST_DEMO_CLIP book = KeyFramedClip(BOOK_W, BOOK_H, BOOK_FRAMES);
  book.painter = BookPixel;
  jobs.push_back({"Spellbook.bik", book});
  for (const ST_BOOK_SPELL& spell : BOOK_SPELLS) {
    ST_DEMO_CLIP icon = KeyFramedClip(ICON, ICON, ICON_FRAMES);
    icon.painter = [spell](int f, int x, int y) { return IconPixel(spell.school, spell.slot, f, x, y); };
    jobs.push_back({SpellName(spell.school, spell.slot, ""), icon});
    ST_DEMO_CLIP glow = KeyFramedClip(ICON, ICON, ICON_FRAMES);
    glow.painter = [spell](int f, int x, int y) { return GlowPixel(spell.school, f, x, y); };
    jobs.push_back({SpellName(spell.school, spell.slot, "Glow"), glow});
  }
  for (int school = 0; school < 4; ++school) {
    ST_DEMO_CLIP appearance = KeyFramedClip(PICTURE, PICTURE, OVERLAY_FRAMES);
    appearance.painter = [school](int f, int x, int y) { return AppearancePixel(school, f, x, y); };
    jobs.push_back({std::string(SCHOOL_NAME[school]) + "Appearance.bik", appearance});
    ST_DEMO_CLIP glow = KeyFramedClip(PICTURE, PICTURE, OVERLAY_FRAMES);
    glow.painter = [school](int f, int x, int y) { return OverlayGlowPixel(school, f, x, y); };
    jobs.push_back({std::string(SCHOOL_NAME[school]) + "Glow.bik", glow});
  }
  return jobs;
}

}  // namespace

std::vector<std::string> SpellBookClipNames() {
  std::vector<std::string> names;
  for (const ST_JOB& job : Jobs()) names.push_back(job.name);
  return names;
}

bool WriteSpellBookClips(const std::filesystem::path& dir, std::string* error) {
  for (const ST_JOB& job : Jobs()) {
    if (!CDemoClipWriter::Write((dir / job.name).string(), job.clip, error)) {
      *error = job.name + ": " + *error;
      return false;
    }
  }
  return true;
}
