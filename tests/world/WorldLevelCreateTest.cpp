// The world level's objects made from lists of kinds, on the offscreen device with scripts
// in a test archive: what a list without a continent leaves out, the town entries' advances
// of the loading screen (and its top-up to the end), flares that need a sun, the armies'
// script, the water record of the continent, and who sees the hero's appearance.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/CollisionManager.h"
#include "core/FileSystemArchive.h"
#include "core/GameException.h"
#include "core/Singleton.h"
#include "core/Input.h"
#include "gui/AlphaControlManager.h"
#include "gui/Cursor.h"
#include "gui/Icon.h"
#include "render/ShadowManager.h"
#include "render/StaticObjectManager.h"
#include "render/UpdateRenderList.h"
#include "script/ReadCfg.h"
#include "script/ReadCursorDat.h"
#include "script/Table.h"
#include "script/VM.h"
#include "terrain/Continent.h"
#include "terrain/ButterflyManger.h"
#include "terrain/Flares.h"
#include "terrain/Grass.h"
#include "terrain/GrassMap.h"
#include "terrain/Sun.h"
#include "terrain/Water.h"
#include "tests/render/ImageFixture.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/support/ContentFile.h"
#include "tests/support/FakeWorldHost.h"
#include "tests/support/TempDir.h"
#include "world/LoadWorldLevel.h"
#include "world/WorldLevel.h"

