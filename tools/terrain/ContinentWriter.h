#pragma once
// Writes every data file of a described continent into one folder: the height map, the
// ground and reflection meshes, their quadtree files, the face finder's adjacency and the
// files of the run-time refinement (radii, factors, face cells, level map, edge table).
// Errors are CGameExceptions; progress lines go to the stream given.
#include <iosfwd>
#include <string>
#include <vector>

#include "terrain/TerrainVertex.h"
#include "tools/terrain/ContinentDescription.h"
#include "tools/terrain/ContinentShape.h"

class CContinentWriter {
 public:
  CContinentWriter(const CContinentDescription& description, std::string folder, std::ostream& progress);

  void WriteAll();

  // The mesh of quads x quads cells over the extent: (quads + 1)^2 vertices, two triangles
  // per cell wound so that the face finder's inside test holds for points within them.
  void MakeMesh(int quads, std::vector<ST_TERRAIN_VERTEX>& vertices, std::vector<std::uint16_t>& indices) const;

 private:
  std::string Path(const std::string& suffix) const;
  void WriteHeightMap() const;
  void WriteMesh(const std::string& suffix, int quads, std::vector<ST_TERRAIN_VERTEX>& vertices,
                 std::vector<std::uint16_t>& indices) const;
  void WriteNumbers(const std::string& suffix, const std::vector<float>& values) const;
  // The tree of a mesh; the welded faces and vertices are what the game loads from it.
  void WriteTree(const std::string& suffix, const std::vector<ST_TERRAIN_VERTEX>& vertices,
                 const std::vector<std::uint16_t>& indices, std::vector<ST_INDEX>* faces,
                 std::vector<ST_TERRAIN_VERTEX>* welded) const;
  void WriteRefinement(const std::vector<ST_INDEX>& faces, const std::vector<ST_TERRAIN_VERTEX>& vertices) const;

  const CContinentDescription& m_Description;
  CContinentShape m_Shape;
  std::string m_sFolder;
  std::ostream& m_Progress;
};
