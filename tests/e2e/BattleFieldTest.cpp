// The battle ground in the running game: the test scene Battle opened from the title with F4
// lays the hex field on the demo continent and places both armies by the placing tables.
// The outlines, the health bars and the glow of the reachable cells show on the screen;
// five wolves walk across each other's ways without ever sharing a cell; an archer's arrow
// flies and lands, and the wolf it kills falls, tilts onto the ground and bleeds.
// With CORVANEX_SCREENSHOT_DIR set, the field is also saved there as a JPEG file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>

#include "core/Scene.h"
#include "engine/Engine.h"
#include "engine/TestBattle.h"
#include "engine/TestScene.h"
#include "platform/CRuntime.h"
#include "platform/EventInjection.h"
#include "render/Camera.h"
#include "tactic/Arrow.h"
#include "tactic/Blood.h"
#include "tactic/GexField.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticTroop.h"
#include "tactic/TimeLine.h"
#include "tactic/TrajectoryMove.h"
#include "tactic/ViewMove.h"
#include "tactic/WidthFind.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/ScreenProjection.h"

namespace {

CTestScene* BattleSceneOf(CEngineHarness& game) {
  CScene* scene = game.Engine()->GetCurrentScene();
  auto* test = scene != nullptr && scene->GetName() == "Battle" ? dynamic_cast<CTestScene*>(scene) : nullptr;
  return test != nullptr && test->GetBattle() != nullptr ? test : nullptr;
}

int BattleChannel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

// Pixels of frame a close to the colour (r, g, b) that frame b, of the same view, shows
// clearly otherwise: what a has and b does not.
int CountShownColour(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int r, int g, int bl,
                     int tolerance) {
  int count = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const auto close = [&](std::uint32_t p) {
      return std::abs(BattleChannel(p, 16) - r) <= tolerance && std::abs(BattleChannel(p, 8) - g) <= tolerance &&
             std::abs(BattleChannel(p, 0) - bl) <= tolerance;
    };
    count += close(a[i]) && !close(b[i]);
  }
  return count;
}

