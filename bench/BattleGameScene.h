#pragma once
// The demo battle as the game starts it, for the battle's frame benchmarks and their check
// (tests/bench): the game started with "-nologo" on the build's demo content at 800 x 600,
// the hero stepped into the wolves' circle, their question answered with "Fight" (or left
// unanswered, back to the world map at the view behind the hero) and the battle run to the
// player's first turn with its camera at rest, the cursor parked either on the battle bar's
// "Wait" button (the field is left alone) or over the field (the creatures are picked every
// frame).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>

#include "bench/BackBufferCheck.h"
#include "bench/BenchGame.h"
#include "bench/BenchViews.h"
#include "bench/WorldLevelBenchScene.h"
#include "core/Config.h"
#include "engine/Engine.h"
#include "engine/TimedViews.h"
#include "gui/Cursor.h"
#include "gui/GUIScene.h"
#include "platform/CRuntime.h"
#include "platform/RandomSeed.h"
#include "render/CameraInterpolator.h"
#include "render/RenderDevice.h"
#include "script/VM.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticLevel.h"
#include "tactic/TacticTroop.h"
#include "tests/support/TempDir.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace nBench {

inline constexpr const char* BATTLE_FRAME_CLASS = "CorvanexBattleFrameBench";

// Where the cursor rests during the battle's timed frames.
enum E_BATTLE_CURSOR {
  BC_ON_BAR = 0,     // on the bar's "Wait" button: the battle leaves the field alone
  BC_OVER_FIELD = 1  // in the middle of the screen, over the field: picking runs every frame
};

inline bool BattleCurrent() {
  CTacticLevel* level = CSingleton<CTacticLevel>::m_instance;
  return level != nullptr && !level->IsCleared() &&
         CSingleton<CEngine>::m_instance->GetCurrentScene() == static_cast<CScene*>(level);
}

inline bool ScreenCurrent(const char* name) {
  auto* screen = dynamic_cast<GUIScene*>(CSingleton<CEngine>::m_instance->GetCurrentScene());
  return screen != nullptr && screen->GetName() == name;
}

// The live creatures of both sides of the current battle.
inline int BattleCreatures() {
  CTacticLevel* level = CSingleton<CTacticLevel>::m_instance;
  CTacticAI* ai = level != nullptr ? level->GetTacticAI() : nullptr;
  if (ai == nullptr) return 0;
  int count = 0;
  for (int i = 0; i < ai->GetHeroTroopCount(); ++i)
    for (CTacticCreature* creature : ai->HeroTroop(i).m_live) count += creature != nullptr ? 1 : 0;
  for (int i = 0; i < ai->GetEnemyTroopCount(); ++i)
    for (CTacticCreature* creature : ai->EnemyTroop(i).m_live) count += creature != nullptr ? 1 : 0;
  return count;
}

// Pixels of the presented frame that differ from the clear colour.
inline int DrawnPixels() {
  const CBackBufferPixels pixels = ReadBackBuffer(g_pD3DDevice);
  int drawn = 0;
  for (std::uint32_t p : pixels.m_Data) drawn += RgbWithin(p, CSingleton<CEngine>::m_instance->m_dwClearColor, 2) ? 0 : 1;
  return drawn;
}

inline bool LuaRun(const char* code) {
  lua_State* L = nScript::g_pLuaState;
  if (luaL_dostring(L, code) == 0) return true;
  lua_pop(L, 1);
  return false;
}

template <class Done>
bool RunUntil(CBenchGame& game, int turns, Done done) {
  for (int turn = 0; turn < turns; ++turn) {
    if (done()) return true;
    if (!game.RunToPresent()) return false;
  }
  return done();
}

