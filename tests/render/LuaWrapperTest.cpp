// The scripts' vector, matrix and random helpers of LuaWrapper(): results of each function,
// arguments read as the value layer's VectorIn and MatrixIn (a vector taken off the stack
// moves the next argument down), hostile arguments as clean script errors, and calls on
// anything but a live wrapper table refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/GlobalCollector.h"
#include "core/RandBetween.h"
#include "platform/CRuntime.h"
#include "render/LuaWrapper.h"
#include "render/iHeightMap.h"
#include "tests/script/ScriptTestEnv.h"

namespace {

class LuaWrapperTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterLuaWrapper();
    env.Run("w = LuaWrapper()");
  }
  void TearDown() override {
    EXPECT_EQ(env.Top(), 0);
    KillSingleton<CGlobalCollector>();
  }

  double Number(const std::string& expression) const {
    const int top = env.Top();
    env.VM().DoString(("return " + expression).c_str());
    const double value = lua_tonumber(env.L(), -1);
    lua_settop(env.L(), top);
    return value;
  }
  // The error text of calling the function with the arguments (a Lua argument list), the
  // first line only; "ok" when the call succeeds.
  std::string Error(const std::string& function, const std::string& arguments) const {
    const std::string text =
        env.Eval("(function() local ok, e = pcall(" + function + ", " + arguments + ") return ok and 'ok' or e end)()");
    return text.substr(0, text.find('\n'));
  }

  static std::size_t WrapperCount() {
    std::size_t count = 0;
    for (CUpdateObject* object : CSingleton<CGlobalCollector>::Instance()->GetObjects()) {
      if (object->GetName() == "LuaWrapper" && dynamic_cast<CLuaWrapper*>(object) != nullptr) ++count;
    }
    return count;
  }

  CScriptEnv env;
};

// A height map whose height is x + 2z inside the square 0..100 on both axes.
class CSlopeMap : public iHeightMap {
 public:
  ~CSlopeMap() noexcept override = default;  // a test fixture member: must not throw
  float GetHeight(float x, float z) override {
    return x < 0 || z < 0 || x > 100 || z > 100 ? iHeightMap::OUTSIDE : x + 2 * z;
  }
  bool GetExtent(float& minX, float& maxX, float& minZ, float& maxZ) override {
    minX = minZ = 0.0f;
    maxX = maxZ = 100.0f;
    return true;
  }
};

}  // namespace

TEST_F(LuaWrapperTest, EachCallMakesAWrapperInTheGlobalCollector) {
  EXPECT_EQ(WrapperCount(), 1u);
  env.Run("w2 = LuaWrapper()");
  EXPECT_EQ(WrapperCount(), 2u);
  EXPECT_EQ(env.Eval("type(w2[0])"), "userdata");
  EXPECT_EQ(env.Eval("tostring(w2[0] ~= w[0])"), "true");
  for (const char* name : {"MatrixRotationAxis", "Vec3Transform", "Vec3Length", "Vec3LengthSq", "GetPerp",
                           "MatrixRotationY", "RandBetween", "GetHeight"}) {
    EXPECT_EQ(env.Eval(std::string("type(w2.") + name + ")"), "function") << name;
  }
}

TEST_F(LuaWrapperTest, FunctionsComputeTheirResults) {
  struct Case {
    const char* expression;
    double expected;
  };
  env.Run(
      "v = {x = 1, y = 2, z = 3}\n"
      "I = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}\n"
      "T = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {10, 20, 30, 2}}\n"
      "Y = w:MatrixRotationY(90)\n"
      "A = w:MatrixRotationAxis({x = 0, y = 0, z = 5}, math.pi / 2)\n"
      "rotated = w:Vec3Transform({x = 1, y = 0, z = 0}, A)\n"
      "moved = w:Vec3Transform(v, T)\n"
      "same = w:Vec3Transform(v, I)");
  const std::vector<Case> cases = {
      {"w:Vec3Length({x = 3, y = 4, z = 0})", 5},
      {"w:Vec3LengthSq({x = 3, y = 4, z = 0})", 25},
      {"w:Vec3Length({x = '3', y = 4, z = 0})", 5},  // a numeric string is a number
      {"w:Vec3Length({x = 0, y = 0, z = 0})", 0},
      // Rotation about Y by 90 degrees: row 1 (0, 0, -1, 0), row 3 (1, 0, 0, 0).
      {"Y[1][1]", 0},
      {"Y[1][2]", 0},
      {"Y[1][3]", -1},
      {"Y[1][4]", 0},
      {"Y[2][2]", 1},
      {"Y[3][1]", 1},
      {"Y[3][3]", 0},
      {"Y[4][4]", 1},
      // The identity leaves the point where it was.
      {"same.x", 1},
      {"same.y", 2},
      {"same.z", 3},
      // Translation, then the division by w = 2.
      {"moved.x", 5.5},
      {"moved.y", 11},
      {"moved.z", 16.5},
      // A quarter turn about the z axis (the axis need not be unit length) takes x to y.
      {"rotated.x", 0},
      {"rotated.y", 1},
      {"rotated.z", 0},
      // The angle after the axis is read in its moved-down place.
      {"A[1][2]", 1},
      {"A[2][1]", -1},
      {"w:RandBetween(7, 7)", 7},
  };
  for (const Case& c : cases) EXPECT_NEAR(Number(c.expression), c.expected, 1e-6) << c.expression;
}

