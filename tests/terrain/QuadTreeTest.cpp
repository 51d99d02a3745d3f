// The terrain quadtree over generated trees of depth 4 on the offscreen device, with fake
// culling strategies that record what they are asked: the pre-order box numbers and their
// jumps over culled subtrees, the order of the strategies, the cells filled once each
// (visible leaves and the neighbours they list), a culled root, the near leaves' numbers,
// the reflection names that keep the face finder out, and malformed files refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/GameException.h"
#include "render/Culling.h"
#include "terrain/FindFace.h"
#include "terrain/QuadNearLeaves.h"
#include "terrain/QuadTree.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/terrain/QuadTreeTestTree.h"

namespace {

constexpr unsigned kQuadTreeDepth = 4;
constexpr float kQuadTreeCell = 10.0f;
constexpr int kQuadTreeSide = 16;

// A culling strategy that answers from a rule and records every question in a shared log.
class CQuadTreeTestCulling : public CCulling {
 public:
  CQuadTreeTestCulling(char tag, std::vector<std::string>* log) : m_cTag(tag), m_pLog(log) {}

  bool IsVisible(const D3DXVECTOR3 corners[8], unsigned short boxIndex) const override {
    m_Asked.push_back(boxIndex);
    if (m_pLog != nullptr) m_pLog->push_back(std::string(1, m_cTag) + std::to_string(boxIndex));
    // A leaf's box is one cell wide: remember the number it was asked with per cell.
    if (corners[1].x - corners[0].x < kQuadTreeCell * 1.5f) {
      const int x = static_cast<int>(corners[0].x / kQuadTreeCell);
      const int z = static_cast<int>((kQuadTreeSide * kQuadTreeCell - corners[0].z) / kQuadTreeCell);
      m_LeafNumbers[x + z * kQuadTreeSide] = boxIndex;
    }
    return !m_Reject || !m_Reject(corners, boxIndex);
  }
  void Update(const D3DXVECTOR3& eye) override { m_Eyes.push_back(eye); }
  bool Load(std::string name) override {
    m_Loaded.push_back(name);
    return true;
  }

