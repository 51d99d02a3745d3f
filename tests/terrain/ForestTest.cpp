// The forest's tree sets: tree types made once per name from the configured sets, forest
// files placed on the ground through their set, hostile forest files refused naming them,
// trees added with and without the on-ground flag, the index and order errors, the battle
// field's hidden circle, and the full tree's refused shadow.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/GameException.h"
#include "script/KWLuaRecords.h"
#include "terrain/Forest.h"
#include "terrain/ForestFile.h"
#include "terrain/ForestTree.h"
#include "terrain/MapHeight.h"
#include "terrain/TreeMassive.h"
#include "tests/terrain/TreeDrawTestEnv.h"

namespace {

using NForest::Forest;

// Ground at height 7 everywhere.
class CForestFlatGround : public CMapHeight {
 public:
  // The tests give trees heights of 0, 2, 30 or 99 at most, never 7, so a tree found at 7 can only
  // have got its height from here.
  float GetHeight(float /*x*/, float /*z*/) override { return 7.0f; }
};

// The matrix is a pure translation, so x, y and z land in _41, _42 and _43, where the tests read
// them back. The index is a place within the forest's tree set, not a number among all tree types.
ST_FOREST_RECORD ForestRecordAt(int index, float x, float y, float z) {
  ST_FOREST_RECORD record;
  D3DXMatrixTranslation(&record.m_Matrix, x, y, z);
  record.m_nIndex = index;
  return record;
}

// Only the fifth value is filled in; it is the one that GetRadius() gives back.
ST_CFG_TREE_TYPE ForestTreeType(const std::string& name, float radius) {
  ST_CFG_TREE_TYPE type;
  type.m_sName = name;
  type.m_fValues[4] = radius;
  return type;
}

class ForestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env.Render());
    for (const char* name : {"Ash1", "Birch2", "Cedar3"}) m_Env.AddTreeType(name);
    // Birch2 stands in both sets with the same radius, at place 1 here and place 0 in "oaks",
    // which lets a test see one type shared by two sets.
    m_Properties.m_Sets["pines"] = {ForestTreeType("Ash1", 3), ForestTreeType("Birch2", 4)};
    m_Properties.m_Sets["oaks"] = {ForestTreeType("Birch2", 4), ForestTreeType("Cedar3", 5)};
    // The singleton only borrows this pointer; the fixture keeps ownership of the ground, so
    // TearDown must clear it.
    CSingleton<CMapHeight>::m_instance = m_pGround.get();
  }
  void TearDown() override {
    // The forest goes first, while the ground it was placed on is still registered.
    m_pForest.reset();
    CSingleton<CMapHeight>::m_instance = nullptr;
  }

  // Adds both the file's bytes and the configuration entry that refers to them. Call it before
  // Make(), because the forest reads its files while it is being constructed.
  void AddForestFile(const std::string& name, const std::string& set, const std::string& bytes) {
    m_Env.Add(name + ".fst", bytes);
    ST_CFG_FOREST forest;
    forest.m_sName = name;
    forest.m_sTreeSet = set;
    m_Forests.m_Forests.push_back(forest);
  }
  // Mounting comes before construction, since the constructor already opens the tree and forest
  // files. The reference stays valid until TearDown or another Make().
  Forest& Make() {
    m_Env.Mount();
    m_pForest = std::make_unique<Forest>(m_Properties, m_Forests);
    return *m_pForest;
  }
  // With onGround set, the y given here is ignored in favour of the ground's height.
  static ST_CFG_POS At(float x, float y, float z, bool onGround) {
    ST_CFG_POS position;
    position.m_fX = x;
    position.m_fY = y;
    position.m_fZ = z;
    position.m_bNoHeight = onGround;
    return position;
  }

  CTreeDrawTestEnv m_Env;
  std::unique_ptr<CForestFlatGround> m_pGround = std::make_unique<CForestFlatGround>();
  KWTreesProperties m_Properties;
  KWForest m_Forests;
  std::unique_ptr<Forest> m_pForest;
};

}  // namespace

