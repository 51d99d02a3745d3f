// A whole battle played through the running engine on the demo content, as a player plays
// it: accepting the aggressive wolves' request saves "game00", the battle's loading strip
// fills, the camera flies around the field, the turn banner reads "Turn 1" and the battle
// screen is up; clicks walk and strike, the wolves answer in their turn; Escape opens the
// game menu and closing it comes back; Kill() wins, the victory screen leads back to the map
// and a second battle opens; a battle whose hero dies ends on the defeat screen and the menu,
// whose Load brings back the save made before the battle. The game menu loads a save as soon
// as it is chosen; the battle's menu neither saves nor loads.
// With CORVANEX_SCREENSHOT_DIR set, the player's turn, the victory screen and the battle's
// account are saved there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/Scene.h"
#include "engine/Engine.h"
#include "gui/Cursor.h"
#include "gui/GUIScene.h"
#include "gui/HealthUpper.h"
#include "gui/MessageManager.h"
#include "platform/CRuntime.h"
#include "platform/EventInjection.h"
#include "platform/MessageQueue.h"
#include "render/Camera.h"
#include "render/RenderString.h"
#include "screens/TLEndVictoryScene.h"
#include "script/Serializator.h"
#include "mesh/SimpleAnimation.h"
#include "tactic/Blood.h"
#include "tactic/MovingTroop.h"
#include "tactic/GexField.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticLevel.h"
#include "tactic/TacticTroop.h"
#include "tests/e2e/support/BattleDriver.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/ScreenProjection.h"
#include "world/Hero.h"
#include "terrain/Forest.h"
#include "world/WorldLevel.h"

namespace {

int PlayChannel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

// The share of pixels that differ clearly between two pictures of the same size.
double PlayChangedShare(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  if (a.empty() || a.size() != b.size()) return 0.0;
  std::size_t changed = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    int d = 0;
    for (int shift : {0, 8, 16}) d += std::abs(PlayChannel(a[i], shift) - PlayChannel(b[i], shift));
    changed += d > 30;
  }
  return static_cast<double>(changed) / static_cast<double>(a.size());
}

void KeepPlayScreenshot(CEngineHarness& game, const char* name) {
  const char* dir = std::getenv("CORVANEX_SCREENSHOT_DIR");
  if (dir == nullptr) return;
  std::filesystem::remove_all(game.ScreenshotDir());
  game.Engine()->TakeScreenshot();
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(game.ScreenshotDir() + "ScreenShot000.jpg", std::filesystem::path(dir) / name,
                             std::filesystem::copy_options::overwrite_existing);
}

// What keeps a move, blow or shot from ending: the planner's mode and every busy creature
// (troop index, creature index, state, health, clip), for a failure's message.
std::string DescribeBusy(CTacticAI* ai) {
  std::string text;
  if (ai->m_pMovingTroop != nullptr) text += "mode " + std::to_string(ai->m_pMovingTroop->GetMode());
  for (int t = 0; t < ai->GetTotalTroopCount(); ++t) {
    CTacticTroop* troop = ai->TroopAt(t);
    if (troop == nullptr) continue;
    for (std::size_t i = 0; i < troop->m_live.GetCount(); ++i) {
      CTacticCreature* c = troop->m_live[i];
      if (c == nullptr || !c->IsBusy()) continue;
      text += "; troop " + std::to_string(t) + " creature " + std::to_string(i) + " state " +
              std::to_string(c->GetState()) + " health " + std::to_string(c->GetLiveHealth()) + " pending " +
              std::to_string(c->GetPendingDamage());
      if (CSimpleAnimation* clip = c->GetCurrentAnimation())
        text += " frame " + std::to_string(clip->GetCurrentFrame()) + " of " + std::to_string(clip->GetFirstFrame()) +
                ".." + std::to_string(clip->GetLastFrame()) + " key " + std::to_string(clip->GetCritKey());
    }
  }
  return text;
}

