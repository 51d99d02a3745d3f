// Spell casting in the turn engine.
#include <string>

#include "tactic/TacticAI.h"
#include "tactic/iSpell.h"

void CTacticAI::CastSelectedSpell() {}
int CTacticAI::GetSpellIntelligence(nSpell::iSpell* /*spell*/) { return 0; }
void CTacticAI::SpellHoverCreature(CTacticCreature* /*creature*/) {}
void CTacticAI::SpellHoverGround(bool /*hit*/) {}
bool CTacticAI::SpellClick() { return false; }
void CTacticAI::CastPendingSpell() {}
void CTacticAI::TeleportFirstStep() {}
void CTacticAI::TeleportSecondStep() {}
void CTacticAI::PayIntelligence(CTacticTroop* /*troop*/, int /*cost*/) {}
void CTacticAI::DropTeleportEffects() {}
bool CTacticAI::CastEnemySpell(const std::string& /*name*/, CTacticTroop* /*target*/) { return false; }
