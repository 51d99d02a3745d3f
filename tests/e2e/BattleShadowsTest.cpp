// The creatures' shadows in the demo's battle as the player sees them: each plane is drawn
// only in the window of the screen where its figure's picture falls, and the battle frame
// is the very frame drawn with every plane whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "mesh/UnitShadow.h"
#include "render/Camera.h"
#include "render/GroundPlane.h"
#include "render/ShadowManager.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticTroop.h"
#include "tests/e2e/support/BattleDriver.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/ScreenProjection.h"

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

}  // namespace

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
