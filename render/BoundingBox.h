#pragma once
// Eight box corners and their copy moved by a matrix, tested against the view frustum.
// The box has no geometry of its own: it is drawn by nobody and answers visibility by the
// frustum test of its moved corners.
#include "platform/D3DX9Math.h"
#include "render/RenderObject.h"

class BoundingBox : public CRenderObject {
 public:
  static constexpr int CORNER_COUNT = 8;

  // All corners at the origin.
  BoundingBox();
  // The moved corners start as the local ones.
  explicit BoundingBox(const D3DXVECTOR3 corners[CORNER_COUNT]);

  void Render() override {}
  // Whether some of the moved box may be seen: the frustum's box test of the moved corners.
  bool IsVisible() override;
  // moved[i] = local[i] transformed by the matrix (with the division by w).
  virtual void Transform(const D3DXMATRIX& m);

  const D3DXVECTOR3* GetCorners() const { return m_vCorners; }
  const D3DXVECTOR3* GetTransformedCorners() const { return m_vTransformed; }

 private:
  D3DXVECTOR3 m_vCorners[CORNER_COUNT] = {};
  D3DXVECTOR3 m_vTransformed[CORNER_COUNT] = {};
};
