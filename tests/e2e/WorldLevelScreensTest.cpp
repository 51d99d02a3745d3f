// The world map's screens and edges on one running level, checked by what the player sees:
// Escape, M, B, J, U and I each open their window over the shaded map and close back to the
// map; the inventory gives the camera back as it was; the game menu's backdrop shows the
// hero; the cursor at the left edge turns the camera and shows the left arrow. The level is
// a new game of the warrior, so it starts with the hero's appearance. The notes (J) list the
// journal, Brenna's request once it is accepted (the hero walked to her with the keys, the
// camera turned with the cursor at the edge, a click on her and the answer's key); the army
// screen (U) lists the hero's troops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/GlobalTimer.h"
#include "core/UpdateObject.h"
#include "engine/Engine.h"
#include "gui/Cursor.h"
#include "gui/GUIScene.h"
#include "gui/Text.h"
#include "platform/D3D9Device.h"
#include "platform/EventInjection.h"
#include "render/BackBufferTexture.h"
#include "render/Camera.h"
#include "render/CameraInterpolator.h"
#include "render/Texture.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/GuiArtColours.h"
#include "tests/e2e/support/WorldDriver.h"
#include "world/Hero.h"
#include "world/NPCCollector.h"
#include "world/Npc.h"
#include "world/Talker.h"
#include "world/TrAppearHero.h"
#include "world/WorldLevel.h"

namespace {

using ScreensPicture = std::vector<std::uint32_t>;

// The pixels of the middle third (both ways) of two pictures that differ by more than the
// tolerance.
int ScreensMiddleDifferences(const ScreensPicture& a, const ScreensPicture& b, int width, int tolerance) {
  const int height = static_cast<int>(a.size()) / width;
  int count = 0;
  for (int y = height / 3; y < 2 * height / 3; ++y)
    for (int x = width / 3; x < 2 * width / 3; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * width + x;
      count += i < b.size() && !NearColour(a[i], b[i], tolerance) ? 1 : 0;
    }
  return count;
}

// The back-buffer texture's picture (the backdrop of the screen opened last), rows top first.
ScreensPicture ScreensBackdrop(int* width) {
  ScreensPicture out;
  CTexture* texture = CBackBufferTexture::m_instance != nullptr ? CBackBufferTexture::m_instance->GetTexture() : nullptr;
  IDirect3DSurface9* surface = nullptr;
  if (texture == nullptr || FAILED(texture->GetD3DTexture()->GetSurfaceLevel(0, &surface))) return out;
  D3DSURFACE_DESC desc{};
  surface->GetDesc(&desc);
  IDirect3DSurface9* copy = nullptr;
  D3DLOCKED_RECT locked{};
  if (SUCCEEDED(g_pD3DDevice->CreateOffscreenPlainSurface(desc.Width, desc.Height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                          &copy, nullptr)) &&
      SUCCEEDED(g_pD3DDevice->GetRenderTargetData(surface, copy)) &&
      SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
    for (unsigned y = 0; y < desc.Height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(locked.pBits) +
                                                                 std::size_t{y} * locked.Pitch);
      out.insert(out.end(), row, row + desc.Width);
    }
    copy->UnlockRect();
  }
  if (copy != nullptr) copy->Release();
  surface->Release();
  *width = static_cast<int>(desc.Width);
  return out;
}

// The texts the current screen shows, each with its lines joined by blanks, and the widest
// of them in pixels.
std::vector<std::string> ScreenTexts(const CEngineHarness& game, float* widest) {
  std::vector<std::string> out;
  *widest = 0.0f;
  auto* screen = dynamic_cast<GUIScene*>(game.Engine()->GetCurrentScene());
  if (screen == nullptr) return out;
  for (CUpdateObject* object : screen->GetObjects()) {
    const auto* text = dynamic_cast<nGUI::Text*>(object);
    if (text == nullptr || text->GetString() == nullptr) continue;
    std::string line = text->GetString()->GetText();
    std::replace(line.begin(), line.end(), '\n', ' ');
    out.push_back(line);
    *widest = std::max(*widest, text->GetWidth());
  }
  return out;
}

