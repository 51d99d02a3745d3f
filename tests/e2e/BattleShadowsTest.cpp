// The shadows in the demo's battle as the player sees them: each creature's plane is drawn
// only in the window of the screen where its figure's picture falls, and the battle frame
// is the very frame drawn with every plane whole; the continent's kept shadow picture follows
// the trees that cast shadows near the eye as the camera moves inside one cell.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Scene.h"
#include "engine/Engine.h"
#include "mesh/UnitShadow.h"
#include "platform/D3D9Device.h"
#include "render/Camera.h"
#include "render/GroundPlane.h"
#include "render/RenderDevice.h"
#include "render/ShadowManager.h"
#include "render/Texture.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticTroop.h"
#include "terrain/Continent.h"
#include "terrain/Forest.h"
#include "terrain/QuadTree.h"
#include "terrain/TreeMassive.h"
#include "tests/e2e/support/BattleDriver.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/ScreenProjection.h"
#include "world/WorldLevel.h"

namespace {

class BattleShadows : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartOnTheWorldMap(m_pGame, 41));
    m_pBattle = std::make_unique<CBattleDriver>(*m_pGame);
  }
  void TearDown() override { CUnitShadow::s_bWholePlanes = false; }

  // Every creature of both sides in view, with its shadow.
  std::vector<CTacticCreature*> CreaturesInView() const {
    std::vector<CTacticCreature*> creatures;
    CTacticAI* ai = m_pBattle->AI();
    const auto add = [&](CTacticTroop& troop) {
      for (CTacticCreature* creature : troop.m_live)
        if (creature->IsInFrustum() && creature->GetShadow() != nullptr) creatures.push_back(creature);
    };
    for (int t = 0; t < ai->GetHeroTroopCount(); ++t) add(ai->HeroTroop(t));
    for (int t = 0; t < ai->GetEnemyTroopCount(); ++t) add(ai->EnemyTroop(t));
    return creatures;
  }

  // The game drawn as it stands, nothing updated, and read back.
  std::vector<std::uint32_t> Picture() {
    EXPECT_TRUE(m_pGame->DrawAgain());
    return m_pGame->BackBuffer(&m_nWidth, &m_nHeight);
  }

  std::unique_ptr<CEngineHarness> m_pGame;
  std::unique_ptr<CBattleDriver> m_pBattle;
  int m_nWidth = 0;
  int m_nHeight = 0;
};

int DifferingPixels(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  if (a.size() != b.size()) return -1;
  int count = 0;
  for (std::size_t i = 0; i < a.size(); ++i) count += (a[i] & 0xFFFFFFu) != (b[i] & 0xFFFFFFu) ? 1 : 0;
  return count;
}

// The texels of the continent's shadow texture, read back from the device.
std::vector<std::uint32_t> ShadowTexels(const CContinent& continent) {
  std::vector<std::uint32_t> texels;
  CTexture* texture = continent.GetShadowTexture();
  if (texture == nullptr || texture->GetD3DTexture() == nullptr) return texels;
  IDirect3DSurface9* surface = nullptr;
  IDirect3DSurface9* copy = nullptr;
  if (FAILED(texture->GetD3DTexture()->GetSurfaceLevel(0, &surface))) return texels;
  D3DSURFACE_DESC desc{};
  surface->GetDesc(&desc);
  D3DLOCKED_RECT locked{};
  if (SUCCEEDED(g_pD3DDevice->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                          &copy, nullptr)) &&
      SUCCEEDED(g_pD3DDevice->GetRenderTargetData(surface, copy)) &&
      SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
    for (UINT y = 0; y < desc.Height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(locked.pBits) + y * locked.Pitch);
      texels.insert(texels.end(), row, row + desc.Width);
    }
    copy->UnlockRect();
  }
  if (copy != nullptr) copy->Release();
  surface->Release();
  return texels;
}