class BattlePlay : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartOnTheWorldMap(m_pGame, 41));
    m_pBattle = std::make_unique<CBattleDriver>(*m_pGame);
  }

  CEngineHarness& Game() { return *m_pGame; }

  CTacticLevel* Level() { return m_pBattle->Level(); }
  CTacticAI* AI() { return m_pBattle->AI(); }
  void AcceptBattleOf(const std::string& army) { m_pBattle->AcceptBattleOf(army); }
  void RunOpening() { m_pBattle->RunOpening(); }
  bool PixelOf(const D3DXVECTOR3& p, int& x, int& y) { return m_pBattle->PixelOf(p, x, y); }

  // What the cursor met when it found no creature, for a failure's message: where it was
  // aimed (and whether the aim point was on the screen), the phase, the cursor's picture,
  // the camera's eye and the wolf's place and state.
  std::string DescribeMiss(CTacticAI* ai, const CTacticCreature* wolf, int x, int y, bool seen) {
    const CCamera* camera = CSingleton<CCamera>::Instance();
    const D3DXVECTOR3 middle = BodyMiddle(wolf);
    char text[320];
    std::snprintf(text, sizeof text,
                  "cursor %d,%d (%s), phase %d, cursor picture %s, flying %d, eye %.1f %.1f %.1f, wolf %.1f %.1f %.1f "
                  "state %d, action %d, camera moving %d",
                  x, y, seen ? "on the wolf" : "wolf off the screen", static_cast<int>(ai->GetPhase()),
                  Game().Engine()->m_pCursor->GetState().c_str(), ai->IsOpeningRunning() ? 1 : 0,
                  camera->m_vPosition.x, camera->m_vPosition.y, camera->m_vPosition.z, middle.x, middle.y, middle.z,
                  static_cast<int>(wolf->GetState()), ai->m_nClickAction, CameraMoves() ? 1 : 0);
    return text;
  }

  // Runs until the acting troop's turn is over (another troop acts, or the battle ended),
  // noting any moment at which two walking creatures stood in one cell.
  bool RunTurnOut(CTacticTroop* troop, bool& shared) {
    const int cycle = AI() != nullptr ? AI()->GetCycle() : 0;
    const CEngineHarness::CUndrawnTurns undrawn(Game());
    return Game().RunUntil(
        [&] {
          CTacticAI* ai = AI();
          if (ai == nullptr) return true;
          m_bEnemyActed |= ai->GetPhase() == TP_ENEMY_MOVE || ai->GetPhase() == TP_ENEMY_ATTACK;
          NoteBlood();
          // The acting troop's own numbers: those of its blows (the wolves' answers come after).
          NoteRisingNumbers(ai->GetCurrentTroop() == troop);
          // A walker stands in a cell when it is near the cell's centre, where a step puts
          // it; between steps two walkers may both cross one cell's rim.
          std::set<int> at;
          for (int i = 0; i < ai->GetTotalTroopCount(); ++i)
            for (CTacticCreature* c : ai->TroopAt(i)->m_live) {
              if (c->GetState() != CS_WALK) continue;
              const int cell = ai->m_pField->GetCellIndex(c->m_vPosition.x, c->m_vPosition.z);
              if (!ai->m_pField->IsInside(cell)) continue;
              const ST_GEX_CELL& centre = ai->m_pField->GetCell(cell);
              if (std::hypot(c->m_vPosition.x - centre.x, c->m_vPosition.z - centre.z) > CGexField::C * 0.4f) continue;
              shared |= !at.insert(cell).second;
            }
          // Over when the player may act again (another troop, or this one in a later cycle
          // when the others fell or waited) or the battle is ending.
          const bool again = ai->GetCurrentTroop() != troop || ai->GetCycle() != cycle;
          return (again && ai->GetPhase() == TP_PLAYER_TURN) || ai->GetPhase() == TP_VICTORY;
        },
        3000);
  }

  // The player's move with the acting troop: a wolf it can strike or shoot is hovered (the
  // damage preview blinks) and clicked; else, or first when `walk` asks for a walk, the
  // reachable cell nearest the wolves is. Returns what was done: "attack", "move", "blocked"
  // when the troop can reach no cell but its friends', or "" when no click was found.
  std::string PlayerMove(bool walk, bool& shared, CTacticCreature*& victim, int& healthBefore) {
    CTacticAI* ai = AI();
    CTacticTroop* troop = ai->GetCurrentTroop();
    // The camera flies to the acting troop as its turn begins; the player aims once it rests
    // (a wolf aimed at during the flight can leave the screen).
    if (!Game().RunUndrawnUntil([] { return !CameraMoves(); }, 1000)) {
      ADD_FAILURE() << "the camera does not come to rest";
      return "";
    }
    if (walk) {
      // Where no cell on the screen answers a walk (friends stand on the cells the view
      // shows), the turn is played as usual.
      const std::string done = ClickCell(troop, false, shared, victim, healthBefore);
      if (done == "move" || done == "attack") return done;
    }
    for (CTacticCreature* wolf : LiveEnemies(ai)) {
      int x = 0, y = 0;
      if (!PixelOf(BodyMiddle(wolf), x, y)) continue;
      if (!Game().MoveCursorTo(x, y)) continue;
      if (!Game().RunFrames(4) || ai->m_nClickAction != CTacticAI::CA_ATTACK || ai->m_pHoveredCreature == nullptr) continue;
      victim = ai->m_pHoveredCreature;
      healthBefore = CTacticAI::LiveHealth(victim->GetTroop());
      // The preview blinks: the blink level moves while the cursor rests on the wolf.
      float low = 2.0f, high = -1.0f;
      // The blink runs on the clock (it rests 500 ms between flashes) and restarts in any frame
      // in which the cursor finds no creature; the wolf idles meanwhile, and under load a frame
      // moves it far: the cursor rests while a creature stays under it and goes to the next of
      // the wolf's aim points when none does, while the blink is watched until it moved, up to
      // 1000 frames.
      int misses = 0;
      std::string lastMiss;
      for (int i = 0; i < 1000 && high - low <= 0.2f; ++i) {
        if (ai->m_pHoveredCreature != nullptr) {
          if (!Game().Step()) return "";
        } else {
          int fx = x, fy = y;
          const bool seen = PixelOf(AimPoint(wolf, misses++), fx, fy);
          if (!Game().MoveCursorTo(fx, fy)) return "";
          if (ai->m_pHoveredCreature == nullptr) lastMiss = DescribeMiss(ai, wolf, fx, fy, seen);
        }
        low = std::min(low, ai->GetBlinkLevel());
        high = std::max(high, ai->GetBlinkLevel());
      }
      EXPECT_GT(high - low, 0.2f) << "the damage preview does not blink (" << misses
                                  << " frames found no creature under the cursor; the last: " << lastMiss << ")";
      // The wolf idles meanwhile: the cursor is set on it again before the click.
      PixelOf(BodyMiddle(wolf), x, y);
      if (!Game().MoveCursorTo(x, y) || !Game().RunFrames(2) || ai->m_nClickAction != CTacticAI::CA_ATTACK ||
          ai->m_pHoveredCreature == nullptr)
        continue;
      victim = ai->m_pHoveredCreature;
      healthBefore = CTacticAI::LiveHealth(victim->GetTroop());
      Click(x, y);
      EXPECT_NE(ai->GetPhase(), TP_PLAYER_TURN) << "the click on the wolf started no attack";
      EXPECT_TRUE(RunTurnOut(troop, shared)) << "the attack did not end: phase " << ai->GetPhase() << " troop side "
                                             << troop->GetSide() << " ranged " << troop->m_bRanged << " state "
                                             << troop->m_live[0]->GetState() << " victim " << victim->GetState()
                                             << " cycle " << ai->GetCycle() << "; " << DescribeBusy(ai);
      return "attack";
    }
    return ClickCell(troop, true, shared, victim, healthBefore);
  }

  // A click on the reachable cell nearest the first wolf that answers a walk (or on a wolf or
  // a pack's banner the troop reaches, met under the cursor there): "move" or "attack";
  // "blocked" when every such cell on the screen is a friend's; else "" (a failure when
  // `report` is set).
  std::string ClickCell(CTacticTroop* troop, bool report, bool& shared, CTacticCreature*& victim, int& healthBefore) {
    CTacticAI* ai = AI();
    const std::vector<CTacticCreature*> wolves = LiveEnemies(ai);
    if (wolves.empty()) return "";
    const D3DXVECTOR3 aim = wolves.front()->m_vPosition;
    troop->UpdateTargets(false, false);
    std::vector<std::pair<float, int>> cells;
    for (int i = 0; i < ai->m_pField->GetCellCount(); ++i) {
      if (!troop->m_reachable[i] || !ai->m_pField->GetCell(i).bFree) continue;
      const ST_GEX_CELL& cell = ai->m_pField->GetCell(i);
      cells.emplace_back(std::hypot(cell.x - aim.x, cell.z - aim.z), i);
    }
    std::sort(cells.begin(), cells.end());
    int seen = 0;
    std::string actions;
    for (const auto& [distance, i] : cells) {
      const ST_GEX_CELL& cell = ai->m_pField->GetCell(i);
      int x = 0, y = 0;
      if (!PixelOf(D3DXVECTOR3(cell.x, troop->m_live[0]->m_vPosition.y, cell.z), x, y)) continue;
      ++seen;
      if (!Game().MoveCursorTo(x, y) || !Game().RunFrames(2)) continue;
      actions += std::to_string(ai->m_nClickAction);
      // A wolf under the cursor there that the troop reaches, or the pack's banner in front
      // of the cell (its bearer is struck), is struck.
      const bool strike =
          ai->m_nClickAction == CTacticAI::CA_ATTACK || ai->m_nClickAction == CTacticAI::CA_ATTACK_STANDARD;
      if (strike && ai->m_pHoveredCreature != nullptr && ai->m_pHoveredCreature->GetTroop()->GetSide() == 1) {
        victim = ai->m_pHoveredCreature;
        healthBefore = CTacticAI::LiveHealth(victim->GetTroop());
        Click(x, y);
        EXPECT_TRUE(RunTurnOut(troop, shared)) << "the attack did not end: " << DescribeBusy(ai);
        return "attack";
      }
      if (ai->m_nClickAction != CTacticAI::CA_MOVE) continue;
      // A troop walks as a block: a creature already standing where the block goes keeps its
      // place, so any of them stepping counts.
      std::vector<std::pair<CTacticCreature*, D3DXVECTOR3>> starts;
      for (CTacticCreature* c : troop->m_live) starts.emplace_back(c, c->m_vPosition);
      Click(x, y);
      EXPECT_TRUE(RunTurnOut(troop, shared)) << "the walk did not end: " << DescribeBusy(ai);
      float walked = 0.0f;
      for (const auto& [c, start] : starts)
        walked = std::max(walked, std::hypot(c->m_vPosition.x - start.x, c->m_vPosition.z - start.z));
      EXPECT_GT(walked, 1.0f) << "the click on a reachable cell did not walk the troop";
      return "move";
    }
    // A troop hemmed in by its own side (every cell it reaches is a friend's) has nothing to
    // click: the player passes its turn.
    if (seen > 0 && actions.find_first_not_of('0' + CTacticAI::CA_FRIEND) == std::string::npos) return "blocked";
    if (report)
      ADD_FAILURE() << cells.size() << " reachable cells, " << seen << " on the screen, click actions " << actions;
    return "";
  }

  // The numbers that rise over struck creatures: those shown from now on are noted. A number
  // fades from the moment it rises; one seen less faded than before at the same address is
  // a new one where an old one was.
  void ForgetRisingNumbers() {
    m_RisingNumbers.clear();
    m_NumberFade.clear();
    NoteRisingNumbers(false);
  }
  void NoteRisingNumbers(bool keep) {
    if (Level() == nullptr) return;
    for (const CUpdateObject* object : Level()->GetObjects()) {
      const auto* number = dynamic_cast<const HealthUpper*>(object);
      if (number == nullptr) continue;
      const auto [seen, fresh] = m_NumberFade.try_emplace(object, number->m_fAlpha);
      if ((fresh || number->m_fAlpha > seen->second) && keep) m_RisingNumbers.push_back(number->GetText());
      seen->second = number->m_fAlpha;
    }
  }

  void Click(int x, int y) {
    InjectMouseButton(InjectedButton::Left, true, x, y);
    ASSERT_TRUE(Game().RunFrames(2));
    InjectMouseButton(InjectedButton::Left, false, x, y);
    ASSERT_TRUE(Game().RunFrames(2));
  }

  std::unique_ptr<CEngineHarness> m_pGame;
  std::unique_ptr<CBattleDriver> m_pBattle;
  // The wolves walked or struck in one of their turns.
  bool m_bEnemyActed = false;
  // Blood was seen on the field in some frame: it lives a fixed number of steps, which a
  // loaded machine can run in fewer frames than an attack takes to end.
  bool m_bBled = false;

  void NoteBlood() {
    for (const CUpdateObject* object : Level() != nullptr ? Level()->GetObjects() : std::list<CUpdateObject*>{})
      m_bBled |= dynamic_cast<const CBlood*>(object) != nullptr;
  }
  // The numbers risen in the acting troop's turns since ForgetRisingNumbers, in order.
  std::vector<std::string> m_RisingNumbers;
  std::map<const CUpdateObject*, float> m_NumberFade;
};

}  // namespace

