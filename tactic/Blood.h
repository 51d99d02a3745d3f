#pragma once
// The blood of one hit: the particle systems of the creature's blood entries, sprayed from
// the hit point across the line of the blow. Each system is deleted once it has started,
// stopped emitting and lost its last particle; the blood object deletes itself at the
// update after its last system is gone (the scene's update list allows an object to delete
// itself while it is updated).
#include <list>
#include <vector>

#include "core/UpdateObject.h"
#include "platform/D3DX9Math.h"
#include "tactic/BloodEntry.h"

class CCollector;

namespace NParticleSystem {
class CParticleSystem;
}

class CBlood : public CUpdateObject {
 public:
  using SystemList = std::list<NParticleSystem::CParticleSystem*>;

  // Registered as "Blood" in the collector, which owns it; each entry makes a "BloodPS"
  // system in the same collector, started after the entry's delay.
  CBlood(const D3DXVECTOR3& hitPoint, const D3DXVECTOR3& attackerPoint, const std::vector<ST_BLOOD_ENTRY>& entries,
         CCollector* collector);
  // Deletes the systems still in the list.
  ~CBlood() noexcept(false) override;

  // The base update; with no system left the object deletes itself (nothing of it may be
  // used after that).
  void Update(float elapsedMs) override;
  // Deletes every finished system.
  void FixedUpdate() override;

  // Where an entry's spray starts (the hit point raised by the entry's height) and the way it
  // goes: from the start toward the attacker, turned by (angle - 90) degrees about the
  // horizontal axis across the blow.
  static D3DXVECTOR3 SprayStart(const D3DXVECTOR3& hitPoint, const ST_BLOOD_ENTRY& entry);
  static D3DXVECTOR3 SprayDirection(const D3DXVECTOR3& hitPoint, const D3DXVECTOR3& attackerPoint,
                                    const ST_BLOOD_ENTRY& entry);

  const SystemList& GetSystems() const { return m_Systems; }
  bool IsActive() const { return m_bActive; }

 private:
  SystemList m_Systems;
  bool m_bActive = true;
};
