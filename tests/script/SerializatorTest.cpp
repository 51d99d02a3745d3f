// Saving and loading games through the Serializator with the game's own utils and Serialize
// scripts: the file layout, the thumbnail, the restore steps, refused names and refused files.
#include "script/Serializator.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <memory>
#include <string>

#include "core/GameException.h"
#include "script/LuacMain.h"
#include "script/SaveChunk.h"
#include "script/Serializable.h"
#include "script/Table.h"
#include "tests/script/SerializatorTestEnv.h"
#include "tests/support/ScopedEnv.h"

namespace {

const char* const SAME_TABLE = R"(
function sameTable(a, b)
  if type(a) ~= "table" or type(b) ~= "table" then
    return a == b or (a ~= a and b ~= b)
  end
  for k, v in pairs(a) do if not sameTable(v, b[k]) then return false end end
  for k in pairs(b) do if a[k] == nil then return false end end
  return true
end)";

// A state worth saving: every kind of value the text has to carry.
const char* const GAME_STATE = R"(
Serialize = {
  gold = 1500, x = -12.25, ratio = 0.1, tiny = 1e-3, big = 1e30,
  up = 1/0, down = -1/0, nan = 0/0, yes = true, no = false,
  name = "Hero \"Aldo\"\n\0\r\\end", [7] = "seven", [-1] = "minus", [true] = "key",
  army = { {type = "Archer", count = 12}, {type = "Knight", count = 3} },
  deep = {a = {b = {c = {d = "bottom"}}}},
  curContinent = 0,
})";

class CSerializatorTest : public ::testing::Test {
 protected:
  void SetUp() override { m_Env.m_Script.Run(SAME_TABLE); }
  void TearDown() override { m_pEnv.reset(); }
  // The value of the expression through tostring.
  std::string Eval(const std::string& e) const { return m_Env.m_Script.Eval("tostring(" + e + ")"); }
  void Run(const std::string& code) const { m_Env.m_Script.Run(code.c_str()); }
  Serializator& S() { return m_Env.m_Serializator; }

  // These tests save and load, and time nothing: a 65 MB save in the sanitizer build on a
  // loaded machine may take longer than the default budget of a script call.
  const ScopedEnv m_Seconds{"CORVANEX_SCRIPT_SECONDS", "120"};
  // Held by pointer: its members' destructors may throw, the fixture's may not.
  std::unique_ptr<CSaveGameEnv> m_pEnv = std::make_unique<CSaveGameEnv>();
  CSaveGameEnv& m_Env = *m_pEnv;
};

class CRecordingObject : public Serializable {
 public:
  CRecordingObject(std::vector<std::string>& log, std::string name) : m_Log(log), m_sName(std::move(name)) {}
  void Save(nScript::Table& target) override {
    m_Log.push_back("save " + m_sName);
    target.SetString(m_sName.c_str(), m_sName.c_str());
  }
  void Load(nScript::Table& source) override { m_Log.push_back("load " + m_sName + "=" + source.GetString(m_sName.c_str())); }

 private:
  std::vector<std::string>& m_Log;
  std::string m_sName;
};

}  // namespace

TEST_F(CSerializatorTest, SaveWritesTheSavedGameHeaderAndLoadGivesTheTableBack) {
  Run(GAME_STATE);
  Run("expected = Serialize");
  S().Save("game3");
  const std::string file = CSaveGameEnv::ReadFile(m_Env.Saves() + "game3.sav");
  ASSERT_GE(file.size(), 12u);
  EXPECT_EQ(file.substr(0, 12), std::string("\x1B\x4C\x75\x61\x51\x00\x01\x04\x04\x04\x04\x00", 12));
  EXPECT_FALSE(std::filesystem::exists(m_Env.Saves() + "game3.sav.tmp"));

  Run("Serialize = {}");
  S().Load("game3");
  EXPECT_EQ(Eval("tostring(sameTable(Serialize, expected))"), "true");
  EXPECT_EQ(Eval("tostring(Serialize.name == 'Hero \"Aldo\"\\n\\0\\r\\\\end')"), "true");
  // Numbers are stored as floats: short decimals come back as written, others as the float.
  EXPECT_EQ(Eval("Serialize.ratio == 0.1 and Serialize.x == -12.25"), "true");
  Run("Serialize = {third = 1/3}");
  S().Save("game3");
  S().Load("game3");
  EXPECT_EQ(Eval("math.abs(Serialize.third - 1/3) < 1e-7 and Serialize.third ~= 1/3"), "true");
  EXPECT_EQ(m_Env.m_Host.clears, 2);
}

