// Weights of an attack for the enemy's choice.
#include "tactic/TacticAI.h"

bool CTacticAI::KillsWholeTroop(CTacticTroop* /*attacker*/, CTacticTroop* /*target*/, bool /*melee*/) { return false; }
float CTacticAI::CalcWD(int /*index1*/) { return 0.0f; }
float CTacticAI::CalcWRD(int /*index1*/) { return 0.0f; }
