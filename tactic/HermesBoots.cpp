#include "tactic/HermesBoots.h"

#include "script/LOTable.h"
#include "tactic/TacticTroop.h"

namespace nSpell {

HermesBoots::HermesBoots(const nScript::Table& spellTable, const std::string& name)
    : TimedTroopSpell(spellTable, name, TURNS, E_OWN_SIDE, true) {}

HermesBoots::~HermesBoots() noexcept(false) = default;

void HermesBoots::StartScript() {
  CTroopSpellSupport::RunScript(GetName());
  m_pScript = CTroopSpellSupport::SpellEntry(GetName());
  if (m_pScript->GetType("Delete") != LUA_TFUNCTION) CTroopSpellSupport::Fail(GetName(), "Delete - не функция");
  CTroopSpellSupport::CallMethod(*m_pScript, GetName(), "Begin");
}

void HermesBoots::MakeFollowers() {
  FollowStandard(CTroopSpellSupport::SubTable(CTroopSpellSupport::SubTable(*m_pScript, "MainObject"), "Main"));
}

void HermesBoots::CallDelete() {
  if (m_pScript != nullptr) CTroopSpellSupport::CallMethod(*m_pScript, GetName(), "Delete");
}

}  // namespace nSpell
