// Castle borders: the inside test on the boundary, paths along the border, the nearest
// point, and the scripts' face of a border (empty borders, hostile arguments, a border
// deleted under its table).
#include "world/Border.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/UsualCollector.h"
#include "render/RenderObject3D.h"
#include "script/LuaClass.h"
#include "tests/script/ScriptTestEnv.h"

namespace {

// A placed world object as scripts hold one.
class CBorderTestObject : public CRenderObject3D, public nScript::iScriptable {
 public:
  using LuaBase = void;
  static const ST_LUA_METHOD<CBorderTestObject>* LuaMethods() {
    static const ST_LUA_METHOD<CBorderTestObject> methods[] = {{nullptr, nullptr}};
    return methods;
  }
  void Render() override {}
  void Push() override { CLuaClass<CBorderTestObject>::Push(this); }
};

// A square 0..10 around the castle at (5, 5), counter-clockwise seen from above.
const std::vector<D3DXVECTOR2> BORDER_SQUARE = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

class BorderTest : public testing::Test {
 protected:
  void SetUp() override { CBorder::Register(&m_Collector); }
  void TearDown() override { m_Collector.DeleteOwnedObjects(); }

  // A script-made border with the given points; its table is the global b.
  CBorder* MakeBorder(const std::vector<D3DXVECTOR2>& points, const D3DXVECTOR2& castle = {5, 5}) {
    m_Lua.Run("b = CBorder()");
    lua_getglobal(m_Lua.L(), "b");
    CBorder* border = CBorder::FromTable(m_Lua.L(), -1);
    lua_pop(m_Lua.L(), 1);
    if (border != nullptr) border->SetPoints(points, castle);
    return border;
  }
  // The message of the error the chunk raises under pcall ("" when none).
  std::string ErrorOf(const std::string& code) {
    return m_Lua.Eval("select(2, pcall(function() " + code + " end)) or ''");
  }

  CScriptEnv m_Lua;
  std::unique_ptr<CUsualCollector> m_pCollector = std::make_unique<CUsualCollector>();
  CUsualCollector& m_Collector = *m_pCollector;
};

}  // namespace

TEST_F(BorderTest, PointsOnTheBoundaryCountAsInside) {
  CBorder* border = MakeBorder(BORDER_SQUARE);
  ASSERT_NE(border, nullptr);
  const struct {
    float x, z;
    bool inside;
  } cases[] = {
      {5, 5, true},     {0, 0, true},    {10, 0, true},     {10, 10, true},   {0, 10, true},  // centre, vertices
      {5, 0, true},     {10, 5, true},   {5, 10, true},     {0, 5, true},                     // on the edges
      {-1, 5, false},   {11, 5, false},  {5, -0.5f, false}, {5, 10.5f, false},                // outside
      {-5, 0, false},   {15, 10, false},                                                      // on an edge's line
      {9.9f, 9.9f, true},
  };
  for (const auto& c : cases) EXPECT_EQ(border->IsPointIn(c.x, c.z), c.inside) << c.x << ", " << c.z;
  // The same ring walked the other way round.
  const std::vector<D3DXVECTOR2> reversed(BORDER_SQUARE.rbegin(), BORDER_SQUARE.rend());
  border->SetPoints(reversed, {5, 5});
  for (const auto& c : cases) EXPECT_EQ(border->IsPointIn(c.x, c.z), c.inside) << "reversed " << c.x << ", " << c.z;
}

