#include "tactic/Slow.h"

#include "script/LOTable.h"

namespace nSpell {

Slow::Slow(const nScript::Table& spellTable, const std::string& name)
    : TimedTroopSpell(spellTable, name, TURNS, E_ENEMY_SIDE, true) {}

Slow::~Slow() noexcept(false) = default;

void Slow::BeforeScript() {}

void Slow::StartScript() {}

void Slow::MakeFollowers() {}

void Slow::CallDelete() {}

}  // namespace nSpell
