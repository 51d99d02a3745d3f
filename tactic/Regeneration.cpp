#include "tactic/Regeneration.h"

#include <cmath>

#include "render/RenderObject3D.h"
#include "script/Function.h"
#include "script/TableGet.h"
#include "tactic/Standard.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticTroop.h"

namespace nSpell {

namespace {

// A script's number truncated toward zero; 0 for a value an int cannot hold.
int Truncate(double value) {
  if (!std::isfinite(value) || std::fabs(value) >= 2147483520.0) return 0;
  return static_cast<int>(value);
}

}  // namespace

Regeneration::Regeneration(const nScript::Table& spellTable, const std::string& name) : iSpell(name, spellTable) {
  CTroopSpellSupport::RunScript(name);
  m_scriptTable = CTroopSpellSupport::SpellActEntry(name);
  if (!m_scriptTable.IsFunction("Begin")) CTroopSpellSupport::Fail(name, "Begin - не функция");
  if (!m_scriptTable.IsFunction("Delete")) CTroopSpellSupport::Fail(name, "Delete - не функция");
  if (m_scriptTable.GetType("Type") == LUA_TNUMBER) m_nType = Truncate(m_scriptTable.GetNumber("Type"));
}

Regeneration::~Regeneration() noexcept(false) {
  if (m_bJoined) m_pTroop->m_evWipedOut.RemoveListener(this, &Regeneration::Finish);
}

bool Regeneration::CanTargetCreature(CTacticCreature* creature) {
  CTacticTroop* troop = creature != nullptr ? creature->GetTroop() : nullptr;
  m_pTroop = troop;
  if (troop == nullptr) return false;
  switch (m_nType) {
    case TYPE_ENEMY:
      return troop->GetSide() == 1;
    case TYPE_OWN:
      if (GetName() == "spA04_ShootDamage") return troop->GetSide() == 0 && troop->m_bRanged;
      return troop->GetSide() == 0;
    case TYPE_ANY:
      return true;
    default:
      return false;
  }
}

void Regeneration::Cast() {
  if (m_pTroop == nullptr) {
    // Nothing was chosen to bear the spell: it ends unseen.
    delete this;
    return;
  }
  CTacticTroop& troop = *m_pTroop;
  CTroopSpellSupport::FinishSameName(troop, GetName());
  if (GetName() == "spA06_Snapgoat") {
    // Only one troop of the player's army bears it.
    for (CTacticTroop* other : CTroopSpellSupport::PlayerTroops())
      if (other != nullptr && other != &troop) CTroopSpellSupport::FinishSameName(*other, GetName());
  }
  troop.AddSpell(this);
  m_bJoined = true;
  ++m_nBusy;

  CTroopSpellSupport::RunStandardChunk(troop);
  const nScript::Table entry = CTroopSpellSupport::SpellActEntry(GetName());
  if (entry.IsFunction("Begin")) m_scriptTable = entry;
  bool endNow = false;
  {
    const nScript::TableGet result = m_scriptTable.GetFunction("Begin").Call(1);
    const int index = result.ReadIndex(1);
    endNow = index != 0 && lua_toboolean(nScript::g_pLuaState, index) != 0;
  }
  if (m_bFinished) {
    EndBusy();
    return;
  }

  D3DXVECTOR3 position;
  float height = 0.0f;
  CTroopSpellSupport::GetStandardInfo(troop, position, height);
  const float count = static_cast<float>(troop.m_spells.size());
  const D3DXVECTOR3 offset(0.0f, 2.0f * height + 3.0f + 6.0f * (count - 1.0f), 0.0f);
  const nScript::Table meshes = CTroopSpellSupport::SubTable(
      CTroopSpellSupport::SubTable(m_scriptTable, "MainObjectTable"), "FinishHeartTable");
  CRenderObject3D* standard = troop.m_pStandard;
  m_support.Follow(CTroopSpellSupport::MeshOf(meshes, "PSMesh"), standard, offset);
  m_support.Follow(CTroopSpellSupport::MeshOf(meshes, "PSDetMesh"), standard, offset);

  troop.m_evWipedOut.Subscribe(this, &Regeneration::Finish);

  const nScript::Table main = CTroopSpellSupport::SubTable(m_scriptTable, "MainObjectTable");
  double turns = 0.0;
  const bool present = CTroopSpellSupport::NumberField(main, "QnTurn", turns);
  m_nTurns = CTroopSpellSupport::TurnsFromScript(turns, present);

  if (endNow) {
    nEvent::NullInfo info;
    Finish(info);
  }
  EndBusy();
}

void Regeneration::Finish(nEvent::NullInfo& /*info*/) {
  if (m_bFinished) return;
  m_bFinished = true;
  ++m_nBusy;
  if (m_scriptTable.IsFunction("Delete")) m_scriptTable.GetFunction("Delete").Call(0);
  if (m_bJoined) {
    m_pTroop->m_evWipedOut.RemoveListener(this, &Regeneration::Finish);
    m_pTroop->RemoveSpell(this);
  }
  EndBusy();
}

void Regeneration::EndBusy() {
  if (--m_nBusy == 0 && m_bFinished) delete this;
}

void Regeneration::OnSpellRemoved() { m_support.StepDown(); }

bool Regeneration::DropTurn() {
  if (m_bFinished) return false;
  --m_nTurns;
  if (m_nTurns > 0) return false;
  nEvent::NullInfo info;
  Finish(info);
  return true;
}

int Regeneration::GetCastValue() {
  if (!m_scriptTable.IsFunction("CastValue")) return 0;
  const nScript::TableGet result = m_scriptTable.GetFunction("CastValue").Call(1);
  const int index = result.ReadIndex(1);
  if (index == 0 || lua_type(nScript::g_pLuaState, index) != LUA_TNUMBER) return 0;
  return Truncate(lua_tonumber(nScript::g_pLuaState, index));
}

void Regeneration::OnTurn() {
  if (m_bFinished || m_pTroop == nullptr) return;
  if (!m_scriptTable.IsFunction("BeginUnitMain")) CTroopSpellSupport::Fail(GetName(), "BeginUnitMain - не функция");
  ++m_nBusy;
  --m_nTurns;
  m_pTroop->MakeInfoTable(nullptr);
  CTroopSpellSupport::RunStandardChunk(*m_pTroop);
  m_scriptTable.GetFunction("BeginUnitMain").Call(0);
  if (!m_bFinished && m_nTurns <= 0) {
    nEvent::NullInfo info;
    Finish(info);
  }
  EndBusy();
}

}  // namespace nSpell
