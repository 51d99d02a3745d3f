#include "tactic/BattleCalculation.h"

CBattleCalculation::~CBattleCalculation() noexcept(false) = default;
