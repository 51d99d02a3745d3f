#pragma once
// Culling of terrain boxes that lie behind the terrain's own horizon as seen from the eye.
// The circle around a point is cut into n sectors; for every box, every one of its eight
// corners and every sector a record (r0, r1, r2, r3) computed offline says how high the
// terrain rises in that direction and from how far on it hides things. A box is hidden
// only when each of its corners, in the sector where the eye sees it, is farther than r3
// and below the line r0 * e + r1 * h + r2 = 0 (e the distance along the sector's
// direction, h the eye's height above the corner).
//
// The horizon file: no header; one block per box in the tree's pre-order, each n * 8
// records of four little-endian floats, sector by sector, eight corners per sector. The
// continent uses 64 sectors and depth 4: 341 blocks of 8192 bytes.
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/GameException.h"
#include "core/GameFile.h"
#include "render/Culling.h"

struct ST_HORIZON_RECORD {
  float r0, r1, r2, r3;
};

class COcclusionCulling : public CCulling {
 public:
  // sectors n >= 1, subSectors a >= 1 (used by the builder only), depth <= 15.
  COcclusionCulling(unsigned short sectors, unsigned short subSectors, unsigned char depth);
  ~COcclusionCulling() noexcept(false) override;

  // Without loaded data, or for a box the data does not hold, the box counts as visible.
  bool IsVisible(const D3DXVECTOR3 corners[8], unsigned short boxIndex) const override;
  void Update(const D3DXVECTOR3& eye) override { m_vEye = eye; }
  // Reads the horizon file through the file system. A missing file has been reported by
  // the file layer: false, and no data is held. A file of another length than box count *
  // n * 128 bytes throws a CGameException naming it.
  bool Load(std::string name) override;

  // The offline builder: writes the horizon file of the tree under root (nodes with a
  // member `box`, eight corners, and `children`, four pointers, down to the depth) over
  // the vertices (records of 32 bytes, position first) to the executable's directory +
  // "Resource/Continent/" + name. False when the file cannot be created. Progress goes to
  // the standard output.
  template <class TNode>
  bool BuildFile(const std::string& name, const TNode& root, const void* vertices, unsigned vertexCount);

  // The number of boxes of a full quadtree of depth + 1 levels.
  static std::uint32_t CountBoxes(unsigned depth);
  std::uint32_t GetBoxCount() const { return m_nBoxCount; }
  // The sector in which the eye sees the point dx = eye.x - p.x, dz = eye.z - p.z; always
  // below n.
  unsigned GetSector(float dx, float dz) const;
  // How far the point (dx, dz) away lies along sector s's direction (for the eye seen
  // from a corner: dx = eye.x - corner.x, dz = eye.z - corner.z).
  float GetSectorDistance(unsigned s, float dx, float dz) const;
  bool IsLoaded() const { return !m_Records.empty(); }
  const ST_HORIZON_RECORD& GetRecord(unsigned box, unsigned sector, unsigned corner) const {
    return m_Records[(std::size_t{box} * m_nSectors + sector) * 8 + corner];
  }

 private:
  struct ST_DIRECTION {
    float m_fSin, m_fCos;
  };

  bool OpenOutput(const std::string& name);
  // Computes and writes the block of one box; vertices as given to BuildFile.
  void WriteBox(const D3DXVECTOR3 corners[8], const void* vertices, unsigned vertexCount);
  void CloseOutput();
  template <class TNode>
  void WriteTree(const TNode& node, unsigned depth, const void* vertices, unsigned vertexCount);

  std::uint16_t m_nSectors;
  std::uint16_t m_nSubSectors;
  float m_fSectorAngle;
  std::uint8_t m_nDepth;
  std::uint32_t m_nBoxCount;
  std::vector<ST_DIRECTION> m_Directions;
  D3DXVECTOR3 m_vEye = {0, 0, 0};
  // box count * n * 8 records when loaded, empty otherwise.
  std::vector<ST_HORIZON_RECORD> m_Records;
  CGameFile m_File;
  std::ofstream m_Output;
  std::uint32_t m_nBoxesWritten = 0;
};

template <class TNode>
bool COcclusionCulling::BuildFile(const std::string& name, const TNode& root, const void* vertices,
                                  unsigned vertexCount) {
  if (!OpenOutput(name)) return false;
  WriteTree(root, 0, vertices, vertexCount);
  CloseOutput();
  return true;
}

template <class TNode>
void COcclusionCulling::WriteTree(const TNode& node, unsigned depth, const void* vertices, unsigned vertexCount) {
  WriteBox(node.box, vertices, vertexCount);
  if (depth == m_nDepth) return;
  for (const auto* child : node.children) {
    if (child == nullptr) {
      CloseOutput();
      THROW_GAME_EXCEPTION("the quadtree ends above depth " + std::to_string(m_nDepth));
    }
    WriteTree(*child, depth + 1, vertices, vertexCount);
  }
}