namespace {

// The continent's towns script: a Town table of townCount entries.
constexpr const char* WORLD_CREATE_TOWNS_SCRIPT = "Town = {} for i = 1, townCount or 0 do Town['T' .. i] = {} end";

class WorldLevelCreateTest : public testing::Test {
 protected:
  // One device and archive for the suite: making them is the slow part.
  static void SetUpTestSuite() {
    s_pEnv = new CRenderTestEnv(64, 64);
    if (!s_pEnv->Ready()) return;
    s_pEnv->Add("continent1towns.lua", WORLD_CREATE_TOWNS_SCRIPT)
        .Add("worldarmy.lua", "armiesMade = (armiesMade or 0) + 1")
        .Add("worldlevel.lua", ContentFile("worldlevel.lua"));
    for (const char* effect : {"sun.fx", "sunrefl.fx", "flares.fx", "worldloadline.fx"})
      s_pEnv->Add(effect, ContentFile(effect == std::string("worldloadline.fx") ? "WorldLoadLine.fx" : effect));
    for (const char* flare : {"flare1.tga", "flare2.tga", "flare3.tga"}) s_pEnv->Add(flare, MakeSolidTga(4, 4, 0xFFFFFFFFu));
    for (const char* icon : {"army.tga", "map.tga", "spare1.tga", "spare2.tga"}) s_pEnv->Add(icon, MakeSolidTga(4, 4, 0xFF808080u));
    s_pEnv->Add("icons.fx", TEXTURE_ONLY_EFFECT);
    // The demo's water as the build staged it.
    for (const char* water : {"Water.gdl", "WaterRipple.fx", "WaterCircle.fx", "Water.lua"}) {
      std::string name = water;
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      s_pEnv->Add(name, ReadWholeFile(std::filesystem::path(CORVANEX_BINARY_DIR) / "content-stage" / water));
    }
    // The cursor that the icons' control manager follows.
    const std::filesystem::path stage = std::filesystem::path(CORVANEX_BINARY_DIR) / "content-stage";
    s_pEnv->Add("cursors.dat", ReadWholeFile(stage / "Cursors.dat")).Add("cursor.fx", ReadWholeFile(stage / "cursor.fx"));
    for (const auto& file : std::filesystem::directory_iterator(stage / "textures" / "cursors")) {
      std::string name = "textures/cursors/" + file.path().filename().string();
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      s_pEnv->Add(name, ReadWholeFile(file.path()));
    }
    // The demo continent's terrain, grass and butterflies and the loading screen's art as the
    // build made them.
    for (const auto& file : std::filesystem::directory_iterator(stage)) {
      std::string name = file.path().filename().string();
      if (name.rfind("Continent1", 0) != 0 && name.rfind("maskContinent1", 0) != 0 && name.rfind("NodeGrass", 0) != 0 &&
          name.rfind("Butterfly", 0) != 0 && name.rfind("load", 0) != 0)
        continue;
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      s_pEnv->Add(name, ReadWholeFile(file.path()));
    }
    s_pEnv->Mount();
    if (fs::FileSystemArchive::Instance() == nullptr) new fs::FileSystemArchive;
  }
  static void TearDownTestSuite() {
    delete s_pEnv;
    s_pEnv = nullptr;
  }
  void SetUp() override {
    REQUIRE_DEVICE(*s_pEnv);
    MakeLevel();
  }
  void MakeLevel() {
    g_nCfgContinent = 1;
    m_pVM->DoString("ObjectCells = {}");  // as the game's start-up defines it
    m_pLevel = std::make_unique<CWorldLevel>();
    // The level's own set-up makes its shadow manager; without it the test lends one.
    if (m_pLevel->m_pShadowManager == nullptr) {
      m_pShadows = std::make_unique<CShadowManager>();
      m_pLevel->m_pShadowManager = m_pShadows.get();
    }
    m_pLevel->m_pShadowManager->SetCurrent();
  }
  float GlobalNumber(const char* name) {
    lua_getglobal(m_pVM->m_pState, name);
    const float value = lua_isnumber(m_pVM->m_pState, -1) ? static_cast<float>(lua_tonumber(m_pVM->m_pState, -1)) : -1.0f;
    lua_pop(m_pVM->m_pState, 1);
    return value;
  }
  void TearDown() override {
    if (m_pLevel != nullptr) {
      // The lists the level's own set-up would make and delete.
      if (m_pLevel->m_pSecondGeneralList == m_pSecondList.get()) {
        m_pLevel->DetachObject(m_pSecondList.get());
        m_pLevel->m_pSecondGeneralList = nullptr;
      }
      UpdateRenderList* overlay = m_pLevel->m_pOverlayList;
      m_pLevel->m_pOverlayList = nullptr;
      UpdateRenderList* towns = m_pLevel->m_pTowns;
      m_pLevel->m_pTowns = nullptr;
      if (m_pLevel->m_pShadowManager == m_pShadows.get()) m_pLevel->m_pShadowManager = nullptr;
      m_pLevel.reset();
      delete overlay;
      delete towns;
    }
    m_pShadows.reset();
    KillSingleton<CCursor>();
    KillSingleton<CReadCursorDat>();
    KillSingleton<CInput>();
    KillSingleton<CReadCfg>();
    KillSingleton<NCollisionDetection::CollisionManager>();
    KillSingleton<CSun>();
    CWorldLevel::s_bNewGame = false;
  }

  // Creates the objects of the kinds; returns the loading screen's progress.
  int Create(const std::vector<std::string>& kinds) {
    CSingleton<CReadCfg>::Instance()->m_Classes.m_Names = kinds;
    LoadWorldLevel loading(0);
    m_pLevel->CreateObjects(loading, Warrior);
    return loading.GetProgress();
  }

  template <class T>
  int CountInLevel() const {
    int n = 0;
    for (const CUpdateObject* object : m_pLevel->GetObjects()) n += dynamic_cast<const T*>(object) != nullptr ? 1 : 0;
    return n;
  }

  static inline CRenderTestEnv* s_pEnv = nullptr;
  std::unique_ptr<nScript::VM> m_pVM = std::make_unique<nScript::VM>();
  std::unique_ptr<CShadowManager> m_pShadows;
  CFakeWorldHost m_WorldHost;
  std::unique_ptr<CWorldLevel> m_pLevel;
  std::unique_ptr<UpdateRenderList> m_pSecondList = std::make_unique<UpdateRenderList>();
};

}  // namespace

