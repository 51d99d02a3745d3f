// Fuzzes the face finder's ".arr" neighbour records over a fixed grid mesh: a file of the
// wrong length, a count above three or a neighbour beyond the faces must end in
// CGameException; walks over any accepted records may not leave the faces.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/GameException.h"
#include "fuzz/FuzzEnv.h"
#include "terrain/FindFace.h"
#include "tests/terrain/TerrainTestMesh.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const CFuzzEnv env("face_adjacency");
  static const STerrainTestMesh mesh(4, 10.0f, 1);
  env.Put("Fuzz.arr", data, size);
  CFindFace finder;
  finder.SetFaces(mesh.m_Indices.data(), static_cast<unsigned>(mesh.m_Indices.size()));
  finder.SetVertices(mesh.m_Vertices.data(), static_cast<unsigned>(mesh.m_Vertices.size()));
  try {
    finder.LoadAdjacency(env.Dir() + "Fuzz");
  } catch (const CGameException&) {
    if (finder.IsReady()) std::abort();
    return 0;
  }
  for (std::size_t at = 0; at + 8 <= size && at < 384; at += 12) {
    float p[2];
    std::memcpy(p, data + at, sizeof p);
    const D3DXVECTOR3 point(p[0], 0.0f, p[1]);
    finder.Locate(point);
    if (finder.m_nCurrentFace >= finder.GetFaceCount()) std::abort();
    unsigned count = 0;
    finder.FindFacesNear(D3DXVECTOR3(p[0] * 0.001f, 0, p[1] * 0.001f), 7.5f, count);
    if (count == 0 || count > finder.GetFaceCount()) std::abort();
    finder.GetFacesAround(static_cast<std::uint16_t>(data[at] % finder.GetFaceCount()), data[at + 1] % 40);
  }
  return 0;
}
