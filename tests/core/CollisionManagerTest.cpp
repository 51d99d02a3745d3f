#include "core/CollisionManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "core/CollideObject.h"
#include "core/PolygonTests.h"
#include "core/iCollideOwner.h"
#include "core/iCollisionCamera.h"
#include "core/iCollisionWorld.h"

using NCollisionDetection::CellCoord;
using NCollisionDetection::CollideObject;
using NCollisionDetection::CollisionManager;

namespace {

class FakeManagedOwner : public iCollideOwner {
 public:
  FakeManagedOwner(float x, float z, float radius = 1.0f, float height = 2.0f) : pos(x, 0, z), prev(x, 0, z), r(radius), h(height) {}
  D3DXVECTOR3 GetCollidePosition() override { return pos; }
  D3DXVECTOR3 GetCollidePreviousPosition() override { return prev; }
  void SetCollidePosition(const D3DXVECTOR3& p) override {
    prev = pos;
    pos = p;
  }
  float GetCollideRadius() override { return r; }
  float GetCollideHeight() override { return h; }
  void CollideUpdateNow() override {}
  void MoveTo(float x, float z) { SetCollidePosition(D3DXVECTOR3(x, pos.y, z)); }

  D3DXVECTOR3 pos, prev;
  float r, h;
};

// An orbit camera looking along +z and down: eye = target + distance x (0, 0.6, -0.8).
class FakeCamera : public iCollisionCamera {
 public:
  D3DXVECTOR3 GetEye() override { return eye; }
  D3DXVECTOR3 GetTarget() override { return target; }
  D3DXVECTOR3 GetRotation() override { return rotation; }
  float GetDistance() override { return distance; }
  float GetZoomDistance() override { return zoom; }
  void SetTarget(const D3DXVECTOR3& t) override {
    target = t;
    highestTarget = std::max(highestTarget, t.y);
  }
  void SetRotation(const D3DXVECTOR3& r) override { rotation = r; }
  void SetDistance(float d) override { distance = d; }
  void Recalculate() override {
    if (!frozen) eye = target + D3DXVECTOR3(0.0f, 0.6f, -0.8f) * distance;
  }
  bool IsCollideRunning() override { return collideRunning; }
  void StopCollide() override { ++stops; }
  void CollideZoom(float d, float from, float steps) override { zooms.push_back({d, from, steps}); }
  float GetLastCollideStep() override { return 0.0f; }

  D3DXVECTOR3 eye{0, 0, 0}, target{0, 0, 0}, rotation{-30, 0, 0};
  float distance = 20.0f, zoom = 24.0f, highestTarget = -1e9f;
  bool collideRunning = false;
  bool frozen = false;  // the eye stays where it is whatever the distance
  int stops = 0;
  std::vector<std::vector<float>> zooms;
};

class FakeWorld : public iCollisionWorld {
 public:
  bool IsEditorEnabled() override { return editor; }
  bool IsWorldCurrent() override { return true; }
  bool IsTalking() override { return false; }
  bool IsSuspended() override { return false; }
  bool editor = false;
};

// A manager over x 0..1000, z 0..1000 (top z 1000); owners live in the fixture.
class CollisionManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m = CollisionManager::Instance();
    m->Init(1000.0f, 0.0f, 1000.0f, 1000.0f, 100, 100, 20);
    m->SetCamera(&camera);
    camera.eye = D3DXVECTOR3(500, 50, 500);  // every mover of the tests is near it
  }
  void TearDown() override { KillSingleton<CollisionManager>(); }

  FakeManagedOwner* Owner(float x, float z, float r = 1.0f, float h = 2.0f) {
    owners.push_back(std::make_unique<FakeManagedOwner>(x, z, r, h));
    return owners.back().get();
  }
  CollideObject* Mover(float x, float z, int type, float r = 1.0f) {
    return new CollideObject(Owner(x, z, r), false, type, true, false);
  }
  CollideObject* Box(float x, float z, float half, int type = 110, float height = 2.0f) {
    auto* o = new CollideObject(Owner(x, z, 0.0f, height), true, type, true, false);
    o->ClearCircle();
    const D3DXVECTOR2 square[] = {{-half, -half}, {-half, half}, {half, half}, {half, -half}};
    EXPECT_TRUE(o->SetPolygon(square, 4));
    return o;
  }
  // The camera on its target (500, 0, 500) with the hero there.
  CollideObject* CameraScene() {
    m->SetCamera(&camera);
    new CollideObject(1);
    CollideObject* hero = Mover(500, 500, 1);
    m->SetHeroObject(hero);
    camera.target = D3DXVECTOR3(500, 0, 500);
    camera.Recalculate();
    return hero;
  }

  CollisionManager* m = nullptr;
  std::vector<std::unique_ptr<FakeManagedOwner>> owners;
  FakeCamera camera;
};