  char m_cTag;
  std::vector<std::string>* m_pLog;
  std::function<bool(const D3DXVECTOR3*, unsigned short)> m_Reject;
  mutable std::vector<unsigned short> m_Asked;
  mutable std::map<int, unsigned short> m_LeafNumbers;
  std::vector<D3DXVECTOR3> m_Eyes;
  std::vector<std::string> m_Loaded;
};

// Whether a box is the leaf box of cell (x, z).
bool IsQuadTreeCellBox(const D3DXVECTOR3* corners, int x, int z) {
  return corners[1].x - corners[0].x < kQuadTreeCell * 1.5f && static_cast<int>(corners[0].x / kQuadTreeCell) == x &&
         static_cast<int>((kQuadTreeSide * kQuadTreeCell - corners[0].z) / kQuadTreeCell) == z;
}

constexpr const char* kQuadTreeNamedTrees[] = {"Continent1Reflection_QuadTree.dat", "Continent2Reflection_QuadTree.dat",
                                               "Continent3Reflection_QuadTree.dat", "Continent2_QuadTree.dat",
                                               "Continent4Reflection_QuadTree.dat"};

class QuadTreeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_pEnv = new CRenderTestEnv(64, 64);
    if (!s_pEnv->Ready()) return;
    // The archive holds the standard tree under the names the face finder rule looks at.
    CQuadTreeData tree;
    CQuadTreeTestTree::Make(tree, kQuadTreeDepth, kQuadTreeCell);
    // (Archive entries are stored under lower-case names.)
    for (std::string name : kQuadTreeNamedTrees) {
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      s_pEnv->Add(name, CQuadTreeTestTree::Bytes(tree));
    }
    s_pEnv->Mount();
  }
  static void TearDownTestSuite() {
    delete s_pEnv;
    s_pEnv = nullptr;
  }
  void SetUp() override {
    REQUIRE_DEVICE(*s_pEnv);
    CQuadTreeTestTree::Make(m_Data, kQuadTreeDepth, kQuadTreeCell);
  }
  void TearDown() override {
    m_pTree.reset();
    KillSingleton<CFindFace>();
  }

  // Writes a file beside the archive; returns its full path.
  static std::string Write(const std::string& name, const std::string& bytes) {
    std::ofstream(s_pEnv->Dir() + name, std::ios::binary | std::ios::trunc) << bytes;
    return s_pEnv->Dir() + name;
  }
  // Loads the fixture's tree (or the archive's tree of that name) with the two fake
  // strategies; returns the names of the missing files looked for.
  std::vector<std::string> Load(std::string name = std::string(), int nearRadius = 1) {
    if (name.empty()) name = Write("Tree_QuadTree.dat", CQuadTreeTestTree::Bytes(m_Data));
    return RecordMissingFiles([&] {
      m_pTree = std::make_unique<CQuadTree>(m_pVB, m_pIB, m_nVertexCount, "Mesh", name, kQuadTreeDepth, m_Cullings, 2,
                                            m_Files, nearRadius);
    });
  }
  // Marks from the eye; returns the triangles filled.
  int Mark(bool fill, const D3DXVECTOR3& eye = D3DXVECTOR3(5, 0, 5)) {
    CSingleton<CCamera>::Instance()->m_vPosition = eye;
    int triangles = -1, vertices = -1;
    m_pTree->MarkVisible(triangles, vertices, fill);
    EXPECT_EQ(vertices, (kQuadTreeSide + 1) * (kQuadTreeSide + 1));
    return triangles;
  }
  // How often each cell (x + z * S) appears in the filled index buffer.
  std::vector<int> FilledCells(int triangles) {
    std::vector<int> count(kQuadTreeSide * kQuadTreeSide, 0);
    void* data = nullptr;
    if (FAILED(m_pIB->Lock(0, 0, &data, D3DLOCK_READONLY))) {
      ADD_FAILURE() << "the index buffer cannot be read";
      return count;
    }
    const auto* indices = static_cast<const std::uint16_t*>(data);
    for (int t = 0; t < triangles; t += 2) ++count[CQuadTreeTestTree::CellOfBlock(indices + t * 3, kQuadTreeDepth)];
    m_pIB->Unlock();
    return count;
  }
  ST_QUAD_NODE& Leaf(int x, int z) {
    ST_QUAD_NODE* found = nullptr;
    m_Data.ForEachLeaf([&](ST_QUAD_NODE& leaf) {
      if (leaf.cellX == x && leaf.cellZ == z) found = &leaf;
    });
    return *found;
  }

  static inline CRenderTestEnv* s_pEnv = nullptr;
  CQuadTreeData m_Data;
  std::vector<std::string> m_Log;
  // Held through pointers: a culling object's destructor may throw, a fixture's may not.
  std::unique_ptr<CQuadTreeTestCulling> m_pFrustum = std::make_unique<CQuadTreeTestCulling>('F', &m_Log);
  std::unique_ptr<CQuadTreeTestCulling> m_pOcclusion = std::make_unique<CQuadTreeTestCulling>('O', &m_Log);
  CQuadTreeTestCulling& m_Frustum = *m_pFrustum;
  CQuadTreeTestCulling& m_Occlusion = *m_pOcclusion;
  CCulling* m_Cullings[2] = {m_pFrustum.get(), m_pOcclusion.get()};
  std::string m_Files[2] = {"", "Test_Horizone.dat"};
  IDirect3DVertexBuffer9* m_pVB = nullptr;
  IDirect3DIndexBuffer9* m_pIB = nullptr;
  int m_nVertexCount = 0;
  std::unique_ptr<CQuadTree> m_pTree;
};