TEST_F(BattlePlay, AcceptTheWolvesPlayWinAndFightAgain) {
  // The pack fights without its shaman here: the whole play of blows, shots and walks is about
  // the wolves, and a shaman burning the hero's troops from afar makes the turns it takes to
  // see them depend on where its strikes land (the spells' play has a test of its own).
  // The hero himself stands in the front line of these clicks, alone in his troop: a few unlucky
  // turns would end the battle in defeat before the play is seen. He is made hard to kill.
  Game().LuaRun(R"(
    local troops = Army.ForestWolves.troops
    for i = #troops, 1, -1 do
      if troops[i].creature == "Shaman" then table.remove(troops, i) end
    end
    for _, class in ipairs({ "Warrior", "Mage", "Valkyr" }) do Unit[class].BattleParams.Health = 5000 end)");
  // 1. The request accepted: the save, the loading strip, the opening, the banner, the screen.
  AcceptBattleOf("ForestWolves");
  const D3DXVECTOR3 heroBefore = m_pBattle->m_vHeroAtRequest;
  const float yawBefore = m_pBattle->m_fHeroYawAtRequest;
  EXPECT_TRUE(std::filesystem::exists(Serializator::SavePath("game00"))) << "accepting did not save the game";
  RunOpening();
  if (HasFatalFailure()) return;
  CTacticAI* ai = AI();
  ASSERT_NE(ai->m_pBanner, nullptr) << "no turn banner";
  EXPECT_NE(ai->m_pBanner->GetText().find("Turn 1"), std::string::npos) << ai->m_pBanner->GetText();
  {
    const std::vector<std::uint32_t> shown = Game().BackBuffer();
    const std::string text = ai->m_pBanner->GetText();
    ai->m_pBanner->SetText("");
    ASSERT_TRUE(Game().RunFrames(2));
    const std::vector<std::uint32_t> hidden = Game().BackBuffer();
    ai->m_pBanner->SetText(text);
    EXPECT_GT(PlayChangedShare(shown, hidden), 0.001) << "the banner's text draws nothing";
  }
  {
    // The camera flies to the acting troop (its look-at point moved by the turn preset's
    // offset) and stays there: the world hero, waiting on the map, does not pull it back to
    // himself when the flight ends.
    ASSERT_TRUE(Game().RunUndrawnUntil([] { return !CameraMoves(); }, 1000)) << "the camera does not come to rest";
    ASSERT_TRUE(Game().RunFrames(6));
    const D3DXVECTOR3 target = *CSingleton<CCamera>::Instance()->GetTarget();
    D3DXVECTOR3 troop = ai->GetCurrentTroop()->GetCentre();
    troop.x += static_cast<float>(Game().LuaNumber("Camera.Presets.ToCurrentMoveTroopHero.offsX"));
    troop.z += static_cast<float>(Game().LuaNumber("Camera.Presets.ToCurrentMoveTroopHero.offsZ"));
    EXPECT_LT(std::hypot(target.x - troop.x, target.z - troop.z), 10.0f)
        << "the camera looks at " << target.x << ", " << target.z << ", not at the acting troop at " << troop.x
        << ", " << troop.z;
  }
  ASSERT_TRUE(Level() != nullptr) << "the battle is not the current scene";
  EXPECT_EQ(Game().LuaString("type(GUIScene.TacticLevel)"), "table") << "no battle screen";
  EXPECT_EQ(ai->GetCurrentTroop()->GetSide(), 0) << "the hero's side acts first";
  KeepPlayScreenshot(Game(), "BattleTurn.jpg");

  // 3a. Escape opens the game menu; closing it goes back to the battle.
  ASSERT_TRUE(Game().PressKey("Escape"));
  ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent("GameMenu"); }, 30)) << "no game menu";
  ASSERT_TRUE(Game().PressKey("Escape"));
  ASSERT_TRUE(Game().RunUntil([&] { return Level() != nullptr; }, 30)) << "the game menu did not go back to the battle";
  ASSERT_EQ(AI(), ai);

  // 3b. In cycle 1 the wait key does nothing.
  {
    CTacticTroop* acting = ai->GetCurrentTroop();
    ASSERT_TRUE(Game().PressKey("W"));
    ASSERT_TRUE(Game().RunFrames(4));
    EXPECT_EQ(ai->GetCurrentTroop(), acting) << "the wait key acted in cycle 1";
    EXPECT_NE(ai->GetCurrentEntry()->state, CTacticAI::TS_WAITING);
  }

  // 2, 3c. Player's turns by clicks until a walk, a strike and a shot were seen; the wolves
  // answer in between.
  bool shared = false, moved = false, struck = false, shot = false, bled = false, waited = false;
  for (int turn = 0; turn < 24 && !(moved && struck && shot && waited); ++turn) {
    ASSERT_TRUE(Game().RunUndrawnUntil(
        [&] {
          m_bEnemyActed |= ai->GetPhase() == TP_ENEMY_MOVE || ai->GetPhase() == TP_ENEMY_ATTACK;
          return ai->GetPhase() == TP_PLAYER_TURN && ai->GetCurrentTroop()->GetSide() == 0;
        },
        3000))
        << "the player's turn did not come back: phase " << ai->GetPhase() << " scene "
        << Game().Engine()->GetCurrentScene()->GetName() << "; " << DescribeBusy(ai);
    if (LiveEnemies(ai).empty()) break;
    CTacticTroop* troop = ai->GetCurrentTroop();
    // From cycle 2 the wait key hands the turn on once.
    if (ai->GetCycle() >= 2 && !waited) {
      ASSERT_TRUE(Game().PressKey("W"));
      ASSERT_TRUE(Game().RunFrames(4));
      EXPECT_NE(ai->GetCurrentTroop(), troop) << "the wait key did nothing in cycle " << ai->GetCycle();
      waited = true;
      continue;
    }
    CTacticCreature* victim = nullptr;
    int before = 0;
    // Until a troop walked, the player walks where he can (a pack near enough to strike from
    // the start would leave every turn an attack).
    const std::string done = PlayerMove(!moved, shared, victim, before);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(done, "") << "no click in turn " << turn << " found a cell or a wolf";
    if (done == "blocked") {
      ASSERT_TRUE(Game().PressKey("Space"));
      ASSERT_TRUE(Game().RunFrames(4));
      EXPECT_NE(ai->GetCurrentTroop(), troop) << "Space did not pass the hemmed-in troop's turn";
      continue;
    }
    moved |= done == "move";
    if (done == "attack") {
      EXPECT_LT(CTacticAI::LiveHealth(victim->GetTroop()), before) << "the pack struck kept its health";
      (troop->m_bRanged ? shot : struck) = true;
      NoteBlood();
      bled |= m_bBled;
    }
  }
  EXPECT_FALSE(shared) << "two walkers stood in one cell at one step";
  EXPECT_TRUE(moved) << "no click walked a troop";
  EXPECT_TRUE(shot) << "no archer shot a wolf";
  EXPECT_TRUE(struck) << "no melee strike";
  EXPECT_TRUE(m_bEnemyActed) << "the wolves never acted";
  EXPECT_TRUE(waited);
  EXPECT_TRUE(bled) << "no blood";

  // 4. Kill(): the hero's victory animation, the victory screen, back to the map.
  ASSERT_TRUE(Game().RunUndrawnUntil([&] { return AI() != nullptr && ai->GetPhase() == TP_PLAYER_TURN; }, 3000));
  const D3DXVECTOR3 centre = Level()->GetHeroPos();
  Game().LuaRun("Kill()");
  bool victoryAnimation = false;
  ASSERT_TRUE(Game().RunUndrawnUntil(
      [&] {
        victoryAnimation |= AI() != nullptr && AI()->GetPhase() == TP_VICTORY;
        return Game().ScreenIsCurrent("TacticalEndVictory");
      },
      3000))
      << "no victory screen";
  EXPECT_TRUE(victoryAnimation) << "no victory animation";
  ASSERT_TRUE(Game().RunFrames(6));
  KeepPlayScreenshot(Game(), "Victory.jpg");
  // "Results" opens the battle's account over the victory window: the wolves' losses are listed;
  // Escape comes back to the window.
  ASSERT_TRUE(Game().ClickLink("Results")) << "no Results link";
  ASSERT_TRUE(Game().RunUntil(
      [&] { return dynamic_cast<CTLEndVictoryScene*>(Game().Engine()->GetCurrentScene()) != nullptr; }, 30))
      << "no battle account";
  const auto* account = dynamic_cast<CTLEndVictoryScene*>(Game().Engine()->GetCurrentScene());
  EXPECT_FALSE(account->GetEnemyLosses().empty()) << "the account lists no wolf lost";
  ASSERT_TRUE(Game().RunFrames(4));
  KeepPlayScreenshot(Game(), "BattleResult.jpg");
  ASSERT_TRUE(Game().PressKey("Escape"));
  ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent("TacticalEndVictory"); }, 30))
      << "the account did not close back to the victory window";
  ASSERT_TRUE(Game().PressKey("Escape"));
  ASSERT_TRUE(Game().RunUntil([&] { return Game().WorldLevelIsCurrent(); }, 200)) << "the victory did not go back to the map";
  ASSERT_TRUE(Game().RunFrames(4));
  // He stands where the battle found him (5 units from the army's centre), facing as he did.
  const D3DXVECTOR3 hero = CHero::Instance()->m_vPosition;
  EXPECT_LT(std::hypot(hero.x - heroBefore.x, hero.z - heroBefore.z), 0.01f)
      << "the hero is not where the battle began; the battle's centre is "
      << std::hypot(hero.x - centre.x, hero.z - centre.z) << " away";
  EXPECT_EQ(CHero::Instance()->m_vRotation.y, yawBefore);
  EXPECT_EQ(Game().LuaString("tostring(WorldLevel.Armys.ForestWolves.Defeated)"), "true");
  ASSERT_NE(CEngine::GetWorldLevel()->m_pForest, nullptr);
  EXPECT_FALSE(CEngine::GetWorldLevel()->m_pForest->IsHiddenCircleEnabled()) << "the trees stay hidden";

  // A second battle against the other pack, made aggressive, opens without errors.
  Game().LuaRun("WorldArmies.WolfPack:SetAgressive(true)");
  AcceptBattleOf("WolfPack");
  RunOpening();
  if (HasFatalFailure()) return;
  EXPECT_NE(AI()->m_pBanner->GetText().find("Turn 1"), std::string::npos);
}

