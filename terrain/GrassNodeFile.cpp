/*
 * Turns a block of bytes into vertex, index and cell arrays, and such arrays back into bytes.
 * Parse moves one reader through the data in file order and tests each count before using it as a
 * size; Read hands it the contents of a whole file, and Bytes writes the same order. The members
 * are filled along the way, so after an exception from the cell loop they hold a partly read file
 * and must not be used.
 */
#include "terrain/GrassNodeFile.h"

#include <cstring>

#include "core/ByteReader.h"
#include "core/GameException.h"
#include "core/GameFile.h"
#include "platform/LittleEndian.h"

namespace {

void PutU32(std::string& out, std::uint32_t value) {
  char le[4];
  WriteLE32(le, value);
  out.append(le, 4);
}

}  // namespace

void CGrassNodeFile::Parse(const std::string& name, const std::uint8_t* data, std::size_t size, std::uint16_t gridCount) {
  CByteReader in(name, data, size);
  const std::int32_t vertices = in.I32();
  // The product is formed in 64 bits, where no int32 count times 32 can wrap. The 4 leaves room
  // for the triangle count read next.
  if (vertices < 0 || static_cast<std::uint64_t>(vertices) * VERTEX_BYTES + 4 > in.Remaining())
    in.Fail("the vertex count does not fit the file");
  const std::size_t vertexBytes = static_cast<std::size_t>(vertices) * VERTEX_BYTES;
  in.Skip(vertexBytes);
  const std::int32_t triangles = in.I32();
  if (triangles < 0) in.Fail("the triangle count is negative");
  const std::uint64_t cells = std::uint64_t{gridCount} * gridCount;
  // 48 is the two counts (8 bytes) and the ten floats (40). With V = 4, T = 2 and G = 1 the file
  // must have 48 + 128 + 12 + 20 = 208 bytes. The test stands before the resizes, so a false count
  // cannot ask for more memory than the file's size justifies.
  const std::uint64_t expected =
      48 + VERTEX_BYTES * static_cast<std::uint64_t>(vertices) + TRIANGLE_BYTES * static_cast<std::uint64_t>(triangles) + CELL_BYTES * cells;
  if (expected != size) in.Fail("the size is not 48 + 32V + 6T + 20G^2 for the counts it holds");

  m_nVertexCount = static_cast<std::uint32_t>(vertices);
  m_nTriangleCount = static_cast<std::uint32_t>(triangles);
  m_Vertices.assign(data + 4, data + 4 + vertexBytes);
  m_Indices.resize(static_cast<std::size_t>(triangles) * 3);
  for (std::uint16_t& index : m_Indices) index = in.U16();
  for (float& value : m_Rect) value = in.F32();
  m_Cells.resize(static_cast<std::size_t>(cells));
  for (SCell& cell : m_Cells) {
    cell.m_nFirstVertex = in.U32();
    cell.m_nEndVertex = in.U32();
    cell.m_nFirstTriangle = in.U32();
    cell.m_nEndTriangle = in.U32();
    cell.m_nBaseVertex = in.I32();
    if (cell.m_nFirstVertex > cell.m_nEndVertex || cell.m_nEndVertex > m_nVertexCount)
      in.Fail("a cell's vertex range lies outside the vertices");
    if (cell.m_nFirstTriangle > cell.m_nEndTriangle || cell.m_nEndTriangle > m_nTriangleCount)
      in.Fail("a cell's triangle range lies outside the triangles");
    // Indices are relative to the base vertex, which may be negative, so the sum is signed and 64
    // bits wide: base 100 and index 5 name vertex 105.
    for (std::size_t i = std::size_t{cell.m_nFirstTriangle} * 3; i < std::size_t{cell.m_nEndTriangle} * 3; ++i) {
      const std::int64_t vertex = std::int64_t{cell.m_nBaseVertex} + m_Indices[i];
      if (vertex < 0 || vertex >= std::int64_t{m_nVertexCount}) in.Fail("a cell's triangle names a vertex that does not exist");
    }
  }
}

void CGrassNodeFile::Read(const std::string& name, std::uint16_t gridCount) {
  CGameFile file;
  if (!file.Open(name, false) || !file.IsOpen()) THROW_GAME_EXCEPTION("Невозможно открыть файл - '" + name + "'");
  Parse(name, reinterpret_cast<const std::uint8_t*>(file.GetData()), file.GetSize(), gridCount);
}

std::string CGrassNodeFile::Bytes(const std::vector<std::uint8_t>& vertices, const std::vector<std::uint16_t>& indices,
                                  const float rect[RECT_FLOATS], const std::vector<SCell>& cells) {
  std::string out;
  PutU32(out, static_cast<std::uint32_t>(vertices.size() / VERTEX_BYTES));
  // An incomplete last vertex is cut off to agree with the count: 70 bytes give 2 vertices and 64
  // bytes.
  out.append(reinterpret_cast<const char*>(vertices.data()), vertices.size() / VERTEX_BYTES * VERTEX_BYTES);
  PutU32(out, static_cast<std::uint32_t>(indices.size() / 3));
  for (std::size_t i = 0; i < indices.size() / 3 * 3; ++i) {
    char le[2];
    WriteLE16(le, indices[i]);
    out.append(le, 2);
  }
  for (std::size_t i = 0; i < RECT_FLOATS; ++i) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &rect[i], 4);
    PutU32(out, bits);
  }
  for (const SCell& cell : cells) {
    PutU32(out, cell.m_nFirstVertex);
    PutU32(out, cell.m_nEndVertex);
    PutU32(out, cell.m_nFirstTriangle);
    PutU32(out, cell.m_nEndTriangle);
    PutU32(out, static_cast<std::uint32_t>(cell.m_nBaseVertex));
  }
  return out;
}
