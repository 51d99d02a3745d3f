// The demo played through on its shipped content as a player plays it, with keys, mouse moves
// and clicks only: the start-up videos skipped with a key, the main menu, the hero choice, the
// walk to the town (the camera turned with the right mouse button until the place stands
// ahead, then W held: the hero walks by the keys), the talk with Captain Brenna, the notes, the
// walk to the forest pack, the battle fought with a plain strategy, the results, the map
// without the pack and the notes that say it is broken, a save in a slot, the game left and
// started again, and the save loaded: the hero where he stood, the same notes, the same view.
// Each step checks what the player sees (the screen's pixels, the texts a screen draws) and
// the files the game writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "gui/Cursor.h"
#include "gui/GUIScene.h"
#include "gui/Image.h"
#include "gui/Text.h"
#include "platform/EventInjection.h"
#include "platform/RandomSeed.h"
#include "render/Camera.h"
#include "render/RenderString.h"
#include "render/VideoClip.h"
#include "screens/ChooseHeroScene.h"
#include "screens/MainMenuScene.h"
#include "script/Serializator.h"
#include "terrain/MapHeight.h"
#include "tests/e2e/support/BattleDriver.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/GuiArtColours.h"
#include "tests/e2e/support/PictureShares.h"
#include "tests/e2e/support/ScreenProjection.h"
#include "tests/e2e/support/WorldDriver.h"
#include "tests/support/TempDir.h"
#include "tools/guiart/ScreenPictures.h"
#include "screens/TLEndVictoryScene.h"
#include "world/EnemyArmy.h"
#include "world/Hero.h"
#include "world/NPCCollector.h"
#include "world/Npc.h"
#include "world/Talker.h"
#include "world/WorldCameraMotion.h"
#include "world/WorldLevel.h"

