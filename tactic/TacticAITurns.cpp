// The turn engine's turn order and the end of a turn: sorting, the next troop, waiting,
// victory and defeat, the per-turn spell steps, the forced attack and the helper predicates.
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "core/Config.h"
#include "core/Event.h"
#include "render/CameraInterpolator.h"
#include "script/TableGet.h"
#include "script/TableGive.h"
#include "tactic/GexField.h"
#include "tactic/MovingTroop.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticLevel.h"
#include "tactic/ViewMovePoint.h"
#include "tactic/WidthFind.h"
#include "tactic/iSpell.h"

namespace {

// The starting bound of the nearest-cell searches (no path is that long).
constexpr int kNoDistance = 10000;

bool HasLiveCreatures(const CTacticTroop* troop) { return troop != nullptr && troop->CountLive() > 0; }

}  // namespace

// --- Turn order ---------------------------------------------------------------------------

int CTacticAI::TroopSpeed(const CTacticTroop* troop) {
  if (troop == nullptr || troop->m_live.IsEmpty()) return 0;
  const float speed = troop->m_live[0]->GetBattleParams().GetNumber("Speed", 0.0f);
  // Truncation toward zero; a value that is no number or too large counts as 0.
  if (!(speed > -1.0e9f && speed < 1.0e9f)) return 0;
  return static_cast<int>(speed);
}

int CTacticAI::TroopPriority(const CTacticTroop* troop) { return troop != nullptr ? troop->m_nPlaceOrder : 0; }

bool CTacticAI::ComesBefore(const ST_TURN_ENTRY& a, const ST_TURN_ENTRY& b) {
  const int speedA = TroopSpeed(a.troop);
  const int speedB = TroopSpeed(b.troop);
  if (speedA != speedB) return speedA > speedB;
  return TroopPriority(a.troop) > TroopPriority(b.troop);
}

void CTacticAI::SortTurnOrder() {
  m_turnOrder.clear();
  for (int i = 0; i < m_nHeroTroops; ++i)
    if (!HeroTroop(i).m_live.IsEmpty()) m_turnOrder.push_back({&HeroTroop(i), TS_NOT_ACTED});
  for (int i = 0; i < m_nEnemyTroops; ++i)
    if (!EnemyTroop(i).m_live.IsEmpty()) m_turnOrder.push_back({&EnemyTroop(i), TS_NOT_ACTED});
  std::sort(m_turnOrder.begin(), m_turnOrder.end(), &CTacticAI::ComesBefore);
  if (m_turnOrder.empty()) {
    m_nCurrentEntry = -1;
    m_pCurrentTroop = nullptr;
    return;
  }
  m_turnOrder[0].state = TS_ACTED;
  m_nCurrentEntry = 0;
  m_pCurrentTroop = m_turnOrder[0].troop;
}

void CTacticAI::ResortTurnOrder() {
  const CTacticTroop* current = nullptr;
  if (ST_TURN_ENTRY* entry = GetCurrentEntry()) current = entry->troop;
  std::sort(m_turnOrder.begin(), m_turnOrder.end(), &CTacticAI::ComesBefore);
  // The current entry follows its troop, so that a later Wait marks the troop that acts.
  if (current == nullptr) return;
  for (std::size_t i = 0; i < m_turnOrder.size(); ++i)
    if (m_turnOrder[i].troop == current) m_nCurrentEntry = static_cast<int>(i);
}

CTacticAI::ST_TURN_ENTRY* CTacticAI::GetCurrentEntry() {
  if (m_nCurrentEntry < 0 || m_nCurrentEntry >= static_cast<int>(m_turnOrder.size())) return nullptr;
  return &m_turnOrder[static_cast<std::size_t>(m_nCurrentEntry)];
}

// --- The end of a turn --------------------------------------------------------------------