class WorldLevelScreens : public testing::Test {
 protected:
  void SetUp() override {
    ST_ENGINE_RUN run;
    m_nWidth = run.width;
    m_nHeight = run.height;
    run.commandLine = "-nologo";
    run.standInWorld = false;
    m_pGame = std::make_unique<CEngineHarness>(run);
    m_pGame->Start();
    ASSERT_TRUE(m_pGame->RunFrames(6));
    ASSERT_NE(CEngine::GetWorldLevel(), nullptr);
  }

  CEngineHarness& Game() { return *m_pGame; }
  // The picture after a step.
  ScreensPicture Shot() {
    EXPECT_TRUE(m_pGame->Step());
    return m_pGame->BackBuffer(&m_nWidth, &m_nHeight);
  }
  std::uint32_t At(const ScreensPicture& picture, int x, int y) const {
    return picture[static_cast<std::size_t>(y) * m_nWidth + x];
  }
  void Open(const char* key, const std::string& screen) {
    ASSERT_TRUE(Game().PressKey(key));
    ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent(screen); }, 20)) << key << " did not open " << screen;
  }
  void Close(const std::string& screen) {
    ASSERT_TRUE(Game().PressKey("Escape"));
    ASSERT_TRUE(Game().RunUntil([&] { return Game().WorldLevelIsCurrent(); }, 20)) << screen << " did not close";
  }

  std::unique_ptr<CEngineHarness> m_pGame;
  int m_nWidth = 0, m_nHeight = 0;
};

}  // namespace

