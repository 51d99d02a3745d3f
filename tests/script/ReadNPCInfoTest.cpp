// The NPCs' animation sets from the table NPC: action slots filled by weight and bounded by
// their count, the three animation lists, wrong types reported by path, the demo content.
#include "script/ReadNPCInfo.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "script/LuaLayer.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/support/ContentFile.h"

namespace {

// The VM with the value layer; the script defines NPC; the reader goes first.
class CNPCScript {
 public:
  // The text runs directly in the VM, so the global NPC exists before Load looks for it.
  explicit CNPCScript(const std::string& text) {
    m_Env.Run(text.c_str());
    CSingleton<lua::CLua>::Instance();
  }
  // The order matters: the records hold references to Lua tables, so the reader must go before the
  // value layer, and both before the VM in m_Env, which is destroyed after this body. The stack
  // check then covers every test, including those where Load threw.
  ~CNPCScript() {
    KillSingleton<CReadNPCInfo>();
    KillSingleton<lua::CLua>();
    EXPECT_EQ(m_Env.Top(), 0);
  }

  // The reference points into the singleton and is valid only while this object lives, so tests
  // keep the script in a named variable.
  CReadNPCInfo& Load() const {
    CReadNPCInfo* reader = CSingleton<CReadNPCInfo>::Instance();
    reader->Load();
    return *reader;
  }

 private:
  CScriptEnv m_Env;
};

// An NPC named Miller whose actions have the given weights (Lua expressions).
std::string MillerWithWeights(const std::vector<std::string>& weights) {
  // Weights {"2", "0"} give {'act0', 1, 2, 3, 4, 2}, {'act1', 1, 2, 3, 4, 0}, with a trailing
  // comma that Lua accepts. They are strings so that a case can pass an expression such as 0/0.
  std::string actions;
  for (std::size_t k = 0; k < weights.size(); ++k) {
    actions += "{'act" + std::to_string(k) + "', 1, 2, 3, 4, " + weights[k] + "}, ";
  }
  return "NPC = { Miller = { ViewDistance = 1, Animation = { Action = {" + actions +
         "}, Talk = {}, MoveWorld = {} } } }";
}

// Joins each name with its four numbers and a semicolon, so one string comparison checks the
// order, the count and the values of a list.
std::string Names(const std::vector<ST_NAME_INT4>& anims) {
  std::string text;
  for (const ST_NAME_INT4& anim : anims) {
    text += anim.m_sName;
    for (int value : anim.m_nValues) text += " " + std::to_string(value);
    text += ";";
  }
  return text;
}

}  // namespace

TEST(ReadNPCInfo, ReadsTheAnimationSetsByName) {
  const CNPCScript script(R"(NPC = {
      Miller = { ViewDistance = 150.5, Enabled = true, Animation = {
        Action = { {"idle.skm", 0, 10, 50, 60, 2}, "not an entry", {"look.skm", 61, 62, 63, 64.9, 1} },
        Talk = { {"talk.skm", 1, 2, 3, 4, 1} },
        MoveWorld = { {"walk.skm", 5, 6, 7, 8, 1}, {"run.skm", -1, 0/0, 1e300, -1e300} } } },
      [3] = { ViewDistance = "20", Animation = { Action = {}, Talk = {}, MoveWorld = {} } },
      Enabled = false,
    })");
  const CReadNPCInfo& reader = script.Load();
  // Enabled = false at the top level is no table and is passed over without an error, leaving
  // Miller and the entry with key 3.
  ASSERT_EQ(reader.m_NPCs.size(), 2u);
  const ST_NPC_INFO& miller = *reader.m_NPCs.at("Miller");
  EXPECT_EQ(miller.m_sName, "Miller");
  EXPECT_EQ(miller.m_fViewDistance, 150.5f);
  // The string between the two entries is skipped and takes no index, so look.skm is action 1. Its
  // 64.9 is cut to 64.
  EXPECT_EQ(Names(miller.m_Actions), "idle.skm 0 10 50 60;look.skm 61 62 63 64;");
  // Weight 2 puts action 0 into two slots and weight 1 puts action 1 into the next. The last 0 is
  // an unfilled slot, which looks the same as action 0, so slots can be told apart only by the sum
  // of the weights.
  EXPECT_EQ((std::vector<int>(miller.m_nActionSlots, miller.m_nActionSlots + 4)), (std::vector<int>{0, 0, 1, 0}));
  EXPECT_EQ(Names(miller.m_TalkAnims), "talk.skm 1 2 3 4;");
  // NaN becomes 0 and values beyond the int range take its ends. The run.skm entry has no sixth
  // element, so this list needs no weight.
  EXPECT_EQ(Names(miller.m_MoveWorldAnims),
            "walk.skm 5 6 7 8;run.skm -1 0 " + std::to_string(INT_MAX) + " " + std::to_string(INT_MIN) + ";");
  EXPECT_EQ(miller.m_pTable->GetPath(), "GLOBAL.NPC.Miller");

  // A numeric key becomes its text, and the view distance given as the string "20" is converted to
  // a number.
  const ST_NPC_INFO& third = *reader.m_NPCs.at("3");
  EXPECT_EQ(third.m_fViewDistance, 20.0f);
  EXPECT_TRUE(third.m_Actions.empty());
}

