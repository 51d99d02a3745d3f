// The quests of the script "quests": records by name whose CheckFinish runs on the quest's
// own table, wrong types reported by path, the demo content.
#include "script/ReadQuestInfo.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "script/LuaLayer.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/support/ContentFile.h"

namespace {

// "quests.lua" in an archive, the VM and the value layer; the reader goes first.
class CQuestScript {
 public:
  // Members are built in the order of their declaration, so the archive is there before the VM
  // starts and is destroyed after it.
  explicit CQuestScript(const std::string& text) : m_Archive({{"quests.lua", text}}) {
    CSingleton<lua::CLua>::Instance();
  }
  // The quests hold references to Lua tables and functions, so they are released before the value
  // layer, and that before the VM. The stack must be level by then, also after a Load that threw.
  ~CQuestScript() {
    KillSingleton<CReadQuestInfo>();
    KillSingleton<lua::CLua>();
    EXPECT_EQ(m_Env.Top(), 0);
  }

  CReadQuestInfo& Load() const {
    CReadQuestInfo* reader = CSingleton<CReadQuestInfo>::Instance();
    reader->Load();
    return *reader;
  }
  const CScriptEnv& Env() const { return m_Env; }

 private:
  CScriptArchive m_Archive;
  CScriptEnv m_Env;
};

// Calls the quest's CheckFinish as the world map does and answers its field "finish".
bool CheckFinish(const ST_QUEST_INFO& quest, lua_State* L) {
  // The old top is restored after the call, which drops whatever results it left, such as the
  // three values of quest 7. Without this the stack check in the destructor could fail.
  const int top = lua_gettop(L);
  quest.m_pCheckFinish->CallWithSelf();
  lua_settop(L, top);
  // The answer is taken from the quest's table after the call; the function's return values play
  // no part.
  return quest.m_pTable->GetBool("finish");
}

}  // namespace

TEST(ReadQuestInfo, ReadsQuestsWhoseCheckRunsOnTheirTable) {
  const CQuestScript script(R"(Quest = {
      Sheep = { finish = false, count = 0,
                CheckFinish = function(self) self.count = self.count + 1; self.finish = self.count >= 2 end },
      [7] = { finish = true, CheckFinish = function(self) return 1, 2, 3 end },
      version = 2,
    })");
  const CReadQuestInfo& reader = script.Load();
  // version = 2 is no table and is skipped, and the key 7 is stored as the string "7".
  ASSERT_EQ(reader.m_Quests.size(), 2u);
  const ST_QUEST_INFO& sheep = *reader.m_Quests.at("Sheep");
  EXPECT_EQ(sheep.m_sName, "Sheep");
  EXPECT_EQ(sheep.m_pTable->GetPath(), "GLOBAL.Quest.Sheep");
  // The same call gives two answers because the count lives in the Lua table: it becomes 1 here,
  // below the limit of 2, and 2 on the next line, which sets finish.
  EXPECT_FALSE(CheckFinish(sheep, script.Env().L()));
  EXPECT_TRUE(CheckFinish(sheep, script.Env().L()));
  EXPECT_EQ(script.Env().Eval("Quest.Sheep.count"), "2");
  EXPECT_TRUE(CheckFinish(*reader.m_Quests.at("7"), script.Env().L()));
}

TEST(ReadQuestInfo, SetReplacesTheQuestItHeld) {
  const CQuestScript script("Quest = { A = { CheckFinish = function(self) self.finish = 'a' end } }\n"
                            "Other = { B = { CheckFinish = function(self) self.finish = true end } }");
  // Load runs the script, and only then does the global Other exist for the lines below.
  script.Load();
  // The quest and the references after it are declared later than the script, so they are released
  // before its destructor kills the value layer.
  ST_QUEST_INFO quest;
  const CRefPtr<lua::CLOTable> other = lua::GetGlobalTable()->GetTable("Other");
  const CRefPtr<lua::CLOTable> b = other->GetFirstChild();
  quest.Set(b.Get());
  const CRefPtr<lua::CLOTable> quests = lua::GetGlobalTable()->GetTable("Quest");
  const CRefPtr<lua::CLOTable> a = quests->GetFirstChild();
  // The second Set must replace the name, the table and the function together. Keeping either the
  // table or the function of B would show in one of the two Eval checks below.
  quest.Set(a.Get());
  EXPECT_EQ(quest.m_sName, "A");
  quest.m_pCheckFinish->CallWithSelf();
  EXPECT_EQ(script.Env().Eval("Quest.A.finish"), "a");
  // The field is still nil, so B's function never ran and A's did not write to B's table.
  EXPECT_EQ(script.Env().Eval("Other.B.finish"), "nil");
}

TEST(ReadQuestInfo, WrongTypesAreReportedByPath) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"x = 1", "GLOBAL[\"Quest\"] - не таблица."},
      {"Quest = 'q'", "GLOBAL[\"Quest\"] - не таблица."},
      {"Quest = { A = {} }", "GLOBAL.Quest.A[\"CheckFinish\"] - не функция."},
      {"Quest = { A = { CheckFinish = 'done' } }", "GLOBAL.Quest.A[\"CheckFinish\"] - не функция."},
  };
  for (const Case& c : cases) {
    const CQuestScript script(c.script);
    const std::string error = GameExceptionText([&] { script.Load(); });
    EXPECT_EQ(error.substr(0, error.find('\n')), c.message) << c.script;
  }
  // Entries that are not tables are skipped, and so is a table whose key is a function. The latter
  // has no CheckFinish, so reading it as a quest would raise the error tested above.
  for (const char* text : {"Quest = {}", "Quest = { 1, 'two' }", "Quest = { [print] = {} }"}) {
    const CQuestScript script(text);
    EXPECT_TRUE(script.Load().m_Quests.empty()) << text;
  }
}

TEST(ReadQuestInfo, TheDemoQuestsRead) {
  const CQuestScript script(ContentFile("quests.lua"));
  const CReadQuestInfo& reader = script.Load();
  ASSERT_GE(reader.m_Quests.size(), 2u);
  // At the start of a game no quest is done.
  for (const auto& [name, quest] : reader.m_Quests) EXPECT_FALSE(CheckFinish(*quest, script.Env().L())) << name;
}
