#pragma once
// The vertex of the continent meshes: 32 bytes, flexible vertex format XYZ | NORMAL | TEX1
// (0x112), as the quadtree files store it and the vertex buffers hold it.
#include <cstdint>

struct ST_TERRAIN_VERTEX {
  float m_vPos[3];
  float m_vNormal[3];
  float m_fU, m_fV;
};
static_assert(sizeof(ST_TERRAIN_VERTEX) == 32);

// One triangle of a continent mesh: three 16-bit vertex indices.
struct ST_INDEX {
  std::uint16_t m_nIndex[3];
};
static_assert(sizeof(ST_INDEX) == 6);

constexpr std::uint32_t TERRAIN_FVF = 0x112;
