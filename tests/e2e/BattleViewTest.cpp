// What the player sees when a troop of the hero's starts its turn in the demo's battle: the
// camera comes to rest where the troop and every cell it can walk to are on the screen, above
// the battle's bar, looking toward the enemy, and that bar shows nothing of the world map's;
// the wheel turns the camera out until the whole field shows; the world map's hero and army
// figures are not drawn and do not walk, nor its trees on the field; the cursor finds the
// wolves on the upper part of their bodies as drawn; the cells' glow lies on the ground,
// under the figures standing before it; and the wolves' turn is seen as the player's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "gui/Cursor.h"
#include "mesh/LoopAnimation.h"
#include "mesh/SimpleAnimation.h"
#include "platform/CRuntime.h"
#include "platform/EventInjection.h"
#include "render/Camera.h"
#include "render/GroundPlane.h"
#include "render/iHeightMap.h"
#include "tactic/GexField.h"
#include "tactic/Standard.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticLevel.h"
#include "tactic/TacticTroop.h"
#include "tactic/ViewMove.h"
#include "tactic/ViewMovePoint.h"
#include "terrain/Forest.h"
#include "terrain/ForestFile.h"
#include "terrain/TreeMassive.h"
#include "world/Hero.h"
#include "world/WorldLevel.h"
#include "tests/e2e/support/BattleDriver.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/ScreenProjection.h"
#include "tests/support/ContentFile.h"

namespace {

// The height of the battle's bar along the bottom of the screen.
constexpr int VIEW_BAR_H = 44;

// Whether two pixels differ clearly in any channel.
bool Differs(std::uint32_t a, std::uint32_t b) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 12) return true;
  return false;
}

