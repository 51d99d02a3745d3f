#include "tactic/Invisible.h"

#include "script/LOTable.h"

namespace nSpell {

Invisible::Invisible(const nScript::Table& spellTable, const std::string& name)
    : TimedTroopSpell(spellTable, name, TURNS, E_OWN_SIDE, false) {}

Invisible::~Invisible() noexcept(false) = default;

void Invisible::BeforeScript() {}

void Invisible::BeforeDelete() {}

void Invisible::StartScript() {}

void Invisible::MakeFollowers() {}

void Invisible::CallDelete() {}

}  // namespace nSpell