TEST_F(BorderTest, MovePointsGoOutOneWayAndBackTheOtherWhicheverEndComesFirst) {
  ASSERT_NE(MakeBorder(BORDER_SQUARE, {5, 0}), nullptr);
  // Point 1 (10, 0) looks west to the castle, points 2 and 3 look at it diagonally.
  const std::string forward = m_Lua.Eval("table.concat(b:GetMovePoints(1, 3, 2, -1), ' ')");
  EXPECT_EQ(forward, m_Lua.Eval("table.concat(b:GetMovePoints(3, 1, 2, -1), ' ')"));
  m_Lua.Run("t = b:GetMovePoints(3, 1, 2, -1)");
  ASSERT_EQ(m_Lua.Eval("#t"), "12");
  const float s = 1.0f / std::sqrt(5.0f);  // the diagonal directions (-/+1, -2) / sqrt(5)
  const float expected[12] = {8, 0,                       // point 1 pushed out by 2
                              10 - 2 * s, 10 - 4 * s,     // point 2
                              0 + 2 * s, 10 - 4 * s,      // point 3
                              0 - s, 10 + 2 * s,          // point 3 pushed back by -1
                              10 + s, 10 + 2 * s,         // point 2
                              11, 0};                     // point 1
  for (int i = 0; i < 12; ++i) {
    EXPECT_NEAR(std::stof(m_Lua.Eval("t[" + std::to_string(i + 1) + "]")), expected[i], 1e-5f) << i;
  }
  // One point alone: out and back.
  EXPECT_EQ(m_Lua.Eval("table.concat(b:GetMovePoints(1, 1, 1, 0), ' ')"), "9 0 10 0");
}

TEST_F(BorderTest, NearestPointTiesGoToTheLowerIndex) {
  CBorder* border = MakeBorder(BORDER_SQUARE);
  ASSERT_NE(border, nullptr);
  const struct {
    float x, z;
    int index;
  } cases[] = {{5, 5, 0}, {5, -3, 0}, {10, 5, 1}, {5, 10, 2}, {9, 9, 2}, {-1, 11, 3}};
  for (const auto& c : cases) EXPECT_EQ(border->FindNearestPoint(c.x, c.z), c.index) << c.x << ", " << c.z;

  CBorderTestObject object;
  CLuaClass<CBorderTestObject>::RegisterObject("obj", &object);
  object.SetPosition({10, 3, 5});
  EXPECT_EQ(m_Lua.Eval("b:FindNearPoint({[0] = obj})"), "1");
  object.SetPosition({0, 3, 6});
  EXPECT_EQ(m_Lua.Eval("b:FindNearPoint({[0] = obj})"), "3");
}

TEST_F(BorderTest, FrameAtAPointPlacesUnitsAlongTheBorderOrTowardsTheCastle) {
  ASSERT_NE(MakeBorder(BORDER_SQUARE), nullptr);
  // Before any frame: the offset itself.
  EXPECT_EQ(m_Lua.Eval("table.concat({b:CalcUnitPos(1, 2)}, ' ')"), "1 2");
  // From point 0 to point 1 (along +x): the frame is turned by 90 degrees.
  m_Lua.Run("b:CalcVectorPosToNext(0) x, z = b:CalcUnitPos(0, 3)");
  EXPECT_NEAR(std::stof(m_Lua.Eval("x")), 3.0f, 1e-5f);
  EXPECT_NEAR(std::stof(m_Lua.Eval("z")), 0.0f, 1e-5f);
  // From point 1 (10, 0) towards the castle (5, 5): (0, d) runs along that diagonal.
  m_Lua.Run("b:CalcVectorPosToCastle(1) x, z = b:CalcUnitPos(0, math.sqrt(2))");
  EXPECT_NEAR(std::stof(m_Lua.Eval("x")), 9.0f, 1e-5f);
  EXPECT_NEAR(std::stof(m_Lua.Eval("z")), 1.0f, 1e-5f);
}

TEST_F(BorderTest, ABorderMadeByTheScriptsAloneHasNoPoints) {
  m_Lua.Run("b = CBorder()");
  EXPECT_EQ(m_Lua.Eval("tostring(b:IsHeroIn())"), "false");
  EXPECT_EQ(m_Lua.Eval("table.concat({b:CalcUnitPos(4, 5)}, ' ')"), "4 5");
  EXPECT_NE(ErrorOf("b:GetMovePoints(0, 0, 1, 1)").find("CBorder::GetMovePoints"), std::string::npos);
  EXPECT_NE(ErrorOf("b:CalcVectorPosToCastle(0)").find("CBorder::CalcVectorPosToCastle"), std::string::npos);
  CBorderTestObject object;
  CLuaClass<CBorderTestObject>::RegisterObject("obj", &object);
  EXPECT_NE(ErrorOf("b:FindNearPoint({[0] = obj})").find("CBorder::FindNearPoint"), std::string::npos);
  EXPECT_EQ(m_Collector.GetCount(), 1u);
}

