#include "tactic/HermesBoots.h"

#include "tactic/TacticTroop.h"

namespace nSpell {

HermesBoots::HermesBoots(const nScript::Table& spellTable, const std::string& name)
    : TimedTroopSpell(spellTable, name, TURNS, E_OWN_SIDE, true) {}

HermesBoots::~HermesBoots() noexcept(false) = default;

void HermesBoots::StartScript() {
  m_support.LoadSpellEntry(GetName());
  m_support.CallSpellEntry("Begin");
}

void HermesBoots::MakeFollowers() {
  FollowStandard(CTroopSpellSupport::SubTable(m_support.SpellEntryTable("MainObject"), "Main"));
}

void HermesBoots::CallDelete() { m_support.CallSpellEntry("Delete"); }

}  // namespace nSpell
