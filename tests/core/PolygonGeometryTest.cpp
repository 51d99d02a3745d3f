// The plane geometry kit: classification, segment relations, vertex rings, point-in-polygon
// tests, convexity and ear-clipping triangulation, checked on examples, on properties of
// seeded random simple outlines and on degenerate outlines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "core/PolygonTests.h"
#include "core/Triangulate.h"

namespace {

// A polygon whose ring follows the points in order (clockwise when the outline is), with
// the first point current.
std::unique_ptr<Polygon> MakePolygon(const std::vector<Point>& points) {
  auto polygon = std::make_unique<Polygon>();
  for (const Point& p : points) polygon->Insert(p);
  if (polygon->Size() > 0) polygon->Advance(ROTATION_CLOCKWISE);
  return polygon;
}

std::vector<Point> PointsOf(const Polygon& polygon) {
  std::vector<Point> points;
  Vertex* v = polygon.Current();
  for (unsigned i = 0; i < polygon.Size(); ++i, v = v->Cw()) points.push_back(*v);
  return points;
}

// Twice the signed area (shoelace); negative for clockwise outlines (inside on the right).
double TwiceSignedArea(const std::vector<Point>& points) {
  double sum = 0.0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Point& a = points[i];
    const Point& b = points[(i + 1) % points.size()];
    sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return sum;
}

// Crossing-number reference for a point strictly inside or outside an outline.
bool ReferenceInside(const std::vector<Point>& poly, const Point& p) {
  bool inside = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Point& a = poly[i];
    const Point& b = poly[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

// A random simple clockwise outline: star-shaped about the origin, n vertices at
// decreasing angles (each jittered inside its half of an equal share of the turn, so no
// gap reaches half a turn for n >= 4) and radii between 100 and 1000, on a 1/16 grid.
std::vector<Point> RandomStarOutline(std::mt19937& rng, int n) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<Point> points;
  for (int i = 0; i < n; ++i) {
    const float a = -(static_cast<float>(i) + 0.5f * unit(rng)) * 6.2831853f / static_cast<float>(n);
    const float r = 100.0f + 900.0f * unit(rng);
    points.emplace_back(std::round(r * std::cos(a) * 16.0f) / 16.0f, std::round(r * std::sin(a) * 16.0f) / 16.0f);
  }
  return points;
}

const std::vector<Point> kSquarePolygonGeometry = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};                        // clockwise
const std::vector<Point> kLShape = {{0, 0}, {0, 20}, {10, 20}, {10, 10}, {20, 10}, {20, 0}};  // clockwise

}  // namespace

TEST(PointClassify, CoversEverySideOfTheSegment) {
  struct ST_CASE {
    Point m_P;
    E_POINT_CLASS m_Expected;
  };
  const Point p0(0, 0), p1(1, 0);
  const ST_CASE cases[] = {
      {{0.5f, 1}, POINT_LEFT},          {{0.5f, -1}, POINT_RIGHT},   {{2, 0}, POINT_BEYOND},
      {{-1, 0}, POINT_BEHIND},          {{0.5f, 0}, POINT_BETWEEN},  {{0, 0}, POINT_ORIGIN},
      {{1, 0}, POINT_DESTINATION},
      // The tolerance acts on the cross product: 0.005 beside a unit segment is on it.
      {{0.5f, 0.005f}, POINT_BETWEEN},  {{0.5f, -0.005f}, POINT_BETWEEN},
  };
  for (const ST_CASE& c : cases) EXPECT_EQ(c.m_P.Classify(p0, p1), c.m_Expected) << c.m_P.x << "," << c.m_P.y;
  // The same offset beside a segment 100 long is far beyond the tolerance.
  EXPECT_EQ(Point(50, 0.005f).Classify(Edge(Point(0, 0), Point(100, 0))), POINT_LEFT);
}

