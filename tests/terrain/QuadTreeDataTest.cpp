// The quadtree file: a generated tree written and read back gives the same bytes, and files
// that are cut short, too long, of another depth or with counts, ranges, cells, neighbours,
// indices or boxes that do not fit the data are refused with the reason.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/LittleEndian.h"
#include "terrain/QuadTreeData.h"
#include "tests/terrain/QuadTreeTestTree.h"

namespace {

// Builds small trees in memory, serializes them and feeds the bytes back to Parse, so no file on
// disk is involved. The accepting tests expect Parse to succeed, and one of them compares a second
// serialization with the first. The refusing test starts from the same generated tree, damages one
// aspect per case, either before serialization or in the finished bytes, and looks for the reason
// in the error text. The expected numbers all follow from depth 2: a grid of 4 x 4 cells, 25
// vertices and 96 indices.
constexpr unsigned kQuadTreeDataDepth = 2;

// Each call generates a fresh tree, so a change made for one case cannot leak into another. The
// change runs after Make and before Serialize, which lets it overwrite finished values. The
// default nullptr makes an empty std::function, and calling that would throw, hence the test
// before the call.
std::vector<unsigned char> QuadTreeDataBytes(const std::function<void(CQuadTreeData&)>& change = nullptr) {
  CQuadTreeData tree;
  CQuadTreeTestTree::Make(tree, kQuadTreeDataDepth, 10.0f);
  if (change) change(tree);
  return tree.Serialize();
}

// ForEachLeaf has no early exit here, so the null test keeps the first leaf while the walk runs
// on. In a generated tree this is the leaf of cell (0, 0) with the index range [0, 6), which the
// expected messages rely on. The reference points into the tree and is valid only as long as the
// tree is.
ST_QUAD_NODE& QuadTreeDataFirstLeaf(CQuadTreeData& tree) {
  ST_QUAD_NODE* first = nullptr;
  tree.ForEachLeaf([&](ST_QUAD_NODE& leaf) {
    if (first == nullptr) first = &leaf;
  });
  return *first;
}

// The file offsets of the vertex and index counts of the generated depth-2 tree.
constexpr std::size_t kQuadTreeDataTreeBytes = 16 * 144 + 5 * 96;
// The 16 leaves and 5 inner nodes take 2304 + 480 = 2784 bytes, where the vertex count stands. Its
// 4 bytes and 25 vertices of 32 bytes put the index count at 3588.
constexpr std::size_t kQuadTreeDataIndexCountAt = kQuadTreeDataTreeBytes + 4 + 25 * 32;

// Takes the bytes by value, so the caller's good copy stays intact for the other cases. Four bytes
// must exist from the offset on.
std::vector<unsigned char> QuadTreeDataWithU32(std::vector<unsigned char> bytes, std::size_t at, std::uint32_t value) {
  WriteLE32(bytes.data() + at, value);
  return bytes;
}

}  // namespace

TEST(QuadTreeData, WritesTheBytesItReads) {
  CQuadTreeData made;
  CQuadTreeTestTree::Make(made, kQuadTreeDataDepth, 10.0f);
  // A neighbour list ending early: the slots after the end are kept as they are.
  QuadTreeDataFirstLeaf(made).neighbours[0] = {1, 0};
  // Column 77 is far outside the 4 x 4 grid, so this file loads only if slots behind the end of
  // the list go unchecked.
  QuadTreeDataFirstLeaf(made).neighbours[2] = {77, -5};
  const std::vector<unsigned char> bytes = made.Serialize();
  // 3588 + 4 + 192 = 3784 bytes: 16 leaves with six 16-bit indices each.
  ASSERT_EQ(bytes.size(), kQuadTreeDataIndexCountAt + 4 + 16 * 6 * 2);

  CQuadTreeData read;
  std::string error;
  ASSERT_TRUE(read.Parse(bytes, kQuadTreeDataDepth, error)) << error;
  // Comparing whole files also covers fields that have no expectation of their own below.
  EXPECT_EQ(read.Serialize(), bytes);
  EXPECT_EQ(read.GetVertices().size(), 25u);
  EXPECT_EQ(read.GetIndices().size(), 96u);
  // Corner 1 is (maxX, maxZ) and corner 2 is (maxX, minZ); four cells of 10 give 40.
  EXPECT_FLOAT_EQ(read.GetRoot().box[1].x, 40.0f);
  EXPECT_FLOAT_EQ(read.GetRoot().box[2].z, 0.0f);
  // Child 0 covers the low-x, high-z quarter at each level, so two steps down reach cell (0, 0).
  const ST_QUAD_NODE& leaf = *read.GetRoot().children[0]->children[0];
  EXPECT_EQ(leaf.children[0], nullptr);
  EXPECT_EQ(leaf.cellX, 0);
  EXPECT_EQ(leaf.cellZ, 0);
  EXPECT_EQ(leaf.neighbours[0].cellX, 1);
  EXPECT_EQ(leaf.neighbours[2].cellX, 77);
}

