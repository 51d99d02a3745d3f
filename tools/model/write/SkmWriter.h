#pragma once
// Writes skinned mesh level files (".skm") from plain descriptions: skeleton sub-objects
// (points and normals grouped by bone, the bone ranges, the four influence lists, uv per
// output vertex, indices, materials, the bone track index), matrix sub-objects (rigid
// vertices attached to one bone track) and the box. Little-endian, strings as a uint32
// length and the bytes. The writer does not check the description: tests and fuzz seeds
// write malformed files on purpose.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace nModelWrite {

struct ST_SKM_VEC3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct ST_SKM_COLOR {
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
};

// The 68-byte device material, a texture name (empty for none) and the first index of the
// triangles it draws.
struct ST_SKM_MATERIAL {
  ST_SKM_COLOR diffuse;
  ST_SKM_COLOR ambient;
  ST_SKM_COLOR specular{0.0f, 0.0f, 0.0f, 1.0f};
  ST_SKM_COLOR emissive{0.0f, 0.0f, 0.0f, 1.0f};
  float power = 0.0f;
  std::string texture;
  std::uint16_t startIndex = 0;
};

// A bone's run of points: only end - first counts; the runs follow each other.
struct ST_SKM_BONE_RANGE {
  std::int32_t first = 0;
  std::int32_t end = 0;
};

struct ST_SKM_TWO_BONES {
  std::array<std::uint16_t, 2> points{};
  std::array<float, 2> weights{};
};

struct ST_SKM_THREE_BONES {
  std::array<std::uint16_t, 3> points{};
  std::array<float, 3> weights{};
};

struct ST_SKM_FOUR_BONES {
  std::array<std::uint16_t, 4> points{};
  std::array<float, 4> weights{};
};

// One output vertex is one influence record; outputs are the one-bone records first, then
// the two-, three- and four-bone ones, and uv holds one pair per output in that order.
struct ST_SKM_SKELETON {
  std::string name;
  std::vector<std::uint16_t> indices;  // triangle list over the output vertices
  std::vector<ST_SKM_VEC3> points;     // bone space, grouped by bone
  std::vector<ST_SKM_VEC3> normals;    // one per point
  std::vector<std::array<float, 2>> uv;
  std::vector<ST_SKM_BONE_RANGE> boneRanges;
  std::vector<std::uint16_t> oneBone;
  std::vector<ST_SKM_TWO_BONES> twoBones;
  std::vector<ST_SKM_THREE_BONES> threeBones;
  std::vector<ST_SKM_FOUR_BONES> fourBones;
  std::vector<ST_SKM_MATERIAL> materials;
  std::uint32_t trackIndex = 0;
};

struct ST_SKM_VERTEX {
  ST_SKM_VEC3 position;
  ST_SKM_VEC3 normal;
  float u = 0.0f, v = 0.0f;
};

// A rigid part drawn at the first key of its bone track's frame.
struct ST_SKM_MATRIX {
  std::string skipped;  // bytes the reader passes over
  std::vector<ST_SKM_VERTEX> vertices;
  std::vector<std::uint16_t> indices;
  std::vector<ST_SKM_MATERIAL> materials;
  std::uint32_t trackIndex = 0;
};

struct ST_SKM_FILE {
  std::vector<ST_SKM_SKELETON> skeletons;
  std::vector<ST_SKM_MATRIX> matrices;
  // Corner index = 4 x (y at maximum) + 2 x (x at maximum) + (z at maximum).
  std::array<ST_SKM_VEC3, 8> box{};
};

// The box of the corners min .. max in the corner convention above.
std::array<ST_SKM_VEC3, 8> MakeSkmBox(const ST_SKM_VEC3& min, const ST_SKM_VEC3& max);

std::vector<std::uint8_t> WriteSkm(const ST_SKM_FILE& file);

// Writes the bytes to the path; false when the file cannot be written.
bool SaveModelFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace nModelWrite
