// Fuzzes loading a ".nmph" height map with CMapHeight and asking heights of it: a file whose
// counts do not match its length must end in CGameException with the map as it was, and no
// query may read outside the samples.
#include <cstdint>
#include <cstring>

#include "core/GameException.h"
#include "fuzz/FuzzEnv.h"
#include "terrain/MapHeight.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const CFuzzEnv env("height_map");
  static CMapHeight* map = new CMapHeight;
  const std::string path = env.Put("Fuzz.nmph", data, size);
  try {
    map->Load(path.substr(0, path.size() - 5));
  } catch (const CGameException&) {
    return 0;
  }
  // Points on the grid, its edges and beyond, and points taken from the file's own floats.
  static volatile float sink;
  const float minX = map->m_fMinX, minZ = map->m_fMinZ;
  for (float x : {minX - 5.0f, minX - 2.5f, minX, minX + 2.5f, map->m_fMaxX - 0.1f, map->m_fMaxX})
    for (float z : {minZ - 5.0f, minZ - 2.5f, minZ, minZ + 2.5f, map->m_fMaxZ - 0.1f, map->m_fMaxZ})
      sink = map->GetHeight(x, z);
  for (std::size_t at = 0; at + 8 <= size && at < 256; at += 8) {
    float p[2];
    std::memcpy(p, data + at, sizeof p);
    sink = map->GetHeight(p[0], p[1]);
  }
  return 0;
}