// The forest the battle borrowed from the world map (or the map's own while it keeps it).
NForest::Forest* SceneForest(CEngineHarness& game) {
  for (CScene* scene : {game.Engine()->GetCurrentScene(), static_cast<CScene*>(CEngine::GetWorldLevel())}) {
    if (scene == nullptr) continue;
    for (CUpdateObject* object : scene->GetObjects())
      if (auto* forest = dynamic_cast<NForest::Forest*>(object)) return forest;
  }
  return nullptr;
}

float GroundDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

// Which trees cast shadows depends on the eye (only those near it do) and on the battle's
// hidden circle, while in a battle the light holds still: the camera is moved with its keys
// so that the eye stays inside one cell of the continent but comes over a tree outside the
// field, and the kept shadow picture must then be the one drawn afresh.
TEST_F(BattleShadows, TheKeptTreeShadowsFollowTheEyeInsideOneCell) {
  ASSERT_NE(g_pShadowManager, nullptr);
  g_pShadowManager->SetStaticShadows(true);
  ASSERT_NO_FATAL_FAILURE(m_pBattle->AcceptBattleOf("ForestWolves"));
  ASSERT_NO_FATAL_FAILURE(m_pBattle->RunOpening());
  ASSERT_TRUE(m_pGame->RunUntil([] { return !CameraMoves(); }, 1000)) << "the camera does not come to rest";
  CWorldLevel* level = CEngine::GetWorldLevel();
  ASSERT_NE(level, nullptr);
  CContinent* continent = level->GetContinent();
  NForest::Forest* forest = SceneForest(*m_pGame);
  ASSERT_TRUE(continent != nullptr && forest != nullptr && forest->GetMassive() != nullptr);
  ASSERT_TRUE(forest->IsHiddenCircleEnabled()) << "the battle hides no circle of trees";
  const CQuadTree* cells = continent->GetQuadTree();
  CCamera* camera = CSingleton<CCamera>::Instance();
  const D3DXVECTOR3 offset = camera->m_vPosition - *camera->GetTarget();

  // A tree outside the hidden circle, and two places for the camera to look at: from the
  // first the eye is far from the tree, from the second right over it, both eyes in one cell.
  const D3DXVECTOR3 centre = forest->GetHiddenCircleCenter();
  const float hidden = forest->GetHiddenCircleRadius();
  D3DXVECTOR3 away{}, over{}, tree{};
  bool found = false;
  float nearest = 1e9f;
  for (const NForest::Forest::ST_INSTANCE& instance : forest->GetInstances()) {
    const D3DXVECTOR3 p(instance.m_mWorld._41, instance.m_mWorld._42, instance.m_mWorld._43);
    if (GroundDistance(p, centre) < hidden + 2.0f) continue;
    const float fromField = GroundDistance(p, centre);
    if (fromField > nearest) continue;
    const D3DXVECTOR3 eyeOver(p.x, 0.0f, p.z);
    for (const float angle : {0.0f, 1.57f, 3.14f, 4.71f}) {
      const D3DXVECTOR3 eyeAway = eyeOver + D3DXVECTOR3(std::cos(angle), 0.0f, std::sin(angle)) * 60.0f;
      if (cells->CellX(eyeOver.x) != cells->CellX(eyeAway.x) || cells->CellZ(eyeOver.z) != cells->CellZ(eyeAway.z))
        continue;
      nearest = fromField;
      tree = p;
      over = D3DXVECTOR3(eyeOver.x - offset.x, 0.0f, eyeOver.z - offset.z);
      away = D3DXVECTOR3(eyeAway.x - offset.x, 0.0f, eyeAway.z - offset.z);
      found = true;
      break;
    }
  }
  ASSERT_TRUE(found) << "no tree outside the field with room in its cell";
  SCOPED_TRACE("the tree at " + std::to_string(tree.x) + ", " + std::to_string(tree.z));

  const auto eyeCell = [&] {
    return std::make_pair(cells->CellX(camera->m_vPosition.x), cells->CellZ(camera->m_vPosition.z));
  };
  // The camera away from the tree: the texture is drawn and kept.
  ASSERT_TRUE(m_pBattle->LookAt(away)) << "the camera keys do not bring the camera there";
  ASSERT_TRUE(m_pGame->DrawAgain());
  const auto firstCell = eyeCell();
  const std::vector<std::uint32_t> awayTexels = ShadowTexels(*continent);
  ASSERT_FALSE(awayTexels.empty());
  // Over the tree, in the same cell, with the same light.
  ASSERT_TRUE(m_pBattle->LookAt(over)) << "the camera keys do not bring the camera there";
  ASSERT_TRUE(m_pGame->DrawAgain());
  ASSERT_EQ(eyeCell(), firstCell) << "the eye left its cell";
  ASSERT_LT(GroundDistance(camera->m_vPosition, tree), 12.0f) << "the eye is not over the tree";
  const std::vector<std::uint32_t> kept = ShadowTexels(*continent);
  CContinent::s_bRedrawShadowEachFrame = true;
  ASSERT_TRUE(m_pGame->DrawAgain());
  CContinent::s_bRedrawShadowEachFrame = false;
  const std::vector<std::uint32_t> fresh = ShadowTexels(*continent);
  // The comparison means something: the tree over which the eye now stands casts a shadow.
  EXPECT_GT(DifferingPixels(awayTexels, fresh), 0) << "the tree near the eye casts no shadow";
  EXPECT_EQ(DifferingPixels(kept, fresh), 0) << "the kept shadow picture is stale";
}