TEST_F(ForestTest, TreeTypesAreMadeOncePerNameSetsIndexThemAndFullTreesCastNoShadow) {
  Forest& forest = Make();
  // The two sets hold four entries, but Birch2 is repeated, which leaves three types.
  EXPECT_EQ(forest.GetTreeCount(), 3);
  EXPECT_EQ(forest.GetSetCount(), 2);
  // Sets are numbered by name: "oaks" 0, "pines" 1.
  EXPECT_EQ(forest.GetTree(forest.GetTreeOfSet(0, 0))->GetName(), "Birch2");
  EXPECT_EQ(forest.GetTree(forest.GetTreeOfSet(0, 1))->GetName(), "Cedar3");
  EXPECT_EQ(forest.GetTreeOfSet(1, 1), forest.GetTreeOfSet(0, 0));
  EXPECT_EQ(forest.GetTree(forest.FindTree("Cedar3"))->GetRadius(), 5.0f);

  // These calls rely on a forest that holds no trees and is not finished. The indices tried are
  // the nearest ones outside each range: -1, and the count itself (2 sets, 2 trees in a set, 3
  // types).
  const struct {
    std::function<void()> call;
    const char* message;
  } errors[] = {
      {[&] { forest.GetTreeOfSet(-1, 0); }, "Index of argument 'setInd' is out of range"},
      {[&] { forest.GetTreeOfSet(2, 0); }, "Index of argument 'setInd' is out of range"},
      {[&] { forest.GetTreeOfSet(0, 2); }, "Index of argument 'treeInd' is out of range"},
      {[&] { forest.GetTreeOfSet(1, -1); }, "Index of argument 'treeInd' is out of range"},
      {[&] { forest.GetTree(3); }, "Index of argument 'treeInd' is out of range"},
      {[&] { forest.GetTree(-1); }, "Index of argument 'treeInd' is out of range"},
      {[&] { forest.FindTree("Elm4"); }, "Tree name does not exist"},
      {[&] { forest.GetHiddenCircleRadius(); }, "You must call 'FinishAdding()' before call this method"},
      {[&] { forest.Render(); }, "You must call 'FinishAdding()' before call this method"},
      {[&] { forest.FinishAdding(); }, "Forest::FinishAdding() cannot be called because no trees was added"},
  };
  for (const auto& e : errors) EXPECT_EQ(TreeDrawErrorOf(e.call), e.message);

  // A tree type draws its stump as a shadow caster, never the whole tree.
  D3DXMATRIX world;
  D3DXMatrixIdentity(&world);
  NForest::Tree* tree = forest.GetTree(0);
  // The third argument selects the stump and the fourth the shadow pass, so false with true asks
  // for the refused combination.
  EXPECT_EQ(TreeDrawErrorOf([&] { tree->Render(&world, 1.0f, false, true); }),
            "Shadow in non-stump mode is not supported for full trees");
  EXPECT_EQ(TreeDrawErrorOf([&] { tree->Render(&world, 1.0f, true, true); }), "");
  EXPECT_EQ(tree->GetAlphaRef(), 80);
  const struct {
    float v;
    int byte;
  } bytes[] = {{-1.0f, 0}, {0.0f, 0}, {0.5f, 128}, {0.999f, 255}, {1.0f, 255}, {3.0f, 255}};
  // Values outside 0 to 1 are clamped. Cutting 0.5 * 255 = 127.5 down would give 127, and 0.999
  // would give 254, so the expected 128 and 255 rule that out.
  for (const auto& b : bytes) EXPECT_EQ(NForest::Tree::FadeByte(b.v), b.byte) << b.v;
}

TEST_F(ForestTest, ForestFilesAndFlaggedTreesStandOnTheGround) {
  // Index 1 in "pines" is Birch2 and index 0 is Ash1. The heights 0 and 99 differ so that both are
  // seen to be replaced by the ground's.
  AddForestFile("Wood", "pines", CForestFile::Write({ForestRecordAt(1, 10, 0, 20), ForestRecordAt(0, -5, 99, 8)}));
  Forest& forest = Make();
  ASSERT_EQ(forest.GetInstances().size(), 2u);
  // Instances keep the order of the records in the file.
  EXPECT_EQ(forest.GetInstances()[0].m_nTree, forest.FindTree("Birch2"));
  EXPECT_EQ(forest.GetInstances()[1].m_nTree, forest.FindTree("Ash1"));
  EXPECT_EQ(forest.GetInstances()[0].m_mWorld._41, 10.0f);
  EXPECT_EQ(forest.GetInstances()[0].m_mWorld._43, 20.0f);
  for (const Forest::ST_INSTANCE& instance : forest.GetInstances()) EXPECT_EQ(instance.m_mWorld._42, 7.0f);

  // Trees added one by one take the ground only with the on-ground flag.
  forest.AddTree("Ash1", At(1, 2, 3, true), 0.0f);
  forest.AddTree("Ash1", At(1, 2, 3, false), 90.0f);
  ASSERT_EQ(forest.GetInstances().size(), 4u);
  EXPECT_EQ(forest.GetInstances()[2].m_mWorld._42, 7.0f);
  EXPECT_EQ(forest.GetInstances()[3].m_mWorld._42, 2.0f);
  // The angle is in degrees: for a turn about y, _13 is -sin(90) = -1, with a tolerance for the
  // rounding of the angle.
  EXPECT_NEAR(forest.GetInstances()[3].m_mWorld._13, -1.0f, 1e-5f);  // turned a quarter about y
  // The name is looked up before anything is stored, so a failed call leaves the four instances as
  // they were.
  EXPECT_EQ(TreeDrawErrorOf([&] { forest.AddTree("Elm4", At(0, 0, 0, false), 0.0f); }), "Tree name does not exist");
  EXPECT_EQ(forest.GetInstances().size(), 4u);
}

