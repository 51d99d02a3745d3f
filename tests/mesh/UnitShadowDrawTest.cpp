// Unit shadows drawn on the offscreen device and read back: the ground is darker under a
// unit and on the side away from the light than beside it, two units in one frame each
// cast their own shadow, the player's camera is put back, a device reset keeps shadows
// working, and the light eye and the ground plane's yaw stay sane for extreme values.
// Inside engine frames the shadows of a frame share one visit to the atlas and show what
// they show drawn one at a time; a unit turned after its tile was drawn is drawn again.
// A plane held to the window of its figure's picture shows what the whole plane shows, on
// flat and on hilly ground, and a tile drawn over an older, larger figure keeps nothing of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mesh/BaseMeshObject3D.h"
#include "mesh/MO3DManager.h"
#include "mesh/SimpleAnimation.h"
#include "mesh/UnitShadow.h"
#include "render/BackBufferTexture.h"
#include "render/Camera.h"
#include "render/EffectManager.h"
#include "render/GroundPlane.h"
#include "render/ShadowManager.h"
#include "render/TextureManager.h"
#include "render/iHeightMap.h"
#include "script/LuaArrayRecords.h"
#include "tests/render/ImageFixture.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/support/ContentFile.h"

namespace {

constexpr unsigned kSide = 128;
constexpr std::uint32_t kGround = 0xFF808080u;

// Flat ground, or rolling hills of the height given.
class CFlatGroundInUnitShadowDraw : public iHeightMap {
 public:
  ~CFlatGroundInUnitShadowDraw() noexcept override = default;  // a test fixture member: must not throw
  float GetHeight(float x, float z) override { return m_fHills * (std::sin(0.4f * x) + std::cos(0.3f * z)); }
  float m_fHills = 0.0f;
  bool GetExtent(float& minX, float& maxX, float& minZ, float& maxZ) override {
    minX = minZ = -1000.0f;
    maxX = maxZ = 1000.0f;
    return true;
  }
};

// A unit of its own geometry: a block from (-halfX, 0, -halfZ) to (halfX, height, halfZ)
// drawn as twelve triangles.
class CBlockUnit : public CBaseMeshObject3D {
 public:
  CBlockUnit(float halfX, float height, float halfZ) {
    const D3DXVECTOR3 min(-halfX, 0, -halfZ), max(halfX, height, halfZ);
    for (int i = 0; i < 8; ++i) {
      m_Box[i] = D3DXVECTOR3((i & 2) != 0 ? max.x : min.x, (i & 4) != 0 ? max.y : min.y, (i & 1) != 0 ? max.z : min.z);
    }
    static const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& f : faces) {
      for (int k : {f[0], f[1], f[2], f[0], f[2], f[3]}) m_Triangles.push_back(m_Box[k]);
    }
  }
  const D3DXVECTOR3* GetBoxCorners() override { return m_Box; }
  // Its corners tell where it went, when it is asked to.
  bool BoundDrawnPoints(int /*lod*/, const D3DXMATRIX& matrix, D3DXVECTOR2& lo, D3DXVECTOR2& hi) override {
    if (!m_bBounded) return false;
    for (const D3DXVECTOR3& corner : m_Box) {
      D3DXVECTOR3 p;
      D3DXVec3TransformCoord(&p, &corner, &matrix);
      lo = D3DXVECTOR2(std::min(lo.x, p.x), std::min(lo.y, p.y));
      hi = D3DXVECTOR2(std::max(hi.x, p.x), std::max(hi.y, p.y));
    }
    return true;
  }
  void DrawGeometry(int /*lod*/) override {
    ++m_nDrawn;
    g_pD3DDevice->SetFVF(D3DFVF_XYZ);
    g_pD3DDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(m_Triangles.size() / 3), m_Triangles.data(),
                                  sizeof(D3DXVECTOR3));
  }
  void Place(float x, float z) {
    SetPosition(D3DXVECTOR3(x, 0, z));
    UpdateNow();
  }

  D3DXVECTOR3 m_Box[8];
  std::vector<D3DXVECTOR3> m_Triangles;
  int m_nDrawn = 0;
  bool m_bBounded = false;
};

class UnitShadowDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env);
    // The archive stores names in lower case.
    m_Env.Add("unitsshadow.fx", ContentFile("unitsShadow.fx")).Add("unittoshadow.fx", ContentFile("unitToShadow.fx"));
    m_Env.Mount();
    iHeightMap::SetInstance(&m_Ground);
    // The player's view: from above and behind (-z), looking down at the origin.
    m_pCamera = CSingleton<CCamera>::Instance();
    m_pCamera->SetOrbit(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(-70, 0, 0), 40.0f);
    m_pCamera->m_fFov = 60.0f;
    m_pCamera->m_fZNear = 1.0f;
    m_pCamera->m_fZFar = 1000.0f;
    m_pCamera->m_fAspect = 1.0f;
    m_pCamera->m_bProjectionChanged = true;
    m_pCamera->m_bNeedTgHeight = false;
    m_pCamera->m_bOnGround = false;
    m_pCamera->UpdateNow();
    SetLight(D3DXVECTOR3(1, -1, 0));
  }
  void TearDown() override {
    iHeightMap::SetInstance(nullptr);
    KillSingleton<CMO3DManager>();
    CBackBufferTexture::s_pFrameCounter = nullptr;
    CUnitShadow::s_bOneAtATime = false;
    CUnitShadow::s_bWholePlanes = false;
  }

  // A directional light 0 shining along the direction (normalised here).
  static void SetLight(D3DXVECTOR3 direction) {
    D3DXVec3Normalize(&direction, &direction);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Direction = {direction.x, direction.y, direction.z};
    light.Diffuse = {1, 1, 1, 1};
    g_pD3DDevice->SetLight(0, &light);
  }

  // Clears the ground and draws the shadows inside one device scene.
  void DrawFrame(std::initializer_list<CUnitShadow*> shadows) {
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kGround, 1.0f, 0);
    g_pD3DDevice->BeginScene();
    for (CUnitShadow* shadow : shadows) shadow->Render();
    g_pD3DDevice->EndScene();
    m_Pixels = m_Env.ReadBack();
  }

  // The brightness (red channel) of the ground point (x, 0, z) as the camera sees it.
  int GroundAt(float x, float z) const {
    D3DXVECTOR3 clip;
    const D3DXVECTOR3 world(x, 0, z);
    const D3DXMATRIX viewProjection = m_pCamera->GetView() * m_pCamera->GetProjection();
    D3DXVec3TransformCoord(&clip, &world, &viewProjection);
    const auto px = static_cast<unsigned>((clip.x * 0.5f + 0.5f) * kSide);
    const auto py = static_cast<unsigned>((0.5f - clip.y * 0.5f) * kSide);
    EXPECT_LT(px, kSide);
    EXPECT_LT(py, kSide);
    if (px >= kSide || py >= kSide || m_Pixels.m_Data.empty()) return -1;
    return static_cast<int>((m_Pixels.At(px, py) >> 16) & 0xFF);
  }

  // Under the unit and away from the light (along the light's way over the ground, (dx, dz))
  // dark; towards the light, to either side and beyond the shadow's end the bare ground.
  void ExpectShadowOf(float x, float z, float length, float dx = 1, float dz = 0) {
    const int bare = static_cast<int>((kGround >> 16) & 0xFF);
    for (float along : {0.0f, length * 0.6f}) {
      EXPECT_LT(GroundAt(x + dx * along, z + dz * along), bare - 40) << "no shadow " << along << " along";
    }
    const struct {
      float along, across;
    } lit[] = {{-2.5f, 0}, {0, 3}, {0, -3}, {length + 3, 0}};
    for (const auto& p : lit) {
      EXPECT_NEAR(GroundAt(x + dx * p.along - dz * p.across, z + dz * p.along + dx * p.across), bare, 3)
          << "shadow at " << p.along << " along, " << p.across << " across";
    }
  }

  CRenderTestEnv m_Env{kSide, kSide};
  CFlatGroundInUnitShadowDraw m_Ground;
  CCamera* m_pCamera = nullptr;
  ST_PIXELS m_Pixels;
};

}  // namespace