TEST_F(WorldLevelScreens, KeysOpenTheirWindowsOverTheMapTheBackdropShowsTheHeroAndEdgesTurnTheCamera) {
  // The start of the game: the warrior appears (a body and a burst of light, then his
  // appearance clip) and is shown when it ends.
  CHero* hero = CHero::Instance();
  ASSERT_NE(hero, nullptr);
  EXPECT_FALSE(hero->IsVisible()) << "no appearance";
  EXPECT_NE(TrAppearHero::s_pCurrent, nullptr);
  // Nothing below looks at the appearance's pictures: its turns run undrawn.
  ASSERT_TRUE(Game().RunUndrawnUntil([&] { return hero->IsVisible(); }, 2000)) << "the appearance did not end";
  EXPECT_EQ(TrAppearHero::s_pCurrent, nullptr);
  // The map then stands still enough; the cursor waits in the middle, away from the edges
  // that turn the camera.
  ASSERT_TRUE(Game().MoveCursorTo(m_nWidth / 2, m_nHeight / 2));
  const CameraInterpolator* flight = CSingleton<CameraInterpolator>::m_instance;
  ASSERT_TRUE(Game().RunUndrawnUntil([&] { return !flight->IsInterpolating(); }, 600)) << "the camera still flies";
  // Drawn turn by turn from here: parts of the map's picture (its shadows among them) are made
  // over the frames it is drawn in, and the pictures below compare the map with itself.
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(Game().Step());
  CCamera* camera = Game().Engine()->m_pCamera;
  const struct {
    const char* key;
    std::string screen;
    int windowWidth, windowHeight;
  } screens[] = {{"Escape", "GameMenu", 300, 330}, {"M", "MapContinent1", 460, 556}, {"B", "SpellBook", 520, 440},
                 {"J", "Notes", 400, 280},         {"U", "ArmyScreen", 400, 280},    {"I", "Inventory", 400, 280}};
  for (const auto& s : screens) {
    SCOPED_TRACE(s.screen);
    const ScreensPicture map = Shot();
    ASSERT_FALSE(map.empty());
    const D3DXVECTOR3 rotation = camera->m_vRotation;
    const float distance = camera->m_fDistance;
    Open(s.key, s.screen);
    // The inventory's view may move the camera: it comes back when the screen closes.
    if (s.screen == "Inventory") {
      camera->m_vRotation.y += 40.0f;
      camera->m_fDistance *= 0.5f;
      camera->m_bOrbitChanged = true;
    }
    const ScreensPicture shown = Shot();
    // Outside the window (a window keeps 8 pixels of the screen free on every side): the map
    // through the checkered shade.
    const int windowWidth = std::min(s.windowWidth, m_nWidth - 16);
    const int windowHeight = std::min(s.windowHeight, m_nHeight - 16);
    const int left = (m_nWidth - windowWidth) / 2, top = (m_nHeight - windowHeight) / 2;
    for (const auto& [x, y] : {std::pair{left / 2, 300}, std::pair{m_nWidth - 1 - left / 2, 200},
                               std::pair{left / 2, m_nHeight / 2}})
      EXPECT_TRUE(ShadedOver(At(shown, x, y), At(map, x, y), 12))
          << x << ", " << y << ": " << std::hex << At(shown, x, y) << " over " << At(map, x, y);
    // Inside: the window's dark blue face, whatever the map showed there.
    const std::uint32_t face = At(shown, left + windowWidth - 30, top + windowHeight - 40);
    EXPECT_GT(Channel(face, 0), Channel(face, 16) + 8) << std::hex << face;
    EXPECT_LT(Channel(face, 0), 0x60) << std::hex << face;
    EXPECT_LT(SameShare(map, shown, 8), 0.5);

    Close(s.screen);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Game().Step());
    const ScreensPicture back = Shot();
    EXPECT_GT(SameShare(map, back, 12), 0.9) << "the map did not come back";
    EXPECT_NEAR(camera->m_vRotation.x, rotation.x, 1e-3f);
    EXPECT_NEAR(camera->m_vRotation.y, rotation.y, 1e-3f);
    EXPECT_NEAR(camera->m_fDistance, distance, 1e-3f);
  }

  // The game menu's backdrop is drawn with the hero, also when Escape stops him walking:
  // captured with him and without him, the two pictures differ in the middle, where he stands.
  int backdropWidth = 0;
  InjectKey("W", true);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(Game().Step());
  Open("Escape", "GameMenu");
  InjectKey("W", false);
  const ScreensPicture withHero = ScreensBackdrop(&backdropWidth);
  Close("GameMenu");
  hero->Hide();
  Open("Escape", "GameMenu");
  const ScreensPicture withoutHero = ScreensBackdrop(&backdropWidth);
  Close("GameMenu");
  hero->Show();
  ASSERT_FALSE(withHero.empty());
  EXPECT_GT(ScreensMiddleDifferences(withHero, withoutHero, backdropWidth, 40), 20) << "the backdrop lacks the hero";

  // The cursor at the left edge turns the camera and shows the left arrow; back in the middle
  // the camera stands and the cursor is the default one again.
  // The turn follows the game time spent at the edge, at the speed of BorderCamera.lua in
  // degrees per second; the cursor stays there until the camera has turned 15 degrees, or
  // for two seconds of game time.
  const float yaw = camera->m_vRotation.y;
  const float speed = static_cast<float>(Game().LuaNumber("BorderCamera.speed"));
  const ScreensPicture before = Shot();
  ASSERT_TRUE(Game().MoveCursorTo(2, m_nHeight / 2));
  const auto turnedLeft = [&] { return std::fmod(camera->m_vRotation.y - yaw + 360.0f, 360.0f); };
  float atEdgeMs = Game().Engine()->m_pTimer->GetDelta();
  while (turnedLeft() < 15.0f && atEdgeMs < 2000.0f) {
    ASSERT_TRUE(Game().Step());
    atEdgeMs += Game().Engine()->m_pTimer->GetDelta();
  }
  EXPECT_EQ(Game().Engine()->m_pCursor->GetState(), "ArrowLeft");
  const float turned = turnedLeft();
  EXPECT_GE(turned, 15.0f) << "the camera did not turn left";
  // Within one update's turn: the update that brought the cursor there may or may not turn.
  EXPECT_NEAR(turned, speed * atEdgeMs / 1000.0f, speed * FIXED_STEP_MS / 1000.0f) << atEdgeMs << " ms at the edge";
  EXPECT_LT(SameShare(before, Shot(), 8), 0.8) << "the view did not turn";
  ASSERT_TRUE(Game().MoveCursorTo(m_nWidth / 2, m_nHeight / 2));
  const float stopped = camera->m_vRotation.y;
  ASSERT_TRUE(Game().Step());
  EXPECT_EQ(camera->m_vRotation.y, stopped);
  EXPECT_EQ(Game().Engine()->m_pCursor->GetState(), "Default");
}