// Whether the point lies inside one of the object's pieces by more than a hair.
bool DeepInside(const CollideObject& o, float x, float z) {
  const Point rel(x - o.GetPosition().x, z - o.GetPosition().z);
  for (const auto& piece : o.GetPieces())
    if (PointInConvexPolygon(*piece, rel, -0.01f)) return true;
  return false;
}

}  // namespace

TEST(CollisionManagerInit, AreasNotFiniteOrBeyondTheGridsLimitAreRefused) {
  const float inf = INFINITY, nan = NAN;
  const struct {
    const char* what;
    float top, left, width, depth;
  } cases[] = {{"an infinite width", 100, 0, inf, 100},   {"a depth not a number", 100, 0, 100, nan},
               {"a top not a number", nan, 0, 100, 100},  {"an infinite left", 100, -inf, 100, 100},
               {"10 000 km a side", 0, 0, 1e7f, 1e7f},    {"one cell past the limit", 0, 0, 20480, 20490}};
  CollisionManager* m = CollisionManager::Instance();
  for (const auto& c : cases) {
    try {
      m->Init(c.top, c.left, c.width, c.depth, 100, 100, 20);
      ADD_FAILURE() << c.what << ": no exception";
    } catch (const CGameException& e) {
      EXPECT_NE(std::string(e).find("is not finite or needs more than 4194304 cells"), std::string::npos) << c.what;
    }
    EXPECT_FALSE(m->IsInitialised()) << c.what;
  }
  // The largest area the grid holds.
  m->Init(20480, 0, 20480, 20480, 100, 100, 20);
  EXPECT_EQ(m->GridColumns() * m->GridRows(), CollisionManager::MAX_GRID_CELLS);
  KillSingleton<CollisionManager>();
}

TEST(CollisionManagerInit, ZeroSizeThrowsAndAddNeedsInit) {
  CollisionManager* m = CollisionManager::Instance();
  try {
    m->Init(100, 0, 100, 100, 0, 10, 20);
    FAIL() << "no exception";
  } catch (const CGameException& e) {
    EXPECT_NE(std::string(e).find("CollisionManager: Size must be non-zero"), std::string::npos);
  }
  EXPECT_FALSE(m->IsInitialised());
  FakeManagedOwner owner(10, 10);
  try {
    new CollideObject(&owner, false, 0, true, false);  // registering needs Init
    FAIL() << "no exception";
  } catch (const CGameException& e) {
    EXPECT_NE(std::string(e).find("You must call \"Init(...)\" before calling any method"), std::string::npos);
  }
  EXPECT_EQ(CollideObject::LiveCount(), 0);  // the refused object is in no list
  KillSingleton<CollisionManager>();
}

