/*
 * Marks the live creatures of one troop with a ground plane and a particle system each, pair i
 * belonging to creature i. ShowForTroop picks the troop and restarts the particles, FixedUpdate
 * keeps the pairs under the creatures, and Hide lets go of the troop. The troop is a raw pointer
 * that is read at each fixed step while active, so it must stay alive until Hide or the next
 * ShowForTroop.
 */
#include "tactic/CircleSelection.h"

#include <algorithm>

#include "mesh/ParticleSystem.h"
#include "render/GroundPlane.h"
#include "tactic/GexView.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticTroop.h"

namespace {

constexpr const char* CIRCLE_EFFECT = "glow";
constexpr const char* CIRCLE_PARTICLES = "UnitsActive.psp";
constexpr int CIRCLE_POINTS = 4;  // points per side of each circle's grid

}  // namespace

CCircleSelection::CCircleSelection(CGexField* field) : m_pField(field) {
  const float size = 2.0f * GexView::HEX_APOTHEM;
  for (int i = 0; i < CIRCLES; ++i) {
    CGroundPlane& plane = m_Planes[static_cast<std::size_t>(i)];
    plane.CreateGrid(CIRCLE_EFFECT, CIRCLE_POINTS, CIRCLE_POINTS, true);
    plane.m_bUpdateEffect = false;
    plane.SetScale(D3DXVECTOR3(size, 1.0f, size));
  }
  for (auto& system : m_Particles) {
    system = std::make_unique<NParticleSystem::CParticleSystem>(std::string(), nullptr, false);
    system->LoadFromFile(CIRCLE_PARTICLES);
    system->Hide();
    system->m_IsEmitting.m_Value = false;
  }
}

CCircleSelection::~CCircleSelection() noexcept(false) = default;

// Counted afresh on each call, so it follows the live list: 20 creatures give 16, 5 give 5, no
// troop gives 0.
int CCircleSelection::CircleCount() const {
  if (m_pTroop == nullptr) return 0;
  return static_cast<int>(std::min<std::size_t>(m_pTroop->m_live.GetCount(), CIRCLES));
}

void CCircleSelection::ShowForTroop(CTacticTroop* troop) {
  if (troop == m_pTroop) return;
  // The new troop may be smaller: going from 9 creatures to 4 must leave systems 4 to 8 hidden.
  for (auto& system : m_Particles) system->Hide();
  m_pTroop = troop;
  const D3DXCOLOR colour = SideColour(troop != nullptr ? troop->GetSide() : 0);
  // CircleCount reads m_pTroop, so the troop has to be stored before this; a null troop gives 0
  // and the loop is skipped.
  const int count = CircleCount();
  for (int j = 0; j < count; ++j) {
    const CTacticCreature* creature = m_pTroop->m_live[static_cast<std::size_t>(j)];
    if (creature == nullptr) continue;
    m_Planes[static_cast<std::size_t>(j)].SetPosition(creature->m_vPosition);
    NParticleSystem::CParticleSystem& system = *m_Particles[static_cast<std::size_t>(j)];
    system.Show();
    system.SetPosition(creature->m_vPosition);
    system.m_Color0.m_Value = colour;
    system.Start(0, 0.0f);
    system.Update(UPDATE_MS);
  }
  m_bActive = troop != nullptr;
}

void CCircleSelection::Hide() {
  if (!m_bActive) return;
  // Without this, ShowForTroop would take the same troop for one already shown and return early.
  m_pTroop = nullptr;
  m_bActive = false;
  for (auto& system : m_Particles) system->m_IsEmitting.m_Value = false;
}

void CCircleSelection::Update(float elapsedMs) {
  // The flag also flips while no troop is shown, so the particle systems go on being updated after
  // Hide.
  if (m_bUpdateBase)
    CRenderObject::Update(elapsedMs);
  else
    for (auto& system : m_Particles) system->Update(elapsedMs);
  m_bUpdateBase = !m_bUpdateBase;
}

void CCircleSelection::FixedUpdate() {
  // Active implies a troop, since both are set and cleared together; the loop relies on it.
  if (!m_bActive) return;
  const int count = CircleCount();
  for (int i = 0; i < count; ++i) {
    const CTacticCreature* creature = m_pTroop->m_live[static_cast<std::size_t>(i)];
    if (creature == nullptr) continue;
    m_Planes[static_cast<std::size_t>(i)].SetPosition(creature->m_vPosition);
    m_Particles[static_cast<std::size_t>(i)]->SetPosition(creature->m_vPosition);
  }
}

CGroundPlane* CCircleSelection::GetPlane(int i) const {
  return i >= 0 && i < CIRCLES ? const_cast<CGroundPlane*>(&m_Planes[static_cast<std::size_t>(i)]) : nullptr;
}

NParticleSystem::CParticleSystem* CCircleSelection::GetParticles(int i) const {
  return i >= 0 && i < CIRCLES ? m_Particles[static_cast<std::size_t>(i)].get() : nullptr;
}

D3DXCOLOR CCircleSelection::SideColour(int side) {
  return side == 1 ? D3DXCOLOR(0.32f, 0.16f, 0.0f, 1.0f) : D3DXCOLOR(0.17f, 0.39f, 0.39f, 1.0f);
}
