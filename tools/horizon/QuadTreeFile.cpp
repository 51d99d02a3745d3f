/*
 * Reads a terrain quadtree from a byte buffer through one cursor, m_nAt, which Take moves on after
 * a bounds check. Parse resets the state, lets ReadNode recurse through the tree, then copies the
 * vertices and checks that the indices fill the rest exactly. Use the results only after Parse has
 * returned true.
 */
#include "tools/horizon/QuadTreeFile.h"

#include <bit>
#include <cstring>

#include "platform/LittleEndian.h"

namespace {

constexpr std::size_t kLeafHead = 8;   // start and end index
constexpr std::size_t kLeafTail = 40;  // neighbour cells, cell x and z

}  // namespace

bool CQuadTreeFile::Take(void* out, std::size_t count) {
  // m_nAt never passes the end, so the subtraction cannot wrap. A null out skips the bytes.
  if (m_pBytes->size() - m_nAt < count) return false;
  if (out != nullptr) std::memcpy(out, m_pBytes->data() + m_nAt, count);
  m_nAt += count;
  return true;
}

const ST_QUAD_BOX* CQuadTreeFile::ReadNode(unsigned depth) {
  ST_QUAD_BOX node;
  if (depth < m_nDepth) {
    for (const ST_QUAD_BOX*& child : node.children)
      if ((child = ReadNode(depth + 1)) == nullptr) return nullptr;
  } else if (!Take(nullptr, kLeafHead)) {
    return nullptr;
  }
  unsigned char box[96];
  if (!Take(box, sizeof box)) return nullptr;
  // Float i is component i % 3 of corner i / 3: i = 7 is the y of corner 2, from bytes 28 to 31.
  for (int i = 0; i < 24; ++i) (&node.box[i / 3].x)[i % 3] = std::bit_cast<float>(ReadLE32(box + 4 * i));
  if (depth == m_nDepth && !Take(nullptr, kLeafTail)) return nullptr;
  m_Nodes.push_back(node);
  return &m_Nodes.back();
}

bool CQuadTreeFile::Parse(const std::vector<unsigned char>& bytes, unsigned depth, std::string& error) {
  m_pBytes = &bytes;
  m_nAt = 0;
  m_nDepth = depth;
  m_Nodes.clear();
  // A full tree has (4^(depth + 1) - 1) / 3 nodes, 341 at depth 4. Without this room a push_back
  // could move nodes that parents already point to.
  m_Nodes.reserve(((std::size_t{1} << (2 * (depth + 1))) - 1) / 3);
  m_Vertices.clear();
  if (ReadNode(0) == nullptr) {
    error = "the file ends inside the tree of depth " + std::to_string(depth);
    return false;
  }
  unsigned char count[4];
  if (!Take(count, 4)) {
    error = "the file ends before the vertex count";
    return false;
  }
  const std::uint32_t vertices = ReadLE32(count);
  // Dividing the bytes left, instead of multiplying the count, cannot overflow.
  if ((bytes.size() - m_nAt) / 32 < vertices) {
    error = std::to_string(vertices) + " vertices do not fit in the file";
    return false;
  }
  m_Vertices.assign(bytes.begin() + static_cast<std::ptrdiff_t>(m_nAt),
                    bytes.begin() + static_cast<std::ptrdiff_t>(m_nAt + std::size_t{vertices} * 32));
  m_nAt += std::size_t{vertices} * 32;
  if (!Take(count, 4)) {
    error = "the file ends before the index count";
    return false;
  }
  const std::uint32_t indices = ReadLE32(count);
  if (bytes.size() - m_nAt != std::size_t{indices} * 2) {
    error = std::to_string(indices) + " indices do not match the " + std::to_string(bytes.size() - m_nAt) +
            " bytes left in the file";
    return false;
  }
  return true;
}
