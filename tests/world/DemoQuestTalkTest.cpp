// The demo's quest talk in Lua, with a stand-in for the conversation window: Brenna's
// greeting is talk 1 of "Talks.dat", the two answers take or refuse "WolvesOfTheForest",
// Dialog:IsActive answers while she has something to offer, PackDefeated finishes the quest,
// and a save made mid-quest brings quest and journal back.
#include <gtest/gtest.h>

#include <string>

#include "core/KeywordScanner.h"
#include "script/ReadTalkDat.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/support/ContentFile.h"

namespace {

// Records what the talk shows; RunTalk plays one talk to its end, picking the answers by
// their numbers in turn, and answers every shown line joined by "|".
constexpr const char* kQuestTalkWindow = R"(
Talker = {
  Begin = function(self, goOn) window.goOn = goOn; window.ended = false; return 1 end,
  Speech = function(self, speaker, text, wait, key) table.insert(window.said, key .. ": " .. text) end,
  Select = function(self, speaker, answers, texts)
    window.answers = answers
    for _, text in ipairs(texts) do table.insert(window.said, "? " .. text) end
  end,
  End = function(self) window.ended = true; return 0 end,
}
window = {}
function RunTalk(name, ...)
  local picks = {...}
  window.said = {}
  Dialog:Begin(name)
  while not window.ended do
    if window.answers then
      Dialog.Select(window.answers[table.remove(picks, 1)])
      window.answers = nil
    end
    window.goOn()
  end
  return table.concat(window.said, "|")
end
)";

class DemoQuestTalkTest : public testing::Test {
 protected:
  DemoQuestTalkTest()
      : m_Archive({{"utils.lua", ContentFile("utils.lua")},
                   {"serialize.lua", ContentFile("Serialize.lua")},
                   {"quests.lua", ContentFile("quests.lua")},
                   {"journal.lua", ContentFile("Journal.lua")},
                   {"dialog.lua", ContentFile("Dialog.lua")}}) {
    for (const char* script : {"Serialize", "quests", "Journal", "Dialog"}) m_Env.VM().DoFile(script);
    m_Env.Run(kQuestTalkWindow);
  }

  std::string Eval(const std::string& expression) const { return m_Env.Eval(expression); }
  void Run(const std::string& code) const { m_Env.Run(code.c_str()); }
  std::string IsActive(const char* name) const {
    return Eval(std::string("tostring(Dialog:IsActive('") + name + "'))");
  }

  CScriptArchive m_Archive;
  CScriptEnv m_Env;
};

constexpr const char* kGreeting =
    "Brenna: Halt, traveller. The road south is not safe after dusk.|Hero: What walks there?|"
    "Brenna: Wolves. A great pack from the old forest hunts the meadow south of the town, bolder each night.|"
    "Brenna: Break that pack and the town will remember your name.|"
    "? 1. Then I will see to it.|? 2. Wolves are no concern of mine.|";

}  // namespace

TEST_F(DemoQuestTalkTest, TheQuestIsOfferedTakenFinishedAndReported) {
  EXPECT_EQ(IsActive("Brenna"), "true");
  // Refused: nothing is taken and she keeps offering.
  EXPECT_EQ(Eval("RunTalk('Brenna', 2)"), std::string(kGreeting) + "Brenna: As you wish. Keep to the road after dark.");
  EXPECT_EQ(Eval("tostring(QuestLog.IsAccepted('WolvesOfTheForest'))"), "false");
  EXPECT_EQ(Eval("#Journal.Entries"), "0");
  EXPECT_EQ(IsActive("Brenna"), "true");

  struct Step {
    const char* before;  // script run first
    const char* talk;    // the talk's lines after the greeting when it is given
    bool greeting;
    const char* activeAfter;
    const char* journal;  // the newest note
  };
  const Step steps[] = {
      {"", "Brenna: Then go, and may the road be kind to you.", true, "false",
       "Wolves of the Old Forest: Captain Brenna asked me to break the wolf pack of the old forest. It hunts the "
       "meadow south of Riverford, a short walk down the coast; the map (M) marks it in red."},
      {"", "Brenna: The wolves still hunt the meadow south of the town. Break that pack, traveller.", false, "false",
       nullptr},
      {"Quest.WolvesOfTheForest.PackDefeated = true",
       "Hero: The pack of the old forest is no more.|Brenna: Then the road is open again. Well done.", false, "false",
       "Wolves of the Old Forest: the pack is broken, and Captain Brenna thanked me."},
  };
  for (const Step& s : steps) {
    Run(s.before);
    if (*s.before != '\0') {
      EXPECT_EQ(IsActive("Brenna"), "true") << s.before;  // done, not yet told
    }
    EXPECT_EQ(Eval("RunTalk('Brenna', 1)"), std::string(s.greeting ? kGreeting : "") + s.talk);
    EXPECT_EQ(IsActive("Brenna"), s.activeAfter) << s.talk;
    if (s.journal != nullptr) {
      EXPECT_EQ(Eval("Journal.Entries[#Journal.Entries]"), s.journal);
    }
  }
  EXPECT_EQ(Eval("tostring(QuestLog.IsFinished('WolvesOfTheForest'))"), "true");
  EXPECT_EQ(Eval("#Journal.Entries"), "2");
  EXPECT_EQ(m_Env.Top(), 0);
}

