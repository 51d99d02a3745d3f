/*
 * Reads a quadtree file into nodes, vertices and indices, checks them, and writes them back in the
 * same layout. Parse tests the size, reads the tree recursively with the children ahead of their
 * parent, then reads the two lists and runs CheckRanges and CheckBoxes. The first fault found ends
 * the parse with a text in error. Nodes point at each other inside m_Nodes, so its full capacity
 * has to be reserved before the first node is added.
 */
#include "terrain/QuadTreeData.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/LittleEndian.h"

namespace {

// Eight corners of three 4-byte floats.
constexpr std::size_t kBoxBytes = 96;
constexpr std::size_t kInnerBytes = kBoxBytes;
// Start and end index, box, four neighbour cells, cell x and z.
constexpr std::size_t kLeafBytes = 8 + kBoxBytes + 32 + 8;

// The sum 1 + 4 + 16 + ... down to the leaves: depth 4 gives (1024 - 1) / 3 = 341 nodes, 256 of
// them leaves.
std::size_t NodeCount(unsigned depth) { return ((std::size_t{1} << (2 * (depth + 1))) - 1) / 3; }
std::size_t LeafCount(unsigned depth) { return std::size_t{1} << (2 * depth); }

void PutU32(std::vector<unsigned char>& out, std::uint32_t value) {
  unsigned char bytes[4];
  WriteLE32(bytes, value);
  out.insert(out.end(), bytes, bytes + 4);
}

void PutFloats(std::vector<unsigned char>& out, const float* values, std::size_t count) {
  // The bit pattern is copied rather than the value converted, so -0.0 and NaN payloads go through
  // as stored bits.
  for (std::size_t i = 0; i < count; ++i) PutU32(out, std::bit_cast<std::uint32_t>(values[i]));
}

void GetFloats(const unsigned char* bytes, float* values, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) values[i] = std::bit_cast<float>(ReadLE32(bytes + 4 * i));
}

// The bytes FF FF FF FF become -1, which ends a leaf's neighbour list.
std::int32_t GetI32(const unsigned char* bytes) { return static_cast<std::int32_t>(ReadLE32(bytes)); }

std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

std::string NodeName(const ST_QUAD_NODE& node) {
  // Inner nodes have all four children and leaves none, so the first child tells them apart.
  if (node.children[0] != nullptr) return "an inner node";
  return "the leaf (" + std::to_string(node.cellX) + ", " + std::to_string(node.cellZ) + ")";
}

// The x/z extent and the heights of the triangles' corners.
struct ST_EXTENT {
  float minX, maxX, minY, maxY, minZ, maxZ;
};

// Needs at least one index, and each index must name an existing vertex. Vertices that no triangle
// uses do not widen the extent.
ST_EXTENT CornerExtent(const std::vector<ST_TERRAIN_VERTEX>& vertices, const std::vector<std::uint16_t>& indices) {
  const float* first = vertices[indices.front()].m_vPos;
  ST_EXTENT e{first[0], first[0], first[1], first[1], first[2], first[2]};
  for (std::uint16_t index : indices) {
    const float* p = vertices[index].m_vPos;
    e.minX = std::min(e.minX, p[0]), e.maxX = std::max(e.maxX, p[0]);
    e.minY = std::min(e.minY, p[1]), e.maxY = std::max(e.maxY, p[1]);
    e.minZ = std::min(e.minZ, p[2]), e.maxZ = std::max(e.maxZ, p[2]);
  }
  return e;
}

}  // namespace

bool CQuadTreeData::Take(void* out, std::size_t count) {
  // m_nAt never passes the size, so the subtraction cannot wrap, whereas m_nAt + count could
  // overflow. On failure the position stays where it was.
  if (m_pBytes->size() - m_nAt < count) return false;
  if (out != nullptr) std::memcpy(out, m_pBytes->data() + m_nAt, count);
  m_nAt += count;
  return true;
}

// The children are stored before their parent, as in ReadNode, which makes the root the last
// element of m_Nodes.
ST_QUAD_NODE* CQuadTreeData::AddNode(unsigned depth) {
  ST_QUAD_NODE node;
  if (depth < m_nDepth)
    for (ST_QUAD_NODE*& child : node.children) child = AddNode(depth + 1);
  for (D3DXVECTOR3& corner : node.box) corner = D3DXVECTOR3(0, 0, 0);
  m_Nodes.push_back(node);
  return &m_Nodes.back();
}

