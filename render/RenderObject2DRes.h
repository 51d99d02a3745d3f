#pragma once
// The 2D render object placed in real screen pixels (the camera's resolution mode). The
// inherited position and size hold pixels; every setter also keeps the changed axes in
// 800 x 600 units: x-units = x / (screen width / 800), y-units = y / (screen height / 600).
#include "render/RenderObject2D.h"

class CRenderObject2DRes : public CRenderObject2D {
 public:
  CRenderObject2DRes();

  void SetPosition(float x, float y) override;
  void SetPositionV(const D3DXVECTOR2& p) override;
  void SetPositionX(float x) override;
  void SetPositionY(float y) override;
  void Move(float dx, float dy) override;
  void MoveV(const D3DXVECTOR2& d) override;
  void MoveX(float dx) override;
  void MoveY(float dy) override;
  void SetSize(float w, float h) override;
  void SetSizeV(const D3DXVECTOR2& s) override;
  void SetWidth(float w) override;
  void SetHeight(float h) override;
  void Grow(float dw, float dh) override;
  void GrowV(const D3DXVECTOR2& d) override;
  void GrowWidth(float dw) override;
  void GrowHeight(float dh) override;

  // The camera's resolution mode, then the device's world transform = the world matrix.
  void SetWorldTransform();

  D3DXVECTOR2 m_vPosition800{0, 0};
  D3DXVECTOR2 m_vSize800{0, 0};

 private:
  void SyncPositionX() { m_vPosition800.x = ToUnitsX(m_vPosition.x); }
  void SyncPositionY() { m_vPosition800.y = ToUnitsY(m_vPosition.y); }
  void SyncSizeX() { m_vSize800.x = ToUnitsX(m_vSize.x); }
  void SyncSizeY() { m_vSize800.y = ToUnitsY(m_vSize.y); }
  // Pixels to 800 x 600 units; without a screen size (0) the value is taken as it is.
  static float ToUnitsX(float pixels);
  static float ToUnitsY(float pixels);
};
