#pragma once
// One cell of a node grass field: its ranges in the shared vertex and index buffers, where
// it lies, how it is tinted and faded, and its world matrix (tilt to the slope, position on
// the ground).
#include <cstdint>

#include "platform/D3DX9Math.h"

struct CGrassNode {
  std::uint32_t m_nFirstVertex = 0;
  std::uint32_t m_nEndVertex = 0;    // vertices [first, end)
  std::uint32_t m_nFirstTriangle = 0;
  std::uint32_t m_nEndTriangle = 0;  // triangles [first, end)
  std::int32_t m_nBaseVertex = 0;    // added to the cell's indices when drawing
  float m_fX = 0.0f;
  float m_fZ = 0.0f;
  float m_fRadius = 0.0f;
  std::uint32_t m_dwColor = 0;  // A8R8G8B8: tint and distance fade
  bool m_bVisible = true;
  bool m_bMoved = false;
  D3DXMATRIX m_mWorld;

  bool HasGeometry() const { return m_nEndVertex > m_nFirstVertex && m_nEndTriangle > m_nFirstTriangle; }
};
