// The transforms of 2D render objects: the unit square onto the virtual screen, the centred
// operations, angle wrapping, lazy rebuilding, and the pixel variant's 800 x 600 copies.
#include "render/RenderObject2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>

#include "core/Config.h"
#include "render/Camera.h"
#include "render/RenderObject2DRes.h"

namespace {

class CQuad : public CRenderObject2D {
 public:
  void Render() override {}
};

class CQuadRes : public CRenderObject2DRes {
 public:
  void Render() override {}
};

// Counts the calls of the scalar and vector forms of the position and size operations, as a
// GUI element that moves its children in both would.
template <class TBase>
class CCounting : public TBase {
 public:
  void Render() override {}
  void SetPosition(float x, float y) override { Count("SetPosition"), TBase::SetPosition(x, y); }
  void SetPositionV(const D3DXVECTOR2& p) override { Count("SetPositionV"), TBase::SetPositionV(p); }
  void Move(float dx, float dy) override { Count("Move"), TBase::Move(dx, dy); }
  void MoveV(const D3DXVECTOR2& d) override { Count("MoveV"), TBase::MoveV(d); }
  void SetSize(float w, float h) override { Count("SetSize"), TBase::SetSize(w, h); }
  void SetSizeV(const D3DXVECTOR2& s) override { Count("SetSizeV"), TBase::SetSizeV(s); }
  void Grow(float dw, float dh) override { Count("Grow"), TBase::Grow(dw, dh); }
  void GrowV(const D3DXVECTOR2& d) override { Count("GrowV"), TBase::GrowV(d); }

  void Count(const char* operation) { ++m_Calls[operation]; }
  std::map<std::string, int> m_Calls;
};

D3DXVECTOR3 Corner(const CRenderObject2D& o, float u, float v) {
  D3DXVECTOR3 out;
  const D3DXVECTOR3 in(u, v, 0);
  D3DXVec3TransformCoord(&out, &in, o.GetWorldMatrix());
  return out;
}

void ExpectNear(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-3f);
  EXPECT_NEAR(a.y, b.y, 1e-3f);
  EXPECT_NEAR(a.z, b.z, 1e-3f);
}

// A 1024 x 768 screen for the pixel variant; the camera made by the objects goes at the end.
class RenderObject2DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_fSavedW = g_fScreenWidth;
    m_fSavedH = g_fScreenHeight;
    g_fScreenWidth = 1024.0f;
    g_fScreenHeight = 768.0f;
  }
  void TearDown() override {
    g_fScreenWidth = m_fSavedW;
    g_fScreenHeight = m_fSavedH;
    KillSingleton<CCamera>();
  }
  float m_fSavedW = 0, m_fSavedH = 0;
};

}  // namespace

TEST_F(RenderObject2DTest, NewObjectsAreAUnitSquareHalfAPixelUpLeft) {
  CQuad quad;
  CQuadRes res;
  D3DXMATRIX expected;
  D3DXMatrixTranslation(&expected, -0.5f, -0.5f, 0);
  for (CRenderObject2D* o : {static_cast<CRenderObject2D*>(&quad), static_cast<CRenderObject2D*>(&res)}) {
    EXPECT_EQ(*o->GetWorldMatrix(), expected);
    EXPECT_EQ(*o->GetPosition(), D3DXVECTOR2(0, 0));
    EXPECT_EQ(o->m_vSize, D3DXVECTOR2(1, 1));
  }
  // The objects fetched the camera.
  EXPECT_EQ(CRenderObject::s_pCamera, CSingleton<CCamera>::m_instance);
}

TEST_F(RenderObject2DTest, WorldMatrixScalesRotatesAboutTheCentreAndMoves) {
  CQuad q;
  q.SetPosition(10, 20);
  q.SetSize(100, 50);
  EXPECT_EQ(Corner(q, 1, 1), D3DXVECTOR3(0.5f, 0.5f, 0));  // nothing composed yet
  q.UpdateNow();
  ExpectNear(Corner(q, 0, 0), D3DXVECTOR3(9.5f, 19.5f, 0));
  ExpectNear(Corner(q, 1, 1), D3DXVECTOR3(109.5f, 69.5f, 0));

  q.m_vRotation.z = 90;  // subclasses turn the object this way
  q.m_bRotationDirty = true;
  q.Update(0);
  ExpectNear(Corner(q, 0.5f, 0.5f), D3DXVECTOR3(59.5f, 44.5f, 0));  // the centre stays
  ExpectNear(Corner(q, 0, 0), D3DXVECTOR3(84.5f, -5.5f, 0));
}

