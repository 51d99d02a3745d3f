#include "tactic/Slow.h"

#include "script/LOTable.h"
#include "tactic/TacticTroop.h"

namespace nSpell {

Slow::Slow(const nScript::Table& spellTable, const std::string& name)
    : TimedTroopSpell(spellTable, name, TURNS, E_ENEMY_SIDE, true) {}

Slow::~Slow() noexcept(false) = default;

// The script learns where the troop's banner stands before it runs.
void Slow::BeforeScript() { CTroopSpellSupport::RunStandardChunk(*m_pTroop); }

void Slow::StartScript() {
  CTroopSpellSupport::RunScript(GetName());
  m_pScript = CTroopSpellSupport::SpellEntry(GetName());
  if (m_pScript->GetType("Delete") != LUA_TFUNCTION) CTroopSpellSupport::Fail(GetName(), "Delete - не функция");
  CTroopSpellSupport::CallMethod(*m_pScript, GetName(), "Begin");
}

void Slow::MakeFollowers() {
  FollowStandard(CTroopSpellSupport::SubTable(CTroopSpellSupport::SubTable(*m_pScript, "MainObject"), "MainObject"));
}

void Slow::CallDelete() {
  if (m_pScript != nullptr) CTroopSpellSupport::CallMethod(*m_pScript, GetName(), "Delete");
}

}  // namespace nSpell
