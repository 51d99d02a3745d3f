/*
 * Parses the bytes of a skinned mesh file into skeleton records, then rigid matrix records, then
 * eight box corners. The fields follow one another without offsets, so each helper must consume
 * exactly its own bytes or everything after it is misread. Counts are read along with the least
 * size of one element, and indices are checked against the list they point into. Values that break
 * a rule are reported through the reader's Fail.
 */
#include "mesh/SkmReader.h"

#include <algorithm>

#include "mesh/SkinDataReader.h"

namespace NSkinAnimation {
namespace {

constexpr std::size_t MATERIAL_BYTES = 68;
constexpr std::size_t MAX_TEXTURE_NAME = 255;
// The least bytes a record takes: its counts and its track index.
constexpr std::size_t MIN_SKELETON_BYTES = 4 * 11 + 4;
// The four counts are those of the skipped bytes, vertices, indices and materials.
constexpr std::size_t MIN_MATRIX_BYTES = 4 * 4 + 4;

D3DCOLORVALUE ReadColor(CSkinDataReader& reader) {
  D3DCOLORVALUE c;
  c.r = reader.Float();
  c.g = reader.Float();
  c.b = reader.Float();
  c.a = reader.Float();
  return c;
}

// Start indices must not decrease nor pass the index list.
std::vector<ST_SKIN_MATERIAL_RECORD> ReadMaterials(CSkinDataReader& reader, std::size_t indexCount, bool ambientWhite) {
  // A material takes at least 74 bytes: its 17 floats, the length of its name and its start index.
  const std::uint32_t count = reader.Count(MATERIAL_BYTES + 4 + 2);
  std::vector<ST_SKIN_MATERIAL_RECORD> materials(count);
  // Rounds down to whole triangles: of 10 indices 9 are used.
  const std::size_t usedIndices = indexCount / 3 * 3;
  for (std::uint32_t k = 0; k < count; ++k) {
    ST_SKIN_MATERIAL_RECORD& m = materials[k];
    m.m_Material.Diffuse = ReadColor(reader);
    m.m_Material.Ambient = ReadColor(reader);
    m.m_Material.Specular = ReadColor(reader);
    m.m_Material.Emissive = ReadColor(reader);
    m.m_Material.Power = reader.Float();
    // The file's ambient colour must still be read to keep the position right; it is then replaced
    // for skeleton parts, while rigid parts keep theirs.
    if (ambientWhite) m.m_Material.Ambient = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
    m.m_sTextureName = reader.String(MAX_TEXTURE_NAME);
    m.m_nStartIndex = reader.U16();
    if (m.m_nStartIndex > usedIndices) reader.Fail("начало материала за концом списка индексов");
    if (k > 0 && m.m_nStartIndex < materials[k - 1].m_nStartIndex) reader.Fail("начала материалов убывают");
  }
  // A run's length depends on the next start, so this needs a second pass. Starts 0, 6 and 15 with
  // 21 indices give 2, 3 and 2 triangles. Equal starts leave the earlier material with none.
  for (std::uint32_t k = 0; k < count; ++k) {
    const std::size_t end = k + 1 < count ? materials[k + 1].m_nStartIndex : usedIndices;
    materials[k].m_nPrimitiveCount = static_cast<std::int32_t>((end - materials[k].m_nStartIndex) / 3);
  }
  return materials;
}

std::vector<std::uint16_t> ReadIndices(CSkinDataReader& reader) {
  std::vector<std::uint16_t> indices(reader.Count(2));
  for (std::uint16_t& i : indices) i = reader.U16();
  return indices;
}

std::uint16_t ReadPointIndex(CSkinDataReader& reader, std::size_t pointCount) {
  const std::uint16_t p = reader.U16();
  if (p >= pointCount) reader.Fail("индекс точки за концом списка точек");
  return p;
}

// The padding lies between the indices and the weights. With three points, 6 index bytes and 2 of
// padding put the weights at byte 8, and the record takes 20 bytes.
template <int N>
std::vector<ST_INFLUENCE<N>> ReadInfluences(CSkinDataReader& reader, std::size_t pointCount, std::size_t padding) {
  std::vector<ST_INFLUENCE<N>> records(reader.Count(N * 2 + padding + N * 4));
  for (ST_INFLUENCE<N>& r : records) {
    for (std::uint16_t& p : r.m_Points) p = ReadPointIndex(reader, pointCount);
    reader.Skip(padding);
    for (float& w : r.m_Weights) w = reader.Float();
  }
  return records;
}

ST_SKELETON_RECORD ReadSkeleton(CSkinDataReader& reader) {
  ST_SKELETON_RECORD s;
  s.m_sName = reader.String(reader.Left());
  s.m_Indices = ReadIndices(reader);
  const std::uint32_t pointCount = reader.Count(12);
  s.m_Points.resize(pointCount);
  for (D3DXVECTOR3& p : s.m_Points) p = reader.Vec3();
  if (reader.Count(12) != pointCount) reader.Fail("число нормалей не равно числу точек");
  s.m_Normals.resize(pointCount);
  for (D3DXVECTOR3& n : s.m_Normals) n = reader.Vec3();

  // The uv pairs come before the influence lists, so they are held here until the number of output
  // vertices is known.
  std::vector<float> uv(std::size_t{reader.Count(8)} * 2);
  for (float& f : uv) f = reader.Float();

  s.m_BoneCounts.resize(reader.Count(8));
  std::int64_t boneSum = 0;
  // Each bone is stored as a first and an end point, of which only the length is kept: 0 to 4 and
  // 4 to 10 become 4 and 6.
  for (std::int32_t& count : s.m_BoneCounts) {
    const std::int64_t first = reader.I32();
    const std::int64_t end = reader.I32();
    if (end < first) reader.Fail("конец кости раньше её начала");
    boneSum += end - first;
    // Lengths are never negative, so the sum only grows and can be refused as soon as it passes
    // the point count.
    if (boneSum > pointCount) reader.Fail("сумма точек костей не равна числу точек");
    count = static_cast<std::int32_t>(end - first);
  }
  if (boneSum != pointCount) reader.Fail("сумма точек костей не равна числу точек");

  s.m_OneBone.resize(reader.Count(2));
  for (std::uint16_t& p : s.m_OneBone) p = ReadPointIndex(reader, pointCount);
  s.m_TwoBones = ReadInfluences<2>(reader, pointCount, 0);
  s.m_ThreeBones = ReadInfluences<3>(reader, pointCount, 2);
  s.m_FourBones = ReadInfluences<4>(reader, pointCount, 0);

  // Each influence record, whatever its number of bones, makes one output vertex, so the uv pairs
  // and the triangle indices are checked against the sum of the four lists.
  const std::size_t outputCount =
      s.m_OneBone.size() + s.m_TwoBones.size() + s.m_ThreeBones.size() + s.m_FourBones.size();
  if (uv.size() != outputCount * 2) reader.Fail("число uv не равно числу вершин");
  for (std::uint16_t i : s.m_Indices) {
    if (i >= outputCount) reader.Fail("индекс вершины за концом списка вершин");
  }
  // Only the uv is filled in here; positions and normals stay zero.
  s.m_Output.resize(outputCount);
  for (std::size_t v = 0; v < outputCount; ++v) {
    s.m_Output[v].m_fU = uv[v * 2];
    s.m_Output[v].m_fV = uv[v * 2 + 1];
  }
  s.m_Materials = ReadMaterials(reader, s.m_Indices.size(), true);
  s.m_nTrackIndex = reader.U32();
  return s;
}

ST_MATRIX_RECORD ReadMatrix(CSkinDataReader& reader) {
  ST_MATRIX_RECORD m;
  // A counted run of bytes opens the record; it is passed over and not kept.
  reader.Skip(reader.Count(1));
  m.m_Vertices.resize(reader.Count(32));
  for (ST_SKIN_VERTEX& v : m.m_Vertices) {
    v.m_vPosition = reader.Vec3();
    v.m_vNormal = reader.Vec3();
    v.m_fU = reader.Float();
    v.m_fV = reader.Float();
  }
  m.m_Indices = ReadIndices(reader);
  for (std::uint16_t i : m.m_Indices) {
    if (i >= m.m_Vertices.size()) reader.Fail("индекс вершины за концом списка вершин");
  }
  m.m_Materials = ReadMaterials(reader, m.m_Indices.size(), false);
  m.m_nTrackIndex = reader.U32();
  return m;
}

}  // namespace

ST_SKM_CONTENTS ReadSkmContents(const std::string& fileName, const std::uint8_t* data, std::size_t size) {
  CSkinDataReader reader(fileName, data, size);
  ST_SKM_CONTENTS contents;
  contents.m_Skeletons.resize(reader.Count(MIN_SKELETON_BYTES));
  for (ST_SKELETON_RECORD& s : contents.m_Skeletons) s = ReadSkeleton(reader);
  contents.m_Matrices.resize(reader.Count(MIN_MATRIX_BYTES));
  for (ST_MATRIX_RECORD& m : contents.m_Matrices) m = ReadMatrix(reader);
  for (D3DXVECTOR3& corner : contents.m_Box) corner = reader.Vec3();
  return contents;
}

}  // namespace NSkinAnimation
