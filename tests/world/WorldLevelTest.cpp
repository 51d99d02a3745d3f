// The world level's pieces that need no device: the hero's class by name, the heads-up
// layout by screen size, the callback table, the continent pick's ray test and the Lua class.
#include "world/WorldLevel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/script/ScriptTestEnv.h"
#include "tests/support/FakeWorldHost.h"

namespace {

ST_TERRAIN_VERTEX WorldLevelVertex(float x, float y, float z) {
  ST_TERRAIN_VERTEX v{};
  v.m_vPos[0] = x;
  v.m_vPos[1] = y;
  v.m_vPos[2] = z;
  return v;
}

// Two ground squares of one triangle each, facing up (seen from above), at heights 0 and 10,
// both under the point (0, *, 0).
struct ST_WORLD_LEVEL_GROUND {
  std::vector<ST_TERRAIN_VERTEX> vertices{WorldLevelVertex(-5, 0, -5), WorldLevelVertex(0, 0, 5),
                                          WorldLevelVertex(5, 0, -5), WorldLevelVertex(-5, 10, -5),
                                          WorldLevelVertex(0, 10, 5), WorldLevelVertex(5, 10, -5)};
  std::vector<ST_INDEX> low{{{0, 1, 2}}};
  std::vector<ST_INDEX> high{{{3, 4, 5}}};
  std::vector<ST_INDEX> both{{{0, 1, 2}}, {{3, 4, 5}}};
};

}  // namespace

TEST(WorldLevel, HeroClassNamesGiveTheirTypesAndAnythingElseTheWarrior) {
  const struct {
    const char* name;
    E_HERO_TYPE type;
  } cases[] = {{"Warrior", Warrior}, {"Mage", Mage}, {"Valkyr", Valkyr},
               {"", Warrior},        {"mage", Warrior}, {"Valkyrie", Warrior}};
  for (const auto& c : cases) EXPECT_EQ(CWorldLevel::HeroTypeOfName(c.name), c.type) << c.name;
  EXPECT_STREQ(CWorldLevel::HeroClassName(Mage), "Mage");
  EXPECT_STREQ(CWorldLevel::HeroClassName(static_cast<E_HERO_TYPE>(7)), "Warrior");
}