// The damage rule lets the hero striking alone strike critically, twice as hard: the number
// that rises over the wolf he strikes reads "Critical! n" and the pack loses n; the blows of
// the hero's other troops rise as plain numbers.
TEST_F(BattlePlay, TheHeroStrikingAloneStrikesCritically) {
  // The shipped pack and hero as they stand.
  AcceptBattleOf("ForestWolves");
  RunOpening();
  if (HasFatalFailure()) return;
  CTacticAI* ai = AI();
  ASSERT_NE(ai->m_pHeroCreature, nullptr);
  const std::string critical = Game().LuaString("LocalTexts.tCriticalHit") + " ";
  bool heroStruck = false, friendStruck = false, shared = false;
  for (int turn = 0; turn < 40 && !(heroStruck && friendStruck); ++turn) {
    ASSERT_TRUE(Game().RunUndrawnUntil(
        [&] { return ai->GetPhase() == TP_PLAYER_TURN && ai->GetCurrentTroop()->GetSide() == 0; }, 3000))
        << "the player's turn did not come back: phase " << ai->GetPhase() << "; " << DescribeBusy(ai);
    if (LiveEnemies(ai).empty()) break;
    CTacticTroop* troop = ai->GetCurrentTroop();
    const bool hero = troop == ai->m_pHeroCreature->GetTroop();
    ASSERT_TRUE(!hero || troop->m_live.GetCount() == 1) << "the hero's troop is not the hero alone";
    ForgetRisingNumbers();
    CTacticCreature* victim = nullptr;
    int before = 0;
    const std::string done = PlayerMove(false, shared, victim, before);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(done, "") << "no click in turn " << turn << " found a cell or a wolf";
    if (done == "blocked") {
      ASSERT_TRUE(Game().PressKey("Space"));
      ASSERT_TRUE(Game().RunFrames(4));
      continue;
    }
    if (done != "attack" || troop->m_bRanged) continue;
    ASSERT_FALSE(m_RisingNumbers.empty()) << "no number rose over the struck wolf";
    if (hero) {
      heroStruck = true;
      int shown = 0;
      for (const std::string& text : m_RisingNumbers) {
        ASSERT_EQ(text.rfind(critical, 0), 0u) << "the hero's blow alone rose as \"" << text << "\"";
        shown += std::stoi(text.substr(critical.size()));
      }
      EXPECT_GT(shown, 0);
      EXPECT_EQ(before - CTacticAI::LiveHealth(victim->GetTroop()), shown)
          << "the pack did not lose what the critical number says";
    } else {
      friendStruck = true;
      for (const std::string& text : m_RisingNumbers)
        EXPECT_EQ(text.find(critical), std::string::npos) << troop->m_strUnitName << "'s blow rose as \"" << text << "\"";
    }
  }
  EXPECT_TRUE(heroStruck) << "the hero struck no wolf";
  EXPECT_TRUE(friendStruck) << "no other troop struck a wolf";
}

