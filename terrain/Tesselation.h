#pragma once
// The run-time refinement of the continent mesh around the face finder's current face. A
// pre-built level map lists, for every possible current face, the faces to split per level;
// splits share edge midpoints through the edge table, so no cracks open; one refinement is
// spread over about twenty calls of Update.
#include <cstdint>
#include <string>
#include <vector>

#include "terrain/NeighboursMap.h"
#include "terrain/TerrainVertex.h"

class CQuadTree;
class CFindFace;

namespace NTesselation {

struct ST_FACE_CELL {
  std::int32_t m_nCellX, m_nCellZ;
};

class CTesselation {
 public:
  // More than 16384 faces throws.
  CTesselation(std::vector<ST_INDEX>* faces, std::vector<ST_TERRAIN_VERTEX>* vertices, CQuadTree* tree);
  // The same over a grid of side x side cells without a tree (the tree gives only its side).
  CTesselation(std::vector<ST_INDEX>* faces, std::vector<ST_TERRAIN_VERTEX>* vertices, int side);
  ~CTesselation();

  // Reads the radii and factor files and the edge table, then StaticInit; sizes the cells.
  void Init(const std::string& name);
  // Loads the face cells and the level map.
  void StaticInit(const std::string& name);
  // 2: nothing to do; 0: refining, call again; 1: a refinement has just finished.
  int Update();
  void Clear();

  // Per cell [x][z] (S x S) the faces to draw after the last finished refinement.
  const std::vector<std::vector<std::vector<ST_INDEX>>>& GetCellFaces() const { return m_CellFaces; }

  // A whole refinement around face at once, and only the faces of one level of its row
  // (after the same reset); both throw when the level map is not loaded.
  void RefineRow(std::uint16_t face);
  void RefineLevel(std::uint16_t face, int level);
  // Every face split to depth into an unshared triangle list (indices 0, 1, 2, ...); more
  // corners than 16-bit indices reach throws.
  void TesselateUniform(int depth, std::vector<std::uint16_t>& indices, std::vector<ST_TERRAIN_VERTEX>& vertices);

  // A refinement never makes vertex 0xFFFF or above: a face whose split could need more is
  // kept whole.
  static constexpr std::size_t MAX_VERTICES = 0xFFFF;

  int GetSide() const { return m_nSide; }
  std::uint16_t GetCurrentFace() const { return m_nCurrentFace; }
  int GetQuota() const { return m_nQuota; }
  const std::vector<float>& GetKoeff() const { return m_Koeff; }
  CNeighboursMap& GetEdgeMap() { return m_EdgeMap; }
  // The current face while no face finder exists (tests and tools); the finder's own
  // current face is followed whenever one exists.
  void SetTrackedFace(std::uint16_t face) { m_nTrackedFace = face; }

 private:
  std::uint16_t m_nFaceCount = 0;
  std::size_t m_nBaseVertexCount = 0;
  std::int32_t m_nCellX = 0, m_nCellZ = 0;
  CQuadTree* m_pQuadTree = nullptr;
  CFindFace* m_pFindFace = nullptr;
  std::vector<ST_INDEX>* m_pFaces;
  std::vector<ST_TERRAIN_VERTEX>* m_pVertices;
  std::vector<std::vector<std::vector<std::uint16_t>>> m_Levels;  // [row][level] entries
  std::vector<std::vector<std::vector<ST_INDEX>>> m_CellFaces;
  std::vector<ST_FACE_CELL> m_FaceCells;
  std::vector<bool> m_Refined;
  bool m_bLoaded = false;
  int m_nDepth = 0;
  int m_nTargetDepth = 0;
  std::vector<float> m_Koeff;
  CNeighboursMap m_EdgeMap;
  bool m_bBusy = false;
  std::uint16_t m_nCurrentFace = 0;
  int m_nLevel = 0;
  std::size_t m_nPosition = 0;
  int m_nQuota = 1, m_nQuotaLeft = 1;
  int m_nSide = 0;
  std::uint16_t m_nTrackedFace = 0;

  void LoadFaceCells(const std::string& name);
  void LoadLevels(const std::string& name);
  void SizeCells();
  // A whole refinement of face's row at once, or of one level of it (onlyLevel >= 0).
  void Refine(std::uint16_t face, int onlyLevel);
  // Drops the previous result and starts the refinement around face.
  void Begin(std::uint16_t face);
  // Splits the face of one level entry (or keeps it whole near the vertex limit).
  void Apply(std::uint16_t entry, int level);
  // Appends every face left unrefined to its cell.
  void Finish();
  const std::vector<std::vector<std::uint16_t>>* Row(std::uint16_t face) const;
  std::uint16_t Midpoint(std::uint16_t a, std::uint16_t b);
  ST_TERRAIN_VERTEX MakeMidpoint(const ST_TERRAIN_VERTEX& a, const ST_TERRAIN_VERTEX& b) const;
  float Koeff() const;
  void Emit(std::uint16_t a, std::uint16_t b, std::uint16_t c);
  // The midpoints of the three edges of (a, b, c) and the inner edges between them.
  void SplitEdges(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t& ab, std::uint16_t& bc,
                  std::uint16_t& ca);
  void SplitFull(std::uint16_t a, std::uint16_t b, std::uint16_t c);
  void SplitTransition(std::uint16_t a, std::uint16_t b, std::uint16_t c, bool flag);
  void SplitUniform(const ST_TERRAIN_VERTEX& a, const ST_TERRAIN_VERTEX& b, const ST_TERRAIN_VERTEX& c, int depth,
                    std::vector<ST_TERRAIN_VERTEX>& out);
};

}  // namespace NTesselation
