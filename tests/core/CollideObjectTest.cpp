#include "core/CollideObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/Array2D.h"
#include "core/CollisionManager.h"
#include "core/FixedVector.h"
#include "core/PolygonTests.h"
#include "core/iCollideOwner.h"

using NCollisionDetection::CollideObject;
using NCollisionDetection::CollisionManager;

namespace {

class FakeOwner : public iCollideOwner {
 public:
  FakeOwner(float x, float z, float radius = 1.0f, float height = 2.0f) : pos(x, 0, z), prev(x, 0, z), r(radius), h(height) {}
  D3DXVECTOR3 GetCollidePosition() override { return pos; }
  D3DXVECTOR3 GetCollidePreviousPosition() override { return prev; }
  void SetCollidePosition(const D3DXVECTOR3& p) override {
    prev = pos;
    pos = p;
  }
  float GetCollideRadius() override { return r; }
  float GetCollideHeight() override { return h; }
  void CollideUpdateNow() override { ++updates; }
  void MoveTo(float x, float z) { SetCollidePosition(D3DXVECTOR3(x, pos.y, z)); }

  D3DXVECTOR3 pos, prev;
  float r, h;
  int updates = 0;
};

// A manager over x 0..1000, z 0..1000 (top z 1000), deleted with every collide object.
class CollideObjectTest : public ::testing::Test {
 protected:
  void SetUp() override { CollisionManager::Instance()->Init(1000.0f, 0.0f, 1000.0f, 1000.0f, 100, 100, 20); }
  void TearDown() override { KillSingleton<CollisionManager>(); }

  // A static obstacle at (x, z) with the given outline (offsets, clockwise unless said).
  CollideObject* Obstacle(FakeOwner& owner, const std::vector<D3DXVECTOR2>& outline, int type = 110) {
    auto* o = new CollideObject(&owner, true, type, false, false);
    o->ClearCircle();
    EXPECT_TRUE(o->SetPolygon(outline.data(), static_cast<unsigned>(outline.size())));
    return o;
  }
};

const std::vector<D3DXVECTOR2> kSquare = {{-5, -5}, {-5, 5}, {5, 5}, {5, -5}};  // clockwise, side 10

float PiecesArea(const CollideObject& o) {
  float sum = 0.0f;
  for (const auto& piece : o.GetPieces()) {
    const Vertex* v = piece->Current();
    for (unsigned i = 0; i < piece->Size(); ++i, v = v->Cw()) sum += v->x * v->Cw()->y - v->Cw()->x * v->y;
  }
  return std::fabs(sum) / 2.0f;
}

}  // namespace

TEST(FixedVector, BoundsAndSwapErase) {
  CFixedVector<int> v;
  v.Reserve(3);
  for (int i = 1; i <= 4; ++i) v.PushBack(i * 10);  // the fourth is dropped
  ASSERT_EQ(v.Count(), 3u);
  EXPECT_THROW(v.At(3), CGameException);
  v.Erase(0);  // the last element moves into slot 0
  EXPECT_EQ(v.At(0), 30);
  EXPECT_EQ(v.Count(), 2u);
  // Slot 2 is within the capacity but holds no element: refusing it keeps the live ones.
  EXPECT_THROW(v.Erase(2), CGameException);
  EXPECT_EQ(v.At(0), 30);
  EXPECT_EQ(v.At(1), 20);
  try {
    v.Erase(5);
  } catch (const CGameException& e) {
    EXPECT_EQ(std::string(e), "fixed vector overflow erase");
  }
}

TEST(Array2D, CellsOutsideTheGridAreNull) {
  CArray2D<int> grid;
  grid.Resize(3, 2);
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 2; ++r) *grid.At(c, r) = c * 10 + r;
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 2; ++r) EXPECT_EQ(*grid.At(c, r), c * 10 + r);  // no two cells share storage
  const int outside[][2] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {-1, -1}, {1000, 5}};
  for (const auto& o : outside) EXPECT_EQ(grid.At(o[0], o[1]), nullptr) << o[0] << "," << o[1];
}

