#pragma once
// Model files for the mesh tests, described with the model writer and written into a
// temporary folder. Models are loaded by absolute path: the file layer opens names that
// start with '/' on disk, so no archive is needed.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/model/write/GdlWriter.h"

namespace nGdlTest {

using nModelWrite::ST_GDL_FRAME_DESC;
using nModelWrite::ST_GDL_KEY_VERTEX;
using nModelWrite::ST_GDL_MATERIAL_DESC;
using nModelWrite::ST_GDL_MODEL_DESC;
using nModelWrite::ST_GDL_NODE_DESC;
using nModelWrite::ST_GDL_STATIC_VERTEX;

// One material drawing triangles start .. start + count of its level.
inline ST_GDL_MATERIAL_DESC Material(int triangles, std::uint16_t start = 0, const std::string& texture = "") {
  ST_GDL_MATERIAL_DESC material;
  material.m_nStartIndex = start;
  material.m_nPrimitiveCount = triangles;
  material.m_sTexture = texture;
  return material;
}

// The two triangles of the quad (x0, y0) .. (x1, y1) in the plane z, with their fronts
// towards -z (a camera at the origin looking along +z sees them).
inline std::vector<std::uint16_t> QuadIndices(std::uint16_t base = 0) {
  return {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2),
          base, static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 3)};
}

inline std::vector<ST_GDL_STATIC_VERTEX> QuadVertices(float x0, float y0, float x1, float y1, float z) {
  const float corners[4][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
  std::vector<ST_GDL_STATIC_VERTEX> vertices(4);
  for (int i = 0; i < 4; ++i) {
    vertices[i].m_Position[0] = corners[i][0];
    vertices[i].m_Position[1] = corners[i][1];
    vertices[i].m_Position[2] = z;
    vertices[i].m_Normal[0] = 0;
    vertices[i].m_Normal[1] = 0;
    vertices[i].m_Normal[2] = -1;
    vertices[i].m_Uv[0] = i >= 2 ? 1.0f : 0.0f;
    vertices[i].m_Uv[1] = i == 1 || i == 2 ? 0.0f : 1.0f;
  }
  return vertices;
}

// A static node showing that quad with one level of detail and one material.
inline ST_GDL_NODE_DESC StaticQuad(const std::string& name, float x0, float y0, float x1, float y1, float z = 0) {
  ST_GDL_NODE_DESC node;
  node.m_sName = name;
  node.m_Vertices = QuadVertices(x0, y0, x1, y1, z);
  node.m_IndexBuffers = {QuadIndices()};
  node.m_Groups = {{Material(2)}};
  return node;
}

// An animated node: key i is the quad moved along x by keyShifts[i]; frames as given.
inline ST_GDL_NODE_DESC AnimatedQuad(const std::string& name, float x0, float y0, float x1, float y1, float z,
                                     const std::vector<float>& keyShifts, const std::vector<ST_GDL_FRAME_DESC>& frames) {
  ST_GDL_NODE_DESC node;
  node.m_sName = name;
  const std::vector<ST_GDL_STATIC_VERTEX> quad = QuadVertices(x0, y0, x1, y1, z);
  for (const ST_GDL_STATIC_VERTEX& v : quad) node.m_Uv.insert(node.m_Uv.end(), {v.m_Uv[0], v.m_Uv[1]});
  for (float shift : keyShifts) {
    std::vector<ST_GDL_KEY_VERTEX> key(4);
    for (int i = 0; i < 4; ++i) {
      key[i].m_Position[0] = quad[i].m_Position[0] + shift;
      key[i].m_Position[1] = quad[i].m_Position[1];
      key[i].m_Position[2] = quad[i].m_Position[2];
      key[i].m_Normal[2] = -1;
      key[i].m_Normal[1] = 0;
    }
    node.m_Keys.push_back(key);
  }
  node.m_Frames = frames;
  node.m_IndexBuffers = {QuadIndices()};
  node.m_Groups = {{Material(2)}};
  return node;
}

inline void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Writes the model as dir + name + ".gdl" and returns the name to load it by.
inline std::string WriteModel(const std::string& dir, const std::string& name, const ST_GDL_MODEL_DESC& model) {
  const std::vector<unsigned char> bytes = nModelWrite::WriteGdl(model);
  WriteBytes(dir + name + ".gdl", bytes);
  return dir + name;
}

}  // namespace nGdlTest
