#include "tactic/PlacingTroop.h"

CPlacingTroop::CPlacingTroop(STroops heroTroops, STroops enemyTroops) : m_heroTroops(heroTroops), m_enemyTroops(enemyTroops) {}

void CPlacingTroop::MirrorOffset(int& dcol, int& drow) {
  const bool odd = (dcol % 2) != 0;
  dcol = -dcol;
  drow = odd ? -drow - 1 : -drow;
}
