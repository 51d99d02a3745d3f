#include "tactic/Invisible.h"

#include "tactic/TacticCreature.h"
#include "tactic/TacticTroop.h"

namespace nSpell {

Invisible::Invisible(const nScript::Table& spellTable, const std::string& name)
    : TimedTroopSpell(spellTable, name, TURNS, E_OWN_SIDE, false) {}

Invisible::~Invisible() noexcept(false) {
  if (IsJoined()) m_pTroop->m_evWipedOut.RemoveListener(this, &Invisible::OnWipedOut);
}

void Invisible::BeforeScript() {
  m_pTroop->m_fWeight -= WEIGHT;
  m_bWeightTaken = true;
}

void Invisible::BeforeDelete() {
  // Given back once, however the spell ends.
  if (!m_bWeightTaken) return;
  m_bWeightTaken = false;
  if (m_pTroop != nullptr) m_pTroop->m_fWeight += WEIGHT;
}

void Invisible::StartScript() {
  m_support.LoadSpellEntry(GetName());
  m_support.CallSpellEntry("Begin");
}

void Invisible::MakeFollowers() {
  const nScript::Table systems =
      CTroopSpellSupport::SubTable(m_support.SpellEntryTable("MainObject"), "ParSys");
  const int count = static_cast<int>(m_pTroop->m_live.GetCount());
  for (int i = 0; i < count && i < CTroopSpellSupport::MAX_FOLLOWERS; ++i) {
    CTacticCreature* creature = m_pTroop->m_live[static_cast<std::size_t>(i)];
    if (creature == nullptr) continue;
    const nScript::Table entry = CTroopSpellSupport::SubTable(CTroopSpellSupport::SubTable(systems, i + 1), "RendObj");
    const D3DXVECTOR3 offset(0.0f, creature->GetBoxHeight() * 0.5f, 0.0f);
    m_support.Follow(CTroopSpellSupport::MeshOf(entry, "PSMesh"), creature, offset);
  }
}

// The wipe-out sets the troop's weight outright: nothing is owed back afterwards.
void Invisible::SubscribeTroop() { m_pTroop->m_evWipedOut.Subscribe(this, &Invisible::OnWipedOut); }

void Invisible::UnsubscribeTroop() { m_pTroop->m_evWipedOut.RemoveListener(this, &Invisible::OnWipedOut); }

void Invisible::OnWipedOut(nEvent::NullInfo& /*info*/) { m_bWeightTaken = false; }

void Invisible::CallDelete() { m_support.CallSpellEntry("Delete"); }

}  // namespace nSpell
