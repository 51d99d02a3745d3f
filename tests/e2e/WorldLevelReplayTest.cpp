// The world map played from a recording, as a player who starts the game sees it: a replayed
// "input.dat" goes from the main menu through the hero choice (turning to another hero) into
// a new game, whose loading bar fills, then walks the hero with W held. On the live input
// that follows, the aggressive wolves ask for battle twice: retreating puts the hero outside
// their circle; the second time the device is lost and reset while the question is open, and
// the question is still drawn and still answers: fighting writes the save "game00" and the
// map goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Input.h"
#include "core/InputFrame.h"
#include "engine/Engine.h"
#include "gui/GUIScene.h"
#include "platform/D3D9Device.h"
#include "platform/EventInjection.h"
#include "render/RenderDevice.h"
#include "render/VideoClip.h"
#include "screens/ChooseHeroScene.h"
#include "script/Serializator.h"
#include "tactic/TacticLevel.h"
#include "tests/e2e/support/EngineHarness.h"
#include "world/Hero.h"
#include "world/LoadWorldLevel.h"
#include "world/WorldLevel.h"

namespace {

constexpr std::uint8_t REPLAY_KEY_W = 17;
// Button centres in the harness's 480 x 360 window (the screens are laid out in 800 x 600).
constexpr int REPLAY_NEW_GAME_X = 240, REPLAY_NEW_GAME_Y = 148;  // "New game" on the menu
constexpr int REPLAY_CHOOSE_X = 240, REPLAY_TURN_X = 324, REPLAY_CHOICE_Y = 330;  // "Choose", ">>"
constexpr int REPLAY_FIGHT_X = 192, REPLAY_RETREAT_X = 288, REPLAY_ANSWER_Y = 201;  // the battle question
// The battle question's window (360 x 200 in the middle of 800 x 600), in window pixels.
constexpr int REPLAY_QUESTION_LEFT = 132, REPLAY_QUESTION_TOP = 120, REPLAY_QUESTION_W = 216,
              REPLAY_QUESTION_H = 120;

void ReplaySkipVideo(unsigned shown) {
  if (shown != 21) return;
  InjectKey("Space", true);
  InjectKey("Space", false);
}

std::string ReplayFrameBytes(const CInputFrame& frame) {
  std::string bytes(frame.GetByteSize(), '\0');
  frame.Write(reinterpret_cast<std::uint8_t*>(bytes.data()));
  return bytes;
}

CInputFrame ReplayClick(float dx, float dy) {
  CInputFrame frame;
  frame.m_Buttons = {NInput::BC_LEFT_DOWN, NInput::BC_LEFT_UP};
  frame.m_fDX = dx;
  frame.m_fDY = dy;
  return frame;
}

// The player's input from the main menu: "New game"; ">>" and a wait while the stage turns;
// "Choose"; a wait while the level loads; then W held for a second and a half.
std::string ReplayFromTheMenu() {
  std::string frames = ReplayFrameBytes(ReplayClick(REPLAY_NEW_GAME_X, REPLAY_NEW_GAME_Y));
  frames += ReplayFrameBytes(ReplayClick(REPLAY_TURN_X - REPLAY_NEW_GAME_X, REPLAY_CHOICE_Y - REPLAY_NEW_GAME_Y));
  const std::string idle = ReplayFrameBytes(CInputFrame());
  for (int i = 0; i < 60; ++i) frames += idle;
  frames += ReplayFrameBytes(ReplayClick(REPLAY_CHOOSE_X - REPLAY_TURN_X, 0));
  for (int i = 0; i < 30; ++i) frames += idle;
  CInputFrame walk;
  walk.m_Held = {{REPLAY_KEY_W, 0x80}};
  for (int i = 0; i < 45; ++i) frames += ReplayFrameBytes(walk);
  frames += idle;
  std::string file(4, '\0');
  for (int i = 0; i < 4; ++i) file[i] = static_cast<char>((frames.size() >> (8 * i)) & 0xFF);
  return file + frames;
}

// What the loading screen showed: its progress and a pixel near the end of its bar, each
// time it was drawn.
struct SReplayLoading {
  static inline CEngineHarness* s_pGame = nullptr;
  static inline std::vector<int> s_Progress;
  static inline std::vector<std::uint32_t> s_BarEnd;
  static void Drawn(const LoadWorldLevel& screen) {
    s_Progress.push_back(screen.GetProgress());
    int width = 0;
    const std::vector<std::uint32_t> pixels = s_pGame->BackBuffer(&width);
    s_BarEnd.push_back(pixels[309 * width + 336] & 0xFFFFFF);  // (560, 516) of 800 x 600
  }
  explicit SReplayLoading(CEngineHarness& game) {
    s_pGame = &game;
    s_Progress.clear();
    s_BarEnd.clear();
    LoadWorldLevel::s_testSeamDrawn = &Drawn;
    CVideoClip::s_testSeamFrameShown = &ReplaySkipVideo;
  }
  ~SReplayLoading() {
    LoadWorldLevel::s_testSeamDrawn = &LoadWorldLevel::NoWatcher;
    CVideoClip::s_testSeamFrameShown = &CVideoClip::FrameShownNothing;
    s_pGame = nullptr;
  }
};

// The share of the battle question's window whose pixels differ between the two pictures.
double ReplayQuestionChanged(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  int changed = 0;
  for (int y = REPLAY_QUESTION_TOP; y < REPLAY_QUESTION_TOP + REPLAY_QUESTION_H; ++y) {
    for (int x = REPLAY_QUESTION_LEFT; x < REPLAY_QUESTION_LEFT + REPLAY_QUESTION_W; ++x) {
      const std::uint32_t p = a[y * 480 + x], q = b[y * 480 + x];
      for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) > 24) {
          ++changed;
          break;
        }
      }
    }
  }
  return static_cast<double>(changed) / (REPLAY_QUESTION_W * REPLAY_QUESTION_H);
}