namespace {

constexpr int kDemoWidth = 480;
constexpr int kDemoHeight = 360;

// Each start-up video is skipped with Space as soon as it takes the key (after 20 frames).
void SkipDemoVideo(unsigned shown) {
  if (shown != 21) return;
  InjectKey("Space", true);
  InjectKey("Space", false);
}

float DemoDistanceXZ(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The texts the current screen draws, joined with " | ".
std::string DemoScreenText(const CEngineHarness& game) {
  std::string all;
  auto* screen = dynamic_cast<GUIScene*>(game.Engine()->GetCurrentScene());
  if (screen == nullptr) return all;
  for (CUpdateObject* object : screen->GetObjects()) {
    auto* text = dynamic_cast<nGUI::Text*>(object);
    if (text == nullptr || text->GetString() == nullptr || !text->IsVisible()) continue;
    std::string line = text->GetString()->GetText();
    std::replace(line.begin(), line.end(), '\n', ' ');
    all += line + " | ";
  }
  return all;
}

// Where a world point lies from the hero, seen from above against the way the camera looks
// (the way W walks him): degrees to the right (negative: to the left).
float DemoBearing(const D3DXVECTOR3& p) {
  const CCamera* camera = CSingleton<CCamera>::Instance();
  const D3DXVECTOR3 hero = CHero::Instance()->m_vPosition;
  const D3DXVECTOR3 way(p.x - hero.x, 0.0f, p.z - hero.z);
  D3DXVECTOR3 inView;
  D3DXVec3TransformNormal(&inView, &way, &camera->GetView());
  return D3DXToDegree(std::atan2(inView.x, inView.z));
}

// With CORVANEX_SCREENSHOT_DIR set, the picture of each step is kept there under its name.
void KeepDemoScreenshot(CEngineHarness& game, const std::string& name) { game.KeepScreenshot(name); }

// The seed every run of the demo plays with, given as a player's tester gives it: through the
// game's documented setting, read where the game starts. The battle suite wins the battle on
// other seeds as well.
constexpr const char* kDemoSeed = "7";

// The map (M) as the player sees it, and where on it a point of the world is.
class CDemoMap {
 public:
  explicit CDemoMap(CEngineHarness& game) : m_Game(game) {}

  // M opens the map; false when it did not come.
  bool Open() {
    if (!m_Game.PressKey("M") || !m_Game.RunUntil([&] { return m_Game.ScreenIsCurrent("MapContinent1"); }, 30))
      return false;
    if (!m_Game.Step()) return false;
    m_Picture = m_Game.BackBuffer(&m_nWidth, &m_nHeight);
    return Image() != nullptr;
  }
  // Escape closes it; false when the map stayed.
  bool Close() {
    return m_Game.PressKey("Escape") && m_Game.RunUntil([&] { return m_Game.WorldLevelIsCurrent(); }, 30);
  }
  // Whether an army's mark shows on the map where the world's (x, z) lies.
  bool ArmyMarkedAt(float x, float z) const {
    const nGUI::Image* map = Image();
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    if (map == nullptr || !CSingleton<CMapHeight>::Instance()->GetExtent(minX, maxX, minZ, maxZ)) return false;
    // The picture spans the height map's extent, north up.
    const int px = static_cast<int>(map->m_vPosition.x + (x - minX) / (maxX - minX) * map->m_vSize.x);
    const int py = static_cast<int>(map->m_vPosition.y + (maxZ - z) / (maxZ - minZ) * map->m_vSize.y);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int sx = px + dx, sy = py + dy;
        if (sx < 0 || sy < 0 || sx >= m_nWidth || sy >= m_nHeight) continue;
        if (NearColour(m_Picture[static_cast<std::size_t>(sy) * m_nWidth + sx], MAP_MARK_ARMY, 40)) return true;
      }
    return false;
  }

 private:
  const nGUI::Image* Image() const {
    auto* screen = dynamic_cast<GUIScene*>(m_Game.Engine()->GetCurrentScene());
    if (screen == nullptr) return nullptr;
    for (CUpdateObject* object : screen->GetObjects())
      if (const auto* image = dynamic_cast<const nGUI::Image*>(object);
          image != nullptr && image->GetTextureName() == "mapContinent1.tga")
        return image;
    return nullptr;
  }

  CEngineHarness& m_Game;
  std::vector<std::uint32_t> m_Picture;
  int m_nWidth = 0, m_nHeight = 0;
};

class WholeDemo : public testing::Test {
 protected:
  void SetUp() override { setenv(RANDOM_SEED_VARIABLE, kDemoSeed, 1); }
  void TearDown() override {
    CVideoClip::s_testSeamFrameShown = &CVideoClip::FrameShownNothing;
    unsetenv(RANDOM_SEED_VARIABLE);
  }

  // The game as the player starts it: the videos (each skipped with a key), then the menu.
  void StartGame(const std::string& savesFrom) {
    ST_ENGINE_RUN run;
    run.width = kDemoWidth;
    run.height = kDemoHeight;
    run.commandLine = "";
    run.standInWorld = false;
    m_pGame = std::make_unique<CEngineHarness>(run);
    if (!savesFrom.empty())
      std::filesystem::copy(savesFrom, Game().GameDir() + "Saves", std::filesystem::copy_options::recursive);
    CVideoClip::s_testSeamFrameShown = &SkipDemoVideo;
    Game().Start();
    CVideoClip::s_testSeamFrameShown = &CVideoClip::FrameShownNothing;
    ASSERT_TRUE(Game().Step());
    ASSERT_NE(dynamic_cast<CMainMenuScene*>(Game().Engine()->GetCurrentScene()), nullptr) << "no main menu";
  }

