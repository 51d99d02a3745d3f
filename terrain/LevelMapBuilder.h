#pragma once
// The level map of the run-time refinement ("_TesselationLevels.dat"): for every face as the
// current face, the level of every face around it. With n ring radii, a face whose centroid
// lies in ring i (x/z distance from the current face's centroid) gets level 2 (n - i), one
// less when a neighbour rates lower (an odd transition level), 0 beyond the last ring. The
// levels are then normalised so that each transition face meets its finer neighbour along
// one edge, which its orientation bits put at B-C. Only faces within the largest radius are
// rated, found through a grid of face centroids.
#include <cstdint>
#include <iosfwd>
#include <set>
#include <string>
#include <vector>

#include "terrain/FindFace.h"
#include "terrain/TerrainVertex.h"

namespace NTesselation {

struct ST_LEVEL_ENTRY {
  std::uint16_t m_nEntry;  // face | orientation bits << 14
  std::uint8_t m_nLevel;
  bool operator==(const ST_LEVEL_ENTRY&) const = default;
};

class CLevelMapBuilder {
 public:
  static constexpr std::size_t MAX_FACES = 1u << 14;
  static constexpr std::size_t MAX_RADII = 8;

  // Throws a CGameException for more than 2^14 faces, an index past the vertices, adjacency
  // not one record per face or naming a face past them, no radii, more than MAX_RADII, or a
  // radius that is not a positive finite number.
  CLevelMapBuilder(const std::vector<ST_INDEX>& faces, const std::vector<ST_TERRAIN_VERTEX>& vertices,
                   const std::vector<ST_FACE_NEIGHBOURS>& adjacency, const std::vector<float>& radii);

  void SetProgress(std::ostream* out) { m_pProgress = out; }

  // The row of one current face: every face of level > 0, sorted by level, then face.
  void BuildRow(std::uint16_t current, std::vector<ST_LEVEL_ENTRY>& out);
  // The whole file: int32 rows, int32 levels (2 n + 1), then per row and level 1..2 n an
  // int32 count and the uint16 entries.
  std::vector<unsigned char> Build();
  void Save(const std::string& fileName);

  int GetLevelCount() const { return static_cast<int>(2 * m_RadiiSquared.size() + 1); }
  // The centroid of a face, (c + (a + b)) * 0.33333334 per axis.
  static void Centroid(const std::vector<ST_INDEX>& faces, const std::vector<ST_TERRAIN_VERTEX>& vertices,
                       std::size_t face, float& x, float& z);
  // 2 (n - i) for the first ring i with r2[i - 1] < d2 <= r2[i] (r2[-1] = -1), else 0.
  static std::uint8_t Rate(float d2, const std::vector<float>& radiiSquared);
  // The position (0..2) of the first index of face that the other triple lacks (0 if none).
  static std::uint16_t Orientation(const ST_INDEX& face, const ST_INDEX& neighbour);

 private:
  void RateAround(std::uint16_t current);
  void Normalise();
  void Orient();

  const std::vector<ST_INDEX>& m_Faces;
  const std::vector<ST_FACE_NEIGHBOURS>& m_Adjacency;
  std::vector<float> m_RadiiSquared;
  std::vector<float> m_CentroidX, m_CentroidZ;
  // The centroid grid: face numbers by bucket, bucket b holding [m_BucketStart[b], [b + 1]).
  float m_fGridMinX = 0, m_fGridMinZ = 0, m_fBucketSize = 1;
  int m_nBucketsX = 1, m_nBucketsZ = 1;
  std::vector<std::uint32_t> m_BucketStart;
  std::vector<std::uint16_t> m_BucketFaces;
  // Per face scratch of the row being built; only the touched faces are non-zero.
  std::vector<std::uint8_t> m_Base, m_Level;
  std::vector<std::uint16_t> m_Bits;
  std::vector<std::uint16_t> m_Touched;
  std::vector<std::uint8_t> m_IsTouched;
  std::set<std::uint16_t> m_Odd;
  std::ostream* m_pProgress = nullptr;
};

}  // namespace NTesselation