TEST(PointArithmetic, OperatorsAndDistances) {
  Point p(3, 4);
  EXPECT_FLOAT_EQ(p.Length(), 5.0f);
  EXPECT_EQ(p[0], 3.0f);
  EXPECT_EQ(p[1], 4.0f);
  EXPECT_TRUE(Point(1, 9) < Point(2, 0));
  EXPECT_TRUE(Point(1, 2) > Point(1, 1));
  EXPECT_EQ(2.0f * p - p / 1.0f, p);
  Point zero;
  EXPECT_EQ(zero.Normalize(), Point(0, 0));  // no division by zero
  EXPECT_FLOAT_EQ(Point(p).Normalize().Length(), 1.0f);
  // Positive to the right of the edge; 0 for an edge without length.
  EXPECT_FLOAT_EQ(Point(5, -2).SignedDistance(Edge(Point(0, 0), Point(10, 0))), 2.0f);
  EXPECT_FLOAT_EQ(SignedDistance(5, 2, Edge(Point(0, 0), Point(10, 0))), -2.0f);
  EXPECT_EQ(Point(5, 2).SignedDistance(Edge::Zero()), 0.0f);
}

TEST(EdgeRelations, IntersectCrossRotAndPointAt) {
  double t = -7.0;
  const Edge e(Point(0, 0), Point(10, 0));
  EXPECT_EQ(e.Intersect(Edge(Point(0, 5), Point(10, 5)), t), SEGMENT_PARALLEL);
  EXPECT_EQ(e.Intersect(Edge(Point(20, 0), Point(30, 0)), t), SEGMENT_COLLINEAR);
  EXPECT_EQ(t, -7.0);
  EXPECT_EQ(e.Intersect(Edge(Point(2.5f, -1), Point(2.5f, 1)), t), SEGMENT_SKEW);
  EXPECT_DOUBLE_EQ(t, 0.25);
  // Touching end points cross; a segment that stops short does not.
  EXPECT_EQ(e.Cross(Edge(Point(10, 0), Point(10, 5)), t), SEGMENT_SKEW_CROSS);
  EXPECT_EQ(e.Cross(Edge(Point(5, 1), Point(5, 5)), t), SEGMENT_SKEW_NO_CROSS);
  EXPECT_EQ(e.Cross(Edge(Point(11, -1), Point(11, 1)), t), SEGMENT_SKEW_NO_CROSS);
  EXPECT_EQ(e.PointAt(0.5), Point(5, 0));
  Edge r = e;
  r.Rot();  // clockwise about the midpoint
  EXPECT_EQ(r.Org(), Point(5, 5));
  EXPECT_EQ(r.Dest(), Point(5, -5));
  EXPECT_EQ(Edge().Dest(), Point(1, 0));
}

TEST(VertexRing, SplitCutsAlongTheChord) {
  auto polygon = MakePolygon(kSquarePolygonGeometry);  // a=(0,0) current
  Vertex* c = polygon->Cw()->Cw();       // (10,10)
  std::unique_ptr<Polygon> other = polygon->Split(c);
  EXPECT_EQ(PointsOf(*polygon), (std::vector<Point>{{0, 0}, {10, 10}, {10, 0}}));
  EXPECT_EQ(PointsOf(*other), (std::vector<Point>{{10, 10}, {0, 0}, {0, 10}}));
  // Removing down to nothing leaves no current vertex.
  Polygon copy(*other);
  EXPECT_EQ(copy.Size(), 3u);
  EXPECT_EQ(*copy.CurrentPoint(), *other->CurrentPoint());
  for (int i = 0; i < 3; ++i) copy.Remove();
  EXPECT_EQ(copy.Size(), 0u);
  EXPECT_EQ(copy.CurrentPoint(), nullptr);
  EXPECT_EQ(copy.Resize(), 0u);
}

TEST(PolygonConvexity, SquareIsConvexLShapeIsNot) {
  EXPECT_TRUE(MakePolygon(kSquarePolygonGeometry)->IsConvex());
  EXPECT_FALSE(MakePolygon(kLShape)->IsConvex());
  // A collinear midpoint does not break convexity.
  EXPECT_TRUE(MakePolygon({{0, 0}, {0, 5}, {0, 10}, {10, 10}, {10, 0}})->IsConvex());
}