TEST_F(RenderObject2DTest, CentredOperationsKeepTheCentre) {
  CQuad q;
  q.SetPosition(10, 10);
  q.SetSize(20, 20);
  q.SetSizeCentered(40, 40);
  EXPECT_EQ(*q.GetPosition(), D3DXVECTOR2(0, 0));
  EXPECT_EQ(q.m_vSize, D3DXVECTOR2(40, 40));
  q.UpdateNow();
  ExpectNear(Corner(q, 0.5f, 0.5f), D3DXVECTOR3(19.5f, 19.5f, 0));

  q.GrowCentered(4, 2);
  EXPECT_EQ(*q.GetPosition(), D3DXVECTOR2(-2, -1));
  EXPECT_EQ(q.m_vSize, D3DXVECTOR2(44, 42));
  q.SetWidthCentered(4);
  q.GrowHeightCentered(-2);
  EXPECT_EQ(*q.GetPosition(), D3DXVECTOR2(18, 0));
  EXPECT_EQ(q.m_vSize, D3DXVECTOR2(4, 40));
}

TEST_F(RenderObject2DTest, AnglesWrapIntoOneTurn) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float in, out;
  };
  const Case cases[] = {{-90, 270}, {720, 0}, {360, 0}, {359.5f, 359.5f}, {-720.5f, 359.5f},
                        {1e30f, std::fmod(1e30f, 360.0f)}, {inf, 0}, {-inf, 0}, {std::nanf(""), 0}};
  for (const Case& c : cases) {
    CQuad q;
    q.m_vRotation = D3DXVECTOR3(c.in, c.in, c.in);
    q.m_bRotationDirty = true;
    q.UpdateNow();
    EXPECT_NEAR(q.m_vRotation.x, c.out, 1e-3f) << c.in;
    EXPECT_NEAR(q.m_vRotation.z, c.out, 1e-3f) << c.in;
    EXPECT_GE(q.m_vRotation.y, 0.0f);
    EXPECT_LT(q.m_vRotation.y, 360.0f);
  }
}

TEST_F(RenderObject2DTest, OnlyDirtyPartsAreRebuilt) {
  CQuad q;
  q.SetSize(10, 10);
  q.UpdateNow();
  // Plant a marker in the scale matrix: a position change must not rebuild it.
  D3DXMATRIX marker;
  D3DXMatrixScaling(&marker, 3, 3, 1);
  q.m_mScale = marker;
  q.SetPosition(100, 100);
  q.UpdateNow();
  EXPECT_EQ(q.m_mScale, marker);
  // The planted 3x scale, about the 10 x 10 square's centre, moved to the new position.
  ExpectNear(Corner(q, 1, 1), D3DXVECTOR3(102.5f, 102.5f, 0));
  q.UpdateNow();  // nothing dirty: nothing changes
  EXPECT_EQ(q.m_mScale, marker);
}

TEST_F(RenderObject2DTest, PixelObjectsKeepTheirVirtualScreenCopy) {
  CQuadRes r;
  r.SetPosition(512, 384);
  EXPECT_FLOAT_EQ(r.m_vPosition800.x, 400.0f);
  EXPECT_FLOAT_EQ(r.m_vPosition800.y, 300.0f);
  r.MoveX(1024);
  EXPECT_EQ(r.GetPositionX(), 1536.0f);
  EXPECT_FLOAT_EQ(r.m_vPosition800.x, 1200.0f);
  EXPECT_FLOAT_EQ(r.m_vPosition800.y, 300.0f);
  r.SetSize(256, 192);
  EXPECT_FLOAT_EQ(r.m_vSize800.x, 200.0f);
  EXPECT_FLOAT_EQ(r.m_vSize800.y, 150.0f);
  // The centred operations reach the pixel overrides.
  r.SetSizeCentered(512, 384);
  EXPECT_EQ(*r.GetPosition(), D3DXVECTOR2(1536 - 128, 384 - 96));
  EXPECT_FLOAT_EQ(r.m_vPosition800.x, 1100.0f);
  EXPECT_FLOAT_EQ(r.m_vPosition800.y, 225.0f);
  EXPECT_FLOAT_EQ(r.m_vSize800.x, 400.0f);
  EXPECT_FLOAT_EQ(r.m_vSize800.y, 300.0f);
  r.GrowHeight(-384);
  EXPECT_EQ(r.m_vSize800.y, 0.0f);

  // Without a screen size the copies are the pixels themselves (no division by zero).
  g_fScreenWidth = 0;
  r.SetPositionX(77);
  EXPECT_EQ(r.m_vPosition800.x, 77.0f);
}