// The battle's ends that need no long play, as a suite of their own.
class BattleEnd : public BattlePlay {};

TEST_F(BattleEnd, TheHerosDeathEndsOnTheDefeatScreenThenTheMenu) {
  AcceptBattleOf("ForestWolves");
  RunOpening();
  if (HasFatalFailure()) return;
  CTacticAI* ai = AI();
  ASSERT_NE(ai->m_pHeroCreature, nullptr);
  ai->m_pHeroCreature->Kill();
  Game().LuaRun("TacticLevel.Scene:NextTroop()");
  ASSERT_TRUE(Game().RunUndrawnUntil([&] { return Game().ScreenIsCurrent("Defeat"); }, 600)) << "no defeat screen";
  EXPECT_EQ(Game().LuaString("GUIScene.Defeat.picture"), "scrYouAreDead.tga");
  ASSERT_TRUE(Game().RunFrames(4));
  ASSERT_TRUE(Game().PressKey("Escape"));
  ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent("GameMenu"); }, 300)) << "no game menu after the defeat";
  ASSERT_TRUE(Game().RunFrames(2));
  EXPECT_EQ(Game().LuaString("tostring(GUIScene.GameMenu.dead)"), "true") << "the menu is not the fallen hero's";
}

namespace {

// How far the world hero stands from a place, on the ground.
float HeroDistanceXZ(const D3DXVECTOR3& place) {
  const D3DXVECTOR3 hero = CHero::Instance()->m_vPosition;
  return std::hypot(hero.x - place.x, hero.z - place.z);
}

// The player walks the hero away from the place: once the hero shows (a new game begins with
// his appearance), W held until he stands a few steps from it.
bool WalkHeroAwayFrom(CEngineHarness& game, const D3DXVECTOR3& place) {
  if (!game.RunUndrawnUntil([] { return CHero::Instance()->IsVisible(); }, 2000)) return false;
  InjectKey("W", true);
  const bool walked = game.RunUntil([&] { return HeroDistanceXZ(place) > 3.0f; }, 300);
  InjectKey("W", false);
  return game.RunFrames(2) && walked;
}

}  // namespace

