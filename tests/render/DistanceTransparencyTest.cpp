// Distance transparency: the alpha rule, the measured point of an object with a box, the
// order of the updates, and the effect kinds it may change.
#include "render/DistanceTransparency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/GameException.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
#include "render/RenderObject3D.h"
#include "render/iObjectBox.h"
#include "tests/render/RenderTestEnv.h"

namespace {

class CObject : public CRenderObject3D {
 public:
  void Render() override {}
};

// An object's box companion: corners from min to max.
class CBox : public CRenderObject3D, public iObjectBox {
 public:
  CBox(const D3DXVECTOR3& min, const D3DXVECTOR3& max) {
    // Bit 0 of the index picks z, bit 1 x and bit 2 y: corner 5 is (min.x, max.y, max.z).
    for (int i = 0; i < CORNER_COUNT; ++i)
      m_vCorners[i] = D3DXVECTOR3((i & 2) ? max.x : min.x, (i & 4) ? max.y : min.y, (i & 1) ? max.z : min.z);
  }
  void Render() override {}
  const D3DXVECTOR3* GetLocalCorners() const override { return m_vCorners; }

  D3DXVECTOR3 m_vCorners[CORNER_COUNT];
};

int Factor(CEffect* effect) {
  int value = 0;
  effect->GetInt("dwTFactor", &value);
  return value;
}

class DistanceTransparencyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env);
    // The factor starts at a value no test expects, so an update that wrote nothing cannot pass.
    // Its low three bytes are nonzero to show that the update clears them.
    m_Env.Add("banner.fx", "float fOpaqueDist = 30; float fTranspDist = 10; int dwTFactor = 0x12345678;\n"
                           "technique T { pass P { TextureFactor = <dwTFactor>; } }")
        .Add("plain.fx", "int dwTFactor = 0x12345678; technique T { pass P {} }");
    m_Env.Mount();
    // The tests place objects by their distance from the origin, so the eye has to start there.
    CSingleton<CCamera>::Instance()->m_vPosition = D3DXVECTOR3(0, 0, 0);
  }

  CRenderTestEnv m_Env{16, 16};
};

}  // namespace

TEST(DistanceTransparencyAlpha, LinearBetweenTheTwoDistances) {
  struct Case {
    float transparent, opaque, distance;
    int alpha;
  };
  // The alpha is cut, not rounded: at 20 it is 10 / 20 * 255 = 127.5, giving 127, and at 29.99 it
  // is 254.87, giving 254. The transparent distance itself still counts as transparent.
  const Case cases[] = {
      {10, 30, 5, 0},    {10, 30, 10, 0},   {10, 30, 20, 127}, {10, 30, 29.99f, 254},
      {10, 30, 30, 255}, {10, 30, 500, 255},
      // Equal distances: the division is never reached.
      {15, 15, 14, 0},   {15, 15, 15, 0},   {15, 15, 15.01f, 255},
  };
  for (const Case& c : cases) {
    CDistanceTransparency::ST_ENTRY entry;
    entry.m_fTranspDist = c.transparent;
    entry.m_fOpaqueDist = c.opaque;
    // The entry is filled by hand instead of by Add, so the range must be kept in step with the
    // two distances here.
    entry.m_fRange = c.opaque - c.transparent;
    EXPECT_EQ(CDistanceTransparency::AlphaForDistanceSq(entry, c.distance * c.distance), c.alpha)
        << c.transparent << ".." << c.opaque << " at " << c.distance;
  }
}

