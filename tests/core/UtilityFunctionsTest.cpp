// The small shared helpers: orientation, angle wrapping, quantised random numbers, the
// executable's name, Euler angles of rotation matrices, terrain fitting and string
// splitting.
#include "core/UtilityFunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "platform/CRuntime.h"
#include "tests/support/FakeCoreHost.h"

namespace {

constexpr float PI = 3.14159265f;

}  // namespace

TEST(TestOrientation2D, LeftOrOnTheLineFromP2TowardP1) {
  struct ST_CASE {
    float m_P3[2];
    bool m_bExpected;
  };
  // The line from p2 = (0, 0) toward p1 = (0, 10): left is negative x.
  const float p1[2] = {0, 10}, p2[2] = {0, 0};
  const ST_CASE cases[] = {{{-1, 5}, true}, {{1, 5}, false}, {{0, 20}, true}, {{0, -3}, true}};
  for (const ST_CASE& c : cases) {
    EXPECT_EQ(TestOrientation2D(p1, p2, c.m_P3), c.m_bExpected) << c.m_P3[0] << "," << c.m_P3[1];
    EXPECT_EQ(TestOrientation2D(p1[0], p1[1], p2[0], p2[1], c.m_P3[0], c.m_P3[1]), c.m_bExpected);
    // The 3D form reads x and z.
    EXPECT_EQ(TestOrientation2D(D3DXVECTOR3(p1[0], 99, p1[1]), D3DXVECTOR3(p2[0], -5, p2[1]),
                                D3DXVECTOR3(c.m_P3[0], 7, c.m_P3[1])),
              c.m_bExpected);
  }
}