  // New game, then Choose (the warrior stands in front): the world map with the hero standing
  // on it once his appearance is over.
  void NewGame() {
    const std::vector<std::uint32_t> menu = Game().BackBuffer();
    ASSERT_TRUE(Game().ClickButton("New game")) << "no New game button";
    ASSERT_TRUE(Game().RunUntil([&] { return dynamic_cast<ChooseHeroScene*>(Game().Engine()->GetCurrentScene()) != nullptr; }, 30))
        << "New game opened no hero choice";
    ASSERT_TRUE(Game().Step());
    EXPECT_GT(ChangedShare(menu, Game().BackBuffer()), 0.3) << "the hero choice does not show";
    ASSERT_TRUE(Game().ClickButton("Choose")) << "no Choose button";
    ASSERT_TRUE(Game().RunUntil([&] { return Game().WorldLevelIsCurrent(); }, 60)) << "Choose started no game";
    ASSERT_TRUE(Game().RunUntilFadeEnds());
    ASSERT_TRUE(Game().RunUndrawnUntil([] { return CHero::Instance() != nullptr && CHero::Instance()->IsVisible(); }, 2000))
        << "the hero did not appear";
    ASSERT_TRUE(Game().RunFrames(30));
  }

  CEngineHarness& Game() { return *m_pGame; }

  // The right mouse button held and the mouse moved sideways until the point stands in the
  // middle of the view: the hero's W then walks toward it.
  void TurnCameraTo(const D3DXVECTOR3& point) {
    for (int i = 0; i < 6 && std::fabs(DemoBearing(point)) > 2.0f; ++i) {
      ASSERT_TRUE(Game().RunUndrawnUntil([] { return !CameraMoves(); }, 300)) << "the camera does not come to rest";
      const int counts = static_cast<int>(DemoBearing(point) / CWorldCameraMotion::LOOK_DEGREES_PER_COUNT);
      InjectMouseButton(InjectedButton::Right, true, kDemoWidth / 2, kDemoHeight / 2);
      ASSERT_TRUE(Game().RunFrames(2));
      InjectMouseMove(kDemoWidth / 2, kDemoHeight / 2, counts, 0);
      ASSERT_TRUE(Game().RunFrames(2));
      InjectMouseButton(InjectedButton::Right, false, kDemoWidth / 2, kDemoHeight / 2);
      ASSERT_TRUE(Game().RunFrames(2));
    }
    ASSERT_LT(std::fabs(DemoBearing(point)), 10.0f) << "the camera did not turn toward the point";
  }

  // W held toward the point, the camera turned after it now and then, until the hero stands
  // within `near` of it or `arrived` holds; the hero must keep going.
  void WalkToward(const D3DXVECTOR3& point, float near, const std::function<bool()>& arrived = [] { return false; }) {
    const auto there = [&] { return arrived() || DemoDistanceXZ(CHero::Instance()->m_vPosition, point) < near; };
    for (int leg = 0; leg < 200 && !there(); ++leg) {
      ASSERT_NO_FATAL_FAILURE(TurnCameraTo(point));
      const D3DXVECTOR3 from = CHero::Instance()->m_vPosition;
      InjectKey("W", true);
      const bool done = Game().RunUndrawnUntil(there, 60);
      InjectKey("W", false);
      ASSERT_TRUE(Game().RunFrames(2));
      if (done || there()) return;
      ASSERT_GT(DemoDistanceXZ(CHero::Instance()->m_vPosition, from), 1.0f)
          << "the hero is stuck at " << from.x << ", " << from.z << " on his way to " << point.x << ", " << point.z;
    }
    ASSERT_TRUE(there()) << "the hero did not get to " << point.x << ", " << point.z;
  }