TEST_F(QuadTreeTest, LoadsTheTreeAndHandsBackItsBuffers) {
  Load();
  ASSERT_NE(m_pTree, nullptr);
  EXPECT_NE(m_pVB, nullptr);
  EXPECT_NE(m_pIB, nullptr);
  EXPECT_EQ(m_nVertexCount, 17 * 17);
  EXPECT_EQ(m_pTree->m_nSide, kQuadTreeSide);
  EXPECT_FLOAT_EQ(m_pTree->m_fMinX, 0);
  EXPECT_FLOAT_EQ(m_pTree->m_fMaxX, 160);
  EXPECT_FLOAT_EQ(m_pTree->m_fMinZ, 0);
  EXPECT_FLOAT_EQ(m_pTree->m_fMaxZ, 160);
  EXPECT_FLOAT_EQ(m_pTree->m_fCellWidth, 10);
  EXPECT_EQ(m_pTree->m_nIndexCount, 256 * 6);
  EXPECT_EQ(m_Frustum.m_Loaded, std::vector<std::string>{""});
  EXPECT_EQ(m_Occlusion.m_Loaded, std::vector<std::string>{"Test_Horizone.dat"});
  // Cells from minX and down from maxZ, truncated.
  EXPECT_EQ(m_pTree->CellX(25), 2);
  EXPECT_EQ(m_pTree->CellZ(155), 0);
  EXPECT_EQ(m_pTree->CellZ(-5), 16);
  EXPECT_EQ(m_pTree->CellX(-5), 0);
  EXPECT_EQ(m_pTree->CellX(1e30f), INT_MAX);
  EXPECT_THROW(m_pTree->IsLeafVisible(16, 0), CGameException);
  EXPECT_THROW(m_pTree->IsLeafVisible(0, 16), CGameException);
  EXPECT_FALSE(m_pTree->IsLeafVisible(15, 15));
}

// Every box is asked of the frustum first and of the occlusion only when the frustum lets it
// through; the eye reaches both strategies before any box.
TEST_F(QuadTreeTest, AsksTheFrustumFirstAndTheOcclusionOnlyWhatItPasses) {
  Load();
  m_Frustum.m_Reject = [](const D3DXVECTOR3*, unsigned short index) { return index == 1 || index == 90; };
  Mark(false, D3DXVECTOR3(1, 2, 3));
  ASSERT_EQ(m_Frustum.m_Eyes.size(), 1u);
  EXPECT_FLOAT_EQ(m_Occlusion.m_Eyes.at(0).z, 3);
  const auto at = [&](const std::string& entry) {
    return std::find(m_Log.begin(), m_Log.end(), entry) - m_Log.begin();
  };
  EXPECT_EQ(m_Log.at(0), "F0");
  EXPECT_EQ(m_Log.at(1), "O0");
  EXPECT_EQ(m_Log.at(2), "F1");
  EXPECT_EQ(m_Log.at(3), "F86");  // the frustum's no ends the subtree; the occlusion is not asked
  EXPECT_EQ(at("O1"), static_cast<long>(m_Log.size()));
  EXPECT_EQ(at("O90"), static_cast<long>(m_Log.size()));
  for (unsigned short index : m_Occlusion.m_Asked)
    EXPECT_LT(at("F" + std::to_string(index)), at("O" + std::to_string(index))) << index;
}

// A culled child of the root jumps the numbers by its 85 nodes, a culled leaf by 1; the walk
// always ends after the tree's 341 numbers.
TEST_F(QuadTreeTest, NumbersBoxesInPreOrderAndSkipsCulledSubtrees) {
  Load();
  Mark(false);
  std::vector<unsigned short> all(341);
  for (unsigned short i = 0; i < 341; ++i) all[i] = i;
  EXPECT_EQ(m_Frustum.m_Asked, all);
  EXPECT_EQ(m_pTree->GetVisitCounter(), 341);

  const struct { unsigned short culled, next; } cases[] = {{1, 86}, {4, 5}, {0, 0}, {86, 171}, {88, 93}, {89, 90}};
  for (const auto& c : cases) {
    m_Frustum.m_Asked.clear();
    m_Occlusion.m_Asked.clear();
    m_Occlusion.m_Reject = [c](const D3DXVECTOR3*, unsigned short index) { return index == c.culled; };
    Mark(false);
    const auto& asked = m_Frustum.m_Asked;
    const auto it = std::find(asked.begin(), asked.end(), c.culled);
    ASSERT_NE(it, asked.end()) << c.culled;
    if (c.culled == 0) {
      EXPECT_EQ(asked.size(), 1u);
    } else {
      ASSERT_NE(it + 1, asked.end()) << c.culled;
      EXPECT_EQ(*(it + 1), c.next) << c.culled;
    }
    EXPECT_EQ(m_pTree->GetVisitCounter(), 341) << c.culled;
  }
}

