/*
 * Samples a continent's height function twice, once as a quantised grid of walkable heights and
 * once as triangle meshes of the drawn ground, and saves what derives from them. WriteAll runs the
 * steps in order: a mesh fills vertex and index buffers, the quadtree builder takes these and
 * hands back welded faces and vertices, and the refinement files are made from that welded result.
 * The steps share only the description, the shape, the folder and the progress stream, none of
 * which changes after construction. Nothing here removes files already saved when a later step
 * throws.
 */
#include "tools/terrain/ContinentWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "core/GameException.h"
#include "terrain/BuilderFile.h"
#include "terrain/FaceAdjacencyBuilder.h"
#include "terrain/FaceCellsBuilder.h"
#include "terrain/LevelMapBuilder.h"
#include "terrain/NeighboursMap.h"
#include "terrain/QuadTreeBuilder.h"
#include "tools/model/write/GdlWriter.h"
#include "tools/terrain/GroundPictures.h"

namespace {

// The height map's grid step, fixed by its readers.
constexpr float kSampleStep = 5.0f;
// The quadtree depth of both trees.
constexpr unsigned kTreeDepth = 4;

}  // namespace

// The description is held by reference, here and inside m_Shape, so it has to outlive the writer.
CContinentWriter::CContinentWriter(const CContinentDescription& description, std::string folder,
                                   std::ostream& progress)
    : m_Description(description), m_Shape(description), m_sFolder(std::move(folder)), m_Progress(progress) {
  // Path and CGroundPictures join folder and name directly, so the slash has to be there. An empty
  // folder stays empty and gives relative paths; adding a slash would point at the root.
  if (!m_sFolder.empty() && m_sFolder.back() != '/') m_sFolder += '/';
}

// The suffix brings its own separator: with folder "out" and name "Isle", "_Mesh.gdl" gives
// out/Isle_Mesh.gdl and "Reflection_Mesh.gdl" gives out/IsleReflection_Mesh.gdl.
std::string CContinentWriter::Path(const std::string& suffix) const {
  return m_sFolder + m_Description.m_sName + suffix;
}

void CContinentWriter::WriteHeightMap() const {
  const CContinentDescription& d = m_Description;
  // One more sample than steps, so both borders are covered: a side of 1000 gives 200 steps and
  // 201 samples. The cast drops a fraction, so a side of 1003 also gives 201 and the last sample
  // lies 3 m short of the border.
  const auto count = static_cast<std::uint32_t>(d.m_fSide / kSampleStep) + 1;
  std::vector<float> heights(static_cast<std::size_t>(count) * count);
  float low = 0, high = 0;
  for (std::uint32_t i = 0; i < count; ++i)
    for (std::uint32_t j = 0; j < count; ++j) {
      // x advances with the outer index, so z varies fastest in the file, the reverse of the
      // vertex order in MakeMesh.
      const float h = m_Shape.WalkHeight(d.m_fX0 + kSampleStep * i, d.m_fZ0 + kSampleStep * j);
      heights[static_cast<std::size_t>(i) * count + j] = h;
      // The first sample seeds both bounds; starting from 0 would stretch the range of a continent
      // lying wholly above or below the water.
      low = i + j == 0 ? h : std::min(low, h);
      high = i + j == 0 ? h : std::max(high, h);
    }
  // height = offset + sample / scale: a whole-metre offset below the lowest point and the
  // finest scale that keeps the highest point within 16 bits.
  const float offset = std::floor(low) - 1.0f;
  // With low -3.2 and high 400 the offset is -5 and the scale floor(65000 / 406) = 160, so the top
  // is stored as 405 * 160 = 64800. A high of 60 would allow 984 and is capped at 256.
  const float scale = std::min(256.0f, std::floor(65000.0f / (high - offset + 1.0f)));
  CBuilderFile out;
  out.PutU32(count);
  out.PutU32(count);
  out.PutI32(static_cast<std::int32_t>(d.m_fX0));
  out.PutI32(static_cast<std::int32_t>(d.m_fZ0));
  for (float h : heights) out.PutU16(static_cast<std::uint16_t>(std::clamp(std::lround((h - offset) * scale), 0L, 65535L)));
  out.PutFloat(scale);
  out.PutFloat(offset);
  out.Save(Path("_HeightMap.nmph"));
  m_Progress << "Height map: " << count << " x " << count << " samples, " << low << " .. " << high << " m\n";
}

