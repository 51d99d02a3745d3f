/*
 * Classifies a point against a polygon's clockwise edges, so the interior is the side to their
 * right. EveryEdge drives the convex tests, the triangle tests take three vertices directly, and
 * WindingContains sums angles instead. CrossingPoint, AimsAt and AdvanceAndInsert are separate
 * steps for intersecting convex polygons; of these, AdvanceAndInsert alone changes its polygons.
 */
#include "core/PolygonTests.h"

#include <cmath>

namespace {

// Parameters of a crossing are accepted this far outside [0, 1].
constexpr double CROSSING_TOLERANCE = 1e-12;

// Calls test(edge) for every edge from the current vertex on; false as soon as one fails.
template <typename TEST>
bool EveryEdge(const Polygon& polygon, TEST test) {
  Vertex* start = polygon.Current();
  if (start == nullptr) return false;
  Vertex* v = start;
  // The body runs before the comparison because v equals start on entry.
  do {
    if (!test(Edge(*v, *v->Cw()))) return false;
    v = v->Cw();
  } while (v != start);
  return true;
}

bool NotLeft(const Point& p, const Point& a, const Point& b) { return p.Classify(a, b) != POINT_LEFT; }
bool Right(const Point& p, const Point& a, const Point& b) { return p.Classify(a, b) == POINT_RIGHT; }

}  // namespace

bool PointInConvexPolygon(const Polygon& polygon, const Point& p, float margin) {
  // With margin 2 a signed distance of -1.5 passes and -2 fails. With margin 0 a distance of 0
  // fails, whereas the overload without a margin accepts the boundary.
  return EveryEdge(polygon, [&](const Edge& e) { return p.SignedDistance(e) + margin > 0.0f; });
}

bool PointInConvexPolygon(const Polygon& polygon, float x, float y, float margin) {
  return PointInConvexPolygon(polygon, Point(x, y), margin);
}

bool PointInConvexPolygon(const Polygon& polygon, const Point& p) {
  return EveryEdge(polygon, [&](const Edge& e) { return p.Classify(e) != POINT_LEFT; });
}

bool PointInConvexPolygonStrict(const Polygon& polygon, const Point& p) {
  return EveryEdge(polygon, [&](const Edge& e) { return p.Classify(e) == POINT_RIGHT; });
}

bool PointInTriangle(const Point& p, const Point& a, const Point& b, const Point& c) {
  return NotLeft(p, a, b) && NotLeft(p, b, c) && NotLeft(p, c, a);
}

bool PointInTriangle(const Polygon& polygon, const Point& p) {
  const Vertex* a = polygon.Current();
  if (a == nullptr) return false;
  return PointInTriangle(p, *a, *a->Cw(), *a->Cw()->Cw());
}

bool PointInTriangleStrict(const Polygon& polygon, const Point& p) {
  const Vertex* a = polygon.Current();
  if (a == nullptr) return false;
  const Vertex* b = a->Cw();
  const Vertex* c = b->Cw();
  return Right(p, *a, *b) && Right(p, *b, *c) && Right(p, *c, *a);
}

bool PointInTriangleNear(const Polygon& polygon, const Point& p, float distance) {
  if (PointInTriangle(polygon, p)) return true;
  const Vertex* a = polygon.Current();
  if (a == nullptr) return false;
  const Vertex* b = a->Cw();
  const Vertex* c = b->Cw();
  const Edge edges[] = {Edge(*a, *b), Edge(*b, *c), Edge(*c, *a)};
  for (const Edge& e : edges) {
    if (std::fabs(p.SignedDistance(e)) < distance) return true;
  }
  return false;
}

float AngleBetween(float x1, float y1, float x2, float y2) {
  constexpr float PI = 3.14159265358979f;
  float angle = std::atan2(y2, x2) - std::atan2(y1, x1);
  // Each atan2 lies in [-pi, pi], so one full turn corrects the difference: from 170 to -170
  // degrees gives -340, which becomes 20.
  if (angle > PI) angle -= 2.0f * PI;
  if (angle <= -PI) angle += 2.0f * PI;
  return angle;
}

bool WindingContains(const Point& a, const Point& b, const Polygon& polygon, const Point& p) {
  constexpr float PI = 3.14159265358979f;
  if (polygon.Size() < 2) return false;
  const Point eye = b + p;
  const Vertex* v = polygon.Current();
  float sum = 0.0f;
  for (unsigned k = 0; k + 1 < polygon.Size(); ++k) {
    const Point from = a + *v - eye;
    const Point to = a + *v->Cw() - eye;
    sum += AngleBetween(from.x, from.y, to.x, to.y);
    v = v->Cw();
  }
  // The closing edge is left out of the sum. From the centre of a square, three edges of 90
  // degrees give 270, which passes. From outside, the full loop would cancel to 0, so the sum is
  // minus the closing edge's angle, below 180 in magnitude.
  return std::fabs(sum) >= PI;
}

E_SEGMENT_RELATION CrossingPoint(const Edge& e, const Edge& f, Point& p) {
  double s = 0.0;
  double t = 0.0;
  const E_SEGMENT_RELATION onF = e.Intersect(f, s);  // s along e where it meets f's line
  // Returns before t is computed and leaves p untouched.
  if (onF == SEGMENT_COLLINEAR || onF == SEGMENT_PARALLEL) return onF;
  f.Intersect(e, t);  // t along f where it meets e's line
  const double lo = -CROSSING_TOLERANCE;
  const double hi = 1.0 + CROSSING_TOLERANCE;
  if (s < lo || s > hi || t < lo || t > hi) return SEGMENT_SKEW_NO_CROSS;
  // Near an end the vertex's own coordinates are used instead of a rounded PointAt result. The
  // ends of f are tried first, so t = 0 with s = 1 gives f.Org().
  if (std::fabs(t) <= CROSSING_TOLERANCE) {
    p = f.Org();
  } else if (std::fabs(t - 1.0) <= CROSSING_TOLERANCE) {
    p = f.Dest();
  } else if (std::fabs(s) <= CROSSING_TOLERANCE) {
    p = e.Org();
  } else if (std::fabs(s - 1.0) <= CROSSING_TOLERANCE) {
    p = e.Dest();
  } else {
    p = f.PointAt(t);
  }
  return SEGMENT_SKEW_CROSS;
}

bool AimsAt(const Edge& a, const Edge& b, E_POINT_CLASS aclass, E_SEGMENT_RELATION crossType) {
  if (crossType == SEGMENT_COLLINEAR) return aclass != POINT_BEYOND;
  const Point va = a.Dest() - a.Org();
  const Point vb = b.Dest() - b.Org();
  // The sign of the cross product tells from which side a would cross b's line. For va (1, 0) and
  // vb (0, 1) it is 1, so a crosses from left to right and still aims at b until its destination
  // is on the right.
  if (va.x * vb.y >= vb.x * va.y) return aclass != POINT_RIGHT;
  return aclass != POINT_LEFT;
}

void AdvanceAndInsert(Polygon& a, Polygon& r, bool inside) {
  if (a.Current() == nullptr) return;
  a.Advance(ROTATION_CLOCKWISE);
  const Point* rp = r.CurrentPoint();
  // Compared after the advance, which happens even when inside is false. An empty r has no current
  // point and takes the first one unconditionally.
  if (inside && (rp == nullptr || *rp != *a.CurrentPoint())) r.Insert(*a.CurrentPoint());
}
