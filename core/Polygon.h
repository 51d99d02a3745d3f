#pragma once
// A polygon: a window on one ring of vertices, with a current vertex that operations move
// clockwise or counter-clockwise. The polygon owns its vertices. Outlines used for
// collision and triangulation are clockwise: their inside lies to the right of each edge.
#include <memory>

#include "core/Edge.h"
#include "core/Vertex.h"

class Polygon {
 public:
  Polygon() = default;
  // Takes the ring of v (and ownership of its vertices); v becomes current.
  explicit Polygon(Vertex* v);
  // A new ring of copied vertices in the same order, current at the same place.
  Polygon(const Polygon& p);
  Polygon& operator=(const Polygon&) = delete;
  ~Polygon();

  unsigned Size() const { return m_nSize; }
  // Recounts the ring (0 without a current vertex) and returns the count.
  unsigned Resize();
  Vertex* Current() const { return m_pCurrent; }
  // Makes v (a vertex of this ring) current; returns it.
  Vertex* SetCurrent(Vertex* v) { return m_pCurrent = v; }
  // The current vertex's point; null when the polygon is empty.
  Point* CurrentPoint() const { return Vertex::PointOf(m_pCurrent); }
  Vertex* Neighbor(E_ROTATION rotation) const { return m_pCurrent->Neighbor(rotation); }
  // The neighbour becomes current and is returned.
  Vertex* Advance(E_ROTATION rotation) { return m_pCurrent = m_pCurrent->Neighbor(rotation); }
  Vertex* Cw() const { return m_pCurrent->Cw(); }
  Vertex* Ccw() const { return m_pCurrent->Ccw(); }

  // Adds a vertex after the current one (or the first vertex); it becomes current.
  Vertex* Insert(const Point& p);
  // Deletes the current vertex; its counter-clockwise neighbour becomes current (none when
  // the polygon becomes empty).
  void Remove();
  // From the current vertex to its clockwise neighbour.
  Edge CurrentEdge() const;
  // Cuts along the chord from the current vertex to v (a vertex of this ring that is not
  // the current one): this polygon keeps the part with its current vertex, the other part
  // is returned.
  std::unique_ptr<Polygon> Split(Vertex* v);
  // True when no left turn is directly followed by a right turn or the other way round
  // along the ring (collinear steps do not break convexity).
  bool IsConvex() const;

 private:
  Vertex* m_pCurrent = nullptr;
  unsigned m_nSize = 0;
};