TEST_F(WorldLevelScreens, NotesShowTheJournalAndTheArmyScreenTheHerosTroops) {
  CHero* hero = CHero::Instance();
  ASSERT_NE(hero, nullptr);
  ASSERT_TRUE(Game().RunUndrawnUntil([&] { return hero->IsVisible(); }, 2000)) << "the appearance did not end";
  const std::string brennasNote = "Captain Brenna asked me to break the wolf pack of the old forest.";
  // A screen's texts, joined; each fits in its window (400 wide, 30 pixels of margin each side).
  const auto shown = [&](const char* key, const std::string& screen) {
    Open(key, screen);
    float widest = 0.0f;
    std::string all;
    for (const std::string& text : ScreenTexts(Game(), &widest)) all += text + " | ";
    Close(screen);
    EXPECT_LE(widest, 340.0f) << screen << " runs out of its window";
    return all;
  };
  const auto has = [](const std::string& all, const std::string& wanted) {
    return all.find(wanted) != std::string::npos;
  };
  const std::string notes = shown("J", "Notes");
  EXPECT_TRUE(has(notes, "Nothing written down yet.")) << notes;
  EXPECT_FALSE(has(notes, brennasNote)) << notes;
  // The army of a new game: the hero, five archers and six swordsmen.
  const std::string army = shown("U", "ArmyScreen");
  EXPECT_TRUE(has(army, "Archer: 5") && has(army, "Swordsman: 6")) << army;
  EXPECT_FALSE(has(army, "The hero travels alone.")) << army;

  // Brenna's quest accepted as a player takes it: the hero walks near her with the keys, the
  // camera turns to her with the cursor at the screen's edge, a click on her walks him to her
  // and the talk begins; her talk's answers are taken with the keys.
  CNpc* brenna = NPCCollector::Instance()->FindFirst("Brenna");
  ASSERT_NO_FATAL_FAILURE(CWorldDriver(Game()).BeginTalkWith(brenna));
  CTalker* talker = CTalker::Get();
  ASSERT_TRUE(Game().RunUntil([&] { return talker->GetState() == CTalker::TS_SPEECH; }, 60)) << "no first line";
  // Her greeting has four lines: Space goes on after each.
  for (int line = 0; line < 4 && talker->GetState() != CTalker::TS_CHOICE; ++line)
    ASSERT_TRUE(Game().PressKey("Space"));
  ASSERT_TRUE(Game().RunUntil([&] { return talker->GetState() == CTalker::TS_CHOICE; }, 30)) << "no answers offered";
  ASSERT_TRUE(Game().PressKey("1"));
  ASSERT_TRUE(Game().RunUntil([&] { return talker->GetState() == CTalker::TS_SPEECH; }, 60));
  ASSERT_TRUE(Game().PressKey("Space"));
  ASSERT_TRUE(Game().RunUntil([&] { return !talker->IsBusy(); }, 60)) << "the talk did not end";
  const std::string written = shown("J", "Notes");
  EXPECT_TRUE(has(written, brennasNote)) << written;
  // The note names the quest by its title and says where the pack is, not by the army's name.
  EXPECT_TRUE(has(written, "Wolves of the Old Forest: ")) << written;
  EXPECT_TRUE(has(written, "south of Riverford")) << written;
  EXPECT_FALSE(has(written, "ForestWolves")) << written;
  EXPECT_FALSE(has(written, "Nothing written down yet.")) << written;
}
