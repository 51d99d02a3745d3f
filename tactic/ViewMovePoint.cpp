#include "tactic/ViewMovePoint.h"

#include "render/Effect.h"
#include "render/EffectManager.h"

ViewMovePoint::ViewMovePoint() : GexView(TILES, std::string()) {
  EffectManager* manager = EffectManager::Instance();
  if (manager == nullptr) THROW_GAME_EXCEPTION("ViewMovePoint before the effect manager exists");
  m_pEnemyGlow = manager->GetShared("GlowViewMoveEnemy");
  m_pOwnGlow = manager->GetShared("GlowViewMove");
}

ViewMovePoint::~ViewMovePoint() noexcept(false) {
  // The view borrows one of the glows: it lets go before they are given back.
  SetEffect(nullptr);
  if (m_pEnemyGlow != nullptr) m_pEnemyGlow->Release();
  if (m_pOwnGlow != nullptr) m_pOwnGlow->Release();
}

void ViewMovePoint::ShowTroopMoves(CTacticTroop* troop) {
  if (troop == nullptr) {
    Hide();
    m_pShownTroop = nullptr;
    return;
  }
  // The troop's side and reachable cells come with the troop's header.
  ShowMovesOf(troop, 0, nullptr, 0, CellCentre());
}

void ViewMovePoint::ShowMovesOf(CTacticTroop* troop, int side, const std::uint8_t* flags, std::size_t cellCount,
                                const CellCentre& centreOf) {
  if (troop == nullptr) {
    Hide();
    m_pShownTroop = nullptr;
    return;
  }
  if (troop == m_pShownTroop && m_pEffect != nullptr) return;
  SetEffect(GlowForSide(side));
  m_pShownTroop = troop;
  GexView::SetCells(flags, cellCount, centreOf);
}