TEST(ReadNPCInfo, ActionWeightsFillTheSlotsUpToTheirCount) {
  // {action index, slot count} runs from slot 0; the slots after them must stay 0.
  const auto runs = [](std::initializer_list<std::pair<int, int>> list) {
    std::vector<int> slots;
    // For example {{0, 2}, {2, 3}} expands to 0 0 2 2 2.
    for (const auto& [index, count] : list) slots.insert(slots.end(), count, index);
    return slots;
  };
  struct Case {
    std::vector<std::string> weights;
    std::vector<int> slots;
    bool fails;
  };
  // Weights are cut toward zero, and negative ones and NaN take no slot: 1.9, -4, 0/0 and 2 fill 0
  // 3 3. A sum of exactly 100 is allowed, as with 1 and 99, while 50, 50 and 1 make 101 and fail.
  // 1e300 must fail too rather than wrap to a small count.
  const Case cases[] = {
      {{"2", "0", "3"}, runs({{0, 2}, {2, 3}}), false},
      {{"1.9", "-4", "0/0", "2"}, runs({{0, 1}, {3, 2}}), false},
      {{"60", "40"}, runs({{0, 60}, {1, 40}}), false},
      {{"1", "99"}, runs({{0, 1}, {1, 99}}), false},
      {{"101"}, {}, true},
      {{"99", "2"}, {}, true},
      {{"50", "50", "1"}, {}, true},
      {{"1e300"}, {}, true},
  };
  for (const Case& c : cases) {
    std::string what;
    for (const std::string& w : c.weights) what += w + " ";
    // Each case gets its own VM and reader, so no slots or stack entries carry over from the case
    // before.
    const CNPCScript script(MillerWithWeights(c.weights));
    if (c.fails) {
      const std::string error = GameExceptionText([&] { script.Load(); });
      // Only the first line of the error is compared, so text after a line break does not matter.
      EXPECT_EQ(error.substr(0, error.find('\n')),
                "GLOBAL.NPC.Miller.Animation.Action - сумма весов действий NPC Miller больше 100.")
          << what;
      continue;
    }
    const ST_NPC_INFO& miller = *script.Load().m_NPCs.at("Miller");
    std::vector<int> expected = c.slots;
    // Padding with zeros to the full array size makes the comparison cover the slots after the
    // last run as well.
    expected.resize(ST_NPC_INFO::ACTION_SLOTS, 0);
    EXPECT_EQ(std::vector<int>(miller.m_nActionSlots, miller.m_nActionSlots + ST_NPC_INFO::ACTION_SLOTS), expected)
        << what;
  }
}

TEST(ReadNPCInfo, WrongTypesAreReportedByPath) {
  struct Case {
    const char* script;
    const char* message;
  };
  // The cases also fix the order of the checks: an empty M lacks both fields, yet the error names
  // ViewDistance, so that is read before Animation.
  const Case cases[] = {
      {"x = 1", "GLOBAL[\"NPC\"] - не таблица."},
      {"NPC = true", "GLOBAL[\"NPC\"] - не таблица."},
      {"NPC = { M = {} }", "GLOBAL.NPC.M[\"ViewDistance\"] - не число."},
      {"NPC = { M = { ViewDistance = 'far' } }", "GLOBAL.NPC.M[\"ViewDistance\"] - не число."},
      {"NPC = { M = { ViewDistance = 1 } }", "GLOBAL.NPC.M[\"Animation\"] - не таблица."},
      {"NPC = { M = { ViewDistance = 1, Animation = 'a' } }", "GLOBAL.NPC.M[\"Animation\"] - не таблица."},
      {"NPC = { M = { ViewDistance = 1, Animation = { Talk = {}, MoveWorld = {} } } }",
       "GLOBAL.NPC.M.Animation[\"Action\"] - не таблица."},
      {"NPC = { M = { ViewDistance = 1, Animation = { Action = {}, MoveWorld = {} } } }",
       "GLOBAL.NPC.M.Animation[\"Talk\"] - не таблица."},
      {"NPC = { M = { ViewDistance = 1, Animation = { Action = {}, Talk = {}, MoveWorld = 5 } } }",
       "GLOBAL.NPC.M.Animation[\"MoveWorld\"] - не таблица."},
  };
  for (const Case& c : cases) {
    const CNPCScript script(c.script);
    const std::string error = GameExceptionText([&] { script.Load(); });
    EXPECT_EQ(error.substr(0, error.find('\n')), c.message) << c.script;
  }
}

TEST(ReadNPCInfo, AnNPCTableWithoutTablesGivesNoNPCs) {
  // The last script has a table as its value but a boolean as its key. Such an entry is skipped
  // before its fields are read, otherwise the missing ViewDistance would raise an error.
  for (const char* text : {"NPC = {}", "NPC = { 'Miller', 3 }", "NPC = { [false] = {} }"}) {
    const CNPCScript script(text);
    EXPECT_TRUE(script.Load().m_NPCs.empty()) << text;
  }
}

TEST(ReadNPCInfo, TheDemoNPCsRead) {
  const CNPCScript script(ContentFile("NPC.lua"));
  const CReadNPCInfo& reader = script.Load();
  ASSERT_FALSE(reader.m_NPCs.empty());
  for (const auto& [name, npc] : reader.m_NPCs) {
    // The name is stored twice, as the map key and in the record, and the two must agree.
    EXPECT_EQ(npc->m_sName, name);
    EXPECT_GT(npc->m_fViewDistance, 0.0f) << name;
    EXPECT_FALSE(npc->m_Actions.empty()) << name;
    EXPECT_FALSE(npc->m_TalkAnims.empty()) << name;
  }
}