// From a started engine to the wolves' question on screen: the level warms (its loading
// picture fades, the terrain settles, the shaders compile), then the hero steps into the
// wolves' circle 5 units from its centre and they ask. Empty when it came, else what failed.
inline std::string ToTheWolvesQuestion(CBenchGame& game) {
  if (!RunUntil(game, 200, WorldLevelCurrent)) return "-nologo did not open the world level";
  for (int frame = 0; frame < 60; ++frame) {
    if (!game.RunToPresent()) return "the world level was not presented";
  }
  if (!WorldLevelCurrent()) return "the world level left before the battle";
  if (!LuaRun("local p = WorldLevel.Armys.ForestWolves.armyPos WorldHero:SetPos(p[1], p[2] + 5, 0)"))
    return "the hero could not be set into the wolves' circle";
  if (!RunUntil(game, 120, [] { return ScreenCurrent("RequestBeforeBattle"); })) return "the wolves did not ask";
  for (int frame = 0; frame < 4; ++frame) {
    if (!game.RunToPresent()) return "the question was not presented";
  }
  return {};
}

// The seed of the battle's random numbers when the setting gives none: every run plays the
// same battle, whatever the benchmarks before it drew.
inline constexpr unsigned BATTLE_SEED = 1;

// The seed the battle plays with: the game's own setting (RANDOM_SEED_VARIABLE), else
// BATTLE_SEED.
inline unsigned BattleSeed() {
  unsigned seed = BATTLE_SEED;
  ParseRandomSeed(std::getenv(RANDOM_SEED_VARIABLE), &seed);
  return seed;
}

// The player's "Fight": the question's own answer, as its button gives it, with the battle's
// random numbers seeded first.
inline bool AcceptBattle() {
  CrtSrand(BattleSeed());
  return LuaRun("GUIScene.RequestBeforeBattle.select = true GUIScene.RequestBeforeBattle.scene:OnOk()");
}

// Where the battle stands, for a failure's message: the phase, the acting troop's side,
// whether the battle is the current scene and whether the hero lives, and the seed.
inline std::string BattleStateNow() {
  static const char* const kPhases[] = {
      "the player's turn", "the enemy's turn",   "a forced attack",    "the player's troop walks",
      "the player's attack", "the enemy walks",  "the enemy's attack", "the forced troop walks",
      "the forced attack runs", "the player's spell", "the enemy's spell", "the victory",
      "the opening",       "the troop's spells"};
  CTacticLevel* level = CSingleton<CTacticLevel>::m_instance;
  CTacticAI* ai = level != nullptr ? level->GetTacticAI() : nullptr;
  if (ai == nullptr) return "no battle; seed " + std::to_string(BattleSeed());
  const int phase = ai->GetPhase();
  const bool named = phase >= 0 && phase < static_cast<int>(std::size(kPhases));
  const CTacticTroop* troop = ai->GetCurrentTroop();
  const CTacticCreature* hero = ai->m_pHeroCreature;
  return "phase " + std::to_string(phase) + " (" + (named ? kPhases[phase] : "unknown") + "), the acting troop's side " +
         (troop != nullptr ? std::to_string(troop->GetSide()) : std::string("none")) +
         (BattleCurrent() ? ", the battle is the current scene" : ", the battle is not the current scene") +
         (hero == nullptr ? ", no hero in the battle" : hero->GetLiveHealth() > 0 ? ", the hero lives" : ", the hero is dead") +
         "; seed " +
         std::to_string(BattleSeed());
}

// Turns until the battle is current and one of its frames was presented: a turn to a
// render that leaves the battle current rendered the battle.
inline bool RunToFirstBattleFrame(CBenchGame& game) {
  for (int turn = 0; turn < 60; ++turn) {
    if (!game.RunToPresent()) return false;
    if (BattleCurrent()) return true;
  }
  return false;
}

// A game on its way to the battle: the folder, the engine and the question.
struct SBattleGame {
  TempDir m_Folder{std::filesystem::temp_directory_path(), "corvanex-battle-frame-bench"};
  std::unique_ptr<CBenchGame> m_pGame;

  std::string Start() {
    if (!MakeGameFolder(m_Folder.Path())) return "no Resource0.pak beside the benchmark";
    m_pGame = std::make_unique<CBenchGame>(m_Folder.Dir(), BATTLE_FRAME_CLASS);
    if (!m_pGame->Start("-nologo") || !m_pGame->RunToPresent()) return "the engine did not start";
    return ToTheWolvesQuestion(*m_pGame);
  }
};