// The cells the troop can walk to, as the battle marks them.
std::vector<bool> ReachOf(const CTacticTroop* troop) {
  std::vector<bool> reach(troop->m_reachable.GetCount());
  for (std::size_t i = 0; i < reach.size(); ++i) reach[i] = troop->m_reachable[i];
  return reach;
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

  // Every creature of the troop and every cell of its reach (the cells it can walk to) show on
  // the screen above the bar.
  void ExpectTroopAndReachShown(CTacticTroop* troop, const std::vector<bool>& reach, const char* when) const {
    const CTacticAI* ai = m_pBattle->AI();
    for (CTacticCreature* creature : troop->m_live)
      EXPECT_TRUE(Shown(creature->m_vPosition)) << when << ": a creature of the acting troop is off the screen";
    // Its reach: the cell it can walk to that lies farthest from it, and every other one.
    const D3DXVECTOR3 centre = troop->GetCentre();
    int reachable = 0, hidden = 0;
    std::string first;
    float farthest = -1.0f;
    D3DXVECTOR3 far(0.0f, 0.0f, 0.0f);
    for (std::size_t i = 0; i < reach.size(); ++i) {
      if (!reach[i]) continue;
      const ST_GEX_CELL& cell = ai->m_pField->GetCell(static_cast<int>(i));
      const D3DXVECTOR3 point(cell.x, centre.y, cell.z);
      ++reachable;
      if (!Shown(point) && hidden++ == 0) {
        // Where the first hidden cell lies from the troop's centre, for the message.
        first = "; the first hidden lies " + std::to_string(cell.x - centre.x) + ", " + std::to_string(cell.z - centre.z) +
                " from the troop";
      }
      const float distance = std::hypot(cell.x - centre.x, cell.z - centre.z);
      if (distance > farthest) {
        farthest = distance;
        far = point;
      }
    }
    ASSERT_GT(reachable, 6) << when << ": the troop reaches no cells";
    EXPECT_TRUE(Shown(far)) << when << ": the farthest reachable cell, " << farthest << " units away, is off the screen";
    const CCamera* camera = CSingleton<CCamera>::Instance();
    EXPECT_EQ(hidden, 0) << when << ": of " << reachable << " reachable cells" << first << "; the camera's yaw "
                         << camera->m_vRotation.y << ", distance " << camera->m_fDistance;
  }

  // A point a fifth of the way down the creature's body as the screen shows it, clear of the
  // bar and of the unit panel (top right), and a few pixels clear of every other creature's
  // body, which its idle pose may move over the point before the cursor gets there; false
  // when too little of the body shows or another one is that near.
  bool BodyTopOnScreen(CTacticCreature* creature, int& x, int& y) {
    CSimpleAnimation* body = creature->GetCurrentAnimation();
    if (body == nullptr || !m_pGame->PressKey("Pause") || !m_pGame->RunFrames(2)) return false;
    int width = 0, height = 0;
    const std::vector<std::uint32_t> shown = m_pGame->BackBuffer(&width, &height);
    body->Hide();
    bool ran = m_pGame->DrawAgain();
    const std::vector<std::uint32_t> hidden = m_pGame->BackBuffer();
    body->Show();
    std::vector<CSimpleAnimation*> others;
    CTacticAI* ai = m_pBattle->AI();
    if (ai != nullptr)
      for (CTacticCreature* other : EveryLiveCreature(ai))
        if (other != creature && other->GetCurrentAnimation() != nullptr) others.push_back(other->GetCurrentAnimation());
    for (CSimpleAnimation* other : others) other->Hide();
    ran = m_pGame->DrawAgain() && ran;
    const std::vector<std::uint32_t> alone = m_pGame->BackBuffer();
    for (CSimpleAnimation* other : others) other->Show();
    if (!ran || !m_pGame->PressKey("Pause")) return false;
    int top = height, bottom = -1, count = 0;
    for (int row = 0; row < height - VIEW_BAR_H; ++row)
      for (int column = 0; column < width; ++column)
        if (Differs(shown[row * width + column], hidden[row * width + column])) {
          top = std::min(top, row);
          bottom = std::max(bottom, row);
          ++count;
        }
    if (count < 40) return false;
    // The middle of the body's pixels in the row a fifth of the way down.
    y = top + (bottom - top) / 5;
    int left = width, right = -1;
    for (int column = 0; column < width; ++column)
      if (Differs(shown[y * width + column], hidden[y * width + column])) {
        left = std::min(left, column);
        right = std::max(right, column);
      }
    x = (left + right) / 2;
    if (right < 0 || !Differs(shown[y * width + x], hidden[y * width + x]) || (x > width - 256 && y < 216)) return false;
    constexpr int CLEAR = 6;
    for (int row = std::max(0, y - CLEAR); row <= std::min(height - 1, y + CLEAR); ++row)
      for (int column = std::max(0, x - CLEAR); column <= std::min(width - 1, x + CLEAR); ++column)
        if (Differs(shown[row * width + column], alone[row * width + column])) return false;
    return true;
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

  ExpectTroopAndReachShown(troop, ReachOf(troop), "the player's turn");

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

  // The cursor finds every wolf in view on the upper part of its body as drawn: the pixels
  // that change when the wolf alone is not drawn (the clock stopped) are its body on the
  // screen; the cursor rests a fifth of the way down them, and the wolf's troop answers with
  // the cursor of the rules (a blow, a shot, or the one that says it is out of reach).
  int hovered = 0;
  for (CTacticCreature* wolf : LiveEnemies(ai)) {
    int x = 0, y = 0;
    if (!BodyTopOnScreen(wolf, x, y)) continue;
    ASSERT_TRUE(m_pGame->MoveCursorTo(x, y));
    ASSERT_TRUE(m_pGame->RunFrames(2));
    ++hovered;
    const CTacticCreature* found = ai->m_pHoveredCreature;
    EXPECT_TRUE(found != nullptr && found->GetTroop() == wolf->GetTroop())
        << "the cursor at " << x << ", " << y << " on the upper body of a wolf of troop " << wolf->GetTroop()->m_nIndex
        << " found " << (found == nullptr ? std::string("nothing") : "a creature of side " + std::to_string(found->GetSide()));
    // Not the default arrow: the picture of a blow or a shot, allowed or not.
    const CCursor* cursor = m_pGame->Engine()->m_pCursor;
    EXPECT_NE(cursor->GetCursorTexture(), ai->m_pCursorPictures[CTacticAI::CP_DEFAULT].Get()) << "at " << x << ", " << y;
    EXPECT_NE(cursor->GetState() == "Default" ? cursor->GetCursorTexture() : nullptr,
              cursor->m_States.at("Default").Get())
        << "at " << x << ", " << y;
  }
  EXPECT_GT(hovered, 0) << "no wolf in view";

  // The enemy's turn is seen as the player's: once the player passes his troops, the camera
  // comes to rest where the wolves' acting troop and every cell it could walk to show.
  CTacticTroop* enemy = nullptr;
  ASSERT_TRUE(m_pGame->RunUntil(
      [&] {
        if (ai->GetPhase() == TP_PLAYER_TURN && ai->GetCurrentTroop()->GetSide() == 0) {
          InjectKey("Space", true);
          InjectKey("Space", false);
          return false;
        }
        if (ai->GetPhase() != TP_ENEMY_MOVE && ai->GetPhase() != TP_ENEMY_ATTACK) return false;
        enemy = ai->GetCurrentTroop();
        return true;
      },
      3000))
      << "no troop of the wolves acted";
  ASSERT_EQ(enemy->GetSide(), 1);
  // What it could reach as its turn began: where it stood, its walk not yet begun.
  const std::vector<bool> reach = ReachOf(enemy);
  ASSERT_TRUE(m_pGame->RunUntil([] { return !CameraMoves(); }, 1000)) << "the camera does not come to rest";
  ASSERT_TRUE(m_pGame->Step());
  ExpectTroopAndReachShown(enemy, reach, "the wolves' turn");
}

// The glowing cells lie on the ground: a figure standing before a lit cell hides the glow
// behind it. With the acting troop's reach lit and, the cursor resting on a wolf, the pack's
// reach too, the moment is drawn four times: with the cells' glow and the grid or without
// them, with the figures on the field or without them. Where a figure shows and the ground
// behind it glows once the figures are gone, the figure keeps its colour whatever the cells
// show.
TEST_F(BattleView, TheCellsGlowOnTheGroundNotOnTheFiguresBeforeThem) {
  ASSERT_NO_FATAL_FAILURE(m_pBattle->AcceptBattleOf("ForestWolves"));
  ASSERT_NO_FATAL_FAILURE(m_pBattle->RunOpening());
  ASSERT_TRUE(m_pGame->RunUntil([] { return !CameraMoves(); }, 1000)) << "the camera does not come to rest";
  CTacticAI* ai = m_pBattle->AI();
  ASSERT_EQ(ai->GetCurrentTroop()->GetSide(), 0) << "the hero's side acts first";
  ViewMovePoint* pointed = Singleton<ViewMovePoint>::m_instance;
  ViewMove* moves = Singleton<ViewMove>::m_instance;
  ASSERT_TRUE(pointed != nullptr && moves != nullptr);
  bool hovered = false;
  for (CTacticCreature* wolf : LiveEnemies(ai)) {
    int x = 0, y = 0;
    if (hovered || !BodyTopOnScreen(wolf, x, y)) continue;
    ASSERT_TRUE(m_pGame->MoveCursorTo(x, y));
    hovered = m_pGame->RunUntil([&] { return pointed->GetShownTroop() == wolf->GetTroop(); }, 200);
  }
  ASSERT_TRUE(hovered) << "resting the cursor on a wolf does not show its pack's reach";
  ASSERT_GT(moves->GetCount(), 0u) << "the acting troop's reach is not lit";

  // The figures: the creatures' bodies and the standards' flags. The cursor stays out of
  // every picture.
  CGroundPlane* grid = m_pBattle->Level()->GetGlowPlane();
  CCursor* cursor = m_pGame->Engine()->m_pCursor;
  const auto draw = [&](bool marks, bool figures) {
    for (CRenderObject* mark : {static_cast<CRenderObject*>(pointed), static_cast<CRenderObject*>(moves),
                                static_cast<CRenderObject*>(grid)})
      mark->SetVisible(marks);
    for (CTacticCreature* creature : EveryLiveCreature(ai))
      if (CSimpleAnimation* body = creature->GetCurrentAnimation()) body->SetVisible(figures);
    for (CStandard* standard : ai->m_standards) standard->GetFlagAnimation()->SetVisible(figures);
    EXPECT_TRUE(m_pGame->DrawAgain());
    return m_pGame->BackBuffer();
  };
  const bool gridShown = grid->IsVisible();
  cursor->SetVisible(false);
  const std::vector<std::uint32_t> marked = draw(true, true), unmarked = draw(false, true),
                                   markedBare = draw(true, false), unmarkedBare = draw(false, false);
  draw(true, true);
  grid->SetVisible(gridShown);
  cursor->SetVisible(true);
  int overLit = 0, tinted = 0;
  for (std::size_t i = 0; i < marked.size(); ++i) {
    if (!Differs(unmarked[i], unmarkedBare[i]) || !Differs(markedBare[i], unmarkedBare[i])) continue;
    ++overLit;
    tinted += Differs(marked[i], unmarked[i]);
  }
  ASSERT_GT(overLit, 100) << "no figure stands before a lit cell: the check proves nothing";
  // Feet standing on a lit cell (the acting troop's own cells are in its reach) take the glow
  // of the ground at them.
  EXPECT_LT(tinted, overLit / 10) << "pixels of figures tinted by the cells behind them, of " << overLit;

  // And the ground does not hide them: with the figures gone, the middle of every lit cell on
  // the screen glows, near the camera and far from it.
  int width = 0, height = 0, seen = 0, hidden = 0;
  m_pGame->BackBuffer(&width, &height);
  const CCamera* camera = CSingleton<CCamera>::Instance();
  for (const GexView* view : {static_cast<const GexView*>(pointed), static_cast<const GexView*>(moves)})
    for (unsigned t = 0; t < view->GetCount(); ++t) {
      D3DXVECTOR3 middle = view->GetTile(t)->m_vPosition;
      middle.y = iHeightMap::GetTerrainHeight(middle.x, middle.z);
      int x = 0, y = 0;
      if (!ProjectToPixel(middle, camera->GetView() * camera->GetProjection(), width, height, 2, x, y) ||
          y >= height - VIEW_BAR_H)
        continue;
      ++seen;
      bool glows = false;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          const std::size_t i = static_cast<std::size_t>(y + dy) * width + (x + dx);
          glows |= Differs(markedBare[i], unmarkedBare[i]);
        }
      hidden += !glows;
    }
  EXPECT_GT(seen, 20);
  EXPECT_EQ(hidden, 0) << "lit cells hidden by the ground, of " << seen << " on the screen";
}


