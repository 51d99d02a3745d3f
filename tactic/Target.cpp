#include "tactic/Target.h"

#include "script/LOTable.h"

namespace nSpell {

Target::Target(const nScript::Table& spellTable, const std::string& name)
    : TimedTroopSpell(spellTable, name, TURNS, E_OWN_SIDE, true) {}

Target::~Target() noexcept(false) = default;

void Target::BeforeScript() {}

void Target::BeforeDelete() {}

void Target::StartScript() {}

void Target::MakeFollowers() {}

void Target::CallDelete() {}

}  // namespace nSpell
