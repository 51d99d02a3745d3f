// The demo content's side of the world editor, run in a bare script state: the deep copy the
// editor clones entries with, the removal of a deleted object's entry from the town data,
// the army tables and markers of WorldArmy.lua, the editor's configuration of the world map
// and its keys. Scripts are the content's own files; DoFile reads them from content/.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/Input.h"
#include "script/VM.h"
#include "tests/support/ContentFile.h"

namespace {

class EditorContent : public ::testing::Test {
 protected:
  EditorContent() : m_pVM(new nScript::VM) {
    // DoFile of the content scripts, from the source tree.
    lua_State* L = m_pVM->m_pState;
    lua_newtable(L);
    for (const char* name : {"utils", "WorldArmy", "Continent1ArmyPos", "worldlevel", "worldlevelEdit", "GizmoRanges",
                             "EditorUtils", "Input", "armys", "Continent1Armies", "Continent1Npcs", "Continent1Saos",
                             "NPC", "SAO"}) {
      const std::string text = ContentFile(std::string(name) + ".lua");
      EXPECT_FALSE(text.empty()) << name;
      lua_pushlstring(L, text.data(), text.size());
      lua_setfield(L, -2, name);
    }
    lua_setglobal(L, "__content");
    Run("DoFile = function(name) assert(loadstring(assert(__content[name], name), name))() end");
  }
  ~EditorContent() override { delete m_pVM; }

  void Run(const std::string& chunk) const {
    m_pVM->DoString(chunk.c_str());
    lua_settop(m_pVM->m_pState, 0);
  }
  // The first result of the expression through tostring; an error as "error: " and its message.
  std::string Eval(const std::string& expression) const {
    lua_State* L = m_pVM->m_pState;
    m_pVM->DoString(("local ok, v = pcall(function() return " + expression +
                     " end) if ok then return tostring(v) end return 'error: ' .. tostring(v)")
                        .c_str());
    const char* text = lua_tostring(L, -1);
    const std::string result = text != nullptr ? text : luaL_typename(L, -1);
    lua_settop(L, 0);
    return result;
  }