TEST_F(CollisionManagerTest, LineCellsFollowBresenham) {
  struct Case {
    int c0, r0, c1, r1;
    std::vector<std::pair<int, int>> cells;
  };
  const Case cases[] = {
      {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {5, 5, 5, 2, {{5, 5}, {5, 4}, {5, 3}, {5, 2}}},
      {2, 2, 2, 2, {{2, 2}}},
      {3, 0, 0, 3, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
      {-1, 0, 3, 3, {}},   // left of the grid
      {0, 0, 100, 0, {}},  // past its right edge
      {0, 0, 3, -2, {}},   // above it
  };
  for (const Case& c : cases) {
    std::vector<CellCoord> out;
    m->CollectLineCells(c.c0, c.r0, c.c1, c.r1, out);
    std::vector<std::pair<int, int>> got;
    for (const CellCoord& cell : out) got.emplace_back(cell.column, cell.row);
    EXPECT_EQ(got, c.cells) << c.c0 << "," << c.r0 << " -> " << c.c1 << "," << c.r1;
  }
}

TEST_F(CollisionManagerTest, TypeRulesOfThePairResolve) {
  // Two world units overlapping by 1: both move by half.
  CollideObject* u1 = Mover(500, 500, 0);
  CollideObject* u2 = Mover(501, 500, 0);
  // The hero overlapping a third unit: only the unit moves.
  CollideObject* hero = Mover(600, 600, 1);  // radius 2 (the hero's circle gains 1)
  CollideObject* u3 = Mover(602, 600, 0);
  // A town outline (type 100) over the hero's path never pushes the hero.
  Box(700, 700, 5, 100);
  CollideObject* hero2 = Mover(700, 700, 1);
  m->Rebuild();
  m->Update(0.0f);
  m->ResolveUnit(u1);
  m->ResolveUnit(u2);  // applies u2's share to its owner
  EXPECT_NEAR(u1->GetOwner()->GetCollidePosition().x, 499.5f, 1e-3f);
  EXPECT_NEAR(u2->GetOwner()->GetCollidePosition().x, 501.5f, 1e-3f);
  EXPECT_FLOAT_EQ(u2->GetOwner()->GetCollidePosition().z, 500.0f);
  m->SetHeroObject(hero);
  m->ResolveHero(hero);
  EXPECT_FLOAT_EQ(hero->GetOwner()->GetCollidePosition().x, 600.0f);
  EXPECT_NEAR(u3->GetPosition().x, 603.0f, 1e-3f);
  m->ResolveHero(hero2);
  EXPECT_FLOAT_EQ(hero2->GetOwner()->GetCollidePosition().x, 700.0f);
  EXPECT_FLOAT_EQ(hero2->GetOwner()->GetCollidePosition().z, 700.0f);
}

TEST_F(CollisionManagerTest, HeroSkipsTheFirstNearEntry) {
  CollideObject* first = Mover(500, 500.5f, 0);  // first in the near list
  CollideObject* hero = Mover(500, 500, 1);
  CollideObject* other = Mover(500.5f, 500, 0);
  m->Update(0.0f);
  ASSERT_EQ(m->NearList().front(), first);
  m->ResolveHero(hero);
  EXPECT_FLOAT_EQ(first->GetPosition().z, 500.5f);
  EXPECT_GT(other->GetPosition().x, 500.5f);
}

TEST_F(CollisionManagerTest, PruneRemovesEnclosedOutlinesBySignedOffset) {
  CollideObject* big = Box(500, 500, 50);
  CollideObject* below = Box(490, 490, 5);  // smaller x and z than the big one: pruned
  CollideObject* above = Box(510, 510, 5);  // larger x and z: kept by the signed test
  CollideObject* apart = Box(700, 700, 5);  // not enclosed
  m->Rebuild();
  const auto& objects = m->Objects();
  const auto has = [&](CollideObject* o) { return std::find(objects.begin(), objects.end(), o) != objects.end(); };
  EXPECT_TRUE(has(big));
  EXPECT_FALSE(has(below));
  EXPECT_TRUE(has(above));
  EXPECT_TRUE(has(apart));
}

TEST_F(CollisionManagerTest, MoversAtTheAreaEdgeReadNoCellOutside) {
  Box(5, 995, 4);      // in the corner cell
  Box(995, 5, 4);      // the opposite corner
  Box(-20, 500, 10);   // left of the area: filed nowhere
  Box(500, 1020, 10);  // above it
  m->Rebuild();
  const float corners[][2] = {{0.5f, 999.5f}, {999.5f, 0.5f}, {-5.0f, 500.0f}, {500.0f, 1005.0f}, {1200, -300}};
  for (const auto& c : corners) {
    CollideObject* mover = Mover(c[0], c[1], 0);
    m->Update(0.0f);
    m->ResolveUnit(mover);  // the sanitizers catch any read beside the grid
    EXPECT_TRUE(std::isfinite(mover->GetPosition().x));
  }
}

TEST_F(CollisionManagerTest, EditorSwitchesCollisionOff) {
  FakeWorld world;
  world.editor = true;
  m->SetWorld(&world);
  CollideObject* u1 = Mover(500, 500, 0);
  CollideObject* u2 = Mover(501, 500, 0);
  m->Update(0.0f);
  m->ResolveUnit(u1);
  m->ResolveHero(u2);
  EXPECT_FLOAT_EQ(u1->GetPosition().x, 500.0f);
  EXPECT_FLOAT_EQ(u2->GetPosition().x, 501.0f);
}

// Generated layouts: outlines of random star shapes, movers walking between random points.
// After its resolve a mover's centre is never inside an obstacle.
TEST_F(CollisionManagerTest, MoversNeverEndInsideObstacles) {
  for (unsigned seed = 1; seed <= 3; ++seed) {
    m->Init(1000.0f, 0.0f, 1000.0f, 1000.0f, 100, 100, 20);
    owners.clear();
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u01(0.0f, 1.0f);
    const auto in = [&](float a, float b) { return a + (b - a) * u01(rng); };
    std::vector<CollideObject*> obstacles;
    std::vector<std::pair<D3DXVECTOR2, float>> discs;  // centre, radius
    const auto clear = [&](float x, float z, float r) {
      for (const auto& d : discs)
        if (std::hypot(x - d.first.x, z - d.first.y) < d.second + r) return false;
      return true;
    };
    while (obstacles.size() < 40) {
      const float x = in(320, 680), z = in(320, 680), size = in(4, 15);
      if (!clear(x, z, size + 4)) continue;
      const int n = 3 + static_cast<int>(rng() % 8);
      std::vector<D3DXVECTOR2> star;
      for (int k = 0; k < n; ++k) {  // decreasing angle: clockwise
        const float a = -6.2831853f * (k + in(0.1f, 0.9f)) / n;
        const float r = size * in(0.4f, 1.0f);
        star.emplace_back(r * std::cos(a), r * std::sin(a));
      }
      auto* o = new CollideObject(Owner(x, z, 0.0f), true, rng() % 2 ? 110 : 100, true, false);
      o->ClearCircle();
      if (!o->SetPolygon(star.data(), n)) continue;
      obstacles.push_back(o);
      discs.push_back({D3DXVECTOR2(x, z), size});
    }
    m->Rebuild();
    m->SetCamera(&camera);
    camera.eye = D3DXVECTOR3(500, 50, 500);
    std::vector<CollideObject*> movers;
    std::vector<D3DXVECTOR2> goals;
    while (movers.size() < 8) {
      const float x = in(320, 680), z = in(320, 680), r = in(0.8f, 1.5f);
      if (!clear(x, z, r + 2.5f)) continue;
      movers.push_back(Mover(x, z, movers.empty() ? 1 : 0, r));
      goals.emplace_back(in(320, 680), in(320, 680));
    }
    m->SetHeroObject(movers[0]);
    for (int tick = 0; tick < 1500; ++tick) {
      for (std::size_t i = 0; i < movers.size(); ++i) {
        auto* owner = static_cast<FakeManagedOwner*>(movers[i]->GetOwner());
        float dx = goals[i].x - owner->pos.x, dz = goals[i].y - owner->pos.z;
        const float len = std::hypot(dx, dz);
        if (len < 1.0f) {
          goals[i] = D3DXVECTOR2(in(320, 680), in(320, 680));
          continue;
        }
        owner->MoveTo(owner->pos.x + 0.4f * dx / len, owner->pos.z + 0.4f * dz / len);
      }
      m->Update(0.0f);
      for (std::size_t i = 0; i < movers.size(); ++i) {
        CollideObject* mover = movers[i];
        if (i == 0)
          m->ResolveHero(mover);
        else
          m->ResolveUnit(mover);
        const D3DXVECTOR3 p = mover->GetPosition();
        for (CollideObject* o : obstacles) {
          if (mover->GetType() == 1 && o->GetType() == 100) continue;  // towns do not stop the hero
          ASSERT_FALSE(DeepInside(*o, p.x, p.z)) << "seed " << seed << " tick " << tick << " mover " << i;
        }
      }
    }
  }
}

TEST_F(CollisionManagerTest, CameraIsPulledInUntilClear) {
  CameraScene();
  CollideObject* wall = Box(500, 484, 5, 110, 50.0f);  // tall, around the eye at distance 20
  m->Rebuild();
  m->Update(0.0f);
  m->ResolveCamera();
  // Clear once the eye is past the wall's near side z = 489: distance below 13.75.
  EXPECT_LT(camera.distance, 13.75f);
  EXPECT_GT(camera.distance, 13.6f);
  EXPECT_FALSE(wall->IntersectsForCamera(*m->GetCameraObject()));
  EXPECT_GT(camera.stops, 0);
  ASSERT_EQ(camera.zooms.size(), 1u);
  EXPECT_NEAR(camera.zooms[0][0], 24.0f - camera.distance, 1e-4f);
  EXPECT_FLOAT_EQ(camera.zooms[0][1], 0.0f);
  EXPECT_FLOAT_EQ(camera.zooms[0][2], 50.0f);
}

TEST_F(CollisionManagerTest, CameraPushInLoopAlwaysEnds) {
  struct Case {
    float distance;
    float minDistance;
  };
  // Inside an obstacle around the eye's whole way to the target: the camera never gets
  // clear (the eye does not move with the distance here).
  const Case cases[] = {{20.0f, 6.69f}, {1e12f, 6.69f}, {NAN, 6.69f}, {20.0f, NAN}, {20.0f, 1e12f}};
  for (const Case& c : cases) {
    SetUp();
    owners.clear();
    CameraScene();
    Box(500, 492, 12, 110, 500.0f);
    m->Rebuild();
    m->Update(0.0f);
    camera.frozen = true;
    camera.distance = c.distance;
    m->m_fCameraMinDistance = c.minDistance;
    m->ResolveCamera();  // returns
    if (c.distance == 20.0f && c.minDistance == 6.69f) {
      // Pulled in to the minimum, which then shrank to 4 while the target rose 0.3 above
      // where it was; the last pass puts the target back.
      EXPECT_LE(m->m_fCameraMinDistance, 4.0f);
      EXPECT_LE(camera.distance, 4.0f + 0.2f);
      EXPECT_NEAR(camera.highestTarget, 0.3f, 1e-4f);
      EXPECT_FLOAT_EQ(camera.target.y, 0.0f);
    }
    KillSingleton<CollisionManager>();
  }
  SetUp();
}

TEST_F(CollisionManagerTest, DeletedObjectsLeaveTheManager) {
  CollideObject* hero = CameraScene();
  CollideObject* wall = Box(500, 484, 5, 110, 50.0f);  // around the eye: the camera hits it
  CollideObject* unit = Mover(520, 520, 0);
  m->Rebuild();
  m->Update(0.0f);
  camera.collideRunning = true;  // the hit stays in the camera's contacts
  m->ResolveCamera();
  ASSERT_EQ(m->GetCameraObject()->m_Contacts.size(), 1u);
  delete wall;  // its owner gives it up early
  delete unit;
  EXPECT_TRUE(m->GetCameraObject()->m_Contacts.empty());
  EXPECT_EQ(std::count(m->Objects().begin(), m->Objects().end(), wall), 0);
  EXPECT_EQ(std::count(m->NearList().begin(), m->NearList().end(), unit), 0);
  // The grid no longer leads to it (the sanitizers would see a freed object read).
  camera.distance = 20.0f;
  camera.Recalculate();
  m->ResolveCamera();
  m->ResolveHero(hero);
  EXPECT_FLOAT_EQ(camera.distance, 20.0f);
  delete hero;
  EXPECT_EQ(m->GetHeroObject(), nullptr);
}

// Generated walls between the hero and the camera: after the camera's resolve its eye is
// clear of every wall, or the camera came as close as it may (the minimum distance down to
// 4 and the distance within it).
TEST_F(CollisionManagerTest, CameraEndsClearOfGeneratedWalls) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u01(0.0f, 1.0f);
  const auto in = [&](float a, float b) { return a + (b - a) * u01(rng); };
  int cleared = 0;
  for (int layout = 0; layout < 60; ++layout) {
    SetUp();
    owners.clear();
    camera = FakeCamera();
    const float hx = in(300, 700), hz = in(300, 700);
    CollideObject* hero = CameraScene();
    static_cast<FakeManagedOwner*>(hero->GetOwner())->MoveTo(hx, hz);
    camera.target = D3DXVECTOR3(hx, 0, hz);
    camera.Recalculate();
    std::vector<CollideObject*> walls;
    for (int i = 1 + static_cast<int>(rng() % 4); i > 0; --i)
      walls.push_back(Box(hx + in(-4, 4), hz - in(3, 20), in(1.5f, 4.5f), 110, 50.0f));
    m->Rebuild();
    m->Update(0.0f);
    m->ResolveCamera();
    CollideObject* eye = m->GetCameraObject();
    eye->GetOwner()->SetCollidePosition(camera.eye);
    eye->SyncPosition();
    bool inside = false;
    for (CollideObject* w : walls) inside = inside || w->IntersectsForCamera(*eye);
    if (!inside) {
      ++cleared;
    } else {
      EXPECT_LE(m->m_fCameraMinDistance, 4.0f) << layout;
      EXPECT_LE(camera.distance, m->m_fCameraMinDistance) << layout;
    }
    KillSingleton<CollisionManager>();
  }
  EXPECT_GT(cleared, 30);  // most layouts leave the camera a clear place
  SetUp();
}
