// corvanex-terrain as a program: a small description becomes every terrain file of its
// continent, with the height map's layout; hostile descriptions (read in process by the
// tool's own parser, and once through the program) and command lines are refused with the
// reason and write nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/LittleEndian.h"
#include "tools/terrain/ContinentDescription.h"
#include "tests/support/TempDir.h"
#include "tests/tools/ToolRun.h"

namespace {

using STerrainToolRun = SToolRun;

// Each call overwrites stdout.txt and stderr.txt in scratch, but RunTool has read both back before
// it returns, so one TempDir can serve several runs in a test. Arguments reach a shell inside
// single quotes, so they must not hold a single quote themselves.
STerrainToolRun RunTerrainTool(const TempDir& scratch, const std::vector<std::string>& args) {
  return RunTool(scratch, "corvanex-terrain", args);
}

// The temporary stream is closed at the end of the statement, so the file is complete before a
// tool is started on it. Binary mode keeps the bytes as the test gave them.
void WriteTerrainToolFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Returns the small description with the line of one key exchanged for another text. The new text
// need not start with the same key and may hold several lines: "coast 40 20 30\nbank 40" keeps the
// coast and adds a bank below it.
std::string TerrainToolDescriptionWith(const std::string& key, const std::string& line) {
  std::string text = kTerrainToolDescription;
  // The newline before and the space after make the key match as a whole word at the start of a
  // line. The very first line can never match, which costs nothing because it is a comment.
  const std::size_t at = text.find("\n" + key + " ");
  if (at == std::string::npos) return text + line + "\n";
  const std::size_t end = text.find('\n', at + 1);
  // Both newlines around the old line survive: at + 1 keeps the one before it, and the rest starts
  // at the one that ended it. So the new line is passed without a newline of its own.
  return text.substr(0, at + 1) + line + text.substr(end);
}

// Appended directly to the continent's name, so the entries without a leading underscore give
// names such as Tiny_1Grass.dds. Both tests of the output files loop over this list, so a name
// added here is checked for being written and for replacing a link.
const char* const kTerrainToolSuffixes[] = {
    "_HeightMap.nmph", "_Mesh.gdl", "Reflection_Mesh.gdl", "_QuadTree.dat", "Reflection_QuadTree.dat",
    "_QuadTree.dat.arr", "_TesselationRadiuses.dat", "_TesselationKoeff.dat", "_TesselationFacesByBoxes.dat",
    "_TesselationLevels.dat", "_TesselationNeighboursMap.dat", "Grass.dds", "Rock.dds", "Sand.dds", "Clouds.dds",
    "Mask.tga", "Zones.bmp"};

TEST(TerrainTool, WritesEveryFileOfTheDescribedContinent) {
  const TempDir dir;
  const std::string description = dir.Path() / "Tiny.txt";
  WriteTerrainToolFile(description, kTerrainToolDescription);
  const STerrainToolRun run = RunTerrainTool(dir, {description, (dir.Path() / "out").string()});
  ASSERT_EQ(run.m_nExitCode, 0) << run.m_sError;
  for (const char* suffix : kTerrainToolSuffixes)
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.Path() / "out" / (std::string("Tiny_1") + suffix))) << suffix;
  const std::string map = ReadWholeFile(dir.Path() / "out" / "Tiny_1_HeightMap.nmph");
  // The four header fields read below take up 16 bytes; stopping here on a shorter file keeps
  // those reads inside the string.
  ASSERT_GE(map.size(), 16u);
  // The described side of 200 units sampled every 5 units gives 200 / 5 + 1 = 41 samples, as both
  // edges carry one.
  EXPECT_EQ(ReadLE32(map.data()), 41u);
  EXPECT_EQ(ReadLE32(map.data() + 4), 41u);
  // The corner is negative, so the raw 32 bits have to be taken as signed before they are compared
  // with -100.
  EXPECT_EQ(static_cast<std::int32_t>(ReadLE32(map.data() + 8)), -100);
  EXPECT_EQ(static_cast<std::int32_t>(ReadLE32(map.data() + 12)), -100);
  // 24 bytes stand before the samples and each sample takes two: 24 + 2 x 1681 = 3386 bytes.
  EXPECT_EQ(map.size(), 24u + 2u * 41u * 41u);
  // 2 x 16 x 16 faces of 12 bytes each in the adjacency.
  EXPECT_EQ(std::filesystem::file_size(dir.Path() / "out" / "Tiny_1_QuadTree.dat.arr"), 512u * 12u);
  EXPECT_EQ(ReadWholeFile(dir.Path() / "out" / "Tiny_1_TesselationRadiuses.dat"), "10\n20\n");
}

