/*
 * Fills a fixed array of trees and shifts them as one rigid group.
 */
#include "terrain/Link.h"

void CLink::MoveTo(int j, float x, float z) {
  const D3DXVECTOR3 base = m_Trees[j].m_Offset;
  for (int i = 0; i < m_nCount; ++i) {
    ST_TREE& tree = m_Trees[i];
    // The target has no height, so y stays relative to tree j, whose own becomes 0.
    tree.m_World = D3DXVECTOR3(x + tree.m_Offset.x - base.x, tree.m_Offset.y - base.y, z + tree.m_Offset.z - base.z);
  }
}

bool CLink::Add(const ST_FOREST_TREE_TYPE* type) {
  if (m_nCount >= MAX_TREES) return false;
  m_Trees[m_nCount] = ST_TREE{type, D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f)};
  ++m_nCount;
  return true;
}