void CTacticAI::NextTroop() {
  ResetTurnState();
  if (m_pMovingTroop != nullptr) {
    m_pMovingTroop->ClearShotResults();
    m_pMovingTroop->ClearResults();
  }
  // An engine without troops (the Lua class's plain engine) has no turn to end.
  if (m_turnOrder.empty()) return;

  // Defeat is tested on the stored hero, not on the first slot of a list that dying
  // creatures reorder; it wins over a victory in the same moment.
  if (m_pHeroCreature != nullptr && m_pHeroCreature->GetLiveHealth() <= 0) {
    ShowCursor(CP_DEFAULT);
    FollowMouse();
    // A turn engine run without a level (the tests of the rules) has no screen to open.
    if (m_pLevel != nullptr) m_pLevel->Defeat("scrYouAreDead.tga");
    return;
  }

  bool enemyAlive = false;
  for (int i = 0; i < m_nEnemyTroops && !enemyAlive; ++i) enemyAlive = EnemyTroop(i).CountLive() > 0;
  if (!enemyAlive) {
    if (m_pHeroCreature != nullptr) m_pHeroCreature->PlayVictory();
    m_nPhase = TP_VICTORY;
    return;
  }

  auto findEntry = [this](int state) {
    for (std::size_t i = 0; i < m_turnOrder.size(); ++i)
      if (m_turnOrder[i].state == state && HasLiveCreatures(m_turnOrder[i].troop)) return static_cast<int>(i);
    return -1;
  };
  int found = -1;
  bool waiting = false;
  for (int attempt = 0; attempt < 2 && found < 0; ++attempt) {
    found = findEntry(TS_NOT_ACTED);
    if (found < 0) {
      found = findEntry(TS_WAITING);
      waiting = found >= 0;
    }
    if (found >= 0 || attempt > 0) break;
    // Everybody has acted: a new cycle.
    for (ST_TURN_ENTRY& entry : m_turnOrder) entry.state = TS_NOT_ACTED;
    ++m_nCycle;
    CallScreen("SetNumTurn", m_nCycle);
    nEvent::NullInfo info;
    g_evNewTurn.Raise(info);
  }
  // No troop in the order has live creatures (only possible while the hero's side has
  // troops outside the order): nothing can act.
  if (found < 0) return;

  ST_TURN_ENTRY& entry = m_turnOrder[static_cast<std::size_t>(found)];
  entry.state = TS_ACTED;
  m_nCurrentEntry = found;
  SetScreenBool("_IsWaitMove", waiting);
  m_pCurrentTroop = entry.troop;
  m_pCurrentTroop->MakeCurrentInfoTable();

  ShowTurnBanner();
  if (m_pCurrentTroop->GetSide() == 0) {
    if (m_pCurrentTroop->m_bRanged) m_bMayShoot = IsFreeOfEnemies(m_pCurrentTroop);
    AutoCameraTo(m_pCurrentTroop, nullptr, false);
  }

  if (m_screenNextTroop.m_nRef > 0) {
    nScript::TableGive args;
    args << m_pCurrentTroop->m_strUnitName << m_pCurrentTroop->CountLive();
    m_screenNextTroop.CallWith(args, 0);
  }

  if (!m_pCurrentTroop->m_spells.empty()) {
    m_pCurrentTroop->StartSpellWalk();
    ApplyTroopSpells();
    return;
  }
  HandTurnToSide();
}

void CTacticAI::HandTurnToSide() {
  if (m_pCurrentTroop == nullptr) return;
  switch (m_pCurrentTroop->GetSide()) {
    case 1:
      m_nPhase = TP_ENEMY_TURN;
      m_pCurrentTroop->UpdateTargets(true, true);
      break;
    case 0:
      UpdateAllTargets();
      m_nPhase = TP_PLAYER_TURN;
      break;
    default:
      break;
  }
}