// A script that asks for a decimal-comma locale is refused: the save text keeps its points,
// and every fraction (the camera's distance, the hero's place) comes back as it was.
TEST_F(CSerializatorTest, ASaveMadeAfterAScriptsLocaleRequestKeepsItsFractions) {
  struct RestoredLocale {
    std::string name = std::setlocale(LC_ALL, nullptr);
    ~RestoredLocale() { std::setlocale(LC_ALL, name.c_str()); }
  } before;
  Run("asked = {pcall(os.setlocale, 'de_DE.UTF-8')} asked2 = {pcall(os.setlocale, 'de_DE.UTF-8', 'numeric')}");
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before.name);
  EXPECT_EQ(Eval("asked[1]") + " " + Eval("asked2[1]"), "false false");
  Run("Serialize = {camera = {distance = 26.013731, rotation = -0.4375, target = {x = 101.5, y = 3.25}},"
      " hero = {x = 1234.0625, z = -77.125}, curContinent = 0} expected = Serialize");
  S().Save("locale");
  const std::string file = CSaveGameEnv::ReadFile(m_Env.Saves() + "locale.sav");
  Run("Serialize = {}");
  S().Load("locale");
  EXPECT_EQ(Eval("sameTable(Serialize, expected)"), "true");
  EXPECT_EQ(Eval("Serialize.hero.x"), "1234.0625");
  EXPECT_EQ(Eval("Serialize.camera.target.y"), "3.25");
}

TEST_F(CSerializatorTest, ThumbnailIsWrittenOnlyByTheSaveAfterMakeThumbnail) {
  Run("Config.SaveWidth = 100.9 Config.SaveHeight = 75");
  S().MakeThumbnail();
  ASSERT_EQ(m_Env.m_Host.thumbnails, (std::vector<std::pair<int, int>>{{100, 75}}));
  EXPECT_TRUE(S().HasPendingThumbnail());
  S().Save("game3");
  EXPECT_EQ(CSaveGameEnv::ReadFile(m_Env.Saves() + "game3.bmp"), m_Env.m_Host.picture);
  EXPECT_FALSE(S().HasPendingThumbnail());
  std::filesystem::remove(m_Env.Saves() + "game3.bmp");
  S().Save("game3");
  EXPECT_FALSE(std::filesystem::exists(m_Env.Saves() + "game3.bmp"));

  Run("Config.SaveWidth = -5");
  EXPECT_THROW(S().MakeThumbnail(), CGameException);
  EXPECT_FALSE(S().HasPendingThumbnail());
}