// Town entries advance the screen by 2 after entry 0 alone (1 to 7 entries) or after
// entries q, 2q, ... (q = count / 8). The level's advances are topped up to 16 only while
// they stay below 8: "houses" advances 3 besides its towns (the towns script, the manager,
// its cells) and "enemies" 3, so without towns the bar is topped up and with one it is not.
TEST_F(WorldLevelCreateTest, TownEntriesAdvanceTheLoadingScreen) {
  const struct {
    int count;
    std::vector<int> after;  // entries followed by an advance of 2
  } rules[] = {{0, {}}, {1, {0}}, {7, {0}}, {8, {1, 2, 3, 4, 5, 6, 7}}, {17, {2, 4, 6, 8, 10, 12, 14, 16}}};
  for (const auto& rule : rules) {
    std::vector<int> after;
    for (int j = -1; j <= rule.count; ++j)
      if (CWorldLevel::TownAdvancesAfter(j, rule.count) == 2) after.push_back(j);
    EXPECT_EQ(after, rule.after) << rule.count;
  }

  const struct {
    int towns;
    int progress;
  } levels[] = {{0, 16}, {1, 8}, {7, 8}, {8, 20}};
  for (const auto& level : levels) {
    TearDown();
    m_pVM->DoString(("townCount = " + std::to_string(level.towns)).c_str());
    MakeLevel();
    EXPECT_EQ(Create({"houses", "enemies"}), level.progress) << level.towns;
    // The towns' table is dropped once they are made.
    lua_getglobal(m_pVM->m_pState, "Town");
    EXPECT_TRUE(lua_isnil(m_pVM->m_pState, -1));
    lua_pop(m_pVM->m_pState, 1);
    EXPECT_NE(m_pLevel->m_pTowns, nullptr);
    // One unit list for the towns and the armies, owned by the level without "icons".
    ASSERT_NE(m_pLevel->m_pUnitList, nullptr);
    EXPECT_EQ(m_pLevel->m_pUnitList->m_pCollector, static_cast<CCollector*>(m_pLevel.get()));
  }
}

// The continent: owned by the level, the collision grid over its terrain, the shadow cells,
// the static object manager added after the towns with its cells finished, and the sun and
// the continent among the reflections.
TEST_F(WorldLevelCreateTest, ContinentWithGridAndStaticObjects) {
  EXPECT_EQ(Create({"sun", "continent", "houses"}), 16);
  ASSERT_NE(m_pLevel->m_pContinent, nullptr);
  EXPECT_EQ(m_pLevel->m_pContinent->m_pCollector, static_cast<CCollector*>(m_pLevel.get()));
  const auto* collisions = CSingleton<NCollisionDetection::CollisionManager>::m_instance;
  ASSERT_NE(collisions, nullptr);
  EXPECT_TRUE(collisions->IsInitialised());
  EXPECT_NE(m_pLevel->m_pShadowManager->GetCells()->GetSize(), 0);
  ASSERT_NE(m_pLevel->m_pStaticObjects, nullptr);
  EXPECT_EQ(CountInLevel<StaticObjectManager>(), 1);
  EXPECT_TRUE(m_pLevel->m_pStaticObjects->m_bOwned);
  EXPECT_FALSE(m_pLevel->m_pStaticObjects->GetCells().HasGrid());
  EXPECT_EQ(m_pLevel->m_pForest, nullptr);
  const std::list<CReflRenderObject*> reflections = {CSingleton<CSun>::m_instance, m_pLevel->m_pContinent};
  EXPECT_EQ(m_pLevel->m_Reflection, reflections);
}

