#pragma once
// Fixture trees for the forest tests: a "FullTree" that draws trees plain red (so that a 3D
// tree tells itself from a plane, which the green plane texture colours) and the models of a
// tree type: "<name>" (a trunk quad and a foliage quad as its child), "<name>Stump" and
// "<name>P" (plane quads).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/model/write/GdlWriter.h"

inline constexpr const char* FOREST_TEST_FULL_TREE = R"(
int dwTFactor = 0xFFFFFFFF;
int dwAlphaRef = 80;
technique Trunk { pass P0 { VertexShader = RedVS; PixelShader = RedPS; ZEnable = True; CullMode = None; AlphaBlendEnable = False; } }
technique Foliage { pass P0 { VertexShader = RedVS; PixelShader = RedPS; ZEnable = True; CullMode = None; AlphaBlendEnable = False; } }
technique Stump { pass P0 { VertexShader = RedVS; PixelShader = RedPS; ZEnable = True; CullMode = None; } }
technique StumpShadow { pass P0 { VertexShader = RedVS; PixelShader = RedPS; ZEnable = False; CullMode = None; } }
vertex_shader RedVS { void main() { gl_Position = iPosition * d3d_WorldViewProj; } }
pixel_shader RedPS { void main() { oColor = vec4(1.0, 0.0, 0.0, 1.0); } }
)";

// A static quad in the x/y plane from (x0, y0) to (x1, y1), each coordinate times `scale`.
inline nModelWrite::ST_GDL_NODE_DESC ForestTestQuad(const std::string& name, float x0, float y0, float x1, float y1,
                                                    float scale = 1.0f) {
  nModelWrite::ST_GDL_NODE_DESC node;
  node.m_sName = name;
  const float corners[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
  for (int i = 0; i < 4; ++i) {
    nModelWrite::ST_GDL_STATIC_VERTEX v;
    v.m_Position[0] = corners[i][0] * scale;
    v.m_Position[1] = corners[i][1] * scale;
    v.m_Normal[1] = 0.0f;
    v.m_Normal[2] = -1.0f;
    v.m_Uv[0] = static_cast<float>(i % 2);
    v.m_Uv[1] = static_cast<float>(1 - i / 2);
    node.m_Vertices.push_back(v);
  }
  node.m_IndexBuffers.push_back({0, 2, 1, 1, 2, 3});
  nModelWrite::ST_GDL_MATERIAL_DESC material;
  material.m_nPrimitiveCount = 2;
  node.m_Groups.push_back({material});
  return node;
}

inline std::string ForestTestModel(std::vector<nModelWrite::ST_GDL_NODE_DESC> nodes) {
  nModelWrite::ST_GDL_MODEL_DESC model;
  model.m_Nodes = std::move(nodes);
  const std::vector<unsigned char> bytes = nModelWrite::WriteGdl(model);
  return std::string(bytes.begin(), bytes.end());
}

// The files of a tree type, by name: "<name>.gdl" (a 2 x 4 trunk quad around the origin and
// a foliage quad as its child), "<name>Stump.gdl" and "<name>P.gdl" (a 10 x 10 plane quad
// around the origin, repeated `planeQuads` times), the tree's sizes times `scale`, the plane's
// times `planeScale`.
inline std::map<std::string, std::string> ForestTestTreeType(const std::string& name, int planeQuads, float scale,
                                                             float planeScale) {
  std::map<std::string, std::string> files;
  nModelWrite::ST_GDL_NODE_DESC trunk = ForestTestQuad("Trunk", -1, -2, 1, 2, scale);
  trunk.m_Children.push_back(ForestTestQuad("Foliage", -2, 1, 2, 3, scale));
  files[name + ".gdl"] = ForestTestModel({trunk});
  files[name + "Stump.gdl"] = ForestTestModel({ForestTestQuad("Stump", -1, -2, 1, -1, scale)});
  nModelWrite::ST_GDL_NODE_DESC plane = ForestTestQuad("Plane", -5, -5, 5, 5, planeScale);
  const nModelWrite::ST_GDL_NODE_DESC quad = plane;
  for (int q = 1; q < planeQuads; ++q) {
    const auto base = static_cast<std::uint16_t>(plane.m_Vertices.size());
    plane.m_Vertices.insert(plane.m_Vertices.end(), quad.m_Vertices.begin(), quad.m_Vertices.end());
    for (std::uint16_t index : quad.m_IndexBuffers[0]) plane.m_IndexBuffers[0].push_back(base + index);
  }
  plane.m_Groups[0][0].m_nPrimitiveCount = 2 * planeQuads;
  files[name + "P.gdl"] = ForestTestModel({plane});
  return files;
}
