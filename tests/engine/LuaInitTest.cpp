// The script classes the engine registers: which globals appear, in which order, which class
// each one's `new` builds, and the method set of every class, against the table below.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/GlobalCollector.h"
#include "engine/LuaInit.h"
#include "gui/Button.h"
#include "gui/ButtonAlpha.h"
#include "gui/ButtonContour.h"
#include "gui/GUIElement.h"
#include "gui/GUIScene.h"
#include "gui/Image.h"
#include "gui/ItemIcon.h"
#include "gui/Message.h"
#include "gui/Rect.h"
#include "gui/Text.h"
#include "gui/ToolTip.h"
#include "gui/TroopIcon.h"
#include "gui/UnitIcon.h"
#include "gui/Viewport.h"
#include "mesh/LuaParticleSystem.h"
#include "mesh/ParticleSystemMesh.h"
#include "render/LuaRenderObject.h"
#include "screens/ChooseHeroRotator.h"
#include "screens/MainMenuScene.h"
#include "script/LuaClass.h"
#include "script/LuaClassBase.h"
#include "sound/MusicManager.h"
#include "sound/UnitSoundManager.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticLevel.h"
#include "tactic/TacticCreature.h"
#include "tests/script/ScriptTestEnv.h"
#include "editor/EditorArmy.h"
#include "world/AttackSphere.h"
#include "world/EnemyArmy.h"
#include "world/LuaTrigger.h"
#include "world/NPCList.h"
#include "world/Npc.h"
#include "world/WorldLevel.h"
#include "world/WorldUnit.h"

