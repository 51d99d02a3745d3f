#pragma once
// The reading steps of a ".gdl" file that the model, its nodes and its blocks share: each
// reads one part at the reader's position, checks it against the bytes left and the counts
// read before (indices below the vertex count, frame records naming existing keys, material
// runs inside their index buffer) and raises CGameException naming the file otherwise.
// SkimGdl walks a whole file with them without creating blocks, textures or buffers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mesh/GdlAnimMesh.h"
#include "mesh/GdlMeshBlock.h"
#include "platform/D3D9Defs.h"
#include "platform/D3DX9Math.h"

class CGdlReader;

namespace nGdl {

// What a node's record starts with.
struct ST_NODE_HEAD {
  std::string m_sName;
  D3DXVECTOR3 m_vPivot{0, 0, 0};
  std::uint32_t m_nFrameCount = 0;
};

// A material as the file stores it (the node makes its ST_MATERIAL and texture from it).
struct ST_MATERIAL_RECORD {
  D3DMATERIAL9 m_Material{};
  std::string m_sTextureName;
  std::uint16_t m_nStartIndex = 0;
  std::int32_t m_nPrimitiveCount = 0;
};

constexpr std::size_t STATIC_VERTEX_BYTES = 32;  // float3 position, float3 normal, float2 uv
constexpr std::size_t KEY_VERTEX_BYTES = 24;     // float3 position, float3 normal
constexpr std::size_t UV_BYTES = 8;
// The smallest node: empty name, pivot, frame count, no index buffers, no vertices, no
// groups, no children.
constexpr std::size_t MIN_NODE_BYTES = 4 + 12 + 4 + 4 + 4 + 4 + 4;
// Nodes nest at most this deep (a file nesting deeper is refused rather than recursed).
constexpr int MAX_NODE_DEPTH = 256;

// The 12-byte header: magic "GMDL", a word not interpreted, the file flags (returned).
std::uint32_t ReadHeader(CGdlReader& file);
// The track: a float count (a multiple of 3), then the points, multiplied by 2.
std::vector<D3DXVECTOR3> ReadTrack(CGdlReader& file);
// Name, pivot and frame count of a node.
ST_NODE_HEAD ReadNodeHead(CGdlReader& file);
// The index buffers of a block: counts and positions, and the indices when keep is set.
void ReadIndexLevels(CGdlReader& file, bool keep, std::vector<ST_IND_BUF>& levels);
// Every index of the levels (read at their file positions) must lie below vertexCount.
void CheckIndexValues(const CGdlReader& file, const std::vector<ST_IND_BUF>& levels, std::uint32_t vertexCount);
// A vertex count V and V records of stride bytes; the records are kept when keep is set.
// Returns V; position receives where the records start.
std::uint32_t ReadVertexRun(CGdlReader& file, std::size_t stride, bool keep, std::vector<std::uint8_t>& kept,
                            std::uint32_t& position);
// The key count K and K key frames of vertexCount vertices each.
void ReadKeyFrames(CGdlReader& file, std::uint32_t vertexCount, bool keep, std::vector<ST_KEY_FRAME>& keys);
// frameCount records whose key k (and k + 1 when the tween is not 0) exist among keyCount.
std::vector<ST_FRAME_RECORD> ReadFrameRecords(CGdlReader& file, std::uint32_t frameCount, std::size_t keyCount);
// The group count, then per group its materials; group g draws from levels[g] (a group
// without an index buffer has no indices to draw). Textures are not created here.
std::vector<std::vector<ST_MATERIAL_RECORD>> ReadGroups(CGdlReader& file, const std::vector<ST_IND_BUF>& levels);
// The box block: 8 corners and 12 triangles of corner indices 0 .. 7.
void ReadBox(CGdlReader& file, D3DXVECTOR3 corners[8], std::int16_t triangles[12][3]);

// Reads the whole file as a model load with the load flags does, creating nothing on the
// device: raises what such a load raises for a malformed file.
void SkimGdl(CGdlReader& file, int loadFlags);

}  // namespace nGdl