TEST_F(CSerializatorTest, BattleInProgressIsResumedByTheLoadAndClearedBySaving) {
  Run("Actions.calls = {} Actions.DoAction = function(self, ...) table.insert(self.calls, {self == Actions, ...}) end");
  Run("Serialize.fightWithArmy = {armyName = 'Orcs', selfHero = 1} Serialize.ArmyWhoAttackName = 'Orcs'");
  S().Save("game00");
  EXPECT_EQ(Eval("type(Serialize.fightWithArmy)"), "nil");
  S().Load("game00");
  EXPECT_EQ(Eval("#Actions.calls"), "1");
  EXPECT_EQ(Eval("table.concat({tostring(Actions.calls[1][1]), unpack(Actions.calls[1], 2, 3)}, ',')"),
            "true,Fight With Army,Orcs");
  EXPECT_EQ(Eval("tostring(Actions.calls[1][4]) .. tostring(Actions.calls[1][5])"), "truetrue");
  EXPECT_EQ(Eval("type(Serialize.fightWithArmy)"), "nil");
  EXPECT_EQ(m_Env.m_Host.attackers, (std::vector<std::string>{"Orcs"}));

  Run("Actions.selfHero = true Serialize.ArmyWhoAttackName = nil");
  S().Save("game0");
  S().Load("game0");
  EXPECT_EQ(Eval("#Actions.calls"), "1");
  EXPECT_EQ(Eval("tostring(Actions.selfHero)"), "false");
  EXPECT_EQ(m_Env.m_Host.attackers.back(), "");
}

TEST_F(CSerializatorTest, ObjectsSaveAndLoadInOrderAfterTheScripts) {
  std::vector<std::string> log;
  CRecordingObject hero(log, "hero"), clock(log, "clock");
  Run("SerializeTables.Save = function(self, s) table.insert(order, 'scripts save') s.quest = 4 s.curContinent = 0 end "
      "SerializeTables.Load = function(self, s) table.insert(order, 'scripts load ' .. s.quest) end order = {}");
  S().Save("game1");
  Run("Serialize = {}");
  S().Load("game1");
  EXPECT_EQ(log, (std::vector<std::string>{"save hero", "save clock", "load hero=hero", "load clock=clock"}));
  EXPECT_EQ(Eval("table.concat(order, ';')"), "scripts save;scripts load 4");
  // After a continent change the carried-over table is restored the same way.
  const int clears = m_Env.m_Host.clears;
  S().LoadPending();
  EXPECT_EQ(log.back(), "load clock=clock");
  EXPECT_EQ(log.size(), 6u);
  EXPECT_EQ(Eval("order[3]"), "scripts load 4");
  EXPECT_EQ(m_Env.m_Host.clears, clears + 1);
}

TEST_F(CSerializatorTest, LoadOfAnotherContinentHandsOverToTheEngine) {
  Run("Serialize.curContinent = 2 SerializeTables.Load = function() loaded = true end");
  S().Save("game5");
  Run("NeedChangeContinent = function() return Serialize.curContinent ~= 0 end");
  S().Load("game5");
  EXPECT_EQ(m_Env.m_Host.continentChanges, (std::vector<std::pair<int, std::string>>{{2, "game5"}}));
  EXPECT_EQ(Eval("tostring(loaded)"), "nil");
  // A missing save only clears the messages.
  const int clears = m_Env.m_Host.clears;
  S().Load("nothing");
  EXPECT_EQ(m_Env.m_Host.clears, clears + 1);
}

TEST_F(CSerializatorTest, NamesOutsideLettersDigitsUnderscoreAndDashAreRefused) {
  const std::vector<std::string> names = {"",      "../game", "a.b", "a b", "x/y", "Saves\\x", "g\xC3\xA9",
                                           std::string(65, 'a'), std::string("a\0b", 3)};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    try {
      S().Save(name);
      ADD_FAILURE() << "saved";
    } catch (const CGameException& e) {
      EXPECT_NE(std::string(e).find("'" + name + "'"), std::string::npos) << std::string(e);
    }
    EXPECT_THROW(S().Load(name), CGameException);
  }
  EXPECT_FALSE(std::filesystem::exists(m_Env.Saves()) && !std::filesystem::is_empty(m_Env.Saves()));
  for (const char* name : {"game0", "g_log", "A-z_9"}) EXPECT_NO_THROW(S().Save(name)) << name;
  // From Lua the refusal is a script error.
  EXPECT_EQ(Eval("select(2, pcall(Serializator.Save, Serializator, '../x')):find(\"'../x'\", 1, true) ~= nil"),
            "true");
}