float ReplayDistanceXZ(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

class WorldLevelReplay : public testing::Test {
 protected:
  bool QuestionOpen() { return m_Game.ScreenIsCurrent("RequestBeforeBattle"); }
  bool LevelIsCurrent() { return m_Game.WorldLevelIsCurrent(); }
  // The hero steps into the wolves' circle, 5 units from its centre, and they ask.
  void StepIntoTheWolves() {
    m_Game.LuaRun("local p = WorldLevel.Armys.ForestWolves.armyPos WorldHero:SetPos(p[1], p[2] + 5, 0)");
    ASSERT_TRUE(m_Game.RunUntil([&] { return QuestionOpen(); }, 60)) << "the wolves did not ask";
    ASSERT_TRUE(m_Game.RunFrames(4));
  }
  void ClickAt(int x, int y) {
    ASSERT_TRUE(m_Game.MoveCursorTo(x, y));
    InjectMouseButton(InjectedButton::Left, true, x, y);
    ASSERT_TRUE(m_Game.RunFrames(2));
    InjectMouseButton(InjectedButton::Left, false, x, y);
    ASSERT_TRUE(m_Game.RunFrames(2));
  }
  float DistanceFromTheWolves() {
    const D3DXVECTOR3 centre(static_cast<float>(m_Game.LuaNumber("WorldLevel.Armys.ForestWolves.armyPos[1]")), 0.0f,
                             static_cast<float>(m_Game.LuaNumber("WorldLevel.Armys.ForestWolves.armyPos[2]")));
    return ReplayDistanceXZ(CHero::Instance()->m_vPosition, centre);
  }

  static ST_ENGINE_RUN Run() {
    ST_ENGINE_RUN run;
    run.commandLine = "-replay";
    run.extraFiles = {{"input.dat", ReplayFromTheMenu()}};
    run.standInWorld = false;
    return run;
  }

  CEngineHarness m_Game{Run()};
};

}  // namespace

