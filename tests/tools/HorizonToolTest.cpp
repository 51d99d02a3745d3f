// corvanex-horizon as a program: a quadtree file of depth 4 written here becomes a horizon
// file of 341 blocks; quadtree files that are cut short, too long, with leaves sharing a cell
// or missing are refused.
// And the command lines that corvanex-horizon and corvanex-soundgen refuse.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/LittleEndian.h"
#include "tests/support/TempDir.h"
#include "tests/tools/ToolRun.h"

namespace {

void PutU32(std::string& out, std::uint32_t value) {
  char bytes[4];
  WriteLE32(bytes, value);
  out.append(bytes, 4);
}

void PutFloat(std::string& out, float value) { PutU32(out, std::bit_cast<std::uint32_t>(value)); }

// The node over the square [x, x + size] x [z, z + size]: children first, then the box.
void PutNode(std::string& out, unsigned depth, float x, float z, float size) {
  if (depth < 4) {
    const float half = size / 2;
    // Children by quadrant: low column low row, high low, high high, low high.
    PutNode(out, depth + 1, x, z + half, half);
    PutNode(out, depth + 1, x + half, z + half, half);
    PutNode(out, depth + 1, x + half, z, half);
    PutNode(out, depth + 1, x, z, half);
  } else {
    PutU32(out, 0);
    PutU32(out, 0);
  }
  const float corners[4][2] = {{x, z + size}, {x + size, z + size}, {x + size, z}, {x, z}};
  for (float y : {10.0f, 0.0f})
    for (const auto& c : corners) {
      PutFloat(out, c[0]);
      PutFloat(out, y);
      PutFloat(out, c[1]);
    }
  if (depth == 4) {
    for (int i = 0; i < 8; ++i) PutU32(out, 0xFFFFFFFFu);
    // The leaf's cell: columns of 10 from x = 0, rows of 10 down from z = 160.
    PutU32(out, static_cast<std::uint32_t>(x / 10));
    PutU32(out, static_cast<std::uint32_t>((160 - z - size) / 10));
  }
}

// A 160 x 160 tree with a hill of four vertices and no indices.
std::string QuadTreeFile() {
  std::string out;
  PutNode(out, 0, 0, 0, 160);
  PutU32(out, 4);
  const float hill[4][3] = {{80, 40, 80}, {20, 5, 30}, {150, 8, 10}, {60, 2, 140}};
  for (const auto& v : hill) {
    for (float f : v) PutFloat(out, f);
    for (int i = 0; i < 5; ++i) PutFloat(out, 0);
  }
  PutU32(out, 0);
  return out;
}

SToolRun RunHorizon(const TempDir& scratch, const std::vector<std::string>& args) {
  return RunTool(scratch, "corvanex-horizon", args);
}

}  // namespace

TEST(HorizonTool, WritesOneBlockPerBoxUnderResourceContinent) {
  const TempDir dir;
  const std::string tree = (dir.Path() / "Test_QuadTree.dat").string();
  std::ofstream(tree, std::ios::binary) << QuadTreeFile();
  const SToolRun result = RunHorizon(dir, {tree, dir.Dir(), "Test_Horizone.dat"});
  ASSERT_EQ(result.m_nExitCode, 0) << result.m_sError;
  const std::string horizon = ReadWholeFile(dir.Path() / "Resource/Continent/Test_Horizone.dat");
  EXPECT_EQ(horizon.size(), 341u * 8192u);
  EXPECT_NE(result.m_sOut.find("Calculating horizone for box N 341 from 341"), std::string::npos);
  // Every record's r1 and r2 are -1 and 0.
  for (std::size_t at = 0; at < horizon.size(); at += 16) {
    ASSERT_EQ(ReadLE32(horizon.data() + at + 4), std::bit_cast<std::uint32_t>(-1.0f)) << at;
    ASSERT_EQ(ReadLE32(horizon.data() + at + 8), 0u) << at;
  }
}

TEST(HorizonTool, RefusesDamagedAndMissingQuadTrees) {
  const TempDir dir;
  const std::string good = QuadTreeFile();
  // The first leaf (the file's first record) moved onto the cell of another.
  std::string twoInOneCell = good;
  WriteLE32(twoInOneCell.data() + 8 + 96 + 32, 1);
  const struct {
    const char* what;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"cut in the tree", good.substr(0, 1000), "ends inside the tree of depth 4"},
      {"cut in the vertices", good.substr(0, good.size() - 40), "4 vertices do not fit"},
      {"a byte too many", good + '\0', "0 indices do not match the 1 bytes left"},
      {"two leaves in one cell", twoInOneCell, "two leaves hold the cell (1, 0)"},
  };
  for (const auto& c : cases) {
    const std::string tree = (dir.Path() / "Bad_QuadTree.dat").string();
    std::ofstream(tree, std::ios::binary | std::ios::trunc) << c.bytes;
    const SToolRun result = RunHorizon(dir, {tree, dir.Dir(), "Bad_Horizone.dat"});
    EXPECT_EQ(result.m_nExitCode, 1) << c.what;
    EXPECT_NE(result.m_sError.find(c.error), std::string::npos) << c.what << ": " << result.m_sError;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "Resource/Continent/Bad_Horizone.dat"));
  EXPECT_EQ(RunHorizon(dir, {dir.Dir() + "absent.dat", dir.Dir(), "A.dat"}).m_nExitCode, 1);
  EXPECT_EQ(RunHorizon(dir, {"only-one"}).m_nExitCode, 2);
}

// Hostile command lines end with a message and a non-zero exit, never an abort, and write
// nothing outside the game folder.
TEST(HorizonTool, RefusesFoldersForFilesAndNamesThatLeaveTheContinentFolder) {
  const TempDir dir;
  const std::string tree = (dir.Path() / "Test_QuadTree.dat").string();
  std::ofstream(tree, std::ios::binary) << QuadTreeFile();
  const std::string game = (dir.Path() / "game").string();
  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {"a folder as the quadtree", {dir.Dir(), game, "A.dat"}, "not a file"},
      {"a file as the game folder", {tree, tree, "A.dat"}, "cannot create the folder"},
      {"a name leaving the folder", {tree, game, "../../../Escaped.dat"}, "is not a file name"},
      {"an empty name", {tree, game, ""}, "is not a file name"},
      {"a dot dot name", {tree, game, ".."}, "is not a file name"},
  };
  for (const auto& c : cases) {
    const SToolRun result = RunHorizon(dir, c.args);
    EXPECT_EQ(result.m_nExitCode, 1) << c.what;
    EXPECT_NE(result.m_sError.find(c.error), std::string::npos) << c.what << ": " << result.m_sError;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "Escaped.dat"));
}

TEST(SoundGenTool, RefusesOutputFoldersItCannotMake) {
  const TempDir dir;
  const std::string file = (dir.Path() / "a-file").string();
  std::ofstream(file) << "x";
  const struct {
    const char* what;
    std::string folder;
    int exitCode;
    const char* error;
  } cases[] = {
      {"an empty folder name", "", 2, "the output folder is empty"},
      {"a file as the folder", file, 1, "cannot create the folder"},
      {"a folder under a file", file + "/sounds", 1, "cannot create the folder"},
  };
  for (const auto& c : cases) {
    const SToolRun result = RunTool(dir, "corvanex-soundgen", {c.folder});
    EXPECT_EQ(result.m_nExitCode, c.exitCode) << c.what << ": " << result.m_sError;
    EXPECT_NE(result.m_sError.find(c.error), std::string::npos) << c.what << ": " << result.m_sError;
  }
}
