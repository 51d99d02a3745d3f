// What the player sees when a troop of the hero's starts its turn in the demo's battle: the
// camera comes to rest where the troop and every cell it can walk to are on the screen, above
// the battle's bar, and that bar shows nothing of the world map's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "platform/CRuntime.h"
#include "render/Camera.h"
#include "tactic/GexField.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticLevel.h"
#include "tactic/TacticTroop.h"
#include "tests/e2e/support/BattleDriver.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/ScreenProjection.h"

namespace {

// The height of the battle's bar along the bottom of the screen.
constexpr int VIEW_BAR_H = 44;

// Whether two pixels differ clearly in any channel.
bool Differs(std::uint32_t a, std::uint32_t b) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 12) return true;
  return false;
}

class BattleView : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartOnTheWorldMap(m_pGame, 41));
    m_pBattle = std::make_unique<CBattleDriver>(*m_pGame);
  }

  // Whether the world point shows on the screen above the bar.
  bool Shown(const D3DXVECTOR3& point) const {
    const CCamera* camera = CSingleton<CCamera>::Instance();
    int width = 0, height = 0, x = 0, y = 0;
    m_pGame->BackBuffer(&width, &height);
    return ProjectToPixel(point, camera->GetView() * camera->GetProjection(), width, height, 4, x, y) &&
           y < height - VIEW_BAR_H;
  }

  std::unique_ptr<CEngineHarness> m_pGame;
  std::unique_ptr<CBattleDriver> m_pBattle;
};

}  // namespace

TEST_F(BattleView, TheTurnShowsTheActingTroopAndItsReach) {
  ASSERT_NO_FATAL_FAILURE(m_pBattle->AcceptBattleOf("ForestWolves"));
  ASSERT_NO_FATAL_FAILURE(m_pBattle->RunOpening());
  ASSERT_TRUE(m_pGame->RunUntil([] { return !CameraMoves(); }, 1000)) << "the camera does not come to rest";
  ASSERT_TRUE(m_pGame->Step());
  CTacticAI* ai = m_pBattle->AI();
  CTacticTroop* troop = ai->GetCurrentTroop();
  ASSERT_NE(troop, nullptr);
  ASSERT_EQ(troop->GetSide(), 0) << "the hero's side acts first";

  // The troop: every one of its creatures.
  for (CTacticCreature* creature : troop->m_live)
    EXPECT_TRUE(Shown(creature->m_vPosition)) << "a creature of the acting troop is off the screen";
  // Its reach: the cell it can walk to that lies farthest from it, and every other one.
  const D3DXVECTOR3 centre = troop->GetCentre();
  int reachable = 0, hidden = 0;
  float farthest = -1.0f;
  D3DXVECTOR3 far(0.0f, 0.0f, 0.0f);
  for (std::size_t i = 0; i < troop->m_reachable.GetCount(); ++i) {
    if (!troop->m_reachable[i]) continue;
    const ST_GEX_CELL& cell = ai->m_pField->GetCell(static_cast<int>(i));
    const D3DXVECTOR3 point(cell.x, centre.y, cell.z);
    ++reachable;
    hidden += Shown(point) ? 0 : 1;
    const float distance = std::hypot(cell.x - centre.x, cell.z - centre.z);
    if (distance > farthest) {
      farthest = distance;
      far = point;
    }
  }
  ASSERT_GT(reachable, 6) << "the troop reaches no cells";
  EXPECT_TRUE(Shown(far)) << "the farthest reachable cell, " << farthest << " units away, is off the screen";
  EXPECT_EQ(hidden, 0) << "of " << reachable << " reachable cells";

  // The world map's bar of buttons is not drawn under the battle's: with the clock stopped,
  // hiding it changes no pixel of the battle's bar.
  ASSERT_TRUE(m_pGame->PressKey("Pause"));
  ASSERT_TRUE(m_pGame->RunFrames(2));
  int width = 0, height = 0;
  const std::vector<std::uint32_t> before = m_pGame->BackBuffer(&width, &height);
  m_pGame->LuaRun("GUIScene.WorldLevel.HideAll()");
  ASSERT_TRUE(m_pGame->RunFrames(2));
  const std::vector<std::uint32_t> after = m_pGame->BackBuffer();
  ASSERT_TRUE(m_pGame->PressKey("Pause"));
  int changed = 0;
  for (int y = height - VIEW_BAR_H; y < height; ++y)
    for (int x = 0; x < width; ++x) changed += Differs(before[y * width + x], after[y * width + x]);
  EXPECT_EQ(changed, 0) << "pixels of the battle's bar show the world map's bar";
}
