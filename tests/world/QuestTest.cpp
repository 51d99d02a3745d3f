// The quest poller: CheckFinish runs on the quest's table each fixed step until "finish" is
// true, a "finish" that is no boolean is reported by its path, and the demo quests finish
// when their scripts say so.
#include "world/Quest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "script/LuaLayer.h"
#include "script/QuestInfo.h"
#include "script/ReadQuestInfo.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/support/ContentFile.h"

namespace {

// "quests.lua" in an archive, read by the quest reader; the reader and the value layer go
// after the pollers a test makes.
class CQuestPollScript {
 public:
  explicit CQuestPollScript(const std::string& text) : m_Archive({{"quests.lua", text}}) {
    CSingleton<lua::CLua>::Instance();
    CSingleton<CReadQuestInfo>::Instance()->Load();
  }
  ~CQuestPollScript() {
    KillSingleton<CReadQuestInfo>();
    KillSingleton<lua::CLua>();
    EXPECT_EQ(m_Env.Top(), 0);
  }
  CQuestPollScript(const CQuestPollScript&) = delete;
  CQuestPollScript& operator=(const CQuestPollScript&) = delete;

  std::unique_ptr<CQuest> Poller(const std::string& name) const {
    return std::make_unique<CQuest>(*CSingleton<CReadQuestInfo>::Instance()->m_Quests.at(name));
  }
  const CScriptEnv& Env() const { return m_Env; }

 private:
  CScriptArchive m_Archive;
  CScriptEnv m_Env;
};

}  // namespace

TEST(Quest, ChecksEachStepUntilFinishedThenStops) {
  const CQuestPollScript script(R"(Quest = { Count = { finish = false, n = 0,
      CheckFinish = function(self) self.n = self.n + 1; self.finish = self.n >= 3; return 1, 2, 3 end } })");
  const std::unique_ptr<CQuest> quest = script.Poller("Count");
  EXPECT_EQ(quest->GetName(), "Count");
  EXPECT_FALSE(quest->IsFinished());
  struct Step {
    float elapsedMs;
    const char* checks;
    bool finished;
  };
  // Update runs as many fixed steps of 1000/30 ms as the time holds; the returned values of
  // CheckFinish never stay on the stack.
  const Step steps[] = {
      {20.0f, "0", false}, {20.0f, "1", false}, {34.0f, "2", false}, {34.0f, "3", true}, {500.0f, "3", true}};
  for (const Step& s : steps) {
    quest->Update(s.elapsedMs);
    EXPECT_EQ(script.Env().Eval("Quest.Count.n"), s.checks) << s.elapsedMs;
    EXPECT_EQ(quest->IsFinished(), s.finished) << s.checks;
    EXPECT_EQ(script.Env().Top(), 0);
  }
}

TEST(Quest, AFinishThatIsNoBooleanIsReportedByItsPath) {
  for (const char* value : {"nil", "1", "'yes'", "{}"}) {
    const CQuestPollScript script(std::string("Quest = { Odd = { CheckFinish = function(self) self.finish = ") + value +
                                  " end } }");
    const std::unique_ptr<CQuest> quest = script.Poller("Odd");
    const std::string error = GameExceptionText([&] { quest->FixedUpdate(); });
    EXPECT_EQ(error.substr(0, error.find('\n')), "GLOBAL.Quest.Odd[\"finish\"] - не bool.") << value;
    EXPECT_FALSE(quest->IsFinished());
    EXPECT_EQ(script.Env().Top(), 0);
  }
}

TEST(Quest, ARecordWithoutTableOrFunctionIsRefused) {
  const CQuestPollScript script("Quest = {}");
  ST_QUEST_INFO empty;
  empty.m_sName = "Ghost";
  const std::string error = GameExceptionText([&] { CQuest quest(empty); });
  EXPECT_NE(error.find("Ghost"), std::string::npos) << error;
}

TEST(Quest, TheDemoQuestsFinishWhenTheirScriptsSaySo) {
  const CQuestPollScript script(ContentFile("quests.lua"));
  struct Case {
    const char* quest;
    const char* progress;
  };
  const Case cases[] = {
      {"WolvesOfTheForest", "Quest.WolvesOfTheForest.PackDefeated = true"},
      {"LostSheep", "Quest.LostSheep.SheepFound = 3"},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<CQuest> quest = script.Poller(c.quest);
    quest->FixedUpdate();
    EXPECT_FALSE(quest->IsFinished()) << c.quest;
    script.Env().Run(c.progress);
    quest->FixedUpdate();
    EXPECT_TRUE(quest->IsFinished()) << c.quest;
  }
}
