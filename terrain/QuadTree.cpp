/*
 * Loads a terrain mesh with its quadtree and decides which leaves are drawn for the current camera
 * position. MarkVisible updates the culling strategies, has the near leaves collected, and walks
 * the tree from the root. The walk leaves the accepted leaves in m_VisibleGrid,
 * PropagateNeighbours adds the cells they list, and FillRanges copies the index ranges gathered by
 * DrawLeaf into the index buffer. The grids hold pointers to nodes inside m_Data, so m_Data must
 * stay unchanged once loaded.
 */
#include "terrain/QuadTree.h"

#include <cstring>
#include <utility>

#include "core/GameErrors.h"
#include "core/GameException.h"
#include "core/GameFile.h"
#include "core/Singleton.h"
#include "render/Camera.h"
#include "render/Culling.h"
#include "render/RenderDevice.h"
#include "terrain/CellIndex.h"
#include "terrain/FindFace.h"
#include "terrain/QuadNearLeaves.h"

namespace {

// The depth of the continents' trees; the only depth their files are built with.
constexpr std::uint8_t kContinentDepth = 4;

}  // namespace

bool CQuadTree::IsReflectionFile(const std::string& fileName) {
  return fileName == "Continent1Reflection_QuadTree.dat" || fileName == "Continent2Reflection_QuadTree.dat" ||
         fileName == "Continent3Reflection_QuadTree.dat";
}

CQuadTree::CQuadTree(IDirect3DVertexBuffer9*& outVB, IDirect3DIndexBuffer9*& outIB, int& outVertexCount,
                     std::string /*meshName*/, std::string fileName, std::uint8_t depth, CCulling** cullings,
                     std::uint8_t cullingCount, std::string* cullingFiles, int nearRadius)
    : m_nDepth(depth), m_sFileName(std::move(fileName)), m_ppCullings(cullings), m_nCullings(cullingCount) {
  // A tree of another depth is not one the continents are built with (and deeper ones would
  // outgrow the 16-bit node numbers).
  if (depth != kContinentDepth)
    throw CGameException(m_sFileName + " - a quadtree of depth " + std::to_string(depth) + " is not supported", nullptr,
                         0);
  m_nLeafCount = 1 << (2 * depth);
  m_nSide = 1 << depth;
  // For a mirror image the pointer stays null, and the later steps that feed the face finder test
  // for that.
  if (!IsReflectionFile(m_sFileName)) m_pFindFace = CSingleton<CFindFace>::Instance();
  m_VisibleGrid.assign(static_cast<std::size_t>(m_nLeafCount), nullptr);
  m_LeafGrid.assign(static_cast<std::size_t>(m_nLeafCount), nullptr);
  m_VisibleBits.assign(static_cast<std::size_t>(m_nLeafCount), false);
  try {
    LoadFile(depth, cullingFiles);
    // One slot per leaf is enough, since the drawn flag lets a leaf add its range only once per
    // walk.
    m_Ranges.reserve(static_cast<std::size_t>(m_nLeafCount));
    outVertexCount = m_nVertexCount;
    outVB = m_pVB;
    CreateIndexBuffer();
    outIB = m_pIB;
    Finish(nearRadius);
  } catch (...) {
    // The destructor does not run when a constructor throws, so buffers made before the failure
    // are released here.
    ReleaseBuffers();
    throw;
  }
}

// The extent, the near leaves, the camera and, for the ground, the face finder's adjacency.
void CQuadTree::Finish(int nearRadius) {
  // Needs the tree from LoadFile: the extent comes from the root's box, whose corner 0 is (minX,
  // maxZ), corner 1 (maxX, maxZ) and corner 2 (maxX, minZ). The adjacency comes last, after
  // LoadFile has given the face finder its vertices and faces.
  const ST_QUAD_NODE& root = m_Data.GetRoot();
  m_fMinX = root.box[0].x;
  m_fMaxX = root.box[1].x;
  m_fMaxZ = root.box[0].z;
  m_fMinZ = root.box[2].z;
  m_fCellWidth = (m_fMaxX - m_fMinX) / static_cast<float>(m_nSide);
  m_fCellDepth = (m_fMaxZ - m_fMinZ) / static_cast<float>(m_nSide);
  const std::uint16_t radius = nearRadius < 0        ? 0
                               : nearRadius > 0xFFFF ? 0xFFFF
                                                     : static_cast<std::uint16_t>(nearRadius);
  m_pNear = std::make_unique<CQuadNearLeaves>(m_nDepth, radius, m_fMinX, m_fMaxX, m_fMaxZ, m_fMinZ);
  m_pCamera = CSingleton<CCamera>::Instance();
  if (m_pFindFace != nullptr) m_pFindFace->LoadAdjacency(m_sFileName);
}

