#pragma once
// The screen-space render object: a rectangle with a position (its top-left corner), a
// size and a rotation, in units of a virtual 800 x 600 screen with y down, whatever the
// real resolution. Its world matrix maps the unit square onto the screen:
//   world = scale * centre offset * rotation * back offset * translation
// (the square scaled to the size, rotated about its centre, and moved so that its corner
// lands on the position less half a pixel). Setters only mark a part dirty; UpdateTransform
// rebuilds the dirty parts (size, rotation, position) and composes once.
#include "platform/D3DX9Math.h"
#include "render/RenderObject.h"

class CRenderObject2D : public CRenderObject {
 public:
  explicit CRenderObject2D(const std::string& name = std::string(), CCollector* collector = nullptr);

  void Update(float elapsedMs) override;
  void UpdateNow() override { UpdateTransform(); }
  // Nothing is saved: these objects never leave their collector for a while.
  CUpdateObject* Detach() override { return nullptr; }
  void Reattach() override {}

  // Each form stores (or adds) and marks its part dirty by itself: the vector forms do not
  // call the scalar ones, so a subclass that overrides both sees one call per change.
  virtual void SetPosition(float x, float y);
  virtual void SetPositionV(const D3DXVECTOR2& p);
  virtual void SetPositionX(float x);
  virtual void SetPositionY(float y);
  virtual void Move(float dx, float dy);
  virtual void MoveV(const D3DXVECTOR2& d);
  virtual void MoveX(float dx);
  virtual void MoveY(float dy);
  virtual D3DXVECTOR2* GetPosition() { return &m_vPosition; }
  virtual float GetPositionX() { return m_vPosition.x; }
  virtual float GetPositionY() { return m_vPosition.y; }
  virtual void SetSize(float w, float h);
  virtual void SetSizeV(const D3DXVECTOR2& s);
  virtual void SetWidth(float w);
  virtual void SetHeight(float h);
  virtual void Grow(float dw, float dh);
  virtual void GrowV(const D3DXVECTOR2& d);
  virtual void GrowWidth(float dw);
  virtual void GrowHeight(float dh);
  // The centred forms keep the centre: they move by half the change the other way first,
  // then set or grow, both through the virtual operations above.
  virtual void SetSizeCentered(float w, float h);
  virtual void SetSizeCenteredV(const D3DXVECTOR2& s);
  virtual void SetWidthCentered(float w);
  virtual void SetHeightCentered(float h);
  virtual void GrowCentered(float dw, float dh);
  virtual void GrowCenteredV(const D3DXVECTOR2& d);
  virtual void GrowWidthCentered(float dw);
  virtual void GrowHeightCentered(float dh);
  virtual void UpdateTransform();
  virtual void ApplySize();
  // Wraps each angle into [0, 360) (stored back), then yaw = y, pitch = x, roll = z.
  virtual void ApplyRotation();
  virtual void ApplyPosition();
  virtual void ComposeTransform();

  // The camera's 2D mode, then the device's world transform = the world matrix.
  void SetWorldTransform();
  const D3DXMATRIX* GetWorldMatrix() const { return &m_mWorld; }

  D3DXVECTOR2 m_vPosition{0, 0};
  bool m_bPositionDirty = false;
  D3DXVECTOR3 m_vRotation{0, 0, 0};  // degrees: x pitch, y yaw, z roll
  bool m_bRotationDirty = false;
  D3DXVECTOR2 m_vSize{1, 1};
  bool m_bSizeDirty = false;
  D3DXMATRIX m_mTranslation;
  D3DXMATRIX m_mRotation;
  D3DXMATRIX m_mScale;
  D3DXMATRIX m_mWorld;
  bool m_bTransformChanged = false;
  D3DXMATRIX m_mCenterOffset;
  D3DXMATRIX m_mBackOffset;
};

// An angle in degrees brought into [0, 360). Infinite and NaN angles become 0.
float WrapDegrees(float degrees);
