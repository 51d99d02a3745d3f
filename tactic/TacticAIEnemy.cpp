// The enemy's turn: the Lua table TacticAI chooses the order, the engine checks the answer
// and carries it out.
//
// TacticAI:EnemyTurn(engine, total troop count, current troop's global index, 1-based)
// answers {w = weight, num = global 1-based troop index, t = "magic" | "attack" | "shoot",
// name = spell name}. w or num 0 is no order: the troop passes. An answer that is not a
// table, or a num that names no troop the order may aim at, also makes the troop pass; an
// unknown t leaves the question open, so it is asked again in the next frame.
#include <cmath>
#include <string>

#include "script/LuaGate.h"
#include "script/TableGet.h"
#include "script/TableGive.h"
#include "script/VM.h"
#include "tactic/MovingTroop.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticCreature.h"
#include "tactic/WidthFind.h"

namespace {

// The starting bound of the nearest-cell search (no path is that long).
constexpr int kNoDistance = 10000;

// A number field of the answer truncated toward zero; 0 for a missing or non-number value
// and for one outside the int range.
int WholeNumber(const nScript::Table& answer, const char* key) {
  if (answer.GetType(key) != LUA_TNUMBER) return 0;
  const float value = answer.GetNumber(key);
  if (!(value > -1.0e9f && value < 1.0e9f)) return 0;
  return static_cast<int>(value);
}

// The order's weight: 0 when it is missing, not a number or NaN.
float Weight(const nScript::Table& answer) {
  if (answer.GetType("w") != LUA_TNUMBER) return 0.0f;
  const float w = answer.GetNumber("w");
  return std::isnan(w) ? 0.0f : w;
}

}  // namespace

void CTacticAI::EnemyTurn() {
  if (m_pCurrentTroop == nullptr) return;
  SetScreenBool("isEnemyTurn", true);
  const int index = GlobalIndexOf(m_pCurrentTroop);

  lua_State* L = nScript::g_pLuaState;
  nScript::CLuaGate::GetGlobal(L, "TacticAI");
  const bool hasTable = lua_istable(L, -1);
  lua_pop(L, 1);
  if (!hasTable) THROW_GAME_EXCEPTION("CTacticAI::EnemyTurn: the Lua table TacticAI is missing");
  const nScript::Table tacticAI("TacticAI");
  if (!tacticAI.IsFunction("EnemyTurn")) THROW_GAME_EXCEPTION("CTacticAI::EnemyTurn: TacticAI.EnemyTurn is not a function");

  nScript::Table answer;
  {
    nScript::TableGive args;
    args << static_cast<nScript::iScriptable*>(this) << GetTotalTroopCount() << index + 1;
    nScript::TableGet result = tacticAI.GetFunction("EnemyTurn").CallWith(args, 1);
    const int slot = result.StackIndex(1);
    if (slot != 0 && lua_istable(L, slot)) answer = result.GetTable(1);
  }

  const int num = answer.IsEmpty() ? 0 : WholeNumber(answer, "num");
  if (answer.IsEmpty() || Weight(answer) == 0.0f || num == 0) {
    SetScreenBool("isEnemyTurn", false);
    NextTroop();
    return;
  }
  const int p = num - 1;
  const std::string kind = answer.GetType("t") == LUA_TSTRING ? answer.GetString("t") : std::string();

  if (kind == "magic") {
    CTacticTroop* target = TroopAt(p);
    const std::string name = answer.GetType("name") == LUA_TSTRING ? answer.GetString("name") : std::string();
    // The spell's script asks isEnemyTurn whose side it acts for: it stays set while the
    // spell is cast.
    const bool cast = target != nullptr && CastEnemySpell(name, target);
    SetScreenBool("isEnemyTurn", false);
    if (!cast) NextTroop();
    return;
  }
  if (kind != "attack" && kind != "shoot") {
    // Not an order the engine knows: asked again in the next frame.
    SetScreenBool("isEnemyTurn", false);
    return;
  }
  // Blows and shots aim at a hero troop that still has a creature to aim at.
  if (p < 0 || p >= m_nHeroTroops || HeroTroop(p).m_live.IsEmpty() || m_pMovingTroop == nullptr) {
    SetScreenBool("isEnemyTurn", false);
    NextTroop();
    return;
  }
  CTacticTroop& heroTroop = HeroTroop(p);
  CTacticCreature* target = heroTroop.m_live[0];
  if (kind == "attack") {
    m_pCurrentTroop->UpdateTargets(false, false);
    if (m_pCurrentTroop->CanAttack(p, false)) {
      m_pMovingTroop->PlanMelee(m_pCurrentTroop, target);
      ShowExpectedDamage(m_pCurrentTroop, target, true, false);
      AutoCameraTo(m_pCurrentTroop, &heroTroop, false);
      m_pMovingTroop->StartMelee(m_pCurrentTroop, target);
      m_pHoveredCreature = nullptr;
      m_nPhase = TP_ENEMY_ATTACK;
    } else {
      MoveToTroop(p);
    }
  } else {
    m_pCurrentTroop->UpdateTargets(true, false);
    const bool flagged = m_pCurrentTroop->m_bRanged && p < static_cast<int>(m_pCurrentTroop->m_shotTargets.GetCount()) &&
                         m_pCurrentTroop->m_shotTargets[static_cast<std::size_t>(p)];
    if (flagged) {
      m_pMovingTroop->CalcShotKills(m_pCurrentTroop, target);
      ShowExpectedDamage(m_pCurrentTroop, target, false, false);
      AutoCameraTo(m_pCurrentTroop, &heroTroop, true);
      m_pMovingTroop->Shoot(m_pCurrentTroop, target);
      m_pHoveredCreature = nullptr;
      m_nPhase = TP_ENEMY_ATTACK;
    } else {
      MoveToTroop(p);
    }
  }
  SetScreenBool("isEnemyTurn", false);
}

void CTacticAI::MoveToTroop(int heroTroop) {
  if (m_pCurrentTroop == nullptr || heroTroop < 0 || heroTroop >= m_nHeroTroops || HeroTroop(heroTroop).m_live.IsEmpty() ||
      m_pPathFinder == nullptr || m_pMovingTroop == nullptr) {
    NextTroop();
    return;
  }
  const int goal = HeroTroop(heroTroop).m_live[0]->GetCell();
  int best = kNoDistance;
  int chosen = 0;  // cell 0 stands for no cell
  const int count = static_cast<int>(m_pCurrentTroop->m_reachable.GetCount());
  for (int cell = 0; cell < count; ++cell) {
    if (!m_pCurrentTroop->m_reachable[static_cast<std::size_t>(cell)]) continue;
    const int distance = m_pPathFinder->DistanceNear(cell, goal, best);
    if (distance < best) {
      best = distance;
      chosen = cell;
    }
  }
  if (chosen == 0) {
    NextTroop();
    return;
  }
  m_pMovingTroop->MoveTroop(m_pCurrentTroop, static_cast<unsigned>(chosen));
  m_nPhase = TP_ENEMY_MOVE;
  AutoCameraTo(m_pCurrentTroop, nullptr, false);
}