// A rectangle of the screen, [x0, x1] x [y0, y1].
struct SScreenRect {
  int x0, y0, x1, y1;
  bool Holds(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// The rectangles the living creatures' boxes cover on the screen: a point of the ground
// there may lie behind a creature.
std::vector<SScreenRect> CreatureRects(CTestBattle& battle, int width, int height) {
  const CCamera* camera = CSingleton<CCamera>::Instance();
  const D3DXMATRIX viewProjection = camera->GetView() * camera->GetProjection();
  std::vector<SScreenRect> rects;
  for (int side = 0; side < 2; ++side)
    for (int t = 0; t < battle.GetTroopCount(side); ++t)
      for (const CTacticCreature* creature : battle.GetTroop(side, t).m_live) {
        const D3DXVECTOR3* box = creature->GetWorldBox();
        SScreenRect rect{width, height, -1, -1};
        for (int i = 0; i < 8; ++i) {
          int x = 0, y = 0;
          if (!ProjectToPixel(box[i], viewProjection, width, height, -4 * width, x, y)) continue;
          rect = {std::min(rect.x0, x), std::min(rect.y0, y), std::max(rect.x1, x), std::max(rect.y1, y)};
        }
        rects.push_back(rect);
      }
  return rects;
}

// Of the world points, how many the camera sees on the screen clear of the creatures, and at
// how many the two pictures differ clearly (the channels' differences add up past 30) at the
// point's pixel or one within `radius` of it.
void CountChanged(const std::vector<D3DXVECTOR3>& points, const std::vector<SScreenRect>& creatures,
                  const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int width, int height,
                  int radius, int& seen, int& changed) {
  const CCamera* camera = CSingleton<CCamera>::Instance();
  const D3DXMATRIX viewProjection = camera->GetView() * camera->GetProjection();
  seen = changed = 0;
  for (const D3DXVECTOR3& p : points) {
    int x = 0, y = 0;
    if (!ProjectToPixel(p, viewProjection, width, height, radius, x, y)) continue;
    if (std::any_of(creatures.begin(), creatures.end(), [&](const SScreenRect& r) { return r.Holds(x, y); })) continue;
    ++seen;
    bool differs = false;
    for (int dy = -radius; dy <= radius && !differs; ++dy)
      for (int dx = -radius; dx <= radius && !differs; ++dx) {
        const std::size_t i = static_cast<std::size_t>(y + dy) * width + (x + dx);
        int difference = 0;
        for (int shift : {0, 8, 16}) difference += std::abs(BattleChannel(a[i], shift) - BattleChannel(b[i], shift));
        differs = difference > 30;
      }
    changed += differs;
  }
}

void KeepBattleScreenshot(CEngineHarness& game) {
  const char* dir = std::getenv("CORVANEX_SCREENSHOT_DIR");
  if (dir == nullptr) return;
  game.Engine()->TakeScreenshot();
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(game.ScreenshotDir() + "ScreenShot000.jpg", std::filesystem::path(dir) / "BattleField.jpg",
                             std::filesystem::copy_options::overwrite_existing);
}

// The cell (column, row) of the field; -1 outside it.
int BattleCellOf(const CGexField& field, int column, int row) {
  if (column < -field.GetH() || column > field.GetH() || row < -field.GetV() || row > field.GetV()) return -1;
  return (field.GetV() - row) * field.GetW() + field.GetH() + column;
}

// The cells a troop may walk to in one turn, by the movement rule as the field shows it: a
// step goes from a cell to one of the six around it (their centres one row pitch apart), onto
// a free cell only (not closed, nobody on it), at most `steps` steps from a cell where one of
// the troop's creatures stands. Worked out here from the cells' centres and their freedom
// alone, and kept as the steps each cell takes (0 where the troop stands, -1 unreached).
std::vector<int> StepsByTheRule(const CGexField& field, const CTacticTroop& troop, int steps) {
  const int count = field.GetCellCount();
  std::vector<int> taken(static_cast<std::size_t>(count), -1);
  std::vector<int> front;
  for (std::size_t k = 0; k < troop.m_live.GetCount(); ++k) {
    taken[static_cast<std::size_t>(troop.m_live[k]->GetCell())] = 0;
    front.push_back(troop.m_live[k]->GetCell());
  }
  const float pitch = CGexField::ROW_PITCH;
  for (int step = 1; step <= steps && !front.empty(); ++step) {
    std::vector<int> next;
    for (const int from : front)
      for (int to = 0; to < count; ++to) {
        if (taken[static_cast<std::size_t>(to)] >= 0 || !field.GetCell(to).bFree) continue;
        const float apart = std::hypot(field.GetCell(to).x - field.GetCell(from).x,
                                       field.GetCell(to).z - field.GetCell(from).z);
        if (std::fabs(apart - pitch) > 0.05f * pitch) continue;
        taken[static_cast<std::size_t>(to)] = step;
        next.push_back(to);
      }
    front.swap(next);
  }
  return taken;
}

}  // namespace

TEST(BattleField, F4LaysTheFieldWhereTheArmiesStandWalkShootAndFall) {
  CrtSrand(29);
  CEngineHarness game({.width = 640, .height = 480, .commandLine = "-nologo", .extraFiles = {}});
  game.Start();
  ASSERT_TRUE(game.RunFrames(2));
  InjectKey("F4", true);
  InjectKey("F4", false);
  ASSERT_TRUE(game.RunUntil([&] { return BattleSceneOf(game) != nullptr; }, 100));
  CTestScene* scene = BattleSceneOf(game);
  CTestBattle* battle = scene->GetBattle();
  CGexField* field = battle->GetField();
  ASSERT_EQ(battle->GetTroopCount(0), 3);
  ASSERT_EQ(battle->GetTroopCount(1), 2);

  // Every creature stands on its own cell, the hero's army south of the centre and the
  // enemy's north of it.
  std::set<int> cells;
  for (int side = 0; side < 2; ++side) {
    for (int t = 0; t < battle->GetTroopCount(side); ++t) {
      CTacticTroop& troop = battle->GetTroop(side, t);
      for (std::size_t k = 0; k < troop.m_live.GetCount(); ++k) {
        CTacticCreature* creature = troop.m_live[k];
        ASSERT_TRUE(field->IsInside(creature->GetCell()));
        EXPECT_EQ(field->GetCell(creature->GetCell()).pOccupant, creature);
        EXPECT_TRUE(cells.insert(creature->GetCell()).second) << "two creatures on cell " << creature->GetCell();
        EXPECT_EQ(creature->m_vPosition.z < field->GetCentre().z, side == 0);
        creature->UpdateAliveFlag();
      }
    }
  }
  ASSERT_TRUE(game.RunFrames(20));
  int width = 0, height = 0;
  const std::vector<std::uint32_t> withGrid = game.BackBuffer(&width, &height);
  KeepBattleScreenshot(game);

  // The outlines are red; the bars of full health green.
  field->Hide();
  for (int side = 0; side < 2; ++side)
    for (int t = 0; t < battle->GetTroopCount(side); ++t) battle->GetTroop(side, t).HideHealthBars();
  ASSERT_TRUE(game.RunFrames(2));
  const std::vector<std::uint32_t> bare = game.BackBuffer();
  EXPECT_GT(CountShownColour(withGrid, bare, 255, 0, 0, 60), 300) << "red outlines";
  EXPECT_GT(CountShownColour(withGrid, bare, 0x30, 0xD0, 0x40, 30), 100) << "green bars";

  // The cells the troop in the front middle reaches glow on the ground (the archers: the
  // hero himself stands behind his army), and no other cell does. The same moment is drawn
  // with the marks and without them, so that the marks are all that differs; the cells
  // looked at are those no creature may stand before.
  CTacticTroop& heroes = battle->GetTroop(0, 1);
  heroes.UpdateTargets(false, false);
  std::vector<D3DXVECTOR3> reachable, unreachable;
  for (int i = 0; i < field->GetCellCount(); ++i) {
    const ST_GEX_CELL& cell = field->GetCell(i);
    (heroes.m_reachable[i] ? reachable : unreachable).emplace_back(cell.x, field->GetCentre().y, cell.z);
  }
  ASSERT_GT(reachable.size(), 6u);
  // Those cells are the ones the movement rule gives: each free cell within the troop's move
  // of its creatures, by free cells, and none farther or behind another creature.
  const std::vector<int> byRule = StepsByTheRule(*field, heroes, heroes.m_nMoveDistance);
  int farthest = 0, beyond = 0;
  for (int i = 0; i < field->GetCellCount(); ++i) {
    EXPECT_EQ(static_cast<bool>(heroes.m_reachable[i]), byRule[i] > 0) << "cell " << i << ", steps " << byRule[i];
    farthest += byRule[i] == heroes.m_nMoveDistance;
  }
  for (const int far : StepsByTheRule(*field, heroes, heroes.m_nMoveDistance + 1))
    beyond += far == heroes.m_nMoveDistance + 1;
  EXPECT_GT(farthest, 0) << "no cell at the end of the move";
  EXPECT_GT(beyond, 0) << "no free cell a step beyond the move to tell it from";
  ASSERT_GT(battle->GetMoveMarks()->GetCount(), 0u);
  ASSERT_TRUE(game.RunFrames(2));
  ASSERT_TRUE(game.DrawAgain());
  const std::vector<std::uint32_t> marked = game.BackBuffer();
  battle->GetMoveMarks()->Hide();
  ASSERT_TRUE(game.DrawAgain());
  const std::vector<std::uint32_t> unmarked = game.BackBuffer();
  const std::vector<SScreenRect> creatures = CreatureRects(*battle, width, height);
  int seen = 0, changed = 0;
  CountChanged(reachable, creatures, marked, unmarked, width, height, 2, seen, changed);
  EXPECT_GT(seen, 6);
  EXPECT_EQ(changed, seen) << "reachable cells not lit, of " << seen << " on the screen";
  CountChanged(unreachable, creatures, marked, unmarked, width, height, 0, seen, changed);
  EXPECT_GT(seen, 20);
  EXPECT_EQ(changed, 0) << "unreachable cells lit, of " << seen << " on the screen";

  // Five wolves walk to the mirror image of their cells three rows further south: their ways
  // cross, and the time line keeps any two of them out of one cell at one step.
  CTacticTroop& pack = battle->GetTroop(1, 0);
  ASSERT_EQ(pack.m_live.GetCount(), 5u);
  CTimeLine* timeLine = CSingleton<CTimeLine>::Instance();
  timeLine->Clear();
  CWidthFind finder(field);
  std::vector<CTrajectoryMove> ways(5);
  std::vector<int> targets;
  pack.FreeCells();
  for (int k = 0; k < 5; ++k) {
    CTacticCreature* wolf = pack.m_live[k];
    const int column = wolf->GetCell() % field->GetW() - field->GetH();
    const int row = field->GetV() - wolf->GetCell() / field->GetW();
    const int target = BattleCellOf(*field, -column, row - 3);
    ASSERT_TRUE(field->IsInside(target));
    ASSERT_TRUE(field->GetCell(target).bFree) << "the wolves' way ends on an open cell";
    targets.push_back(target);
    wolf->MoveTo(target, &ways[k], &finder, 0);
  }
  bool walked = false, shared = false;
  ASSERT_TRUE(game.RunUntil(
      [&] {
        std::set<int> at;
        bool busy = false;
        for (int k = 0; k < 5; ++k) {
          CTacticCreature* wolf = pack.m_live[k];
          busy |= wolf->IsBusy();
          walked |= wolf->GetState() == CS_WALK;
          if (wolf->GetState() == CS_WALK)
            shared |= !at.insert(field->GetCellIndex(wolf->m_vPosition.x, wolf->m_vPosition.z)).second;
        }
        return walked && !busy;
      },
      1500));
  EXPECT_FALSE(shared) << "two wolves stood in one cell at one step";
  for (int k = 0; k < 5; ++k) {
    CTacticCreature* wolf = pack.m_live[k];
    EXPECT_EQ(field->GetCellIndex(wolf->m_vPosition.x, wolf->m_vPosition.z), targets[k]) << "wolf " << k;
    wolf->SetCell(targets[k]);
  }

  // An archer shoots a wolf of the second pack with a blow that kills it: the arrow flies
  // and lands, the wolf plays its death, tilts onto the ground, bleeds and stays dead.
  CTacticCreature* archer = battle->GetTroop(0, 1).m_live[0];
  CTacticTroop& second = battle->GetTroop(1, 1);
  CTacticCreature* victim = second.m_live[0];
  const int victimCell = victim->GetCell();
  ASSERT_NE(archer->GetArrow(), nullptr);
  victim->SetPendingDamage(victim->GetHealth(), false);
  archer->StartShot(victim, 0);
  bool flew = false, tilted = false, bled = false;
  ASSERT_TRUE(game.RunUntil(
      [&] {
        flew |= archer->GetArrow()->IsFlying();
        tilted |= victim->GetTiltSteps() > 0;
        for (const CUpdateObject* object : scene->GetObjects()) bled |= dynamic_cast<const CBlood*>(object) != nullptr;
        return victim->GetState() == CS_DEAD && !archer->IsBusy();
      },
      600));
  EXPECT_TRUE(flew);
  EXPECT_TRUE(tilted);
  EXPECT_TRUE(bled);
  EXPECT_EQ(victim->GetHealth(), 0);
  EXPECT_EQ(second.CountDead(), 1);
  EXPECT_TRUE(field->GetCell(victimCell).bFree);
  EXPECT_EQ(field->GetCell(victimCell).pOccupant, nullptr);
  ASSERT_TRUE(game.RunFrames(10));
  EXPECT_EQ(victim->GetState(), CS_DEAD);
  KillSingleton<CTimeLine>();

  InjectKey("Escape", true);
  InjectKey("Escape", false);
  EXPECT_TRUE(game.RunUntil(
      [&] {
        const CScene* current = game.Engine()->GetCurrentScene();
        return current != nullptr && current->GetName() == "Title";
      },
      50));
}