TEST(WorldLevel, TheLayoutFollowsTheScreenSizeAndAnUnknownSizeKeepsItsValue) {
  const struct {
    unsigned width, height;
    int current, layout;
  } cases[] = {{800, 600, 0, 0},   {1024, 768, 0, 1}, {1280, 960, 0, 2}, {1280, 1024, 0, 3},
               {1600, 1200, 0, 4}, {640, 480, 0, 0},  {1920, 1080, 2, 2}, {800, 1024, 4, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(CWorldLevel::LayoutOfScreen(c.width, c.height, c.current), c.layout) << c.width << " x " << c.height;
  }
}

TEST(WorldLevel, ThePickTakesTheNearestFrontFaceInFrontOfTheEye) {
  const ST_WORLD_LEVEL_GROUND ground;
  const D3DXVECTOR3 down(0, -1, 0);
  D3DXVECTOR3 out(99, 99, 99);
  // From above both: the higher one is nearer, whichever comes first in the mesh.
  ASSERT_TRUE(CWorldLevel::PickNearest(D3DXVECTOR3(0, 20, 0), down, ground.vertices, ground.both, out));
  EXPECT_FLOAT_EQ(out.y, 10.0f);
  // Between them: the higher one lies behind the eye and is no pick.
  ASSERT_TRUE(CWorldLevel::PickNearest(D3DXVECTOR3(0, 5, 0), down, ground.vertices, ground.both, out));
  EXPECT_FLOAT_EQ(out.y, 0.0f);
  out = D3DXVECTOR3(99, 99, 99);
  EXPECT_FALSE(CWorldLevel::PickNearest(D3DXVECTOR3(0, 5, 0), down, ground.vertices, ground.high, out));
  EXPECT_FLOAT_EQ(out.y, 99.0f) << "a failed pick leaves the point alone";
  // From below, the ground is seen from its back: no pick.
  EXPECT_FALSE(CWorldLevel::PickNearest(D3DXVECTOR3(0, -5, 0), D3DXVECTOR3(0, 1, 0), ground.vertices, ground.low, out));
  // Beside the triangles: no pick.
  EXPECT_FALSE(CWorldLevel::PickNearest(D3DXVECTOR3(50, 20, 0), down, ground.vertices, ground.both, out));
}

TEST(WorldLevel, APickSkipsFacesThatNameMissingVertices) {
  const ST_WORLD_LEVEL_GROUND ground;
  const std::vector<ST_INDEX> faces{{{0, 1, 60000}}, {{0, 1, 2}}};
  D3DXVECTOR3 out;
  ASSERT_TRUE(CWorldLevel::PickNearest(D3DXVECTOR3(0, 20, 0), D3DXVECTOR3(0, -1, 0), ground.vertices, faces, out));
  EXPECT_FLOAT_EQ(out.y, 0.0f);
}

TEST(WorldLevel, TheCallbackTableSetsTheCursorStatesAndLookupsFindTheirEntries) {
  CScriptEnv lua;
  lua_State* L = lua.L();
  lua_pushnil(L);
  nScript::TableGet args("test", 0, false);
  CWorldLevel level(args);
  const struct {
    int index;
    const char* state;
  } cursor[] = {{6, "Use"}, {10, "Default"}, {9, "Use"}, {13, "Default"}, {9, "Use"}, {7, "Default"}};
  for (const auto& c : cursor) {
    EXPECT_EQ(level.OnCallBack(c.index, nullptr), 0);
    EXPECT_EQ(level.GetCursorState(), c.state) << "entry " << c.index;
  }
  // Indices outside the table do nothing.
  level.OnCallBack(6, nullptr);
  for (int index : {-1, 14, 1000}) EXPECT_EQ(level.OnCallBack(index, nullptr), 0);
  EXPECT_EQ(level.GetCursorState(), "Use");
  // Without an object there is no information screen to open.
  level.OnCallBack(8, nullptr);
  EXPECT_EQ(level.GetNextSceneCode(), CWorldLevel::NS_NONE);

  const struct {
    const char* entry;
    int index;
  } lookups[] = {{"OnOpenSpellBook", 1}, {"OnMapIcon", 5}, {"CursorUse", 6}, {"OnInfo", 8},
                 {"CursorDefault", 10},  {"NpcCursor", 12}, {"OnSomethingElse", -1}, {"", -1}};
  for (const auto& c : lookups) EXPECT_EQ(CWorldLevel::CallBackIndex(c.entry), c.index) << c.entry;
  // A level made this way is not the engine's.
  EXPECT_EQ(CWorldLevel::s_pEngineLevel, nullptr);
}

TEST(WorldLevel, TheLuaClassMakesLevelsThatAreNotTheEngines) {
  CScriptEnv lua;
  CWorldLevel::RegisterLuaClass();
  // The openers load their screens (content the bare state lacks): here they only have to be there.
  lua.Run("w = GUISceneClassWorld:new() openers = 0 "
          "for _, m in ipairs({'OnOpenSpellBook', 'OnNotes', 'OnArmyIcon', 'OnInventoryIcon', 'OnMapIcon'}) do "
          "  if type(w[m]) == 'function' then openers = openers + 1 end end");
  EXPECT_EQ(lua.Eval("tostring(openers)"), "5");
  EXPECT_EQ(CWorldLevel::s_pEngineLevel, nullptr);
  EXPECT_EQ(CWorldLevel::GetCurrent(), nullptr);
  lua.Run("w:delete()");
  EXPECT_EQ(lua.Eval("tostring((pcall(function() w:OnNotes() end)))"), "false") << "a deleted level is refused";
}

TEST(WorldLevel, OnlyTheEnginesLevelTakesTheScreensBuiltInCodeWithIt) {
  CScriptEnv lua;
  CFakeWorldHost host;
  CWorldLevel::RegisterLuaClass();
  lua.Run("w = GUISceneClassWorld:new() w:delete()");
  EXPECT_EQ(host.m_nCodeScenesDeleted, 0);
  auto level = std::make_unique<CWorldLevel>();
  EXPECT_EQ(host.m_nCodeScenesDeleted, 0);
  level.reset();
  EXPECT_EQ(host.m_nCodeScenesDeleted, 1);
}
