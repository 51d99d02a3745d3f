// Fuzzes reading a forest outline (name + ".dat" text): a malformed file must end in
// CGameException; an accepted one must answer point tests and its area without reading
// outside its vertices or triangles.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/GameException.h"
#include "terrain/ForestOutline.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CForestOutline outline;
  try {
    outline.Parse("Fuzz.dat", reinterpret_cast<const char*>(data), size);
  } catch (const CGameException&) {
    return 0;
  }
  if (outline.Vertices().size() < 3) __builtin_trap();
  static volatile double sink;
  sink = outline.Area();
  for (const D3DXVECTOR3& v : outline.Vertices()) {
    if (!outline.IsInside(v.x, v.z)) __builtin_trap();  // a corner lies on the outline
    sink = outline.IsInside(v.x + 0.5f, v.z - 0.5f) ? 1.0 : 0.0;
  }
  return 0;
}
