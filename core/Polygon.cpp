/*
 * Keeps a ring of heap-allocated vertices and its count in step: Insert and Remove change the
 * count by one, while construction from a vertex and Split recount by walking clockwise until the
 * current vertex comes round again.
 */
#include "core/Polygon.h"

Polygon::Polygon(Vertex* v) : m_pCurrent(v) { Resize(); }

Polygon::Polygon(const Polygon& p) {
  if (p.m_pCurrent == nullptr) return;
  m_pCurrent = new Vertex(static_cast<const Point&>(*p.m_pCurrent));
  m_nSize = 1;
  Vertex* last = m_pCurrent;
  for (Vertex* w = p.m_pCurrent->Cw(); w != p.m_pCurrent; w = w->Cw()) {
    last = last->Insert(new Vertex(static_cast<const Point&>(*w)));
    ++m_nSize;
  }
}

Polygon::~Polygon() {
  while (m_pCurrent != nullptr) Remove();
}

unsigned Polygon::Resize() {
  m_nSize = 0;
  if (m_pCurrent == nullptr) return 0;
  Vertex* v = m_pCurrent;
  do {
    ++m_nSize;
    v = v->Cw();
  } while (v != m_pCurrent);
  return m_nSize;
}

Vertex* Polygon::Insert(const Point& p) {
  Vertex* v = new Vertex(p);
  if (m_pCurrent != nullptr) m_pCurrent->Insert(v);
  m_pCurrent = v;
  ++m_nSize;
  return v;
}

void Polygon::Remove() {
  if (m_pCurrent == nullptr) return;
  Vertex* v = m_pCurrent;
  // The neighbour is read before v is unlinked and deleted; in a ring of one it would be v itself,
  // hence the null.
  m_pCurrent = --m_nSize == 0 ? nullptr : v->Ccw();
  delete v->Remove();
}

Edge Polygon::CurrentEdge() const { return Edge(*m_pCurrent, *m_pCurrent->Cw()); }

std::unique_ptr<Polygon> Polygon::Split(Vertex* v) {
  Vertex* copy = m_pCurrent->Split(v);
  // The cut took vertices out of this ring; the returned part is counted by its constructor.
  Resize();
  return std::make_unique<Polygon>(copy);
}

bool Polygon::IsConvex() const {
  if (m_pCurrent == nullptr) return true;
  E_POINT_CLASS previous = POINT_BETWEEN;
  Vertex* v = m_pCurrent;
  do {
    // The turn at v's clockwise neighbour, judged by where the vertex after it lies.
    const E_POINT_CLASS c = v->Cw()->Cw()->Classify(*v, *v->Cw());
    if ((previous == POINT_LEFT && c == POINT_RIGHT) || (previous == POINT_RIGHT && c == POINT_LEFT)) return false;
    previous = c;
    v = v->Cw();
  } while (v != m_pCurrent);
  return true;
}
