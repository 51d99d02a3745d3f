#pragma once
// Writes ".gdl" model files from a plain description. The file (little-endian, no gaps):
// "GMDL", a word not interpreted, the file flags (bit 0: a box block ends the file), the
// track as a float count and x, y, z per point, the node count and the nodes depth first,
// then the optional box (8 corners, 12 triangles of int16 corner indices).
// A node: name length and bytes, pivot, frame count F, its mesh block (static when F = 0,
// else key-frame animated), its material groups (one per level of detail) and children.
// The writer writes what it is given: a description that a loader would refuse (a name of
// more than 255 bytes, an index past the vertices, a key index past the keys) is written
// as it stands, so tests and fuzz seeds can make such files; CheckGdl says what is wrong.
// Depends on the standard library only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nModelWrite {

struct ST_GDL_MATERIAL_DESC {
  float m_Diffuse[4] = {1, 1, 1, 1};  // r, g, b, a
  float m_Ambient[4] = {1, 1, 1, 1};
  float m_Specular[4] = {0, 0, 0, 0};
  float m_Emissive[4] = {0, 0, 0, 0};
  float m_fPower = 0;
  std::string m_sTexture;  // empty: no texture
  std::uint16_t m_nStartIndex = 0;  // into the level's index list
  std::int32_t m_nPrimitiveCount = 0;  // triangles from the start index
};

// A vertex of a static node: 32 bytes in the file.
struct ST_GDL_STATIC_VERTEX {
  float m_Position[3] = {0, 0, 0};
  float m_Normal[3] = {0, 1, 0};
  float m_Uv[2] = {0, 0};
};

// A vertex of one key frame of an animated node: 24 bytes in the file.
struct ST_GDL_KEY_VERTEX {
  float m_Position[3] = {0, 0, 0};
  float m_Normal[3] = {0, 1, 0};
};

// A frame shows key m_nKey blended towards key m_nKey + 1 by m_fTween.
struct ST_GDL_FRAME_DESC {
  std::int32_t m_nKey = 0;
  float m_fTween = 0;
};

struct ST_GDL_NODE_DESC {
  std::string m_sName;
  float m_Pivot[3] = {0, 0, 0};
  // One list per level of detail, three indices per triangle (a trailing remainder is
  // not written).
  std::vector<std::vector<std::uint16_t>> m_IndexBuffers;
  // A node without frame records is static and writes m_Vertices; an animated one writes
  // m_Uv (a pair per vertex), m_Keys (each as many vertices as m_Uv has pairs) and m_Frames.
  std::vector<ST_GDL_STATIC_VERTEX> m_Vertices;
  std::vector<float> m_Uv;
  std::vector<std::vector<ST_GDL_KEY_VERTEX>> m_Keys;
  std::vector<ST_GDL_FRAME_DESC> m_Frames;
  std::vector<std::vector<ST_GDL_MATERIAL_DESC>> m_Groups;  // one group per level of detail
  std::vector<ST_GDL_NODE_DESC> m_Children;

  bool IsAnimated() const { return !m_Frames.empty(); }
};

struct ST_GDL_MODEL_DESC {
  std::uint32_t m_nHeaderWord = 0;  // the word after the magic, kept but not interpreted
  std::vector<float> m_Track;  // x, y, z per frame, as stored (the loader doubles them)
  std::vector<ST_GDL_NODE_DESC> m_Nodes;
  bool m_bHasBox = false;
  float m_BoxCorners[8][3] = {};
  std::int16_t m_BoxTriangles[12][3] = {};
};

// Where a field of the written file starts, for tests that cut or alter files.
struct ST_GDL_FIELD {
  std::string m_sName;  // e.g. "node count", "node 0 frame count", "node 0 key count"
  std::size_t m_nOffset = 0;
};

// Sets the box of the model to the axis-aligned box min .. max: corner index =
// 4 × (y at max) + 2 × (x at max) + (z at max), and 12 triangles whose fronts face out.
void SetBoxFromBounds(ST_GDL_MODEL_DESC& model, const float min[3], const float max[3]);

// The bytes of the file; with fields, the start of every count and record written.
std::vector<unsigned char> WriteGdl(const ST_GDL_MODEL_DESC& model, std::vector<ST_GDL_FIELD>* fields = nullptr);

// Writes the file at path; false with the reason in error.
bool WriteGdlFile(const std::string& path, const ST_GDL_MODEL_DESC& model, std::string& error);

// The first thing in the description that a loader refuses, or an empty string.
std::string CheckGdl(const ST_GDL_MODEL_DESC& model);

}  // namespace nModelWrite
