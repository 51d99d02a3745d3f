// The forest generator: the same bytes for a seed, every tree inside the outline, trees of
// different clusters at least their s2 sum apart, the class split, hostile outlines and
// tree sets refused naming them, and Run writing only the missing or damaged files, whole.
#include "terrain/ForestsCreator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "terrain/ForestFile.h"
#include "terrain/ForestOutline.h"
#include "tests/terrain/ForestTestEnv.h"

namespace {

// Gives each test its own environment and its own creator. A test goes through Generate for one
// forest, or fills the configured forest list and calls Run, then compares what the creator
// reports with the bytes found in the output folder.
class ForestsCreatorTest : public testing::Test {
 protected:
  // Generates the forest "wood" from the outline text; the creator keeps its clusters.
  bool Generate(const std::string& outline, const ST_CFG_FOREST& forest = CForestTestEnv::Forest("wood")) {
    // The outline goes under the forest's own name, so a test that renames its forest still gets a
    // matching ".dat" file.
    env.WriteOutline(forest.m_sName, outline);
    env.Direct(creator);
    return creator.Generate(forest);
  }

  // Declared before the creator, so it is built first and destroyed last.
  CForestTestEnv env;
  std::unique_ptr<CForestsCreator> m_pCreator = std::make_unique<CForestsCreator>();
  // Bound to the object m_pCreator owns, so it has to stay declared after it: members are
  // initialised in declaration order.
  CForestsCreator& creator = *m_pCreator;
};

TEST_F(ForestsCreatorTest, RepeatsItsBytesForASeedAndDiffersForAnother) {
  ASSERT_TRUE(Generate(CForestTestEnv::Square(20.0f))) << creator.GetError();
  const std::string first = env.ReadOutput("wood");
  // At 68 bytes a record this asks for more than 1360 bytes, so the comparisons below cannot pass
  // on two empty or nearly empty files.
  ASSERT_GT(first.size(), 20 * CForestFile::RECORD_BYTES);
  // The same creator runs again without a new SetSeed, so Generate has to restart its random
  // sequence from the seed, not carry on where the first run stopped.
  ASSERT_TRUE(Generate(CForestTestEnv::Square(20.0f)));
  EXPECT_EQ(env.ReadOutput("wood"), first);
  creator.SetSeed(7);
  ASSERT_TRUE(Generate(CForestTestEnv::Square(20.0f)));
  EXPECT_NE(env.ReadOutput("wood"), first);
}

TEST_F(ForestsCreatorTest, KeepsTreesInsideAndClustersApart) {
  // An L-shaped outline: a convex test would let trees into the missing corner.
  const std::string outline =
      "6\n0, 0, 0,\n40, 0, 0,\n40, 0, 15,\n15, 0, 15,\n15, 0, 40,\n0, 0, 40,\n-\n4\n-\n"
      "0;0;1;2\n1;0;2;3\n2;0;3;4\n3;0;4;5\n";
  // Values 1 and 2 are the start point. (5, 5) lies where the two arms of the L meet, so both arms
  // can be reached from it. The missing corner is x and z both above 15.
  ST_CFG_FOREST forest = CForestTestEnv::Forest("wood");
  forest.m_fValues[1] = 5.0f;
  forest.m_fValues[2] = 5.0f;
  ASSERT_TRUE(Generate(outline, forest)) << creator.GetError();
  // A second outline is parsed from the same text, so the inside checks do not rest on state the
  // creator keeps.
  CForestOutline shape;
  shape.Parse("wood.dat", outline.data(), outline.size());

  const std::vector<CLink>& clusters = creator.GetClusters();
  ASSERT_GT(clusters.size(), 10u);
  for (std::size_t a = 0; a < clusters.size(); ++a)
    for (int i = 0; i < clusters[a].m_nCount; ++i) {
      const CLink::ST_TREE& p = clusters[a].m_Trees[i];
      EXPECT_TRUE(shape.IsInside(p.m_World.x, p.m_World.z)) << p.m_World.x << ", " << p.m_World.z;
      // Starting at a + 1 visits each pair of clusters once and leaves out pairs within one
      // cluster, for which no spacing is demanded. The distance is taken in x and z only; with s2
      // of 1 and 1.5, for example, the trees must be at least 2.5 apart.
      for (std::size_t b = a + 1; b < clusters.size(); ++b)
        for (int j = 0; j < clusters[b].m_nCount; ++j) {
          const CLink::ST_TREE& q = clusters[b].m_Trees[j];
          const float d = std::hypot(p.m_World.x - q.m_World.x, p.m_World.z - q.m_World.z);
          EXPECT_GE(d, p.m_pType->m_fSize[2] + q.m_pType->m_fSize[2]) << "clusters " << a << " and " << b;
        }
    }

  // The file holds every placed tree on the ground, with its index in the set.
  const std::string bytes = env.ReadOutput("wood");
  const auto records = CForestFile::Parse("wood.fst", bytes.data(), bytes.size());
  ASSERT_EQ(records.size(), creator.GetPlacedCount());
  for (const ST_FOREST_RECORD& r : records) {
    // The matrix is in row-vector form, with the translation in its fourth row: _41 and _43 are
    // the position in the outline's plane and _42 is the ground height.
    EXPECT_TRUE(r.m_nIndex >= 0 && r.m_nIndex <= 3) << r.m_nIndex;
    EXPECT_FLOAT_EQ(r.m_Matrix._42, 7.0f);
    EXPECT_TRUE(shape.IsInside(r.m_Matrix._41, r.m_Matrix._43));
  }
}

TEST_F(ForestsCreatorTest, SplitsTheTreeCountIntoTheClasses) {
  // Types of area pi r^2 each: the mean spacing radius of the set below is 1, so an outline
  // of area 10 pi gives 10 trees: 2, 3 and 5 work entries. A tiny outline still gives every
  // class one entry.
  auto& set = CSingleton<CReadCfg>::Instance()->m_TreesProperties.m_Sets["mixed"];
  // Equal values leave no room for random sizes, which makes the counts below exact.
  for (auto& type : set) type.m_fValues[0] = type.m_fValues[1] = type.m_fValues[2] = type.m_fValues[3] = 1.0f;
  // Square takes half a side, so h is about 2.8025 and the area (2h)^2 is 10 pi, about 31.42. The
  // small addition keeps rounding from leaving the area just under 10 pi, where a truncated count
  // would be 9.
  const float h = std::sqrt(10.0f * 3.14159265f) / 2.0f + 1e-4f;
  ASSERT_TRUE(Generate(CForestTestEnv::Square(h))) << creator.GetError();
  EXPECT_EQ(creator.GetWorkCount(0), 2u);
  EXPECT_EQ(creator.GetWorkCount(1), 3u);
  EXPECT_EQ(creator.GetWorkCount(2), 5u);
  // The side is 1.2 and the area 1.44, less than half of one tree's pi, so the plain quotient
  // would give no tree at all.
  ASSERT_TRUE(Generate(CForestTestEnv::Square(0.6f))) << creator.GetError();
  for (int cls = 0; cls < 3; ++cls) EXPECT_EQ(creator.GetWorkCount(cls), 1u);
}

// One row of the table below: an outline text, and a change made to an otherwise good forest
// before it is generated.
struct ST_HOSTILE_FOREST {
  const char* m_pCase;
  std::string m_sOutline;
  // A plain function pointer, so the lambdas in the table must capture nothing and can reach only
  // the forest passed to them.
  void (*m_pChange)(ST_CFG_FOREST&);
  const char* m_pNamed;  // what the message must name
};

TEST_F(ForestsCreatorTest, RefusesHostileOutlinesAndTreeSetsNamingThem) {
  const std::string square = CForestTestEnv::Square(20.0f);
  const auto same = [](ST_CFG_FOREST&) {};
  auto& sets = CSingleton<CReadCfg>::Instance()->m_TreesProperties.m_Sets;
  // The swap is made on a copy, because the other cases still need "mixed" in good order.
  sets["upside"] = sets["mixed"];
  std::swap(sets["upside"][0].m_fValues[0], sets["upside"][0].m_fValues[1]);
  // The first ten rows damage the outline text and leave the forest as it is; the later ones
  // change the forest. In "index past V", three vertices allow indices 0 to 2, so 3 is the first
  // one refused. In "start outside", 50 lies beyond a square that ends at 20.
  const std::vector<ST_HOSTILE_FOREST> cases = {
      {"empty outline", "", same, "wood.dat"},
      {"vertex count not a number", "four\n", same, "wood.dat"},
      {"huge vertex count", "4000000000\n1, 0, 1,\n", same, "wood.dat"},
      {"two vertices", "2\n0, 0, 0,\n1, 0, 1,\n-\n0\n-\n", same, "wood.dat"},
      {"truncated vertices", "4\n0, 0, 0,\n1, 0, 1,\n", same, "wood.dat"},
      {"vertex not finite", "3\nnan, 0, 0,\n1, 0, 1,\n0, 0, 1,\n-\n0\n-\n", same, "wood.dat"},
      {"index past V", "3\n0, 0, 0,\n9, 0, 0,\n0, 0, 9,\n-\n1\n-\n0;0;1;3\n", same, "index 3"},
      {"negative index", "3\n0, 0, 0,\n9, 0, 0,\n0, 0, 9,\n-\n1\n-\n0;0;-1;2\n", same, "wood.dat"},
      {"missing triangles", "3\n0, 0, 0,\n9, 0, 0,\n0, 0, 9,\n-\n2\n-\n0;0;1;2\n", same, "wood.dat"},
      {"bad separator", "3\n0, 0, 0,\n9, 0, 0,\n0, 0, 9,\n-\n1\n-\n0 0 1 2\n", same, "wood.dat"},
      {"no outline file", "", [](ST_CFG_FOREST& f) { f.m_sName = "nowhere"; }, "nowhere.dat"},
      {"unknown tree set", square, [](ST_CFG_FOREST& f) { f.m_sTreeSet = "pines"; }, "pines"},
      {"tree not in the set", square, [](ST_CFG_FOREST& f) { f.m_Items.push_back({"Elm2", 10}); }, "Elm2"},
      {"name without class digit", square, [](ST_CFG_FOREST& f) { f.m_Items.push_back({"Oak", 10}); }, "Oak"},
      {"class without trees", square, [](ST_CFG_FOREST& f) { f.m_Items.erase(f.m_Items.begin()); }, "class 1"},
      {"no trees at all", square, [](ST_CFG_FOREST& f) { f.m_Items.clear(); }, "wood"},
      {"negative share", square, [](ST_CFG_FOREST& f) { f.m_Items[1].m_fValue = -5; }, "Birch2"},
      {"scale not finite", square, [](ST_CFG_FOREST& f) { f.m_fValues[0] = NAN; }, "wood"},
      {"band upside down", square,
       [](ST_CFG_FOREST& f) { f.m_sTreeSet = "upside"; }, "Fir1"},
      {"sizes too large", square, [](ST_CFG_FOREST& f) { f.m_fValues[0] = 1e6f; }, "Fir1"},
      {"start outside", square, [](ST_CFG_FOREST& f) { f.m_fValues[1] = 50.0f; }, "Error in 'wood'"},
      {"name leaving the folder", square, [](ST_CFG_FOREST& f) { f.m_sName = "../wood"; }, "../wood"},
  };
  // One creator serves all the cases, so a refusal must not spoil the next call, and the error
  // text has to belong to the current case.
  for (const ST_HOSTILE_FOREST& c : cases) {
    SCOPED_TRACE(c.m_pCase);
    ST_CFG_FOREST forest = CForestTestEnv::Forest("wood");
    c.m_pChange(forest);
    // The outline is written as "wood" even when the case has renamed the forest, which is why
    // "nowhere" finds no outline file.
    env.WriteOutline("wood", c.m_sOutline);
    env.Direct(creator);
    EXPECT_FALSE(creator.Generate(forest));
    EXPECT_NE(creator.GetError().find(c.m_pNamed), std::string::npos) << creator.GetError();
    // A refused forest must leave no file behind, not even a partial one. No case here succeeds,
    // so a file seen now can only come from a refusal.
    EXPECT_FALSE(env.OutputExists("wood"));
  }
}

TEST_F(ForestsCreatorTest, RunWritesOnlyTheMissingFilesAndReportsFailures) {
  env.WriteOutline("wood", CForestTestEnv::Square(15.0f));
  auto& forests = CSingleton<CReadCfg>::Instance()->m_Forest.m_Forests;
  forests = {CForestTestEnv::Forest("wood"), CForestTestEnv::Forest("kept")};
  // 68 zero bytes are exactly one record, so the file counts as whole. No outline is written for
  // "kept", so an attempt to generate it would also make Run fail.
  env.m_Files.WriteFile("Resource/Forests/kept.fst", std::string(68, '\0'));
  env.Direct(creator);
  EXPECT_TRUE(creator.Run()) << creator.GetError();
  EXPECT_GT(env.ReadOutput("wood").size(), 0u);
  EXPECT_EQ(env.ReadOutput("kept"), std::string(68, '\0'));

  // Found where the game writes it, the file is loaded back; a second run leaves it alone.
  std::vector<ST_FOREST_RECORD> records;
  ASSERT_TRUE(CForestFile::Load("wood", env.OutputDir(), records));
  // The placed count is that of "wood", the one forest this Run had to generate.
  EXPECT_EQ(records.size(), creator.GetPlacedCount());
  // Another seed gives other bytes, so a needless rewrite by the second Run would show in the
  // comparison.
  creator.SetSeed(99);
  const std::string before = env.ReadOutput("wood");
  EXPECT_TRUE(creator.Run());
  EXPECT_EQ(env.ReadOutput("wood"), before);

  // The reference is to the live configuration, so the next Run sees the added forest, which has
  // no outline.
  forests.push_back(CForestTestEnv::Forest("lost"));
  EXPECT_FALSE(creator.Run());
  EXPECT_NE(creator.GetError().find("lost.dat"), std::string::npos);
}

TEST_F(ForestsCreatorTest, RunMakesAFileCutShortAgainAndWritesThroughNoLink) {
  env.WriteOutline("wood", CForestTestEnv::Square(15.0f));
  env.WriteOutline("cut", CForestTestEnv::Square(15.0f));
  CSingleton<CReadCfg>::Instance()->m_Forest.m_Forests = {CForestTestEnv::Forest("wood"),
                                                          CForestTestEnv::Forest("cut")};
  // A crash in the middle of its first record; a link to some other file planted under the
  // other's name.
  env.m_Files.WriteFile("Resource/Forests/cut.fst", std::string(30, '\0'));
  const std::string outside = env.m_Files.WriteFile("outside.txt", "keep");
  // Read through the link, the 4 bytes of "keep" are no whole record, so "wood" needs making
  // again. The new file has to replace the link itself; writing through it would overwrite
  // outside.txt.
  std::filesystem::create_symlink(outside, env.OutputDir() + "wood.fst");
  env.Direct(creator);
  EXPECT_TRUE(creator.Run()) << creator.GetError();
  const std::string cut = env.ReadOutput("cut");
  // Checked apart from the multiple below, since 0 is a multiple too and an empty file parses
  // without error.
  EXPECT_GT(cut.size(), 0u);
  EXPECT_EQ(cut.size() % CForestFile::RECORD_BYTES, 0u);
  EXPECT_FALSE(std::filesystem::is_symlink(env.OutputDir() + "wood.fst"));
  EXPECT_EQ(ReadWholeFile(outside), "keep");
  EXPECT_GT(env.ReadOutput("wood").size(), 0u);
}

TEST(ForestFileTest, RefusesSizesThatAreNoMultipleOfTheRecord) {
  // One byte, then one short of a record, one past it, and one short of two records (136).
  for (const std::size_t size : {1u, 67u, 69u, 135u}) {
    const std::string bytes(size, '\0');
    try {
      CForestFile::Parse("north.fst", bytes.data(), bytes.size());
      ADD_FAILURE() << size << " bytes were accepted";
    } catch (const CGameException& e) {
      EXPECT_NE(std::string(e).find("north.fst"), std::string::npos) << e;
    }
  }
  EXPECT_TRUE(CForestFile::Parse("empty.fst", "", 0).empty());
  ST_FOREST_RECORD record;
  record.m_nIndex = 3;
  D3DXMatrixTranslation(&record.m_Matrix, 1.0f, 2.0f, 3.0f);
  std::string bytes;
  CForestFile::Append(bytes, record);
  // 4 bytes of index and 16 floats of 4 bytes each.
  ASSERT_EQ(bytes.size(), 68u);
  const auto back = CForestFile::Parse("one.fst", bytes.data(), bytes.size());
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].m_nIndex, 3);
  EXPECT_EQ(back[0].m_Matrix._43, 3.0f);
  // Append adds to the record already in the buffer, giving 136 bytes. That size is valid, so the
  // exception must come from the infinite value in the second record.
  record.m_Matrix._22 = INFINITY;
  CForestFile::Append(bytes, record);
  EXPECT_THROW(CForestFile::Parse("bad.fst", bytes.data(), bytes.size()), CGameException);
}

TEST(ForestOutlineTest, TellsInsideOnEdgesAndAreas) {
  const std::string square = CForestTestEnv::Square(2.0f);
  CForestOutline outline;
  outline.Parse("square.dat", square.data(), square.size());
  // Square(2) runs from -2 to 2 on both axes, so 4 x 4 = 16.
  EXPECT_NEAR(outline.Area(), 16.0, 1e-3);
  EXPECT_TRUE(outline.IsInside(0.0f, 0.0f));
  EXPECT_TRUE(outline.IsInside(2.0f, 1.0f));   // on an edge
  EXPECT_TRUE(outline.IsInside(-2.0f, -2.0f));  // a corner
  // Edges count as inside, but any tolerance for them must stay below 0.01.
  EXPECT_FALSE(outline.IsInside(2.01f, 0.0f));
  EXPECT_FALSE(outline.IsInside(0.0f, -3.0f));
}

}  // namespace
