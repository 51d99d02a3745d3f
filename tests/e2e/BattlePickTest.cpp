// Picking in the demo's battle as the player's cursor meets it: over the whole view, the
// creature the cursor finds and what a click there would do are the same whether every
// creature's posed triangles are tested for each ray (the old way) or only those of the
// creatures whose posed body's box the ray meets; a ray that meets no such box poses no
// creature at all.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "gui/Cursor.h"
#include "mesh/SkinMeshObject.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticTroop.h"
#include "tests/e2e/support/BattleDriver.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/ScreenProjection.h"

namespace {

// The height of the battle's bar along the bottom of the screen, and the grid of cursor
// places over the view above it: fine enough to meet the narrow strips where one body stands
// before another in every idle pose the creatures may be caught in.
constexpr int PICK_VIEW_BAR_H = 44;
constexpr int PICK_GRID_STEP = 12;

// What one hover step found under the cursor, and how many rays it posed against triangles.
struct ST_HOVER_PICK {
  const CTacticCreature* hovered = nullptr;
  int action = 0;
  std::uint64_t posed = 0;
};

// Puts the picking back to the game's way whatever the test does.
struct CPickingTheGamesWay {
  ~CPickingTheGamesWay() { SkinMeshObject::s_bPoseEveryRay = false; }
};

class BattlePick : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartOnTheWorldMap(m_pGame, 41));
    m_pBattle = std::make_unique<CBattleDriver>(*m_pGame);
  }

  // The player's hover step with the cursor at (x, y), the old way or the game's.
  ST_HOVER_PICK Pick(CTacticAI* ai, int x, int y, bool everyRay) {
    SkinMeshObject::s_bPoseEveryRay = everyRay;
    m_pGame->Engine()->m_pCursor->SetPosition(static_cast<float>(x), static_cast<float>(y));
    const std::uint64_t before = SkinMeshObject::GetPosedRayTests();
    ai->ProcessPlayerInput();
    SkinMeshObject::s_bPoseEveryRay = false;
    return {ai->m_pHoveredCreature, ai->m_nClickAction, SkinMeshObject::GetPosedRayTests() - before};
  }

  std::unique_ptr<CEngineHarness> m_pGame;
  std::unique_ptr<CBattleDriver> m_pBattle;
};

}  // namespace

TEST_F(BattlePick, TheBoxFirstFindsWhatEveryTriangleFindsAndPosesOnlyTheMetBoxes) {
  ASSERT_NO_FATAL_FAILURE(m_pBattle->AcceptBattleOf("ForestWolves"));
  ASSERT_NO_FATAL_FAILURE(m_pBattle->RunOpening());
  ASSERT_TRUE(m_pGame->RunUntil([] { return !CameraMoves(); }, 1000)) << "the camera does not come to rest";
  ASSERT_TRUE(m_pGame->Step());
  CTacticAI* ai = m_pBattle->AI();
  ASSERT_NE(ai, nullptr);
  ASSERT_EQ(ai->GetPhase(), TP_PLAYER_TURN);
  // The clock stopped: the creatures hold their poses while the cursor goes over the view.
  ASSERT_TRUE(m_pGame->PressKey("Pause"));
  ASSERT_TRUE(m_pGame->RunFrames(2));
  const CPickingTheGamesWay restore;
  const std::vector<CTacticCreature*> creatures = EveryLiveCreature(ai);
  std::uint64_t pickable = 0;
  for (CTacticCreature* creature : creatures) pickable += creature->IsPickable() ? 1 : 0;
  ASSERT_GT(pickable, 1u) << "fewer than two creatures in view";

  int width = 0, height = 0;
  m_pGame->BackBuffer(&width, &height);
  int missingEveryBox = 0, boxWithoutTriangle = 0, twoBodies = 0, places = 0;
  std::uint64_t posed = 0, posedOld = 0;
  for (int y = PICK_GRID_STEP / 2; y < height - PICK_VIEW_BAR_H; y += PICK_GRID_STEP) {
    for (int x = PICK_GRID_STEP / 2; x < width; x += PICK_GRID_STEP) {
      const ST_HOVER_PICK game = Pick(ai, x, y, false);
      const ST_HOVER_PICK old = Pick(ai, x, y, true);
      ++places;
      posed += game.posed;
      posedOld += old.posed;
      EXPECT_EQ(game.hovered, old.hovered) << "the cursor at " << x << ", " << y;
      EXPECT_EQ(game.action, old.action) << "the cursor at " << x << ", " << y;
      EXPECT_LE(game.posed, old.posed) << "the cursor at " << x << ", " << y;
      // The bodies the ray meets, as drawn: every creature's posed triangles.
      D3DXVECTOR3 direction;
      const D3DXVECTOR3 origin = ai->PickCell(direction);
      int bodies = 0;
      SkinMeshObject::s_bPoseEveryRay = true;
      for (CTacticCreature* creature : creatures) bodies += creature->IntersectRay(origin, direction) ? 1 : 0;
      SkinMeshObject::s_bPoseEveryRay = false;
      if (game.posed == 0) {
        ++missingEveryBox;
        EXPECT_EQ(bodies, 0) << "the cursor at " << x << ", " << y << " meets a body but no box";
        EXPECT_EQ(old.posed, pickable) << "the cursor at " << x << ", " << y;
      } else if (bodies == 0) {
        ++boxWithoutTriangle;
      }
      twoBodies += bodies >= 2 ? 1 : 0;
    }
  }
  // Every kind of place was met: beside every box, in a box beside the body, and over two
  // bodies one behind the other.
  EXPECT_GT(missingEveryBox, 0);
  EXPECT_GT(boxWithoutTriangle, 0);
  EXPECT_GT(twoBodies, 0);
  // Most of the view lies beside every creature: the old way posed every creature there.
  EXPECT_LT(posed * 4, posedOld) << "the game's way posed " << posed << " rays, the old way " << posedOld << " over "
                                 << places << " places";
  RecordProperty("posed_rays", std::to_string(posed));
  RecordProperty("posed_rays_old_way", std::to_string(posedOld));
}