  // The cursor moved up the figure's middle until it shows "Use", then a click: the hero
  // walks to the figure and the talk begins.
  void ClickToTalk(CNpc* npc) {
    const CCamera* camera = CSingleton<CCamera>::Instance();
    const D3DXVECTOR3 foot = *npc->GetPosition();
    bool use = false;
    int x = 0, y = 0;
    for (float up = 0.3f; up < npc->GetHeight() && !use; up += 0.3f) {
      if (!ProjectToPixel(foot + D3DXVECTOR3(0.0f, up, 0.0f), camera->GetView() * camera->GetProjection(), kDemoWidth,
                          kDemoHeight, 4, x, y))
        continue;
      ASSERT_TRUE(Game().MoveCursorTo(x, y));
      ASSERT_TRUE(Game().RunFrames(1));
      use = Game().Engine()->m_pCursor->GetState() == "Use";
    }
    ASSERT_TRUE(use) << "no Use cursor over the figure";
    ASSERT_TRUE(Game().ClickAt(x, y));
    CTalker* talker = CTalker::Get();
    ASSERT_TRUE(Game().RunUntil([&] { return talker->GetState() == CTalker::TS_SPEECH; }, 600)) << "the talk did not begin";
  }

  // Space through the talk's lines, the first answer at a choice, to its end: a key only
  // where the talk waits for the player (a line or the answers), as a player reads and goes on.
  // The lines shown each time the talk waits are added to `read`, one " | " after each.
  void TalkThrough(std::string* read = nullptr) {
    CTalker* talker = CTalker::Get();
    const auto waitsForPlayer = [&] {
      return !talker->IsBusy() || talker->GetState() == CTalker::TS_SPEECH || talker->GetState() == CTalker::TS_CHOICE;
    };
    for (int press = 0; press < 12; ++press) {
      ASSERT_TRUE(Game().RunUntil(waitsForPlayer, 120)) << "the talk waits in state " << talker->GetState();
      if (!talker->IsBusy()) return;
      for (const auto& line : talker->GetLines())
        if (read != nullptr) *read += line->GetText() + " | ";
      ASSERT_TRUE(Game().PressKey(talker->GetState() == CTalker::TS_CHOICE ? "1" : "Space"));
    }
    ASSERT_TRUE(Game().RunUntil([&] { return !talker->IsBusy(); }, 120)) << "the talk did not end";
  }

  // J opens the notes; their texts as drawn, and the notes closed again with Escape.
  std::string ReadNotes() {
    const std::vector<std::uint32_t> map = Game().BackBuffer();
    EXPECT_TRUE(Game().PressKey("J"));
    EXPECT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent("Notes"); }, 30)) << "J opened no notes";
    EXPECT_TRUE(Game().Step());
    EXPECT_GT(ChangedShare(map, Game().BackBuffer()), 0.2) << "the notes do not show";
    const std::string notes = DemoScreenText(Game());
    EXPECT_TRUE(Game().PressKey("Escape"));
    EXPECT_TRUE(Game().RunUntil([&] { return Game().WorldLevelIsCurrent(); }, 30)) << "Escape did not close the notes";
    return notes;
  }

  // The battle as a plain player fights it, by the shared battle driver: each troop strikes
  // or shoots a wolf in its reach, else walks toward the wolves, else passes.
  void PlayTheBattle() {
    ASSERT_EQ(PlayBattleWithPlainStrategy(Game()), E_BATTLE_END::Victory) << "the battle was not won";
  }

  std::unique_ptr<CEngineHarness> m_pGame;
};

const std::string kDemoQuestNote = "Captain Brenna asked me to break the wolf pack of the old forest.";
const std::string kDemoPackBrokenNote = "I broke the wolf pack of the old forest.";
// Brenna's thanks, and the note that closes her quest: only a quest that is done gives them.
const std::string kDemoBrennaThanks = "Then the road is open again. Well done.";
const std::string kDemoQuestClosedNote = "Wolves of the Old Forest: the pack is broken, and Captain Brenna thanked me.";

}  // namespace

