// Fuzzes the node file of a node grass ("<name>Nodes.dat") with CGrassNodeFile: the first
// byte picks the grid count (0..7), the rest is the file. A file that is not exactly
// 48 + 32V + 6T + 20G^2 bytes, or whose cells reach outside the vertices and triangles,
// must end in CGameException; an accepted file never lets a cell draw outside them.
#include <cstdint>
#include <cstdlib>

#include "core/GameException.h"
#include "terrain/GrassNodeFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto grid = static_cast<std::uint16_t>(data[0] % 8);
  CGrassNodeFile file;
  try {
    file.Parse("FuzzNodes.dat", data + 1, size - 1, grid);
  } catch (const CGameException&) {
    return 0;
  }
  if (file.m_Cells.size() != std::size_t{grid} * grid || file.m_Vertices.size() != file.m_nVertexCount * 32u ||
      file.m_Indices.size() != file.m_nTriangleCount * 3u)
    std::abort();
  for (const CGrassNodeFile::SCell& cell : file.m_Cells) {
    if (cell.m_nEndVertex > file.m_nVertexCount || cell.m_nEndTriangle > file.m_nTriangleCount) std::abort();
    for (std::size_t i = std::size_t{cell.m_nFirstTriangle} * 3; i < std::size_t{cell.m_nEndTriangle} * 3; ++i) {
      const std::int64_t vertex = std::int64_t{cell.m_nBaseVertex} + file.m_Indices[i];
      if (vertex < 0 || vertex >= file.m_nVertexCount) std::abort();
    }
  }
  return 0;
}