// With the shadow manager's unit switch off the ground stays bare.
TEST_F(UnitShadowDrawTest, TheGroundIsDarkerUnderTheUnit) {
  CBlockUnit unit(1, 4, 1);
  unit.Place(2, 1);
  CUnitShadow shadow(&unit, &unit, true, "unitToShadow");
  EXPECT_FLOAT_EQ(shadow.GetShadowSize(), 14.0f);
  EXPECT_EQ(CUnitShadow::GetLiveCount(), 1);
  const D3DXMATRIX view = m_pCamera->GetView(), projection = m_pCamera->GetProjection();
  const D3DXVECTOR3 eye = m_pCamera->m_vPosition;

  // 45-degree lights throw the 4-unit block's shadow 4 units beyond its far side; the
  // diagonal one a little longer.
  const struct {
    D3DXVECTOR3 light;
    float length, dx, dz;
  } lights[] = {{{1, -1, 0}, 5, 1, 0}, {{0, -1, 1}, 5, 0, 1}, {{-1, -1, 0}, 5, -1, 0},
                {{1, -1.4142135f, 1}, 7, 0.70710677f, 0.70710677f}};
  for (const auto& l : lights) {
    SetLight(l.light);
    DrawFrame({&shadow});
    ExpectShadowOf(2, 1, l.length, l.dx, l.dz);
  }
  CRenderTestEnv::SaveScreenshot("UnitShadow");
  EXPECT_EQ(unit.m_nDrawn, 4);
  // The player's view is back.
  EXPECT_EQ(m_pCamera->GetView(), view);
  EXPECT_EQ(m_pCamera->GetProjection(), projection);
  EXPECT_EQ(m_pCamera->m_vPosition, eye);
  EXPECT_FALSE(m_pCamera->m_bNeedTgHeight);

  // The current shadow manager's unit switch: off, no shadow is drawn (the unit is not drawn
  // into the texture and the ground stays bare); its static switch leaves unit shadows on.
  SetLight({1, -1, 0});
  CShadowManager manager;
  manager.SetCurrent();
  const int bare = static_cast<int>((kGround >> 16) & 0xFF);
  const struct {
    bool units, statics, shadow;
  } switches[] = {{false, true, false}, {true, false, true}, {false, false, false}};
  int drawn = unit.m_nDrawn;
  for (const auto& c : switches) {
    manager.SetUnitShadows(c.units);
    manager.SetStaticShadows(c.statics);
    DrawFrame({&shadow});
    drawn += c.shadow ? 1 : 0;
    EXPECT_EQ(unit.m_nDrawn, drawn) << c.units << c.statics;
    if (c.shadow) {
      ExpectShadowOf(2, 1, 5);
    } else {
      EXPECT_NEAR(GroundAt(2, 1), bare, 3) << c.units << c.statics;
    }
  }
}

// Each shadow renders into the shared texture right before its own plane: a wide low block
// beside a narrow tall one leaves each its own outline.
TEST_F(UnitShadowDrawTest, TwoUnitsInOneFrameEachCastTheirOwn) {
  CBlockUnit tall(1, 4, 1), wide(3, 1, 1);
  tall.Place(-6, 0);
  wide.Place(8, 0);
  CUnitShadow tallShadow(&tall, &tall, true, "unitToShadow");
  CUnitShadow wideShadow(&wide, &wide, true, "unitToShadow");
  EXPECT_EQ(CUnitShadow::GetLiveCount(), 2);
  DrawFrame({&tallShadow, &wideShadow});
  ExpectShadowOf(-6, 0, 5);
  const int bare = static_cast<int>((kGround >> 16) & 0xFF);
  EXPECT_LT(GroundAt(8 - 2.5f, 0), bare - 40);  // inside the wide block's outline
  EXPECT_LT(GroundAt(8 + 3.5f, 0), bare - 40);  // its short shadow
  EXPECT_NEAR(GroundAt(8 + 5.5f, 0), bare, 3);  // beyond it
  EXPECT_NEAR(GroundAt(8, 3), bare, 3);
}

