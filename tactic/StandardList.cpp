#include "tactic/StandardList.h"

#include "render/Camera.h"
#include "render/RenderObject3D.h"

namespace {

// Squared distance of the object from the eye; objects without a place count as at the eye.
float DistanceSq(const CUpdateObject* object, const D3DXVECTOR3& eye) {
  const auto* placed = dynamic_cast<const CRenderObject3D*>(object);
  if (placed == nullptr) return 0.0f;
  const D3DXVECTOR3 d = placed->m_vPosition - eye;
  return d.x * d.x + d.y * d.y + d.z * d.z;
}

}  // namespace

void StandardList::SortFarToNear(const D3DXVECTOR3& eye) {
  SortObjects([&eye](const CUpdateObject* a, const CUpdateObject* b) { return DistanceSq(a, eye) > DistanceSq(b, eye); });
}

void StandardList::Update(float elapsedMs) {
  if (CRenderObject::s_pCamera != nullptr) SortFarToNear(CRenderObject::s_pCamera->m_vPosition);
  UpdateRenderList::Update(elapsedMs);
}
