// The map screen (M) as a player sees it: the picture of the continent (water where the sea
// is, land elsewhere) with the town, the hero and the enemy armies marked where they stand,
// marks that follow the hero and leave with a beaten army; and its Legend, whose rows say
// what the marks are, which Escape closes whether it comes in the frame of the click that
// opened it or later, without opening it again, and whose close button closes it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "core/GlobalTimer.h"
#include "engine/Engine.h"
#include "gui/GUIScene.h"
#include "gui/Image.h"
#include "gui/Text.h"
#include "platform/EventInjection.h"
#include "render/MeshObject2DRes.h"
#include "render/RenderString.h"
#include "render/UpdateRenderList.h"
#include "screens/2DScene.h"
#include "terrain/MapHeight.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/GuiArtColours.h"
#include "tests/e2e/support/WorldDriver.h"
#include "tools/guiart/ScreenPictures.h"
#include "world/EnemyArmy.h"
#include "world/Hero.h"
#include "world/Town.h"
#include "world/WorldLevel.h"

namespace {

using MapPicture = std::vector<std::uint32_t>;

struct SPoint {
  int x = 0, y = 0;
};

class WorldMapScreen : public testing::Test {
 protected:
  void SetUp() override { StartWithTheHeroShown(m_pGame, 800, 600); }

  CEngineHarness& Game() { return *m_pGame; }
  CScene* Current() { return Game().Engine()->GetCurrentScene(); }
  MapPicture Shot() {
    EXPECT_TRUE(Game().Step());
    return Game().BackBuffer(&m_nWidth);
  }
  std::uint32_t At(const MapPicture& picture, SPoint p) const {
    return picture[static_cast<std::size_t>(p.y) * m_nWidth + p.x];
  }

  void OpenMap() {
    ASSERT_TRUE(Game().PressKey("M"));
    ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent("MapContinent1"); }, 30)) << "M opened no map";
  }
  void CloseMap() {
    ASSERT_TRUE(Game().PressKey("Escape"));
    ASSERT_TRUE(Game().RunUntil([&] { return Game().WorldLevelIsCurrent(); }, 30)) << "the map did not close";
  }

  // The map screen's picture of the continent, found among its elements.
  const nGUI::Image* MapImage() {
    auto* screen = dynamic_cast<GUIScene*>(Current());
    if (screen == nullptr) return nullptr;
    for (CUpdateObject* object : screen->GetObjects())
      if (const auto* image = dynamic_cast<const nGUI::Image*>(object);
          image != nullptr && image->GetTextureName() == "mapContinent1.tga")
        return image;
    return nullptr;
  }

  // Where the map picture shows the world's (x, z): the picture spans the height map's extent,
  // north up.
  SPoint OnMap(const nGUI::Image& image, float x, float z) const {
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    EXPECT_TRUE(CSingleton<CMapHeight>::Instance()->GetExtent(minX, maxX, minZ, maxZ));
    return {static_cast<int>(image.m_vPosition.x + (x - minX) / (maxX - minX) * image.m_vSize.x),
            static_cast<int>(image.m_vPosition.y + (maxZ - z) / (maxZ - minZ) * image.m_vSize.y)};
  }

  // A still click, pressed and released within one frame as a real mouse gives it, on the
  // middle of the link of that caption on the current screen.
  void StillClickOn(const std::string& caption) {
    auto* screen = dynamic_cast<GUIScene*>(Current());
    ASSERT_NE(screen, nullptr);
    for (CUpdateObject* object : screen->GetObjects()) {
      const auto* text = dynamic_cast<const nGUI::Text*>(object);
      if (text == nullptr || text->GetString() == nullptr || text->GetString()->GetText() != caption) continue;
      const CRenderString* string = text->GetString();
      const int x = static_cast<int>(string->m_vPosition.x + string->GetWidthUnits() * string->GetSize().x * 0.5f);
      const int y = static_cast<int>(string->m_vPosition.y - string->GetSize().y * 0.5f);
      ASSERT_TRUE(Game().MoveCursorTo(x, y));
      InjectMouseButton(InjectedButton::Left, true, x, y);
      InjectMouseButton(InjectedButton::Left, false, x, y);
      return;
    }
    FAIL() << "no link " << caption;
  }

  // Runs a second of game time; false when the screen of that name stopped being current.
  bool StaysForASecond(const std::string& name) {
    float elapsed = 0.0f;
    for (int step = 0; step < 2000 && elapsed < 1000.0f; ++step) {
      if (!Game().ScreenIsCurrent(name) || !Game().Step()) return false;
      elapsed += Game().Engine()->m_pTimer->GetDelta();
    }
    return Game().ScreenIsCurrent(name);
  }

  std::unique_ptr<CEngineHarness> m_pGame;
  int m_nWidth = 0;
};