// A unit whose clip changes: the shadow draws the mesh of the clip its slot holds at the
// time, and nothing while the slot is empty.
TEST_F(UnitShadowDrawTest, FollowsTheClipSlot) {
  ST_ANIM_RANGE range;
  range.m_sName = "walk";
  CSimpleAnimation tall(range, new CBlockUnit(1, 4, 1), true), flat(range, new CBlockUnit(1, 0.2f, 1), true);
  CBlockUnit owner(0, 0, 0);
  owner.Place(0, 0);
  CSimpleAnimation* slot = &tall;
  CUnitShadow shadow(&slot, &owner, true, "unitToShadow");
  EXPECT_FLOAT_EQ(shadow.GetShadowSize(), 14.0f);
  DrawFrame({&shadow});
  ExpectShadowOf(0, 0, 5);

  slot = &flat;  // the long shadow goes with the tall clip
  DrawFrame({&shadow});
  const int bare = static_cast<int>((kGround >> 16) & 0xFF);
  EXPECT_LT(GroundAt(0, 0), bare - 40);
  EXPECT_NEAR(GroundAt(3, 0), bare, 3);

  slot = nullptr;
  DrawFrame({&shadow});
  EXPECT_NEAR(GroundAt(0, 0), bare, 3);
  EXPECT_EQ(shadow.GetModel(), nullptr);

  // Without an animated object the clip in the slot places the shadow.
  slot = &tall;
  tall.SetPosition(D3DXVECTOR3(-4, 0, 2));
  tall.UpdateNow();
  shadow.SetModel(&slot, nullptr);
  EXPECT_EQ(shadow.GetAnimated(), &tall);
  DrawFrame({&shadow});
  ExpectShadowOf(-4, 2, 5);
}

// After a loss and a reset the first shadow rebuilds the shared target and draws again; the
// last shadow to go releases it.
TEST_F(UnitShadowDrawTest, SurvivesADeviceReset) {
  CBlockUnit unit(1, 4, 1);
  unit.Place(0, 0);
  auto shadow = std::make_unique<CUnitShadow>(&unit, &unit, true, "unitToShadow");
  auto second = std::make_unique<CUnitShadow>(&unit, &unit, false, "unitToShadow");
  DrawFrame({shadow.get()});

  auto* cache = CSingleton<CManager<CTextureNode>>::Instance();
  PlatformSimulateDeviceLoss(g_pD3DDevice);
  shadow->OnLostDevice();
  second->OnLostDevice();
  EffectManager::Instance()->OnLostDevice();
  cache->OnLostDevice();
  EXPECT_EQ(CUnitShadow::GetSharedSurface(), nullptr);
  ASSERT_EQ(g_pD3DDevice->Reset(&m_Env.m_Params), D3D_OK);
  cache->OnResetDevice();
  EffectManager::Instance()->OnResetDevice();
  shadow->OnResetDevice();
  IDirect3DSurface9* surface = CUnitShadow::GetSharedSurface();
  ASSERT_NE(surface, nullptr);
  second->OnResetDevice();
  EXPECT_EQ(CUnitShadow::GetSharedSurface(), surface);
  EXPECT_EQ(CUnitShadow::GetLiveCount(), 2);

  SetLight(D3DXVECTOR3(1, -1, 0));  // the reset put the lights back to their defaults
  m_pCamera->ResetMode();
  DrawFrame({shadow.get()});
  ExpectShadowOf(0, 0, 5);

  second.reset();
  EXPECT_NE(CUnitShadow::GetSharedTexture(), nullptr);
  shadow.reset();
  EXPECT_EQ(CUnitShadow::GetSharedTexture(), nullptr);
  EXPECT_EQ(CUnitShadow::GetSharedSurface(), nullptr);
  EXPECT_EQ(CUnitShadow::GetLiveCount(), 0);
}

