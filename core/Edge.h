#pragma once
// A directed segment org -> dest and the relation of two such segments.
#include "core/Point.h"

// How two edges relate: on one line, on parallel lines, or skew (crossing lines), the last
// refined by whether the segments themselves cross.
enum E_SEGMENT_RELATION {
  SEGMENT_COLLINEAR = 0,
  SEGMENT_PARALLEL = 1,
  SEGMENT_SKEW = 2,
  SEGMENT_SKEW_CROSS = 3,
  SEGMENT_SKEW_NO_CROSS = 4,
};

class Edge {
 public:
  // The unit edge (0, 0) -> (1, 0).
  Edge() : m_Org(0.0f, 0.0f), m_Dest(1.0f, 0.0f) {}
  Edge(const Point& org, const Point& dest) : m_Org(org), m_Dest(dest) {}
  // Both points at (0, 0).
  static Edge Zero() { return Edge(Point(), Point()); }

  Point& Org() { return m_Org; }
  const Point& Org() const { return m_Org; }
  Point& Dest() { return m_Dest; }
  const Point& Dest() const { return m_Dest; }

  // Turns the edge by 90 degrees clockwise about its midpoint.
  Edge& Rot();
  // org + t * (dest - org).
  Point PointAt(double t) const;
  // The relation of this edge's line with f's line. For skew lines t is set to the
  // parameter along this edge where it meets f's line; otherwise t is left untouched.
  E_SEGMENT_RELATION Intersect(const Edge& f, double& t) const;
  // The relation of f with this edge as segments: collinear, parallel, skew-and-crossing
  // (both parameters inside [0, 1]) or skew-without-crossing. t receives the parameter
  // along this edge for skew lines.
  E_SEGMENT_RELATION Cross(const Edge& f, double& t) const;

  Point m_Org;
  Point m_Dest;
};