TEST_F(DistanceTransparencyTest, TheAlphaGoesToTheTopByteOfTheFactor) {
  CObject near, middle, far;
  CEffect* effects[3] = {};
  CObject* objects[3] = {&near, &middle, &far};
  const float distances[3] = {5, 20, 31};
  CDistanceTransparency fader;
  for (int i = 0; i < 3; ++i) {
    // Loaded with true, each object has an effect of its own, so the three factors can differ.
    objects[i]->LoadEffect("banner", true);
    effects[i] = objects[i]->GetEffect();
    objects[i]->SetPosition(D3DXVECTOR3(0, 0, distances[i]));
    fader.Add(objects[i]);
  }
  // The eye moves, not the objects.
  CSingleton<CCamera>::Instance()->m_vPosition = D3DXVECTOR3(3, 4, 0);  // 5 away from (0, 0, 0) sideways
  fader.Update(0);
  EXPECT_EQ(Factor(effects[0]), 0);  // sqrt(25 + 25) = 7.07: transparent
  // The distance is sqrt(425) = 20.62, so the alpha is 10.62 / 20 * 255 = 135.3, cut to 135.
  // Factors are compared as unsigned because an alpha from 128 up sets the sign bit of the int.
  const int middleAlpha = static_cast<int>((std::sqrt(25.0f + 400.0f) - 10.0f) / 20.0f * 255.0f);
  EXPECT_EQ(static_cast<unsigned>(Factor(effects[1])), static_cast<unsigned>(middleAlpha) << 24);
  EXPECT_EQ(static_cast<unsigned>(Factor(effects[2])), 0xFF000000u);

  CSingleton<CCamera>::Instance()->m_vPosition = D3DXVECTOR3(0, 0, 0);
  // Each update measures from the eye's present position: the middle object is now 20 away, and
  // its alpha falls from 135 to 127.
  fader.Update(0);
  EXPECT_EQ(static_cast<unsigned>(Factor(effects[1])), 0x7F000000u);
}

TEST_F(DistanceTransparencyTest, TheBoxMovesTheMeasuredPoint) {
  CObject object;
  object.LoadEffect("banner", true);
  object.SetPosition(D3DXVECTOR3(0, -7, 14));
  auto* box = new CBox(D3DXVECTOR3(-2, 0, 2), D3DXVECTOR3(2, 10, 10));
  object.SetAttachment(box);
  // In x and z the point is the position plus the middle of the box: 14 + (2 + 10) / 2 = 20. In y
  // it lies 7 above the position, not at the box's middle, which would be 5.
  EXPECT_EQ(CDistanceTransparency::MeasuredPoint(&object), D3DXVECTOR3(0, 0, 20));

  CDistanceTransparency fader;
  fader.Add(&object);
  // The measured point is 20 from the eye, hence 127. From the bare position the distance would be
  // 15.65 and the alpha 72, so this also shows that Update uses the box.
  fader.Update(0);
  EXPECT_EQ(static_cast<unsigned>(Factor(object.GetEffect())), 0x7F000000u);
}

TEST_F(DistanceTransparencyTest, EntriesAreUpdatedInTheOrderAdded) {
  // Two objects sharing one private effect: the one added last decides its value.
  CObject first, second;
  first.LoadEffect("banner", true);
  second.SetEffect(first.GetEffect());
  first.SetPosition(D3DXVECTOR3(0, 0, 40));
  second.SetPosition(D3DXVECTOR3(0, 0, 1));
  CDistanceTransparency fader;
  fader.Add(&first);
  fader.Add(&second);
  EXPECT_EQ(fader.GetCount(), 2u);
  // The first object, at 40, asks for 255 and the second, at 1, for 0. Updated the other way
  // round, the shared factor would end as 0xFF000000.
  fader.Update(0);
  EXPECT_EQ(Factor(first.GetEffect()), 0);
}

TEST_F(DistanceTransparencyTest, EffectsMustBePrivateAndPresent) {
  CObject object;
  CDistanceTransparency fader;
  EXPECT_THROW(fader.Add(&object), CGameException);  // no effect yet
  EXPECT_THROW(fader.Add(nullptr), CGameException);
  // A refused object leaves no entry behind.
  EXPECT_EQ(fader.GetCount(), 0u);

  // With false the effect is shared. Add still accepts it; the exception comes from Update, when
  // the factor is set.
  object.LoadEffect("banner", false);
  fader.Add(&object);
  try {
    fader.Update(0);
    ADD_FAILURE() << "a shared effect took the factor";
  } catch (const CGameException& e) {
    EXPECT_NE(std::string(e.what()).find("Вызов недопустимой функции SetInt in banner"), std::string::npos) << e.what();
  }
}

TEST_F(DistanceTransparencyTest, MissingDistancesReadAsZero) {
  CObject object;
  object.LoadEffect("plain", true);
  object.SetPosition(D3DXVECTOR3(0, 0, 0.5f));
  CDistanceTransparency fader;
  // This effect declares neither distance, yet Add accepts it. With both read as 0, an object 0.5
  // away is beyond the opaque distance and gets 255.
  fader.Add(&object);
  fader.Update(0);
  EXPECT_EQ(static_cast<unsigned>(Factor(object.GetEffect())), 0xFF000000u);
}