void CTacticAI::UpdateAllTargets() {
  for (ST_TURN_ENTRY& entry : m_turnOrder) entry.troop->UpdateTargets(IsFreeOfEnemies(entry.troop), false);
  if (m_pCurrentTroop != nullptr) m_pCurrentTroop->UpdateTargets(IsFreeOfEnemies(m_pCurrentTroop), false);
}

void CTacticAI::DelayCurrentTroop() {
  if (m_nCycle == 1) return;
  ST_TURN_ENTRY* entry = GetCurrentEntry();
  if (entry == nullptr) return;
  ResetTurnState();
  entry->state = TS_WAITING;
  NextTroop();
}

void CTacticAI::KillEnemyArmy() {
  // Outside a battle (no troops) there is nothing to kill and no turn to end.
  if (m_turnOrder.empty() && m_nEnemyTroops == 0) return;
  for (int i = 0; i < m_nEnemyTroops; ++i) {
    CTacticTroop& troop = EnemyTroop(i);
    while (!troop.m_live.IsEmpty()) {
      const std::size_t before = troop.m_live.GetCount();
      troop.m_live[0]->Kill();
      // A creature whose index no longer names its slot is not taken out by Kill: take it
      // out here, so that the loop always ends.
      if (troop.m_live.GetCount() == before) troop.RemoveCreature(0);
      if (troop.m_live.GetCount() == before) break;
    }
  }
  NextTroop();
}

bool CTacticAI::ResetTurnState() {
  if (m_bTeleportMode) {
    if (ViewMovePoint* marks = ViewMovePoint::Instance()) {
      marks->ShowTroopMoves(nullptr);
      marks->SetEffect(nullptr);
    }
    if (m_pCurrentTroop != nullptr)
      CTacticTroop::s_testSeamShowMoveMarkers(m_pCurrentTroop->m_reachable.begin(),
                                              static_cast<int>(m_pCurrentTroop->m_reachable.GetCount()));
    DropTeleportEffects();
    m_bTeleportMode = false;
    if (!m_bTeleportFirstStep && m_pCurrentTroop != nullptr && m_pCurrentTroop == m_pSpellTargetTroop)
      m_pCurrentTroop->UpdateTargets(IsFreeOfEnemies(m_pCurrentTroop), false);
  }
  if (!m_bSpellPending) return false;
  delete m_pPendingSpell;
  m_pPendingSpell = nullptr;
  m_bSpellPending = false;
  m_bTeleportFirstStep = true;
  return true;
}

void CTacticAI::ApplyTroopSpells() {
  if (m_pCurrentTroop == nullptr) return;
  if (m_pCurrentTroop->CountLive() <= 0) {
    NextTroop();
    return;
  }
  // The troop keeps the walk's place, so that spells leaving its list skip no other.
  nSpell::iSpell* spell = m_pCurrentTroop->NextSpellOfTurn();
  if (spell == nullptr) {
    HandTurnToSide();
    return;
  }
  m_nPhase = TP_TROOP_SPELLS;
  spell->OnTurn();
}