TEST_F(CollideObjectTest, RadiusFromOwnerAndType) {
  struct Case {
    float ownerRadius;
    int type;
    float radius;
  };
  const Case cases[] = {{0, 3, 0}, {2, 3, 3}, {2, 1, 3}, {2, 0, 2}, {2, 110, 2}, {0, 1, 0}};
  for (const Case& c : cases) {
    FakeOwner owner(100, 100, c.ownerRadius, 4.0f);
    CollideObject o(&owner, false, c.type, false, false);
    EXPECT_FLOAT_EQ(o.GetRadius(), c.radius) << c.type;
    EXPECT_FLOAT_EQ(o.GetRadiusSquared(), c.radius * c.radius);
    EXPECT_FLOAT_EQ(o.GetHeight(), 8.0f);
  }
}

TEST_F(CollideObjectTest, ConvexOutlineIsItsOnlyPiece) {
  FakeOwner owner(100, 100, 0.0f);
  CollideObject* o = Obstacle(owner, {{-1, -2}, {-1, 2}, {3, 2}, {3, -2}});
  ASSERT_EQ(o->GetPieces().size(), 1u);
  EXPECT_EQ(o->GetPieces().front().get(), o->GetOutline());
  EXPECT_FLOAT_EQ(o->GetRadius(), std::sqrt(13.0f + 0.5f));
}

TEST_F(CollideObjectTest, ConcaveOutlineSplitsIntoTriangles) {
  FakeOwner owner(100, 100, 0.0f);
  // An L of six vertices and area 4, given counter-clockwise.
  std::vector<D3DXVECTOR2> l = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 2}, {0, 2}};
  CollideObject* o = Obstacle(owner, l);
  EXPECT_EQ(o->GetPieces().size(), 4u);
  EXPECT_NEAR(PiecesArea(*o), 4.0f, 1e-4f);
  EXPECT_EQ(o->GetOutline()->Size(), 6u);
  // The turned-around outline still has its inside to the right: (0.5, 1.5) is inside, the
  // notch (2, 1.5) is not.
  EXPECT_TRUE(o->ContainsPoint(D3DXVECTOR3(100.5f, 0, 101.5f)));
  EXPECT_FALSE(o->ContainsPoint(D3DXVECTOR3(102.0f, 0, 101.5f)));
}

TEST_F(CollideObjectTest, OutlinesThatAreNotSimpleAreRefused) {
  const std::vector<std::vector<D3DXVECTOR2>> bad = {
      {},                                        // nothing
      {{0, 0}, {1, 1}},                          // two points
      {{0, 0}, {1, 1}, {2, 2}, {3, 3}},          // collinear, no area
      {{0, 0}, {0, 0}, {0, 0}, {0, 0}},          // one repeated point
      {{0, 0}, {0, 2}, {2, 0}, {2, 2}},          // bow tie: crossing edges
      {{0, 0}, {0, 2}, {2, 2}, {0, 2}, {2, 0}},  // touches itself
      {{0, 0}, {0, NAN}, {2, 2}},                // not a number
  };
  for (std::size_t i = 0; i < bad.size(); ++i) {
    FakeOwner owner(100, 100, 0.0f);
    CollideObject o(&owner, true, 110, false, false);
    EXPECT_FALSE(o.SetPolygon(bad[i].data(), static_cast<unsigned>(bad[i].size()))) << i;
    EXPECT_FALSE(o.HasPolygon()) << i;
  }
  // Repeated points are dropped rather than refused.
  FakeOwner owner(100, 100, 0.0f);
  CollideObject o(&owner, true, 110, false, false);
  const std::vector<D3DXVECTOR2> repeated = {{-5, -5}, {-5, -5}, {-5, 5}, {5, 5}, {5, -5}, {-5, -5}};
  EXPECT_TRUE(o.SetPolygon(repeated.data(), static_cast<unsigned>(repeated.size())));
  EXPECT_EQ(o.GetOutline()->Size(), 4u);
}