// "grass" listed twice: the second finds node grass and adds nothing; the butterflies come
// once. The options screen's Grass switch off disables what was made.
TEST_F(WorldLevelCreateTest, GrassOnceAndItsSwitch) {
  CSingleton<CReadCfg>::Instance()->m_Grass.m_Grasses = {
      {"NodeGrass1", "NodeGrass1.dds", "NodeGrass", 10, 0, "Continent1GrassColor.bmp", 0.6f}};
  m_pVM->DoString("GUIScene = {Options = {Param = {Grass = false}}}");
  EXPECT_EQ(Create({"grass", "grass"}), 16);
  ASSERT_EQ(m_pLevel->m_Grass.size(), 1u);
  EXPECT_EQ(CountInLevel<CGrass>(), 1);
  EXPECT_EQ(CountInLevel<CButterflyManger>(), 1);
  EXPECT_FALSE(m_pLevel->m_Grass[0]->m_bEnabled);
  ASSERT_NE(m_pLevel->m_pButterflies, nullptr);
  EXPECT_FALSE(m_pLevel->m_pButterflies->IsEnabled());
  KillSingleton<CGrassMap>();
}

// Without "continent" there is no collision grid, no static object manager and no forest,
// even with "houses", "forest" and "trees" listed; "npc" and unknown names make nothing.
TEST_F(WorldLevelCreateTest, NoContinentNoGridManagerOrForest) {
  EXPECT_EQ(Create({"forest", "trees", "houses", "npc", "castles"}), 16);
  EXPECT_EQ(m_pLevel->m_pStaticObjects, nullptr);
  EXPECT_EQ(m_pLevel->m_pForest, nullptr);
  EXPECT_EQ(m_pLevel->m_pContinent, nullptr);
  const auto* collisions = CSingleton<NCollisionDetection::CollisionManager>::m_instance;
  EXPECT_TRUE(collisions == nullptr || !collisions->IsInitialised());
  EXPECT_EQ(CountInLevel<StaticObjectManager>(), 0);
}

// Flares need a sun listed before them; the second general list joins the level either way.
TEST_F(WorldLevelCreateTest, FlaresFollowTheSun) {
  const struct {
    std::vector<std::string> kinds;
    int flares;
  } cases[] = {{{"flares"}, 0}, {{"flares", "sun"}, 0}, {{"sun", "flares"}, 1}};
  for (const auto& c : cases) {
    TearDown();
    m_pVM->DoFile("worldlevel");
    MakeLevel();
    m_pLevel->m_pSecondGeneralList = m_pSecondList.get();
    Create(c.kinds);
    EXPECT_EQ(CountInLevel<CFlares>(), c.flares) << c.kinds.front();
    EXPECT_EQ(m_pSecondList->m_pCollector, static_cast<CCollector*>(m_pLevel.get()));
    EXPECT_FALSE(m_pSecondList->m_bOwned);
  }
}

// "enemies" runs the armies' script, with the shared unit list made for them, and advances
// by 3; "objects" by 1 (no records); the total is topped up to 16.
TEST_F(WorldLevelCreateTest, EnemiesRunTheArmiesScript) {
  EXPECT_EQ(Create({"objects", "enemies"}), 16);
  EXPECT_EQ(GlobalNumber("armiesMade"), 1.0f);
  ASSERT_NE(m_pLevel->m_pUnitList, nullptr);
  EXPECT_EQ(m_pLevel->m_pUnitList->m_pCollector, static_cast<CCollector*>(m_pLevel.get()));
}

// A continent without a water record stops the creation with an error that names it.
TEST_F(WorldLevelCreateTest, WaterNeedsTheContinentsRecord) {
  g_nCfgContinent = 2;
  CReadCfg* config = CSingleton<CReadCfg>::Instance();
  config->m_Water.m_Waters.resize(1);
  config->m_Classes.m_Names = {"water"};
  LoadWorldLevel loading(0);
  try {
    m_pLevel->CreateObjects(loading, Warrior);
    FAIL() << "no error";
  } catch (const CGameException& error) {
    EXPECT_NE(std::string(error.what()).find("Continent2"), std::string::npos) << error.what();
  }
  EXPECT_EQ(m_pLevel->m_pWater, nullptr);
}

