// The armies of the script "armys": troops by army name, counts truncated and bounded,
// values that are not tables passed over, wrong types reported by path, the demo content.
#include "script/ReadArmyInfo.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "script/LuaLayer.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/support/ContentFile.h"

namespace {

// "armys.lua" in an archive, the VM and the value layer; the reader goes first.
class CArmyScript {
 public:
  // Members are built in declaration order, so the archive holds the script text and the
  // environment stands before the body creates the value layer.
  explicit CArmyScript(const std::string& text) : m_Archive({{"armys.lua", text}}) {
    CSingleton<lua::CLua>::Instance();
  }
  // The reader's records keep tables of the value layer in m_pTable, so they must be gone before
  // the layer is. The stack check comes last, while m_Env, a member, is still alive, and it also
  // runs after a Load that threw.
  ~CArmyScript() {
    KillSingleton<CReadArmyInfo>();
    KillSingleton<lua::CLua>();
    EXPECT_EQ(m_Env.Top(), 0);
  }

  // Calls on one script share the same reader, so a second call loads over the first. The returned
  // reference is valid until this object is destroyed.
  CReadArmyInfo& Load() const {
    CReadArmyInfo* reader = CSingleton<CReadArmyInfo>::Instance();
    reader->Load();
    return *reader;
  }

 private:
  CScriptArchive m_Archive;
  CScriptEnv m_Env;
};

// A file of the game's demo content.
// "creature qn, creature qn" of an army.
std::string Troops(const ST_ARMY_INFO& army) {
  // The separator goes in front of every troop but the first, giving "Wolf 12, Bear 3"; an army
  // without troops gives an empty string.
  std::string text;
  for (const ST_TROOP_INFO& troop : army.m_Troops) {
    if (!text.empty()) text += ", ";
    text += troop.m_sCreature + " " + std::to_string(troop.m_nQn);
  }
  return text;
}

}  // namespace

TEST(ReadArmyInfo, ReadsTroopsByArmyName) {
  // Entries of troops that are no tables (5, "skipped") are passed over, a number in quotes counts
  // as a number, and fractions are cut towards zero: 12.9 gives 12, -2.5 gives -2.
  const CArmyScript script(R"(Army = {
      Wolves = { troops = { {creature = "Wolf", qn = 12.9}, 5, "skipped", {creature = "Bear", qn = "3"} } },
      [2] = { troops = { {creature = "Rat", qn = 1e300}, {creature = "Bat", qn = 0/0},
                         {creature = "Imp", qn = -1e300}, {creature = 7, qn = -2.5} } },
      Nobody = { troops = { "no tables" } },
      note = "not an army",
    })");
  const CReadArmyInfo& reader = script.Load();
  // The string under note makes no army, while Nobody stays as an army even though none of its
  // troops can be read.
  ASSERT_EQ(reader.m_Armies.size(), 3u);
  const ST_ARMY_INFO& wolves = reader.m_Armies.at("Wolves");
  EXPECT_EQ(Troops(wolves), "Wolf 12, Bear 3");
  EXPECT_EQ(wolves.m_pTable->GetPath(), "GLOBAL.Army.Wolves");
  // The script gives no position, and the record then shows x 0 and no missing height.
  EXPECT_FALSE(wolves.m_bNoHeight);
  EXPECT_EQ(wolves.m_fX, 0.0f);

  // Counts beyond the int range take its ends, NaN gives 0; a number key names the army.
  const std::string bounds = "Rat " + std::to_string(INT_MAX) + ", Bat 0, Imp " + std::to_string(INT_MIN) + ", 7 -2";
  EXPECT_EQ(Troops(reader.m_Armies.at("2")), bounds);
  EXPECT_EQ(reader.m_Armies.at("Nobody").m_Troops.size(), 0u);
  // The kept table is the army's own.
  EXPECT_EQ(reader.m_Armies.at("2").m_pTable->GetPath(), "GLOBAL.Army[2.0000]");
  // Going through the kept table after Load shows that it still reaches the script's data: the
  // four entries of troops.
  EXPECT_EQ(CRefPtr<lua::CLOTable>(reader.m_Armies.at("2").m_pTable->GetTable("troops"))->GetSize(), 4);
}

