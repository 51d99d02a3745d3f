// Refused saves as the game loads them, with the content's own NeedChangeContinent and Load
// screen: a save naming no continent of the content is refused from the main menu and on the
// map alike, and the reason of every refusal reaches standard error and the error log while
// the screen says the save is damaged.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/ErrorLog.h"
#include "core/GameException.h"
#include "script/Serializator.h"
#include "tests/script/SerializatorTestEnv.h"

namespace {

class CSaveRefusalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A save is damaged as it is written; the loaded parts say they were loaded.
    Run("saveParts = SerializeTables.Save loadParts = SerializeTables.Load "
        "damage = function(s) end loaded = false "
        "SerializeTables.Save = function(self, s) saveParts(self, s) damage(s) end "
        "SerializeTables.Load = function(self, s) loaded = true loadParts(self, s) end");
  }
  void TearDown() override { m_pEnv.reset(); }
  std::string Eval(const std::string& e) const { return m_Env.m_Script.Eval("tostring(" + e + ")"); }
  void Run(const std::string& code) const { m_Env.m_Script.Run(code.c_str()); }
  Serializator& S() { return m_Env.m_Serializator; }
  std::string Path(const std::string& name) const { return m_Env.Saves() + name + ".sav"; }

  // The save of the running game with the damage done to its table.
  void SaveDamaged(const std::string& name, const std::string& damage) {
    Run("damage = function(s) " + damage + " end");
    S().Save(name);
    Run("damage = function(s) end");
  }

  std::unique_ptr<CSaveGameEnv> m_pEnv = std::make_unique<CSaveGameEnv>();
  CSaveGameEnv& m_Env = *m_pEnv;
};

// The two ways a game is loaded: from the main menu the save's world is built for it (the
// Load screen sets SavedWorld.intoNewWorld); on a map that has run, a save of another
// continent loads where the game is (NeedChangeContinent answers false).
struct ST_LOAD_WAY {
  const char* name;
  const char* setUp;
};
const ST_LOAD_WAY LOAD_WAYS[] = {
    {"main menu", "SavedWorld.intoNewWorld = true WorldLevel = {curContinent = 0}"},
    {"map", "SavedWorld.intoNewWorld = nil WorldLevel = {curContinent = 0, frame = 5}"},
};

}  // namespace

// A continent the content does not hold, or none, refuses the save on either way, naming the
// field: nothing is applied, the engine is not asked for the continent, and the running
// Serialize (which the next save writes) keeps its own. The content here holds continents 1
// to 3: 0 and 4 are one off either end, and a fraction or the text of a number held is no
// continent either.
TEST_F(CSaveRefusalTest, ASaveWithoutAContinentOfTheContentIsRefusedEitherWay) {
  m_Env.m_Host.continents = {1, 2, 3};
  const char* const continents[] = {"99", "0/0", "nil", "'far'", "-1", "1e12", "1/0", "1.5", "'1'", "0", "4", "2^53"};
  for (const ST_LOAD_WAY& way : LOAD_WAYS) {
    for (const char* continent : continents) {
      SCOPED_TRACE(std::string(way.name) + ", continent " + continent);
      SaveDamaged("bad", std::string("s.curContinent = ") + continent);
      Run(way.setUp);
      Run("Serialize = {curContinent = 0, v = 'running'} running = Serialize loaded = false");
      try {
        S().Load("bad");
        ADD_FAILURE() << "loaded";
      } catch (const CGameException& e) {
        EXPECT_NE(std::string(e).find(Path("bad")), std::string::npos) << std::string(e);
        EXPECT_NE(std::string(e).find("curContinent"), std::string::npos) << std::string(e);
      }
      EXPECT_EQ(Eval("rawequal(Serialize, running) and Serialize.curContinent"), "0");
      EXPECT_EQ(Eval("loaded"), "false");
      EXPECT_TRUE(m_Env.m_Host.continentChanges.empty());
    }
  }
  // A continent the content holds loads either way: changed to from the menu, where the game
  // is on the map.
  m_Env.m_Host.continents = {0, 2};
  SaveDamaged("good", "s.curContinent = 2");
  for (const ST_LOAD_WAY& way : LOAD_WAYS) {
    SCOPED_TRACE(way.name);
    Run(way.setUp);
    Run("loaded = false");
    S().Load("good");
  }
  EXPECT_EQ(m_Env.m_Host.continentChanges, (std::vector<std::pair<int, std::string>>{{2, "good"}}));
  EXPECT_EQ(Eval("loaded") + " " + Eval("Serialize.curContinent"), "true 2");
}

// The Load screen, from the main menu and on the map, tells the player only that the save is
// damaged; the reason, naming the file and the field, goes to standard error and the error
// log.
TEST_F(CSaveRefusalTest, TheLoadScreenSaysTheSaveIsDamagedAndTheLogSaysWhy) {
  Run("GUIScene = {} said = {} Message = {new = function(self, text) table.insert(said, text) end} "
      "DoFile('gui/SaveLoad') DoFile('Journal')");
  const struct {
    const char* damage;
    const char* field;
  } cases[] = {
      {"s.curContinent = 99", "Serialize.curContinent names continent 99"},
      {"s.curContinent = nil", "Serialize.curContinent"},
      {"s.Journal = 5", "Journal"},
  };
  const char* const screens[] = {"GUIScene.Load:FromMainMenu('bad')", "GUIScene.Load:AddTrigger('bad')"};
  for (const auto& c : cases) {
    for (const char* screen : screens) {
      SCOPED_TRACE(std::string(c.damage) + " " + screen);
      SaveDamaged("bad", c.damage);
      Run("said = {} WorldLevel = {curContinent = 0, frame = 5}");
      const std::string logBefore = ReadWholeFile(m_Env.m_Dir.Path() / GetErrorLogName());
      testing::internal::CaptureStderr();
      Run(screen);
      const std::string stderrText = testing::internal::GetCapturedStderr();
      EXPECT_EQ(Eval("table.concat(said, ';')"), "This save is damaged and cannot be loaded");
      const std::string logged = ReadWholeFile(m_Env.m_Dir.Path() / GetErrorLogName()).substr(logBefore.size());
      for (const std::string& text : {logged, stderrText}) {
        EXPECT_NE(text.find("'" + Path("bad") + "'"), std::string::npos) << text;
        EXPECT_NE(text.find(c.field), std::string::npos) << text;
        EXPECT_EQ(text.back(), '\n');
      }
    }
  }
  // A save that loads says nothing there.
  SaveDamaged("good", "");
  const std::string logBefore = ReadWholeFile(m_Env.m_Dir.Path() / GetErrorLogName());
  testing::internal::CaptureStderr();
  Run("said = {} GUIScene.Load:AddTrigger('good')");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(ReadWholeFile(m_Env.m_Dir.Path() / GetErrorLogName()), logBefore);
  EXPECT_EQ(Eval("#said"), "0");
}