// A started game taken into the battle and warmed (the opening flight settles, the
// battle's shaders compile). Empty when it came, else what failed.
inline std::string StartWarmBattle(SBattleGame& battle) {
  if (const std::string why = battle.Start(); !why.empty()) return why;
  CBenchGame& game = *battle.m_pGame;
  if (!AcceptBattle()) return "the question's answer failed";
  if (!RunToFirstBattleFrame(game)) return "the battle did not present a frame";
  for (int frame = 0; frame < 60; ++frame) {
    if (!game.RunToPresent()) return "a warm-up frame was not presented";
  }
  return {};
}

// The question left unanswered (the hero steps back), the map at the view behind the hero
// beside the wolves, the cursor parked and the view warmed. Empty when it came, else what
// failed.
inline std::string BackToTheWorldMapView(CBenchGame& game) {
  if (!LuaRun("GUIScene.RequestBeforeBattle.select = false GUIScene.RequestBeforeBattle.scene:OnOk()") ||
      !RunUntil(game, 60, WorldLevelCurrent))
    return "the question did not close back to the world map";
  ParkCursorMidScreen();
  if (!CTimedViews::ApplyWorldView(*CTimedViews::Find("hero"))) return "the view could not be put on the world map";
  for (int frame = 0; frame < 60; ++frame) {
    if (!game.RunToPresent()) return "a warm-up frame was not presented";
  }
  if (!WorldLevelCurrent()) return "the world map left while it warmed";
  return {};
}

// The battle's camera is flying (the opening, or to the acting troop).
inline bool BattleCameraFlies() {
  const CameraInterpolator* camera = CSingleton<CameraInterpolator>::m_instance;
  CTacticLevel* level = CSingleton<CTacticLevel>::m_instance;
  CTacticAI* ai = level != nullptr ? level->GetTacticAI() : nullptr;
  return (ai != nullptr && ai->IsOpeningRunning()) ||
         (camera != nullptr && (camera->m_bActive || camera->m_bCollideActive));
}

// The "Wait" button of the battle bar: the first of the four buttons at the bar's right end
// (the battle screen's script: buttons 120 wide with gaps of 8, 6 below the top of the
// 44-pixel bar, 32 high).
inline void WaitButtonCentre(float* x, float* y) {
  *x = g_fScreenWidth - 4.0f * (120.0f + 8.0f) + 60.0f;
  *y = g_fScreenHeight - 44.0f + 6.0f + 16.0f;
}

// From the question to the player's first turn with the battle's camera at rest, then the
// cursor parked and some frames for the view (the bar's button or the field under the
// cursor shows). Empty when it came, else what failed.
inline std::string ToPlayersFirstTurn(CBenchGame& game, E_BATTLE_CURSOR cursor) {
  if (!AcceptBattle()) return "the question's answer failed";
  if (!RunToFirstBattleFrame(game)) return "the battle did not present a frame";
  const auto playersTurn = [] {
    CTacticAI* ai = BattleCurrent() ? CSingleton<CTacticLevel>::m_instance->GetTacticAI() : nullptr;
    return ai != nullptr && !ai->IsOpeningRunning() && ai->GetPhase() == TP_PLAYER_TURN &&
           ai->GetCurrentTroop() != nullptr && ai->GetCurrentTroop()->GetSide() == 0;
  };
  if (!RunUntil(game, 3000, playersTurn)) return "the battle did not come to the player's turn: " + BattleStateNow();
  if (!RunUntil(game, 1000, [] { return !BattleCameraFlies(); })) return "the battle's camera did not come to rest";
  float x = 0.5f * g_fScreenWidth, y = 0.5f * g_fScreenHeight;
  if (cursor == BC_ON_BAR) WaitButtonCentre(&x, &y);
  ParkCursor(x, y);
  for (int frame = 0; frame < 30; ++frame) {
    if (!game.RunToPresent()) return "a warm-up frame was not presented";
  }
  if (!playersTurn()) return "the player's turn ended while it warmed: " + BattleStateNow();
  const std::string& state = CSingleton<CCursor>::m_instance->GetState();
  const bool onControl = state == "Use" || state == "NoChange";
  if (cursor == BC_ON_BAR && !onControl) return "the parked cursor is not on the battle bar's button";
  if (cursor == BC_OVER_FIELD && onControl) return "the parked cursor is not over the field";
  return {};
}

}  // namespace nBench
