// A body on four wheels resting on the terrain: level on flat ground at the ground's
// height, tilted onto a slope so that every wheel touches it, and the other small objects
// of the world map.
#include "world/FourWheelObject.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/iHeightMap.h"
#include "world/CheckPointMove.h"
#include "world/WorldStandard.h"

namespace {

// The ground y = height + slopeX * x + slopeZ * z.
class CWheelGround : public iHeightMap {
 public:
  ~CWheelGround() noexcept override = default;
  float GetHeight(float x, float z) override { return m_fHeight + m_fSlopeX * x + m_fSlopeZ * z; }
  bool GetExtent(float& minX, float& maxX, float& minZ, float& maxZ) override {
    minX = minZ = -1000.0f;
    maxX = maxZ = 1000.0f;
    return true;
  }
  float m_fHeight = 0, m_fSlopeX = 0, m_fSlopeZ = 0;
};

class CWheelBody : public CRenderObject3D {
 public:
  void Render() override {}
};

// A cart 2 wide and 4 long: wheels front right, front left, back left, back right.
const D3DXVECTOR3 CART_WHEELS[4] = {{1, 0, 2}, {-1, 0, 2}, {-1, 0, -2}, {1, 0, -2}};

// The angle in (-180, 180].
float WheelAngle(float degrees) {
  float a = std::fmod(degrees, 360.0f);
  if (a > 180.0f) a -= 360.0f;
  if (a <= -180.0f) a += 360.0f;
  return a;
}

class FourWheelObjectTest : public testing::Test {
 protected:
  void SetUp() override { iHeightMap::SetInstance(&m_Ground); }
  void TearDown() override { iHeightMap::SetInstance(nullptr); }

  CWheelGround m_Ground;
};

}  // namespace

TEST_F(FourWheelObjectTest, OnFlatGroundTheBodyStaysLevelAtTheGroundsHeight) {
  m_Ground.m_fHeight = 7.5f;
  CWheelBody body;
  body.SetPosition({30, 0, -12});
  body.m_vRotation = {15, 40, -20};  // a tilt left from elsewhere goes, the heading stays
  body.m_bRotationDirty = true;
  FourWheelObject cart(CART_WHEELS, 0, 0, 0, &body);
  EXPECT_FLOAT_EQ(cart.GetWheelDistance01(), 2.0f);
  EXPECT_FLOAT_EQ(cart.GetWheelDistance03(), 4.0f);
  cart.Update(33.0f);
  EXPECT_FLOAT_EQ(body.m_vRotation.x, 0.0f);
  EXPECT_FLOAT_EQ(body.m_vRotation.z, 0.0f);
  EXPECT_FLOAT_EQ(body.m_vRotation.y, 40.0f);
  EXPECT_FLOAT_EQ(body.m_vPosition.y, 7.5f);
  EXPECT_FLOAT_EQ(cart.GetReferencePoint().y, 7.5f);
  EXPECT_FLOAT_EQ(body.m_vPosition.x, 30.0f);
  EXPECT_FLOAT_EQ(body.m_vPosition.z, -12.0f);
}

TEST_F(FourWheelObjectTest, OnASlopeTheBodyTiltsUntilEveryWheelTouchesTheGround) {
  const struct {
    float slopeX, slopeZ;
    bool pitch, roll;
  } slopes[] = {{0, 0.5f, true, false}, {0, -0.3f, true, false}, {0.4f, 0, false, true}, {-0.25f, 0, false, true}};
  for (const auto& s : slopes) {
    SCOPED_TRACE(testing::Message() << s.slopeX << ", " << s.slopeZ);
    m_Ground.m_fHeight = 2.0f;
    m_Ground.m_fSlopeX = s.slopeX;
    m_Ground.m_fSlopeZ = s.slopeZ;
    CWheelBody body;
    body.SetPosition({6, 0, 10});
    FourWheelObject cart(CART_WHEELS, 0, 0, 0, &body);
    cart.Update(33.0f);
    EXPECT_NEAR(body.m_vPosition.y, m_Ground.GetHeight(6, 10), 1e-4f);
    const float expected = std::atan(std::fabs(s.slopeX + s.slopeZ)) * 57.29578f;
    EXPECT_NEAR(std::fabs(WheelAngle(body.m_vRotation.x)), s.pitch ? expected : 0.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(WheelAngle(body.m_vRotation.z)), s.roll ? expected : 0.0f, 1e-3f);
    D3DXMATRIX world;
    body.GetWorldMatrix(world);
    for (const D3DXVECTOR3& wheel : CART_WHEELS) {
      D3DXVECTOR3 placed;
      D3DXVec3TransformCoord(&placed, &wheel, &world);
      EXPECT_NEAR(placed.y, m_Ground.GetHeight(placed.x, placed.z), 1e-3f) << wheel.x << ", " << wheel.z;
    }
  }
}

TEST_F(FourWheelObjectTest, AVerticalSupportKeepsTheBodysHeight) {
  // Wheels on one line give no plane: the body keeps its place and stays level.
  const D3DXVECTOR3 inLine[4] = {{0, 0, 2}, {0, 0, 1}, {0, 0, -1}, {0, 0, -2}};
  m_Ground.m_fSlopeZ = 1.0f;
  CWheelBody body;
  body.SetPosition({0, 3, 0});
  FourWheelObject cart(inLine, 0, 0, 0, &body);
  cart.Update(33.0f);
  EXPECT_FLOAT_EQ(body.m_vPosition.y, 3.0f);
  EXPECT_FLOAT_EQ(body.m_vRotation.x, 0.0f);
  EXPECT_FLOAT_EQ(body.m_vRotation.z, 0.0f);
  EXPECT_TRUE(std::isfinite(body.GetLocalWorld()._42));
}

TEST(WorldSmallObjectTest, ACheckPointStartsAtZeroAndAStandardIsNameless) {
  const CCheckPointMove point;
  EXPECT_EQ(point.m_nValue, 0);
  struct CFlag : WorldStandard {
    void Render() override {}
  } flag;
  EXPECT_TRUE(flag.GetName().empty());
  flag.SetBearer(&flag);
}