// The near leaves number the cells the way the walk numbers their leaves.
TEST_F(QuadTreeTest, NearLeavesNumberCellsAsTheWalkDoes) {
  Load();
  Mark(false);
  ASSERT_EQ(m_Frustum.m_LeafNumbers.size(), 256u);
  const CQuadNearLeaves& near = *m_pTree->GetNearLeaves();
  for (const auto& [cell, number] : m_Frustum.m_LeafNumbers)
    EXPECT_EQ(near.GetCellNumber(cell % kQuadTreeSide, cell / kQuadTreeSide), number) << cell;
  // The eye's cell and its neighbours within the radius 1, rows outer.
  EXPECT_EQ(near.GetCameraCellX(), 0);
  EXPECT_EQ(near.GetCameraCellZ(), 15);
  const std::vector<std::uint16_t> expected = {
      static_cast<std::uint16_t>(near.GetCellNumber(0, 14)), static_cast<std::uint16_t>(near.GetCellNumber(1, 14)),
      static_cast<std::uint16_t>(near.GetCellNumber(0, 15)), static_cast<std::uint16_t>(near.GetCellNumber(1, 15))};
  EXPECT_EQ(near.GetNumbers(), expected);
}

// The near leaves' fill writes the triangles of the cells around the eye's cell, once each.
TEST_F(QuadTreeTest, NearLeavesFillTheCellsAroundTheEye) {
  Load();
  Mark(true, D3DXVECTOR3(15, 0, 15));  // cell (1, 14): its radius-1 square holds 3 x 3 cells
  unsigned count = 0;
  m_pTree->GetNearLeaves()->FillIndexBuffer(m_pIB, m_pTree->m_pIndices, count);
  ASSERT_EQ(count, 9u * 6u);
  const std::vector<int> filled = FilledCells(static_cast<int>(count / 3));
  for (int cell = 0; cell < kQuadTreeSide * kQuadTreeSide; ++cell) {
    const int x = cell % kQuadTreeSide, z = cell / kQuadTreeSide;
    EXPECT_EQ(filled[cell], x <= 2 && z >= 13 ? 1 : 0) << x << ", " << z;
  }
  EXPECT_FALSE(m_pTree->GetNearLeaves()->IsCollected());
}

// Visible leaves and the neighbours they list are filled once each, whether listed by one
// leaf or by several; culled cells nobody lists stay out.
TEST_F(QuadTreeTest, FillsEveryVisibleOrListedCellOnce) {
  Leaf(0, 0).neighbours[0] = {5, 5};   // culled, listed by two leaves
  Leaf(0, 0).neighbours[1] = {1, 0};   // visible itself
  Leaf(0, 0).neighbours[2] = {-1, 0};  // end of the list
  Leaf(0, 0).neighbours[3] = {6, 6};   // after the end: not a neighbour
  Leaf(2, 0).neighbours[0] = {5, 5};
  Leaf(2, 0).neighbours[1] = {0, 0};
  Leaf(9, 9).neighbours[0] = {8, 8};  // a culled leaf's list is not followed
  Load();
  // Only row 0 and the leaf (9, 9) pass the frustum; (9, 9) then fails the occlusion.
  m_Frustum.m_Reject = [](const D3DXVECTOR3* box, unsigned short) {
    if (box[1].x - box[0].x > kQuadTreeCell * 1.5f) return false;
    return !(box[0].z > 155 || IsQuadTreeCellBox(box, 9, 9));
  };
  m_Occlusion.m_Reject = [](const D3DXVECTOR3* box, unsigned short) { return IsQuadTreeCellBox(box, 9, 9); };
  const int triangles = Mark(true);
  std::set<int> expected = {5 + 5 * kQuadTreeSide};
  for (int x = 0; x < kQuadTreeSide; ++x) expected.insert(x);
  EXPECT_EQ(triangles, static_cast<int>(expected.size()) * 2);
  const std::vector<int> filled = FilledCells(triangles);
  for (int cell = 0; cell < kQuadTreeSide * kQuadTreeSide; ++cell) {
    EXPECT_EQ(filled[cell], expected.count(cell) ? 1 : 0) << cell;
    EXPECT_EQ(m_pTree->IsLeafVisible(cell % kQuadTreeSide, cell / kQuadTreeSide), expected.count(cell) == 1) << cell;
  }
  // Without fill the same cells are marked and nothing is filled.
  EXPECT_EQ(Mark(false), 0);
  EXPECT_TRUE(m_pTree->IsLeafVisible(5, 5));
  EXPECT_FALSE(m_pTree->IsLeafVisible(9, 9));
}