TEST_F(CollideObjectTest, OutlineMarksTheCellsOfItsEdges) {
  FakeOwner owner(105, 995, 0.0f);  // cell column 10, row 0
  CollideObject* o = Obstacle(owner, {{-1, -1}, {-1, 1}, {12, 1}, {12, -1}});
  std::vector<std::pair<int, int>> cells;
  for (const auto& c : o->GetCells()) cells.emplace_back(c.column, c.row);
  const std::vector<std::pair<int, int>> expected = {{10, 0}, {11, 0}};
  EXPECT_EQ(cells, expected);
  // Corners left of the area give negative columns: the edges are not filed at all.
  FakeOwner outside(2, 500, 0.0f);
  CollideObject* left = Obstacle(outside, kSquare);
  for (const auto& c : left->GetCells()) {
    EXPECT_GE(c.column, 0);
    EXPECT_GE(c.row, 0);
  }
}

TEST_F(CollideObjectTest, MoverEnteringThroughAnEdgeIsPushedBackAlongItsNormal) {
  FakeOwner wall(500, 500, 0.0f);
  CollideObject* obstacle = Obstacle(wall, kSquare);
  FakeOwner hero(493.0f, 501.0f, 1.0f);  // left of the square's left edge x = 495
  CollideObject mover(&hero, false, 0, false, false);
  hero.MoveTo(495.5f, 501.0f);  // its centre crosses the edge
  mover.SyncPosition();
  ASSERT_TRUE(CollideObject::PushOutOfPolygon(mover, *obstacle));
  ASSERT_EQ(obstacle->m_ContactEdges.Count(), 1u);
  const Edge& e = obstacle->m_ContactEdges.At(0);
  EXPECT_FLOAT_EQ(e.Org().x, -5.0f);
  EXPECT_FLOAT_EQ(e.Dest().x, -5.0f);
  EXPECT_NEAR(mover.GetPosition().x, 495.0f - 1.0f, 1e-4f);  // one radius off the edge's line
  EXPECT_FLOAT_EQ(mover.GetPosition().z, 501.0f);
  mover.ApplyPosition();
  EXPECT_NEAR(hero.pos.x, 494.0f, 1e-4f);
  EXPECT_FLOAT_EQ(hero.prev.x, 495.5f);
  EXPECT_EQ(hero.updates, 1);
  mover.ApplyPosition();  // applied once until moved again
  EXPECT_EQ(hero.updates, 1);
}