namespace {

using Names = std::vector<std::string>;

// The method sets that several classes share.
const Names kElement = {"Show", "Hide", "Type", "Width", "Height", "SetEvent", "Disable", "Enable", "SetToolTip",
                        "SubscribeOnDoubleClick", "SetCursorStateOnEnter", "DisableRepeatClick"};
// Image's row joins this to kElement. The two share no name, so 12 + 6 gives the 18 stated there.
const Names kImage = {"SetImage", "SetEffect", "SetPos", "SetPosX", "SetPosY", "SetScl"};
// Width and Height are in kElement as well, so a row that joins both sets has 12 + 14 - 2 = 24
// distinct names, as for Text and ToolTip.
const Names kText = {"SetText", "GetText", "SetColorTex", "SetPos", "GetPos", "SetTrnsp", "Widthing", "SetStriked",
                     "Width", "Height", "AnimCredits", "NeedAnimCredits", "AnimNext", "NeedGlowOnEnter"};
// SetEvent repeats a name of kElement: 12 + 6 + 8 - 1 gives the 25 of UnitIcon. TroopIcon adds
// twelve more with SetTroop among them again, hence 25 + 12 - 1 = 36.
const Names kUnitIcon = {"Select", "Deselect", "Selected", "GetUnit", "SetUnit", "SetEvent", "GetTroop", "SetTroop"};
// Used without kElement, so the scene rows count 6.
const Names kScene = {"OnOk", "OnCancel", "SetPos", "ChooseScene", "SaveBackBuffer", "SetNeedUpdate"};

// One expected registration. The test holds it against the Lua state in three ways: the name
// against the order of new globals, the metatable against the method names, and the constructor
// against the global's `new`.
struct ST_CLASS_ROW {
  // Not unique: three rows are called GUISceneClass. A class is therefore looked up by its
  // metatable key, and the name serves only for the global.
  const char* name;
  const void* metatableKey;  // null: the class is not part of this build yet
  lua_CFunction make;        // what the global's `new` calls
  Names methods;             // the sets and own methods, without delete
  // Written by hand, not computed from the lists, so a name added to or dropped from a shared set
  // shows up as a mismatch in each row that uses the set.
  std::size_t count;         // distinct method names, without delete
};

template <class T>
ST_CLASS_ROW Row(const char* name, std::initializer_list<Names> sets, std::size_t count) {
  Names methods;
  // Duplicates stay in here: TroopIcon collects 12 + 6 + 8 + 12 = 38 entries, and the test's
  // std::set brings them down to 36.
  for (const Names& set : sets) methods.insert(methods.end(), set.begin(), set.end());
  // Key and constructor are taken from the same T, so a row cannot mix two classes. The wrapper's
  // address is what the test later compares with the function stored in Lua.
  return {name, CLuaClass<T>::MetatableKey(), &CLuaGuard::Call<CLuaClass<T>::New>, methods, count};
}

// A row whose class waits for the world map, the battle or the editor.
[[maybe_unused]] ST_CLASS_ROW Later(const char* name) { return {name, nullptr, nullptr, {}, 0}; }

// Every class, in registration order.
std::vector<ST_CLASS_ROW> Catalogue() {
  using namespace nGUI;
  // The order of the rows is part of the expectation: a new class goes where RegisterAll registers
  // it. When a name repeats, its first row fixes the place in the order and its last row the
  // constructor.
  return {
      Row<CParticleSystemMesh>("ParticleSystemMesh",
                               {{"Start", "Update", "SetPos", "AddPos", "GetPos", "Delete", "GetNumAlive", "Started",
                                 "SetTimeToUpdate", "SetAnimRange", "StartAnim", "StopAnim", "AnimStarted", "Stop",
                                 "Starting", "Stopping", "Hide", "Show", "AddRot"}},
                               19),
      Row<iGUIElement>("GUIElement", {kElement}, 12),
      Row<Image>("Image", {kElement, kImage}, 18),
      Row<ButtonContour>("ButtonContour", {kElement, kImage}, 18),
      Row<Text>("Text", {kElement, kText}, 24),
      Row<ButtonAlpha>("ButtonAlpha", {kElement, kImage}, 18),
      Row<Viewport>("Viewport", {kElement, {"SetUnit", "SetCameraInfo"}}, 14),
      Row<Rect>("Rect", {kElement}, 12),
      Row<CLuaParticleSystem>("ParticleSystem",
                              {{"LoadFromFile", "Start", "Stop", "Update", "SetPos", "AddPos", "GetPos", "Delete",
                                "GetNumAlive", "Started", "SetTimeToUpdate"}},
                              11),
      Row<CLuaRenderObject>("RenderObject", {{"Delete", "Table", "Init"}}, 3),
      Row<ChooseHeroRotator>("ChooseHeroRotator",
                             {kElement, {"GetChoosed", "ChooseRight", "ChooseLeft", "SubscribeOnEndRotate"}}, 16),
      Row<GUIScene>("GUISceneClass", {kScene}, 6),
      Row<UnitIcon>("UnitIcon", {kElement, kImage, kUnitIcon}, 25),
      Row<TroopIcon>("TroopIcon",
                     {kElement, kImage, kUnitIcon,
                      {"AddUnits", "SubUnits", "Apply", "Cancel", "Changed", "Filled", "Empty", "Clear", "SetTroop",
                       "GetQn", "IsHeroIcon", "Liter"}},
                     36),
      Row<Button>("Button", {kElement, kImage, {"Conture", "Unconture", "NeedDownOnClick", "Contured"}}, 22),
      Row<CMainMenuScene>("MainMenuSceneClass", {kScene}, 6),
      Row<CWorldUnit>("WorldUnit",
                      {{"LoadAnim", "PlayAnim", "PreAttackWait", "GetCurAnimName", "SetPos", "GetPos", "SetSmoothRotY",
                        "AddSmoothRotY", "SetRotY", "AddRotY", "MoveToPoint", "MoveToEndPoint", "IsStateUndefine",
                        "Distance", "MoveToObject", "MoveForward", "GetAngleBetween", "Wait", "GetWidth", "GetDepth",
                        "AttackHero", "AddAnim", "Dead", "UnDead", "SetStandart", "Disable", "Enable",
                        "SetStateUndefine", "AddToSound", "DelFromSound"}},
                      30),
      Row<ItemIcon>("ItemIcon", {kElement, kImage, {"InvType", "GetItem", "SetItem", "Select", "Deselect"}}, 23),
      Row<LuaTrigger>("LuaTrigger", {}, 0),
      Row<AttackSphere>("AttackSphere", {{"SetPosRadius", "SetColor", "Show", "Hide"}}, 4),
      Row<EditorArmy>("EditorArmy", {}, 0),
      Row<CNpc>("CNpc",
                {{"Enable", "Disable", "SetPos", "GetPos", "SetRotY", "GetRotY", "Action", "Talk", "Enabled",
                  "CheckActive"}},
                10),
      Row<CMessage>("Message", {}, 0),
      Row<CTacticLevel>("GUISceneClass",
                        {{"VictoryCurrentBattle", "WaitMove", "NextTroop", "ClearInput", "OnOpenSpellBook",
                          "OnOpenGameMenu", "GetDeadTroops", "SetCurrent", "RessurectTroop"}},
                        9),
      Row<CWorldLevel>("GUISceneClassWorld",
                       {{"OnOpenSpellBook", "OnNotes", "OnArmyIcon", "OnInventoryIcon", "OnMapIcon"}}, 5),
      Row<NPCList>("NPCList",
                   {{"Enable", "Disable", "Active", "Inactive", "SetPos", "GetPos", "SetRotY", "GetRotY", "Action",
                     "Talk", "Enabled", "Actived"}},
                   12),
      Row<CTacticCreature>("TacticCreature",
                           {{"AddHealth", "SubHealth", "GetPos", "SubscribeDefense", "UnsubscribeDefense", "GetHeight",
                             "GetWidth", "PlayDefense", "SetSubHealth", "BattleInfo", "GetCritKeyCast", "DropDownSpell",
                             "AfterChangeSpeed", "AfterChangeRange", "SetHealthBar"}},
                           15),
      Row<ToolTip>("ToolTip", {kElement, kText}, 24),
      Row<NSound::MusicManager>("MusicManager",
                                {{"SetState", "SetVolume", "GetVolume", "SetNumFramesForFade", "Update"}}, 5),
      Row<NSound::UnitSoundManager>("UnitSoundManager", {{"SetVolume", "GetVolume", "PlayVolumeMusic"}}, 3),
      Row<CTacticAI>("GUISceneClass",
                     {{"LifeTroop", "CalcWD", "CalcWRD", "GetBP", "IsEnemy", "IsHeroTroop", "QnLive", "SpellCasted",
                       "CastCurSpell", "FactHealth", "WillMove", "IsNotMaxHealth", "HaveDeadUnits", "NameTroop"}},
                     14),  // the turn engine
      Row<EnemyArmy>("EnemyArmy",
                     {{"AddUnit", "DelUnit", "SetPos", "SetRadius", "Disable", "Enable", "SetAgressive"}}, 7),
  };
}

// Every new global's name, in the order of their first assignment, lands in the list
// "assigned" (kept out of the globals themselves).
constexpr const char* kRecordGlobals = R"(
  local assigned = {}
  __assigned = assigned
  setmetatable(_G, {__newindex = function(t, k, v)
    assigned[#assigned + 1] = k
    rawset(t, k, v)
  end})
)";

// Needs kRecordGlobals to have run in this state. Lua calls __newindex only for absent keys, so a
// global assigned twice is listed once, and globals that existed before the recorder are not
// listed.
Names Recorded(lua_State* L) {
  Names names;
  lua_getglobal(L, "__assigned");
  // Lua lists start at 1. Each pass pops what it pushed, so the list is back at index -1 when the
  // length is read again.
  for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
    lua_rawgeti(L, -1, i);
    names.emplace_back(lua_tostring(L, -1));
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return names;
}

// The names of the method table of the class's metatable, sorted.
Names MethodNames(lua_State* L, const void* metatableKey) {
  Names names;
  CLuaClassBase::PushMetatable(L, metatableKey);
  // A class without a metatable gives an empty list with the stack balanced. The comparison then
  // fails, since the expected list always holds at least "delete".
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return names;
  }
  lua_getfield(L, -1, "__index");
  // lua_next needs the previous key on top, so the step pops only the value. At the end lua_next
  // has removed the last key itself, which leaves two tables for the final pop.
  for (lua_pushnil(L); lua_next(L, -2) != 0; lua_pop(L, 1)) {
    if (lua_isfunction(L, -1)) names.emplace_back(lua_tostring(L, -2));
  }
  lua_pop(L, 2);
  // lua_next walks a table in no set order, so both sides of the comparison are sorted.
  std::sort(names.begin(), names.end());
  return names;
}