// The options screen's switches reach the level's objects once they are made: Shadow the
// static shadows, Shadow_Units the unit shadows, Reflection the water's reflection pass.
TEST_F(WorldLevelCreateTest, OptionsSwitchTheShadowsAndTheWatersReflection) {
  CReadCfg* config = CSingleton<CReadCfg>::Instance();
  config->m_Water.m_Waters.resize(1);
  config->m_Water.m_Waters[0].m_sName = "Water";
  config->m_Water.m_Waters[0].m_nReflectionSize = 64;
  m_pVM->DoString("GUIScene = {Options = {Param = {Shadow = true, Shadow_Units = false, Reflection = false}}}");
  Create({"water"});
  ASSERT_NE(m_pLevel->m_pWater, nullptr);
  EXPECT_FALSE(m_pLevel->m_pWater->IsReflectionOn());
  EXPECT_TRUE(m_pLevel->m_pShadowManager->AreStaticShadowsOn());
  EXPECT_FALSE(m_pLevel->m_pShadowManager->AreUnitShadowsOn());
  // A table without the switches leaves them as they are.
  m_pVM->DoString("GUIScene = {Options = {Param = {Shadow = false}}}");
  Create({});
  EXPECT_FALSE(m_pLevel->m_pWater->IsReflectionOn());
  EXPECT_FALSE(m_pLevel->m_pShadowManager->AreStaticShadowsOn());
  EXPECT_FALSE(m_pLevel->m_pShadowManager->AreUnitShadowsOn());
}

// Heads-up icons from the icon records but the last two: placed and sized by the record,
// clicks to entries 1 and 5, over 6, out 7; kept by an alpha control manager of the level.
TEST_F(WorldLevelCreateTest, HudIconsFromTheRecords) {
  std::vector<ST_CFG_NAMED4>& records = CSingleton<CReadCfg>::Instance()->m_Icons.m_Icons;
  for (const char* name : {"army.tga", "map.tga", "spare1.tga", "spare2.tga"}) records.push_back({name, {10, 20, 30, 40}});
  records[1].m_fValues[0] = 50;
  CReadCursorDat::Instance()->Read();
  m_pLevel->CreateHudIcons();
  EXPECT_EQ(CountInLevel<CAlphaControlManager>(), 1);
  std::vector<CIcon*> icons;
  for (CUpdateObject* object : m_pLevel->GetObjects())
    if (auto* icon = dynamic_cast<CIcon*>(object)) icons.push_back(icon);
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(icons[0]->m_nClickId, 1);
  EXPECT_EQ(icons[1]->m_nClickId, 5);
  for (CIcon* icon : icons) {
    EXPECT_EQ(icon->m_nEnterId, 6);
    EXPECT_EQ(icon->m_nLeaveId, 7);
  }
  EXPECT_FLOAT_EQ(icons[1]->GetPositionX(), 50.0f);
  EXPECT_TRUE(icons[0]->HitTest(25.0f, 45.0f));
  EXPECT_FALSE(icons[0]->HitTest(45.0f, 45.0f));
}

// The appearance plays only for a new game of the warrior whose list starts with
// "showbeginhero".
TEST(WorldLevelHeroAppearance, OnlyNewWarriorGamesThatAskForIt) {
  const std::vector<std::string> asks = {"showbeginhero", "sky"}, later = {"sky", "showbeginhero"}, none;
  const struct {
    const std::vector<std::string>* kinds;
    E_HERO_TYPE type;
    bool newGame, appears;
  } cases[] = {{&asks, Warrior, true, true},  {&asks, Mage, true, false},  {&asks, Valkyr, true, false},
               {&asks, Warrior, false, false}, {&later, Warrior, true, false}, {&none, Warrior, true, false}};
  for (const auto& c : cases)
    EXPECT_EQ(CWorldLevel::WantsHeroAppearance(*c.kinds, c.type, c.newGame), c.appears) << c.type << c.newGame;
}