TEST_F(BattleEnd, TheFallenHerosMenuLoadsTheSaveMadeBeforeTheBattle) {
  AcceptBattleOf("ForestWolves");
  const D3DXVECTOR3 saved = CHero::Instance()->m_vPosition;
  RunOpening();
  if (HasFatalFailure()) return;
  AI()->m_pHeroCreature->Kill();
  Game().LuaRun("TacticLevel.Scene:NextTroop()");
  ASSERT_TRUE(Game().RunUndrawnUntil([&] { return Game().ScreenIsCurrent("Defeat"); }, 600)) << "no defeat screen";
  ASSERT_TRUE(Game().RunFrames(4));
  ASSERT_TRUE(Game().PressKey("Escape"));
  ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent("GameMenu"); }, 300)) << "no game menu after the defeat";
  ASSERT_TRUE(Game().RunFrames(2));

  ASSERT_TRUE(Game().ClickButton("Load"));
  ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent("Load"); }, 30)) << "Load does not open";
  ASSERT_TRUE(Game().RunFrames(2));
  ASSERT_TRUE(Game().ClickButton("Before the battle")) << "the save made before the battle is not offered";
  ASSERT_TRUE(Game().RunUntil([&] { return Game().WorldLevelIsCurrent(); }, 60)) << "the fallen hero's menu stays";
  EXPECT_TRUE(Game().RunUntil([&] { return HeroDistanceXZ(saved) < 0.5f; }, 30))
      << "the save made before the battle was not loaded";
  // The map runs again: the wolves, beside whom the save holds the hero, ask once more;
  // Retreat takes him out of their circle, and the save made before the battle, loaded once
  // more from the game menu, brings him back.
  ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent("RequestBeforeBattle"); }, 60))
      << "the wolves did not ask again";
  ASSERT_TRUE(Game().RunFrames(4));
  ASSERT_TRUE(Game().ClickButton("Retreat"));
  ASSERT_TRUE(Game().RunUntil([&] { return Game().WorldLevelIsCurrent() && HeroDistanceXZ(saved) > 3.0f; }, 60))
      << "Retreat did not take the hero out of the wolves' circle";
  ASSERT_TRUE(Game().RunFrames(2));
  ASSERT_TRUE(Game().PressKey("Escape"));
  ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent("GameMenu"); }, 30)) << "no game menu";
  ASSERT_TRUE(Game().RunFrames(2));
  ASSERT_TRUE(Game().ClickButton("Load"));
  ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent("Load"); }, 30)) << "Load does not open";
  ASSERT_TRUE(Game().RunFrames(2));
  ASSERT_TRUE(Game().ClickButton("Before the battle"));
  ASSERT_TRUE(Game().RunUntil([&] { return Game().WorldLevelIsCurrent(); }, 60)) << "the game menu stays";
  EXPECT_TRUE(Game().RunUntil([&] { return HeroDistanceXZ(saved) < 0.5f; }, 30))
      << "the save made before the battle was not loaded from the game menu";
}