// Inside engine frames: the first frame draws each shadow on its own, from the second on
// all of a frame's tiles are drawn in one visit (the atlas grows a row for more than seven),
// and the picture is the one drawn one shadow at a time. A unit turned between its tile and
// its plane is drawn again on its own, as is every shadow while the one-at-a-time switch
// is on.
TEST_F(UnitShadowDrawTest, TheShadowsOfAFrameShareOneVisitAndShowTheSamePicture) {
  std::uint32_t frame = 1;
  CBackBufferTexture::s_pFrameCounter = &frame;
  std::vector<std::unique_ptr<CBlockUnit>> units;
  std::vector<std::unique_ptr<CUnitShadow>> shadows;
  for (int i = 0; i < 10; ++i) {
    units.push_back(std::make_unique<CBlockUnit>(0.5f + 0.1f * static_cast<float>(i % 3), 1.0f + 0.3f * static_cast<float>(i), 0.6f));
    units.back()->RotateTo(static_cast<float>(i * 37), 0);
    units.back()->Place(-12.0f + 6.0f * static_cast<float>(i % 5), -6.0f + 10.0f * static_cast<float>(i / 5));
    shadows.push_back(std::make_unique<CUnitShadow>(units.back().get(), units.back().get(), true, "unitToShadow"));
  }
  const auto drawAll = [&] {
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kGround, 1.0f, 0);
    g_pD3DDevice->BeginScene();
    for (const auto& shadow : shadows) shadow->Render();
    g_pD3DDevice->EndScene();
    ++frame;
    return m_Env.ReadBack();
  };
  const auto visitsOf = [&](const std::function<ST_PIXELS()>& draw, ST_PIXELS* shot) {
    const std::uint64_t before = CUnitShadow::GetTargetVisits();
    *shot = draw();
    return CUnitShadow::GetTargetVisits() - before;
  };
  const auto differing = [](const ST_PIXELS& a, const ST_PIXELS& b) {
    int count = 0;
    for (std::size_t i = 0; i < a.m_Data.size(); ++i) count += RgbNear(a.m_Data[i], b.m_Data[i], 2) ? 0 : 1;
    return count;
  };

  ST_PIXELS first, shared, again, single;
  EXPECT_EQ(visitsOf(drawAll, &first), 10u) << "nothing drawn the frame before: each on its own";
  EXPECT_EQ(visitsOf(drawAll, &shared), 1u);
  EXPECT_EQ(CUnitShadow::GetAtlasRows(), 2);
  for (const auto& shadow : shadows) EXPECT_LT(shadow->GetTile(), 10);
  EXPECT_EQ(visitsOf(drawAll, &again), 1u);
  CUnitShadow::s_bOneAtATime = true;
  EXPECT_EQ(visitsOf(drawAll, &single), 10u);
  CUnitShadow::s_bOneAtATime = false;
  CRenderTestEnv::SaveScreenshot("UnitShadowAtlas");
  const int bare = static_cast<int>((kGround >> 16) & 0xFF);
  int shaded = 0;
  for (const std::uint32_t p : single.m_Data) shaded += static_cast<int>((p >> 16) & 0xFF) < bare - 20 ? 1 : 0;
  EXPECT_GT(shaded, 200) << "the shadows show";
  EXPECT_EQ(differing(single, first), 0);
  EXPECT_EQ(differing(single, shared), 0);
  EXPECT_EQ(differing(single, again), 0);

  // The last unit turns after the frame's tiles were drawn: its own visit draws it anew.
  ST_PIXELS turned, turnedSingle;
  drawAll();
  const auto turnLate = [&] {
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kGround, 1.0f, 0);
    g_pD3DDevice->BeginScene();
    for (std::size_t i = 0; i < shadows.size(); ++i) {
      if (i + 1 == shadows.size()) {
        units[i]->RotateTo(200.0f, 0);
        units[i]->UpdateNow();
      }
      shadows[i]->Render();
    }
    g_pD3DDevice->EndScene();
    ++frame;
    return m_Env.ReadBack();
  };
  EXPECT_EQ(visitsOf(turnLate, &turned), 2u);
  CUnitShadow::s_bOneAtATime = true;
  visitsOf(drawAll, &turnedSingle);
  EXPECT_EQ(differing(turnedSingle, turned), 0);
}

