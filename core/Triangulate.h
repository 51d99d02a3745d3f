#pragma once
// Ear-clipping triangulation of a simple clockwise polygon, and its two search steps.
// Each step walks at most once around the ring, so outlines that are not simple and
// clockwise (collinear, zero-area, counter-clockwise) end in a refusal, never a hang.
#include <list>
#include <memory>

#include "core/Polygon.h"

using PolygonList = std::list<std::unique_ptr<Polygon>>;

// Advances the polygon clockwise until its current vertex b has its clockwise neighbour c
// right of (ccw neighbour a) -> b, and returns b. Returns null (current vertex back where
// it was) when no vertex of the ring turns right or the polygon has fewer than 3 vertices.
Vertex* FindConvexVertex(Polygon& polygon);
// For the triangle (a, b, c) around the current vertex b, the other vertex inside it
// (boundary included) that lies farthest from c -> a toward b; null when there is none.
// The current vertex is unchanged.
Vertex* FindIntrudingVertex(const Polygon& polygon);
// Splits the polygon into triangles (each clockwise as the outline), consuming it.
// A simple clockwise polygon of n vertices gives n - 2 triangles. The list is empty when
// the polygon has fewer than 3 vertices or a part without a convex vertex turns up (a
// degenerate or counter-clockwise outline).
PolygonList Triangulate(std::unique_ptr<Polygon> polygon);
