// The rules the quadtree and face-cell builders share: which cell owns a triangle whose
// corners lie in several cells, how a cell collects the cells drawn with it, and the error
// of an output file that cannot be created.
#include <gtest/gtest.h>

#include <string>

#include "core/GameException.h"
#include "terrain/BuilderCell.h"
#include "terrain/BuilderFile.h"
#include "terrain/BuilderGrid.h"
#include "terrain/FaceCellsBuilder.h"
#include "tests/support/TempDir.h"

namespace {

ST_TERRAIN_VERTEX BuilderRulesCorner(float x, float z) {
  ST_TERRAIN_VERTEX v{};
  v.m_vPos[0] = x;
  v.m_vPos[2] = z;
  return v;
}

// A 2 x 2 grid (depth 1) over [0, 20] x [0, 20]: columns split at x = 10, rows at z = 10
// (row 0 is the high-z half).
struct SOwnerCase {
  const char* m_sWhat;
  float m_Corners[3][2];
  int m_nOwner;
};

const SOwnerCase kOwnerCases[] = {
    {"one cell", {{1, 1}, {2, 2}, {3, 1}}, 0},
    {"one candidate left of the border", {{12, 1}, {5, 15}, {14, 18}}, 1},
    {"two candidates: the lower z", {{1, 15}, {2, 3}, {14, 9}}, 1},
    {"two candidates: the lower z first", {{1, 3}, {2, 15}, {14, 9}}, 0},
    {"two candidates tied in z: the later corner", {{1, 5}, {12, 9}, {3, 5}}, 2},
    {"two candidates tied in z: corner 1 before corner 0", {{1, 5}, {3, 5}, {12, 9}}, 1},
    {"three candidates: corner 0 lowest", {{1, 2}, {2, 15}, {3, 12}}, 0},
    {"three candidates: corner 1 lowest", {{1, 12}, {2, 2}, {3, 15}}, 1},
    {"three candidates: corner 2 lowest", {{1, 12}, {2, 15}, {3, 2}}, 2},
    {"three candidates: corners 0 and 1 tied lowest go to corner 2", {{1, 2}, {3, 2}, {4, 15}}, 2},
    {"three candidates: corners 0 and 2 tied lowest go to corner 2", {{1, 2}, {3, 15}, {4, 2}}, 2},
    {"last column: corners on the far border are candidates too", {{20, 5}, {15, 12}, {20, 15}}, 0},
};

TEST(BuilderGrid, OwnerCornerFollowsTheCandidateRules) {
  const CBuilderGrid grid(1, 0, 20, 0, 20);
  for (const SOwnerCase& c : kOwnerCases) {
    ST_TERRAIN_VERTEX v[3];
    for (int k = 0; k < 3; ++k) v[k] = BuilderRulesCorner(c.m_Corners[k][0], c.m_Corners[k][1]);
    const ST_TERRAIN_VERTEX* corners[3] = {&v[0], &v[1], &v[2]};
    EXPECT_EQ(grid.OwnerCorner(corners), c.m_nOwner) << c.m_sWhat;
  }
}

TEST(BuilderGrid, CellsCountRowsFromTheHighZAndKeepTheFarBorderInside) {
  const CBuilderGrid grid(2, -100, 100, -40, 40);
  EXPECT_EQ(grid.GetSide(), 4);
  EXPECT_EQ(grid.CellOf(-100, 40), (CBuilderGrid::ST_GRID_CELL{0, 0}));
  EXPECT_EQ(grid.CellOf(-49, 19), (CBuilderGrid::ST_GRID_CELL{1, 1}));
  // The maximum x and the minimum z lie on the far borders: the last column and row.
  EXPECT_EQ(grid.CellOf(100, -40), (CBuilderGrid::ST_GRID_CELL{3, 3}));
  EXPECT_EQ(grid.CellOf(1e30f, -1e30f), (CBuilderGrid::ST_GRID_CELL{3, 3}));
  EXPECT_EQ(grid.CellOf(-1e30f, 1e30f), (CBuilderGrid::ST_GRID_CELL{0, 0}));
}

TEST(BuilderGrid, RefusesAnEmptyExtentOrABadDepth) {
  EXPECT_THROW(CBuilderGrid(4, 0, 0, 0, 10), CGameException);
  EXPECT_THROW(CBuilderGrid(4, 0, 10, 5, 5), CGameException);
  EXPECT_THROW(CBuilderGrid(0, 0, 10, 0, 10), CGameException);
  EXPECT_THROW(CBuilderGrid(8, 0, 10, 0, 10), CGameException);
  EXPECT_THROW(CBuilderGrid::FromVertices(4, {}), CGameException);
}

TEST(BuilderCell, AddNeighbourSkipsItselfAndRepeatsAndRefusesAFifth) {
  CBuilderCell cell;
  cell.m_nCellX = 2;
  cell.m_nCellZ = 3;
  cell.AddNeighbour(2, 3);
  EXPECT_EQ(cell.m_Neighbours[0].m_nCellX, -1) << "the cell itself is not its neighbour";
  const int added[4][2] = {{1, 3}, {1, 4}, {2, 4}, {1, 2}};
  for (const auto& n : added) {
    cell.AddNeighbour(n[0], n[1]);
    cell.AddNeighbour(n[0], n[1]);
  }
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(cell.m_Neighbours[k].m_nCellX, added[k][0]) << k;
    EXPECT_EQ(cell.m_Neighbours[k].m_nCellZ, added[k][1]) << k;
  }
  cell.AddNeighbour(1, 4);  // already listed: no error even when full
  try {
    cell.AddNeighbour(3, 3);
    FAIL() << "a fifth neighbour was taken";
  } catch (const CGameException& e) {
    EXPECT_EQ(e.rfind("Error in AddNeighbour", 0), 0u) << e;
  }
}

TEST(BuilderFile, WritesTheBytesOrThrowsWhenTheFileCannotBeCreated) {
  const TempDir dir;
  CBuilderFile out;
  out.PutI32(-2);
  out.PutU16(0xABCD);
  out.PutFloat(1.0f);
  const std::string name = (dir.Path() / "Out.dat").string();
  out.Save(name);
  EXPECT_EQ(ReadWholeFile(name), std::string("\xFE\xFF\xFF\xFF\xCD\xAB\x00\x00\x80\x3F", 10));
  const std::string missing = (dir.Path() / "no" / "Out.dat").string();
  try {
    out.Save(missing);
    FAIL() << "a file in a missing folder was reported written";
  } catch (const CGameException& e) {
    EXPECT_EQ(std::string(e), "Невозможно создать файл - '" + missing + "'");
  }
  // The face cells' writer names the source and line the game's logs quote.
  try {
    NTesselation::CFaceCellsBuilder::Save(missing, {});
    FAIL() << "face cells in a missing folder were reported written";
  } catch (const CGameException& e) {
    EXPECT_EQ(std::string(e), "Невозможно создать файл - '" + missing + "'\n---in file - 'Tesselation'\n---line = 336");
  }
}

}  // namespace