TEST_F(BattleEnd, TheGameMenuLoadsWhenASaveIsChosenAndKeepsAnEmptySlotOpen) {
  const D3DXVECTOR3 saved = CHero::Instance()->m_vPosition;
  ASSERT_TRUE(Game().PressKey("F5"));
  ASSERT_TRUE(Game().RunUntil([&] { return std::filesystem::exists(Serializator::SavePath("game0")); }, 30));
  ASSERT_TRUE(WalkHeroAwayFrom(Game(), saved)) << "the hero does not walk";
  ASSERT_TRUE(Game().PressKey("Escape"));
  ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent("GameMenu"); }, 30)) << "no game menu";
  ASSERT_TRUE(Game().RunFrames(2));
  ASSERT_TRUE(Game().ClickButton("Load"));
  ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent("Load"); }, 30)) << "Load does not open";
  ASSERT_TRUE(Game().RunFrames(2));

  // Nothing is saved in slot 3: the screen stays and says so.
  CMessageManager* messages = CSingleton<CMessageManager>::m_instance;
  ASSERT_NE(messages, nullptr);
  ASSERT_TRUE(Game().ClickButton("Slot 3"));
  ASSERT_TRUE(Game().RunFrames(4));
  EXPECT_TRUE(Game().ScreenIsCurrent("Load")) << "an empty slot closed the screen";
  EXPECT_FALSE(messages->m_Messages.empty()) << "an empty slot says nothing";

  // The quick save is loaded at once: the map comes back without Continue.
  ASSERT_TRUE(Game().ClickButton("Quick save"));
  ASSERT_TRUE(Game().RunUntil([&] { return Game().WorldLevelIsCurrent(); }, 60)) << "the game menu stays";
  EXPECT_TRUE(Game().RunUntil([&] { return HeroDistanceXZ(saved) < 0.5f; }, 30)) << "the quick save was not loaded";
}