TEST_F(DemoQuestTalkTest, OnlyBrennaOffersATalk) {
  for (const char* name : {"Miller", "Nobody", "sao", "saoGate"}) EXPECT_EQ(IsActive(name), "false") << name;
  EXPECT_EQ(Eval("RunTalk('Miller')"), "Miller: Good day to you.");
  EXPECT_EQ(Eval("select(2, pcall(QuestLog.Accept, 'NoSuchQuest'))"), "QuestLog: no quest named NoSuchQuest");
}

TEST_F(DemoQuestTalkTest, ASaveMadeMidQuestKeepsQuestAndJournal) {
  Run("RunTalk('Brenna', 1) Quest.LostSheep.SheepFound = 2");
  // Saved as the game saves: the hooks fill Serialize, which is written as text.
  const std::string text =
      Eval("(function() SerializeTables:Save(Serialize) return utils.GetTextTable(Serialize, '', true) end)()");
  // A new game, then the save loaded into it.
  for (const char* script : {"quests", "Journal"}) m_Env.VM().DoFile(script);
  EXPECT_EQ(IsActive("Brenna"), "true");
  Run("Serialize = assert(loadstring('return {' .. [==[" + text + "]==] .. '}'))() SerializeTables:Load(Serialize)");
  EXPECT_EQ(Eval("tostring(QuestLog.IsAccepted('WolvesOfTheForest'))"), "true");
  EXPECT_EQ(Eval("Quest.LostSheep.SheepFound"), "2");
  EXPECT_EQ(IsActive("Brenna"), "false");
  EXPECT_EQ(Eval("#Journal.Entries"), "1");
  EXPECT_EQ(Eval("tostring(Journal.Entries.WolvesOfTheForest)"), "true");
  // The loaded quest still finishes by its own test.
  Run("Quest.WolvesOfTheForest.PackDefeated = true");
  EXPECT_EQ(Eval("tostring(QuestLog.IsFinished('WolvesOfTheForest'))"), "true");
}

TEST_F(DemoQuestTalkTest, BrennasGreetingIsTalkOneOfTalksDat) {
  const std::string talks = ContentFile("Talks.dat");
  CReadTalkDat reader;
  KeywordScanMemory(talks.data(), static_cast<int>(talks.size()), "Talks.dat");
  reader.ReadTalks();
  ASSERT_FALSE(reader.m_Talks.empty());
  const ST_TALK& talk = reader.m_Talks.front();
  ASSERT_EQ(talk.m_nId, 1);
  // Its lines up to the hero's last are the greeting; that last line is the first answer.
  std::string lines;
  for (size_t i = 0; i < talk.m_Lines.size(); ++i) {
    const ST_TALK_LINE& line = talk.m_Lines[i];
    const bool last = i + 1 == talk.m_Lines.size();
    ASSERT_TRUE(!last || line.m_nSpeaker == ST_TALK_LINE::SPEAKER_HERO);
    lines += last ? "? 1. " : (line.m_nSpeaker == ST_TALK_LINE::SPEAKER_HERO ? "Hero: " : "Brenna: ");
    lines += line.m_sText + "|";
  }
  const std::string greeting = kGreeting;
  EXPECT_EQ(greeting.substr(0, lines.size()), lines);
}
