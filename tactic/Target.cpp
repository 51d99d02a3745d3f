#include "tactic/Target.h"

#include "script/LOTable.h"
#include "tactic/TacticTroop.h"

namespace nSpell {

Target::Target(const nScript::Table& spellTable, const std::string& name)
    : TimedTroopSpell(spellTable, name, TURNS, E_OWN_SIDE, true) {}

Target::~Target() noexcept(false) = default;

void Target::BeforeScript() {
  m_pTroop->m_fWeight += WEIGHT;
  m_bWeightGiven = true;
}

void Target::BeforeDelete() {
  // Given back once, however the spell ends.
  if (!m_bWeightGiven) return;
  m_bWeightGiven = false;
  if (m_pTroop != nullptr) m_pTroop->m_fWeight -= WEIGHT;
}

void Target::StartScript() {
  CTroopSpellSupport::RunScript(GetName());
  m_pScript = CTroopSpellSupport::SpellEntry(GetName());
  if (m_pScript->GetType("Delete") != LUA_TFUNCTION) CTroopSpellSupport::Fail(GetName(), "Delete - не функция");
  CTroopSpellSupport::CallMethod(*m_pScript, GetName(), "Begin");
}

void Target::MakeFollowers() {
  FollowStandard(CTroopSpellSupport::SubTable(CTroopSpellSupport::SubTable(*m_pScript, "MainObject"), "Finish"));
}

void Target::CallDelete() {
  if (m_pScript != nullptr) CTroopSpellSupport::CallMethod(*m_pScript, GetName(), "Delete");
}

}  // namespace nSpell