TEST_F(BattleShadows, PlanesHeldToTheirFiguresShowTheFrameOfWholePlanes) {
  // The player's option of unit shadows, on.
  ASSERT_NE(g_pShadowManager, nullptr);
  g_pShadowManager->SetUnitShadows(true);
  ASSERT_NO_FATAL_FAILURE(m_pBattle->AcceptBattleOf("ForestWolves"));
  ASSERT_NO_FATAL_FAILURE(m_pBattle->RunOpening());
  ASSERT_TRUE(m_pGame->RunUntil([] { return !CameraMoves(); }, 1000)) << "the camera does not come to rest";

  const std::vector<std::uint32_t> held = Picture();
  const std::vector<CTacticCreature*> creatures = CreaturesInView();
  ASSERT_GE(creatures.size(), 10u) << "too few creatures in view";
  // Each plane was held to a window; together a small part of what the whole planes cover.
  const CCamera* camera = CSingleton<CCamera>::Instance();
  const D3DVIEWPORT9 viewport{0, 0, static_cast<DWORD>(m_nWidth), static_cast<DWORD>(m_nHeight), 0.0f, 1.0f};
  const D3DXVECTOR2 wholeSquare[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const auto area = [](const RECT& r) { return static_cast<long>(r.right - r.left) * (r.bottom - r.top); };
  long windows = 0, planes = 0;
  for (CTacticCreature* creature : creatures) {
    CUnitShadow* shadow = creature->GetShadow();
    RECT window{}, plane{};
    EXPECT_TRUE(shadow->GetPlaneWindow(window)) << "a shadow drawn whole";
    ASSERT_TRUE(shadow->GetPlane().ScreenWindow(wholeSquare, camera->GetView() * camera->GetProjection(), viewport, plane));
    windows += area(window);
    planes += area(plane);
  }
  EXPECT_LT(windows * 3, planes) << "the windows cover " << windows << " pixels, the whole planes " << planes;

  CUnitShadow::s_bWholePlanes = true;
  const std::vector<std::uint32_t> whole = Picture();
  for (CTacticCreature* creature : creatures) {
    RECT window{};
    EXPECT_FALSE(creature->GetShadow()->GetPlaneWindow(window));
  }
  CUnitShadow::s_bWholePlanes = false;
  // Pictures of the same moment are the same, and the shadows are in them.
  ASSERT_EQ(DifferingPixels(held, Picture()), 0) << "the picture changes with nothing updated";
  for (CTacticCreature* creature : creatures) creature->GetShadow()->SetVisible(false);
  const std::vector<std::uint32_t> unshaded = Picture();
  for (CTacticCreature* creature : creatures) creature->GetShadow()->SetVisible(true);
  EXPECT_GT(DifferingPixels(held, unshaded), 100) << "the shadows do not show";

  EXPECT_EQ(DifferingPixels(held, whole), 0);
}