void CQuadTreeData::Create(unsigned depth) {
  m_nDepth = depth;
  m_Nodes.clear();
  // AddNode returns addresses inside the vector; a reallocation halfway would leave the child
  // pointers dangling.
  m_Nodes.reserve(NodeCount(depth));
  AddNode(0);
  m_Vertices.clear();
  m_Indices.clear();
}

// Returns null as soon as a node cannot be read, and the callers pass that up to Parse. The node
// is built locally and stored only when its fields have been read and, for a leaf, its cells
// accepted.
ST_QUAD_NODE* CQuadTreeData::ReadNode(unsigned depth, std::vector<bool>& taken, std::string& error) {
  ST_QUAD_NODE node;
  const bool leaf = depth == m_nDepth;
  if (!leaf) {
    for (ST_QUAD_NODE*& child : node.children)
      if ((child = ReadNode(depth + 1, taken, error)) == nullptr) return nullptr;
  }
  // Sized for a leaf, the larger record, so it serves inner nodes too.
  unsigned char bytes[kLeafBytes];
  if (!Take(bytes, leaf ? kLeafBytes : kInnerBytes)) {
    if (error.empty()) error = "the file ends inside the tree of depth " + std::to_string(m_nDepth);
    return nullptr;
  }
  const unsigned char* at = bytes;
  if (leaf) {
    // A leaf record begins with its index range; an inner record starts directly with the box.
    node.indexStart = GetI32(at);
    node.indexEnd = GetI32(at + 4);
    at += 8;
  }
  float corners[24];
  GetFloats(at, corners, 24);
  std::memcpy(node.box, corners, sizeof corners);
  at += kBoxBytes;
  if (leaf) {
    for (auto& neighbour : node.neighbours) {
      neighbour.cellX = GetI32(at);
      neighbour.cellZ = GetI32(at + 4);
      at += 8;
    }
    node.cellX = GetI32(at);
    node.cellZ = GetI32(at + 4);
    if (!CheckLeafCells(node, taken, error)) return nullptr;
  }
  m_Nodes.push_back(node);
  return &m_Nodes.back();
}

// Ensures that the leaf's own cell and its neighbours can be used as grid positions without
// further tests. Called once per leaf with a shared taken list, it also finds cells claimed twice.
bool CQuadTreeData::CheckLeafCells(const ST_QUAD_NODE& leaf, std::vector<bool>& taken, std::string& error) const {
  const std::int64_t side = std::int64_t{1} << m_nDepth;
  const auto inside = [side](std::int32_t x, std::int32_t z) { return x >= 0 && x < side && z >= 0 && z < side; };
  const std::string cell = "(" + std::to_string(leaf.cellX) + ", " + std::to_string(leaf.cellZ) + ")";
  if (!inside(leaf.cellX, leaf.cellZ)) {
    error = "the leaf cell " + cell + " lies outside the grid of " + std::to_string(side) + " cells a side";
    return false;
  }
  // Row by row: at side 16 the cell (3, 2) has slot 2 * 16 + 3 = 35.
  const std::size_t slot = static_cast<std::size_t>(leaf.cellZ * side + leaf.cellX);
  if (taken[slot]) {
    error = "two leaves hold the cell " + cell;
    return false;
  }
  taken[slot] = true;
  for (const auto& neighbour : leaf.neighbours) {
    // The first -1 ends the list, so what follows it is not checked and must not be used as a
    // cell.
    if (neighbour.cellX == -1) break;
    if (!inside(neighbour.cellX, neighbour.cellZ)) {
      error = "the leaf " + cell + " lists the neighbour (" + std::to_string(neighbour.cellX) + ", " +
              std::to_string(neighbour.cellZ) + ") outside the grid";
      return false;
    }
  }
  return true;
}

// Afterwards a leaf's range can be copied from the index list without bounds tests, and an index
// can be used directly on the vertices. Ranges of different leaves may still overlap.
bool CQuadTreeData::CheckRanges(std::string& error) const {
  const std::int64_t count = static_cast<std::int64_t>(m_Indices.size());
  for (const ST_QUAD_NODE& node : m_Nodes) {
    if (node.children[0] != nullptr) continue;
    const std::int64_t start = node.indexStart, end = node.indexEnd;
    // Ranges are half open and hold whole triangles: [3, 9) is two triangles, [3, 3) an empty
    // leaf, and [3, 8) is refused.
    if (start < 0 || start > end || end > count || start % 3 != 0 || end % 3 != 0) {
      error = "the leaf (" + std::to_string(node.cellX) + ", " + std::to_string(node.cellZ) +
              ") has the index range [" + std::to_string(start) + ", " + std::to_string(end) + ") of " +
              std::to_string(count) + " indices";
      return false;
    }
  }
  for (std::size_t i = 0; i < m_Indices.size(); ++i) {
    if (m_Indices[i] >= m_Vertices.size()) {
      error = "the index " + std::to_string(i) + " names the vertex " + std::to_string(m_Indices[i]) + " of " +
              std::to_string(m_Vertices.size());
      return false;
    }
  }
  return true;
}