TEST(NormalizeAngle360, WrapsIntoZeroTo360) {
  struct ST_CASE {
    float m_fIn;
    float m_fOut;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const ST_CASE cases[] = {
      {-30, 330}, {720, 0}, {359.5f, 359.5f}, {360, 0}, {0, 0}, {-720, 0}, {1085, 5},
      // Values that repeated steps of 360 would never finish: not finite gives 0, huge
      // values end inside the range.
      {inf, 0}, {-inf, 0}, {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const ST_CASE& c : cases) {
    float a = c.m_fIn;
    EXPECT_EQ(NormalizeAngle360(&a), &a);
    EXPECT_FLOAT_EQ(a, c.m_fOut) << c.m_fIn;
  }
  float huge = 3.0e30f;
  NormalizeAngle360(&huge);
  EXPECT_TRUE(huge >= 0.0f && huge < 360.0f);
  D3DXVECTOR3 v(-90, 450, 360);
  NormalizeAngles360(&v);
  EXPECT_EQ(v, D3DXVECTOR3(270, 90, 0));
}

TEST(RandomFloat, QuantisedValuesInsideTheBounds) {
  CrtSrand(7);
  std::set<int> tenths;
  for (int i = 0; i < 2000; ++i) {
    const float r = RandomFloat(5, 1, 10);  // bounds exchanged
    ASSERT_GE(r, 1.0f);
    ASSERT_LE(r, 5.0f);
    const float steps = r * 10.0f;
    EXPECT_NEAR(steps, std::round(steps), 1e-3f);
    tenths.insert(static_cast<int>(std::lround(steps)));
  }
  EXPECT_GT(tenths.size(), 35u);  // the steps of 0.1 are all drawn
  EXPECT_EQ(RandomFloat(2, 2, 10), 2.0f);
  // A wide span multiplies beyond 32 bits; the value stays inside the bounds and reaches its
  // upper half (a product wrapped to 32 bits never passes 131.076).
  float highest = 0.0f;
  for (int i = 0; i < 2000; ++i) {
    const float r = RandomFloat(0, 1000, 1000);
    ASSERT_GE(r, 0.0f);
    ASSERT_LE(r, 1000.0f);
    highest = std::max(highest, r);
  }
  EXPECT_GT(highest, 500.0f);
  EXPECT_EQ(RandomFloat(3, 4, 0), 3.0f);  // no division by a zero scale
}

TEST(ExeFileName, NameWithoutDirectory) {
  EXPECT_EQ(GetExeFileNameA(), "core_tests");
  EXPECT_EQ(GetExeFileNameW(), L"core_tests");
}

TEST(MatrixToEulerAngles, IdentityAndGimbalLock) {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  D3DXVECTOR3 first(9, 9, 9), second(9, 9, 9);
  EXPECT_EQ(MatrixToEulerAngles(m, &first, &second), 2);
  EXPECT_EQ(first, D3DXVECTOR3(0, 0, 0));
  EXPECT_FLOAT_EQ(second.y, -PI);
  // A quarter turn that puts exactly 1 into the third row's first entry.
  m = D3DXMATRIX(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1);
  second = D3DXVECTOR3(9, 9, 9);
  EXPECT_EQ(MatrixToEulerAngles(m, &first, &second), 1);
  EXPECT_FLOAT_EQ(first.y, PI / 2);
  EXPECT_FLOAT_EQ(first.z, 0.0f);
  EXPECT_EQ(second, D3DXVECTOR3(9, 9, 9));
}

// Both solutions rebuild the matrix they came from as RotationZ(z) * RotationY(y) *
// RotationX(x).
TEST(MatrixToEulerAngles, BothSolutionsRebuildTheMatrix) {
  const float angles[][3] = {{0.3f, 0.2f, -0.5f}, {-1.0f, 0.9f, 2.0f}, {2.5f, -1.2f, 0.1f}};
  for (const auto& a : angles) {
    D3DXMATRIX rx, ry, rz, m, t;
    D3DXMatrixRotationX(&rx, a[0]);
    D3DXMatrixRotationY(&ry, a[1]);
    D3DXMatrixRotationZ(&rz, a[2]);
    D3DXMatrixMultiply(&t, &rx, &ry);
    D3DXMatrixMultiply(&m, &t, &rz);
    D3DXVECTOR3 s[2];
    ASSERT_EQ(MatrixToEulerAngles(m, &s[0], &s[1]), 2);
    for (const D3DXVECTOR3& e : s) {
      D3DXMATRIX bx, by, bz, b;
      D3DXMatrixRotationX(&bx, e.x);
      D3DXMatrixRotationY(&by, e.y);
      D3DXMatrixRotationZ(&bz, e.z);
      D3DXMatrixMultiply(&t, &bz, &by);
      D3DXMatrixMultiply(&b, &t, &bx);
      for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(b(r, c), m(r, c), 1e-4f) << r << c;
      }
    }
  }
}

namespace {


struct ST_ALIGN {
  float m_fPitch = -1, m_fRoll = -1, m_fHeight = -1;
};

ST_ALIGN Align(D3DXVECTOR3 (&corners)[4], float x = 0, float z = 0) {
  ST_ALIGN out;
  D3DXMATRIX world;
  D3DXMatrixTranslation(&world, x, 0, z);
  AlignToTerrain(corners, D3DXVECTOR3(x, 0, z), world, &out.m_fPitch, &out.m_fRoll, &out.m_fHeight);
  return out;
}

}  // namespace

TEST(AlignToTerrain, FollowsTheSlopeAndSurvivesDegenerateFootprints) {
  // The core host's terrain: a slope along world x.
  CFakeCoreHost host;
  float slope = 0.0f;
  host.terrain = [&slope](float x, float /*z*/) { return 50.0f + slope * x; };
  D3DXVECTOR3 box[4] = {{-1, 3, -2}, {-1, 3, 2}, {1, 3, 2}, {1, 3, -2}};
  ST_ALIGN flat = Align(box, 10, 20);
  EXPECT_EQ(box[0].y, 0.0f);  // the corners are put on the ground
  EXPECT_FLOAT_EQ(flat.m_fPitch, 0.0f);
  EXPECT_FLOAT_EQ(flat.m_fRoll, 0.0f);
  EXPECT_FLOAT_EQ(flat.m_fHeight, 50.0f);
  // A slope of 1 along x tilts the footprint by 45 degrees about z; the height is the
  // terrain's under the corner the fit rests on.
  slope = 1.0f;
  ST_ALIGN sloped = Align(box, 10, 20);
  EXPECT_NEAR(std::fabs(sloped.m_fRoll), 45.0f, 0.01f);
  EXPECT_NEAR(sloped.m_fPitch, 0.0f, 0.01f);
  EXPECT_TRUE(sloped.m_fHeight == 59.0f || sloped.m_fHeight == 61.0f) << sloped.m_fHeight;
  // All corners at one point: no normal, no NaN.
  D3DXVECTOR3 point[4] = {{1, 0, 1}, {1, 0, 1}, {1, 0, 1}, {1, 0, 1}};
  ST_ALIGN degenerate = Align(point);
  EXPECT_EQ(degenerate.m_fPitch, 0.0f);
  EXPECT_EQ(degenerate.m_fRoll, 0.0f);
  EXPECT_FALSE(std::isnan(degenerate.m_fHeight));
  // Without terrain the footprint lies flat at 0.
  host.terrain = nullptr;
  ST_ALIGN none = Align(box, 10, 20);
  EXPECT_EQ(none.m_fPitch, 0.0f);
  EXPECT_EQ(none.m_fRoll, 0.0f);
  EXPECT_EQ(none.m_fHeight, ICoreHost::NO_TERRAIN_HEIGHT);
}

TEST(SplitString, FieldsBetweenSeparators) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitString("a,,b,", ','), (V{"a", "", "b", ""}));
  EXPECT_EQ(SplitString("", ','), (V{""}));
  EXPECT_EQ(SplitString("abc", ','), (V{"abc"}));
  EXPECT_EQ(SplitString(",x", ','), (V{"", "x"}));
}

TEST(ConsoleText, WritesNothingWithoutATerminal) {
  // The test's output is not a terminal: these must neither fail nor write escape codes.
  testing::internal::CaptureStdout();
  SetConsoleCursor(3, 4);
  ClearConsoleScreen();
  WriteConsoleText("hidden");
  WriteConsoleText(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}