class LuaInitTest : public ::testing::Test {
 protected:
  // Runs before the fixture's members are destroyed, so the collector goes while the script
  // environment still exists.
  void TearDown() override { KillSingleton<CGlobalCollector>(); }

  CScriptEnv m_Env;
  // The script stores false, not nil, if it runs before the classes exist. MainInitRan would then
  // still be recorded, and only the check of its value would tell.
  CScriptArchive m_Archive{{{"maininit.lua", "MainInitRan = (GUIElement ~= nil and ToolTip ~= nil)"}}};
};

}  // namespace

TEST_F(LuaInitTest, RegistersEveryClassInOrderWithItsMethodSetsThenRunsMainInit) {
  lua_State* L = m_Env.L();
  // Has to come before RegisterAll, because the recorder sees only assignments made after it is
  // installed.
  m_Env.Run(kRecordGlobals);
  CLuaInit init;
  EXPECT_TRUE(init.IsPending());
  init.RegisterAll();
  EXPECT_FALSE(init.IsPending());

  // The table objects, the classes of this build in the catalogue's order, then "MainInit",
  // which finds the classes there.
  const std::vector<ST_CLASS_ROW> catalogue = Catalogue();
  // These four come before the first catalogue class. They have no rows, so only their names and
  // places are checked.
  Names expected = {"String", "LuaWrapper", "CWorldHero", "CBorder"};
  for (const ST_CLASS_ROW& row : catalogue) {
    // The recorder lists a repeated name once, at its first assignment. The CTacticLevel and
    // CTacticAI rows therefore add nothing after GUIScene has placed GUISceneClass.
    if (row.metatableKey != nullptr && std::find(expected.begin(), expected.end(), row.name) == expected.end())
      expected.emplace_back(row.name);
  }
  expected.emplace_back("MainInitRan");
  // The whole lists are compared, so an extra global fails the test just as a missing or misplaced
  // one does.
  EXPECT_EQ(Recorded(L), expected);
  EXPECT_EQ(m_Env.Eval("tostring(MainInitRan)"), "true");

  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    const ST_CLASS_ROW& row = catalogue[i];
    SCOPED_TRACE(row.name);
    if (row.metatableKey == nullptr) continue;
    const std::set<std::string> distinct(row.methods.begin(), row.methods.end());
    EXPECT_EQ(distinct.size(), row.count);
    Names methods(distinct.begin(), distinct.end());
    // Left out of the rows because every class is expected to have it. LuaTrigger, with an empty
    // set, must show exactly this one name.
    methods.emplace_back("delete");
    std::sort(methods.begin(), methods.end());
    // Going by key also reaches GUIScene and CTacticLevel, whose global has been replaced by a
    // later class of the same name.
    EXPECT_EQ(MethodNames(L, row.metatableKey), methods);

    // The global's `new` builds this row's class; a name registered again keeps the last.
    const bool again = std::any_of(catalogue.begin() + static_cast<std::ptrdiff_t>(i) + 1, catalogue.end(),
                                   [&](const ST_CLASS_ROW& later) {
                                     return later.metatableKey != nullptr && std::string(later.name) == row.name;
                                   });
    // Of the three GUISceneClass rows only CTacticAI, the last, gets past this line.
    if (again) continue;
    lua_getglobal(L, row.name);
    // An ASSERT, because reading a field of nil would raise a Lua error outside any protected
    // call.
    ASSERT_TRUE(lua_istable(L, -1));
    lua_getfield(L, -1, "new");
    // lua_tocfunction gives null for anything but a C function, so a missing `new` or one written
    // in Lua fails here too.
    EXPECT_EQ(lua_tocfunction(L, -1), row.make);
    lua_pop(L, 2);
  }

  // A second call registers nothing and runs nothing.
  m_Env.Run("MainInitRan = 'kept'; GUIElement = nil");
  // Both globals were changed just before so that a repeat would show: running the script again
  // would replace 'kept' with a boolean, and registering again would bring GUIElement back.
  init.RegisterAll();
  EXPECT_EQ(m_Env.Eval("MainInitRan"), "kept");
  EXPECT_EQ(m_Env.Eval("GUIElement"), "nil");
}