TEST_F(BattleView, TheTurnFacesTheEnemyAndTheWheelShowsTheWholeField) {
  ASSERT_NO_FATAL_FAILURE(m_pBattle->AcceptBattleOf("ForestWolves"));
  ASSERT_NO_FATAL_FAILURE(m_pBattle->RunOpening());
  ASSERT_TRUE(m_pGame->RunUntil([] { return !CameraMoves(); }, 1000)) << "the camera does not come to rest";
  ASSERT_TRUE(m_pGame->Step());
  CTacticAI* ai = m_pBattle->AI();
  ASSERT_EQ(ai->GetCurrentTroop()->GetSide(), 0) << "the hero's side acts first";

  // The player's turn looks over the acting troop toward the enemy: the enemy's troops lie
  // ahead, on the screen.
  int shown = 0;
  for (int t = 0; t < ai->GetEnemyTroopCount(); ++t) shown += Shown(ai->EnemyTroop(t).GetCentre());
  EXPECT_GE(2 * shown, ai->GetEnemyTroopCount()) << shown << " of " << ai->GetEnemyTroopCount()
                                                 << " enemy troops in view; the camera's yaw "
                                                 << CSingleton<CCamera>::Instance()->m_vRotation.y;

  // Turned out as far as it goes, the wheel shows every creature of both sides at once.
  for (int notch = 0; notch < 40; ++notch) {
    ASSERT_TRUE(InjectMouseWheel(-1));
    ASSERT_TRUE(m_pGame->RunFrames(2));
  }
  ASSERT_TRUE(m_pGame->RunUntil([] { return !CameraMoves(); }, 1000)) << "the zoom does not come to rest";
  ASSERT_TRUE(m_pGame->Step());
  int hidden = 0, creatures = 0;
  for (int i = 0; i < ai->GetTotalTroopCount(); ++i)
    for (CTacticCreature* creature : ai->TroopAt(i)->m_live) {
      ++creatures;
      hidden += !Shown(creature->m_vPosition);
    }
  EXPECT_EQ(hidden, 0) << "of " << creatures << " creatures, zoomed out to "
                       << CSingleton<CCamera>::Instance()->m_fDistance;
}