TEST_F(WorldLevelReplay, FromTheHeroChoiceToTheWolvesQuestionAnsweredBothWaysAndThroughALostDevice) {
  const SReplayLoading loading(m_Game);
  m_Game.Start();
  const CInput& input = *m_Game.Engine()->m_pInput;
  ASSERT_EQ(input.m_eMode, IM_PLAYBACK);

  // The replay reaches the hero choice, then the level.
  bool heroChoice = false;
  ASSERT_TRUE(m_Game.RunUntil(
      [&] {
        heroChoice = heroChoice || dynamic_cast<ChooseHeroScene*>(m_Game.Engine()->GetCurrentScene()) != nullptr;
        return CEngine::GetWorldLevel() != nullptr;
      },
      20000))
      << "the replay did not start a game";
  EXPECT_TRUE(heroChoice);
  // The hero turned to on the stage is the one on the map.
  const std::string chosen = m_Game.LuaString("heroType");
  EXPECT_NE(chosen, "Warrior") << "the turn on the hero choice was lost";
  EXPECT_EQ(CEngine::GetWorldLevel()->GetHeroType(), CWorldLevel::HeroTypeOfName(chosen));

  // The bar went up step by step through its 16 steps, and its end went from empty to filled.
  ASSERT_GE(loading.s_Progress.size(), 2u);
  EXPECT_EQ(loading.s_Progress.front(), 0);
  EXPECT_TRUE(std::is_sorted(loading.s_Progress.begin(), loading.s_Progress.end()));
  // The demo's town advances the bar by 2 at once, so the end is reached, not necessarily hit.
  EXPECT_GE(loading.s_Progress.back(), 16);
  EXPECT_NE(loading.s_BarEnd.front(), loading.s_BarEnd.back()) << std::hex << loading.s_BarEnd.back();

  // The replayed W walks the hero, and the picture follows him.
  ASSERT_TRUE(m_Game.RunFrames(2));
  ASSERT_TRUE(LevelIsCurrent());
  const D3DXVECTOR3 start = CHero::Instance()->m_vPosition;
  const std::vector<std::uint32_t> before = m_Game.BackBuffer();
  const std::size_t replayed = ReplayFromTheMenu().size() - 4;
  ASSERT_TRUE(m_Game.RunUntil([&] { return input.m_nReplayCursor >= replayed; }, 2000));
  ASSERT_TRUE(m_Game.RunFrames(4));
  EXPECT_GT(ReplayDistanceXZ(CHero::Instance()->m_vPosition, start), 1.0f) << "the replayed W did not walk the hero";
  EXPECT_TRUE(m_Game.BackBuffer() != before) << "the picture did not change as the hero walked";

  // Retreat: the hero stands outside the circle and the map goes on.
  const std::vector<std::uint32_t> map = m_Game.BackBuffer();
  StepIntoTheWolves();
  const std::vector<std::uint32_t> asked = m_Game.BackBuffer();
  EXPECT_GT(ReplayQuestionChanged(map, asked), 0.5) << "the question is not drawn";
  ClickAt(REPLAY_RETREAT_X, REPLAY_ANSWER_Y);
  ASSERT_TRUE(m_Game.RunUntil([&] { return LevelIsCurrent(); }, 20)) << "Retreat did not answer";
  EXPECT_GT(DistanceFromTheWolves(), static_cast<float>(m_Game.LuaNumber("WorldLevel.Armys.ForestWolves.armyPos[3]")));
  EXPECT_FALSE(std::filesystem::exists(Serializator::SavePath("game00")));

  // Asked again, the device is lost and reset under the question: it is drawn as before.
  StepIntoTheWolves();
  const std::vector<std::uint32_t> askedAgain = m_Game.BackBuffer();
  PlatformSimulateDeviceLoss(g_pD3DDevice);
  ASSERT_TRUE(m_Game.RunFrames(6));
  EXPECT_EQ(g_pD3DDevice->TestCooperativeLevel(), D3D_OK);
  ASSERT_TRUE(QuestionOpen()) << "the lost device closed the question";
  EXPECT_LT(ReplayQuestionChanged(askedAgain, m_Game.BackBuffer()), 0.05) << "the question looks different";

  // Fight: the game is saved as "game00" and the battle opens over the wolves' ground.
  ClickAt(REPLAY_FIGHT_X, REPLAY_ANSWER_Y);
  ASSERT_TRUE(m_Game.RunUntil(
      [&] { return CTacticLevel::Current() != nullptr && m_Game.Engine()->GetCurrentScene() == CTacticLevel::Current(); },
      40))
      << "Fight did not open the battle";
  EXPECT_TRUE(std::filesystem::exists(Serializator::SavePath("game00")));
  ASSERT_TRUE(m_Game.RunFrames(4));
}
