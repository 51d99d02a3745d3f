#pragma once
// One chunk of the shared text vertex buffer as a string holds it: where its vertices
// start, how many of them the string wrote, and the triangles they make.
#include "platform/WinTypes.h"

struct ST_T_FRAGMENT {
  UINT m_nFirstVertex = 0;
  UINT m_nVertexCount = 0;
  UINT m_nPrimitiveCount = 0;
};