// Finite values are checked first, because comparisons with NaN are false and would make the
// minimum and maximum below meaningless.
bool CQuadTreeData::CheckBoxes(std::string& error) const {
  for (const ST_QUAD_NODE& node : m_Nodes)
    for (const D3DXVECTOR3& corner : node.box)
      if (!std::isfinite(corner.x) || !std::isfinite(corner.y) || !std::isfinite(corner.z)) {
        error = "the box of " + NodeName(node) + " holds a value that is not a finite number";
        return false;
      }
  for (std::size_t i = 0; i < m_Vertices.size(); ++i)
    for (float value : m_Vertices[i].m_vPos)
      if (!std::isfinite(value)) {
        error = "the vertex " + std::to_string(i) + " has a position that is not a finite number";
        return false;
      }
  // Without triangles there is no extent to compare the root's box with.
  if (m_Indices.empty()) return true;
  // The builder makes the root's box the x/z extent of the triangles, its top and bottom
  // their highest and lowest heights. The extent sizes the grids of the world map: a box
  // much larger than the ground would cost memory without end, one smaller would lose ground.
  const ST_EXTENT v = CornerExtent(m_Vertices, m_Indices);
  const float spanX = v.maxX - v.minX, spanZ = v.maxZ - v.minZ;
  const ST_QUAD_NODE& root = GetRoot();
  const std::string extent = "the triangles' extent x " + Number(v.minX) + " .. " + Number(v.maxX) + ", z " +
                             Number(v.minZ) + " .. " + Number(v.maxZ);
  // A mesh with no width or depth would give grid cells of size zero, by which positions are later
  // divided.
  if (!(spanX > 0.0f && spanZ > 0.0f)) {
    error = extent + " is empty";
    return false;
  }
  // One thousandth of the longer side: a ground of 2000 by 1500 may be off by 2 units.
  const float tolerance = 0.001f * std::max(spanX, spanZ);
  // The same corner order as the builder's: from (minX, maxZ) along the top edge, then back along
  // minZ.
  const float cornerX[4] = {v.minX, v.maxX, v.maxX, v.minX}, cornerZ[4] = {v.maxZ, v.maxZ, v.minZ, v.minZ};
  for (int k = 0; k < 8; ++k) {
    const D3DXVECTOR3& corner = root.box[k];
    const bool top = k < 4;
    // The heights are tested on one side only. Leaves without triangles enter the builder's box
    // with height 0, so ground between 50 and 80 can have a root bottom of 0.
    const bool placed = std::fabs(corner.x - cornerX[k % 4]) <= tolerance &&
                        std::fabs(corner.z - cornerZ[k % 4]) <= tolerance &&
                        (top ? corner.y >= v.maxY - tolerance : corner.y <= v.minY + tolerance);
    if (!placed) {
      error = "the root box's corner " + std::to_string(k) + " (" + Number(corner.x) + ", " + Number(corner.y) +
              ", " + Number(corner.z) + ") does not fit " + extent + ", y " + Number(v.minY) + " .. " +
              Number(v.maxY);
      return false;
    }
  }
  return true;
}

