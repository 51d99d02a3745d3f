/*
 * Colours one troop's reachable cells by its side, using two shared glows held for the view's
 * whole life. Both show methods go through SwitchTo, which picks the glow and remembers the troop,
 * and fill in the cells only when it returns true.
 */
#include "tactic/ViewMovePoint.h"

#include "render/Effect.h"
#include "render/EffectManager.h"
#include "tactic/TacticTroop.h"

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
    // Forgetting the troop lets the same one be shown again later; otherwise SwitchTo would take
    // it as already shown.
    m_pShownTroop = nullptr;
    return;
  }
  if (!SwitchTo(troop, troop->GetSide())) return;
  const CSimpleStack<bool>& reachable = troop->m_reachable;
  SetCells(reachable.GetCount() > 0 ? &reachable[0] : nullptr, reachable.GetCount());
}

void ViewMovePoint::ShowMovesOf(CTacticTroop* troop, int side, const std::uint8_t* flags, std::size_t cellCount,
                                const CellCentre& centreOf) {
  if (troop == nullptr) {
    ShowTroopMoves(nullptr);
    return;
  }
  if (SwitchTo(troop, side)) GexView::SetCells(flags, cellCount, centreOf);
}

bool ViewMovePoint::SwitchTo(CTacticTroop* troop, int side) {
  // A troop whose view has lost its effect counts as not shown, so its glow and cells are set
  // again.
  if (troop == m_pShownTroop && m_pEffect != nullptr) return false;
  SetEffect(GlowForSide(side));
  m_pShownTroop = troop;
  return true;
}
