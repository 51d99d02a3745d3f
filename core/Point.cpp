#include "core/Point.h"

#include "core/Edge.h"

namespace {

// Below this magnitude the cross product counts as zero: the point is on the line.
constexpr float ON_LINE = 0.01f;

// Signed distance to the line org -> dest, positive to the right.
float DistanceToLine(float x, float y, const Edge& e) {
  const Point v = e.Dest() - e.Org();
  const float length = v.Length();
  if (length == 0.0f) return 0.0f;
  const float cross = v.x * (y - e.Org().y) - v.y * (x - e.Org().x);
  return -cross / length;
}

}  // namespace

Point& Point::Normalize() {
  const float length = Length();
  if (length > 0.0f) *this /= length;
  return *this;
}

E_POINT_CLASS Point::Classify(const Point& p0, const Point& p1) const {
  const Point a = p1 - p0;
  const Point b = *this - p0;
  const float s = a.x * b.y - a.y * b.x;
  if (s > ON_LINE) return POINT_LEFT;
  if (s < -ON_LINE) return POINT_RIGHT;
  if (a.x * b.x < 0.0f || a.y * b.y < 0.0f) return POINT_BEHIND;
  if (a.Length() < b.Length()) return POINT_BEYOND;
  if (*this == p0) return POINT_ORIGIN;
  if (*this == p1) return POINT_DESTINATION;
  return POINT_BETWEEN;
}

E_POINT_CLASS Point::Classify(const Edge& e) const { return Classify(e.Org(), e.Dest()); }

float Point::SignedDistance(const Edge& e) const { return DistanceToLine(x, y, e); }

float SignedDistance(float x, float y, const Edge& e) { return DistanceToLine(x, y, e); }
