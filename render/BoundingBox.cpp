/*
 * Keeps the local corners untouched and writes the moved ones beside them, so each Transform
 * starts from the originals and replaces the previous result.
 */
#include "render/BoundingBox.h"

#include "render/Frustum.h"

BoundingBox::BoundingBox() = default;

BoundingBox::BoundingBox(const D3DXVECTOR3 corners[CORNER_COUNT]) {
  for (int i = 0; i < CORNER_COUNT; ++i) m_vCorners[i] = m_vTransformed[i] = corners[i];
}

bool BoundingBox::IsVisible() { return s_pFrustum->IsBoxVisible(m_vTransformed); }

void BoundingBox::Transform(const D3DXMATRIX& m) {
  for (int i = 0; i < CORNER_COUNT; ++i) D3DXVec3TransformCoord(&m_vTransformed[i], &m_vCorners[i], &m);
}
