// Towns and houses in game mode: houses made from a town's table in order, empty lists,
// scenery handed to the static object manager in world space, contents placed by a turned
// house, scaling handed down to the children, the marker colours, the box of an empty town and
// the hero's hold on a town's outline ending with the town.
#include "world/Town.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/CollisionManager.h"
#include "render/DrawableBBox.h"
#include "render/StaticObjectManager.h"
#include "script/Table.h"
#include "tests/world/TownTestEnv.h"
#include "world/GizmoContourObject.h"
#include "world/Hero.h"
#include "world/House.h"

namespace {

// A content of a house as the create operations make them: a bare object with the house as parent.
class CTownTestContent : public ScriptableRenderObject3D {
 public:
  // Passing the house as parent doesn't put the content into the house's child list. A test that
  // needs it there calls AddChild itself, as the scaling test does. The dirty flag is set because
  // the position is written straight to the field.
  CTownTestContent(House* house, const D3DXVECTOR3& at) : ScriptableRenderObject3D("content", nullptr, house) {
    m_vPosition = at;
    m_bPositionDirty = true;
  }
  void Render() override {}
};

class TownTest : public testing::Test {
 protected:
  // Each call overwrites the Lua global t, and the town is built from that global at once. The
  // argument must therefore be a complete table constructor, such as "{Houses = {Barn = {}}}".
  std::unique_ptr<Town> MakeTown(const std::string& lua) {
    m_Env.m_Lua.Run(("t = " + lua).c_str());
    return std::make_unique<Town>("Riverford", nScript::Table("t"));
  }
  // Gives null both for a town without children and for a first child that is no House, so callers
  // assert on the result before using it. The pointer is borrowed and ends with the town.
  static House* FirstHouse(Town& town) {
    return town.GetChildren().empty() ? nullptr : dynamic_cast<House*>(town.GetChildren().front());
  }

  // As a fixture member this outlives the locals of a test body, so the ground, the Lua state and
  // the cleared world context are still there while a test's town is destroyed.
  CTownTestEnv m_Env;
};

TEST_F(TownTest, HousesComeInTableOrderAndEmptyListsMakeNothing) {
  auto town = MakeTown("{Pos = {100, 0, 50}, Rot = 30, Houses = {Mill = {Pos = {1, 0, 2}}}}");
  ASSERT_EQ(town->GetChildren().size(), 1u);
  House* mill = FirstHouse(*town);
  ASSERT_NE(mill, nullptr);
  EXPECT_EQ(mill->GetName(), "Mill");
  EXPECT_EQ(mill->GetTownName(), "Riverford");
  EXPECT_EQ(mill->GetParent(), town.get());
  EXPECT_TRUE(mill->GetChildren().empty());
  EXPECT_EQ(town->m_vPosition, D3DXVECTOR3(100, 0, 50));
  // The single Rot number of the table becomes the turn about the vertical axis, kept in degrees.
  EXPECT_FLOAT_EQ(town->m_vRotation.y, 30.0f);
  // Game mode: no tie to Lua is left.
  EXPECT_FALSE(ScriptableRenderObject3D::IsBound(town->m_EditorTable));
  EXPECT_FALSE(ScriptableRenderObject3D::IsBound(mill->m_PositionTable));
}

TEST_F(TownTest, AnEmptyTownHasTheSmallBoxAroundIt) {
  auto town = MakeTown("{Pos = {0, 0, 0}}");
  const D3DXVECTOR3* corners = town->GetEditorBox()->GetLocalCorners();
  // Corner 0 is the minimum and corner 7 the maximum. The box reaches 8 units to each side in x
  // and z, but stands on the ground and only rises in y.
  EXPECT_EQ(corners[0], D3DXVECTOR3(-8, 0, -8));
  EXPECT_EQ(corners[7], D3DXVECTOR3(8, 8, 8));
  EXPECT_EQ(town->GetEditorBox()->GetKind(), DrawableBBox::EOT_TOWN);
}

TEST_F(TownTest, ATurnedHousePlacesItsContentsInWorldSpace) {
  auto town = MakeTown("{Pos = {0, 0, 0}, Houses = {Inn = {Pos = {5, 0, 0}, Rot = 90}}}");
  House* inn = FirstHouse(*town);
  ASSERT_NE(inn, nullptr);
  // The content stays owned by the test. PlaceInWorld must leave it without a parent and out of
  // the child list, otherwise the house would keep a link to an object it doesn't own.
  auto content = std::make_unique<CTownTestContent>(inn, D3DXVECTOR3(10, 0, 0));
  inn->PlaceInWorld(content.get());
  // The quarter turn takes the local (10, 0, 0) to (0, 0, -10), and the house's own (5, 0, 0) then
  // gives (5, 0, -10). The tolerance is there because the sine and cosine of 90 degrees are not
  // exact in floats.
  EXPECT_NEAR(content->m_vPosition.x, 5.0f, 1e-3f);
  EXPECT_NEAR(content->m_vPosition.z, -10.0f, 1e-3f);
  EXPECT_FLOAT_EQ(content->m_vRotation.y, 90.0f);
  EXPECT_EQ(content->GetParent(), nullptr);
  EXPECT_TRUE(inn->GetChildren().empty());
}

TEST_F(TownTest, SceneryGoesToTheStaticObjectsInWorldSpace) {
  StaticObjectManager manager;
  House::ST_WORLD_CONTEXT context;
  context.m_pStaticObjects = &manager;
  // The context has to be set before MakeTown, because the houses hand their scenery over while
  // the town is being built.
  House::SetWorldContext(context);
  const std::string body = m_Env.Model("townbody", {TownBodyNode("Body", 4)});
  auto town = MakeTown("{Pos = {100, 0, 0}, Houses = {Smithy = {Pos = {10, 0, 0}, Objs = {{'" + body +
                       "', nil, {1, 0, 2}}, {'" + body + "', nil, {3, 0, 0}}}}}}");
  House* smithy = FirstHouse(*town);
  ASSERT_NE(smithy, nullptr);
  EXPECT_TRUE(smithy->GetChildren().empty());
  ASSERT_EQ(manager.GetCells().GetAllObjects().size(), 2u);
  auto* first = dynamic_cast<GizmoContourObject*>(manager.GetCells().GetAllObjects().front());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetParent(), nullptr);
  EXPECT_EQ(first->GetName(), "Smithy");
  EXPECT_EQ(first->GetTownName(), "Riverford");
  // Town, house and entry offsets add up, as nothing here is turned: x = 100 + 10 + 1 = 111 and z
  // = 0 + 0 + 2 = 2.
  EXPECT_EQ(first->m_vPosition, D3DXVECTOR3(111, 0, 2));
  // The town goes first: the scenery lives on with the manager.
  town.reset();
  EXPECT_EQ(manager.GetCells().GetAllObjects().size(), 2u);
}

