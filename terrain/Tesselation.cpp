/*
 * Splits the triangles around a current face into smaller, displaced ones and sorts the result
 * into grid cells. The face and vertex vectors are borrowed from the caller: new vertices are
 * appended behind the base mesh, new triangles go to the cells. Init loads the tables; after that
 * a refinement is Begin, one Apply per level entry and Finish, run in slices by Update or in one
 * go by Refine. Apply leaves the target depth and the cell in members, where the recursive
 * splitters and Emit read them.
 */
#include "terrain/Tesselation.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

#include "core/ByteReader.h"
#include "core/GameException.h"
#include "core/GameFile.h"
#include "platform/D3D9Resources.h"  // the buffer types the tree's header names
#include "terrain/FindFace.h"
#include "terrain/QuadTree.h"

namespace NTesselation {

namespace {

// 2^14 faces, because a level entry keeps the face number in its low 14 bits and the corner
// rotation in the top two.
constexpr std::size_t kMaxFaces = 16384;
constexpr std::uint16_t kFaceMask = 0x3FFF;
// Begin divides the row's entries by this: 410 entries give a quota of 20, so twenty calls of
// Update return 0 and the next one does the last 10 and finishes.
constexpr int kSlices = 20;
constexpr std::size_t kCellReserve = 5000;

// The whitespace-separated decimal numbers of a text file, up to the first text that is
// not one. A number beyond the float range, or infinity or NaN written out, is a damaged
// file, refused naming it: the factors displace every refined vertex.
std::vector<float> ReadNumbers(const std::string& fileName) {
  CGameFile file;
  std::vector<float> numbers;
  // A file that does not open counts as an empty list; with no factors Koeff gives 0 and midpoints
  // stay undisplaced.
  if (!file.Open(fileName, false) || !file.IsOpen()) return numbers;
  std::istringstream text(std::string(file.GetData(), file.GetSize()));
  // The classic locale keeps the point as decimal separator whatever the global locale is.
  text.imbue(std::locale::classic());
  const auto refuse = [&fileName, &numbers]() {
    throw CGameException(fileName + " - number " + std::to_string(numbers.size() + 1) + " is not a finite float",
                         nullptr, 0);
  };
  for (;;) {
    // A failed read leaves 0, or the largest float with a sign for a number beyond the range.
    float value = 0;
    if (!(text >> value)) {
      if (std::fabs(value) == std::numeric_limits<float>::max()) refuse();
      break;
    }
    if (!std::isfinite(value)) refuse();
    numbers.push_back(value);
  }
  // Extraction of a written-out infinity or NaN fails just like ordinary text, so the word that
  // stopped the loop is looked at again, without its sign and in lower case. At the end of the
  // file the word is empty and the list is accepted.
  text.clear();
  std::string word;
  text >> word;
  word.erase(0, word.find_first_not_of("+-"));
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (word.rfind("inf", 0) == 0 || word.rfind("nan", 0) == 0) refuse();
  return numbers;
}

// Opens a binary data file whole; a missing one throws the refinement's open error.
void OpenWhole(CGameFile& file, const std::string& fileName, const std::string& name, int line) {
  if (!file.Open(fileName, false) || !file.IsOpen())
    throw CGameException("Невозможно открыть файл - '" + name + "'", "Tesselation", line);
}

// Corners wound as the top two bits of a level entry say: 00 (A, B, C), 01 (B, C, A),
// 10 (C, A, B).
void Oriented(const ST_INDEX& face, std::uint16_t entry, std::uint16_t out[3]) {
  // Entry 0x4005 is face 5 with shift 1, giving B, C, A. A rotation keeps the winding and only
  // chooses which side comes last, the one SplitTransition halves.
  const int shift = entry >> 14;
  for (int k = 0; k < 3; ++k) out[k] = face.m_nIndex[(k + shift) % 3];
}

// The new vertices a split of one face to depth can make at most: every vertex of the
// 2^depth subdivision plus one midpoint per small edge on the halved side. Depths whose
// count is past any 16-bit index range give that range (the split is refused).
std::size_t MostNewVertices(int depth) {
  // Depth 2 gives side 4 and 5 * 6 / 2 + 4 = 19. The corners that already exist are counted too,
  // so the figure errs on the high side. The early return also keeps the shift small for any level
  // in the file.
  if (depth > 9) return std::size_t{1} << 20;
  const std::size_t side = std::size_t{1} << depth;
  return (side + 1) * (side + 2) / 2 + side;
}

}  // namespace

CTesselation::CTesselation(std::vector<ST_INDEX>* faces, std::vector<ST_TERRAIN_VERTEX>* vertices, CQuadTree* tree)
    : CTesselation(faces, vertices, tree->m_nSide) {
  // The delegated constructor has already checked the faces; only the tree and the finder are
  // added here.
  m_pQuadTree = tree;
  m_pFindFace = CSingleton<CFindFace>::Instance();
}

CTesselation::CTesselation(std::vector<ST_INDEX>* faces, std::vector<ST_TERRAIN_VERTEX>* vertices, int side)
    : m_pFaces(faces), m_pVertices(vertices), m_nSide(std::max(side, 0)) {
  // The check comes before the cast to 16 bits below. Together with the index check it lets the
  // splitters index faces and vertices without testing again.
  if (faces->size() > kMaxFaces)
    throw CGameException("Количество вершин превышает максимально допустимое 2^14", "Tesselation", 29);
  m_nFaceCount = static_cast<std::uint16_t>(faces->size());
  m_nBaseVertexCount = vertices->size();
  for (const ST_INDEX& face : *faces)
    for (std::uint16_t index : face.m_nIndex)
      if (index >= m_nBaseVertexCount) THROW_GAME_EXCEPTION("CTesselation: a face names a vertex beyond the vertices");
  m_Refined.assign(m_nFaceCount, false);
}

CTesselation::~CTesselation() { Clear(); }

void CTesselation::Init(const std::string& name) {
  // The edge table and level map must be in place before the first refinement; a throw from any of
  // these steps passes to the caller.
  ReadNumbers(name + "_TesselationRadiuses.dat");
  m_Koeff = ReadNumbers(name + "_TesselationKoeff.dat");
  m_EdgeMap.Load(name);
  StaticInit(name);
  SizeCells();
}

void CTesselation::SizeCells() {
  // Reserving follows the assign because copied vectors do not take over spare capacity. Begin
  // only clears the cells, so their memory is reused from one refinement to the next.
  m_CellFaces.assign(m_nSide, std::vector<std::vector<ST_INDEX>>(m_nSide));
  for (auto& column : m_CellFaces)
    for (auto& cell : column) cell.reserve(kCellReserve);
}

void CTesselation::StaticInit(const std::string& name) {
  LoadFaceCells(name);
  LoadLevels(name);
  m_bLoaded = true;
}

void CTesselation::LoadFaceCells(const std::string& name) {
  const std::string fileName = name + "_TesselationFacesByBoxes.dat";
  CGameFile file;
  OpenWhole(file, fileName, name, 355);
  CByteReader in(fileName, reinterpret_cast<const std::uint8_t*>(file.GetData()), file.GetSize());
  const std::uint32_t n = in.Count(8);
  // Apply and Finish index the cells by face number without a check, so there must be exactly one
  // cell per face, each inside the grid.
  if (n != m_nFaceCount) in.Fail("the number of face cells is not the number of faces");
  std::vector<ST_FACE_CELL> cells(n);
  for (ST_FACE_CELL& cell : cells) {
    cell.m_nCellX = in.I32();
    cell.m_nCellZ = in.I32();
    if (cell.m_nCellX < 0 || cell.m_nCellX >= m_nSide || cell.m_nCellZ < 0 || cell.m_nCellZ >= m_nSide)
      in.Fail("a face cell lies outside the grid");
  }
  if (in.Remaining() != 0) in.Fail("bytes follow the last face cell");
  // The member is replaced only after the whole file has passed, so a refused file leaves the
  // former cells in place.
  m_FaceCells = std::move(cells);
}

void CTesselation::LoadLevels(const std::string& name) {
  const std::string fileName = name + "_TesselationLevels.dat";
  CGameFile file;
  OpenWhole(file, fileName, name, 706);
  CByteReader in(fileName, reinterpret_cast<const std::uint8_t*>(file.GetData()), file.GetSize());
  // After the two sizes come, for each row, the levels from 1 upwards as a count and its 16-bit
  // entries. Level 0 is not stored and stays empty. The size checks run in 64 bits before anything
  // is allocated.
  const std::uint32_t rows = in.U32();
  const std::uint32_t levels = in.U32();
  if (rows > kMaxFaces) in.Fail("more rows than faces a mesh can have");
  // Every row holds a count for each level but the first: the counts alone must fit.
  const std::uint64_t counts = std::uint64_t{rows} * (levels > 0 ? levels - 1 : 0);
  if (levels > 0x10000 || counts * 4 > in.Remaining()) in.Fail("the level counts do not fit in the file");
  std::vector<std::vector<std::vector<std::uint16_t>>> map(rows);
  for (std::uint32_t row = 0; row < rows; ++row) {
    map[row].resize(levels);
    for (std::uint32_t level = 1; level < levels; ++level) {
      // The counts still to come after this one, whose 4 bytes each are passed to Count along with
      // the entry size. With 2 rows of 3 levels there are 4 counts: row 0, level 1 leaves 3 and
      // row 1, level 2 leaves 0.
      const std::uint64_t countsAfter = counts - (std::uint64_t{row} * (levels - 1) + level);
      const std::uint32_t count = in.Count(2, static_cast<std::size_t>(countsAfter * 4));
      auto& entries = map[row][level];
      entries.resize(count);
      for (std::uint16_t& entry : entries) {
        entry = in.U16();
        if ((entry & kFaceMask) >= m_nFaceCount) in.Fail("a level entry names a face beyond the faces");
      }
    }
  }
  if (in.Remaining() != 0) in.Fail("bytes follow the last level");
  m_Levels = std::move(map);
}

const std::vector<std::vector<std::uint16_t>>* CTesselation::Row(std::uint16_t face) const {
  // Null when the map has fewer rows than the mesh has faces; callers treat that as nothing to
  // refine.
  return face < m_Levels.size() ? &m_Levels[face] : nullptr;
}

void CTesselation::Begin(std::uint16_t face) {
  m_nCurrentFace = face;
  m_pFaces->resize(m_nFaceCount);
  // Cutting back to the base size drops the former refinement's vertices. The edge table is reset
  // in the same step, since a midpoint remembered from before would name a vertex that is gone.
  // From here until Finish the cells hold an incomplete mesh.
  m_pVertices->resize(m_nBaseVertexCount);
  for (auto& column : m_CellFaces)
    for (auto& cell : column) cell.clear();
  std::fill(m_Refined.begin(), m_Refined.end(), false);
  m_EdgeMap.Reset();
  // A face without a row refines nothing: the result is the unrefined mesh.
  std::size_t entries = 0;
  const auto* row = Row(face);
  if (row != nullptr)
    for (const auto& level : *row) entries += level.size();
  // At least 1, so that a row with fewer than 20 entries still moves on by one entry per call.
  m_nQuota = std::max(1, static_cast<int>(entries / kSlices));
  m_nQuotaLeft = m_nQuota;
  m_bBusy = true;
  m_nLevel = row != nullptr ? static_cast<int>(row->size()) - 1 : 0;
  m_nPosition = 0;
}

void CTesselation::Apply(std::uint16_t entry, int level) {
  const std::uint16_t f = entry & kFaceMask;
  // Even levels split fully, odd ones also halve one side. Level 1 is depth 0 and gives 2
  // triangles, level 2 gives 4, level 3 is depth 1 with a halved side and gives 6, level 4 gives
  // 16.
  m_nTargetDepth = level / 2;
  // Near the 16-bit vertex limit a face is kept whole rather than given indices that wrap.
  if (m_pVertices->size() + MostNewVertices(m_nTargetDepth) > MAX_VERTICES) return;
  m_nCellX = m_FaceCells[f].m_nCellX;
  m_nCellZ = m_FaceCells[f].m_nCellZ;
  // Set only after the limit check: a face turned away there stays unmarked, and Finish adds it
  // whole.
  m_Refined[f] = true;
  m_nDepth = 0;
  // The reference survives the splits because they append to the vertices and cells, not to the
  // face list.
  const ST_INDEX& face = (*m_pFaces)[f];
  // Orientation 11 is never produced: it only marks its face as refined.
  if (level % 2 == 1 && (entry >> 14) == 3) return;
  if (level % 2 == 1) {
    std::uint16_t v[3];
    Oriented(face, entry, v);
    SplitTransition(v[0], v[1], v[2], true);
  } else {
    SplitFull(face.m_nIndex[0], face.m_nIndex[1], face.m_nIndex[2]);
  }
}

void CTesselation::Finish() {
  for (std::uint16_t f = 0; f < m_nFaceCount; ++f) {
    if (m_Refined[f]) continue;
    const ST_FACE_CELL& cell = m_FaceCells[f];
    m_CellFaces[cell.m_nCellX][cell.m_nCellZ].push_back((*m_pFaces)[f]);
  }
  m_bBusy = false;
}

int CTesselation::Update() {
  // The cells are sized by Init or by Refine; after StaticInit alone there is nothing to write
  // into yet.
  if (!m_bLoaded || m_CellFaces.size() != static_cast<std::size_t>(m_nSide)) return 2;
  if (!m_bBusy) {
    // The finder is looked up each time: the continent deletes it and a new one may follow.
    m_pFindFace = CSingleton<CFindFace>::m_instance;
    const std::uint16_t c = m_pFindFace != nullptr ? m_pFindFace->m_nCurrentFace : m_nTrackedFace;
    // The current face is compared only between refinements. One under way is completed for the
    // face it began with, even if the finder has moved on.
    if (c == m_nCurrentFace) return 2;
    Begin(c);
  }
  // Row may be null here, but Begin then set the level to 0 and the loop that dereferences it is
  // not entered.
  const auto* row = Row(m_nCurrentFace);
  while (m_nLevel > 0) {
    const std::vector<std::uint16_t>& entries = (*row)[m_nLevel];
    while (m_nPosition < entries.size()) {
      Apply(entries[m_nPosition++], m_nLevel);
      // The position is already past the entry just applied, so the next call resumes behind it.
      // If the quota runs out on the very last entry, this call still returns 0 and the next one
      // finishes.
      if (--m_nQuotaLeft == 0) {
        m_nQuotaLeft = m_nQuota;
        return 0;
      }
    }
    m_nPosition = 0;
    --m_nLevel;
  }
  Finish();
  return 1;
}

// The -1 selects all levels of the row.
void CTesselation::RefineRow(std::uint16_t face) { Refine(face, -1); }

void CTesselation::RefineLevel(std::uint16_t face, int level) { Refine(face, level); }

void CTesselation::Refine(std::uint16_t face, int onlyLevel) {
  if (!m_bLoaded) throw CGameException("Не загружена карты тесселяции!", "Tesselation.h", 250);
  // Covers a map loaded by StaticInit alone. Begin also abandons any refinement Update had under
  // way.
  if (m_CellFaces.size() != static_cast<std::size_t>(m_nSide)) SizeCells();
  Begin(face);
  if (const auto* row = Row(face)) {
    // Highest level first, as in Update, so both ways create the vertices in the same order.
    for (int l = static_cast<int>(row->size()) - 1; l > 0; --l) {
      if (onlyLevel >= 0 && l != onlyLevel) continue;
      for (std::uint16_t entry : (*row)[l]) Apply(entry, l);
    }
  }
  Finish();
}

float CTesselation::Koeff() const {
  // Depths beyond the factors the file gave are not displaced.
  return m_nDepth >= 0 && static_cast<std::size_t>(m_nDepth) < m_Koeff.size() ? m_Koeff[m_nDepth] : 0.0f;
}

ST_TERRAIN_VERTEX CTesselation::MakeMidpoint(const ST_TERRAIN_VERTEX& a, const ST_TERRAIN_VERTEX& b) const {
  ST_TERRAIN_VERTEX m;
  const float k = Koeff();
  for (int i = 0; i < 3; ++i) {
    // The averaged normal is not brought back to length 1, so the push along it shrinks where the
    // two normals diverge. With both normals (0, 1, 0), heights 10 and 12 and a factor of 0.5, the
    // midpoint lies at 11.5.
    m.m_vNormal[i] = (a.m_vNormal[i] + b.m_vNormal[i]) / 2;
    m.m_vPos[i] = (a.m_vPos[i] + b.m_vPos[i]) / 2 + k * m.m_vNormal[i];
  }
  m.m_fU = (a.m_fU + b.m_fU) / 2;
  m.m_fV = (a.m_fV + b.m_fV) / 2;
  return m;
}

std::uint16_t CTesselation::Midpoint(std::uint16_t a, std::uint16_t b) {
  // The first face to reach an edge creates its midpoint; a later one gets the same index,
  // whichever end it names first in its own winding.
  std::uint16_t& slot = m_EdgeMap.FindMidpoint(a, b);
  if (slot != CNeighboursMap::NO_MIDPOINT) return slot;
  const auto m = static_cast<std::uint16_t>(m_pVertices->size());
  // MakeMidpoint returns by value, so both end vertices have been read before push_back can move
  // the vector.
  m_pVertices->push_back(MakeMidpoint((*m_pVertices)[a], (*m_pVertices)[b]));
  // Stored before the new edges are added: adding may move the list the slot lives in.
  slot = m;
  m_EdgeMap.AddEdge(a, m);
  m_EdgeMap.AddEdge(b, m);
  return m;
}

void CTesselation::Emit(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
  m_CellFaces[m_nCellX][m_nCellZ].push_back(ST_INDEX{{a, b, c}});
}

void CTesselation::SplitEdges(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t& ab, std::uint16_t& bc,
                              std::uint16_t& ca) {
  // The midpoints use the factor of the depth before the caller raises it, so the first cut takes
  // factor 0. Each child edge, outer half or inner, is entered in the table so that the next depth
  // can look it up.
  ab = Midpoint(a, b);
  bc = Midpoint(b, c);
  ca = Midpoint(c, a);
  m_EdgeMap.AddEdge(ab, bc);
  m_EdgeMap.AddEdge(bc, ca);
  m_EdgeMap.AddEdge(ca, ab);
}

// Needs a target depth of at least 1, since the depth is compared after it has been raised. Apply
// meets this because level 0 is never applied and level 1 goes to SplitTransition.
void CTesselation::SplitFull(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
  std::uint16_t ab, bc, ca;
  SplitEdges(a, b, c, ab, bc, ca);
  ++m_nDepth;
  // All four children keep the parent's winding.
  const std::uint16_t children[4][3] = {{a, ab, ca}, {ab, b, bc}, {bc, c, ca}, {ab, bc, ca}};
  for (const auto& child : children) {
    if (m_nDepth == m_nTargetDepth)
      Emit(child[0], child[1], child[2]);
    else
      SplitFull(child[0], child[1], child[2]);
  }
  --m_nDepth;
}

void CTesselation::SplitTransition(std::uint16_t a, std::uint16_t b, std::uint16_t c, bool flag) {
  // The flag says that side b-c lies on the side to be halved. At the target depth such a triangle
  // is cut from a to the middle of b-c, the others are emitted whole.
  if (m_nDepth >= m_nTargetDepth) {
    if (!flag) {
      Emit(a, b, c);
      return;
    }
    // Must be asked before Midpoint, which fills the slot.
    const bool fresh = m_EdgeMap.FindMidpoint(b, c) == CNeighboursMap::NO_MIDPOINT;
    const std::uint16_t m = Midpoint(b, c);
    if (fresh) m_EdgeMap.AddEdge(a, m);
    Emit(a, b, m);
    Emit(a, m, c);
    return;
  }
  std::uint16_t ab, bc, ca;
  SplitEdges(a, b, c, ab, bc, ca);
  ++m_nDepth;
  SplitTransition(a, ab, ca, false);
  // Corners are ordered so that the second and third lie on the parent's b-c side; the flag would
  // otherwise halve the wrong edge. Only this child and the next touch that side.
  SplitTransition(ab, b, bc, flag);
  SplitTransition(ca, bc, c, flag);
  SplitTransition(ab, bc, ca, false);
  --m_nDepth;
}

// Builds from the base mesh without the edge table or the cells, so it may be called between two
// slices of Update. The output vector must not be the mesh's own, as it is cleared before the
// faces are read.
void CTesselation::TesselateUniform(int depth, std::vector<std::uint16_t>& indices,
                                    std::vector<ST_TERRAIN_VERTEX>& vertices) {
  indices.clear();
  vertices.clear();
  if (depth < 0) depth = 0;
  // Each depth multiplies the corners by 4: 100 faces give 19200 at depth 3 and pass, 76800 at
  // depth 4 and are refused. Capping the depth at 16 keeps the shift within 64 bits.
  const std::uint64_t corners = std::uint64_t{m_nFaceCount} * 3 << (2 * std::min(depth, 16));
  if (depth > 16 || corners > 0x10000) THROW_GAME_EXCEPTION("TesselateUniform: more corners than 16-bit indices reach");
  vertices.reserve(static_cast<std::size_t>(corners));
  for (std::uint16_t f = 0; f < m_nFaceCount; ++f) {
    const ST_INDEX& face = (*m_pFaces)[f];
    m_nDepth = 0;
    SplitUniform((*m_pVertices)[face.m_nIndex[0]], (*m_pVertices)[face.m_nIndex[1]], (*m_pVertices)[face.m_nIndex[2]],
                 depth, vertices);
  }
  indices.resize(vertices.size());
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint16_t>(i);
}

void CTesselation::SplitUniform(const ST_TERRAIN_VERTEX& a, const ST_TERRAIN_VERTEX& b, const ST_TERRAIN_VERTEX& c,
                                int depth, std::vector<ST_TERRAIN_VERTEX>& out) {
  if (m_nDepth == depth) {
    out.insert(out.end(), {a, b, c});
    return;
  }
  // Neighbours compute a common midpoint separately, but the average does not depend on the order
  // of the ends, so equal end vertices give equal midpoints.
  const ST_TERRAIN_VERTEX ab = MakeMidpoint(a, b), bc = MakeMidpoint(b, c), ca = MakeMidpoint(c, a);
  ++m_nDepth;
  SplitUniform(a, ab, ca, depth, out);
  SplitUniform(ab, b, bc, depth, out);
  SplitUniform(bc, c, ca, depth, out);
  SplitUniform(ab, bc, ca, depth, out);
  --m_nDepth;
}

void CTesselation::Clear() {
  // Update returns 2 and Refine throws until the tables are loaded again. The caller's vectors
  // keep whatever vertices the last refinement appended.
  m_Levels.clear();
  m_Levels.shrink_to_fit();
  m_CellFaces.clear();
  m_CellFaces.shrink_to_fit();
  m_FaceCells.clear();
  m_FaceCells.shrink_to_fit();
  m_Koeff.clear();
  m_EdgeMap.Clear();
  m_bLoaded = false;
  m_bBusy = false;
}

}  // namespace NTesselation