TEST_F(WholeDemo, FromTheFirstVideoToTheLoadedSave) {
  const TempDir kept(std::filesystem::temp_directory_path(), "corvanex-e2e-demo-saves");
  ASSERT_NO_FATAL_FAILURE(StartGame(""));
  KeepDemoScreenshot(Game(), "DemoMenu");
  ASSERT_NO_FATAL_FAILURE(NewGame());
  KeepDemoScreenshot(Game(), "DemoStart");

  // To the town: toward Captain Brenna, whom the "!" over her head shows, until she is in
  // reach; a click on her walks the hero up to her and she talks. Her quest is taken.
  CNpc* brenna = NPCCollector::Instance()->FindFirst("Brenna");
  ASSERT_NE(brenna, nullptr);
  const D3DXVECTOR3 atBrenna = *brenna->GetPosition();
  ASSERT_NO_FATAL_FAILURE(WalkToward(atBrenna, 20.0f));
  EXPECT_TRUE(CHero::Instance()->IsInTown()) << "20 units from Brenna the hero is not in the town";
  KeepDemoScreenshot(Game(), "DemoTown");
  ASSERT_NO_FATAL_FAILURE(ClickToTalk(brenna));
  ASSERT_NO_FATAL_FAILURE(TalkThrough());

  // The notes tell the quest; the map marks the pack it names.
  const std::string quest = ReadNotes();
  EXPECT_NE(quest.find(kDemoQuestNote), std::string::npos) << quest;
  const EnemyArmy* wolves = CWorldDriver::ArmyNamed("ForestWolves");
  ASSERT_NE(wolves, nullptr);
  const D3DXVECTOR3 pack(wolves->GetX(), 0.0f, wolves->GetZ());
  CDemoMap map(Game());
  ASSERT_TRUE(map.Open()) << "M opened no map";
  KeepDemoScreenshot(Game(), "DemoMapBefore");
  EXPECT_TRUE(map.ArmyMarkedAt(pack.x, pack.z)) << "the pack is not marked on the map";
  ASSERT_TRUE(map.Close()) << "the map did not close";

  // To the forest pack, out of the town past the west side of the gate, until the wolves ask
  // for battle; Fight.
  const auto asked = [&] { return Game().ScreenIsCurrent("RequestBeforeBattle"); };
  ASSERT_NO_FATAL_FAILURE(WalkToward(D3DXVECTOR3(atBrenna.x - 20.0f, 0.0f, atBrenna.z - 35.0f), 5.0f));
  ASSERT_NO_FATAL_FAILURE(WalkToward(pack, 1.0f, asked));
  ASSERT_TRUE(asked()) << "the pack did not ask for battle";
  ASSERT_TRUE(Game().RunFrames(4));
  KeepDemoScreenshot(Game(), "DemoRequest");
  ASSERT_TRUE(Game().ClickButton("Fight")) << "no Fight button";
  EXPECT_TRUE(std::filesystem::exists(Serializator::SavePath("game00"))) << "no save before the battle";

  // The battle, played to a victory; the victory window, the results and back to the map.
  ASSERT_NO_FATAL_FAILURE(PlayTheBattle());
  ASSERT_TRUE(Game().RunUndrawnUntil([&] { return Game().ScreenIsCurrent("TacticalEndVictory"); }, 3000)) << "no victory window";
  ASSERT_TRUE(Game().RunFrames(6));
  KeepDemoScreenshot(Game(), "DemoVictory");
  const std::vector<std::uint32_t> victory = Game().BackBuffer();
  ASSERT_TRUE(Game().ClickLink("Results")) << "no Results link";
  ASSERT_TRUE(Game().RunUntil([&] { return dynamic_cast<CTLEndVictoryScene*>(Game().Engine()->GetCurrentScene()) != nullptr; }, 30))
      << "Results opened no account";
  ASSERT_TRUE(Game().RunFrames(4));
  KeepDemoScreenshot(Game(), "DemoResults");
  EXPECT_GT(ChangedShare(victory, Game().BackBuffer()), 0.1) << "the account does not show";
  EXPECT_FALSE(dynamic_cast<CTLEndVictoryScene*>(Game().Engine()->GetCurrentScene())->GetEnemyLosses().empty())
      << "the account lists no wolf lost";
  ASSERT_TRUE(Game().PressKey("Escape"));
  ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent("TacticalEndVictory"); }, 30));
  ASSERT_TRUE(Game().PressKey("Escape"));
  ASSERT_TRUE(Game().RunUntil([&] { return Game().WorldLevelIsCurrent(); }, 300)) << "the victory did not lead back to the map";
  ASSERT_TRUE(Game().RunUntilFadeEnds());
  ASSERT_TRUE(Game().RunFrames(10));
  KeepDemoScreenshot(Game(), "DemoAfterBattle");

  // The pack is gone: the map no longer marks it, and walking across its circle asks for
  // nothing.
  ASSERT_TRUE(map.Open()) << "M opened no map";
  KeepDemoScreenshot(Game(), "DemoMapAfter");
  EXPECT_FALSE(map.ArmyMarkedAt(pack.x, pack.z)) << "the beaten pack is still marked on the map";
  ASSERT_TRUE(map.Close()) << "the map did not close";
  ASSERT_NO_FATAL_FAILURE(WalkToward(pack, 4.0f, asked));
  EXPECT_FALSE(Game().RunUntil(asked, 30)) << "the beaten pack asked for battle again";

  // The notes say the pack is broken; the quest is still open.
  const std::string met = ReadNotes();
  EXPECT_NE(met.find(kDemoQuestNote), std::string::npos) << met;
  EXPECT_NE(met.find(kDemoPackBrokenNote), std::string::npos) << met;
  EXPECT_EQ(met.find(kDemoQuestClosedNote), std::string::npos) << met;

  // Back to the town past the gate's west side: the hero tells Brenna the pack is broken, she
  // thanks him, and the notes close her quest.
  ASSERT_NO_FATAL_FAILURE(WalkToward(D3DXVECTOR3(atBrenna.x - 20.0f, 0.0f, atBrenna.z - 35.0f), 5.0f));
  ASSERT_NO_FATAL_FAILURE(WalkToward(atBrenna, 20.0f));
  brenna = NPCCollector::Instance()->FindFirst("Brenna");
  ASSERT_NE(brenna, nullptr);
  ASSERT_NO_FATAL_FAILURE(ClickToTalk(brenna));
  KeepDemoScreenshot(Game(), "DemoThanks");
  std::string said;
  ASSERT_NO_FATAL_FAILURE(TalkThrough(&said));
  EXPECT_NE(said.find(kDemoBrennaThanks), std::string::npos) << said;
  const std::string closed = ReadNotes();
  EXPECT_NE(closed.find(kDemoQuestClosedNote), std::string::npos) << closed;

  // Saved in slot 1 from the game menu: the file is written and the game goes on.
  const D3DXVECTOR3 saved = CHero::Instance()->m_vPosition;
  ASSERT_NO_FATAL_FAILURE(CWorldDriver(Game()).ChooseInGameMenu("Save", "Save", "Slot 1"));
  ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent("GameMenu"); }, 30)) << "the save screen stayed";
  ASSERT_TRUE(Game().ClickButton("Continue"));
  ASSERT_TRUE(Game().RunUntil([&] { return Game().WorldLevelIsCurrent(); }, 30)) << "Continue did not close the menu";
  ASSERT_TRUE(Game().RunFrames(10));
  const std::vector<std::uint32_t> savedView = Game().BackBuffer();
  ST_CAMERA_STATE savedCamera;
  CSingleton<CCamera>::Instance()->GetState(savedCamera);
  const std::string savePath = Serializator::SavePath("game1");
  ASSERT_TRUE(std::filesystem::exists(savePath)) << "slot 1 was not written";
  EXPECT_GT(std::filesystem::file_size(savePath), 0u);
  std::filesystem::copy(Game().GameDir() + "Saves", kept.Dir(), std::filesystem::copy_options::recursive);

  // Exit to menu, Exit: the game ends.
  ASSERT_TRUE(Game().PressKey("Escape"));
  ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent("GameMenu"); }, 30)) << "no game menu";
  ASSERT_TRUE(Game().RunFrames(2));
  ASSERT_TRUE(Game().ClickButton("Exit to menu"));
  ASSERT_TRUE(Game().RunUntil([&] { return dynamic_cast<CMainMenuScene*>(Game().Engine()->GetCurrentScene()) != nullptr; }, 60))
      << "Exit to menu did not reach the main menu";
  ASSERT_TRUE(Game().RunFrames(2));
  Game().ClickButton("Exit");
  Game().RunFrames(20);
  EXPECT_TRUE(Game().Ended()) << "Exit did not end the game";
  m_pGame.reset();

  // Started again on the same saves: a new game, then the game menu's Load of slot 1 brings
  // back the hero's place and the notes.
  ASSERT_NO_FATAL_FAILURE(StartGame(kept.Dir()));
  ASSERT_NO_FATAL_FAILURE(NewGame());
  EXPECT_GT(DemoDistanceXZ(CHero::Instance()->m_vPosition, saved), 50.0f) << "the new game starts where the save was";
  ASSERT_NO_FATAL_FAILURE(CWorldDriver(Game()).ChooseInGameMenu("Load", "Load", "Slot 1"));
  ASSERT_TRUE(Game().RunUntil([&] { return Game().WorldLevelIsCurrent(); }, 60)) << "the chosen save did not close the menu";
  ASSERT_TRUE(Game().RunUntil([&] { return DemoDistanceXZ(CHero::Instance()->m_vPosition, saved) < 0.5f; }, 60))
      << "the hero is not where he was saved";
  // The load built the world again: its loading picture fades into the map first.
  ASSERT_TRUE(Game().RunUntilFadeEnds());
  ASSERT_TRUE(Game().RunFrames(10));
  KeepDemoScreenshot(Game(), "DemoLoaded");
  // The view is the one the save was made with, not the game menu's (which once showed the
  // world from under the ground, upside down): the camera looks from where it did, and the
  // picture shows ground below and sky above. The load builds the world again, whose grass
  // is sown anew, so the pictures are not compared pixel by pixel; the share of changed
  // pixels is kept as a property.
  ST_CAMERA_STATE loadedCamera;
  CSingleton<CCamera>::Instance()->GetState(loadedCamera);
  const D3DXVECTOR3 eyeMoved = loadedCamera.m_vPosition - savedCamera.m_vPosition;
  const D3DXVECTOR3 targetMoved = loadedCamera.m_vTgPosition - savedCamera.m_vTgPosition;
  EXPECT_LT(D3DXVec3Length(&eyeMoved), 0.5f) << "the eye is not where it was saved";
  EXPECT_LT(D3DXVec3Length(&targetMoved), 0.5f) << "the camera does not look where it did";
  const std::vector<std::uint32_t> loadedView = Game().BackBuffer();
  const ST_VIEW_SHARES shares = ViewShares(loadedView, kDemoWidth, kDemoHeight, kWorldBarHeight);
  EXPECT_LT(shares.lowerSky, 0.5) << "the lower half of the loaded view is not ground";
  EXPECT_LT(shares.topBlack, 0.5) << "the top of the loaded view is black, not sky";
  const double loadedViewChange = ChangedShare(savedView, loadedView);
  RecordProperty("LoadedViewChangedShare", std::to_string(loadedViewChange));
  const std::string loaded = ReadNotes();
  EXPECT_NE(loaded.find(kDemoQuestNote), std::string::npos) << loaded;
  EXPECT_NE(loaded.find(kDemoPackBrokenNote), std::string::npos) << loaded;
  EXPECT_NE(loaded.find(kDemoQuestClosedNote), std::string::npos) << loaded;
  CDemoMap loadedMap(Game());
  ASSERT_TRUE(loadedMap.Open()) << "M opened no map";
  EXPECT_FALSE(loadedMap.ArmyMarkedAt(pack.x, pack.z)) << "the beaten pack is back after the load";
  ASSERT_TRUE(loadedMap.Close()) << "the map did not close";
}
