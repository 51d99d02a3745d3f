/*
 * Turns a triangle mesh into the bytes of a quadtree file. Build first sorts the triangles into
 * grid cells, then writes the tree while the leaves append their corners to m_Output, and finally
 * welds those corners and appends the vertex and index lists. A leaf's range counts corners in
 * m_Output. It stays valid as an index range because Weld emits one index per corner in the same
 * order. The field order must match what CQuadTreeData::ReadNode expects.
 */
#include "terrain/QuadTreeBuilder.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string_view>
#include <unordered_map>

#include "core/GameException.h"

namespace {

// Hash and equality over the 32 bytes of a vertex (not its float values: 0.0 and -0.0
// are different vertices, equal NaN bit patterns the same).
struct SVertexBytesHash {
  // The map's keys are pointers, but the hash covers the vertex they point to, so equal vertices
  // at different addresses meet in one entry.
  std::size_t operator()(const ST_TERRAIN_VERTEX* v) const {
    return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(v), sizeof(*v)));
  }
};
struct SVertexBytesEqual {
  bool operator()(const ST_TERRAIN_VERTEX* a, const ST_TERRAIN_VERTEX* b) const {
    return std::memcmp(a, b, sizeof(*a)) == 0;
  }
};

}  // namespace

// Only references to the mesh are kept, so both vectors must outlive the builder and stay
// unchanged until Build has run.
CQuadTreeBuilder::CQuadTreeBuilder(const std::vector<ST_TERRAIN_VERTEX>& vertices,
                                   const std::vector<std::uint16_t>& indices, unsigned depth)
    : m_Vertices(vertices), m_Indices(indices), m_Grid(CBuilderGrid::FromVertices(depth, vertices)) {
  for (std::uint16_t index : indices)
    if (index >= vertices.size())
      THROW_GAME_EXCEPTION("Mesh index " + std::to_string(index) + " is past its " +
                           std::to_string(vertices.size()) + " vertices");
}

void CQuadTreeBuilder::AssignTriangles() {
  const int side = m_Grid.GetSide();
  // Starting from fresh cells lets Build run again without triangles or neighbours left over from
  // an earlier run.
  m_Cells.assign(side, std::vector<CBuilderCell>(side));
  for (int z = 0; z < side; ++z)
    for (int x = 0; x < side; ++x) {
      m_Cells[z][x].m_nCellX = x;
      m_Cells[z][x].m_nCellZ = z;
    }
  // Integer division drops an incomplete triangle: 7 indices give 2 triangles.
  const std::size_t faces = m_Indices.size() / 3;
  m_Triangles.clear();
  m_Triangles.reserve(faces * 3);
  for (std::size_t f = 0; f < faces; ++f) {
    const ST_TERRAIN_VERTEX* corners[3];
    for (int k = 0; k < 3; ++k) {
      corners[k] = &m_Vertices[m_Indices[f * 3 + k]];
      m_Triangles.push_back(*corners[k]);
    }
    const int owner = m_Grid.OwnerCorner(corners);
    const CBuilderGrid::ST_GRID_CELL own = m_Grid.CellOf(corners[owner]->m_vPos[0], corners[owner]->m_vPos[2]);
    m_Cells[own.m_nCellZ][own.m_nCellX].m_Triangles.push_back(static_cast<std::uint32_t>(f));
    for (int k = 0; k < 3; ++k) {
      if (k == owner) continue;
      const CBuilderGrid::ST_GRID_CELL cell = m_Grid.CellOf(corners[k]->m_vPos[0], corners[k]->m_vPos[2]);
      // If the owner is cell (3, 2) and this corner lies in (4, 2), then (4, 2) lists (3, 2), and
      // showing (4, 2) also draws the triangle.
      m_Cells[cell.m_nCellZ][cell.m_nCellX].AddNeighbour(own.m_nCellX, own.m_nCellZ);
    }
  }
}

void CQuadTreeBuilder::PutBox(CBuilderFile& out, const D3DXVECTOR3 box[8]) {
  for (int k = 0; k < 8; ++k) {
    out.PutFloat(box[k].x);
    out.PutFloat(box[k].y);
    out.PutFloat(box[k].z);
  }
}

