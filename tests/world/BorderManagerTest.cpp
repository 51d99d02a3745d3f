// The border manager on the offscreen device: borders from the nodes of "Continent1Borders"
// with the castles of the configuration, the scripts' Border table, the border the hero
// stands in frame by frame, and the refusals (a second manager, a border without castle).
#include "world/BorderManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/FileSystemArchive.h"
#include "core/UsualCollector.h"
#include "mesh/MO3DManager.h"
#include "script/ReadCfg.h"
#include "tests/mesh/FigureShadowProbe.h"
#include "tests/support/ContentFile.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/world/ModelBytes.h"
#include "world/Border.h"
#include "world/Castle.h"
#include "world/Hero.h"
#include "world/StandardBorder.h"

namespace {

// A border node: the ring of squares x0..x1, z0..z1 in the ground plane.
nGdlTest::ST_GDL_NODE_DESC BorderRingNode(const std::string& name, float x0, float z0, float x1, float z1) {
  // Takes a ready quad and overwrites its four positions, so the corner order here sets the point
  // indices of the border. For North (0, 10, 10, 20) they are 0 = (0, 10), 1 = (10, 10), 2 = (10,
  // 20), 3 = (0, 20); the expected banners and status texts below rely on this order.
  nGdlTest::ST_GDL_NODE_DESC node = nGdlTest::StaticQuad(name, 0, 0, 1, 1);
  const float ring[4][2] = {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
  for (int i = 0; i < 4; ++i) {
    node.m_Vertices[i].m_Position[0] = ring[i][0];
    node.m_Vertices[i].m_Position[1] = 0;
    node.m_Vertices[i].m_Position[2] = ring[i][1];
  }
  return node;
}

// The second position is copied from the first and then moved by -3 in z, so North at (5, 15) gets
// (5, 12). The texts name the castle and castlegate models that the suite puts in the archive.
ST_CFG_CASTLE BorderCastleRecord(const std::string& name, float x, float z) {
  ST_CFG_CASTLE castle;
  castle.m_sName = name;
  castle.m_sFirstText = "castle";
  castle.m_FirstPos.m_fX = x;
  castle.m_FirstPos.m_fZ = z;
  castle.m_FirstPos.m_bNoHeight = true;
  castle.m_sTexts[0] = "castle";
  castle.m_sTexts[1] = "castlegate";
  castle.m_SecondPos = castle.m_FirstPos;
  castle.m_SecondPos.m_fZ -= 3;
  castle.m_sSecondTexts[0] = "castle";
  return castle;
}

class BorderManagerTest : public testing::Test {
 protected:
  // One device and archive for the suite: making a device is the slow part.
  static void SetUpTestSuite() {
    s_pEnv = std::make_unique<CRenderTestEnv>(32, 32);
    // Without a device nothing is mounted; the REQUIRE_DEVICE check in SetUp then meets the
    // unready environment in each test.
    if (!s_pEnv->Ready()) return;
    s_pEnv->Add("castle.fx", TEXTURE_ONLY_EFFECT)
        .Add("castle.gdl", WorldModelBytes({nGdlTest::StaticQuad("keep", -1, 0, 1, 2)}))
        .Add("castlegate.gdl", WorldModelBytes({nGdlTest::StaticQuad("gate", -1, 0, 1, 1)}))
        .Add("objects.fx", TEXTURE_ONLY_EFFECT)
        .Add("unitsshadow.fx", ContentFile("unitsShadow.fx"))
        .Add("unittoshadow.fx", ContentFile("unitToShadow.fx"))
        .Add("standardborder.gdl", WorldModelBytes({nGdlTest::AnimatedQuad("flag", -1, 0, 1, 2, 0, {0, 0.1f},
                                                                           {{0, 0}, {1, 0}, {0, 0}})}))
        .Add("continent1borders.lua",
             "BorderScriptRan = true BorderStandartPoint = { North = { 0, 1, 3, 2, 3, 9, -5, -1 } }")
        .Add("continent1borders.gdl",
             WorldModelBytes({BorderRingNode("BorderNorth", 0, 10, 10, 20), BorderRingNode("BorderSouth", 0, 0, 10, 10)}));
    s_pEnv->Mount();
  }
  static void TearDownTestSuite() { s_pEnv.reset(); }

  void SetUp() override {
    REQUIRE_DEVICE(*s_pEnv);
    m_pScripts = std::make_unique<fs::FileSystemArchive>();
    CBorder::Register(m_pCollector.get());
    CReadCfg* cfg = CSingleton<CReadCfg>::Instance();
    // The keys are the node names without their "Border" prefix: node BorderNorth needs the castle
    // North.
    cfg->m_Castles.m_Castles["North"] = BorderCastleRecord("North", 5, 15);
    cfg->m_Castles.m_Castles["South"] = BorderCastleRecord("South", 5, 5);
    m_pHero = new CHero("Warrior", m_pCollector.get());
  }
  // googletest calls TearDown even when SetUp leaves early, which is why the collector is made in
  // its member initialiser and not in SetUp. Its objects are deleted before the configuration and
  // model singletons go.
  void TearDown() override {
    m_pCollector->DeleteOwnedObjects();
    KillSingleton<CReadCfg>();
    KillSingleton<CMO3DManager>();
    m_pScripts.reset();
  }

  static inline std::unique_ptr<CRenderTestEnv> s_pEnv;
  CScriptEnv m_Lua;
  std::unique_ptr<fs::FileSystemArchive> m_pScripts;
  // Declared after m_Lua, so it is destroyed before the Lua state.
  std::unique_ptr<CUsualCollector> m_pCollector = std::make_unique<CUsualCollector>();
  CHero* m_pHero = nullptr;
};

}  // namespace

TEST_F(BorderManagerTest, BuildsABorderPerNodeWithItsCastleAndFollowsTheHero) {
  auto* manager = new CBorderManager(m_pCollector.get());
  // The global is set by continent1borders.lua, so this shows that the constructor ran the script.
  EXPECT_EQ(m_Lua.Eval("tostring(BorderScriptRan)"), "true");
  ASSERT_EQ(manager->GetBorders().size(), 2u);
  EXPECT_EQ(manager->GetBorders()[0]->GetBorderName(), "North");
  EXPECT_EQ(manager->GetBorders()[1]->GetBorderName(), "South");
  int castles = 0;
  for (CUpdateObject* object : m_pCollector->GetObjects()) castles += dynamic_cast<CCastle*>(object) != nullptr;
  EXPECT_EQ(castles, 2);
  // Banners on North's points 0, 1 and 3, facing its castle; the reversed and outside
  // ranges place nothing.
  std::vector<CStandardBorder*> banners;
  for (CUpdateObject* object : m_pCollector->GetObjects()) {
    if (auto* banner = dynamic_cast<CStandardBorder*>(object)) banners.push_back(banner);
  }
  // The script's list is read as pairs of first and last point: 0..1 gives points 0 and 1, 3..2 is
  // reversed, 3..9 leaves only point 3 of a ring of four, and -5..-1 lies outside.
  ASSERT_EQ(banners.size(), 3u);
  // Each row is x, z and the yaw in degrees towards the castle at (5, 15), measured from +z
  // towards +x. From (0, 10) the way is (5, 5), so 45; from (10, 10) it is (-5, 5), so 315; from
  // (0, 20) it is (5, -5), so 135.
  const float expected[3][3] = {{0, 10, 45}, {10, 10, 315}, {0, 20, 135}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(banners[i]->m_vPosition.x, expected[i][0]);
    EXPECT_FLOAT_EQ(banners[i]->m_vPosition.z, expected[i][1]);
    EXPECT_NEAR(banners[i]->m_vRotation.y, expected[i][2], 1e-3f);
  }
  // The scripts reach the same borders by name; their directions look at their castles.
  EXPECT_EQ(m_Lua.Eval("table.concat(Border.South:GetMovePoints(0, 0, 1, 0), ' ')"), "0.70710676908493 0.70710676908493 0 0");

  // The number in the status is the index of the border's point nearest to the hero. (5, 15) is
  // equally far from all four points of North and gets 0; (9, 19) is next to (10, 20), point 2.
  // (9, 10) lies on the edge that both squares share, and North is expected there.
  const struct {
    float x, z;
    const char* border;
    const char* status;
  } walk[] = {{5, 15, "North", "Территория замка: North -> 0"}, {9, 19, "North", "Территория замка: North -> 2"},
              {9, 10, "North", "Территория замка: North -> 1"}, {9, 9, "South", "Территория замка: South -> 2"},
              {20, 5, "", "Территория замка: Вне границ"},       {1, 1, "South", "Территория замка: South -> 0"}};
  for (const auto& step : walk) {
    m_pHero->SetPosition({step.x, 0, step.z});
    // The hero is moved before this call, as the name and status checked next must show his new
    // place.
    manager->AfterFixedUpdates(1);
    EXPECT_EQ(manager->GetHeroBorderName(), step.border) << step.x << ", " << step.z;
    EXPECT_EQ(manager->GetStatusText(), step.status);
    // Both functions are called directly as C functions, so the stack is emptied first: the name
    // then lands at index 1 and the flag at index 2.
    lua_settop(m_Lua.L(), 0);
    CBorderManager::GetNameBorderHeroIn(m_Lua.L());
    CBorderManager::IsHeroAvoidBorders(m_Lua.L());
    EXPECT_STREQ(lua_tostring(m_Lua.L(), 1), step.border);
    // The flag must be true just when the name is empty, which in this walk happens at (20, 5).
    EXPECT_EQ(lua_toboolean(m_Lua.L(), 2), *step.border == '\0');
    EXPECT_EQ(m_Lua.Eval("tostring(Border.North:IsHeroIn())"), std::string(step.border) == "North" ? "true" : "false");
  }
  lua_settop(m_Lua.L(), 0);

  try {
    CBorderManager second(m_pCollector.get());
    ADD_FAILURE() << "a second manager was made";
  } catch (const CGameException& e) {
    // rfind from position 0 can match only at the start, so the message has to begin with this
    // text.
    EXPECT_EQ(std::string(e.what()).rfind("Нельзя создавать CBorderManager больше одного раза", 0), 0u) << e.what();
  }
  EXPECT_EQ(CBorderManager::Instance(), manager);
  delete manager;
  EXPECT_EQ(CBorderManager::Instance(), nullptr);
  // The script's table outlives the manager, but its border does not: the method must raise an
  // error for the dead self instead of using a deleted object. select(2, ...) picks the message
  // out of pcall's results.
  EXPECT_NE(m_Lua.Eval("select(2, pcall(Border.North.IsHeroIn, Border.North))")
                .find("В функцию [CBorder::IsHeroIn] передали self == 0"),
            std::string::npos);
}

TEST_F(BorderManagerTest, ABorderWithoutItsCastleIsRefused) {
  CSingleton<CReadCfg>::Instance()->m_Castles.m_Castles.erase("South");
  try {
    CBorderManager manager(m_pCollector.get());
    ADD_FAILURE() << "a border without castle was built";
  } catch (const CGameException& e) {
    EXPECT_NE(std::string(e.what()).find("\"South\""), std::string::npos) << e.what();
  }
  // No destructor runs for an object whose constructor throws, so the failing constructor itself
  // must leave no instance registered.
  EXPECT_EQ(CBorderManager::Instance(), nullptr);
  // The castles' two models and the banner stay; the border model is released.
  EXPECT_EQ(CSingleton<CMO3DManager>::Instance()->GetCount(), 3u);
}

// With unit shadows on, a border banner in view casts its shadow on the ground.
TEST_F(BorderManagerTest, ABannerInViewCastsItsShadow) {
  CStandardBorder banner;
  banner.m_vPosition = D3DXVECTOR3(30, 0, 40);
  // The position was written straight to the field, so the flag is set by hand before UpdateNow.
  banner.m_bPositionDirty = true;
  banner.UpdateNow();
  CFigureShadowProbe probe(*s_pEnv, 32, banner.m_vPosition);
  banner.Update(0.0f);
  // A banner out of view would make the shadow measurement below meaningless, so the test stops
  // here.
  ASSERT_TRUE(banner.IsVisible());
  EXPECT_GT(probe.Darkening([&banner] { banner.RenderShadow(); }, 0.25f, 2.0f), 30);
}
