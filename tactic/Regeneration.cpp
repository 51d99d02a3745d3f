#include "tactic/Regeneration.h"

namespace nSpell {

Regeneration::Regeneration(const nScript::Table& spellTable, const std::string& name) : iSpell(name, spellTable) {}

Regeneration::~Regeneration() noexcept(false) = default;

bool Regeneration::CanTargetCreature(CTacticCreature* /*creature*/) { return false; }

void Regeneration::Cast() {}

void Regeneration::Finish(nEvent::NullInfo& /*info*/) {}

void Regeneration::OnSpellRemoved() {}

bool Regeneration::DropTurn() { return false; }

int Regeneration::GetCastValue() { return 0; }

void Regeneration::OnTurn() {}

void Regeneration::FinishNow() {}

}  // namespace nSpell