// A link planted under an output name is replaced by the new file, never written through.
TEST(TerrainTool, ReplacesLinksUnderItsOutputNamesWithoutWritingThroughThem) {
  const TempDir dir;
  const std::filesystem::path out = dir.Path() / "out", outside = dir.Path() / "outside.txt";
  std::filesystem::create_directories(out);
  WriteTerrainToolFile(outside, "outside");
  // All the links lead to the same outside file, so a write through any one of them would show as
  // a change of its text.
  for (const char* suffix : kTerrainToolSuffixes) std::filesystem::create_symlink(outside, out / (std::string("Tiny_1") + suffix));
  const std::string description = dir.Path() / "Tiny.txt";
  WriteTerrainToolFile(description, kTerrainToolDescription);
  const STerrainToolRun run = RunTerrainTool(dir, {description, out.string()});
  ASSERT_EQ(run.m_nExitCode, 0) << run.m_sError;
  EXPECT_EQ(ReadWholeFile(outside), "outside");
  // symlink_status looks at the name itself. Without it a link left in place would pass too,
  // because is_regular_file on the path follows the link to outside.txt, which is a regular file.
  for (const char* suffix : kTerrainToolSuffixes)
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(out / (std::string("Tiny_1") + suffix))))
        << suffix;
}

// One description that Parse must refuse. The text is a std::string because the binary case holds
// a zero byte, and the reason is only a fragment that the error has to contain, so the rest of the
// message may change freely.
struct STerrainToolHostile {
  const char* m_sWhat;
  std::string m_sText;
  const char* m_sReason;
};

TEST(TerrainTool, RefusesHostileDescriptionsAndWritesNothing) {
  // The small description already has one hill, so these seventeen bring it to eighteen. It has no
  // clearing, so the nine below are the whole count.
  const std::string hills = [] {
    std::string text;
    for (int i = 0; i < 17; ++i) text += "hill 0 0 10 5\n";
    return text;
  }();
  const std::string clearings = [] {
    std::string text;
    for (int i = 0; i < 9; ++i) text += "clearing 0 0 10\n";
    return text;
  }();
  // Most cases change one thing in a description that parses, so the reason found belongs to that
  // change. Some values sit just past a limit: mesh 92 would make 2 x 92 x 92 = 16,928 faces,
  // where 90 makes 16,200. The side of 50000 is a multiple of 5 and is still refused with that
  // message, which therefore covers the size too. The binary case passes its length of 2, as the
  // string would otherwise end at the zero byte.
  const STerrainToolHostile cases[] = {
      {"empty", "", "missing 'name'"},
      {"unknown key", std::string(kTerrainToolDescription) + "volcano 1 2\n", "unknown key 'volcano'"},
      {"a path as the name", TerrainToolDescriptionWith("name", "name ../Escape"), "plain file name"},
      {"a folder in the name", TerrainToolDescriptionWith("name", "name a/b"), "plain file name"},
      {"two names", TerrainToolDescriptionWith("name", "name A B"), "plain file name"},
      {"a very long name", TerrainToolDescriptionWith("name", "name " + std::string(65, 'a')), "plain file name"},
      {"a repeated key", std::string(kTerrainToolDescription) + "seed 3\n", "'seed' given twice"},
      {"a negative seed", TerrainToolDescriptionWith("seed", "seed -1"), "whole number"},
      {"not a number", TerrainToolDescriptionWith("extent", "extent -100 -100 2OO"), "not a number"},
      {"NaN", TerrainToolDescriptionWith("ground", "ground nan 2"), "not a number"},
      {"infinity", TerrainToolDescriptionWith("ground", "ground inf 2"), "not a number"},
      {"a huge number", TerrainToolDescriptionWith("extent", "extent 0 0 1e30"), "not a number in range"},
      {"a huge side", TerrainToolDescriptionWith("extent", "extent 0 0 50000"), "multiple of 5"},
      {"a side off the sample grid", TerrainToolDescriptionWith("extent", "extent 0 0 203"), "multiple of 5"},
      {"too few values", TerrainToolDescriptionWith("coast", "coast 40 20"), "expects 3 values"},
      {"too many values", TerrainToolDescriptionWith("hill", "hill 1 2 3 4 5"), "expects 4 values"},
      {"too many hills", std::string(kTerrainToolDescription) + hills, "too many hills"},
      {"a clearing without a radius", std::string(kTerrainToolDescription) + "clearing 1 2\n", "expects 3 values"},
      {"a clearing of no size", std::string(kTerrainToolDescription) + "clearing 1 2 0\n", "radius 1..4000"},
      {"nine clearings", std::string(kTerrainToolDescription) + clearings, "too many clearings"},
      {"a bank without its drop", TerrainToolDescriptionWith("coast", "coast 40 20 30\nbank 40"), "expects 2 values"},
      {"a bank dropping at once", TerrainToolDescriptionWith("coast", "coast 40 20 30\nbank 40 0"), "drop 0.01..100"},
      {"a bottomless bank", TerrainToolDescriptionWith("coast", "coast 40 20 30\nbank 1e9 1"), "not a number in range"},
      {"a repeated bank", TerrainToolDescriptionWith("coast", "coast 40 20 30\nbank 4 1\nbank 4 1"), "'bank' given twice"},
      {"a floor at the waterline", TerrainToolDescriptionWith("coast", "coast 40 20 30\nfloor 0"), "floor depth 0.1..500"},
      {"a mesh over 16,384 faces", TerrainToolDescriptionWith("mesh", "mesh 92"), "16..90"},
      {"an odd mesh", TerrainToolDescriptionWith("mesh", "mesh 17"), "16..90"},
      {"a tiny reflection", TerrainToolDescriptionWith("reflection", "reflection 4"), "16..90"},
      {"decreasing radii", TerrainToolDescriptionWith("radii", "radii 20 10"), "increasing"},
      {"a zero radius", TerrainToolDescriptionWith("radii", "radii 0 10"), "positive"},
      {"nine radii", TerrainToolDescriptionWith("radii", "radii 1 2 3 4 5 6 7 8 9"), "1 to 8 values"},
      {"no factors", TerrainToolDescriptionWith("koeff", "koeff"), "1 to 8 values"},
      {"a radius wider than the land", TerrainToolDescriptionWith("radii", "radii 10 900"), "largest radius"},
      {"the coast off the land", TerrainToolDescriptionWith("coast", "coast 300 20 30"), "coast lies outside"},
      {"binary", std::string(kTerrainToolDescription) + std::string("\0\1", 2), "not text"},
  };
  for (const STerrainToolHostile& c : cases) {
    // A fresh object and error for each case, so that nothing left by one refusal can decide the
    // next.
    CContinentDescription description;
    std::string error;
    EXPECT_FALSE(description.Parse(c.m_sText, error)) << c.m_sWhat;
    EXPECT_NE(error.find(c.m_sReason), std::string::npos) << c.m_sWhat << ": " << error;
  }
  std::string error;
  CContinentDescription description;
  // The unchanged description has to parse; otherwise the cases built from it could be refused for
  // a reason they all share.
  EXPECT_TRUE(description.Parse(kTerrainToolDescription, error)) << error;
  EXPECT_EQ(description.m_sName, "Tiny_1");
  EXPECT_EQ(description.m_Valleys.size(), 1u);

  // The program says why and writes nothing.
  const TempDir dir;
  const std::string path = (dir.Path() / "Hostile.txt").string();
  WriteTerrainToolFile(path, TerrainToolDescriptionWith("name", "name ../Escape"));
  const STerrainToolRun run = RunTerrainTool(dir, {path, (dir.Path() / "out").string()});
  EXPECT_EQ(run.m_nExitCode, 1);
  EXPECT_NE(run.m_sError.find("line 2: the name must be one plain file name"), std::string::npos) << run.m_sError;
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "out"));
  // From the folder out, the name ../Escape would lead here, one level up, so this is where a file
  // that got out would appear.
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "Escape_Mesh.gdl"));
}

