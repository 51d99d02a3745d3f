#include "tactic/TacticTroop.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "script/Function.h"
#include "script/TableGet.h"
#include "script/TableGive.h"
#include "tactic/BattleCalculation.h"
#include "tactic/GexField.h"
#include "tactic/Standard.h"
#include "tactic/TacticCreature.h"
#include "tactic/TroopSpellSupport.h"
#include "tactic/ViewMove.h"
#include "tactic/WidthFind.h"
#include "tactic/iSpell.h"

nEvent::Event<nEvent::NullInfo> g_evNewTurn;

namespace {

// Steps of a search that the field's size bounds, not the troop's reach.
constexpr int UNLIMITED_STEPS = 1000;

// Placement order numbers of the letters A to V; 0 where a letter has none.
constexpr int kPlaceOrder[] = {
    11, 13, 15, 17, 19,  // A-E
    1,  3,  5,  7,  9,   // F-J
    0,  0,               // K, L
    2,  4,  6,  8,  10,  // M-Q
    12, 14, 16, 18, 20,  // R-V
};

void ClearFlags(CSimpleStack<bool>& flags) { std::fill_n(&flags[0], flags.GetCapacity(), false); }

// A stack of capacity n with all n places in use (flags read by index).
CSimpleStack<bool> MakeFlags(std::size_t n) {
  CSimpleStack<bool> flags(n);
  for (std::size_t i = 0; i < n; ++i) flags.Push(false);
  return flags;
}

const char* SideName(int side) { return side == 0 ? "Hero" : "Enemy"; }

// The cell searches' hostility test: the troop index of an occupant of the other side.
int TroopOfHostileOccupant(const CTacticCreature* occupant, int side) {
  const CTacticTroop* troop = occupant != nullptr ? occupant->GetTroop() : nullptr;
  if (troop == nullptr || troop->m_nSide == side) return -1;
  return troop->m_nIndex;
}

}  // namespace

CTacticTroop::CTacticTroop() : m_spellsTable(nScript::Table::ECreate::New) {
  m_dead.reserve(16);
  g_evNewTurn.Subscribe(this, &CTacticTroop::OnNewTurn);
}

CTacticTroop::~CTacticTroop() noexcept {
  g_evNewTurn.RemoveListener(this, &CTacticTroop::OnNewTurn);
  if (m_bCounted && --s_nInitCount == 0) {
    delete s_pWidthFind;
    s_pWidthFind = nullptr;
    s_pField = nullptr;
  }
  // A spell's destructor may take itself off the list: detach the list first.
  std::list<nSpell::iSpell*> spells;
  spells.swap(m_spells);
  for (nSpell::iSpell* spell : spells) delete spell;
}

bool CTacticTroop::Owns(const CTacticCreature* creature) const { return creature != nullptr && creature->GetTroop() == this; }

void CTacticTroop::Init(nScript::Table& troopTable, int index, int side) {
  if (!m_bCounted) {
    if (s_nInitCount == 0) {
      s_pField = CGexField::Instance();
      s_pWidthFind = new CWidthFind(s_pField);
      s_pWidthFind->SetHostileTroopFn(&TroopOfHostileOccupant);
    }
    ++s_nInitCount;
    m_bCounted = true;
  }
  m_reachable = MakeFlags(static_cast<std::size_t>(s_pField->GetCellCount()) + 1);
  m_meleeTargets = MakeFlags(MAX_TROOPS);
  m_shotTargets = MakeFlags(MAX_TROOPS);

  m_nSide = side;
  m_nIndex = index;
  m_strUnitName = troopTable.GetString("Unit");
  nScript::Table units = troopTable.GetTable("Units");
  const int n = std::max(0, units.GetSize());
  m_live = CSimpleStack<CTacticCreature*>(static_cast<std::size_t>(n));

  m_troopTable = troopTable;
  m_bRanged = BattleParams().GetBool("RangeAttackAbility", false);
  m_nMoveDistance = AskDistance("GetMoveDistanceInHex");
  m_nShotDistance = AskDistance("GetRangeAttackDistanceInHex");

  for (int k = 1; k <= n; ++k) {
    nScript::Table params = units.GetTable(k).GetTable("BattleParams");
    m_live.Push(new CTacticCreature(m_strUnitName, params, k - 1, this));
  }
}

