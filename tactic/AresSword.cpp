/*
 * Ties a timed troop spell to its script. StartScript runs the script and fills m_scriptTable,
 * which the mesh setup, CallDelete and Splash then read, so it has to come first. The troop's
 * defence event reaches the script through Splash.
 */
#include "tactic/AresSword.h"

#include "script/Function.h"
#include "script/TableGet.h"
#include "tactic/TacticTroop.h"

namespace nSpell {

AresSword::AresSword(const nScript::Table& spellTable, const std::string& name)
    : TimedTroopSpell(spellTable, name, TURNS, E_OWN_SIDE, true) {}

AresSword::~AresSword() noexcept(false) {
  // A listener left behind would let the troop's event call Splash on a destroyed object.
  if (IsJoined()) m_pTroop->m_evDefense.RemoveListener(this, &AresSword::Splash);
}

void AresSword::StartScript() {
  CTroopSpellSupport::RunScript(GetName());
  m_scriptTable = CTroopSpellSupport::SpellActEntry(GetName());
  if (!m_scriptTable.IsFunction("Begin")) CTroopSpellSupport::Fail(GetName(), "Begin - не функция");
  if (!m_scriptTable.IsFunction("Delete")) CTroopSpellSupport::Fail(GetName(), "Delete - не функция");
  m_scriptTable.GetFunction("Begin").Call(0);
}

void AresSword::MakeFollowers() {
  FollowStandard(CTroopSpellSupport::SubTable(CTroopSpellSupport::SubTable(m_scriptTable, "MainObjectTable"), "MainTable"));
}

// The troop's second event list: the banner bearer's defence.
void AresSword::SubscribeTroop() { m_pTroop->m_evDefense.Subscribe(this, &AresSword::Splash); }

void AresSword::UnsubscribeTroop() { m_pTroop->m_evDefense.RemoveListener(this, &AresSword::Splash); }

void AresSword::CallDelete() {
  if (m_scriptTable.IsFunction("Delete")) m_scriptTable.GetFunction("Delete").Call(0);
}

void AresSword::Splash(nEvent::NullInfo& /*info*/) {
  // Splash is optional in the script, while StartScript insists on Begin and Delete.
  if (!m_scriptTable.IsFunction("Splash")) return;
  BeginBusy();
  m_scriptTable.GetFunction("Splash").Call(0);
  EndBusy();
}

}  // namespace nSpell
