#include "tactic/TimedTroopSpell.h"

#include "render/RenderObject3D.h"
#include "tactic/Standard.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticTroop.h"

namespace nSpell {

TimedTroopSpell::TimedTroopSpell(const nScript::Table& spellTable, const std::string& name, int turns, E_TargetSide side,
                                 bool endsOnWipeOut)
    : iSpell(name, spellTable), m_nTurnsAtCast(turns), m_bEndsOnWipeOut(endsOnWipeOut), m_eSide(side) {}

TimedTroopSpell::~TimedTroopSpell() noexcept(false) {
  g_evNewTurn.RemoveListener(this, &TimedTroopSpell::OnBattleTurn);
  // A spell only offered a target may outlive that troop: it never listened to it.
  if (m_bJoined) m_pTroop->m_evWipedOut.RemoveListener(this, &TimedTroopSpell::Finish);
}

bool TimedTroopSpell::CanTargetCreature(CTacticCreature* creature) {
  CTacticTroop* troop = creature != nullptr ? creature->GetTroop() : nullptr;
  if (troop == nullptr) return false;
  const bool enemy = troop->GetSide() == 1;
  if (enemy != (m_eSide == E_ENEMY_SIDE)) return false;
  m_pTroop = troop;
  return true;
}

void TimedTroopSpell::Cast() {
  if (m_pTroop == nullptr) {
    // Nothing was chosen to bear the spell: it ends unseen.
    delete this;
    return;
  }
  CTacticTroop& troop = *m_pTroop;
  CTroopSpellSupport::FinishSameName(troop, GetName());
  troop.AddSpell(this);
  m_bJoined = true;
  ++m_nBusy;
  m_nBattleTurns = m_nTurnsAtCast;
  try {
    BeforeScript();
    StartScript();
  } catch (...) {
    // A script that cannot be run leaves the troop as it was.
    if (!m_bFinished) {
      m_bFinished = true;
      BeforeDelete();
      troop.RemoveSpell(this);
    }
    m_nBusy = 0;
    delete this;
    throw;
  }
  if (!m_bFinished) {
    MakeFollowers();
    g_evNewTurn.Subscribe(this, &TimedTroopSpell::OnBattleTurn);
    if (m_bEndsOnWipeOut) troop.m_evWipedOut.Subscribe(this, &TimedTroopSpell::Finish);
    SubscribeTroop();
  }
  EndBusy();
}

void TimedTroopSpell::Finish(nEvent::NullInfo& /*info*/) {
  if (m_bFinished) return;
  m_bFinished = true;
  ++m_nBusy;
  BeforeDelete();
  CallDelete();
  if (m_bJoined) {
    m_pTroop->m_evWipedOut.RemoveListener(this, &TimedTroopSpell::Finish);
    UnsubscribeTroop();
    m_pTroop->RemoveSpell(this);
  }
  g_evNewTurn.RemoveListener(this, &TimedTroopSpell::OnBattleTurn);
  EndBusy();
}

void TimedTroopSpell::EndBusy() {
  if (--m_nBusy == 0 && m_bFinished) delete this;
}

void TimedTroopSpell::OnSpellRemoved() {
  if (StepsDown()) m_support.StepDown();
}

D3DXVECTOR3 TimedTroopSpell::StandardOffset() const {
  const float count = m_pTroop != nullptr ? static_cast<float>(m_pTroop->m_spells.size()) : 0.0f;
  return D3DXVECTOR3(0.0f, 2.0f * count + 11.0f, 0.0f);
}

void TimedTroopSpell::FollowStandard(const nScript::Table& meshes) {
  CRenderObject3D* standard = m_pTroop != nullptr ? m_pTroop->m_pStandard : nullptr;
  const D3DXVECTOR3 offset = StandardOffset();
  m_support.Follow(CTroopSpellSupport::MeshOf(meshes, "PSMesh"), standard, offset);
  m_support.Follow(CTroopSpellSupport::MeshOf(meshes, "PSDetMesh"), standard, offset);
}

void TimedTroopSpell::OnBattleTurn(nEvent::NullInfo& info) {
  if (m_bFinished) return;
  if (--m_nBattleTurns <= 0) Finish(info);
}

}  // namespace nSpell
