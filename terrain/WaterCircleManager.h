#pragma once
// Spawns rings on the water around the wading hero (height above -10 and at most 0): one
// every "dwStopAnimTime" / "dwStopNumCircles" ms while he stands, every "dwRunAnimTime" /
// "dwRunNumCircles" ms while he moves. The rings go to the owner's collector, which owns
// them; the manager keeps the ring quad and a private copy of the ring effect, shared with
// the rings it made.
//
// The hero is reached through the terrain host (terrain/TerrainHost.h): while it reports no
// hero no rings appear.
#include <cstdint>
#include <memory>
#include <string>

#include "core/UpdateObject.h"
#include "platform/D3D9Device.h"
#include "platform/D3DX9Math.h"

class CEffect;
class CScene;

class CWaterCircleManager : public CUpdateObject {
 public:
  // The effect is a changeable copy of effectName. A ring count below 1 counts as 1 and an
  // interval below 1 ms as 1 ms. Throws CGameException when the quad cannot be made.
  CWaterCircleManager(const std::string& effectName, CScene* owner);
  ~CWaterCircleManager() noexcept(false) override;

  void Update(float elapsedMs) override;

  std::int64_t GetInterval() const { return m_nInterval; }
  std::int64_t GetAccumulator() const { return m_nAccum; }
  CEffect* GetEffect() const { return m_pEffect.get(); }
  IDirect3DVertexBuffer9* GetQuad() const { return m_pVB; }

 private:
  // effect a / effect b in whole milliseconds, at least 1.
  std::int64_t Interval(const char* timeName, const char* countName) const;
  void Spawn(bool moving);
  void CreateQuad();

  std::int64_t m_nAccum = 0;
  std::int64_t m_nInterval = 1;
  D3DXVECTOR3 m_vPos{0, 0, 0};
  D3DXVECTOR3 m_vPrevPos{0, 0, 0};
  IDirect3DVertexBuffer9* m_pVB = nullptr;
  std::shared_ptr<CEffect> m_pEffect;
  CScene* m_pOwner = nullptr;
};
