#include "render/DistanceTransparency.h"

#include <cmath>
#include <cstdint>

#include "core/GameException.h"
#include "core/Singleton.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "render/RenderObject3D.h"
#include "render/iObjectBox.h"

void CDistanceTransparency::Add(CRenderObject3D* object) {
  if (object == nullptr) THROW_GAME_EXCEPTION("CDistanceTransparency::Add: no object");
  CEffect* effect = object->GetEffect();
  if (effect == nullptr)
    THROW_GAME_EXCEPTION("CDistanceTransparency::Add: the object '" + object->GetName() + "' has no effect");
  ST_ENTRY entry;
  entry.m_pObject = object;
  if (FAILED(effect->GetFloat("fOpaqueDist", &entry.m_fOpaqueDist))) entry.m_fOpaqueDist = 0.0f;
  if (FAILED(effect->GetFloat("fTranspDist", &entry.m_fTranspDist))) entry.m_fTranspDist = 0.0f;
  entry.m_fRange = entry.m_fOpaqueDist - entry.m_fTranspDist;
  m_Entries.push_back(entry);
}

void CDistanceTransparency::Update(float elapsedMs) {
  CUpdateObject::Update(elapsedMs);
  const D3DXVECTOR3 eye = CSingleton<CCamera>::Instance()->m_vPosition;
  for (const ST_ENTRY& entry : m_Entries) Apply(entry, eye);
}

D3DXVECTOR3 CDistanceTransparency::MeasuredPoint(CRenderObject3D* object) {
  D3DXVECTOR3 point = *object->GetPosition();
  const auto* box = dynamic_cast<const iObjectBox*>(object->GetAttachment());
  if (box == nullptr) return point;
  const D3DXVECTOR3* c = box->GetLocalCorners();
  const D3DXVECTOR3& first = c[0];
  const D3DXVECTOR3& last = c[iObjectBox::CORNER_COUNT - 1];
  return point + D3DXVECTOR3((first.x + last.x) * 0.5f, (first.y + last.y) * 0.7f, (first.z + last.z) * 0.5f);
}

int CDistanceTransparency::AlphaForDistanceSq(const ST_ENTRY& entry, float distanceSq) {
  if (distanceSq <= entry.m_fTranspDist * entry.m_fTranspDist) return 0;
  if (distanceSq >= entry.m_fOpaqueDist * entry.m_fOpaqueDist) return 255;
  const float alpha = (std::sqrt(distanceSq) - entry.m_fTranspDist) / entry.m_fRange * 255.0f;
  if (!(alpha > 0.0f)) return 0;  // also a NaN
  return alpha >= 255.0f ? 255 : static_cast<int>(alpha);
}

void CDistanceTransparency::Apply(const ST_ENTRY& entry, const D3DXVECTOR3& eye) {
  CEffect* effect = entry.m_pObject->GetEffect();
  if (effect == nullptr) return;  // the object gave its effect back since
  const D3DXVECTOR3 d = MeasuredPoint(entry.m_pObject) - eye;
  const float distanceSq = d.x * d.x + d.y * d.y + d.z * d.z;
  const auto factor = static_cast<std::uint32_t>(AlphaForDistanceSq(entry, distanceSq)) << 24;
  effect->SetInt("dwTFactor", static_cast<int>(factor));
}