void CTacticAI::ForcedAttack() {
  if (m_pCurrentTroop == nullptr || m_nEnemyTroops == 0 || EnemyTroop(0).m_live.IsEmpty() || m_pMovingTroop == nullptr ||
      m_pField == nullptr) {
    NextTroop();
    return;
  }
  CTacticCreature* target = EnemyTroop(0).m_live[0];
  if (m_pCurrentTroop->CanAttack(0, false)) {
    m_pMovingTroop->StartMelee(m_pCurrentTroop, target);
    m_pHoveredCreature = nullptr;
    m_nPhase = TP_FORCED_ATTACK_MOVE;
    return;
  }
  int best = kNoDistance;
  int chosen = 0;
  const int count = static_cast<int>(m_pCurrentTroop->m_reachable.GetCount());
  for (int cell = 0; cell < count && m_pPathFinder != nullptr; ++cell) {
    if (!m_pCurrentTroop->m_reachable[static_cast<std::size_t>(cell)]) continue;
    const int distance = m_pPathFinder->Distance(cell, target->GetCell(), best);
    if (distance >= 0 && distance < best) {
      best = distance;
      chosen = cell;
    }
  }
  auto enemyOn = [this](int cell) -> CTacticCreature* {
    if (!m_pField->IsInside(cell)) return nullptr;
    CTacticCreature* occupant = m_pField->GetCell(cell).pOccupant;
    return occupant != nullptr && occupant->GetSide() == 1 ? occupant : nullptr;
  };
  CTacticCreature* victim = chosen != 0 ? enemyOn(chosen) : nullptr;
  if (victim == nullptr && chosen != 0) {
    const int* around = m_Around.Around(chosen);
    for (int k = 0; k < CAroundGex::DIRECTIONS && victim == nullptr; ++k) victim = enemyOn(around[k]);
  }
  if (victim != nullptr) {
    m_pMovingTroop->StartMelee(m_pCurrentTroop, victim);
    m_nPhase = TP_FORCED_ATTACK_MOVE;
    return;
  }
  if (chosen == 0) {
    // No reachable cell leads toward the enemy: the troop passes.
    NextTroop();
    return;
  }
  m_pMovingTroop->MoveTroop(m_pCurrentTroop, static_cast<unsigned>(chosen));
  m_nPhase = TP_FORCED_MOVE;
}

// --- Predicates ---------------------------------------------------------------------------

bool CTacticAI::IsFreeOfEnemies(CTacticTroop* troop) const {
  if (troop == nullptr || m_pField == nullptr || CAroundGex::GetTable() == nullptr) return true;
  const bool enemySide = troop->GetSide() == 1;
  for (CTacticCreature* creature : troop->m_live) {
    const int cell = creature->GetCell();
    if (!m_pField->IsInside(cell)) continue;
    const int* around = m_Around.Around(cell);
    for (int k = 0; k < CAroundGex::DIRECTIONS; ++k) {
      if (!m_pField->IsInside(around[k])) continue;
      const CTacticCreature* occupant = m_pField->GetCell(around[k]).pOccupant;
      if (occupant != nullptr && (occupant->GetSide() == 1) != enemySide) return false;
    }
  }
  return true;
}

bool CTacticAI::IsAutoCamera() {
  const CConfig* config = CSingleton<CConfig>::m_instance;
  return config != nullptr && config->m_bAutoCamera != 0;
}

void CTacticAI::AutoCameraTo(CTacticTroop* troop, CTacticTroop* target, bool ranged) {
  if (!IsAutoCamera()) return;
  if (CameraInterpolator* camera = CSingleton<CameraInterpolator>::m_instance)
    camera->ToCurrentTroop(troop, target, ranged, std::string(), false);
}

bool CTacticAI::AreCreaturesAdjacent(const CTacticCreature* a, const CTacticCreature* b) {
  const CGexField* field = CSingleton<CGexField>::m_instance;
  if (a == nullptr || b == nullptr || field == nullptr || CAroundGex::GetTable() == nullptr) return false;
  if (!field->IsInside(a->GetCell())) return false;
  for (int d = 0; d < CAroundGex::DIRECTIONS; ++d)
    if (CAroundGex::Neighbour(a->GetCell(), d) == b->GetCell()) return true;
  return false;
}

bool CTacticAI::AreTroopsAdjacent(const CTacticTroop* a, const CTacticTroop* b) {
  if (a == nullptr || b == nullptr) return false;
  for (std::size_t i = 0; i < a->m_live.GetCount(); ++i)
    for (std::size_t k = 0; k < b->m_live.GetCount(); ++k)
      if (AreCreaturesAdjacent(a->m_live[i], b->m_live[k])) return true;
  return false;
}

