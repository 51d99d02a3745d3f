// corvanex-skytextures writes the pictures of the world map's sky into a folder (32-bit
// TGA): the sky gradients and cloud layers of the four times of the day (Dawn, Day, Dusk,
// Night), the sun's glow and rays of day and of the low sun, and three lens flares. All
// are computed here; the noise of the clouds has a fixed seed, so every build writes the
// same bytes.
//
//   corvanex-skytextures OUTDIR
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/image/ImageFiles.h"

namespace {

using Pixels = std::vector<std::uint32_t>;

// Packs a colour as 0xAARRGGBB. Channels are clamped to 0..1 and rounded to the nearest byte, so
// 0.5 gives 128 and callers may pass values slightly out of range.
std::uint32_t Argb(float a, float r, float g, float b) {
  auto byte = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

struct ST_RGB {
  float r, g, b;
};

// k = 0 gives a and k = 1 gives b; k is not clamped, so a value outside 0..1 runs past the two
// colours.
ST_RGB Mix(const ST_RGB& a, const ST_RGB& b, float k) {
  return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k};
}

// The sky from the zenith (top row) to the horizon (bottom row).
Pixels Gradient(unsigned width, unsigned height, const ST_RGB& zenith, const ST_RGB& horizon) {
  Pixels out(std::size_t{width} * height);
  for (unsigned y = 0; y < height; ++y) {
    // The power holds the zenith colour longer and gathers the change near the horizon: half way
    // down, k is only about 0.29. The height must be at least 2, as height - 1 divides.
    const float k = std::pow(static_cast<float>(y) / static_cast<float>(height - 1), 1.8f);
    const ST_RGB c = Mix(zenith, horizon, k);
    for (unsigned x = 0; x < width; ++x) out[std::size_t{y} * width + x] = Argb(1, c.r, c.g, c.b);
  }
  return out;
}

// Smooth value noise tiling over period lattice cells.
float Lattice(int x, int y, std::uint32_t salt) {
  // The hash runs in unsigned arithmetic, which wraps by definition, so the same cell and salt
  // give the same value in every build. The result lies in 0..1, both ends included.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u + salt;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// Blends the values of the four lattice points around (x, y), first along x on both rows and then
// along y. The result stays within the range of those four values.
float Noise(float x, float y, int period, std::uint32_t salt) {
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  // The double remainder wraps negative cells too: with period 4, cell -1 becomes 3 and cell 4
  // becomes 0. This wrap makes the right and bottom edges meet the left and top ones.
  auto at = [&](int i, int j) { return Lattice(((i % period) + period) % period, ((j % period) + period) % period, salt); };
  // The smoothed weights have zero slope at 0 and 1, so no creases show along the lattice lines.
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return top + (bottom - top) * sy;
}

// Tiling clouds: their colour, and alpha from a few octaves of noise above a cover level.
Pixels Clouds(unsigned side, const ST_RGB& colour, float cover, std::uint32_t salt) {
  Pixels out(std::size_t{side} * side);
  for (unsigned y = 0; y < side; ++y) {
    for (unsigned x = 0; x < side; ++x) {
      // The octave weights 0.5, 0.25, 0.125 and 0.0625 add up to 0.9375, the most that n can
      // reach.
      float n = 0.0f, weight = 0.5f;
      for (int octave = 0; octave < 4; ++octave) {
        const int period = 4 << octave;
        // The picture spans exactly one period in each octave, which is what lets it tile: with
        // side 128 and period 4 a cell is 32 pixels wide, and pixel 128 would land on cell 4, the
        // same as cell 0.
        const float scale = static_cast<float>(period) / static_cast<float>(side);
        n += weight * Noise(static_cast<float>(x) * scale, static_cast<float>(y) * scale, period, salt + octave);
        weight *= 0.5f;
      }
      // With a cover of 0.45 the sky is clear up to n = 0.45 and the cloud is opaque from about n
      // = 0.79. The cover must stay below 1, as 1 - cover divides.
      const float alpha = std::clamp((n - cover) / (1.0f - cover) * 1.6f, 0.0f, 1.0f);
      // Denser parts are a little brighter, from 0.85 up to about 0.99 of the colour.
      const float shade = 0.85f + 0.15f * n;
      out[std::size_t{y} * side + x] = Argb(alpha, colour.r * shade, colour.g * shade, colour.b * shade);
    }
  }
  return out;
}

// A round glow: a bright core fading out, alpha falling with it.
Pixels Glow(unsigned side, const ST_RGB& colour, float core) {
  Pixels out(std::size_t{side} * side);
  for (unsigned y = 0; y < side; ++y) {
    for (unsigned x = 0; x < side; ++x) {
      // Takes the pixel's centre into -1..1, so the picture is symmetric: with side 64 the outer
      // columns lie at -0.984 and 0.984.
      const float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(side) * 2 - 1;
      const float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(side) * 2 - 1;
      const float r = std::sqrt(dx * dx + dy * dy);
      // Outside the core alpha falls from 1 to 0 at r = 1; half way there it is about 0.18. The
      // corners lie beyond r = 1, and the clamp keeps the base from going negative, for which pow
      // with a fractional exponent gives NaN.
      const float a = r < core ? 1.0f : std::pow(std::clamp(1.0f - (r - core) / (1.0f - core), 0.0f, 1.0f), 2.5f);
      out[std::size_t{y} * side + x] = Argb(a, colour.r, colour.g, colour.b);
    }
  }
  return out;
}

// Thin rays around the centre.
Pixels Rays(unsigned side, const ST_RGB& colour, int count) {
  Pixels out(std::size_t{side} * side);
  for (unsigned y = 0; y < side; ++y) {
    for (unsigned x = 0; x < side; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(side) * 2 - 1;
      const float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(side) * 2 - 1;
      const float r = std::sqrt(dx * dx + dy * dy);
      // The absolute cosine peaks count times round the circle, so 12 rays stand 30 degrees apart,
      // and it has no seam where atan2 jumps from pi to -pi. The 12th power narrows each ray to a
      // few degrees.
      const float ray = std::pow(std::fabs(std::cos(std::atan2(dy, dx) * static_cast<float>(count) / 2)), 12.0f);
      // Rays fade towards r = 1 and are at most 0.6 opaque; in the corners 1 - r is negative and
      // the clamp makes them clear.
      const float a = std::clamp(ray * (1.0f - r) * 0.6f, 0.0f, 1.0f);
      out[std::size_t{y} * side + x] = Argb(a, colour.r, colour.g, colour.b);
    }
  }
  return out;
}

// A lens flare: a ring (width > 0) or a soft disc.
Pixels Flare(unsigned side, const ST_RGB& colour, float ring, float width) {
  Pixels out(std::size_t{side} * side);
  for (unsigned y = 0; y < side; ++y) {
    for (unsigned x = 0; x < side; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(side) * 2 - 1;
      const float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(side) * 2 - 1;
      const float r = std::sqrt(dx * dx + dy * dy);
      // The ring is strongest at r = ring and gone at a distance of width: 0.8 and 0.12 give a
      // band from 0.68 to 0.92. With a width of 0 the ring radius is not used.
      const float a = width > 0 ? std::clamp(1.0f - std::fabs(r - ring) / width, 0.0f, 1.0f)
                                : std::clamp(1.0f - r, 0.0f, 1.0f);
      out[std::size_t{y} * side + x] = Argb(a * 0.5f, colour.r, colour.g, colour.b);
    }
  }
  return out;
}

// The folder must exist already, as opening a file does not create it. After a failed open the
// write does nothing and the stream stays failed, so the one test below reports that as well.
bool Write(const std::string& folder, const std::string& name, unsigned width, unsigned height, const Pixels& p) {
  std::ofstream file(folder + "/" + name, std::ios::binary);
  const std::string bytes = MakeTga32(width, height, p);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) std::fprintf(stderr, "corvanex-skytextures: cannot write %s/%s\n", folder.c_str(), name.c_str());
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: corvanex-skytextures OUTDIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  // m_pName becomes part of the file names, as in "SkyDawn.tga" and "CloudsDawn.tga".
  const struct {
    const char* m_pName;
    ST_RGB m_Zenith, m_Horizon, m_Clouds;
  } times[] = {
      {"Dawn", {0.25f, 0.32f, 0.55f}, {0.95f, 0.62f, 0.42f}, {1.0f, 0.78f, 0.66f}},
      {"Day", {0.18f, 0.42f, 0.85f}, {0.70f, 0.84f, 0.96f}, {1.0f, 1.0f, 1.0f}},
      {"Dusk", {0.20f, 0.18f, 0.42f}, {0.92f, 0.45f, 0.30f}, {0.95f, 0.62f, 0.55f}},
      {"Night", {0.01f, 0.02f, 0.07f}, {0.06f, 0.08f, 0.16f}, {0.25f, 0.27f, 0.35f}},
  };
  bool ok = true;
  std::uint32_t salt = 1;
  for (const auto& t : times) {
    // Write stands before && ok, so a failed picture does not keep the later ones from being
    // tried. Eight columns are enough, as the gradient changes only from row to row.
    ok = Write(dir, std::string("Sky") + t.m_pName + ".tga", 8, 64, Gradient(8, 64, t.m_Zenith, t.m_Horizon)) && ok;
    ok = Write(dir, std::string("Clouds") + t.m_pName + ".tga", 128, 128, Clouds(128, t.m_Clouds, 0.45f, salt)) && ok;
    // Clouds uses salt to salt + 3 for its octaves, so a step of 16 gives each time of day noise
    // salts of its own: 1, 17, 33 and 49.
    salt += 16;
  }
  ok = Write(dir, "SunGlow.tga", 64, 64, Glow(64, {1.0f, 0.97f, 0.85f}, 0.12f)) && ok;
  ok = Write(dir, "SunGlowLow.tga", 64, 64, Glow(64, {1.0f, 0.62f, 0.32f}, 0.15f)) && ok;
  ok = Write(dir, "SunRays.tga", 64, 64, Rays(64, {1.0f, 0.95f, 0.8f}, 12)) && ok;
  ok = Write(dir, "SunRaysLow.tga", 64, 64, Rays(64, {1.0f, 0.7f, 0.45f}, 8)) && ok;
  ok = Write(dir, "Flare1.tga", 64, 64, Flare(64, {0.6f, 0.8f, 1.0f}, 0.8f, 0.12f)) && ok;
  ok = Write(dir, "Flare2.tga", 64, 64, Flare(64, {1.0f, 0.85f, 0.5f}, 0.0f, 0.0f)) && ok;
  ok = Write(dir, "Flare3.tga", 64, 64, Flare(64, {0.7f, 1.0f, 0.7f}, 0.5f, 0.3f)) && ok;
  // One failed picture is enough for exit code 1; wrong usage returned 2 above.
  return ok ? 0 : 1;
}
