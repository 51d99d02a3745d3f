#include "render/ShadowManager.h"

#include <algorithm>
#include <vector>

#include "core/HostSlot.h"
#include "render/RenderHost.h"
#include "render/ShadowObject.h"

namespace {

// Boxed casters whose bottom diagonal is at most this long (squared: 20 units) cast no
// shadow through the cells.
constexpr float MIN_BOTTOM_DIAGONAL_SQ = 400.0f;

}  // namespace

CShadowManager::CShadowManager() : CRenderObject("Менеджер теней"), m_pCells(new Cells) {}

CShadowManager::~CShadowManager() noexcept(false) {
  g_pShadowManager = nullptr;
  // The casters outlive the manager: they must not call back into it.
  for (CShadowObject* caster : m_Casters) caster->ForgetManager(this);
  if (m_pCells) {
    for (CShadowObject* caster : m_pCells->GetAllObjects()) caster->ForgetManager(this);
    for (CShadowObject* caster : m_pCells->GetStatic()) caster->ForgetManager(this);
  }
  m_Casters.clear();
  m_pCells.Release();
}

void CShadowManager::SetCurrent() { g_pShadowManager = this; }

void CShadowManager::Register(CShadowObject* caster) {
  if (caster == nullptr) return;
  if (DrawableBBox* box = caster->GetBox()) {
    const D3DXVECTOR3* corners = box->GetWorldCorners();
    const D3DXVECTOR3 d = corners[0] - corners[3];
    if (d.x * d.x + d.y * d.y + d.z * d.z > MIN_BOTTOM_DIAGONAL_SQ) {
      m_pCells->Add(caster, corners, false);
      caster->NoteManager(this);
      ++m_nRegistrations;
    }
    return;
  }
  m_Casters.push_back(caster);
  caster->NoteManager(this);
  ++m_nRegistrations;
}

void CShadowManager::Unregister(CShadowObject* caster) {
  const auto it = std::find(m_Casters.begin(), m_Casters.end(), caster);
  if (it != m_Casters.end()) m_Casters.erase(it);
  ++m_nRegistrations;
}

void CShadowManager::Forget(CShadowObject* caster) {
  m_Casters.remove(caster);
  if (m_pCells) m_pCells->Remove(caster);
  caster->ForgetManager(this);
  ++m_nRegistrations;
}

void CShadowManager::Render() {
  if (!m_bUnitShadows) return;
  // A caster may leave the list while rendering: walk a copy.
  ForEachOfCopy(m_Casters, [](CShadowObject* caster) { caster->RenderShadow(); });
}

void CShadowManager::UpdateCasters() {
  // Taken out while in use, as in ForEachOfCopy.
  std::vector<CShadowObject*> walk;
  walk.swap(m_Walk);
  CollectCasters(walk);
  for (CShadowObject* caster : walk) caster->UpdateShadow();
  m_Walk.swap(walk);
}

void CShadowManager::CollectCasters(std::vector<CShadowObject*>& casters) {
  casters.clear();
  Cells& cells = *m_pCells;
  const auto inView = [](CShadowObject* caster) {
    DrawableBBox* box = caster->GetBox();
    return box == nullptr || box->IsInFrustum();
  };
  if (CHostSlot<IRenderHost>::Get().IsInBattle()) {
    casters.insert(casters.end(), cells.GetStatic().begin(), cells.GetStatic().end());
    casters.insert(casters.end(), cells.GetVisibleLargeObjects().begin(), cells.GetVisibleLargeObjects().end());
  } else {
    cells.Update();
    for (const Cells::ST_CELL_ENTRY& entry : cells.GetEntries()) {
      if (!entry.m_bVisible) continue;
      for (CShadowObject* caster : entry.m_Objects)
        if (inView(caster)) casters.push_back(caster);
    }
    for (CShadowObject* caster : cells.GetVisibleLargeObjects())
      if (inView(caster)) casters.push_back(caster);
  }
  casters.insert(casters.end(), m_Casters.begin(), m_Casters.end());
}

std::uint64_t CShadowManager::CastersStamp(const std::vector<CShadowObject*>& casters) const {
  std::uint64_t stamp = CShadowObject::MixStamp(CShadowObject::STAMP_SEED, &m_nRegistrations, sizeof m_nRegistrations);
  for (CShadowObject* caster : casters) {
    const std::uint64_t own = caster->GetShadowStamp();
    stamp = CShadowObject::MixStamp(stamp, &caster, sizeof caster);
    stamp = CShadowObject::MixStamp(stamp, &own, sizeof own);
  }
  return stamp;
}

void CShadowManager::AddStaticCaster(CShadowObject* caster) {
  if (caster == nullptr) return;
  m_pCells->GetStatic().push_back(caster);
  caster->NoteManager(this);
  ++m_nRegistrations;
}

void CShadowManager::InitCells() { m_pCells->Init(16, "Shadows"); }

void CShadowManager::FinishCells() { m_pCells->Finish(); }

bool UnitShadowsOn() { return g_pShadowManager == nullptr || g_pShadowManager->AreUnitShadowsOn(); }

void AddStaticShadowCaster(CShadowObject* caster) {
  if (g_pShadowManager != nullptr) g_pShadowManager->AddStaticCaster(caster);
}