  nScript::VM* m_pVM;
};

TEST_F(EditorContent, CloneCopiesEveryLevelAndSharesNothing) {
  Run("DoFile('utils') src = {1, {2, {a = 'x', [true] = 3.5}}, n = {}} shared = {7} src.s1, src.s2 = shared, shared "
      "dst = clone(src)");
  EXPECT_EQ(Eval("dst ~= src and dst[2] ~= src[2] and dst[2][2] ~= src[2][2] and dst.n ~= src.n"), "true");
  EXPECT_EQ(Eval("dst[1] + dst[2][1] + dst[2][2][true]"), "6.5");
  EXPECT_EQ(Eval("dst[2][2].a"), "x");
  // A table met twice (not a cycle) is copied twice.
  EXPECT_EQ(Eval("dst.s1[1] == 7 and dst.s2[1] == 7 and dst.s1 ~= shared"), "true");
  Run("dst[2][2].a = 'y'");
  EXPECT_EQ(Eval("src[2][2].a"), "x");
  EXPECT_EQ(Eval("clone(5)"), "5");
  EXPECT_EQ(Eval("clone('text')"), "text");
}

TEST_F(EditorContent, CloneRefusesWhatHasNoCopyNamingThePlace) {
  Run("DoFile('utils')");
  const struct {
    const char* setup;
    const char* error;
  } cases[] = {
      {"v = {1, {function() end}}", "clone: a function cannot be copied (at [2][1])"},
      {"v = {Pos = {1, 2, coroutine.create(function() end)}}", "clone: a thread cannot be copied (at [Pos][3])"},
      {"v = {io.stdout}", "clone: a userdata cannot be copied (at [1])"},
      {"v = {1} v[2] = {v}", "clone: the table refers to itself at [2][1]"},
      {"v = {} v.self = v", "clone: the table refers to itself at [self]"},
      {"v = print", "clone: a function cannot be copied (at its top)"},
      {"v = {[{}] = 1, [print] = 2}", "clone: a function cannot be copied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setup);
    Run(c.setup);
    const std::string result = Eval("clone(v)");
    EXPECT_EQ(result.rfind("error: ", 0), 0u) << result;
    EXPECT_NE(result.find(c.error), std::string::npos) << result;
  }
}

TEST_F(EditorContent, FindObjectAndClearTakesTheEntryOutOfTheTownData) {
  Run(R"(DoFile('utils')
    a, b, c = {'Brenna'}, {'Miller'}, {'Fir1'}
    house = {Npcs = {a, b}, Trees = {c}}
    Town = {Town1 = {Houses = {House1 = house, House2 = {}}}, Town2 = {Houses = {}}})");
  // A list entry: the list closes up.
  EXPECT_EQ(Eval("utils.FindObjectAndClear(a)"), "true");
  EXPECT_EQ(Eval("#house.Npcs == 1 and house.Npcs[1] == b"), "true");
  EXPECT_EQ(Eval("utils.FindObjectAndClear(c) and #house.Trees"), "0");
  // A house, then a town.
  EXPECT_EQ(Eval("utils.FindObjectAndClear(house)"), "true");
  EXPECT_EQ(Eval("Town.Town1.Houses.House1 == nil and Town.Town1.Houses.House2 ~= nil"), "true");
  EXPECT_EQ(Eval("utils.FindObjectAndClear(Town.Town2)"), "true");
  EXPECT_EQ(Eval("Town.Town2 == nil and Town.Town1 ~= nil"), "true");
  // Not there any more, or never there: nothing changes.
  EXPECT_EQ(Eval("utils.FindObjectAndClear(a)"), "false");
  EXPECT_EQ(Eval("utils.FindObjectAndClear({'Brenna'})"), "false");
}

TEST_F(EditorContent, FindObjectAndClearSurvivesMistypedTownData) {
  Run("DoFile('utils') entry = {'x'}");
  const char* towns[] = {
      "Town = nil",
      "Town = 5",
      "Town = {T = 5, U = {Houses = 'none'}}",
      "Town = {T = {Houses = {H = 7, I = {Objs = 'x', Npcs = {1, 'two', {}}}}}}",
      "Town = {T = {Houses = {H = {Trees = {[1] = {}, [3] = {}}}}}}",
  };
  for (const char* town : towns) {
    SCOPED_TRACE(town);
    Run(town);
    EXPECT_EQ(Eval("utils.FindObjectAndClear(entry)"), "false");
    EXPECT_EQ(Eval("utils.FindObjectAndClear(5)"), "false");
    EXPECT_EQ(Eval("utils.FindObjectAndClear(nil)"), "false");
  }
}

// WorldArmy.lua with the editor on: markers through a stand-in of the program's class.
class EditorArmies : public EditorContent {
 protected:
  EditorArmies() {
    Run(R"(enableEditor = true
      made, deleted = {}, {}
      EditorArmy = {new = function(self, army)
        local marker = {army = army}
        marker.delete = function() deleted[#deleted + 1] = army.Name end
        made[#made + 1] = army.Name
        return marker
      end}
      WorldLevel = {curContinent = 1}
      DoFile('Continent1ArmyPos')
      DoFile('WorldArmy'))");
  }
};

TEST_F(EditorArmies, EveryArmyPositionGetsItsMarkerAndItsTable) {
  EXPECT_EQ(Eval("table.concat(made, ',')"), "ForestWolves,WolfPack");
  EXPECT_EQ(Eval("WorldArmy.armies.WolfPack.Name"), "WolfPack");
  EXPECT_EQ(Eval("WorldArmy.armies.WolfPack.armyPos == ArmyPos.WolfPack"), "true");
  EXPECT_EQ(Eval("WorldArmy.armies.WolfPack.editorArmy.army == WorldArmy.armies.WolfPack"), "true");
  // No enemy figures were placed (there is no EnemyArmy here: PlaceArmy would have failed).
  EXPECT_EQ(Eval("next(WorldArmies) == nil"), "true");
}

TEST_F(EditorArmies, MovesAndRadiusReachArmyPosWhicheverWayTheyAreCalled) {
  Run("a = WorldArmy.armies.WolfPack a.SetPos(12.5, -3) a.SetRadius(60)");
  EXPECT_EQ(Eval("ArmyPos.WolfPack.x .. ' ' .. ArmyPos.WolfPack.z .. ' ' .. ArmyPos.WolfPack.radius"), "12.5 -3 60");
  Run("a:SetPos(1, 2) a:SetRadius(7)");
  EXPECT_EQ(Eval("ArmyPos.WolfPack.x .. ' ' .. ArmyPos.WolfPack.z .. ' ' .. ArmyPos.WolfPack.radius"), "1 2 7");
  // Values that are not numbers change nothing.
  for (const char* call : {"a.SetPos('x', 5)", "a.SetPos(5)", "a:SetPos({}, nil)", "a.SetRadius('big')", "a:SetRadius()"}) {
    SCOPED_TRACE(call);
    Run(call);
    EXPECT_EQ(Eval("ArmyPos.WolfPack.x .. ' ' .. ArmyPos.WolfPack.z .. ' ' .. ArmyPos.WolfPack.radius"), "1 2 7");
  }
}

TEST_F(EditorArmies, DeleteAndReplaceLetGoOfTheMarker) {
  // The editor takes the entry out of ArmyPos, then calls delete.
  Run("a = WorldArmy.armies.WolfPack ArmyPos.WolfPack = nil a.delete()");
  EXPECT_EQ(Eval("table.concat(deleted, ',')"), "WolfPack");
  EXPECT_EQ(Eval("WorldArmy.armies.WolfPack == nil and a.editorArmy == nil"), "true");
  Run("a.delete()");  // a second delete does nothing more
  EXPECT_EQ(Eval("#deleted"), "1");
  // Placing an army that has a marker makes a new marker in place of the old.
  Run("ArmyPos.ForestWolves = {x = 0, z = 0, radius = 10} b = WorldArmy.new('ForestWolves')");
  EXPECT_EQ(Eval("table.concat(deleted, ',')"), "WolfPack,ForestWolves");
  EXPECT_EQ(Eval("WorldArmy.armies.ForestWolves == b and b.editorArmy ~= nil"), "true");
}

TEST_F(EditorArmies, NewRefusesANameWithoutAPosition) {
  for (const char* setup : {"ArmyPos.Nobody = nil", "ArmyPos.Nobody = 5", "ArmyPos = nil", "ArmyPos = 'x'"}) {
    SCOPED_TRACE(setup);
    Run(setup);
    EXPECT_EQ(Eval("WorldArmy.new('Nobody')"), "nil");
  }
  EXPECT_EQ(Eval("WorldArmy.new(nil)"), "nil");
}

TEST_F(EditorContent, TheDemoIsAGameAndItsEditingConfigurationIsComplete) {
  Run("DoFile('EditorUtils')");
  EXPECT_EQ(Eval("enableEditor"), "false");

  Run("DoFile('worldlevelEdit') DoFile('armys')");
  // The world map as the game has it, without the hero's appearance.
  EXPECT_EQ(Eval("table.concat(WorldLevel.Load, ',')"),
            "sky,sun,clouds,continent,shadows,hero,houses,grass,forest,water,flares,icons,enemies");
  for (const char* colour : {"objectColor", "houseColor", "townColor", "pspColor", "objectSelectColor",
                             "houseSelectColor", "townSelectColor"}) {
    SCOPED_TRACE(colour);
    const std::string c = std::string("Editor.") + colour;
    EXPECT_EQ(Eval("#" + c), "3");
    EXPECT_EQ(Eval("(function(t) for i = 1, 3 do if t[i] ~= math.floor(t[i]) or t[i] < 0 or t[i] > 255 then "
                   "return false end end return true end)(" + c + ")"),
              "true");
  }
  EXPECT_EQ(Eval("type(GizmoRanges.medium)"), "number");
  // Every army marker names an army and stands somewhere.
  EXPECT_EQ(Eval("(function() local n = 0 for name, p in pairs(ArmyPos) do if type(Army[name]) ~= 'table' or "
                 "type(p.x) ~= 'number' or type(p.z) ~= 'number' or not (p.radius > 0) then return name end "
                 "n = n + 1 end return n end)()"),
            "2");
  // The lists the editor's window asks for exist after their continent scripts.
  Run("DoFile('Continent1Armies') DoFile('Continent1Npcs') DoFile('Continent1Saos')");
  EXPECT_EQ(Eval("type(Army.WolfPack) .. type(NPC.Brenna) .. type(SAO.saoTownGate)"), "tabletabletable");
}

TEST_F(EditorContent, TheEditorsKeysAreKnownAndDoNotClashWithTheWorldMap) {
  Run("DoFile('Input')");
  const char* editorKeys[] = {"Input.ToggleDialog", "Input.LookDown",         "Input.Editor.Move",
                              "Input.Editor.Rotation", "Input.Editor.Scale", "Input.Editor.JumpToSelect",
                              "Input.Editor.AlignToContinent", "Input.Editor.axesX", "Input.Editor.axesY",
                              "Input.Editor.axesZ"};
  // The world map's fixed keys, the editor's fixed keys (Escape, Backspace, Z for undo with
  // Ctrl, Delete, J for hiding the boxes), the keys kept free and every other key of Input.
  std::set<unsigned> taken = {CInput::KeyNameToCode("F5"), CInput::KeyNameToCode("F8"), CInput::KeyNameToCode("Esc"),
                              CInput::KeyNameToCode("1"),  CInput::KeyNameToCode("2"),  CInput::KeyNameToCode("3"),
                              CInput::KeyNameToCode("M"),  CInput::KeyNameToCode("B"),  CInput::KeyNameToCode("J"),
                              CInput::KeyNameToCode("U"),  CInput::KeyNameToCode("I"),  CInput::KeyNameToCode("Z"),
                              CInput::KeyNameToCode("Delete"), CInput::KeyNameToCode("Backspace"),
                              // kept free on the world map, and the engine's own
                              CInput::KeyNameToCode("L"), CInput::KeyNameToCode("F1"), CInput::KeyNameToCode("F4"),
                              CInput::KeyNameToCode("PrintScreen"), CInput::KeyNameToCode("Pause")};
  ASSERT_EQ(taken.count(255), 0u) << "a fixed key's name is unknown";
  for (const char* key : {"CameraForward", "CameraBack", "CameraLeft", "CameraRight", "CameraUp", "CameraDown",
                                 "ToCurrentTroop", "CameraToggle", "HeroToCamera", "HeroForward", "HeroBack",
                                 "HeroLeft", "HeroRight", "Wait", "Skip"})
    taken.insert(CInput::KeyNameToCode(Eval(std::string("Input.") + key)));
  for (const char* key : editorKeys) {
    SCOPED_TRACE(key);
    const std::string name = Eval(key);
    const unsigned code = CInput::KeyNameToCode(name);
    EXPECT_NE(code, 255u) << name;
    EXPECT_TRUE(taken.insert(code).second) << name << " is used twice";
  }
}

}  // namespace