CQuadTree::~CQuadTree() { ReleaseBuffers(); }

// The pointers are set to null after the release, so a second call does nothing.
void CQuadTree::ReleaseBuffers() {
  if (m_pIB != nullptr) m_pIB->Release();
  if (m_pVB != nullptr) m_pVB->Release();
  m_pIB = nullptr;
  m_pVB = nullptr;
}

void CQuadTree::LoadFile(std::uint8_t depth, std::string* cullingFiles) {
  CGameFile file;
  if (!file.Open(m_sFileName, false) || !file.IsOpen())
    throw CGameException(m_sFileName + " - the file could not be opened", nullptr, 0);
  const auto* data = reinterpret_cast<const unsigned char*>(file.GetData());
  // The parser works on a copy of the contents, so the file can be closed before the parse.
  const std::vector<unsigned char> bytes(data, data + file.GetSize());
  file.Close();
  std::string error;
  if (!m_Data.Parse(bytes, depth, error)) throw CGameException(m_sFileName + " - " + error, nullptr, 0);
  // Buffers of no bytes cannot be made: a piece of ground has vertices and triangles.
  if (m_Data.GetVertices().empty() || m_Data.GetIndices().empty())
    throw CGameException(m_sFileName + " - the quadtree holds no triangles", nullptr, 0);
  // Parse has refused cells outside the grid and cells held twice. With as many leaves as cells,
  // each slot therefore gets a leaf, and PropagateNeighbours can follow these pointers without a
  // null test.
  m_Data.ForEachLeaf([this](ST_QUAD_NODE& leaf) { Cell(m_LeafGrid, leaf.cellX, leaf.cellZ) = &leaf; });

  const std::vector<ST_TERRAIN_VERTEX>& vertices = m_Data.GetVertices();
  m_pVertices = vertices.data();
  m_nVertexCount = static_cast<int>(vertices.size());
  const UINT bytesOfVertices = static_cast<UINT>(vertices.size() * sizeof(ST_TERRAIN_VERTEX));
  CheckD3DResult(g_pD3DDevice->CreateVertexBuffer(bytesOfVertices, D3DUSAGE_WRITEONLY, TERRAIN_FVF, D3DPOOL_MANAGED,
                                                  &m_pVB, nullptr),
                 "QuadTree", 1151);
  void* locked = nullptr;
  const bool isLocked = m_pVB != nullptr && SUCCEEDED(m_pVB->Lock(0, 0, &locked, 0));
  if (isLocked) std::memcpy(locked, vertices.data(), bytesOfVertices);
  if (m_pFindFace != nullptr) m_pFindFace->SetVertices(m_pVertices, static_cast<unsigned>(m_nVertexCount));
  // Strategy i loads file i, so cullingFiles must hold at least m_nCullings names.
  for (std::uint8_t i = 0; i < m_nCullings; ++i) m_ppCullings[i]->Load(cullingFiles[i]);
  if (isLocked) m_pVB->Unlock();

  m_pIndices = m_Data.GetIndices().data();
  m_nIndexCount = static_cast<int>(m_Data.GetIndices().size());
  if (m_pFindFace != nullptr) m_pFindFace->SetFaces(m_pIndices, static_cast<unsigned>(m_nIndexCount));
}

void CQuadTree::CreateIndexBuffer() {
  // Two bytes per index, with room for the index list of the whole mesh.
  CheckD3DResult(g_pD3DDevice->CreateIndexBuffer(static_cast<UINT>(m_nIndexCount * 2), D3DUSAGE_WRITEONLY,
                                                 D3DFMT_INDEX16, D3DPOOL_MANAGED, &m_pIB, nullptr),
                 "QuadTree", 88);
}

int CQuadTree::CellX(float x) const { return TruncateToCell(x - m_fMinX, m_fCellWidth); }
// Rows count down from maxZ: with maxZ 100 and cells 10 deep, z = 75 gives 25 / 10 = 2.5, row 2.
int CQuadTree::CellZ(float z) const { return TruncateToCell(m_fMaxZ - z, m_fCellDepth); }

bool CQuadTree::IsLeafVisible(unsigned x, unsigned z) const {
  // A negative coordinate turned into unsigned is very large, so this test catches it as well.
  if (x >= static_cast<unsigned>(m_nSide) || z >= static_cast<unsigned>(m_nSide))
    throw CGameException("Index out of range!", "QuadTree", 234);
  return m_VisibleBits[std::size_t{z} * static_cast<std::size_t>(m_nSide) + x];
}