bool IsWater(std::uint32_t c) { return Channel(c, 0) > Channel(c, 8) && Channel(c, 0) > Channel(c, 16) + 30; }
bool IsLand(std::uint32_t c) { return Channel(c, 0) < Channel(c, 8) && Channel(c, 0) < Channel(c, 16); }

}  // namespace

TEST_F(WorldMapScreen, ShowsTheContinentWithTheTownTheHeroAndTheArmiesWhereTheyStand) {
  CWorldLevel* level = CEngine::GetWorldLevel();
  CHero* hero = CHero::Instance();
  ASSERT_NE(level->m_pTowns, nullptr);
  const auto armies = [&] {
    std::vector<const EnemyArmy*> out;
    for (CUpdateObject* object : level->GetObjects())
      if (const auto* army = dynamic_cast<const EnemyArmy*>(object); army != nullptr && army->IsEnabled())
        out.push_back(army);
    return out;
  };
  ASSERT_EQ(armies().size(), 2u);
  const D3DXVECTOR3 start = hero->m_vPosition;

  OpenMap();
  MapPicture shown = Shot();
  const nGUI::Image* map = MapImage();
  ASSERT_NE(map, nullptr) << "the map screen shows no picture of the continent";
  // The sea along the west coast and the lake in the middle north are water; the meadows are land.
  for (const D3DXVECTOR2& sea : {D3DXVECTOR2(-960.0f, 0.0f), D3DXVECTOR2(-900.0f, -600.0f), D3DXVECTOR2(60.0f, 330.0f)})
    EXPECT_TRUE(IsWater(At(shown, OnMap(*map, sea.x, sea.y)))) << "no water at " << sea.x << ", " << sea.y;
  for (const D3DXVECTOR2& land : {D3DXVECTOR2(200.0f, -200.0f), D3DXVECTOR2(-300.0f, -400.0f), D3DXVECTOR2(500.0f, 600.0f)})
    EXPECT_TRUE(IsLand(At(shown, OnMap(*map, land.x, land.y)))) << "no land at " << land.x << ", " << land.y;
  int towns = 0;
  for (CUpdateObject* object : level->m_pTowns->GetObjects())
    if (const auto* town = dynamic_cast<const Town*>(object)) {
      ++towns;
      EXPECT_TRUE(NearColour(At(shown, OnMap(*map, town->m_vPosition.x, town->m_vPosition.z)), MAP_MARK_TOWN, 40))
          << town->GetName() << " is not marked";
    }
  EXPECT_EQ(towns, 1);
  for (const EnemyArmy* army : armies())
    EXPECT_TRUE(NearColour(At(shown, OnMap(*map, army->GetX(), army->GetZ())), MAP_MARK_ARMY, 40))
        << army->GetName() << " is not marked";
  EXPECT_TRUE(NearColour(At(shown, OnMap(*map, start.x, start.z)), MAP_MARK_HERO, 40)) << "the hero is not marked";
  CloseMap();

  // The hero walks on and the pack of the forest is beaten: the marks follow.
  hero->SetPos(200.0f, -200.0f, 0.0f);
  Game().LuaRun("WorldArmies.ForestWolves:Disable()");
  ASSERT_TRUE(Game().Step());
  OpenMap();
  shown = Shot();
  map = MapImage();
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(NearColour(At(shown, OnMap(*map, 200.0f, -200.0f)), MAP_MARK_HERO, 40)) << "the hero's mark stayed behind";
  EXPECT_FALSE(NearColour(At(shown, OnMap(*map, start.x, start.z)), MAP_MARK_HERO, 40)) << "the old mark is still there";
  const float wolvesX = static_cast<float>(Game().LuaNumber("WorldLevel.Armys.ForestWolves.armyPos[1]"));
  const float wolvesZ = static_cast<float>(Game().LuaNumber("WorldLevel.Armys.ForestWolves.armyPos[2]"));
  EXPECT_FALSE(NearColour(At(shown, OnMap(*map, wolvesX, wolvesZ)), MAP_MARK_ARMY, 40)) << "the beaten pack is marked";
  // The line under the picture says where the hero is from the town.
  EXPECT_NE(Game().LuaString("WorldGui.Map.WhereLine(WorldMapMarks())").find(" of Riverford."), std::string::npos);
  // The pack of the quest stands where Brenna and the journal send the hero: south of the town.
  const std::string pack = Game().LuaString(
      "(function() local marks = WorldMapMarks() marks.hero = {" + std::to_string(wolvesX) + ", " +
      std::to_string(wolvesZ) + "} return WorldGui.Map.WhereLine(marks) end)()");
  EXPECT_NE(pack.find(" paces south of Riverford."), std::string::npos) << pack;
}