TEST_F(LuaWrapperTest, RotationYUsesTheGamesSinglePrecisionDegrees) {
  const float radians = 90.0f * 0.017453299835324287f;
  EXPECT_EQ(static_cast<float>(Number("w:MatrixRotationY(90)[1][1]")), std::cos(radians));
  EXPECT_EQ(static_cast<float>(Number("w:MatrixRotationY(90)[3][1]")), std::sin(radians));
  const D3DXMATRIX m = CLuaWrapper::RotationYDegrees(90.0f);
  EXPECT_EQ(m._13, -std::sin(radians));
}

TEST_F(LuaWrapperTest, MatrixElementsThatAreNotNumbersReadAsZero) {
  env.Run(
      "v = {x = 1, y = 2, z = 3}\n"
      "odd = w:Vec3Transform(v, {{1, 0, 0, 0}, {0, 'two', 0, 0}, {0, 0, 1, "
      "0}, {0, 0, 0, 1}})\n"
      "gap = w:Vec3Transform(v, {[1] = {1, 0, 0, 0}, [3] = {0, 0, 1, 0}, "
      "[4] = {0, 0, 0, 1}, [2] = 'row'})");
  EXPECT_EQ(Number("odd.x"), 1);
  EXPECT_EQ(Number("odd.y"), 0);
  EXPECT_EQ(Number("odd.z"), 3);
  EXPECT_EQ(Number("gap.y"), 0);
  EXPECT_EQ(Number("gap.z"), 3);
}

TEST_F(LuaWrapperTest, RandBetweenDrawsFromTheGamesGenerator) {
  CrtSrand(1234);
  const float a = RandBetween(10.0f, 20.0f);
  const float b = RandBetween(-5.0f, 0.0f);
  CrtSrand(1234);
  EXPECT_FLOAT_EQ(static_cast<float>(Number("w:RandBetween(10, 20)")), a);
  EXPECT_FLOAT_EQ(static_cast<float>(Number("w:RandBetween(-5, 0)")), b);
}

TEST_F(LuaWrapperTest, HeightComesFromTheInstalledMapAndIsOffTheMapWithoutOne) {
  EXPECT_EQ(Number("w:GetHeight(5, 5)"), -10000);
  CSlopeMap map;
  iHeightMap::SetInstance(&map);
  EXPECT_EQ(Number("w:GetHeight(3, 4)"), 11);  // x, then z
  EXPECT_EQ(Number("w:GetHeight(-1, 4)"), -10000);
  EXPECT_EQ(Number("w:GetHeight(300, 4)"), -10000);
  EXPECT_EQ(Number("w:GetHeight()"),
            0);  // missing numbers read as 0: the map's corner
  iHeightMap::SetInstance(nullptr);
}