void CQuadTreeBuilder::WriteLeaf(CBuilderFile& out, int cellX, int cellZ, D3DXVECTOR3 box[8]) {
  const CBuilderCell& cell = m_Cells[cellZ][cellX];
  const auto start = static_cast<std::int32_t>(m_Output.size());
  float top = 0.0f, bottom = 0.0f;
  // The first corner sets both heights, so the initial 0 does not mix with real ones. A leaf
  // without triangles keeps 0 for both and an empty range.
  bool first = true;
  for (std::uint32_t triangle : cell.m_Triangles)
    for (int k = 0; k < 3; ++k) {
      const ST_TERRAIN_VERTEX& corner = m_Triangles[triangle * 3 + k];
      m_Output.push_back(corner);
      top = first ? corner.m_vPos[1] : std::max(top, corner.m_vPos[1]);
      bottom = first ? corner.m_vPos[1] : std::min(bottom, corner.m_vPos[1]);
      first = false;
    }
  const float x0 = m_Grid.m_fMinX + static_cast<float>(cellX) * m_Grid.GetCellWidth();
  const float x1 = m_Grid.m_fMinX + static_cast<float>(cellX + 1) * m_Grid.GetCellWidth();
  // Rows run down from maxZ: with minX 0, maxZ 160 and cells of 10 by 10, cell (2, 3) spans x 20
  // to 30 and z 130 to 120.
  const float z1 = m_Grid.m_fMaxZ - static_cast<float>(cellZ) * m_Grid.GetCellDepth();
  const float z0 = m_Grid.m_fMaxZ - static_cast<float>(cellZ + 1) * m_Grid.GetCellDepth();
  const float xz[4][2] = {{x0, z1}, {x1, z1}, {x1, z0}, {x0, z0}};
  for (int k = 0; k < 4; ++k) {
    // Corners 0 to 3 are the top face, 4 to 7 the bottom face in the same order; the reader checks
    // the root's box against this layout.
    box[k] = D3DXVECTOR3(xz[k][0], top, xz[k][1]);
    box[k + 4] = D3DXVECTOR3(xz[k][0], bottom, xz[k][1]);
  }
  out.PutI32(start);
  out.PutI32(static_cast<std::int32_t>(m_Output.size()));
  PutBox(out, box);
  // The reader takes four neighbour pairs at this place.
  for (const CBuilderCell::ST_CELL_REF& n : cell.m_Neighbours) {
    out.PutI32(n.m_nCellX);
    out.PutI32(n.m_nCellZ);
  }
  out.PutI32(cellX);
  out.PutI32(cellZ);
}

// The children are written before the node's own box, because that box is put together from
// theirs.
void CQuadTreeBuilder::WriteNode(CBuilderFile& out, unsigned level, int x0, int z0, int size, D3DXVECTOR3 box[8]) {
  if (level == m_Grid.GetDepth()) {
    WriteLeaf(out, x0, z0, box);
    return;
  }
  const int half = size / 2;
  // Child k covers the quadrant of corner k: low/high column, low/high row.
  const int offsets[4][2] = {{0, 0}, {half, 0}, {half, half}, {0, half}};
  float top = 0.0f, bottom = 0.0f;
  for (int k = 0; k < 4; ++k) {
    D3DXVECTOR3 child[8];
    WriteNode(out, level + 1, x0 + offsets[k][0], z0 + offsets[k][1], half, child);
    top = k == 0 ? child[0].y : std::max(top, child[0].y);
    bottom = k == 0 ? child[4].y : std::min(bottom, child[4].y);
    // Child k lies in the quadrant of corner k, so its corner k is also the parent's; only the
    // heights need all four children.
    box[k] = child[k];
    box[k + 4] = child[k + 4];
  }
  for (int k = 0; k < 4; ++k) {
    box[k].y = top;
    box[k + 4].y = bottom;
  }
  PutBox(out, box);
}

// Corners A, B, C, A, C, D give the vertices A, B, C, D and the indices 0, 1, 2, 0, 2, 3. The map
// points into corners, so that list must not change meanwhile, nor be the same object as vertices.
void CQuadTreeBuilder::Weld(const std::vector<ST_TERRAIN_VERTEX>& corners, std::vector<ST_TERRAIN_VERTEX>& vertices,
                            std::vector<std::uint32_t>& indices) {
  vertices.clear();
  indices.clear();
  indices.reserve(corners.size());
  std::unordered_map<const ST_TERRAIN_VERTEX*, std::uint32_t, SVertexBytesHash, SVertexBytesEqual> seen;
  seen.reserve(corners.size());
  for (const ST_TERRAIN_VERTEX& corner : corners) {
    const auto [it, added] = seen.try_emplace(&corner, static_cast<std::uint32_t>(vertices.size()));
    if (added) vertices.push_back(corner);
    indices.push_back(it->second);
  }
}

std::vector<unsigned char> CQuadTreeBuilder::Build() {
  if (m_pProgress) *m_pProgress << "Sorting " << m_Indices.size() / 3 << " triangles into cells\n";
  AssignTriangles();
  m_Output.clear();
  m_Output.reserve(m_Triangles.size());
  CBuilderFile out;
  D3DXVECTOR3 root[8];
  WriteNode(out, 0, 0, 0, m_Grid.GetSide(), root);

  if (m_pProgress) *m_pProgress << "Welding " << m_Output.size() << " corners\n";
  std::vector<std::uint32_t> indices;
  Weld(m_Output, m_Welded, indices);
  // Checked before the indices are narrowed to 16 bits: 65536 vertices have 65535 as their last
  // index, which still fits.
  if (m_Welded.size() > 0x10000)
    THROW_GAME_EXCEPTION("The welded mesh has " + std::to_string(m_Welded.size()) + " vertices, more than 65536");
  m_WeldedIndices.assign(indices.begin(), indices.end());
  out.PutI32(static_cast<std::int32_t>(m_Welded.size()));
  out.PutBytes(m_Welded.data(), m_Welded.size() * sizeof(ST_TERRAIN_VERTEX));
  out.PutI32(static_cast<std::int32_t>(m_WeldedIndices.size()));
  for (std::uint16_t index : m_WeldedIndices) out.PutU16(index);
  if (m_pProgress) *m_pProgress << "Quadtree: " << m_Welded.size() << " vertices, " << m_WeldedIndices.size() / 3 << " triangles\n";
  return std::move(out.GetBytes());
}

// Build finishes before the file writer is called, so a mesh that is refused never reaches it.
void CQuadTreeBuilder::Save(const std::string& fileName) { CBuilderFile::Save(fileName, Build()); }