TEST(TerrainTool, RefusesBadCommandLinesAndFiles) {
  const TempDir dir;
  // A command line without arguments ends with 2, while an input or output the tool cannot use
  // ends with 1.
  EXPECT_EQ(RunTerrainTool(dir, {}).m_nExitCode, 2);
  const std::string missing = (dir.Path() / "missing.txt").string();
  EXPECT_EQ(RunTerrainTool(dir, {missing, dir.Dir() + "out"}).m_nExitCode, 1);
  EXPECT_EQ(RunTerrainTool(dir, {dir.Path().string(), dir.Dir() + "out"}).m_nExitCode, 1) << "a folder";
  const std::string huge = (dir.Path() / "huge.txt").string();
  WriteTerrainToolFile(huge, std::string(100000, '#'));
  EXPECT_EQ(RunTerrainTool(dir, {huge, dir.Dir() + "out"}).m_nExitCode, 1);
  // The output folder cannot be made where a file stands.
  const std::string description = (dir.Path() / "Tiny.txt").string();
  WriteTerrainToolFile(description, kTerrainToolDescription);
  WriteTerrainToolFile(dir.Path() / "blocked", "");
  // The description is a good one, which leaves the file standing at the output path as the only
  // obstacle.
  const STerrainToolRun run = RunTerrainTool(dir, {description, (dir.Path() / "blocked").string()});
  EXPECT_EQ(run.m_nExitCode, 1);
  EXPECT_NE(run.m_sError.find("cannot create the folder"), std::string::npos) << run.m_sError;
}

}  // namespace