TEST_F(WorldMapScreen, TheLegendSaysWhatTheMarksAreAndEscapeOrItsCloseButtonClosesIt) {
  OpenMap();
  enum class E_CLOSE { ESCAPE_AT_ONCE, ESCAPE_A_FRAME_LATER, CLOSE_BUTTON };
  double firstBackdrop = -1.0;
  for (E_CLOSE way : {E_CLOSE::ESCAPE_AT_ONCE, E_CLOSE::ESCAPE_A_FRAME_LATER, E_CLOSE::CLOSE_BUTTON,
                      E_CLOSE::ESCAPE_AT_ONCE}) {
    SCOPED_TRACE("closed by " + std::to_string(static_cast<int>(way)));
    StillClickOn("Legend");
    ASSERT_FALSE(HasFatalFailure());
    C2DScene* legend = nullptr;
    ASSERT_TRUE(Game().RunUntil([&] { return (legend = dynamic_cast<C2DScene*>(Current())) != nullptr; }, 10))
        << "the click opened no legend";
    if (way == E_CLOSE::CLOSE_BUTTON || firstBackdrop < 0.0) {
      const MapPicture shown = Shot();
      // Each row's mark lies on its bar, with the words for it.
      const int left = static_cast<int>(legend->GetOriginX()), top = static_cast<int>(legend->GetOriginY());
      EXPECT_TRUE(NearColour(At(shown, {left + 64, top + 80}), MAP_MARK_TOWN, 40));
      EXPECT_TRUE(NearColour(At(shown, {left + 64, top + 140}), MAP_MARK_ARMY, 40));
      EXPECT_TRUE(NearColour(At(shown, {left + 64, top + 196}), MAP_MARK_HERO, 40));
      std::string words;
      for (std::size_t i = 0; i < legend->GetStringCount(); ++i) words += legend->GetString(i)->GetText() + "|";
      EXPECT_EQ(words, "Map legend|Town|Enemy army|You, the hero|");
      // Each row's words stand level with its mark: the middle of the line (its foot at the
      // string's y, its height the text size) within a few pixels of the mark's middle.
      ASSERT_EQ(legend->GetPictureCount(), 3u);
      for (std::size_t row = 0; row < 3; ++row) {
        const CRenderString* label = legend->GetString(row + 1);
        const CMeshObject2DRes* mark = legend->GetPicture(row);
        const float labelMiddle = label->m_vPosition.y - label->GetSize().y * 0.5f;
        const float markMiddle = mark->m_vPosition.y + mark->m_vSize.y * 0.5f;
        EXPECT_NEAR(labelMiddle, markMiddle, 3.0f) << label->GetText() << " is not level with its mark";
      }
      // The backdrop (the map screen under the shade) is as dark each time the legend opens.
      double backdrop = 0.0;
      for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) backdrop += Channel(At(shown, {x, y}), 8);
      if (firstBackdrop < 0.0) firstBackdrop = backdrop;
      EXPECT_NEAR(backdrop, firstBackdrop, firstBackdrop * 0.05 + 60.0) << "the backdrop darkened";
    }
    if (way == E_CLOSE::CLOSE_BUTTON) {
      ASSERT_TRUE(Game().ClickAt(static_cast<int>(legend->GetOriginX()) + LEGEND_CLOSE_LEFT + LEGEND_CLOSE_SIZE / 2,
                                 static_cast<int>(legend->GetOriginY()) + LEGEND_CLOSE_TOP + LEGEND_CLOSE_SIZE / 2));
    } else {
      ASSERT_TRUE(Game().RunFrames(way == E_CLOSE::ESCAPE_AT_ONCE ? 0 : 1));
      ASSERT_TRUE(Game().PressKey("Escape"));
    }
    ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent("MapContinent1"); }, 10)) << "the legend stayed";
    // The click that opened it does not open it again.
    ASSERT_TRUE(StaysForASecond("MapContinent1")) << "the legend opened again";
  }
  CloseMap();
}
