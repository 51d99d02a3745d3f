#pragma once
// The cells another troop could reach (an enemy's in "GlowViewMoveEnemy", an own troop's in
// "GlowViewMove"), or the teleport destinations that the spell sets with its own effect. The
// world level makes and deletes the one instance.
#include "core/Singleton.h"
#include "tactic/GexView.h"

class CEffect;
class CTacticTroop;

class ViewMovePoint : public Singleton<ViewMovePoint>, public GexView {
 public:
  static constexpr unsigned TILES = 1600;

  ViewMovePoint();
  ~ViewMovePoint() noexcept(false) override;

  // Null hides the cells. The same troop again keeps what is shown; another troop shows its
  // reachable cells in the glow of its side.
  void ShowTroopMoves(CTacticTroop* troop);
  // What ShowTroopMoves does once it knows the troop's side and reachable cells.
  void ShowMovesOf(CTacticTroop* troop, int side, const std::uint8_t* flags, std::size_t cellCount,
                   const CellCentre& centreOf);
  // The glow of a side: 1 is the enemy.
  CEffect* GlowForSide(int side) const { return side == 1 ? m_pEnemyGlow : m_pOwnGlow; }
  CTacticTroop* GetShownTroop() const { return m_pShownTroop; }

 private:
  // Whether the cells of the troop must be shown: not when it is shown already with a glow.
  // Otherwise the glow of its side is chosen and the troop becomes the shown one.
  bool SwitchTo(CTacticTroop* troop, int side);

  CTacticTroop* m_pShownTroop = nullptr;
  CEffect* m_pEnemyGlow = nullptr;
  CEffect* m_pOwnGlow = nullptr;
};
