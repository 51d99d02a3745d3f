#pragma once
// Rests a body on the terrain under four wheel points: every update tilts the body (pitch
// and roll) from the plane of three of its wheels onto the terrain under them, and lifts it
// to that terrain plane's height at a reference point. Wheels 0 and 2 form one diagonal,
// 1 and 3 the other; the wheel points and the reference point are in the body's frame.
#include "render/RenderObject3D.h"

class FourWheelObject : public CRenderObject3D {
 public:
  // The body is moved, not owned.
  FourWheelObject(const D3DXVECTOR3 wheels[4], float referenceX, float referenceY, float referenceZ,
                  CRenderObject3D* body);
  ~FourWheelObject() noexcept(false) override;

  // The base update, then the body's alignment.
  void Update(float elapsedMs) override;
  // The body draws itself where it is kept.
  void Render() override {}

  void AlignBody();

  const D3DXVECTOR3& GetReferencePoint() const { return m_vReference; }
  float GetWheelDistance01() const { return m_fDistance01; }
  float GetWheelDistance03() const { return m_fDistance03; }

 private:
  D3DXVECTOR3 m_vWheels[4];
  D3DXVECTOR3 m_vReference;
  float m_fDistance01 = 0.0f;
  float m_fDistance03 = 0.0f;
  CRenderObject3D* m_pBody = nullptr;
};
