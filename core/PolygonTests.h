#pragma once
// Point-in-polygon tests and the steps of convex polygon intersection. The tests walk a
// polygon from its current vertex, each edge running from a vertex to its clockwise
// neighbour; the polygon's current vertex is the same afterwards.
#include "core/Polygon.h"

// True when for every edge the signed distance of the point plus the margin is above 0.
bool PointInConvexPolygon(const Polygon& polygon, const Point& p, float margin);
bool PointInConvexPolygon(const Polygon& polygon, float x, float y, float margin);
// True when the point is left of no edge (inside or on the boundary).
bool PointInConvexPolygon(const Polygon& polygon, const Point& p);
// True when the point is right of every edge (strictly inside).
bool PointInConvexPolygonStrict(const Polygon& polygon, const Point& p);

// Triangle tests on the triangle (a, b, c) of the current vertex and its next two
// clockwise neighbours: the point is left of none of a->b, b->c, c->a (boundary counts).
bool PointInTriangle(const Polygon& polygon, const Point& p);
bool PointInTriangle(const Point& p, const Point& a, const Point& b, const Point& c);
// The point is right of all three edges.
bool PointInTriangleStrict(const Polygon& polygon, const Point& p);
// Also true when the point lies within distance of the line of one of the three edges.
bool PointInTriangleNear(const Polygon& polygon, const Point& p, float distance);

// The signed angle from (x1, y1) to (x2, y2) in (-pi, pi].
float AngleBetween(float x1, float y1, float x2, float y2);
// Winding test of the point p against the polygon whose vertices are offset by a (the
// point by b): the signed angles seen from b + p between a + v(k) and a + v(k+1) are
// summed for the n - 1 pairs from the current vertex on; inside when the sum's magnitude
// is pi or more. A polygon of fewer than two vertices contains nothing.
bool WindingContains(const Point& a, const Point& b, const Polygon& polygon, const Point& p);

// The crossing of the segments e and f, with both parameters accepted up to 1e-12 beyond
// [0, 1]: collinear and parallel pass through; a crossing sets p (to an end point of f or
// e when it lies within 1e-12 of it, else the crossing point on f) and gives
// skew-and-crossing; anything else is skew-without-crossing.
E_SEGMENT_RELATION CrossingPoint(const Edge& e, const Edge& f, Point& p);
// Whether edge a aims at edge b, given where a's destination lies against b (aclass) and
// how the two relate (crossType).
bool AimsAt(const Edge& a, const Edge& b, E_POINT_CLASS aclass, E_SEGMENT_RELATION crossType);
// Advances a clockwise; when inside, a's new current point goes into r unless r's current
// point equals it.
void AdvanceAndInsert(Polygon& a, Polygon& r, bool inside);
