#pragma once
// The face cells of the run-time refinement ("_TesselationFacesByBoxes.dat"): per face of
// the mesh, in face order, the quadtree cell that owns it (the quadtree builder's rule, no
// neighbours recorded); written as int32 count and count pairs {int32 cellX, int32 cellZ}.
#include <string>
#include <vector>

#include "terrain/BuilderGrid.h"
#include "terrain/Tesselation.h"

namespace NTesselation {

class CFaceCellsBuilder {
 public:
  // An index past the vertices throws a CGameException.
  static std::vector<ST_FACE_CELL> Build(const CBuilderGrid& grid, const std::vector<ST_INDEX>& faces,
                                         const std::vector<ST_TERRAIN_VERTEX>& vertices);
  static std::vector<unsigned char> Serialize(const std::vector<ST_FACE_CELL>& cells);
  static void Save(const std::string& fileName, const std::vector<ST_FACE_CELL>& cells);
};

}  // namespace NTesselation
