#pragma once
// A vertex of a polygon ring: a point on a pNode ring. Next is clockwise, prev is
// counter-clockwise.
#include "core/Point.h"
#include "core/pNode.h"

enum E_ROTATION {
  ROTATION_CLOCKWISE = 0,
  ROTATION_COUNTER_CLOCKWISE = 1,
};

class Vertex : public pNode, public Point {
 public:
  Vertex(float x, float y) : Point(x, y) {}
  explicit Vertex(const Point& p) : Point(p) {}

  Vertex* Cw() const { return static_cast<Vertex*>(m_pNext); }
  Vertex* Ccw() const { return static_cast<Vertex*>(m_pPrev); }
  Vertex* Neighbor(E_ROTATION rotation) const { return rotation == ROTATION_CLOCKWISE ? Cw() : Ccw(); }
  // The vertex's point; null for a null vertex.
  static Point* PointOf(Vertex* v) { return v; }
  static const Point* PointOf(const Vertex* v) { return v; }

  Vertex* Insert(Vertex* v) { return static_cast<Vertex*>(pNode::Insert(v)); }
  Vertex* Remove() { return static_cast<Vertex*>(pNode::Remove()); }
  void Splice(Vertex* b) { pNode::Splice(b); }
  // Cuts the ring along the chord from this vertex to b (both on one ring, not the same
  // vertex): a copy of b goes before b and a copy of this vertex after it, and the two
  // rings that result share the copies. Returns the copy of b, which lies on the ring
  // that does not hold this vertex.
  Vertex* Split(Vertex* b);
};