TEST_F(CSerializatorTest, LuaObjectHasItsMethodsNameAndSelfCheck) {
  EXPECT_EQ(Eval("tostring(Serializator):match('^Serializator %(.+%)$') ~= nil"), "true");
  EXPECT_EQ(Eval("Serializator == Serializator"), "true");
  EXPECT_NE(Eval("select(2, pcall(Serializator.Save, nil, 'x'))")
                .find("В функцию [Serializator::Save] передали self == 0"),
            std::string::npos);
  EXPECT_NE(Eval("select(2, pcall(Serializator.Load, {}, 'x'))")
                .find("В функцию [Serializator::Load] передали self == 0"),
            std::string::npos);
  Run("Serialize.v = 42 Serializator:Save('game9') Serialize = {} Serializator:Load('game9')");
  EXPECT_EQ(Eval("Serialize.v"), "42");
}

TEST_F(CSerializatorTest, FailedSaveLeavesThePreviousSaveWholeAndTheGameGoingOn) {
  Run("Serialize.v = 1");
  S().Save("game2");
  const std::string before = CSaveGameEnv::ReadFile(m_Env.Saves() + "game2.sav");
  const char* const breakers[] = {
      "Serialize.f = print",                                      // a value without text
      "Serialize.loop = Serialize",                               // a cycle
      "utils.SaveToFileTable = function(t, path) Serializator:WriteText(path, 'Serialize = {') end",
      "utils.SaveToFileTable = function(t, path) Serializator:WriteText(path, 'os.exit(3)') end",
  };
  for (const char* breaker : breakers) {
    SCOPED_TRACE(breaker);
    Run("saved = Serialize saveToFile = utils.SaveToFileTable");
    Run(breaker);
    try {
      S().Save("game2");
      ADD_FAILURE() << "saved";
    } catch (const CGameException& e) {
      EXPECT_NE(std::string(e).find("'game2'"), std::string::npos) << std::string(e);
    }
    EXPECT_EQ(CSaveGameEnv::ReadFile(m_Env.Saves() + "game2.sav"), before);
    EXPECT_FALSE(std::filesystem::exists(m_Env.Saves() + "game2.sav.tmp"));
    Run("Serialize = saved Serialize.f = nil Serialize.loop = nil utils.SaveToFileTable = saveToFile");
  }
  Run("Serialize = {}");
  S().Load("game2");
  EXPECT_EQ(Eval("Serialize.v"), "1");
}

// A game too large to load back is not saved: the player is told, the previous save stays.
TEST_F(CSerializatorTest, SaveTooLargeToLoadIsRefusedWithAMessage) {
  Run("Serialize.v = 1");
  S().Save("game1");
  const std::string before = CSaveGameEnv::ReadFile(m_Env.Saves() + "game1.sav");
  Run("GUIScene = {} said = {} Message = {new = function(self, text) table.insert(said, text) end} "
      "DoFile('gui/SaveLoad')");
  Run("Serialize.big = ('x'):rep(65 * 2^20) GUIScene.Save:AddTriggerMessage('game1') Serialize.big = nil");
  EXPECT_EQ(Eval("table.concat(said, ';')"), "The game could not be saved");
  EXPECT_EQ(CSaveGameEnv::ReadFile(m_Env.Saves() + "game1.sav"), before);
  EXPECT_FALSE(std::filesystem::exists(m_Env.Saves() + "game1.sav.tmp"));
  Run("Serialize.v = 2 GUIScene.Save:AddTriggerMessage('game1') Serialize = {}");
  EXPECT_EQ(Eval("said[2]"), "Game saved");
  S().Load("game1");
  EXPECT_EQ(Eval("Serialize.v"), "2");
}