TEST_F(TownTest, ScalingAHouseScalesItsChildrenAndNotItself) {
  auto town = MakeTown("{Houses = {Barn = {}}}");
  House* barn = FirstHouse(*town);
  ASSERT_NE(barn, nullptr);
  auto* content = new CTownTestContent(barn, D3DXVECTOR3(1, 2, 3));
  barn->AddChild(content);
  // Three different factors show which one is used. Only x counts, so (1, 2, 3) becomes (2, 4, 6)
  // and the child's scale is 2 on all axes, not (2, 5, 7).
  barn->m_vScale = D3DXVECTOR3(2, 5, 7);
  barn->m_bScaleDirty = true;
  barn->UpdateTransform();
  EXPECT_EQ(content->m_vPosition, D3DXVECTOR3(2, 4, 6));
  EXPECT_EQ(content->m_vScale, D3DXVECTOR3(2, 2, 2));
  EXPECT_TRUE(content->m_bPositionDirty && content->m_bScaleDirty);
  // The house's scale returns to 1 once it has been handed down, so the factor is held by the
  // children alone.
  EXPECT_EQ(barn->m_vScale, D3DXVECTOR3(1, 1, 1));
}

TEST_F(TownTest, ADeletedTownLeavesTheHeroOutsideAnyTown) {
  const std::vector<std::pair<float, float>> square{{-10, -10}, {-10, 10}, {10, 10}, {10, -10}};
  const std::string contour = m_Env.Model("wall", {TownOutlineNode("Contour", square)});
  // The town's table names only the first model, so the name returned for this second one is not
  // needed.
  m_Env.Model("wallCollision", {TownOutlineNode("Contour", square)});
  // The town's walls join a ready collision grid and leave it with the town.
  NCollisionDetection::CollisionManager* collisions = NCollisionDetection::CollisionManager::Instance();
  collisions->Init(1000.0f, -1000.0f, 2000.0f, 2000.0f, 200, 200, 0);
  // The collision manager is a singleton that may already hold objects, so the checks below
  // compare with this count instead of with fixed numbers.
  const std::size_t objects = collisions->Objects().size();
  CHero hero("Warrior");
  hero.m_vPosition = D3DXVECTOR3(1.0f, 0.0f, 1.0f);
  auto town = MakeTown("{Pos = {0, 0, 0}, Contour = '" + contour + "'}");
  ASSERT_TRUE(hero.CheckInTown());
  EXPECT_EQ(hero.GetTownName(), "Riverford");
  EXPECT_EQ(collisions->Objects().size(), objects + 1);
  town.reset();
  // The check has to run again after the town is gone. The hero, declared before the town, lives
  // through its deletion, and a kept pointer to the outline would dangle here.
  EXPECT_FALSE(hero.CheckInTown()) << "the deleted town's outline still holds the hero";
  EXPECT_EQ(hero.GetTownName(), "");
  EXPECT_EQ(collisions->Objects().size(), objects) << "the deleted town's walls still stop the hero";
}

TEST_F(TownTest, MarkerColoursKeepEightBitsOfEachTruncatedPart) {
  // The first part lands in the highest of the three bytes. In the second case 257 keeps its low
  // eight bits, 01, -1 gives FF and 3.9 is cut to 3, hence 0x01FF03. Missing parts count as 0, and
  // so does 1e30, which no int can hold and whose plain cast C++ leaves undefined.
  const struct {
    const char* m_sColour;
    unsigned m_nValue;
  } cases[] = {{"{255, 128, 0}", 0xFF8000u}, {"{257, -1, 3.9}", 0x01FF03u}, {"{}", 0u}, {"{1e30, 0, 1}", 0x000001u}};
  for (const auto& c : cases) {
    m_Env.m_Lua.Run((std::string("c = ") + c.m_sColour).c_str());
    EXPECT_EQ(TownObject::MarkerColour(nScript::Table("c")), c.m_nValue) << c.m_sColour;
  }
}

}  // namespace
