// Fuzzes the refinement's level map and face cells over a fixed grid mesh: the input's first
// four bytes give the length of the face-cell file, the rest is the level map. Malformed
// files must end in CGameException; a loaded pair is refined around several faces, in slices
// and at once, and every face of the result must name a vertex that exists.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/GameException.h"
#include "fuzz/FuzzEnv.h"
#include "terrain/Tesselation.h"
#include "tests/terrain/TerrainTestMesh.h"

namespace {

void CheckResult(const NTesselation::CTesselation& refinement, const std::vector<ST_TERRAIN_VERTEX>& vertices) {
  if (vertices.size() > NTesselation::CTesselation::MAX_VERTICES) std::abort();
  for (const auto& column : refinement.GetCellFaces())
    for (const auto& cell : column)
      for (const ST_INDEX& face : cell)
        for (std::uint16_t v : face.m_nIndex)
          if (v >= vertices.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const CFuzzEnv env("tesselation_levels");
  static const STerrainTestMesh mesh(4, 10.0f, 1);
  if (size < 4) return 0;
  const std::size_t split = std::min<std::size_t>(data[0] | data[1] << 8 | data[2] << 16 | std::size_t{data[3]} << 24, size - 4);
  env.Put("Fuzz_TesselationFacesByBoxes.dat", data + 4, split);
  env.Put("Fuzz_TesselationLevels.dat", data + 4 + split, size - 4 - split);
  std::vector<ST_INDEX> faces = mesh.Faces();
  std::vector<ST_TERRAIN_VERTEX> vertices = mesh.m_Vertices;
  NTesselation::CTesselation refinement(&faces, &vertices, 2);
  try {
    refinement.StaticInit(env.Dir() + "Fuzz");
  } catch (const CGameException&) {
    return 0;
  }
  for (std::uint16_t face : {0, 1, 7, 31, 40}) {
    refinement.RefineRow(face);
    CheckResult(refinement, vertices);
  }
  refinement.RefineLevel(3, 1);
  CheckResult(refinement, vertices);
  for (std::uint16_t face : {5, 2}) {
    refinement.SetTrackedFace(face);
    int calls = 0;
    while (refinement.Update() != 1)
      if (++calls > 100) std::abort();  // a refinement ends within its twenty slices
    CheckResult(refinement, vertices);
  }
  return 0;
}
