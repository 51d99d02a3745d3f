#include "tactic/Target.h"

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
  m_support.LoadSpellEntry(GetName());
  m_support.CallSpellEntry("Begin");
}

void Target::MakeFollowers() {
  FollowStandard(CTroopSpellSupport::SubTable(m_support.SpellEntryTable("MainObject"), "Finish"));
}

void Target::CallDelete() { m_support.CallSpellEntry("Delete"); }

}  // namespace nSpell
