// Fuzzes loading the refinement's edge table with CNeighboursMap, then growing it as a
// refinement does and resetting it: a malformed file must end in CGameException, and no
// lookup of a present or absent edge may read past a list.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/GameException.h"
#include "fuzz/FuzzEnv.h"
#include "terrain/NeighboursMap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const CFuzzEnv env("neighbours_map");
  CNeighboursMap map;
  env.Put("Fuzz_TesselationNeighboursMap.dat", data, size);
  try {
    map.Load(env.Dir() + "Fuzz");
  } catch (const CGameException&) {
    return 0;
  }
  std::vector<std::size_t> loaded(map.GetListCount());
  for (std::size_t v = 0; v < loaded.size(); ++v) loaded[v] = map.GetList(v).size();
  // Edges taken from the file's own bytes: present ones, absent ones, new vertices.
  for (std::size_t at = 0; at + 4 <= std::min<std::size_t>(size, 512); at += 4) {
    const auto a = static_cast<std::uint16_t>(data[at] | data[at + 1] << 8);
    const auto b = static_cast<std::uint16_t>(data[at + 2] | data[at + 3] << 8);
    std::uint16_t& midpoint = map.FindMidpoint(a, b);
    if (midpoint == CNeighboursMap::NO_MIDPOINT) {
      midpoint = static_cast<std::uint16_t>(at);
      map.AddEdge(a, static_cast<std::uint16_t>(at));
    }
  }
  map.Reset();
  for (std::size_t v = 0; v < map.GetListCount(); ++v) {
    const std::size_t expected = v < loaded.size() ? loaded[v] : 0;
    if (map.GetList(v).size() != expected) std::abort();
    for (const ST_EDGE_ENTRY& entry : map.GetList(v))
      if (entry.m_nMidpoint != CNeighboursMap::NO_MIDPOINT) std::abort();
  }
  return 0;
}
