#pragma once
// The node file of a node grass ("<name>Nodes.dat", little-endian): int32 vertex count V,
// V vertices of 32 bytes (position, normal, u, v), int32 triangle count T, T triangles of
// three uint16 indices, the field's rectangle (ten floats: four corners (x, z) from the
// top left clockwise, then the centre), and for each of the G x G cells, rows in order,
// uint32 first vertex, end vertex, first triangle, end triangle and int32 base vertex.
// G is the grass's grid count, not a field of the file.
//
// Everything is checked before it is used: the size must be exactly 48 + 32V + 6T + 20G^2,
// every cell's ranges must lie inside V and T, and every index of a cell's triangles plus
// its base vertex must name one of the V vertices. Anything else raises CGameException
// naming the file.
#include <cstdint>
#include <string>
#include <vector>

class CGrassNodeFile {
 public:
  static constexpr std::size_t VERTEX_BYTES = 32;
  static constexpr std::size_t TRIANGLE_BYTES = 6;
  static constexpr std::size_t CELL_BYTES = 20;
  static constexpr std::size_t RECT_FLOATS = 10;

  struct SCell {
    std::uint32_t m_nFirstVertex, m_nEndVertex, m_nFirstTriangle, m_nEndTriangle;
    std::int32_t m_nBaseVertex;
  };

  // The bytes of a file of that name.
  void Parse(const std::string& name, const std::uint8_t* data, std::size_t size, std::uint16_t gridCount);
  // Reads the file through the file system; a missing file raises
  // "Невозможно открыть файл - '<name>'".
  void Read(const std::string& name, std::uint16_t gridCount);
  // The file's bytes for these parts (the tools and tests write node files with it).
  static std::string Bytes(const std::vector<std::uint8_t>& vertices, const std::vector<std::uint16_t>& indices,
                           const float rect[RECT_FLOATS], const std::vector<SCell>& cells);

  std::uint32_t m_nVertexCount = 0;
  std::vector<std::uint8_t> m_Vertices;  // 32 bytes each, as stored
  std::uint32_t m_nTriangleCount = 0;
  std::vector<std::uint16_t> m_Indices;  // three per triangle
  float m_Rect[RECT_FLOATS] = {};
  std::vector<SCell> m_Cells;            // G x G, rows in order
};