// A culled root marks nothing and fills nothing; the cells keep the previous frame's marks.
TEST_F(QuadTreeTest, CulledRootKeepsThePreviousMarks) {
  Load();
  EXPECT_EQ(Mark(true), 512);
  m_Occlusion.m_Reject = [](const D3DXVECTOR3*, unsigned short index) { return index == 0; };
  EXPECT_EQ(Mark(true), 0);
  for (unsigned z = 0; z < kQuadTreeSide; ++z)
    for (unsigned x = 0; x < kQuadTreeSide; ++x) EXPECT_TRUE(m_pTree->IsLeafVisible(x, z)) << x << ", " << z;
}

// The three reflection names keep the face finder out; the same data under any other name
// feeds it (and looks for its adjacency file).
TEST_F(QuadTreeTest, OnlyGroundTreesFeedTheFaceFinder) {
  for (const char* name : {"Continent1Reflection_QuadTree.dat", "Continent2Reflection_QuadTree.dat",
                           "Continent3Reflection_QuadTree.dat"}) {
    EXPECT_TRUE(Load(name).empty()) << name;
    EXPECT_EQ(CSingleton<CFindFace>::m_instance, nullptr) << name;
  }
  for (const char* name : {"Continent2_QuadTree.dat", "Continent4Reflection_QuadTree.dat"}) {
    EXPECT_EQ(Load(name), std::vector<std::string>{std::string(name) + ".arr"}) << name;
    const CFindFace* finder = CSingleton<CFindFace>::m_instance;
    ASSERT_NE(finder, nullptr) << name;
    EXPECT_EQ(finder->GetFaceCount(), 512) << name;
    m_pTree.reset();
    KillSingleton<CFindFace>();
  }
}

// Malformed files and unsupported depths end in a CGameException that names the file.
TEST_F(QuadTreeTest, RefusesMalformedFilesNamingThem) {
  std::string good = CQuadTreeTestTree::Bytes(m_Data);
  Leaf(3, 3).neighbours[0] = {16, 0};
  const std::string badNeighbour = CQuadTreeTestTree::Bytes(m_Data);
  CQuadTreeData shallow;
  CQuadTreeTestTree::Make(shallow, 3, kQuadTreeCell);
  const struct {
    const char* what;
    std::string bytes;
    std::uint8_t depth;
    const char* error;
  } cases[] = {
      {"cut", good.substr(0, good.size() - 2), 4, "indices do not match"},
      {"a tree of depth 3", CQuadTreeTestTree::Bytes(shallow), 4, "ends inside the tree of depth 4"},
      {"a neighbour outside", badNeighbour, 4, "neighbour (16, 0) outside"},
      {"a depth the continents do not use", good, 5, "a quadtree of depth 5 is not supported"},
  };
  for (const auto& c : cases) {
    const std::string path = Write("Bad_QuadTree.dat", c.bytes);
    try {
      RecordMissingFiles(
          [&] { CQuadTree tree(m_pVB, m_pIB, m_nVertexCount, "Mesh", path, c.depth, m_Cullings, 2, m_Files, 1); });
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const CGameException& e) {
      EXPECT_NE(e.find("Bad_QuadTree.dat"), std::string::npos) << c.what << ": " << e;
      EXPECT_NE(e.find(c.error), std::string::npos) << c.what << ": " << e;
    }
  }
}

}  // namespace