TEST(QuadTreeData, RefusesFilesThatDoNotFitTheirData) {
  const std::vector<unsigned char> good = QuadTreeDataBytes();
  std::vector<unsigned char> extended = good;
  extended.push_back(0);
  // One byte less leaves 191 of the 192 index bytes.
  const std::vector<unsigned char> cut(good.begin(), good.end() - 1);
  // 1000 bytes end well inside the 2784 bytes of nodes.
  const std::vector<unsigned char> inTree(good.begin(), good.begin() + 1000);
  // Wraps a change to one leaf as a change to the whole tree. Capturing it by reference is enough
  // because the tree is built and serialized before the lambda returns.
  const auto leaf = [](std::function<void(ST_QUAD_NODE&)> change) {
    return QuadTreeDataBytes([&](CQuadTreeData& tree) { change(QuadTreeDataFirstLeaf(tree)); });
  };
  CQuadTreeData deeper;
  CQuadTreeTestTree::Make(deeper, kQuadTreeDataDepth + 1, 10.0f);
  const auto root = [](std::function<void(ST_QUAD_NODE&)> change) {
    return QuadTreeDataBytes([&](CQuadTreeData& tree) { change(tree.GetRoot()); });
  };
  // Applies the change to every vertex, since flattening the ground to no width takes all of them.
  const auto vertices = [](std::function<void(ST_TERRAIN_VERTEX&)> change) {
    return QuadTreeDataBytes([&](CQuadTreeData& tree) {
      for (ST_TERRAIN_VERTEX& vertex : tree.GetVertices()) change(vertex);
    });
  };
  constexpr float kInf = std::numeric_limits<float>::infinity();

  const struct {
    const char* what;
    std::vector<unsigned char> bytes;
    // The depth told to Parse, which need not be the one the bytes were made with; the deeper and
    // shallower cases differ in just this.
    unsigned depth;
    // Only a part of the message, so the wording around it may change without breaking the case.
    const char* error;
  } cases[] = {
      {"empty", {}, kQuadTreeDataDepth, "ends inside the tree of depth 2"},
      {"cut in the tree", inTree, kQuadTreeDataDepth, "ends inside the tree of depth 2"},
      {"cut before the vertex count", std::vector<unsigned char>(good.begin(), good.begin() + kQuadTreeDataTreeBytes),
       kQuadTreeDataDepth, "ends before the vertex count"},
      {"cut in the vertices", std::vector<unsigned char>(good.begin(), good.begin() + kQuadTreeDataTreeBytes + 100),
       kQuadTreeDataDepth, "25 vertices do not fit"},
      {"cut in the indices", cut, kQuadTreeDataDepth, "96 indices do not match the 191 bytes"},
      {"a byte too many", extended, kQuadTreeDataDepth, "96 indices do not match the 193 bytes"},
      {"a huge vertex count", QuadTreeDataWithU32(good, kQuadTreeDataTreeBytes, 0xFFFFFFF0u), kQuadTreeDataDepth,
       "4294967280 vertices do not fit"},
      {"a huge index count", QuadTreeDataWithU32(good, kQuadTreeDataIndexCountAt, 0x80000000u), kQuadTreeDataDepth,
       "2147483648 indices do not match"},
      {"an index beyond the vertices", QuadTreeDataBytes([](CQuadTreeData& t) { t.GetIndices()[5] = 25; }),
       kQuadTreeDataDepth, "names the vertex 25 of 25"},
      {"a cell beyond the grid", leaf([](ST_QUAD_NODE& l) { l.cellX = 4; }), kQuadTreeDataDepth,
       "cell (4, 0) lies outside the grid of 4 cells"},
      {"a negative cell", leaf([](ST_QUAD_NODE& l) { l.cellZ = -1; }), kQuadTreeDataDepth, "cell (0, -1) lies outside"},
      {"two leaves in one cell", leaf([](ST_QUAD_NODE& l) { l.cellX = 1; }), kQuadTreeDataDepth,
       "two leaves hold the cell (1, 0)"},
      {"a neighbour beyond the grid", leaf([](ST_QUAD_NODE& l) {
         // Rows run from 0 to 3, so row 4 is the first one outside.
         l.neighbours[0] = {0, 4};
       }),
       kQuadTreeDataDepth, "neighbour (0, 4) outside"},
      {"a neighbour after a listed one", leaf([](ST_QUAD_NODE& l) {
         // The valid first entry keeps the list going, so the second is checked as well. A column
         // of -2 is refused as a cell, whereas -1 ends the list.
         l.neighbours[0] = {1, 1}, l.neighbours[1] = {-2, 0};
       }),
       kQuadTreeDataDepth, "neighbour (-2, 0) outside"},
      {"a range ending before its start", leaf([](ST_QUAD_NODE& l) { l.indexStart = 6, l.indexEnd = 3; }),
       kQuadTreeDataDepth, "index range [6, 3)"},
      {"a negative range", leaf([](ST_QUAD_NODE& l) { l.indexStart = -3; }), kQuadTreeDataDepth, "index range [-3, 6)"},
      {"a range past the indices", leaf([](ST_QUAD_NODE& l) { l.indexEnd = 99; }), kQuadTreeDataDepth,
       "index range [0, 99) of 96"},
      {"a range of part of a triangle", leaf([](ST_QUAD_NODE& l) { l.indexEnd = 4; }), kQuadTreeDataDepth,
       "index range [0, 4)"},
      {"a tree one level deeper", deeper.Serialize(), kQuadTreeDataDepth, "indices do not match"},
      {"a tree one level shallower", good, kQuadTreeDataDepth + 1, "ends inside the tree of depth 3"},
      {"a depth beyond the 16-bit numbers", good, CQuadTreeData::MAX_DEPTH + 1, "is deeper than 7"},
      // The generated ground spans x 0 .. 40, z 0 .. 40 at height 0; its boxes reach 10 up and down.
      {"an infinite root corner", root([&](ST_QUAD_NODE& r) { r.box[1].x = kInf; }), kQuadTreeDataDepth,
       "the box of an inner node holds a value that is not a finite number"},
      {"a leaf's box not a number", leaf([](ST_QUAD_NODE& l) { l.box[6].y = std::nanf(""); }), kQuadTreeDataDepth,
       "the box of the leaf (0, 0) holds a value that is not a finite number"},
      {"a root box far wider than the ground", root([](ST_QUAD_NODE& r) { r.box[1].x = r.box[2].x = 1e7f; }),
       kQuadTreeDataDepth, "corner 1 (1e+07, 10, 40) does not fit the triangles' extent x 0 .. 40, z 0 .. 40"},
      {"a root box short of the ground", root([](ST_QUAD_NODE& r) { r.box[7].z = 5.0f; }), kQuadTreeDataDepth,
       "corner 7 (0, -10, 5) does not fit"},
      {"a root top below the ground", root([](ST_QUAD_NODE& r) { r.box[0].y = -20.0f; }), kQuadTreeDataDepth,
       "corner 0 (0, -20, 40) does not fit"},
      {"a vertex not a number",
       QuadTreeDataBytes([](CQuadTreeData& t) { t.GetVertices()[3].m_vPos[2] = std::nanf(""); }), kQuadTreeDataDepth,
       "the vertex 3 has a position that is not a finite number"},
      {"ground of no width", vertices([](ST_TERRAIN_VERTEX& v) { v.m_vPos[0] = 0.0f; }), kQuadTreeDataDepth,
       "the triangles' extent x 0 .. 0, z 0 .. 40 is empty"},
  };
  // A fresh tree and error string per case keep an earlier refusal from satisfying a later one.
  // The EXPECT checks let the remaining cases run after a failure, and the case's name says which
  // one it was.
  for (const auto& c : cases) {
    CQuadTreeData tree;
    std::string error;
    EXPECT_FALSE(tree.Parse(c.bytes, c.depth, error)) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
  }
}

TEST(QuadTreeData, AcceptsFreeNeighbourSlotsAndEmptyRanges) {
  const std::vector<unsigned char> bytes = QuadTreeDataBytes([](CQuadTreeData& tree) {
    ST_QUAD_NODE& leaf = QuadTreeDataFirstLeaf(tree);
    // (3, 3) is the last cell of the grid, the highest neighbour still accepted.
    leaf.neighbours[0] = {3, 3};
    leaf.neighbours[1] = {-1, 12345};  // the end of the list; what follows is not read as cells
    leaf.neighbours[2] = {999, 999};
    // The range becomes [0, 0), which is allowed, unlike one ending before its start. The index
    // buffer keeps its 96 entries, so the leaf's six are merely named by no range.
    leaf.indexEnd = leaf.indexStart;
  });
  CQuadTreeData tree;
  std::string error;
  EXPECT_TRUE(tree.Parse(bytes, kQuadTreeDataDepth, error)) << error;
}
