#include "core/Triangulate.h"

#include <vector>

#include "core/PolygonTests.h"

Vertex* FindConvexVertex(Polygon& polygon) {
  if (polygon.Size() < 3) return nullptr;
  Vertex* start = polygon.Current();
  // One walk around the ring: a ring without a right turn would otherwise never end.
  for (unsigned i = 0; i < polygon.Size(); ++i) {
    Vertex* b = polygon.Current();
    if (b->Cw()->Classify(*b->Ccw(), *b) == POINT_RIGHT) return b;
    polygon.Advance(ROTATION_CLOCKWISE);
  }
  polygon.SetCurrent(start);
  return nullptr;
}

Vertex* FindIntrudingVertex(const Polygon& polygon) {
  Vertex* b = polygon.Current();
  if (b == nullptr || polygon.Size() < 4) return nullptr;
  Vertex* a = b->Ccw();
  Vertex* c = b->Cw();
  const Edge ca(*c, *a);
  Vertex* best = nullptr;
  float bestDistance = -1.0f;
  for (Vertex* d = c->Cw(); d != a; d = d->Cw()) {
    if (!PointInTriangle(*d, *a, *b, *c)) continue;
    const float distance = d->SignedDistance(ca);
    if (distance > bestDistance) {
      best = d;
      bestDistance = distance;
    }
  }
  return best;
}

PolygonList Triangulate(std::unique_ptr<Polygon> polygon) {
  PolygonList triangles;
  if (polygon == nullptr || polygon->Size() < 3) return triangles;
  // The work runs on a stack instead of recursion (outlines may have thousands of
  // vertices). A task either triangulates a polygon or appends a finished triangle; tasks
  // are pushed in reverse so the triangles come out in the order of the recursive
  // definition: the cut-off part's triangles first, an ear after the rest's.
  struct ST_TASK {
    std::unique_ptr<Polygon> m_pPolygon;
    bool m_bEmit;
  };
  std::vector<ST_TASK> tasks;
  tasks.push_back({std::move(polygon), false});
  while (!tasks.empty()) {
    ST_TASK task = std::move(tasks.back());
    tasks.pop_back();
    std::unique_ptr<Polygon> p = std::move(task.m_pPolygon);
    if (task.m_bEmit || p->Size() == 3) {
      triangles.push_back(std::move(p));
      continue;
    }
    if (FindConvexVertex(*p) == nullptr) return {};  // degenerate or counter-clockwise part
    if (Vertex* d = FindIntrudingVertex(*p)) {
      std::unique_ptr<Polygon> q = p->Split(d);
      tasks.push_back({std::move(p), false});
      tasks.push_back({std::move(q), false});
    } else {
      Vertex* c = p->Cw();
      p->Advance(ROTATION_COUNTER_CLOCKWISE);
      std::unique_ptr<Polygon> ear = p->Split(c);
      tasks.push_back({std::move(ear), true});
      tasks.push_back({std::move(p), false});
    }
  }
  return triangles;
}
