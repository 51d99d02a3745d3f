#include "tactic/ViewMovePoint.h"

ViewMovePoint::ViewMovePoint() : GexView(TILES, std::string()) {}
ViewMovePoint::~ViewMovePoint() noexcept(false) = default;
void ViewMovePoint::ShowTroopMoves(CTacticTroop* troop) { m_pShownTroop = troop; }
