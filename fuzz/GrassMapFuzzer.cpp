// Fuzzes loading a grass map ("Continent%uGrassMap.dat", the bit-map form) with
// CBitSetArray: a damaged file must end in CGameException with the map empty, counts far
// beyond the file must not allocate for them, and every bit of an accepted map is readable.
#include <cstdint>
#include <cstdlib>

#include "core/GameException.h"
#include "fuzz/FuzzEnv.h"
#include "terrain/BitSetArray.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const CFuzzEnv env("grass_map");
  const std::string path = env.Put("FuzzGrassMap.dat", data, size);
  CBitSetArray map;
  try {
    map.Load(path);
  } catch (const CGameException&) {
    if (map.GetCount() != 0 || map.GetBitCount() != 0) std::abort();
    return 0;
  }
  // An accepted map holds exactly its rows, each of the header's length.
  std::uint64_t bits = 0;
  for (std::uint32_t r = 0; r < map.GetCount(); ++r) {
    if (map.GetRow(r).GetBitCount() != map.GetBitCount()) std::abort();
    for (std::uint32_t c = 0; c <= map.GetBitCount() && c < 4096; ++c) bits += map.Test(c, r);
  }
  static volatile std::uint64_t sink;
  sink = bits + map.Test(map.GetBitCount(), 0) + map.Test(0, map.GetCount());
  return 0;
}
