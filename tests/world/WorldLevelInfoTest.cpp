// The world level's "OnInfo" entry: an object's information screen, named by the object and
// given the object's GUISceneInfo table (an empty one when it has none).
#include <gtest/gtest.h>

#include <memory>

#include "script/Table.h"
#include "script/TableGet.h"
#include "tests/gui/GUIFixture.h"
#include "world/WorldLevel.h"

namespace {

// An object with an information screen: its name and its script table.
class CInfoObject : public CScene {
 public:
  explicit CInfoObject(const char* table) {
    m_sName = "QuestInfo";
    m_sTable = table;
  }
  // Makes a fresh handle on each call from the Lua global named by m_sTable, so "Chest" and
  // "Stone" must exist as globals before the level asks for them.
  void GetScriptTable(nScript::Table& table) override { table = nScript::Table(m_sTable.c_str()); }
  std::string m_sTable;
};

class WorldLevelInfoTest : public CGUIFixture {
 protected:
  void SetUp() override {
    CGUIFixture::SetUp();
    // A fatal assertion only leaves the function it is in, so a failed base setup has to be
    // checked here before its Lua state is used.
    if (HasFatalFailure()) return;
    m_Script.Run(
        "GUIScene = { QuestInfo = { Load = function(self, args) self.got = args end } }"
        "Chest = { GUISceneInfo = { gold = 40 } }"
        "Stone = {}");
    lua_pushnil(m_Script.L());
    nScript::TableGet args("test", 0, false);
    m_pLevel = std::make_unique<CWorldLevel>(args);
  }
  // The level must go before the base fixture takes down what it was built on; left to the
  // member's destructor, it would outlive that.
  void TearDown() override {
    m_pLevel.reset();
    CGUIFixture::TearDown();
  }

  std::unique_ptr<CWorldLevel> m_pLevel;
};

}  // namespace

TEST_F(WorldLevelInfoTest, TheObjectsScreenOpensWithItsInfoTable) {
  const int entry = CWorldLevel::CallBackIndex("OnInfo");
  const struct {
    const char* table;
    const char* got;
  } cases[] = {{"Chest", "40"}, {"Stone", "table nil"}};
  for (const auto& c : cases) {
    CInfoObject object(c.table);
    // Without this, the table left by Chest could answer for Stone.
    m_Script.Run("GUIScene.QuestInfo.got = nil");
    EXPECT_EQ(m_pLevel->OnCallBack(entry, &object), 0);
    EXPECT_EQ(m_pLevel->GetNextSceneCode(), CWorldLevel::NS_INFO) << c.table;
    ASSERT_NE(m_pLevel->m_pNextScreen, nullptr) << c.table;
    EXPECT_EQ(m_pLevel->m_pNextScreen->m_sName, "QuestInfo");
    // Chest gives its gold, "40". Stone has no gold, so next() on its empty table gives "table
    // nil"; a screen called with no table at all would match neither.
    const std::string got = m_Script.Eval(
        "type(GUIScene.QuestInfo.got) == 'table' and (GUIScene.QuestInfo.got.gold and "
        "tostring(GUIScene.QuestInfo.got.gold) or 'table ' .. tostring(next(GUIScene.QuestInfo.got)))");
    EXPECT_EQ(got, c.got) << c.table;
    // One level serves both cases, so it is brought back from the info screen before the next
    // object.
    m_pLevel->m_nNextScene = CWorldLevel::NS_INFO;
    m_pLevel->Resume();
  }
}
