#include "tactic/Slow.h"

#include "tactic/TacticTroop.h"

namespace nSpell {

Slow::Slow(const nScript::Table& spellTable, const std::string& name)
    : TimedTroopSpell(spellTable, name, TURNS, E_ENEMY_SIDE, true) {}

Slow::~Slow() noexcept(false) = default;

// The script learns where the troop's banner stands before it runs.
void Slow::BeforeScript() { CTroopSpellSupport::RunStandardChunk(*m_pTroop); }

void Slow::StartScript() {
  m_support.LoadSpellEntry(GetName());
  m_support.CallSpellEntry("Begin");
}

void Slow::MakeFollowers() {
  FollowStandard(CTroopSpellSupport::SubTable(m_support.SpellEntryTable("MainObject"), "MainObject"));
}

void Slow::CallDelete() { m_support.CallSpellEntry("Delete"); }

}  // namespace nSpell
