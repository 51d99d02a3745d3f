/*
 * Serialises a skinned mesh level into a byte vector and saves such vectors to disk. WriteSkm puts
 * one CByteSink over its result and hands it to the skeleton and matrix writers in turn, so the
 * order of the calls is the file layout and moving one changes the format. Each variable-length
 * list is preceded by its own count, taken from the vector itself. Lists that belong together,
 * such as points, normals and uv, are not compared with each other.
 */
#include "tools/model/write/SkmWriter.h"

#include <cstring>
#include <fstream>

#include "platform/LittleEndian.h"

namespace nModelWrite {
namespace {

// Refers to the caller's vector, which must outlive it. It adds no alignment of its own; any
// filler has to be written explicitly.
class CByteSink {
 public:
  explicit CByteSink(std::vector<std::uint8_t>& bytes) : m_Bytes(bytes) {}

  void U16(std::uint32_t value) {
    std::uint8_t b[2];
    WriteLE16(b, value);
    m_Bytes.insert(m_Bytes.end(), b, b + 2);
  }
  void U32(std::uint32_t value) {
    std::uint8_t b[4];
    WriteLE32(b, value);
    m_Bytes.insert(m_Bytes.end(), b, b + 4);
  }
  void Float(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    U32(bits);
  }
  void Vec3(const ST_SKM_VEC3& v) {
    Float(v.x);
    Float(v.y);
    Float(v.z);
  }
  void Color(const ST_SKM_COLOR& c) {
    Float(c.r);
    Float(c.g);
    Float(c.b);
    Float(c.a);
  }
  void String(const std::string& s) {
    U32(static_cast<std::uint32_t>(s.size()));
    m_Bytes.insert(m_Bytes.end(), s.begin(), s.end());
  }
  void Count(std::size_t n) { U32(static_cast<std::uint32_t>(n)); }

 private:
  std::vector<std::uint8_t>& m_Bytes;
};

void WriteIndices(CByteSink& out, const std::vector<std::uint16_t>& indices) {
  out.Count(indices.size());
  for (std::uint16_t i : indices) out.U16(i);
}

// A material stores where its triangles start but not how many there are, unlike one in a ".gdl"
// file. It takes 68 + 4 + 2 = 74 bytes plus the texture name.
void WriteMaterials(CByteSink& out, const std::vector<ST_SKM_MATERIAL>& materials) {
  out.Count(materials.size());
  for (const ST_SKM_MATERIAL& m : materials) {
    out.Color(m.diffuse);
    out.Color(m.ambient);
    out.Color(m.specular);
    out.Color(m.emissive);
    out.Float(m.power);
    out.String(m.texture);
    out.U16(m.startIndex);
  }
}

void WriteSkeleton(CByteSink& out, const ST_SKM_SKELETON& s) {
  out.String(s.name);
  WriteIndices(out, s.indices);
  out.Count(s.points.size());
  for (const ST_SKM_VEC3& p : s.points) out.Vec3(p);
  out.Count(s.normals.size());
  for (const ST_SKM_VEC3& n : s.normals) out.Vec3(n);
  // Counts pairs, not floats: 10 output vertices write 10 here and 80 bytes of uv.
  out.Count(s.uv.size());
  for (const auto& uv : s.uv) {
    out.Float(uv[0]);
    out.Float(uv[1]);
  }
  out.Count(s.boneRanges.size());
  for (const ST_SKM_BONE_RANGE& r : s.boneRanges) {
    out.U32(static_cast<std::uint32_t>(r.first));
    out.U32(static_cast<std::uint32_t>(r.end));
  }
  // A one-bone record is a bare point index without a weight, so the list has the same form as the
  // triangle indices.
  WriteIndices(out, s.oneBone);
  out.Count(s.twoBones.size());
  for (const ST_SKM_TWO_BONES& r : s.twoBones) {
    for (std::uint16_t p : r.points) out.U16(p);
    for (float w : r.weights) out.Float(w);
  }
  out.Count(s.threeBones.size());
  // Three indices take 6 bytes, and the filler moves the weights to offset 8, for 20 bytes a
  // record. Two-bone records (12 bytes) and four-bone ones (24) have no filler.
  for (const ST_SKM_THREE_BONES& r : s.threeBones) {
    for (std::uint16_t p : r.points) out.U16(p);
    out.U16(0);  // two bytes the reader passes over
    for (float w : r.weights) out.Float(w);
  }
  out.Count(s.fourBones.size());
  for (const ST_SKM_FOUR_BONES& r : s.fourBones) {
    for (std::uint16_t p : r.points) out.U16(p);
    for (float w : r.weights) out.Float(w);
  }
  WriteMaterials(out, s.materials);
  out.U32(s.trackIndex);
}

void WriteMatrix(CByteSink& out, const ST_SKM_MATRIX& m) {
  out.String(m.skipped);
  out.Count(m.vertices.size());
  // Position, normal and uv are interleaved here, 32 bytes a vertex, where WriteSkeleton writes
  // them as separate lists.
  for (const ST_SKM_VERTEX& v : m.vertices) {
    out.Vec3(v.position);
    out.Vec3(v.normal);
    out.Float(v.u);
    out.Float(v.v);
  }
  WriteIndices(out, m.indices);
  WriteMaterials(out, m.materials);
  out.U32(m.trackIndex);
}

}  // namespace

std::array<ST_SKM_VEC3, 8> MakeSkmBox(const ST_SKM_VEC3& min, const ST_SKM_VEC3& max) {
  std::array<ST_SKM_VEC3, 8> box{};
  // Uses the corner numbering of SetBoxFromBounds: corner 6 = 4 + 2 has y and x at max and z at
  // min.
  for (int i = 0; i < 8; ++i) {
    box[i].x = (i & 2) ? max.x : min.x;
    box[i].y = (i & 4) ? max.y : min.y;
    box[i].z = (i & 1) ? max.z : min.z;
  }
  return box;
}

std::vector<std::uint8_t> WriteSkm(const ST_SKM_FILE& file) {
  std::vector<std::uint8_t> bytes;
  CByteSink out(bytes);
  out.Count(file.skeletons.size());
  for (const ST_SKM_SKELETON& s : file.skeletons) WriteSkeleton(out, s);
  out.Count(file.matrices.size());
  for (const ST_SKM_MATRIX& m : file.matrices) WriteMatrix(out, m);
  // No count or flag announces the box: its 8 corners are written for every file and form the last
  // 96 bytes.
  for (const ST_SKM_VEC3& corner : file.box) out.Vec3(corner);
  return bytes;
}

// Opening empties an existing file before the new bytes are written.
bool SaveModelFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream stream(path, std::ios::binary | std::ios::trunc);
  if (!stream) return false;
  stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(stream);
}

}  // namespace nModelWrite
