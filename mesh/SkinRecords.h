#pragma once
// The contents of a ".skm" file as read, before any texture or device buffer exists:
// skeleton records (points and normals in bone space grouped by bone, points per bone,
// the four influence lists, uv per output vertex, indices, materials, track index) and
// matrix records (rigid 32-byte vertices, indices, materials, track index), and the box.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/D3D9Defs.h"
#include "platform/D3DX9Math.h"

namespace NSkinAnimation {

// An output vertex: FVF 0x112 (position, normal, one uv pair), 32 bytes.
struct ST_SKIN_VERTEX {
  D3DXVECTOR3 m_vPosition{0, 0, 0};
  D3DXVECTOR3 m_vNormal{0, 0, 0};
  float m_fU = 0.0f;
  float m_fV = 0.0f;
};
static_assert(sizeof(ST_SKIN_VERTEX) == 32);
constexpr DWORD SKIN_VERTEX_FVF = 0x112;

// An output vertex made of N transformed points and their weights.
template <int N>
struct ST_INFLUENCE {
  std::array<std::uint16_t, N> m_Points{};
  std::array<float, N> m_Weights{};
};

// A material and the run of triangles it draws: (start of the next - start) / 3, the last
// one up to the end of the index list.
struct ST_SKIN_MATERIAL_RECORD {
  D3DMATERIAL9 m_Material{};
  std::string m_sTextureName;
  std::uint16_t m_nStartIndex = 0;
  std::int32_t m_nPrimitiveCount = 0;
};

struct ST_SKELETON_RECORD {
  std::string m_sName;
  std::vector<std::uint16_t> m_Indices;  // every value below the output count
  std::vector<D3DXVECTOR3> m_Points;
  std::vector<D3DXVECTOR3> m_Normals;      // as many as points
  std::vector<std::int32_t> m_BoneCounts;  // points per bone; their sum is the point count
  std::vector<std::uint16_t> m_OneBone;    // point indices below the point count
  std::vector<ST_INFLUENCE<2>> m_TwoBones;
  std::vector<ST_INFLUENCE<3>> m_ThreeBones;
  std::vector<ST_INFLUENCE<4>> m_FourBones;
  std::vector<ST_SKIN_MATERIAL_RECORD> m_Materials;
  std::uint32_t m_nTrackIndex = 0;
  std::vector<ST_SKIN_VERTEX> m_Output;  // one per influence record, uv filled in

  std::uint32_t TriangleCount() const { return static_cast<std::uint32_t>(m_Indices.size() / 3); }
};

struct ST_MATRIX_RECORD {
  std::vector<ST_SKIN_VERTEX> m_Vertices;
  std::vector<std::uint16_t> m_Indices;  // every value below the vertex count
  std::vector<ST_SKIN_MATERIAL_RECORD> m_Materials;
  std::uint32_t m_nTrackIndex = 0;
};

struct ST_SKM_CONTENTS {
  std::vector<ST_SKELETON_RECORD> m_Skeletons;
  std::vector<ST_MATRIX_RECORD> m_Matrices;
  std::array<D3DXVECTOR3, 8> m_Box{};
};

}  // namespace NSkinAnimation