TEST_F(LuaWrapperTest, PerpendicularIsUnitPerpendicularAndPointsUp) {
  const std::vector<D3DXVECTOR3> inputs = {{1, 0, 0},     {0, 0, -2},         {3, 0, 4},   {1, 1, 0},
                                           {1, -2, 3},    {0.3f, 0.9f, 0.1f}, {-1, -1, 0}, {0.2f, -0.1f, 5},
                                           {0, -1, 0.5f}, {2, 0.5f, -1}};
  for (const D3DXVECTOR3& v : inputs) {
    const D3DXVECTOR3 r = CLuaWrapper::Perpendicular(v);
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, &v);
    EXPECT_NEAR(D3DXVec3Dot(&r, &n), 0.0f, 1e-5f) << v.x << " " << v.y << " " << v.z;
    EXPECT_NEAR(D3DXVec3Length(&r), 1.0f, 1e-5f);
    EXPECT_GE(r.y, 0.0f);
  }
  // A level direction gets straight up; (1, 1, 0) gets the upward one of its two
  // perpendiculars in the x-y plane.
  const D3DXVECTOR3 up = CLuaWrapper::Perpendicular(D3DXVECTOR3(3, 0, 4));
  EXPECT_NEAR(up.y, 1.0f, 1e-6f);
  const D3DXVECTOR3 diagonal = CLuaWrapper::Perpendicular(D3DXVECTOR3(1, 1, 0));
  EXPECT_NEAR(diagonal.x, -std::sqrt(0.5f), 1e-5f);
  EXPECT_NEAR(diagonal.y, std::sqrt(0.5f), 1e-5f);

  env.Run("p = w:GetPerp({x = 1, y = -2, z = 3})");
  EXPECT_NEAR(Number("p.x * 1 + p.y * -2 + p.z * 3"), 0.0, 1e-5);
  EXPECT_GE(Number("p.y"), 0.0);
}

TEST_F(LuaWrapperTest, HostileArgumentsGiveTheValueLayersMessages) {
  struct Case {
    const char* function;
    const char* arguments;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"w.Vec3Length", "w, {x = 'a', y = 0, z = 0}", "VectorIn[\"x\"] - не число."},
      {"w.Vec3LengthSq", "w, {x = 1, y = {}, z = 0}", "VectorIn[\"y\"] - не число."},
      {"w.GetPerp", "w, {x = 1, y = 2}", "VectorIn[\"z\"] - не число."},
      {"w.Vec3Transform", "w, {x = 1, y = 2, z = true}, {}", "VectorIn[\"z\"] - не число."},
      {"w.MatrixRotationAxis", "w, {1, 2, 3}, 1", "VectorIn[\"x\"] - не число."},
      {"w.Vec3Length", "w, 5", "VectorIn - не таблица."},
      {"w.Vec3Length", "w", "VectorIn - не таблица."},
      {"w.Vec3Length", "w, nil, {x = 1, y = 1, z = 1}", "VectorIn - не таблица."},
      {"w.Vec3Transform", "w, {x = 1, y = 2, z = 3}", "MatrixIn - не таблица."},
      {"w.Vec3Transform", "w, {x = 1, y = 2, z = 3}, 'matrix'", "MatrixIn - не таблица."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Error(c.function, c.arguments), c.message) << c.function << "(" << c.arguments << ")";
}

TEST_F(LuaWrapperTest, CallsOnAnythingButALiveWrapperAreRefused) {
  static int notAWrapper = 0;
  lua_pushlightuserdata(env.L(), &notAWrapper);
  lua_setglobal(env.L(), "stranger");
  env.Run("dead = LuaWrapper()");
  // The collector deletes the wrapper of `dead` and keeps the others.
  auto* collector = CSingleton<CGlobalCollector>::Instance();
  env.VM().DoString("return dead[0]");
  auto* deadObject = static_cast<CUpdateObject*>(lua_touserdata(env.L(), -1));
  lua_settop(env.L(), 0);
  collector->RemoveObject(deadObject);
  delete deadObject;

  const std::string refused = "В функцию [LuaWrapper::Vec3Length] передали self == 0";
  const std::string v = "{x = 3, y = 4, z = 0}";
  for (const std::string& self : {std::string("{}"), std::string("{[0] = stranger}"), std::string("{[0] = 7}"),
                                  std::string("dead"), std::string("5"), v}) {
    EXPECT_EQ(Error("w.Vec3Length", self + ", " + v), refused) << self;
  }
  EXPECT_EQ(Error("w.Vec3Length", v),
            refused);  // called with a dot instead of a colon
  EXPECT_EQ(Number("w:Vec3Length(" + v + ")"), 5);
}

TEST_F(LuaWrapperTest, WorksInsideACoroutine) {
  EXPECT_EQ(Number("coroutine.wrap(function() return w:Vec3Length({x = 3, y = "
                   "4, z = 0}) end)()"),
            5);
  const std::string text = env.Eval(
      "coroutine.wrap(function() return select(2, pcall(w.Vec3Length, "
      "w, {x = 'a'})) end)()");
  EXPECT_EQ(text.substr(0, text.find('\n')), "VectorIn[\"x\"] - не число.");
}