TEST_F(BattleView, TheWorldMapsFiguresWaitUnseenOnTheMap) {
  ASSERT_NO_FATAL_FAILURE(m_pBattle->AcceptBattleOf("ForestWolves"));
  ASSERT_NO_FATAL_FAILURE(m_pBattle->RunOpening());
  ASSERT_TRUE(m_pGame->RunUntil([] { return !CameraMoves(); }, 1000)) << "the camera does not come to rest";
  CHero* hero = CHero::Instance();
  const D3DXVECTOR3 place = hero->m_vPosition;

  // The map's movement keys walk nobody in the battle.
  ASSERT_TRUE(InjectKey("W", true));
  ASSERT_TRUE(m_pGame->RunFrames(20));
  ASSERT_TRUE(InjectKey("W", false));
  ASSERT_TRUE(m_pGame->RunFrames(2));
  EXPECT_NEAR(hero->m_vPosition.x, place.x, 1e-3f) << "the world map's hero walked in the battle";
  EXPECT_NEAR(hero->m_vPosition.z, place.z, 1e-3f) << "the world map's hero walked in the battle";

  // Where the hero stood on the map, among the figures of the army that attacked him, the
  // battle shows none of them: with the clock stopped, taking the hero and every army of the
  // map out of the picture changes no pixel.
  ASSERT_TRUE(m_pBattle->BringCameraTo(place)) << "the camera keys do not bring the hero's place into view";
  ASSERT_TRUE(m_pGame->RunUntil([] { return !CameraMoves(); }, 1000));
  ASSERT_TRUE(m_pGame->PressKey("Pause"));
  ASSERT_TRUE(m_pGame->RunFrames(2));
  int width = 0, height = 0;
  const std::vector<std::uint32_t> before = m_pGame->BackBuffer(&width, &height);
  hero->Hide();
  m_pGame->LuaRun("for _, army in pairs(WorldArmies) do army:Disable() end");
  ASSERT_TRUE(m_pGame->RunFrames(2));
  const std::vector<std::uint32_t> after = m_pGame->BackBuffer();
  hero->Show();
  ASSERT_TRUE(m_pGame->PressKey("Pause"));
  int changed = 0;
  for (int y = 0; y < height - VIEW_BAR_H; ++y)
    for (int x = 0; x < width; ++x) changed += Differs(before[y * width + x], after[y * width + x]);
  EXPECT_EQ(changed, 0) << "pixels of the battle show figures of the world map";
}

