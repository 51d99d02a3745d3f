#include "tactic/HermesBoots.h"

#include "script/LOTable.h"

namespace nSpell {

HermesBoots::HermesBoots(const nScript::Table& spellTable, const std::string& name)
    : TimedTroopSpell(spellTable, name, TURNS, E_OWN_SIDE, true) {}

HermesBoots::~HermesBoots() noexcept(false) = default;

void HermesBoots::StartScript() {}

void HermesBoots::MakeFollowers() {}

void HermesBoots::CallDelete() {}

}  // namespace nSpell