// Units whose models tell where their points went: each plane is held to a window no larger
// than a fraction of the picture, nothing is drawn for a unit out of view, and the pictures
// are those of whole planes, on flat ground and on hills, in the first frame (each tile on
// its own) and the next (the atlas's tiles).
TEST_F(UnitShadowDrawTest, PlanesHeldToTheirFiguresShowWhatWholePlanesShow) {
  std::uint32_t frame = 1;
  CBackBufferTexture::s_pFrameCounter = &frame;
  std::vector<std::unique_ptr<CBlockUnit>> units;
  std::vector<std::unique_ptr<CUnitShadow>> shadows;
  for (int i = 0; i < 9; ++i) {
    units.push_back(std::make_unique<CBlockUnit>(0.4f + 0.2f * static_cast<float>(i % 3), 1.0f + 0.4f * static_cast<float>(i), 0.5f));
    units.back()->m_bBounded = true;
    units.back()->RotateTo(static_cast<float>(i * 41), 0);
    // The last stands far out of view.
    const bool away = i == 8;
    units.back()->Place(away ? 400.0f : -12.0f + 6.0f * static_cast<float>(i % 5), -6.0f + 10.0f * static_cast<float>(i / 5));
    shadows.push_back(std::make_unique<CUnitShadow>(units.back().get(), units.back().get(), true, "unitToShadow"));
  }
  const auto drawAll = [&] {
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kGround, 1.0f, 0);
    g_pD3DDevice->BeginScene();
    for (const auto& shadow : shadows) shadow->Render();
    g_pD3DDevice->EndScene();
    return m_Env.ReadBack();
  };
  const struct {
    float hills;
    D3DXVECTOR3 light;
  } cases[] = {{0.0f, {1, -1, 0}}, {0.0f, {-0.3f, -1, 0.8f}}, {1.5f, {1, -1, 0.5f}}, {1.5f, {0, -1, -1}}};
  for (const auto& c : cases) {
    m_Ground.m_fHills = c.hills;
    SetLight(c.light);
    for (const auto& unit : units) unit->UpdateNow();
    for (int turn = 0; turn < 2; ++turn) {
      CUnitShadow::s_bWholePlanes = false;
      const ST_PIXELS held = drawAll();
      for (std::size_t i = 0; i < shadows.size(); ++i) {
        RECT window{};
        ASSERT_TRUE(shadows[i]->GetPlaneWindow(window)) << i;
        const long area = static_cast<long>(window.right - window.left) * (window.bottom - window.top);
        if (i == 8) EXPECT_EQ(area, 0) << "a window for a unit out of view";
        else EXPECT_LT(area, static_cast<long>(kSide * kSide) / 8) << i;
      }
      CUnitShadow::s_bWholePlanes = true;
      const ST_PIXELS whole = drawAll();
      ++frame;
      int differing = 0, shaded = 0;
      for (std::size_t p = 0; p < held.m_Data.size(); ++p) {
        differing += (held.m_Data[p] & 0xFFFFFFu) != (whole.m_Data[p] & 0xFFFFFFu) ? 1 : 0;
        shaded += static_cast<int>((held.m_Data[p] >> 16) & 0xFF) < 0x60 ? 1 : 0;
      }
      EXPECT_EQ(differing, 0) << "hills " << c.hills << ", turn " << turn;
      EXPECT_GT(shaded, 100) << "the shadows show";
    }
  }
}