nScript::Table CTacticTroop::BattleParams() const { return m_troopTable.GetTable("BattleParams"); }

int CTacticTroop::AskDistance(const char* function) const {
  nScript::TableGive args;
  args << BattleParams();
  const float answer = nScript::Function(function).CallUnboundWith(args, 1)[1];
  return CBattleCalculation::TruncateAnswer(answer);
}

void CTacticTroop::GetMoveDistance() {
  if (BattleParams().GetNumber("Speed", 0.0f) == 0.0f) {
    m_nMoveDistance = 1;
    return;
  }
  m_nMoveDistance = AskDistance("GetMoveDistanceInHex");
}

void CTacticTroop::GetRangeAttackDistance() { m_nShotDistance = AskDistance("GetRangeAttackDistanceInHex"); }

void CTacticTroop::Wave(int steps, CSimpleStack<bool>& targets, bool targetsOnly) {
  for (CTacticCreature* creature : m_live) {
    if (targetsOnly)
      s_pWidthFind->WaveTargets(creature->GetCell(), steps, &m_reachable[0], &targets[0], MAX_TROOPS, m_nSide);
    else
      s_pWidthFind->Wave(creature->GetCell(), steps, &m_reachable[0], &targets[0], MAX_TROOPS, m_nSide);
  }
}

void CTacticTroop::HideMoveMarkers() {
  if (ViewMove* markers = Singleton<ViewMove>::m_instance) markers->Hide();
}

void CTacticTroop::ShowMoveMarkers(const bool* cells, int count) {
  ViewMove* markers = Singleton<ViewMove>::m_instance;
  const CGexField* field = CSingleton<CGexField>::m_instance;
  if (markers == nullptr || field == nullptr || cells == nullptr || count < field->GetCellCount()) return;
  const std::vector<std::uint8_t> flags(cells, cells + field->GetCellCount());
  markers->SetCells(flags.data());
}

void CTacticTroop::UpdateTargets(bool useRange, bool unlimited) {
  if (s_pWidthFind == nullptr) return;
  HideMoveMarkers();
  ClearFlags(m_reachable);
  ClearFlags(m_meleeTargets);
  if (m_bRanged && useRange) {
    ClearFlags(m_shotTargets);
    if (!unlimited) {
      Wave(m_nShotDistance, m_shotTargets, false);
      ClearFlags(m_reachable);
      Wave(m_nMoveDistance, m_meleeTargets, true);
    } else {
      Wave(UNLIMITED_STEPS, m_shotTargets, false);
      Wave(UNLIMITED_STEPS, m_meleeTargets, true);
      ClearFlags(m_reachable);
      CSimpleStack<bool> scratch = MakeFlags(MAX_TROOPS);
      Wave(m_nMoveDistance, scratch, true);
    }
  } else {
    Wave(unlimited ? UNLIMITED_STEPS : m_nMoveDistance, m_meleeTargets, true);
  }
  if (m_nSide == 0)
    s_testSeamShowMoveMarkers(&m_reachable[0], static_cast<int>(m_reachable.GetCount()));
}

void CTacticTroop::ComputeReachable(int steps) {
  if (s_pWidthFind == nullptr) return;
  ClearFlags(m_reachable);
  ClearFlags(m_meleeTargets);
  Wave(steps, m_shotTargets, false);
  const int cells = s_pField->GetCellCount();
  for (int cell = 0; cell < cells; ++cell)
    if (s_pField->GetCell(cell).pOccupant != nullptr) m_reachable[cell] = false;
}

bool CTacticTroop::CanAttack(int troopIndex, bool ranged) const {
  if (troopIndex < 0 || troopIndex >= MAX_TROOPS || m_meleeTargets.GetCount() == 0) return false;
  if (m_bRanged && ranged) return m_shotTargets[troopIndex];
  return m_meleeTargets[troopIndex];
}