bool CTacticAI::HasFreeNeighbour(const CTacticTroop* troop) const {
  if (troop == nullptr || m_pField == nullptr || CAroundGex::GetTable() == nullptr) return false;
  for (std::size_t i = 0; i < troop->m_live.GetCount(); ++i) {
    const CTacticCreature* creature = troop->m_live[i];
    if (!m_pField->IsInside(creature->GetCell())) continue;
    const int* around = m_Around.Around(creature->GetCell());
    for (int k = 0; k < CAroundGex::DIRECTIONS; ++k)
      if (m_pField->IsInside(around[k]) && m_pField->GetCell(around[k]).pOccupant == nullptr) return true;
  }
  return false;
}

bool CTacticAI::TouchesFlaggedCell(const std::uint8_t* flags, int flagCount, const CTacticTroop* troop) const {
  if (flags == nullptr || troop == nullptr || m_pField == nullptr || CAroundGex::GetTable() == nullptr) return false;
  for (std::size_t i = 0; i < troop->m_live.GetCount(); ++i) {
    const CTacticCreature* creature = troop->m_live[i];
    if (!m_pField->IsInside(creature->GetCell())) continue;
    const int* around = m_Around.Around(creature->GetCell());
    for (int k = 0; k < CAroundGex::DIRECTIONS; ++k)
      if (around[k] >= 0 && around[k] < flagCount && flags[around[k]] != 0) return true;
  }
  return false;
}

bool CTacticAI::IsNearShooter(const CTacticTroop* troops, int count, const CTacticTroop* troop) {
  for (int i = 0; troops != nullptr && i < count; ++i)
    if (troops[i].m_bRanged && AreTroopsAdjacent(&troops[i], troop)) return true;
  return false;
}

float CTacticAI::ThreatWeight(const CTacticTroop* troop) const {
  if (troop == nullptr) return 0.2f;
  if (troop->m_bRanged) return 0.8f;
  if (IsNearShooter(m_enemyTroops.get(), m_nEnemyTroops, troop)) return 0.6f;
  const int speed = TroopSpeed(troop);
  if (speed == 4 || speed == 3) return 0.4f;
  return 0.2f;
}

CTacticTroop* CTacticAI::TroopAt(int index0) const {
  if (index0 < 0) return nullptr;
  if (index0 < m_nHeroTroops) return &HeroTroop(index0);
  if (index0 < m_nHeroTroops + m_nEnemyTroops) return &EnemyTroop(index0 - m_nHeroTroops);
  return nullptr;
}

// Checked before the step down: a script's -1e300 arrives clamped to INT_MIN.
CTacticTroop* CTacticAI::TroopByGlobalIndex(int index1) const { return index1 < 1 ? nullptr : TroopAt(index1 - 1); }

int CTacticAI::GlobalIndexOf(const CTacticTroop* troop) const {
  for (int i = 0; i < GetTotalTroopCount(); ++i)
    if (TroopAt(i) == troop) return i;
  return -1;
}

int CTacticAI::LiveHealth(const CTacticTroop* troop) {
  int sum = 0;
  if (troop == nullptr) return 0;
  for (std::size_t i = 0; i < troop->m_live.GetCount(); ++i) sum += troop->m_live[i]->GetLiveHealth();
  return sum;
}

bool CTacticAI::SecondListStep() {
  ++m_nSecondListPos;
  while (m_nSecondListPos < static_cast<int>(m_secondList.GetCount())) {
    CTacticTroop* troop = m_secondList[static_cast<std::size_t>(m_nSecondListPos)];
    if (troop != nullptr) {
      m_pCurrentTroop = troop;
      if (troop->CountLive() > 0) return true;
    }
    ++m_nSecondListPos;
  }
  m_bSecondListWait = false;
  SetScreenBool("_IsWaitMove", false);
  ++m_nCycle;
  CallScreen("SetNumTurn", m_nCycle);
  nEvent::NullInfo info;
  g_evNewTurn.Raise(info);
  m_secondList.Clear();
  m_secondList.Push(nullptr);
  return false;
}
