#pragma once
// The level of detail of a world figure's mesh: the x/z distance from the figure to the
// camera's eye times tan(FOV / 2), over twice the figure's scaled box diagonal, truncated.
// Larger is coarser; the figures draw nothing past their own limit.
#include "platform/D3DX9Math.h"

// boxExtents: the clip box's extents along x, y and z (maximum corner minus minimum corner).
// Without a camera, or for a box of no size, the answer is 0 (the finest level).
int CalcLodFactor(const D3DXVECTOR3& position, const D3DXVECTOR3& boxExtents, const D3DXVECTOR3& scale);

// The extents CalcLodFactor takes: maximum minus minimum corner of a box given by its eight
// corners, in any order.
D3DXVECTOR3 BoxExtents(const D3DXVECTOR3* corners);