int CTacticTroop::CountLive() const {
  int count = 0;
  for (std::size_t i = 0; i < m_live.GetCount(); ++i)
    if (m_live[i]->GetLiveHealth() > 0) ++count;
  return count;
}

bool CTacticTroop::IsIdle() const {
  for (std::size_t i = 0; i < m_live.GetCount(); ++i)
    if (m_live[i]->IsBusy()) return false;
  return true;
}

D3DXVECTOR3 CTacticTroop::GetCentre() const {
  D3DXVECTOR3 sum(0.0f, 0.0f, 0.0f);
  int count = 0;
  for (std::size_t i = 0; i < m_live.GetCount(); ++i) {
    const CTacticCreature* creature = m_live[i];
    if (creature->GetLiveHealth() <= 0) continue;
    sum += creature->m_vPosition;
    ++count;
  }
  if (count > 0) return sum / static_cast<float>(count);
  // Nothing to average: the first creature still listed, else the last one killed.
  if (m_live.GetCount() > 0) return m_live[0]->m_vPosition;
  if (!m_dead.empty()) return m_dead.back()->m_vPosition;
  return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

D3DXVECTOR3 CTacticTroop::GetPosition() const {
  if (m_live.GetCount() == 0 && !m_dead.empty()) return m_dead.back()->m_vPosition;
  return GetCentre();
}

void CTacticTroop::RemoveCreature(int index) {
  const int count = static_cast<int>(m_live.GetCount());
  if (index < 0 || index >= count) return;
  const int last = count - 1;
  if (index != last) {
    std::swap(m_live[index], m_live[last]);
    m_live[index]->SetIndex(index);
  }
  CTacticCreature* removed = m_live.Pop();
  // Out of the list: a second removal of the same creature finds no index.
  removed->SetIndex(-1);
  m_dead.push_back(removed);
  if (m_live.GetCount() == 0) {
    nEvent::NullInfo info;
    m_evWipedOut.Raise(info);
    m_fWeight = WIPED_OUT_WEIGHT;
  }
}

void CTacticTroop::ResurrectCreatures(int health, int delay) {
  while (health > 0 && !m_dead.empty()) {
    CTacticCreature* creature = m_dead.back();
    const int taken = creature->Resurrect(health, delay);
    if (m_live.GetCount() == 0 && m_pStandard != nullptr) m_pStandard->SetBearer(creature);
    m_live.Push(creature);
    creature->SetIndex(static_cast<int>(m_live.GetCount()) - 1);
    m_dead.pop_back();
    health -= taken;
  }
}

void CTacticTroop::Teleport(int cell, int delay) {
  for (CTacticCreature* creature : m_live) creature->Teleport(cell, delay);
}

void CTacticTroop::FreeCells() {
  for (CTacticCreature* creature : m_live) creature->FreeCell();
}

void CTacticTroop::UpdateAliveFlags() {
  for (CTacticCreature* creature : m_live) creature->UpdateAliveFlag();
}

void CTacticTroop::HideHealthBars() {
  for (CTacticCreature* creature : m_live) {
    creature->SetHealthBarShown(false);
    creature->SetDamagePreview(0);
  }
}

void CTacticTroop::SetEffect(CEffect* effect) {
  for (CTacticCreature* creature : m_live) creature->SetEffect(effect);
}

void CTacticTroop::AddSpell(nSpell::iSpell* spell) { m_spells.push_back(spell); }

void CTacticTroop::RemoveSpell(nSpell::iSpell* spell) {
  const auto found = std::find(m_spells.begin(), m_spells.end(), spell);
  if (found == m_spells.end()) return;
  if (std::distance(m_spells.begin(), found) < m_nNextSpell) --m_nNextSpell;
  for (auto it = std::next(found); it != m_spells.end(); ++it) (*it)->OnSpellRemoved();
  m_spells.erase(found);
}

nSpell::iSpell* CTacticTroop::NextSpellOfTurn() {
  if (m_nNextSpell < 0) m_nNextSpell = 0;
  if (m_nNextSpell >= static_cast<int>(m_spells.size())) return nullptr;
  return *std::next(m_spells.begin(), m_nNextSpell++);
}

nSpell::iSpell* CTacticTroop::FindSpell(const std::string& name) const {
  for (nSpell::iSpell* spell : m_spells)
    if (spell->GetName() == name) return spell;
  return nullptr;
}

void CTacticTroop::DropDownSpell(int n) {
  while (n >= 0 && !m_spells.empty()) {
    nSpell::iSpell* first = m_spells.front();
    const int turnsBefore = first->GetTurns();
    --n;
    if (first->DropTurn()) continue;
    // A spell that neither finished nor lost a turn cannot be dropped: every further offer
    // would go to it as well.
    if (first->GetTurns() == turnsBefore) break;
  }
}

nScript::Table CTacticTroop::GetSpellsTable() {
  int k = 1;
  for (nSpell::iSpell* spell : m_spells) {
    nScript::Table entry(nScript::Table::ECreate::New);
    entry.SetString("name", spell->GetName().c_str());
    entry.SetNumber("qnturn", static_cast<float>(spell->GetTurns()));
    entry.SetNumber("castValue", static_cast<float>(spell->GetCastValue()));
    m_spellsTable.SetTable(k++, entry);
  }
  m_spellsTable.SetNil(k);
  return m_spellsTable;
}

nScript::Table CTacticTroop::MakeUnitList(CTacticCreature* first) const {
  nScript::Table list(nScript::Table::ECreate::New);
  if (first != nullptr) list.SetObject(1, first);
  int k = 2;
  for (std::size_t i = 0; i < m_live.GetCount(); ++i)
    if (m_live[i] != first) list.SetObject(k++, m_live[i]);
  return list;
}

void CTacticTroop::MakeInfoTable(CTacticCreature* creature) {
  const bool listed = creature != nullptr && Owns(creature) && creature->GetIndex() >= 0 &&
                      creature->GetIndex() < static_cast<int>(m_live.GetCount()) && m_live[creature->GetIndex()] == creature;
  CTacticCreature* cursor = listed ? creature : nullptr;

  nScript::Table standard(nScript::Table::ECreate::New);
  D3DXVECTOR3 position;
  float height = 0.0f;
  nSpell::CTroopSpellSupport::GetStandardInfo(*this, position, height);
  standard.SetNumber("x", position.x);
  standard.SetNumber("y", position.y);
  standard.SetNumber("z", position.z);
  standard.SetNumber("height", height);

  nScript::Table info(nScript::Table::ECreate::New);
  if (cursor != nullptr) info.SetObject("cursorUnit", cursor);
  info.SetTable("Unit", MakeUnitList(cursor));
  info.SetString("Type", SideName(m_nSide));
  info.SetTable("StandardInfo", standard);
  nScript::Table("TacticLevel").SetTable("SpellTargetTroop", info);
}

void CTacticTroop::MakeCurrentInfoTable() {
  CTacticCreature* bearer = m_pStandard != nullptr ? m_pStandard->GetBearer() : nullptr;
  if (bearer == nullptr && m_live.GetCount() > 0) bearer = m_live[0];
  const nScript::Table current = nScript::Table("TacticLevel").GetTable("CurrentTroop");
  current.SetTable("Unit", MakeUnitList(bearer));
  current.SetString("Type", SideName(m_nSide));
}

int CTacticTroop::PlaceOrderOfLetter(char letter) {
  if (letter < 'A' || letter > 'V') return 0;
  return kPlaceOrder[letter - 'A'];
}

void CTacticTroop::SetPlaceLetter(char letter) {
  m_cPlaceLetter = letter;
  if (const int order = PlaceOrderOfLetter(letter); order != 0) m_nPlaceOrder = order;
}

void CTacticTroop::OnNewTurn(nEvent::NullInfo& /*info*/) { m_bShot = false; }