namespace {

// Each operation, from position (10, 10) and size (20, 20) with nothing dirty.
struct ST_VECTOR_CASE {
  const char* name;
  std::function<void(CRenderObject2D&)> call;
  std::map<std::string, int> calls;
  D3DXVECTOR2 position, size;
  bool positionDirty, sizeDirty;
};

const ST_VECTOR_CASE kVectorCases[] = {
    {"SetPositionV", [](CRenderObject2D& o) { o.SetPositionV({3, 4}); }, {{"SetPositionV", 1}}, {3, 4}, {20, 20},
     true, false},
    {"MoveV", [](CRenderObject2D& o) { o.MoveV({3, 4}); }, {{"MoveV", 1}}, {13, 14}, {20, 20}, true, false},
    {"SetSizeV", [](CRenderObject2D& o) { o.SetSizeV({6, 8}); }, {{"SetSizeV", 1}}, {10, 10}, {6, 8}, false, true},
    {"GrowV", [](CRenderObject2D& o) { o.GrowV({6, 8}); }, {{"GrowV", 1}}, {10, 10}, {26, 28}, false, true},
    {"SetSizeCenteredV", [](CRenderObject2D& o) { o.SetSizeCenteredV({40, 40}); },
     {{"MoveV", 1}, {"SetSizeV", 1}}, {0, 0}, {40, 40}, true, true},
    {"GrowCenteredV", [](CRenderObject2D& o) { o.GrowCenteredV({4, 2}); }, {{"MoveV", 1}, {"GrowV", 1}}, {8, 9},
     {24, 22}, true, true},
    {"SetSizeCentered", [](CRenderObject2D& o) { o.SetSizeCentered(40, 40); }, {{"Move", 1}, {"SetSize", 1}},
     {0, 0}, {40, 40}, true, true},
    {"GrowCentered", [](CRenderObject2D& o) { o.GrowCentered(4, 2); }, {{"Move", 1}, {"Grow", 1}}, {8, 9}, {24, 22},
     true, true},
};

template <class TBase>
void CheckVectorForms() {
  for (const ST_VECTOR_CASE& c : kVectorCases) {
    CCounting<TBase> o;
    o.SetPosition(10, 10);
    o.SetSize(20, 20);
    o.UpdateNow();
    o.m_Calls.clear();
    c.call(o);
    EXPECT_EQ(o.m_Calls, c.calls) << c.name;
    EXPECT_EQ(*o.GetPosition(), c.position) << c.name;
    EXPECT_EQ(o.m_vSize, c.size) << c.name;
    EXPECT_EQ(o.m_bPositionDirty, c.positionDirty) << c.name;
    EXPECT_EQ(o.m_bSizeDirty, c.sizeDirty) << c.name;
  }
}

}  // namespace

// The vector forms are operations of their own: an object that overrides a scalar and a
// vector form sees one call, not both.
TEST_F(RenderObject2DTest, VectorFormsDoNotGoThroughTheScalarForms) {
  CheckVectorForms<CRenderObject2D>();
  CheckVectorForms<CRenderObject2DRes>();

  // The pixel variant keeps its 800 x 600 copies through the vector forms (1024 x 768 screen).
  CCounting<CRenderObject2DRes> r;
  r.SetPositionV({512, 384});
  r.SetSizeV({256, 192});
  r.MoveV({128, 96});
  r.GrowV({256, 192});
  EXPECT_FLOAT_EQ(r.m_vPosition800.x, 500.0f);
  EXPECT_FLOAT_EQ(r.m_vPosition800.y, 375.0f);
  EXPECT_FLOAT_EQ(r.m_vSize800.x, 400.0f);
  EXPECT_FLOAT_EQ(r.m_vSize800.y, 300.0f);
}