TEST_F(BorderTest, HostileArgumentsRaiseErrorsNamingTheMethod) {
  ASSERT_NE(MakeBorder(BORDER_SQUARE), nullptr);
  CBorderTestObject object;
  CLuaClass<CBorderTestObject>::RegisterObject("obj", &object);
  const struct {
    const char* call;
    const char* message;
  } cases[] = {
      {"b:GetMovePoints(0, 1, 2)", "В CBorder::GetMovePoints передали не правильные аргументы"},
      {"b:GetMovePoints(0, 1, 2, 3, 4)", "В CBorder::GetMovePoints передали не правильные аргументы"},
      {"b:CalcVectorPosToNext()", "В CBorder::CalcVectorPos передали не правильные аргументы"},
      {"b:CalcVectorPosToCastle(1, 2)", "В CBorder::CalcVectorPos передали не правильные аргументы"},
      {"b:CalcUnitPos(1)", "В CBorder::CalcUnitPos передали не правильные аргументы"},
      {"b:FindNearPoint()", "В CBorder::FindNearPoint передали не правильные аргументы"},
      {"b:GetMovePoints(0, 4, 1, 1)", "CBorder::GetMovePoints передали индекс точки вне границы"},
      {"b:GetMovePoints(-1, 2, 1, 1)", "CBorder::GetMovePoints передали индекс точки вне границы"},
      {"b:GetMovePoints(0/0, 2, 1, 1)", "CBorder::GetMovePoints передали индекс точки вне границы"},
      {"b:GetMovePoints(1e300, 2, 1, 1)", "CBorder::GetMovePoints передали индекс точки вне границы"},
      {"b:GetMovePoints('x', 2, 1, 1)", "CBorder::GetMovePoints передали индекс точки вне границы"},
      {"b:CalcVectorPosToNext(3)", "CBorder::CalcVectorPosToNext передали индекс точки вне границы"},
      {"b:CalcVectorPosToCastle(4)", "CBorder::CalcVectorPosToCastle передали индекс точки вне границы"},
      {"b:FindNearPoint(obj)", "CBorder::FindNearPoint передали не объект мира"},
      {"b:FindNearPoint({[0] = b[0]})", "CBorder::FindNearPoint передали не объект мира"},
      {"b.IsHeroIn({})", "[CBorder::IsHeroIn] передали self == 0"},
      {"b.GetMovePoints({[0] = obj}, 0, 1, 1, 1)", "[CBorder::GetMovePoints] передали self == 0"},
  };
  for (const auto& c : cases) EXPECT_NE(ErrorOf(c.call).find(c.message), std::string::npos) << c.call;
  // The last point reaches the first through the ring only for the path, not the frame.
  EXPECT_EQ(ErrorOf("b:CalcVectorPosToNext(2) b:CalcVectorPosToCastle(3) b:GetMovePoints(3, 0, 1, 1)"), "");
}

TEST_F(BorderTest, ADeletedBorderLeavesItsTableDeadNotDangling) {
  CBorder* border = MakeBorder(BORDER_SQUARE);
  ASSERT_NE(border, nullptr);
  m_Lua.Run("keep = b[0]");
  m_Collector.DeleteOwnedObjects();
  EXPECT_NE(ErrorOf("b:IsHeroIn()").find("[CBorder::IsHeroIn] передали self == 0"), std::string::npos);
  EXPECT_NE(ErrorOf("b:GetMovePoints(0, 1, 1, 1)").find("self == 0"), std::string::npos);
  // A collected handle of a live border is forgotten by the border.
  CBorder* second = MakeBorder(BORDER_SQUARE);
  ASSERT_NE(second, nullptr);
  m_Lua.Run("b = nil keep = nil collectgarbage('collect')");
  m_Collector.DeleteOwnedObjects();
  // Scripts cannot reach the handle's metatable.
  EXPECT_EQ(m_Lua.Eval("tostring(getmetatable(CBorder()[0]))"), "false");
}