TEST(PointInPolygon, ConvexTriangleAndWindingTests) {
  auto square = MakePolygon(kSquarePolygonGeometry);
  Vertex* start = square->Current();
  EXPECT_TRUE(PointInConvexPolygon(*square, Point(5, 5)));
  EXPECT_TRUE(PointInConvexPolygon(*square, Point(0, 5)));  // boundary counts
  EXPECT_FALSE(PointInConvexPolygonStrict(*square, Point(0, 5)));
  EXPECT_FALSE(PointInConvexPolygon(*square, Point(11, 5)));
  EXPECT_TRUE(PointInConvexPolygon(*square, 10.5f, 5.0f, 1.0f));  // within the margin
  EXPECT_FALSE(PointInConvexPolygon(*square, Point(10.5f, 5.0f), 0.25f));
  // The triangle of the first three vertices: (0,0), (0,10), (10,10).
  EXPECT_TRUE(PointInTriangle(*square, Point(2, 8)));
  EXPECT_FALSE(PointInTriangle(*square, Point(8, 2)));
  EXPECT_TRUE(PointInTriangleStrict(*square, Point(2, 8)));
  EXPECT_FALSE(PointInTriangleStrict(*square, Point(5, 5)));  // on the chord
  EXPECT_TRUE(PointInTriangleNear(*square, Point(6, 5.2f), 1.0f));
  EXPECT_FALSE(PointInTriangleNear(*square, Point(8, 2), 1.0f));
  EXPECT_EQ(square->Current(), start);
  EXPECT_TRUE(WindingContains(Point(0, 0), Point(0, 0), *square, Point(5, 5)));
  EXPECT_FALSE(WindingContains(Point(0, 0), Point(0, 0), *square, Point(15, 5)));
  // Offsets move the polygon by a and the point by b.
  EXPECT_TRUE(WindingContains(Point(100, 0), Point(100, 0), *square, Point(5, 5)));
  EXPECT_FALSE(WindingContains(Point(100, 0), Point(0, 0), *square, Point(5, 5)));
  EXPECT_FALSE(WindingContains(Point(0, 0), Point(0, 0), *MakePolygon({{1, 1}}), Point(1, 1)));
  // Across the negative x axis the angle is small, not nearly a full turn.
  EXPECT_NEAR(AngleBetween(-1, 0.001f, -1, -0.001f), 0.002f, 1e-5f);
}

TEST(PointInPolygon, WindingAgreesWithCrossingNumberOnRandomOutlines) {
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> coord(-1100.0f, 1100.0f);
  for (int round = 0; round < 40; ++round) {
    const std::vector<Point> outline = RandomStarOutline(rng, 5 + round);
    auto polygon = MakePolygon(outline);
    for (int i = 0; i < 100; ++i) {
      const Point p(coord(rng), coord(rng));
      EXPECT_EQ(WindingContains(Point(), Point(), *polygon, p), ReferenceInside(outline, p)) << round << ": " << p.x << "," << p.y;
    }
  }
}

TEST(ConvexClipping, CrossingPointAimsAtAndAdvance) {
  Point p;
  const Edge e(Point(0, 0), Point(10, 0));
  EXPECT_EQ(CrossingPoint(e, Edge(Point(4, -2), Point(4, 2)), p), SEGMENT_SKEW_CROSS);
  EXPECT_EQ(p, Point(4, 0));
  EXPECT_EQ(CrossingPoint(e, Edge(Point(10, 0), Point(10, 5)), p), SEGMENT_SKEW_CROSS);
  EXPECT_EQ(p, Point(10, 0));  // f's origin, exactly
  EXPECT_EQ(CrossingPoint(e, Edge(Point(4, 1), Point(4, 2)), p), SEGMENT_SKEW_NO_CROSS);
  EXPECT_EQ(CrossingPoint(e, Edge(Point(0, 1), Point(10, 1)), p), SEGMENT_PARALLEL);
  EXPECT_FALSE(AimsAt(e, e, POINT_BEYOND, SEGMENT_COLLINEAR));
  EXPECT_TRUE(AimsAt(e, e, POINT_BETWEEN, SEGMENT_COLLINEAR));
  const Edge up(Point(0, 0), Point(0, 10));
  EXPECT_FALSE(AimsAt(e, up, POINT_RIGHT, SEGMENT_SKEW_NO_CROSS));  // e x up >= 0
  EXPECT_TRUE(AimsAt(e, up, POINT_LEFT, SEGMENT_SKEW_NO_CROSS));
  EXPECT_FALSE(AimsAt(up, e, POINT_LEFT, SEGMENT_SKEW_NO_CROSS));
  auto a = MakePolygon(kSquarePolygonGeometry);
  Polygon r;
  AdvanceAndInsert(*a, r, true);
  AdvanceAndInsert(*a, r, false);
  EXPECT_EQ(*a->CurrentPoint(), Point(10, 10));
  ASSERT_EQ(r.Size(), 1u);
  EXPECT_EQ(*r.CurrentPoint(), Point(0, 10));
  a->Advance(ROTATION_COUNTER_CLOCKWISE);
  a->Advance(ROTATION_COUNTER_CLOCKWISE);
  AdvanceAndInsert(*a, r, true);  // the same point again is not repeated
  EXPECT_EQ(r.Size(), 1u);
}