TEST_F(ForestTest, HostileForestFilesAreRefusedNamingThem) {
  const std::string two = CForestFile::Write({ForestRecordAt(0, 0, 0, 0), ForestRecordAt(1, 0, 0, 0)});
  // Two records take 136 bytes; one byte less is no longer a whole number of records.
  EXPECT_NE(TreeDrawErrorOf([&] { CForestFile::Parse("cut.fst", two.data(), two.size() - 1); }).find("cut.fst"),
            std::string::npos);
  // Zero bytes is a valid file with no trees, not an error.
  EXPECT_EQ(CForestFile::Parse("empty.fst", two.data(), 0).size(), 0u);

  // One file per way of failing, tried one at a time.
  m_Env.Add("Stray.fst", CForestFile::Write({ForestRecordAt(0, 0, 0, 0), ForestRecordAt(2, 0, 0, 0)}));
  // 100 bytes is one whole record and 32 bytes of a second.
  m_Env.Add("Odd.fst", two.substr(0, 100));
  m_Env.Mount();
  const struct {
    const char* file;
    const char* message;
  } cases[] = {
      {"Stray", "Index of argument 'treeInd' is out of range"},
      {"Odd", "Forest file 'Odd.fst': its size 100 is not a multiple of the 68-byte record"},
      {"Nowhere", "Error opening file 'Nowhere'."},
  };
  // Each case gets a forest list of its own, because the constructor throws at the first bad file
  // and would hide the others. "oaks" has two trees, so index 2 in "Stray" is the first one past
  // its end.
  for (const auto& c : cases) {
    KWForest forests;
    forests.m_Forests.resize(1);
    forests.m_Forests[0].m_sName = c.file;
    forests.m_Forests[0].m_sTreeSet = "oaks";
    EXPECT_EQ(TreeDrawErrorOf([&] { Forest(m_Properties, forests); }), c.message);
  }
}

TEST_F(ForestTest, AFinishedForestIsFrozenAndHidesTheBattleField) {
  Forest& forest = Make();
  forest.AddTree("Ash1", At(0, 0, 30, false), 0.0f);
  forest.AddTree("Cedar3", At(5, 0, 40, false), 0.0f);
  // From here on the trees are held by the massive, and adding or finishing again is an error.
  forest.FinishAdding();
  ASSERT_NE(forest.GetMassive(), nullptr);
  EXPECT_EQ(forest.GetMassive()->GetInstanceCount(), 2);
  const char* after = "You can not call this method after calling 'FinishAdding()'";
  EXPECT_EQ(TreeDrawErrorOf([&] { forest.FinishAdding(); }), after);
  EXPECT_EQ(TreeDrawErrorOf([&] { forest.AddTree("Ash1", At(0, 0, 0, false), 0.0f); }), after);
  // The refused radius is not stored: the default of 200 is still read below.
  EXPECT_EQ(TreeDrawErrorOf([&] { forest.SetHiddenCircleRadius(-1.0f); }), "Radius must be non-negative ");
  EXPECT_FALSE(forest.IsHiddenCircleEnabled());
  EXPECT_EQ(forest.GetHiddenCircleRadius(), 200.0f);

  forest.Detach();  // detaching alone hides nothing
  EXPECT_FALSE(forest.IsHiddenCircleEnabled());
  // The battle sets the circle over its field, as the battle level does when it starts.
  forest.SetHiddenCircleCenter(D3DXVECTOR3(4, 0, 9));
  forest.SetHiddenCircleRadius(60.0f);
  forest.SetHiddenCircleEnabled(true);
  EXPECT_TRUE(forest.IsHiddenCircleEnabled());
  EXPECT_EQ(forest.GetHiddenCircleCenter(), D3DXVECTOR3(4, 0, 9));
  EXPECT_EQ(forest.GetHiddenCircleRadius(), 60.0f);
  // Reattaching switches off the circle that was enabled above.
  forest.Reattach();
  EXPECT_FALSE(forest.IsHiddenCircleEnabled());
  // These last calls have no expected values; they pass if a finished forest gets through them
  // without throwing.
  forest.Update(0.0f);
  forest.UpdateShadow();
  forest.RenderShadow();
}