// Files that are not whole saves of this game: each is refused with an error naming it, and
// the running game keeps its Serialize table.
TEST_F(CSerializatorTest, EmptyTruncatedAndForeignFilesAreRefused) {
  Run(GAME_STATE);
  S().Save("good");
  const std::string good = CSaveGameEnv::ReadFile(m_Env.Saves() + "good.sav");
  std::string host;
  std::string error;
  ASSERT_TRUE(nScript::SaveChunkToHostChunk(good, &host, &error)) << error;

  std::vector<std::pair<std::string, std::string>> files = {
      {"empty", ""},
      {"header", good.substr(0, 12)},
      {"text", "Serialize = {}\n"},
      {"thislayout", host},  // this build's own layout, not the saved-game one
      {"trailing", good + "x"},
      {"picture", "\xFF\xD8\xFF\xE0 JFIF"},
  };
  for (std::size_t cut : {13u, 20u, 40u}) files.emplace_back("cut" + std::to_string(cut), good.substr(0, cut));
  files.emplace_back("cutlast", good.substr(0, good.size() - 1));

  Run("before = Serialize");
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    CSaveGameEnv::WriteFile(m_Env.Saves() + name + ".sav", bytes);
    try {
      S().Load(name);
      ADD_FAILURE() << "loaded";
    } catch (const CGameException& e) {
      EXPECT_NE(std::string(e).find(m_Env.Saves() + name + ".sav"), std::string::npos) << std::string(e);
    }
    EXPECT_EQ(Eval("rawequal(Serialize, before)"), "true");
  }
  S().Load("good");
  EXPECT_EQ(Eval("sameTable(Serialize, before)"), "true");
}

// Saves whose code would reach past the table they build: compiled from hostile text and
// put into the saved-game layout by hand, as a crafted file would be.
TEST_F(CSerializatorTest, CraftedSaveCannotReachTheProgramOrTheGlobals) {
  const char* const hostile[] = {
      "Serialize = {exit = os.exit, open = io.open, load = loadstring}",
      "os.exit(3)",
      "Serialize = {} loadstring('pwned = true')()",
      "Serialize = setmetatable({}, {__index = _G})",
      "local f = function() end Serialize = {f = f}",
      "for i = 1, 10 do end Serialize = {}",
      "Serialize = {x = ('a'):rep(10)}",
  };
  Run("before = Serialize");
  for (const char* text : hostile) {
    SCOPED_TRACE(text);
    const std::string source = m_Env.Saves() + "hostile.lua";
    std::filesystem::create_directories(m_Env.Saves());
    CSaveGameEnv::WriteFile(source, text);
    std::string output = m_Env.Saves() + "hostile.out";
    std::string args[] = {"luac", "-o", output, source};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), nullptr};
    ASSERT_EQ(nScript::LuacMain(4, argv), 0);
    nScript::ST_CHUNK_FUNCTION main;
    std::string error, chunk;
    ASSERT_TRUE(nScript::ReadChunk(nScript::LuacCapturedBytes(), nScript::HostChunkLayout(), &main, &error));
    ASSERT_TRUE(nScript::WriteChunk(main, nScript::SAVE_CHUNK_LAYOUT, &chunk, &error));
    CSaveGameEnv::WriteFile(m_Env.Saves() + "crafted.sav", chunk);
    EXPECT_THROW(S().Load("crafted"), CGameException);
    EXPECT_EQ(Eval("rawequal(Serialize, before)"), "true");
  }
  // Globals the code is allowed to set land in the save's own environment, not the game's.
  const std::string source = m_Env.Saves() + "globals.lua";
  CSaveGameEnv::WriteFile(source, "pwned = true os = 1 Serialize = {v = 1, curContinent = 0}");
  std::string args[] = {"luac", "-o", m_Env.Saves() + "globals.out", source};
  char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), nullptr};
  ASSERT_EQ(nScript::LuacMain(4, argv), 0);
  std::string chunk, error;
  ASSERT_TRUE(nScript::HostChunkToSaveChunk(nScript::LuacCapturedBytes(), &chunk, &error)) << error;
  CSaveGameEnv::WriteFile(m_Env.Saves() + "globals.sav", chunk);
  S().Load("globals");
  EXPECT_EQ(Eval("Serialize.v"), "1");
  EXPECT_EQ(Eval("tostring(pwned) .. type(os)"), "niltable");
}