TEST_F(CollideObjectTest, CircleSeparationSharesAndTypes) {
  struct Case {
    int typeA, typeB;
    float moveA, moveB;  // along x; a at 0 with radius 1, b at 3 with radius 3 (overlap 1)
  };
  const Case cases[] = {
      {0, 0, -0.75f, 0.25f},  // equal types: each moves by the share of the other's radius
      {1, 0, 0.0f, 1.0f},     // the lower type moves alone
      {0, 1, -1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    FakeOwner oa(100, 100, 1.0f), ob(103, 100, 3.0f);
    CollideObject a(&oa, false, c.typeA, false, false), b(&ob, false, c.typeB, false, false);
    a.SetRadius(1.0f);
    b.SetRadius(3.0f);
    ASSERT_TRUE(CollideObject::SeparateCircles(a, b));
    EXPECT_NEAR(a.GetPosition().x - 100.0f, c.moveA * 1.001f, 1e-3f) << c.typeA << c.typeB;
    EXPECT_NEAR(b.GetPosition().x - 103.0f, c.moveB * 1.001f, 1e-3f);
  }
  // Coincident centres separate along a fixed direction instead of spreading NaN.
  FakeOwner oa(100, 100, 1.0f), ob(100, 100, 1.0f);
  CollideObject a(&oa, false, 0, false, false), b(&ob, false, 0, false, false);
  ASSERT_TRUE(CollideObject::SeparateCircles(a, b));
  EXPECT_TRUE(std::isfinite(a.GetPosition().x) && std::isfinite(b.GetPosition().x));
  EXPECT_FALSE(CollideObject::CirclesOverlap(a, b));
  // The same for a circle obstacle's push.
  FakeOwner oc(200, 200, 1.0f), od(200, 200, 1.0f);
  CollideObject c(&oc, true, 3, false, false), d(&od, false, 0, false, false);
  const D3DXVECTOR3 v = c.PushVector(d);
  EXPECT_NEAR(v.x, 2.0f + 1.0f + 0.011f, 1e-4f);  // radii 2 (type 3 gains 1) and 1
  EXPECT_FLOAT_EQ(v.z, 0.0f);
}

TEST_F(CollideObjectTest, ContainsPointNeedsAPieceAsWellAsTheCircle) {
  FakeOwner owner(500, 500, 0.0f);
  CollideObject* o = Obstacle(owner, {{0, 0}, {0, 4}, {4, 0}});  // a right triangle
  ASSERT_TRUE(o->HasCircle());
  EXPECT_TRUE(o->ContainsPoint(D3DXVECTOR3(501, 0, 501)));
  EXPECT_FALSE(o->ContainsPoint(D3DXVECTOR3(502.5f, 0, 502.5f)));  // in the circle, beside the triangle
  EXPECT_FALSE(o->ContainsPoint(D3DXVECTOR3(520, 0, 500)));
  EXPECT_TRUE(o->ContainsPointInCircle(Point(2.5f, 2.5f)));
}

TEST_F(CollideObjectTest, CameraObjectFollowsTheManager) {
  CollisionManager* m = CollisionManager::Instance();
  auto* camera = new CollideObject(1);
  EXPECT_EQ(m->GetCameraObject(), camera);
  EXPECT_FLOAT_EQ(camera->GetRadius(), 1.555f);
  EXPECT_FLOAT_EQ(m->m_fCameraDistance, 50.0f);
  EXPECT_FLOAT_EQ(m->m_fCameraMinDistance, 6.69f);
  // A second collider replaces the first; clearing deletes every collide object.
  auto* second = new CollideObject(1);
  EXPECT_EQ(m->GetCameraObject(), second);
  FakeOwner owner(10, 10);
  new CollideObject(&owner, false, 0, false, false);
  EXPECT_EQ(CollideObject::LiveCount(), 2);
  m->Clear();
  EXPECT_EQ(CollideObject::LiveCount(), 0);
  EXPECT_EQ(m->GetCameraObject(), nullptr);
}

// Movers walking past the corners of star-shaped obstacles, step by step as the world map
// moves them: the centre must never end a step inside the obstacle. Both outlines and walks
// are cases where a mover used to slip in at a corner.
TEST_F(CollideObjectTest, MoversWalkingPastCornersStayOutside) {
  const struct {
    D3DXVECTOR2 at;
    std::vector<D3DXVECTOR2> outline;
    float radius;
    D3DXVECTOR2 start, step;
  } cases[] = {
      {{712.530f, 712.390f},
       {{2.838f, -1.726f}, {0.277f, -2.220f}, {-2.992f, -2.218f}, {-2.180f, -0.053f}, {-1.165f, 2.102f}, {0.845f, 2.335f}, {1.810f, 1.278f}},
       0.478f, {714.69f, 713.99f}, {-0.218f, -0.206f}},
      {{276.613f, 425.935f},
       {{1.663f, -1.168f}, {0.633f, -3.277f}, {-2.322f, -1.275f}, {-2.545f, 1.095f}, {-0.914f, 2.801f}, {2.479f, 1.726f}},
       0.479f, {272.9f, 426.4f}, {0.29f, -0.078f}},
  };
  std::vector<std::unique_ptr<FakeOwner>> rocks;  // live as long as the manager's obstacles
  for (const auto& c : cases) {
    rocks.push_back(std::make_unique<FakeOwner>(c.at.x, c.at.y, 0.0f));
    CollideObject* obstacle = Obstacle(*rocks.back(), c.outline);
    FakeOwner walker(c.start.x, c.start.y, c.radius);
    CollideObject mover(&walker, false, 0, false, false);
    for (int tick = 0; tick < 40; ++tick) {
      walker.MoveTo(walker.pos.x + c.step.x, walker.pos.z + c.step.y);
      mover.SyncPosition();
      CollideObject::PushOutOfPolygon(mover, *obstacle);
      mover.ApplyPosition();
      const Point rel(walker.pos.x - c.at.x, walker.pos.z - c.at.y);
      for (const auto& piece : obstacle->GetPieces())
        ASSERT_FALSE(PointInConvexPolygon(*piece, rel, -0.01f)) << "obstacle at " << c.at.x << " tick " << tick;
    }
  }
}
