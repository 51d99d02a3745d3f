/*
 * Gives spells their refusing defaults for targets and forwards the health bar call to the spell's
 * script table.
 */
#include "tactic/iSpell.h"

#include "script/Function.h"
#include "script/TableGet.h"

namespace nSpell {

iSpell::iSpell(const std::string& name, const nScript::Table& spellTable) : CRenderObject(name), m_spellTable(spellTable) {}

iSpell::~iSpell() noexcept(false) = default;

bool iSpell::CanTargetCreature(CTacticCreature* /*creature*/) { return false; }

bool iSpell::CanTargetPoint(float /*x*/, float /*y*/, float /*z*/) { return false; }

void iSpell::SetHealthBar() {
  // The function is looked up first, so a spell table without SetHealthBar is passed over quietly.
  if (m_spellTable.IsEmpty() || !m_spellTable.IsFunction("SetHealthBar")) return;
  m_spellTable.GetFunction("SetHealthBar").Call(0);
}

}  // namespace nSpell
