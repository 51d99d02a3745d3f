#include "tests/e2e/support/BattleDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

#include "core/Singleton.h"
#include "engine/Engine.h"
#include "platform/CRuntime.h"
#include "platform/EventInjection.h"
#include "render/Camera.h"
#include "tactic/GexField.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticLevel.h"
#include "tactic/TacticTroop.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/ScreenProjection.h"
#include "world/Hero.h"

namespace {

// The battle question's "Fight" button in the harness's 480 x 360 window.
constexpr int FIGHT_X = 192, FIGHT_Y = 201;

// The camera keys of content/Input.lua (CameraForward, CameraBack, CameraLeft, CameraRight).
constexpr const char* kForward = "Up";
constexpr const char* kBack = "Down";
constexpr const char* kLeft = "Left";
constexpr const char* kRight = "Right";

constexpr float kDegreesToRadians = 3.14159265f / 180.0f;

float DistanceXZ(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

D3DXVECTOR3 BodyMiddle(const CTacticCreature* creature) {
  const D3DXVECTOR3* box = creature->GetWorldBox();
  D3DXVECTOR3 middle(0.0f, 0.0f, 0.0f);
  for (int i = 0; i < 8; ++i) middle += box[i];
  return middle * 0.125f;
}

D3DXVECTOR3 AimPoint(const CTacticCreature* creature, int n) {
  static constexpr float kHeights[] = {0.5f, 0.7f, 0.85f, 0.35f};
  const D3DXVECTOR3* box = creature->GetWorldBox();
  float low = box[0].y, high = box[0].y;
  for (int i = 1; i < 8; ++i) {
    low = std::min(low, box[i].y);
    high = std::max(high, box[i].y);
  }
  D3DXVECTOR3 point = BodyMiddle(creature);
  point.y = low + (high - low) * kHeights[static_cast<std::size_t>(n) % std::size(kHeights)];
  return point;
}

std::vector<CTacticCreature*> LiveEnemies(CTacticAI* ai) {
  std::vector<CTacticCreature*> enemies;
  for (int t = 0; t < ai->GetEnemyTroopCount(); ++t)
    for (CTacticCreature* creature : ai->EnemyTroop(t).m_live)
      if (creature->GetLiveHealth() > 0) enemies.push_back(creature);
  return enemies;
}

std::vector<CTacticCreature*> EveryLiveCreature(CTacticAI* ai) {
  std::vector<CTacticCreature*> all;
  for (int i = 0; i < ai->GetTotalTroopCount(); ++i)
    for (CTacticCreature* creature : ai->TroopAt(i)->m_live)
      if (creature != nullptr) all.push_back(creature);
  return all;
}

void StartOnTheWorldMap(std::unique_ptr<CEngineHarness>& game, unsigned seed,
                        std::map<std::string, std::string> extraFiles) {
  CrtSrand(seed);
  ST_ENGINE_RUN run;
  run.commandLine = "-nologo";
  run.standInWorld = false;
  run.extraFiles = std::move(extraFiles);
  game = std::make_unique<CEngineHarness>(run);
  game->Start();
  ASSERT_TRUE(game->RunFrames(6));
  ASSERT_NE(CEngine::GetWorldLevel(), nullptr);
}

CTacticLevel* CBattleDriver::Level() const {
  return dynamic_cast<CTacticLevel*>(m_Game.Engine()->GetCurrentScene());
}

CTacticAI* CBattleDriver::AI() const {
  CTacticLevel* level = CSingleton<CTacticLevel>::m_instance;
  return level != nullptr && !level->IsCleared() ? level->GetTacticAI() : nullptr;
}

void CBattleDriver::AcceptBattleOf(const std::string& army) {
  m_Game.LuaRun("local p = WorldLevel.Armys." + army + ".armyPos WorldHero:SetPos(p[1], p[2] + 5, 0)");
  ASSERT_TRUE(m_Game.RunUntil([&] { return m_Game.ScreenIsCurrent("RequestBeforeBattle"); }, 60))
      << army << " did not ask for battle";
  ASSERT_TRUE(m_Game.RunFrames(4));
  m_vHeroAtRequest = CHero::Instance()->m_vPosition;
  m_fHeroYawAtRequest = CHero::Instance()->m_vRotation.y;
  ASSERT_TRUE(m_Game.ClickAt(FIGHT_X, FIGHT_Y)) << "the cursor did not reach Fight";
}

void CBattleDriver::RunOpening() {
  const CEngineHarness::CUndrawnTurns undrawn(m_Game);
  ASSERT_TRUE(m_Game.RunUntil([&] { return AI() != nullptr; }, 200)) << "no battle was set up";
  EXPECT_EQ(CSingleton<CTacticLevel>::m_instance->m_nProgress, CTacticLevel::SETUP_PROGRESS_STEPS)
      << "the loading strip did not reach its last band";
  bool flew = false;
  ASSERT_TRUE(m_Game.RunUntil(
      [&] {
        flew |= AI() != nullptr && AI()->IsOpeningRunning();
        return AI() != nullptr && !AI()->IsOpeningRunning() && AI()->GetPhase() == TP_PLAYER_TURN;
      },
      3000))
      << "the opening did not end in the player's turn";
  EXPECT_TRUE(flew) << "no opening camera flight";
}

bool CBattleDriver::PixelOf(const D3DXVECTOR3& p, int& x, int& y, bool avoidPanel) const {
  const CCamera* camera = CSingleton<CCamera>::Instance();
  const D3DXMATRIX viewProjection = camera->GetView() * camera->GetProjection();
  int width = 0, height = 0;
  m_Game.BackBuffer(&width, &height);
  // The bar of buttons takes the bottom of the screen, the unit panel (shown while the cursor
  // rests on a creature) the top right corner.
  return ProjectToPixel(p, viewProjection, width, height, 8, x, y) && y < height - 60 &&
         !(avoidPanel && x > width - 256 && y < 216);
}

bool CBattleDriver::LookAt(const D3DXVECTOR3& p) {
  CCamera* camera = CSingleton<CCamera>::Instance();
  int width = 0, height = 0;
  m_Game.BackBuffer(&width, &height);
  // The cursor rests in the middle: at a screen edge it would move the camera too.
  if (!m_Game.MoveCursorTo(width / 2, height / 2)) return false;
  // The camera is followed by its numbers, not by its pictures.
  const CEngineHarness::CUndrawnTurns undrawn(m_Game);
  const char* keys[] = {kForward, kBack, kLeft, kRight};
  bool held[4] = {false, false, false, false};
  auto hold = [&](int key, bool down) {
    if (held[key] == down) return;
    InjectKey(keys[key], down);
    held[key] = down;
  };
  // A key is held while the point lies more than `far` units off along its direction and let
  // go within `near`; the camera glides on a little after a key is let go, and a long frame
  // moves it far: the bounds widen with the frames it takes, so that it settles.
  D3DXVECTOR3 last = *camera->GetTarget();
  int still = 0;
  for (int frame = 0; frame < 1500; ++frame) {
    const float far = 3.0f + static_cast<float>(frame) / 40.0f, near = far / 3.0f;
    const D3DXVECTOR3 target = *camera->GetTarget();
    const float theta = -camera->m_vRotation.y * kDegreesToRadians;
    const float dx = p.x - target.x, dz = p.z - target.z;
    const float forward = dx * std::sin(theta) + dz * std::cos(theta);
    const float side = dx * std::cos(theta) - dz * std::sin(theta);
    const float along[4] = {forward, -forward, -side, side};
    for (int key = 0; key < 4; ++key) hold(key, held[key] ? along[key] > near : along[key] > far);
    const bool moving = DistanceXZ(target, last) > 0.001f || CameraMoves();
    last = target;
    still = moving ? 0 : still + 1;
    if (!held[0] && !held[1] && !held[2] && !held[3] && still >= 3) return true;
    if (!m_Game.Step()) return false;
  }
  for (int key = 0; key < 4; ++key) hold(key, false);
  return false;
}

bool CBattleDriver::BringCameraTo(const D3DXVECTOR3& p) {
  int x = 0, y = 0;
  if (PixelOf(p, x, y, true)) return true;
  // The unit panel covers the top right of the screen, its middle included on a small
  // screen: the camera looks at a point ahead of and right of p, so that p shows in the lower
  // left part; failing that, at p itself.
  const CCamera* camera = CSingleton<CCamera>::Instance();
  for (const float share : {0.3f, 0.15f, 0.0f}) {
    const float theta = -camera->m_vRotation.y * kDegreesToRadians;
    const float d = camera->m_fDistance * share;
    const D3DXVECTOR3 forward(std::sin(theta), 0.0f, std::cos(theta)), right(std::cos(theta), 0.0f, -std::sin(theta));
    if (!LookAt(p + forward * d + right * d)) continue;
    if (PixelOf(p, x, y, true)) return true;
  }
  return false;
}

void CBattleDriver::Click(int x, int y) {
  InjectMouseButton(InjectedButton::Left, true, x, y);
  m_Game.RunFrames(2);
  InjectMouseButton(InjectedButton::Left, false, x, y);
  m_Game.RunFrames(2);
}

E_BATTLE_END CBattleDriver::EndShown() const {
  if (m_Game.ScreenIsCurrent("TacticalEndVictory")) return E_BATTLE_END::Victory;
  if (m_Game.ScreenIsCurrent("Defeat")) return E_BATTLE_END::Defeat;
  return E_BATTLE_END::Unfinished;
}

bool CBattleDriver::UntilPlayersTurn(E_BATTLE_END& end) {
  end = E_BATTLE_END::Unfinished;
  const CEngineHarness::CUndrawnTurns undrawn(m_Game);
  const bool reached = m_Game.RunUntil(
      [&] {
        if (EndShown() != E_BATTLE_END::Unfinished) return true;
        CTacticAI* ai = AI();
        return ai != nullptr && !ai->IsOpeningRunning() && ai->GetPhase() == TP_PLAYER_TURN &&
               ai->GetCurrentTroop() != nullptr && ai->GetCurrentTroop()->GetSide() == 0;
      },
      6000);
  end = EndShown();
  if (!reached || end != E_BATTLE_END::Unfinished) return false;
  // The camera flies to the acting troop as its turn begins; the player looks once it rests.
  return m_Game.RunUntil([] { return !CameraMoves(); }, 1000);
}

bool CBattleDriver::RunTurnOut(CTacticTroop* troop) {
  CTacticAI* ai = AI();
  const int cycle = ai->GetCycle();
  const CEngineHarness::CUndrawnTurns undrawn(m_Game);
  return m_Game.RunUntil(
      [&] {
        if (EndShown() != E_BATTLE_END::Unfinished) return true;
        CTacticAI* now = AI();
        if (now == nullptr) return false;
        const bool again = now->GetCurrentTroop() != troop || now->GetCycle() != cycle;
        return (again && now->GetPhase() == TP_PLAYER_TURN) || now->GetPhase() == TP_VICTORY;
      },
      6000);
}

bool CBattleDriver::Pass() {
  CTacticAI* ai = AI();
  CTacticTroop* troop = ai->GetCurrentTroop();
  const int cycle = ai->GetCycle();
  if (!m_Game.PressKey("Space")) return false;
  const CEngineHarness::CUndrawnTurns undrawn(m_Game);
  return m_Game.RunUntil(
      [&] {
        CTacticAI* now = AI();
        return now == nullptr || now->GetCurrentTroop() != troop || now->GetCycle() != cycle ||
               now->GetPhase() != TP_PLAYER_TURN;
      },
      600);
}

bool CBattleDriver::Strike(CTacticTroop* troop, CTacticCreature* enemy) {
  CTacticAI* ai = AI();
  // Where the camera cannot be brought nearer, the creature may still be on the screen.
  if (!BringCameraTo(enemy->m_vPosition)) m_sLog += "(camera)";
  // The creature idles meanwhile: a few heights of its body are tried in turn.
  for (int n = 0; n < 8; ++n) {
    int x = 0, y = 0;
    if (!PixelOf(AimPoint(enemy, n), x, y, true)) {
      m_sLog += "o";
      continue;
    }
    if (!m_Game.MoveCursorTo(x, y) || !m_Game.RunFrames(2)) return false;
    const bool strike = ai->m_nClickAction == CTacticAI::CA_ATTACK || ai->m_nClickAction == CTacticAI::CA_ATTACK_STANDARD;
    // What the cursor met, for the log: the click action and whose creature (- none).
    m_sLog += std::to_string(ai->m_nClickAction) +
              (ai->m_pHoveredCreature == nullptr ? "-" : std::to_string(ai->m_pHoveredCreature->GetTroop()->GetSide()));
    if (!strike || ai->m_pHoveredCreature == nullptr || ai->m_pHoveredCreature->GetTroop()->GetSide() != 1) continue;
    Click(x, y);
    if (ai->GetPhase() == TP_PLAYER_TURN && ai->GetCurrentTroop() == troop) continue;
    return RunTurnOut(troop);
  }
  return false;
}

bool CBattleDriver::WalkToward(CTacticTroop* troop, const D3DXVECTOR3& place) {
  CTacticAI* ai = AI();
  std::vector<std::pair<float, int>> cells;
  for (int i = 0; i < ai->m_pField->GetCellCount(); ++i) {
    if (static_cast<std::size_t>(i) >= troop->m_reachable.GetCount() || !troop->m_reachable[i]) continue;
    const ST_GEX_CELL& cell = ai->m_pField->GetCell(i);
    if (!cell.bFree) continue;
    cells.emplace_back(std::hypot(cell.x - place.x, cell.z - place.z), i);
  }
  std::sort(cells.begin(), cells.end());
  const float ground = troop->m_live[0]->m_vPosition.y;
  int tried = 0;
  for (const auto& [distance, i] : cells) {
    if (tried++ >= 6) break;
    const ST_GEX_CELL& cell = ai->m_pField->GetCell(i);
    const D3DXVECTOR3 point(cell.x, ground, cell.z);
    int x = 0, y = 0;
    if (!PixelOf(point, x, y, true) && !BringCameraTo(point)) continue;
    if (!PixelOf(point, x, y, true)) continue;
    if (!m_Game.MoveCursorTo(x, y) || !m_Game.RunFrames(2)) return false;
    if (ai->m_nClickAction != CTacticAI::CA_MOVE) continue;
    Click(x, y);
    if (ai->GetPhase() == TP_PLAYER_TURN && ai->GetCurrentTroop() == troop) continue;
    return RunTurnOut(troop);
  }
  return false;
}

E_BATTLE_END CBattleDriver::PlayPlainStrategy(int rounds) {
  m_nRounds = 0;
  m_sLog.clear();
  E_BATTLE_END end = E_BATTLE_END::Unfinished;
  while (UntilPlayersTurn(end)) {
    CTacticAI* ai = AI();
    m_nRounds = ai->GetCycle();
    if (m_nRounds > rounds) return E_BATTLE_END::Unfinished;
    CTacticTroop* troop = ai->GetCurrentTroop();
    const bool hero = ai->m_pHeroCreature != nullptr && troop == ai->m_pHeroCreature->GetTroop();
    const D3DXVECTOR3 centre = troop->GetCentre();
    // The enemies by distance; those of troops the acting troop reaches (as the battle marks
    // them for its turn) are struck, the nearest first.
    std::vector<CTacticCreature*> enemies = LiveEnemies(ai);
    std::sort(enemies.begin(), enemies.end(), [&](CTacticCreature* a, CTacticCreature* b) {
      return DistanceXZ(a->m_vPosition, centre) < DistanceXZ(b->m_vPosition, centre);
    });
    m_sLog += std::to_string(m_nRounds) + " " + troop->m_strUnitName + ": ";
    const char* act = "pass";
    // A blow reaches the troops the battle marks for the turn; an archer's shot reaches any
    // enemy while none stands beside the archers (the cursor tells). What a blow reaches
    // comes first.
    const D3DXVECTOR3 nearest = enemies.empty() ? centre : enemies.front()->m_vPosition;
    std::stable_partition(enemies.begin(), enemies.end(),
                          [&](CTacticCreature* enemy) { return troop->CanAttack(enemy->GetTroop()->m_nIndex, false); });
    int tries = 0;
    for (CTacticCreature* enemy : enemies) {
      if (!troop->CanAttack(enemy->GetTroop()->m_nIndex, false) && !troop->m_bRanged) continue;
      if (tries++ >= 4) break;
      if (Strike(troop, enemy)) {
        act = "strike";
        break;
      }
    }
    // Otherwise a foot soldier walks toward the nearest enemy; the hero and the archers keep
    // their places.
    if (act[0] == 'p' && !hero && !troop->m_bRanged && !enemies.empty() &&
        WalkToward(troop, nearest))
      act = "walk";
    m_sLog += std::string(act) + " (" + std::to_string(enemies.size()) + " enemies); ";
    if (act[0] == 'p' && AI() != nullptr && AI()->GetPhase() == TP_PLAYER_TURN && AI()->GetCurrentTroop() == troop &&
        !Pass()) {
      ADD_FAILURE() << "Space did not pass the turn";
      return E_BATTLE_END::Unfinished;
    }
  }
  return end;
}

E_BATTLE_END CBattleDriver::PassEveryTurn(int rounds) {
  m_nRounds = 0;
  E_BATTLE_END end = E_BATTLE_END::Unfinished;
  while (UntilPlayersTurn(end)) {
    m_nRounds = AI()->GetCycle();
    if (m_nRounds > rounds) return E_BATTLE_END::Unfinished;
    if (!Pass()) {
      ADD_FAILURE() << "Space did not pass the turn";
      return E_BATTLE_END::Unfinished;
    }
  }
  return end;
}

E_BATTLE_END PlayBattleWithPlainStrategy(CEngineHarness& game) {
  CBattleDriver driver(game);
  return driver.PlayPlainStrategy();
}