void CQuadTree::MarkVisible(int& outTriangles, int& outVertexCount, bool fill) {
  const D3DXVECTOR3 eye = m_pCamera->m_vPosition;
  for (std::uint8_t i = 0; i < m_nCullings; ++i) m_ppCullings[i]->Update(eye);
  // Must come before the walk, because DrawLeaf offers each range to the near leaves, which keep
  // it only if the leaf's number was collected.
  m_pNear->Collect(eye);
  std::fill(m_VisibleGrid.begin(), m_VisibleGrid.end(), nullptr);
  m_bFill = fill;
  MarkNode(&m_Data.GetRoot(), 0);
  // Without fill this is 0, since the walk resets the count at the root and only FillRanges raises
  // it.
  outTriangles = m_nFilledIndices / 3;
  outVertexCount = m_nVertexCount;
}

void CQuadTree::MarkNode(ST_QUAD_NODE* node, unsigned level) {
  if (node == nullptr) return;
  if (level == 0) {
    m_nVisitCounter = 0;
    m_Ranges.clear();
    m_nFilledIndices = 0;
  }
  for (std::uint8_t i = 0; i < m_nCullings; ++i) {
    // One strategy that refuses the box is enough to drop the node and everything below it.
    if (!m_ppCullings[i]->IsVisible(node->box, m_nVisitCounter)) {
      // Skip the subtree's node count so that the nodes after it keep their numbers.
      const unsigned below = m_nDepth - level;
      // A subtree with b levels below its top has (4^(b + 1) - 1) / 3 nodes: 1 for a leaf, 5 for b
      // = 1, 341 for the whole tree of depth 4.
      m_nVisitCounter = static_cast<std::uint16_t>(m_nVisitCounter + ((4u << (2 * below)) - 1) / 3);
      return;
    }
  }
  if (level == m_nDepth) {
    node->visitNumber = m_nVisitCounter++;
    Cell(m_VisibleGrid, node->cellX, node->cellZ) = node;
    return;
  }
  ++m_nVisitCounter;
  for (ST_QUAD_NODE* child : node->children) MarkNode(child, level + 1);
  if (level == 0) {
    // Back at the root the whole tree has been walked, so the visible set is complete and can be
    // widened.
    PropagateNeighbours();
    if (m_bFill) FillRanges();
  }
}

void CQuadTree::DrawLeaf(ST_QUAD_NODE& leaf) {
  m_VisibleBits[static_cast<std::size_t>(leaf.cellZ * m_nSide + leaf.cellX)] = true;
  if (m_bFill) {
    m_Ranges.push_back({leaf.indexStart, leaf.indexEnd});
    m_pNear->AddRange(leaf.visitNumber, leaf.indexStart, leaf.indexEnd);
  }
  leaf.drawn = true;
}

void CQuadTree::PropagateNeighbours() {
  for (ST_QUAD_NODE* leaf : m_LeafGrid) leaf->drawn = false;
  std::fill(m_VisibleBits.begin(), m_VisibleBits.end(), false);
  for (ST_QUAD_NODE* leaf : m_VisibleGrid) {
    if (leaf == nullptr) continue;
    if (!leaf->drawn) DrawLeaf(*leaf);
    // The builder stores a triangle only in its owner's cell and lists that owner in the cells of
    // the other corners. Drawing the listed cells thus brings in triangles that reach into a
    // visible one. Leaves added here do not pass on their own neighbours, as the outer loop reads
    // only m_VisibleGrid.
    for (const auto& neighbour : leaf->neighbours) {
      // The parser stops checking at the first -1 too, so entries after it may hold cells outside
      // the grid.
      if (neighbour.cellX == -1) break;
      ST_QUAD_NODE* other = Cell(m_LeafGrid, neighbour.cellX, neighbour.cellZ);
      if (!other->drawn) DrawLeaf(*other);
    }
  }
}

void CQuadTree::FillRanges() {
  void* data = nullptr;
  if (m_pIB == nullptr || FAILED(m_pIB->Lock(0, 0, &data, 0))) return;
  auto* out = static_cast<std::uint16_t*>(data);
  for (const ST_RANGE& range : m_Ranges) {
    const int count = range.end - range.start;
    // Leaves whose ranges overlap could ask for more than the buffer holds.
    if (count > m_nIndexCount - m_nFilledIndices) continue;
    std::memcpy(out + m_nFilledIndices, m_pIndices + range.start, static_cast<std::size_t>(count) * 2);
    m_nFilledIndices += count;
  }
  m_pIB->Unlock();
}