// A wood standing over the pack's field and around it: the demo's forests keep away from it.
std::map<std::string, std::string> FieldWoodFiles(const D3DXVECTOR3& centre) {
  std::vector<ST_FOREST_RECORD> records;
  for (float dx = -160.0f; dx <= 160.0f; dx += 20.0f)
    for (float dz = -160.0f; dz <= 160.0f; dz += 20.0f) {
      ST_FOREST_RECORD record;  // the first tree of the set
      D3DXMatrixTranslation(&record.m_Matrix, centre.x + dx, 0.0f, centre.z + dz);
      records.push_back(record);
    }
  return {{"worldlevel.lua",
           ContentFile("worldlevel.lua") + "\ntable.insert(WorldLevel.Forest[1], {\"FieldWood\", \"mixed\", 1.0, 0, 0, {}})\n"},
          {"fieldwood.fst", CForestFile::Write(records)}};
}

// With trees of the map standing on the battle's field, none of them is drawn or casts a
// shadow while the battle runs (the massive's lists, which with the same camera and no
// circle would hold them), the trees around the field are drawn, and after the battle the
// forest is whole again.
TEST(BattleViewTrees, NoTreeOfTheMapStandsOnTheField) {
  const D3DXVECTOR3 pack(-440.0f, 0.0f, -40.0f);  // Continent1ArmyPos.lua, ForestWolves
  std::unique_ptr<CEngineHarness> game;
  ASSERT_NO_FATAL_FAILURE(StartOnTheWorldMap(game, 41, FieldWoodFiles(pack)));
  CBattleDriver battle(*game);
  ASSERT_NO_FATAL_FAILURE(battle.AcceptBattleOf("ForestWolves"));
  ASSERT_NO_FATAL_FAILURE(battle.RunOpening());
  ASSERT_TRUE(game->RunUntil([] { return !CameraMoves(); }, 1000)) << "the camera does not come to rest";
  CWorldLevel* world = CWorldLevel::s_pEngineLevel;
  ASSERT_TRUE(world != nullptr && world->m_pForest != nullptr && world->m_pForest->GetMassive() != nullptr);
  NForest::TreeMassive* massive = world->m_pForest->GetMassive();
  const D3DXVECTOR3 centre = battle.Level()->GetHeroPos();
  const float radius = battle.Level()->GetBattleRadius();
  ASSERT_GT(radius, 0.0f);
  const auto onField = [&](int instance) {
    const D3DXVECTOR3& p = massive->GetBands().GetPosition(instance);
    return (p.x - centre.x) * (p.x - centre.x) + (p.z - centre.z) * (p.z - centre.z) < radius * radius;
  };
  // The trees on the field and off it among those the massive draws for the camera as it
  // stands, and the triangles of its shadow list.
  struct ST_DRAWN {
    int onField = 0, offField = 0;
    std::size_t shadowTriangles = 0;
  };
  const auto drawn = [&] {
    massive->Update(0.0f);
    ST_DRAWN d;
    for (const NForest::ST_BAND_ENTRY& entry : massive->GetBands().GetVisible())
      (onField(entry.m_nInstance) ? d.onField : d.offField) += 1;
    d.shadowTriangles = massive->GetBands().GetShadowIndices().size() / 3;
    return d;
  };

  const ST_DRAWN inBattle = drawn();
  const NForest::ST_TREE_BAND_SETTINGS settings = massive->GetSettings();
  // The same view without the circle.
  massive->ClearHiddenCircle();
  const ST_DRAWN whole = drawn();
  if (settings.m_bHidden)
    massive->SetHiddenCircle(settings.m_vHiddenCentre.x, settings.m_vHiddenCentre.y, settings.m_vHiddenCentre.z,
                             settings.m_fHiddenRadius);
  int standing = 0;
  for (int i = 0; i < massive->GetInstanceCount(); ++i) standing += onField(i);
  ASSERT_GT(whole.onField, 0) << "no tree stands in view on the field: the check proves nothing (" << standing
                              << " of " << massive->GetInstanceCount() << " trees on the field, "
                              << whole.offField << " drawn off it, visible distance " << settings.m_fVisible << ")";
  EXPECT_EQ(inBattle.onField, 0) << "trees of the map are drawn on the battle field";
  EXPECT_GT(inBattle.offField, 0) << "the trees around the field are not drawn";
  EXPECT_LT(inBattle.shadowTriangles, whole.shadowTriangles) << "the trees on the field cast shadows";
  ASSERT_TRUE(settings.m_bHidden) << "the battle set no hidden circle on the trees";
  EXPECT_NEAR(settings.m_vHiddenCentre.x, centre.x, 1e-3f);
  EXPECT_NEAR(settings.m_vHiddenCentre.z, centre.z, 1e-3f);
  EXPECT_FLOAT_EQ(settings.m_fHiddenRadius, radius);

  // After the battle the trees of the place are drawn again.
  ASSERT_EQ(battle.PassEveryTurn(), E_BATTLE_END::Defeat);
  ASSERT_TRUE(game->RunUntil([&] { return game->ScreenIsCurrent("Defeat"); }, 300)) << "no defeat screen";
  ASSERT_TRUE(game->PressKey("Escape"));
  ASSERT_TRUE(game->RunUntil([&] { return game->ScreenIsCurrent("GameMenu"); }, 300)) << "no fallen hero's menu";
  EXPECT_FALSE(massive->GetSettings().m_bHidden) << "the trees of the battle's place stay hidden after it";
}