namespace {

// Refuses a table whose "hero" is not "ok", as the hero refuses a damaged HeroPos.
class CCheckedObject : public Serializable {
 public:
  void Save(nScript::Table& target) override { target.SetString("hero", "ok"); }
  void Check(nScript::Table& source) override {
    if (source.GetType("hero") != LUA_TSTRING || source.GetString("hero") != "ok") THROW_GAME_EXCEPTION("bad hero");
  }
  void Load(nScript::Table& source) override {
    Check(source);
    ++m_nLoads;
  }
  int m_nLoads = 0;
};

}  // namespace

// A save refused by any of its parts, on this continent or another, changes nothing of the
// running game: not the objects, not the scripts' parts restored before the refusing one,
// not the table Serialize, and the world is not handed over to another continent.
TEST_F(CSerializatorTest, RefusedSaveLeavesTheGameAsItWas) {
  CCheckedObject hero;
  Run("DoFile('Journal') quest = 'saved' Journal:Add('met', 'I met the captain.')");
  Run("QuestLog = {Save = function(s) s.Quest = quest end, Load = function(s) quest = s.Quest end} "
      "saveParts = SerializeTables.Save "
      "SerializeTables.Save = function(self, s) saveParts(self, s) s.curContinent = 0 damage(s) end");
  struct Case {
    const char* name;
    const char* damage;
    bool otherContinent;
  };
  const Case cases[] = {
      {"hero", "s.hero = 'broken'", false},
      {"journal", "s.Journal = {'a note', {}}", false},
      {"journal kind", "s.Journal = 5", false},
      {"continent word", "s.curContinent = 'far'", true},
      {"continent nan", "s.curContinent = 0/0", true},
      {"continent huge", "s.curContinent = 1e12", true},
      {"far hero", "s.curContinent = 2 s.hero = 'broken'", true},
      {"far journal", "s.curContinent = 2 s.Journal = {[0.5] = true}", true},
      {"continent without files", "s.curContinent = 7", true},
      {"continent below the first", "s.curContinent = -1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run(std::string("quest = 'saved' damage = function(s) ") + c.damage + " end");
    S().Save("bad");
    Run(std::string("NeedChangeContinent = function() return ") + (c.otherContinent ? "true" : "false") + " end");
    Run("quest = 'running' running = {v = 1} Serialize = running notes = Journal.Entries");
    try {
      S().Load("bad");
      ADD_FAILURE() << "loaded";
    } catch (const CGameException& e) {
      EXPECT_NE(std::string(e).find(m_Env.Saves() + "bad.sav"), std::string::npos) << std::string(e);
      // A continent that cannot be changed to is named as the field that refuses the save.
      if (std::string(c.name).rfind("continent", 0) == 0) {
        EXPECT_NE(std::string(e).find("curContinent"), std::string::npos) << std::string(e);
      }
    }
    EXPECT_EQ(Eval("quest"), "running");
    EXPECT_EQ(Eval("rawequal(Journal.Entries, notes)"), "true");
    EXPECT_EQ(Eval("rawequal(Serialize, running)"), "true");
    EXPECT_EQ(hero.m_nLoads, 0);
    EXPECT_TRUE(m_Env.m_Host.continentChanges.empty());
  }
  // The same save whole loads here, or hands over to its continent.
  Run("quest = 'saved' damage = function(s) end NeedChangeContinent = function() return false end");
  S().Save("good");
  Run("quest = 'running'");
  S().Load("good");
  EXPECT_EQ(Eval("quest"), "saved");
  EXPECT_EQ(hero.m_nLoads, 1);
  Run("damage = function(s) s.curContinent = 2 end NeedChangeContinent = function() return true end");
  S().Save("far");
  S().Load("far");
  EXPECT_EQ(m_Env.m_Host.continentChanges, (std::vector<std::pair<int, std::string>>{{2, "far"}}));
}