// Both buffers are replaced, not appended to. Indices are 16 bits wide, so quads may be at most
// 255, which gives 256 * 256 = 65536 vertices.
void CContinentWriter::MakeMesh(int quads, std::vector<ST_TERRAIN_VERTEX>& vertices,
                                std::vector<std::uint16_t>& indices) const {
  const CContinentDescription& d = m_Description;
  // side * i / quads: the last row and column lie exactly on the extent's far borders.
  const auto along = [&d, quads](int i) { return d.m_fSide * static_cast<float>(i) / static_cast<float>(quads); };
  vertices.clear();
  indices.clear();
  for (int j = 0; j <= quads; ++j)
    for (int i = 0; i <= quads; ++i) {
      ST_TERRAIN_VERTEX v{};
      v.m_vPos[0] = d.m_fX0 + along(i);
      v.m_vPos[2] = d.m_fZ0 + along(j);
      v.m_vPos[1] = m_Shape.Height(v.m_vPos[0], v.m_vPos[2]);
      // The slope is taken over the height map's step whatever the mesh's cell size, so a coarse
      // mesh still gets normals of the fine ground. At the borders this samples outside the
      // extent, where the height function is still defined.
      m_Shape.Normal(v.m_vPos[0], v.m_vPos[2], kSampleStep, v.m_vNormal);
      v.m_fU = static_cast<float>(i) / static_cast<float>(quads);
      // v runs against z: the low-z edge gets 1 and the high-z edge 0, so a picture's top row lies
      // at high z.
      v.m_fV = 1.0f - static_cast<float>(j) / static_cast<float>(quads);
      vertices.push_back(v);
    }
  // Has to match the push order above, x fastest. With quads = 2 a row holds 3 vertices, and the
  // first cell becomes the triangles 0, 3, 1 and 1, 3, 4.
  const auto at = [quads](int i, int j) { return static_cast<std::uint16_t>(j * (quads + 1) + i); };
  for (int j = 0; j < quads; ++j)
    for (int i = 0; i < quads; ++i) {
      // Seen from above with x right and z up the page, both triangles run clockwise.
      for (std::uint16_t index : {at(i, j), at(i, j + 1), at(i + 1, j), at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)})
        indices.push_back(index);
    }
}

// Leaves the generated mesh in the caller's buffers, because WriteTree builds from the same
// vertices and indices.
void CContinentWriter::WriteMesh(const std::string& suffix, int quads, std::vector<ST_TERRAIN_VERTEX>& vertices,
                                 std::vector<std::uint16_t>& indices) const {
  MakeMesh(quads, vertices, indices);
  nModelWrite::ST_GDL_MODEL_DESC model;
  nModelWrite::ST_GDL_NODE_DESC node;
  node.m_sName = m_Description.m_sName;
  node.m_IndexBuffers.push_back(indices);
  for (const ST_TERRAIN_VERTEX& v : vertices) {
    nModelWrite::ST_GDL_STATIC_VERTEX out;
    std::copy(v.m_vPos, v.m_vPos + 3, out.m_Position);
    std::copy(v.m_vNormal, v.m_vNormal + 3, out.m_Normal);
    out.m_Uv[0] = v.m_fU;
    out.m_Uv[1] = v.m_fV;
    node.m_Vertices.push_back(out);
  }
  nModelWrite::ST_GDL_MATERIAL_DESC material;
  material.m_nPrimitiveCount = static_cast<std::int32_t>(indices.size() / 3);
  node.m_Groups.push_back({material});
  model.m_Nodes.push_back(std::move(node));
  std::string error;
  if (!nModelWrite::WriteGdlFile(Path(suffix), model, error)) THROW_GAME_EXCEPTION(error);
  m_Progress << m_Description.m_sName << suffix << ": " << vertices.size() << " vertices, " << indices.size() / 3
             << " faces\n";
}

