#include "tactic/TimedTroopSpell.h"

namespace nSpell {

TimedTroopSpell::TimedTroopSpell(const nScript::Table& spellTable, const std::string& name, int turns, E_TargetSide side,
                                 bool endsOnWipeOut)
    : iSpell(name, spellTable), m_nTurnsAtCast(turns), m_bEndsOnWipeOut(endsOnWipeOut), m_eSide(side) {}

TimedTroopSpell::~TimedTroopSpell() noexcept(false) = default;

bool TimedTroopSpell::CanTargetCreature(CTacticCreature* /*creature*/) { return false; }

void TimedTroopSpell::Cast() {}

void TimedTroopSpell::Finish(nEvent::NullInfo& /*info*/) {}

void TimedTroopSpell::OnSpellRemoved() {}

D3DXVECTOR3 TimedTroopSpell::StandardOffset() const { return D3DXVECTOR3(0.0f, 0.0f, 0.0f); }

void TimedTroopSpell::OnBattleTurn(nEvent::NullInfo& /*info*/) {}

void TimedTroopSpell::OnWipedOut(nEvent::NullInfo& /*info*/) {}

}  // namespace nSpell