// Works front to back through bytes: tree, vertex count, vertices, index count, indices. The old
// contents are cleared at the start, and after a failure the lists may be partly filled, so they
// are to be used only when the result is true.
bool CQuadTreeData::Parse(const std::vector<unsigned char>& bytes, unsigned depth, std::string& error) {
  error.clear();
  m_pBytes = &bytes;
  m_nAt = 0;
  m_nDepth = depth;
  m_Nodes.clear();
  m_Vertices.clear();
  m_Indices.clear();
  // Must come before the counts, which are shifts by a multiple of the depth.
  if (depth > MAX_DEPTH) {
    error = "a tree of depth " + std::to_string(depth) + " is deeper than " + std::to_string(MAX_DEPTH);
    return false;
  }
  // The tree's shape follows from its depth alone: the bytes must hold it before anything is
  // allocated for it.
  const std::size_t leaves = LeafCount(depth), nodes = NodeCount(depth);
  // At depth 4 that is 256 * 144 + 85 * 96 = 45024 bytes.
  if (bytes.size() < leaves * kLeafBytes + (nodes - leaves) * kInnerBytes) {
    error = "the file ends inside the tree of depth " + std::to_string(depth);
    return false;
  }
  m_Nodes.reserve(nodes);
  std::vector<bool> taken(leaves, false);
  if (ReadNode(0, taken, error) == nullptr) return false;

  unsigned char count[4];
  if (!Take(count, 4)) {
    error = "the file ends before the vertex count";
    return false;
  }
  const std::uint32_t vertices = ReadLE32(count);
  // Dividing the bytes left avoids a product that could overflow for a huge count. The upper limit
  // keeps the count within a signed 32-bit integer.
  if (vertices > 0x7FFFFFFFu || (bytes.size() - m_nAt) / sizeof(ST_TERRAIN_VERTEX) < vertices) {
    error = std::to_string(vertices) + " vertices do not fit in the file";
    return false;
  }
  m_Vertices.resize(vertices);
  for (ST_TERRAIN_VERTEX& vertex : m_Vertices) {
    float fields[8];
    GetFloats(bytes.data() + m_nAt, fields, 8);
    std::memcpy(&vertex, fields, sizeof vertex);
    m_nAt += sizeof(ST_TERRAIN_VERTEX);
  }
  if (!Take(count, 4)) {
    error = "the file ends before the index count";
    return false;
  }
  const std::uint32_t indices = ReadLE32(count);
  // The indices must end exactly at the end of the file: 6 of them need 12 bytes left, and one
  // byte more or less is an error.
  if (indices > 0x7FFFFFFFu || bytes.size() - m_nAt != std::size_t{indices} * 2) {
    error = std::to_string(indices) + " indices do not match the " + std::to_string(bytes.size() - m_nAt) +
            " bytes left in the file";
    return false;
  }
  m_Indices.resize(indices);
  for (std::uint16_t& index : m_Indices) {
    index = ReadLE16(bytes.data() + m_nAt);
    m_nAt += 2;
  }
  m_pBytes = nullptr;
  // The order matters: CheckBoxes looks up vertices through the indices, which CheckRanges has to
  // approve first.
  return CheckRanges(error) && CheckBoxes(error);
}

// The counterpart of ReadNode: children first, then the range for a leaf, the box, and for a leaf
// its neighbours and cell. A field changed in one must change in the other, along with kLeafBytes.
void CQuadTreeData::WriteNode(const ST_QUAD_NODE& node, unsigned depth, std::vector<unsigned char>& out) const {
  const bool leaf = depth == m_nDepth;
  if (!leaf) {
    for (const ST_QUAD_NODE* child : node.children) WriteNode(*child, depth + 1, out);
  } else {
    PutU32(out, static_cast<std::uint32_t>(node.indexStart));
    PutU32(out, static_cast<std::uint32_t>(node.indexEnd));
  }
  float corners[24];
  std::memcpy(corners, node.box, sizeof corners);
  PutFloats(out, corners, 24);
  if (leaf) {
    for (const auto& neighbour : node.neighbours) {
      PutU32(out, static_cast<std::uint32_t>(neighbour.cellX));
      PutU32(out, static_cast<std::uint32_t>(neighbour.cellZ));
    }
    PutU32(out, static_cast<std::uint32_t>(node.cellX));
    PutU32(out, static_cast<std::uint32_t>(node.cellZ));
  }
}

std::vector<unsigned char> CQuadTreeData::Serialize() const {
  std::vector<unsigned char> out;
  // Without nodes there is no root to start from, so the result is empty and holds not even the
  // two counts.
  if (m_Nodes.empty()) return out;
  WriteNode(GetRoot(), 0, out);
  PutU32(out, static_cast<std::uint32_t>(m_Vertices.size()));
  for (const ST_TERRAIN_VERTEX& vertex : m_Vertices) {
    float fields[8];
    std::memcpy(fields, &vertex, sizeof fields);
    PutFloats(out, fields, 8);
  }
  PutU32(out, static_cast<std::uint32_t>(m_Indices.size()));
  for (std::uint16_t index : m_Indices) {
    unsigned char bytes[2];
    WriteLE16(bytes, index);
    out.insert(out.end(), bytes, bytes + 2);
  }
  return out;
}