void CContinentWriter::WriteNumbers(const std::string& suffix, const std::vector<float>& values) const {
  std::string text;
  for (float value : values) {
    char number[32];
    // Nine significant digits are enough to read back the identical float.
    std::snprintf(number, sizeof(number), "%.9g\n", static_cast<double>(value));
    text += number;
  }
  CBuilderFile::Save(Path(suffix), std::vector<unsigned char>(text.begin(), text.end()));
}

// With faces null only the tree file is written; otherwise welded must be given too, as both are
// filled.
void CContinentWriter::WriteTree(const std::string& suffix, const std::vector<ST_TERRAIN_VERTEX>& vertices,
                                 const std::vector<std::uint16_t>& indices, std::vector<ST_INDEX>* faces,
                                 std::vector<ST_TERRAIN_VERTEX>* welded) const {
  CQuadTreeBuilder tree(vertices, indices, kTreeDepth);
  tree.SetProgress(&m_Progress);
  tree.Save(Path(suffix));
  if (faces == nullptr) return;
  // Copied out before returning, since the tree is local to this call.
  const std::vector<std::uint16_t>& list = tree.GetWeldedIndices();
  faces->resize(list.size() / 3);
  for (std::size_t f = 0; f < faces->size(); ++f)
    for (int k = 0; k < 3; ++k) (*faces)[f].m_nIndex[k] = list[f * 3 + k];
  *welded = tree.GetWeldedVertices();
}

// The faces must index these vertices, so both have to come from the same WriteTree call; the
// unwelded mesh vertices would not match.
void CContinentWriter::WriteRefinement(const std::vector<ST_INDEX>& faces,
                                       const std::vector<ST_TERRAIN_VERTEX>& vertices) const {
  const std::vector<ST_FACE_NEIGHBOURS> adjacency = CFaceAdjacencyBuilder::Build(faces);
  CFaceAdjacencyBuilder::Save(Path("_QuadTree.dat.arr"), adjacency);
  WriteNumbers("_TesselationRadiuses.dat", m_Description.m_Radii);
  WriteNumbers("_TesselationKoeff.dat", m_Description.m_Koeff);
  // Uses the same depth constant as the quadtree, so a change to it affects both files.
  const CBuilderGrid grid = CBuilderGrid::FromVertices(kTreeDepth, vertices);
  NTesselation::CFaceCellsBuilder::Save(Path("_TesselationFacesByBoxes.dat"),
                                        NTesselation::CFaceCellsBuilder::Build(grid, faces, vertices));
  NTesselation::CLevelMapBuilder levels(faces, vertices, adjacency, m_Description.m_Radii);
  levels.SetProgress(&m_Progress);
  levels.Save(Path("_TesselationLevels.dat"));
  CNeighboursMap edges;
  edges.Build(faces);
  edges.Save(Path("_TesselationNeighboursMap.dat"));
}

void CContinentWriter::WriteAll() {
  WriteHeightMap();
  std::vector<ST_TERRAIN_VERTEX> vertices, welded;
  std::vector<std::uint16_t> indices;
  std::vector<ST_INDEX> faces;
  WriteMesh("_Mesh.gdl", m_Description.m_nMesh, vertices, indices);
  // Must come before the reflection mesh, which overwrites vertices and indices.
  WriteTree("_QuadTree.dat", vertices, indices, &faces, &welded);
  WriteRefinement(faces, welded);
  WriteMesh("Reflection_Mesh.gdl", m_Description.m_nReflectionMesh, vertices, indices);
  // No refinement files are made for the reflection, so its welded result is not asked for.
  WriteTree("Reflection_QuadTree.dat", vertices, indices, nullptr, nullptr);
  CGroundPictures(m_Description, m_Shape).WriteAll(m_sFolder);
  m_Progress << "Ground textures and the sound zone map written\n";
}
