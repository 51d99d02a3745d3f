#pragma once
// The outline of a forest: a triangulated area read from a text file (name + ".dat").
//
//   V                          vertex count
//   x, y, z,                   V lines; each number is followed by one separator
//                              character, the rest of the line is ignored
//   (any line)
//   T                          triangle count
//   (any line)
//   n; a; b; c                 T lines: a number that is ignored, then three vertex indices
//                              (';' or ',' between them)
//
// The vertices' (x, z) in file order form the outline polygon; the triangles give its area.
// A malformed file (missing lines, numbers that are not finite, counts over the limits,
// indices outside the vertices) is refused with a CGameException naming it.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/D3DX9Math.h"

class CForestOutline {
 public:
  static constexpr std::size_t MAX_VERTICES = 100000;
  static constexpr std::size_t MAX_TRIANGLES = 200000;

  // Parses the text of the file fileName (used in the messages).
  void Parse(const std::string& fileName, const char* text, std::size_t size);

  // Crossing-number test on the polygon of the vertices' (x, z); a point on an edge counts
  // as inside.
  bool IsInside(float x, float z) const;
  // The sum of the triangles' areas (Heron's formula on their 3D vertices).
  double Area() const;

  const std::vector<D3DXVECTOR3>& Vertices() const { return m_Vertices; }
  std::size_t TriangleCount() const { return m_Triangles.size() / 3; }

 private:
  std::vector<D3DXVECTOR3> m_Vertices;
  std::vector<unsigned> m_Triangles;  // three vertex indices per triangle
};
