/*
 * Lends out sets of ground planes from a fixed pool, with every grid built once in the
 * constructor. TakeSlot marks a set as used, and Update and Render then pass over its first
 * m_nInUse planes until FixedUpdate or ReleaseSlot marks it free. A borrower holds just a slot
 * number, which a later taker may be given after the release.
 */
#include "tactic/ManagerUnitCircle.h"

#include <algorithm>

#include "render/GroundPlane.h"

namespace {

constexpr const char* PLANE_EFFECT = "grpl";
constexpr int PLANE_POINTS = 4;  // points per side of each plane's grid

}  // namespace

CManagerUnitCircle::CManagerUnitCircle() {
  for (auto& slot : m_Slots) {
    slot = std::make_unique<ST_SLOT>();
    for (int i = 0; i < PLANES; ++i) slot->m_Planes[i].CreateGrid(PLANE_EFFECT, PLANE_POINTS, PLANE_POINTS, true);
  }
}

CManagerUnitCircle::~CManagerUnitCircle() noexcept(false) {
  if (CSingleton<CManagerUnitCircle>::m_instance == this) CSingleton<CManagerUnitCircle>::m_instance = nullptr;
}

int CManagerUnitCircle::TakeSlot(CTexture* texture, int planes, unsigned lifetime) {
  for (int s = 0; s < SLOTS; ++s) {
    ST_SLOT& slot = *m_Slots[s];
    if (slot.m_bInUse) continue;
    slot.m_bInUse = true;
    // A request for 20 planes gets 16; a negative one gets 0 but still occupies the slot.
    slot.m_nInUse = std::clamp(planes, 0, PLANES);
    slot.m_nLifetime = lifetime;
    for (int i = 0; i < slot.m_nInUse; ++i) slot.m_Planes[i].SetTexture(texture);
    return s;
  }
  return NO_SLOT;
}

void CManagerUnitCircle::ReleaseSlot(int slot) {
  if (!ValidSlot(slot)) return;
  m_Slots[slot]->m_nInUse = 0;
  m_Slots[slot]->m_bInUse = false;
}

bool CManagerUnitCircle::IsSlotInUse(int slot) const { return ValidSlot(slot) && m_Slots[slot]->m_bInUse; }

int CManagerUnitCircle::GetPlanesInUse(int slot) const { return ValidSlot(slot) ? m_Slots[slot]->m_nInUse : 0; }

unsigned CManagerUnitCircle::GetLifetime(int slot) const { return ValidSlot(slot) ? m_Slots[slot]->m_nLifetime : 0; }

CGroundPlane* CManagerUnitCircle::GetPlane(int slot, int i) const {
  // The bound is the full set, not m_nInUse, so planes that are not being drawn can be had too.
  if (!ValidSlot(slot) || i < 0 || i >= PLANES) return nullptr;
  return &m_Slots[slot]->m_Planes[i];
}

void CManagerUnitCircle::Update(float elapsedMs) {
  CRenderObject::Update(elapsedMs);
  for (auto& slot : m_Slots)
    if (slot->m_bInUse)
      for (int i = 0; i < slot->m_nInUse; ++i) slot->m_Planes[i].Update(elapsedMs);
}

void CManagerUnitCircle::Render() {
  for (auto& slot : m_Slots)
    if (slot->m_bInUse)
      for (int i = 0; i < slot->m_nInUse; ++i) slot->m_Planes[i].Render();
}

void CManagerUnitCircle::FixedUpdate() {
  for (int s = 0; s < SLOTS; ++s) {
    ST_SLOT& slot = *m_Slots[s];
    if (!slot.m_bInUse) continue;
    // The test keeps an unsigned 0 from wrapping round. A lifetime of 3 ends on the third step; 0
    // and 1 both end on the first.
    if (slot.m_nLifetime > 0) --slot.m_nLifetime;
    if (slot.m_nLifetime == 0) ReleaseSlot(s);
  }
}
