#include "tactic/AresSword.h"

namespace nSpell {

AresSword::AresSword(const nScript::Table& spellTable, const std::string& name)
    : TimedTroopSpell(spellTable, name, TURNS, E_OWN_SIDE, true) {}

AresSword::~AresSword() noexcept(false) = default;

void AresSword::StartScript() {}

void AresSword::MakeFollowers() {}

void AresSword::SubscribeTroop() {}

void AresSword::UnsubscribeTroop() {}

void AresSword::CallDelete() {}

void AresSword::Splash(nEvent::NullInfo& /*info*/) {}

}  // namespace nSpell