// A frame's tiles drawn where taller figures stood the frame before: drawn whole, the planes
// show what the same figures show in tiles of their own, nothing of the taller ones.
TEST_F(UnitShadowDrawTest, ATileKeepsNothingOfTheFigureBefore) {
  std::uint32_t frame = 1;
  CBackBufferTexture::s_pFrameCounter = &frame;
  std::vector<std::unique_ptr<CBlockUnit>> units;
  std::vector<std::unique_ptr<CUnitShadow>> tall, small;
  for (int i = 0; i < 16; ++i) {
    const bool isTall = i < 8;
    units.push_back(std::make_unique<CBlockUnit>(isTall ? 1.5f : 0.3f, isTall ? 6.0f : 1.5f, isTall ? 1.5f : 0.3f));
    units.back()->m_bBounded = true;
    units.back()->Place(-12.0f + 6.0f * static_cast<float>(i % 4), -8.0f + 8.0f * static_cast<float>((i % 8) / 4));
    (isTall ? tall : small)
        .push_back(std::make_unique<CUnitShadow>(units.back().get(), units.back().get(), true, "unitToShadow"));
  }
  const auto draw = [&](const std::vector<std::unique_ptr<CUnitShadow>>& shadows) {
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kGround, 1.0f, 0);
    g_pD3DDevice->BeginScene();
    for (const auto& shadow : shadows) shadow->Render();
    g_pD3DDevice->EndScene();
    ++frame;
    return m_Env.ReadBack();
  };
  CUnitShadow::s_bWholePlanes = true;
  draw(tall);
  draw(tall);  // the tall ones in tiles 0 to 7
  const ST_PIXELS own = draw(small);  // each small one in the spare tile
  const std::uint64_t before = CUnitShadow::GetTargetVisits();
  const ST_PIXELS shared = draw(small);  // in tiles 0 to 7
  EXPECT_EQ(CUnitShadow::GetTargetVisits() - before, 1u);
  int differing = 0;
  for (std::size_t p = 0; p < own.m_Data.size(); ++p)
    differing += (own.m_Data[p] & 0xFFFFFFu) != (shared.m_Data[p] & 0xFFFFFFu) ? 1 : 0;
  EXPECT_EQ(differing, 0);
}

// A light near the horizon is raised; a light straight down still gives a usable view.
TEST_F(UnitShadowDrawTest, TheLightEyeStaysAboveTheUnit) {
  const struct {
    D3DXVECTOR3 direction;
    D3DXVECTOR3 eye;
  } cases[] = {
      {{0.6f, -0.8f, 0}, {-30, 40, 0}},
      {{-1, 0, 0}, {50, 35.3553352f, 0}},
      {{0, 0.5f, 0}, {0, 35.3553352f, -0.05f}},
      {{0, -1, 0}, {0, 50, -0.05f}},
  };
  for (const auto& c : cases) {
    const D3DXVECTOR3 eye = CUnitShadow::LightEye(c.direction);
    EXPECT_FLOAT_EQ(eye.x, c.eye.x);
    EXPECT_FLOAT_EQ(eye.y, c.eye.y);
    EXPECT_FLOAT_EQ(eye.z, c.eye.z);
    const D3DXMATRIX m = CUnitShadow::ShadowMatrix(eye);
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(static_cast<const float*>(m)[i]));
  }
  // Straight down: the shadow lies around the unit's foot.
  SetLight(D3DXVECTOR3(0, -1, 0));
  CBlockUnit unit(1, 4, 1);
  CUnitShadow shadow(&unit, &unit, false, "unitToShadow");
  DrawFrame({&shadow});
  const int bare = static_cast<int>((kGround >> 16) & 0xFF);
  EXPECT_LT(GroundAt(0, 0), bare - 40);
  EXPECT_NEAR(GroundAt(3, 0), bare, 3);
}

// The plane's yaw wraps into [0, 360) and never hangs on huge or missing angles.
TEST_F(UnitShadowDrawTest, GroundPlaneYawWraps) {
  const struct {
    float yaw, wrapped;
  } cases[] = {{810, 90}, {-90, 270}, {360, 0}, {INFINITY, 0}, {NAN, 0}, {-1e30f, std::fmod(-1e30f, 360.0f) + 360.0f}};
  CEffect* effect = EffectManager::Instance()->GetShared("unitsShadow");
  for (const auto& c : cases) {
    CGroundPlane plane;
    plane.Build(effect, 3, 2, true);
    EXPECT_EQ(plane.m_nTriangles, 4u);
    plane.SetYaw(c.yaw);
    plane.UpdateNow();
    EXPECT_FLOAT_EQ(plane.m_fYaw, c.wrapped) << c.yaw;
  }
  CGroundPlane plane;
  for (const auto& [w, d] : {std::pair{1, 4}, {4, 1}, {0, 0}, {300, 300}}) {
    EXPECT_THROW(plane.Build(effect, w, d, true), CGameException) << w << " x " << d;
  }
  effect->Release();
}