TEST(Triangulate, SquareAndLShape) {
  PolygonList square = Triangulate(MakePolygon(kSquarePolygonGeometry));
  EXPECT_EQ(square.size(), 2u);
  PolygonList l = Triangulate(MakePolygon(kLShape));
  EXPECT_EQ(l.size(), 4u);
  double area = 0.0;
  for (const auto& t : l) area += TwiceSignedArea(PointsOf(*t));
  EXPECT_DOUBLE_EQ(area, TwiceSignedArea(kLShape));
}

// Property test: on random simple clockwise outlines every triangle is clockwise, has its
// corners among the outline's vertices, holds no outline vertex strictly inside and has
// its centroid inside the outline; the areas add up to the outline's.
TEST(Triangulate, RandomSimpleOutlinesSplitIntoInsideTriangles) {
  std::mt19937 rng(20261214);
  for (int round = 0; round < 60; ++round) {
    const std::vector<Point> outline = RandomStarOutline(rng, 4 + round * 3);
    PolygonList triangles = Triangulate(MakePolygon(outline));
    ASSERT_EQ(triangles.size(), outline.size() - 2) << "round " << round;
    double area = 0.0;
    for (const auto& t : triangles) {
      const std::vector<Point> tri = PointsOf(*t);
      ASSERT_EQ(tri.size(), 3u);
      const double a2 = TwiceSignedArea(tri);
      EXPECT_LE(a2, 0.0) << "inverted triangle in round " << round;
      area += a2;
      for (const Point& corner : tri) EXPECT_NE(std::find(outline.begin(), outline.end(), corner), outline.end());
      const Point centroid = (tri[0] + tri[1] + tri[2]) / 3.0f;
      if (a2 < -1.0) {
        EXPECT_TRUE(ReferenceInside(outline, centroid)) << "round " << round;
      }
      for (const Point& v : outline) {
        EXPECT_FALSE(PointInTriangleStrict(*t, v)) << "vertex inside a triangle in round " << round;
      }
    }
    EXPECT_NEAR(area, TwiceSignedArea(outline), std::fabs(TwiceSignedArea(outline)) * 1e-5) << "round " << round;
  }
}

// Degenerate outlines end with an answer (n - 2 triangles) or a refusal (no triangles),
// never a hang or a fault.
TEST(Triangulate, DegenerateOutlinesEndWithAnAnswerOrARefusal) {
  struct ST_CASE {
    const char* m_szWhat;
    std::vector<Point> m_Points;
    bool m_bRefused;
  };
  const ST_CASE cases[] = {
      {"empty", {}, true},
      {"two vertices", {{0, 0}, {1, 1}}, true},
      {"collinear", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, true},
      {"all at one point", {{5, 5}, {5, 5}, {5, 5}, {5, 5}}, true},
      {"zero area back and forth", {{0, 0}, {10, 0}, {20, 0}, {10, 0}}, true},
      {"counter-clockwise square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true},
      {"repeated vertex", {{0, 0}, {0, 10}, {0, 10}, {10, 10}, {10, 0}}, false},
      {"self-touching bow tie", {{0, 0}, {0, 10}, {5, 5}, {10, 10}, {10, 0}, {5, 5}}, false},
      {"crossing figure eight", {{0, 0}, {0, 10}, {10, 0}, {10, 10}}, false},
  };
  for (const ST_CASE& c : cases) {
    const std::size_t n = c.m_Points.size();
    PolygonList triangles = Triangulate(MakePolygon(c.m_Points));
    if (c.m_bRefused) {
      EXPECT_TRUE(triangles.empty()) << c.m_szWhat;
    } else {
      EXPECT_TRUE(triangles.empty() || triangles.size() == n - 2) << c.m_szWhat;
    }
  }
  Polygon empty;
  EXPECT_EQ(FindConvexVertex(empty), nullptr);
  EXPECT_EQ(FindIntrudingVertex(empty), nullptr);
}