TEST(ReadArmyInfo, WrongTypesAreReportedByPath) {
  struct Case {
    const char* script;
    const char* message;
  };
  // A path names the last table that was reached, then the key that failed in it. Inside troops a
  // table with a bad field is an error, unlike an entry that is no table at all.
  const Case cases[] = {
      {"x = 1", "GLOBAL[\"Army\"] - не таблица."},
      {"Army = 'armies'", "GLOBAL[\"Army\"] - не таблица."},
      {"Army = { A = {} }", "GLOBAL.Army.A[\"troops\"] - не таблица."},
      {"Army = { A = { troops = 4 } }", "GLOBAL.Army.A[\"troops\"] - не таблица."},
      {"Army = { A = { troops = { {qn = 1} } } }", "GLOBAL.Army.A.troops[1.0000][\"creature\"] - не строка."},
      {"Army = { A = { troops = { {creature = {}, qn = 1} } } }",
       "GLOBAL.Army.A.troops[1.0000][\"creature\"] - не строка."},
      {"Army = { A = { troops = { {creature = 'Wolf'} } } }", "GLOBAL.Army.A.troops[1.0000][\"qn\"] - не число."},
      {"Army = { A = { troops = { {creature = 'Wolf', qn = 'many'} } } }",
       "GLOBAL.Army.A.troops[1.0000][\"qn\"] - не число."},
  };
  for (const Case& c : cases) {
    const CArmyScript script(c.script);
    const std::string error = GameExceptionText([&] { script.Load(); });
    // Only the first line of the message is compared; if there is no line break, find gives npos
    // and substr keeps the whole text.
    EXPECT_EQ(error.substr(0, error.find('\n')), c.message) << c.script;
  }
}

TEST(ReadArmyInfo, AnArmyTableWithoutTablesGivesNoArmies) {
  // An empty Army is valid, unlike a missing one. In the last script the table has a troops field
  // but stands under the key true, and it is passed over without an error.
  for (const char* text : {"Army = {}", "Army = { 1, 'two', false }", "Army = { [true] = { troops = {} } }"}) {
    const CArmyScript script(text);
    EXPECT_TRUE(script.Load().m_Armies.empty()) << text;
  }
}

TEST(ReadArmyInfo, ALoadReplacesTheRecordsOfTheLastOne) {
  const CArmyScript script("Army = { A = { troops = { {creature = 'Wolf', qn = 2} } } }");
  // The first result is dropped on purpose: records added up over two loads would show as "Wolf 2,
  // Wolf 2" below.
  script.Load();
  CReadArmyInfo& reader = script.Load();
  ASSERT_EQ(reader.m_Armies.size(), 1u);
  EXPECT_EQ(Troops(reader.m_Armies.at("A")), "Wolf 2");
  EXPECT_EQ(reader.m_Armies.at("A").m_pTable->GetPath(), "GLOBAL.Army.A");
}

TEST(ReadArmyInfo, TheDemoArmiesRead) {
  const CArmyScript script(ContentFile("armys.lua"));
  const CReadArmyInfo& reader = script.Load();
  // Names and exact counts are left open so that the demo content can change; each army needs a
  // troop, and each troop a creature and a count of at least 1 after truncation.
  ASSERT_GE(reader.m_Armies.size(), 2u);
  for (const auto& [name, army] : reader.m_Armies) {
    EXPECT_FALSE(army.m_Troops.empty()) << name;
    for (const ST_TROOP_INFO& troop : army.m_Troops) {
      EXPECT_FALSE(troop.m_sCreature.empty()) << name;
      EXPECT_GT(troop.m_nQn, 0) << name;
    }
  }
}