TEST_F(BattleEnd, TheBattlesMenuSaysThatSavesAreMadeOnTheMap) {
  AcceptBattleOf("ForestWolves");
  RunOpening();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(Game().PressKey("Escape"));
  ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent("GameMenu"); }, 30)) << "no game menu";
  ASSERT_TRUE(Game().RunFrames(2));
  CMessageManager* messages = CSingleton<CMessageManager>::m_instance;
  ASSERT_NE(messages, nullptr);
  for (const char* button : {"Save", "Load"}) {
    messages->Clear();
    ASSERT_TRUE(Game().ClickButton(button)) << button;
    ASSERT_TRUE(Game().RunFrames(4));
    EXPECT_TRUE(Game().ScreenIsCurrent("GameMenu")) << button << " opened in the battle";
    EXPECT_FALSE(messages->m_Messages.empty()) << button << " says nothing in the battle";
  }
}

TEST_F(BattleEnd, TheGameEndsCleanlyWithTheBattlesMenuOpen) {
  AcceptBattleOf("ForestWolves");
  RunOpening();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(Game().PressKey("Escape"));
  ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent("GameMenu"); }, 30)) << "no game menu";
  // The harness ends the engine here, as closing the window does: the menu goes with the
  // battle that opened it, and the sanitizers watch that nothing reads it afterwards.
}

TEST_F(BattleEnd, TheGameEndsCleanlyWithTheBattlesAccountOpen) {
  AcceptBattleOf("ForestWolves");
  RunOpening();
  if (HasFatalFailure()) return;
  Game().LuaRun("Kill()");
  ASSERT_TRUE(Game().RunUndrawnUntil([&] { return Game().ScreenIsCurrent("TacticalEndVictory"); }, 3000)) << "no victory screen";
  ASSERT_TRUE(Game().RunFrames(6));
  ASSERT_TRUE(Game().ClickLink("Results")) << "no Results link";
  ASSERT_TRUE(Game().RunUntil(
      [&] { return dynamic_cast<CTLEndVictoryScene*>(Game().Engine()->GetCurrentScene()) != nullptr; }, 30))
      << "no battle account";
  // The system's quit request ends the loop; the harness then ends the engine as the main
  // function does: the account goes once, with the victory window of the battle that opened it.
  PostQuitMessage(0);
  EXPECT_FALSE(Game().RunFrames(2)) << "the quit request did not end the loop";
}
