// The world objects' side of the editor: what each kind shows in the editor window when it
// is selected (panel, group, combos chosen by text followed by the window's own reaction,
// the owners' names), that the placement reaches the edit boxes only while the object's box
// is selected, that objects made in editor mode become the selection, the towns in the
// window's list, and the world level's making, feeding and removal of the editor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/FileSystemDisk.h"
#include "core/Singleton.h"
#include "mesh/ParticleSystem.h"
#include "platform/TextEncoding.h"
#include "render/DrawableBBox.h"
#include "render/EditorFields.h"
#include "render/EditorMode.h"
#include "script/Table.h"
#include "tests/mesh/ParticleTestEnv.h"
#include "tests/support/FakeWorldHost.h"
#include "tests/world/NpcTestEnv.h"
#include "tests/world/TownTestEnv.h"
#include "tests/world/WorldEditorSideFakes.h"
#include "world/GizmoContourObject.h"
#include "world/House.h"
#include "world/SAO.h"
#include "world/Town.h"
#include "world/TownAnims.h"
#include "world/WorldLevel.h"

namespace {

// Towns, houses and scenery in editor mode.
class WorldEditorSideTownTest : public testing::Test {
 protected:
  // One device serves the whole suite; SetUp only checks that it is ready, and TearDownTestSuite
  // closes it after the last test.
  static void SetUpTestSuite() { CWorldEditorSideDevice::Open(); }
  static void TearDownTestSuite() { CWorldEditorSideDevice::Close(); }
  void SetUp() override {
    // A fatal failure in SetUp makes the framework skip the test body, so no town is built without
    // a device.
    ASSERT_TRUE(CWorldEditorSideDevice::Ready()) << "no OpenGL 3.3 device could be made";
    CWorldEditorSideDevice::MountEffects(m_Env.m_Files);
    // The empty utils.FindObjectAndClear lets a script call to that name succeed and do nothing.
    m_Env.m_Lua.Run("utils = { FindObjectAndClear = function() end }");
  }
  // The town is bound to its entry through the global townEntry, so the Lua text has to be run
  // before the table is looked up by name. A second call in the same test replaces that global.
  std::unique_ptr<Town> MakeTown(const std::string& lua) {
    m_Env.m_Lua.Run(("townEntry = " + lua).c_str());
    return std::make_unique<Town>("Riverford", nScript::Table("townEntry"));
  }
  // Gives null both when no child bears the name and when the first child that bears it is not a
  // House, so callers check the result before using it.
  static House* HouseNamed(Town& town, const std::string& name) {
    for (CRenderObject3D* child : town.GetChildren())
      if (child->GetName() == name) return dynamic_cast<House*>(child);
    return nullptr;
  }

  CTownTestEnv m_Env;
  CFakeWorldHost m_WorldHost;
  CWorldEditorSideHost m_Editor;
  // The two references bind to parts of m_Editor and so must stay declared after it: members are
  // initialised in the order of declaration.
  CWorldEditorSideDialog& m_Dialog = m_Editor.m_Dialog;
  CFakeEditorHost& m_Host = m_Editor.m_Host;
};

}  // namespace

TEST(WorldEditorSide, TheFieldsFormatNumbersAndShowOnlyPlainValuesOfAnEntry) {
  // The inputs include a value that has no exact float: 1.005f is stored slightly below 1.005, at
  // about 1.004999995, so two decimals give 1.00 and not 1.01. The large value shows that there is
  // no grouping of thousands and no exponent.
  const struct {
    float value;
    const char* text;
  } numbers[] = {{0.0f, "0.00"}, {1.005f, "1.00"}, {-12.5f, "-12.50"}, {123456.78f, "123456.78"}};
  for (const auto& n : numbers) EXPECT_EQ(CEditorFields::Format(n.value), n.text) << n.value;

  // Whatever scripts or the editor's Lua put into an entry, showing it never fails.
  CScriptEnv lua;
  // Element 7 raises an error if anything is looked up in it through its metatable, and the entry
  // itself raises one for a missing key. Index 6 (nil), index 99 and the key "missing" would all
  // trigger the latter with an ordinary lookup, so the fields must be read raw.
  lua.Run("e = { 'name', 12.5, {}, function() end, true, nil, setmetatable({}, {__index = function() error('no') end}) }"
          "setmetatable(e, {__index = function() error('raw reads only') end})");
  const nScript::Table entry("e");
  // A string or a number gives its text and anything else gives an empty one. A number read as
  // text keeps Lua's own form, 12.5 and not 12.50; the two decimals come from Format alone. A
  // string that is no number, such as 'name', reads as 0.
  const struct {
    int index;
    const char* text;
    float number;
  } fields[] = {{1, "name", 0.0f}, {2, "12.5", 12.5f}, {3, "", 0.0f}, {4, "", 0.0f},
                {5, "", 0.0f},     {6, "", 0.0f},      {7, "", 0.0f}, {99, "", 0.0f}};
  for (const auto& f : fields) {
    EXPECT_EQ(CEditorFields::Text(entry, f.index), f.text) << f.index;
    EXPECT_FLOAT_EQ(CEditorFields::Number(entry, f.index), f.number) << f.index;
  }
  EXPECT_EQ(CEditorFields::Text(entry, "missing"), "");
  EXPECT_EQ(CEditorFields::Text(nScript::Table(), 1), "") << "an unbound table";
  // A helper that left a value behind would raise the top by one per call, so this one check after
  // the loop covers the calls made above.
  EXPECT_EQ(lua_gettop(nScript::g_pLuaState), 0) << "the stack is left as found";
}

// A model's group in the window is the folder where the index of the resource folder found
// its file; names are bare file names, so cutting them at a '/' finds none.
TEST(WorldEditorSide, TheFolderOfAModelIsTheOneTheResourceIndexGivesForItsFile) {
  CFileSystemEnv files;
  files.WriteFile("Resource/Objects/Rocks/rock.gdl", "gdl");
  files.WriteFile("Resource/Objects/Rocks/Deep/stone.gdl", "gdl");
  files.WriteFile("Resource/top.gdl", "gdl");
  // Asked before the mount and before the disk file system exists, the lookup gives an empty
  // string although the file is already written. The same name gives Rocks in the table below.
  EXPECT_EQ(CEditorFields::FolderOf("rock.gdl"), "") << "no index of loose files (the archives keep no folders)";
  files.Mount("none");
  fs::FileSystemDisk disk;
  // The answer is the innermost folder and not the path: Objects/Rocks/Deep/stone.gdl gives Deep.
  // Letter case is ignored. A file directly in Resource gives the same empty string as an unknown
  // one, so a caller cannot tell these two apart.
  const struct {
    const char* file;
    const char* folder;
  } cases[] = {
      {"rock.gdl", "Rocks"},        {"ROCK.GDL", "Rocks"},   {"stone.gdl", "Deep"}, {"top.gdl", ""},
      {"Rocks/rock.gdl", ""},       {"absent.gdl", ""},      {"", ""},
      {"/tmp/rock.gdl", ""},  // a full path on disk
  };
  for (const auto& c : cases) EXPECT_EQ(CEditorFields::FolderOf(c.file), c.folder) << c.file;
}

TEST_F(WorldEditorSideTownTest, ATownListsItsHousesAndShowsItsPlacementWithItsRowAndFollowsMovesWhileSelected) {
  // Inn has an empty entry, which shows that a house needs neither Pos nor Rot to be made and
  // listed.
  auto town = MakeTown("{Pos = {100, 0, 50}, Rot = 30, Houses = {Mill = {Pos = {1, 0, 2}, Rot = 45}, Inn = {}}}");
  ASSERT_EQ(m_Host.m_AddedTowns, std::vector<CRenderObject3D*>{town.get()}) << "the editor's town list";
  House* mill = HouseNamed(*town, "Mill");
  House* inn = HouseNamed(*town, "Inn");
  ASSERT_TRUE(mill != nullptr && inn != nullptr);
  // Each house made in editor mode was selected as it came.
  EXPECT_EQ(m_Host.m_Selected.size(), 2u);

  town->EditorSelect();
  EXPECT_TRUE(m_Dialog.m_Groups[2]);
  EXPECT_EQ(m_Dialog.m_Chosen[CEditorFields::TOWN_COMBO], "Riverford");
  const auto& houses = m_Dialog.m_Items[CEditorFields::HOUSE_COMBO];
  // Two houses and the prompt make three items. The assertion is fatal because the lines below
  // index the vector and start a range at its second item.
  ASSERT_EQ(houses.size(), 3u);
  EXPECT_EQ(houses[0].first, Cp1251FromUtf8("Выберите дом"));
  EXPECT_EQ(houses[0].second, nullptr);
  // Houses is a Lua table with string keys, whose traversal order is not defined, so the two items
  // are compared as a set. A repeated item would vanish in the set, but the size check above
  // already excludes one.
  std::set<std::pair<std::string, void*>> named(houses.begin() + 1, houses.end());
  EXPECT_EQ(named, (std::set<std::pair<std::string, void*>>{{"Mill", mill}, {"Inn", inn}}));
  // With at(), a combo in which nothing was chosen throws; operator[] would insert a null there
  // and the comparison would pass without any choice having been made.
  EXPECT_EQ(m_Dialog.m_ChosenData.at(CEditorFields::HOUSE_COMBO), nullptr) << "the item without a house";
  // The town's row is shown for the town or for one of its contents: it shows this town,
  // whatever the window held before.
  const std::map<int, std::string> shown = {{321, "100.00"}, {322, "0.00"}, {323, "50.00"}, {327, "30.00"}, {441, "1.00"}};
  // Overwriting the boxes first makes the next check prove that this very call wrote them, rather
  // than finding text left by the selection above.
  for (const auto& [id, text] : shown) m_Dialog.m_Texts[id] = "stale";
  town->EditorSelect();
  for (const auto& [id, text] : shown) EXPECT_EQ(m_Dialog.m_Texts[id], text) << id;

  // The row must read the same with the town's own box selected as it did without it.
  town->GetEditorBox()->Select(false);
  town->EditorSelect();
  for (const auto& [id, text] : shown) EXPECT_EQ(m_Dialog.m_Texts[id], text) << id;

  // A selected town that moves shows the move at its next composition; a deselected one not.
  town->SetPosition(D3DXVECTOR3(7, 0, 8));
  // The move is looked for after the update that composes the town, not straight after
  // SetPosition.
  town->UpdateNow();
  EXPECT_EQ(m_Dialog.m_Texts[321], "7.00");
  town->GetEditorBox()->Deselect(false);
  town->SetPosition(D3DXVECTOR3(9, 0, 9));
  town->UpdateNow();
  // The box keeps the last value shown while the town was selected: the move to 9 is not written,
  // and deselecting the box does not clear it.
  EXPECT_EQ(m_Dialog.m_Texts[321], "7.00");

  // The town is destroyed here, while the editor host still exists, so that its removal from the
  // list can be observed.
  town.reset();
  EXPECT_EQ(m_Host.m_RemovedTowns.size(), 1u) << "the town leaves the editor's list";
}

TEST_F(WorldEditorSideTownTest, AHouseSelectsItsTownFirstThenItsGroupAndNames) {
  auto town = MakeTown("{Pos = {5, 0, 6}, Rot = 10, Houses = {Mill = {Pos = {1, 2, 3}, Rot = 45}}}");
  House* mill = HouseNamed(*town, "Mill");
  ASSERT_NE(mill, nullptr);
  m_Dialog.m_Texts[321] = "stale";  // left by another town picked before
  // Only the house's box is selected. The town's row is expected as well, because selecting a
  // house runs its town's selection first.
  mill->GetEditorBox()->Select(false);
  mill->EditorSelect();
  EXPECT_TRUE(m_Dialog.m_Groups[2]) << "the town's selection ran";
  EXPECT_TRUE(m_Dialog.m_Groups[4]);
  EXPECT_LT(m_Dialog.IndexOf("groups 2"), m_Dialog.IndexOf("groups 4")) << "the town first";
  EXPECT_EQ(m_Dialog.m_Chosen[CEditorFields::HOUSE_COMBO], "Mill");
  EXPECT_EQ(m_Dialog.m_Chosen[CEditorFields::TOWN_COMBO], "Riverford");
  EXPECT_TRUE(m_Dialog.ChoseThenReacted(CEditorFields::GROUP_COMBO, Cp1251FromUtf8("Выберите группу")));
  // Both shown rows hold the picked house's values and its town's, though the town itself
  // is not selected.
  const std::map<int, std::string> shown = {{324, "1.00"}, {325, "2.00"}, {326, "3.00"}, {328, "45.00"}, {443, "1.00"},
                                            {321, "5.00"}, {322, "0.00"}, {323, "6.00"}, {327, "10.00"}, {441, "1.00"}};
  for (const auto& [id, text] : shown) EXPECT_EQ(m_Dialog.m_Texts[id], text) << id;
}

TEST_F(WorldEditorSideTownTest, SceneryFillsTheObjectPanelWithAndWithoutAGizmo) {
  const std::string rock = m_Env.Model("rock", {TownBodyNode("body", 4)});
  const std::string far = m_Env.Model("rockfar", {TownBodyNode("body", 2)});
  auto town = MakeTown("{Pos = {0, 0, 0}, Houses = {Mill = {Pos = {4, 0, 5}}}}");
  House* mill = HouseNamed(*town, "Mill");
  ASSERT_NE(mill, nullptr);
  // The two cases differ in element 2 of the entry, a table naming the gizmo's model, its effect
  // and its distance, or nil for an object without one. Without a gizmo the list still has its
  // "nil" item, which is then the chosen one.
  const struct {
    std::string gizmo;  // the entry's [2]
    bool gizmoRow;
    std::vector<std::string> gizmoModels;
  } cases[] = {{"{'" + far + "', '', 'near'}", true, {"nil", far + ".gdl"}}, {"nil", false, {"nil"}}};
  for (const auto& c : cases) {
    // m_Dialog is a reference, so this assigns a blank state to the dialog inside m_Editor and
    // keeps its address. Choices and log lines of the previous case would otherwise satisfy the
    // checks below.
    m_Dialog = CWorldEditorSideDialog();
    // The house was recorded as selected when the town was made, and the second case would also
    // find the first object here.
    m_Host.m_Selected.clear();
    // The gizmo text goes in as Lua source, so the word nil leaves a real gap at index 2 and the
    // later elements keep their indices.
    m_Env.m_Lua.Run(("objEntry = {'" + rock + "', " + c.gizmo + ", {1, 2, 3}, {0, 90, 0}, {2, 2, 2}, 'far', true, ''}").c_str());
    mill->CreateObject(nScript::Table("objEntry"));
    // A new object is appended to the children, so the last one is the one just made; in the
    // second round the first round's object still comes before it.
    auto* object = dynamic_cast<GizmoContourObject*>(mill->GetChildren().back());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(m_Host.m_Selected, std::vector<ScriptableRenderObject3D*>{object}) << "made in the editor: selected";

    object->EditorSelect();
    EXPECT_TRUE(m_Dialog.m_Panels.count(5)) << c.gizmo;
    EXPECT_TRUE(m_Dialog.m_Groups[4]) << "the house's selection ran first";
    // The models lie in no folder of the resource index, so in no group of the window: no
    // group is chosen (its prompt would hide the panel), and the model lists hold this
    // object's own models, which "Update" then reloads.
    const std::string groupChoice = "choose " + std::to_string(CEditorFields::GROUP_COMBO) + " ";
    for (const std::string& entry : m_Dialog.m_Log)
      if (entry.rfind(groupChoice, 0) == 0)
        EXPECT_EQ(entry.substr(groupChoice.size()), Cp1251FromUtf8("Выберите группу")) << "only the house's prompt";
    EXPECT_EQ(m_Dialog.GetItems(337), std::vector<std::string>{rock + ".gdl"});
    EXPECT_EQ(m_Dialog.GetItems(357), c.gizmoModels) << c.gizmo;
    EXPECT_EQ(m_Dialog.m_Chosen[337], rock + ".gdl");
    // The combos hold file names while the entry holds bare ones. The extension is added even to
    // an empty effect name, which leaves just .ef.
    EXPECT_EQ(m_Dialog.m_Chosen[340], ".ef");
    EXPECT_EQ(m_Dialog.m_Groups[6], c.gizmoRow) << c.gizmo;
    if (c.gizmoRow) {
      EXPECT_EQ(m_Dialog.m_Chosen[357], far + ".gdl");
      EXPECT_EQ(m_Dialog.m_Chosen[359], ".ef");
      EXPECT_EQ(m_Dialog.m_Chosen[445], "near");
    } else {
      EXPECT_EQ(m_Dialog.m_Chosen[357], "nil");
    }
    // Element 6 of the entry is the choice in combo 343 and element 7 is the check box 342.
    EXPECT_EQ(m_Dialog.m_Chosen[343], "far");
    EXPECT_TRUE(m_Dialog.IsChecked(342));
    EXPECT_EQ(m_Dialog.m_Chosen[CEditorFields::HOUSE_COMBO], "Mill");
    EXPECT_EQ(m_Dialog.m_Texts[324], "4.00") << "the house row shows the object's house";
    EXPECT_EQ(m_Dialog.m_Texts[326], "5.00");
    EXPECT_EQ(m_Dialog.m_Chosen[CEditorFields::TOWN_COMBO], "Riverford");
    // count() is used because reading a missing key with operator[] would insert it.
    EXPECT_EQ(m_Dialog.m_Texts.count(345), 0u) << "not selected: no placement shown";

    object->GetEditorBox()->Select(false);
    object->UpdateNow();
    object->ComposeWorld();
    const std::map<int, std::string> shown = {{345, "1.00"}, {346, "2.00"}, {347, "3.00"}, {349, "0.00"},
                                              {350, "90.00"}, {351, "0.00"}, {353, "2.00"}, {354, "2.00"},
                                              {355, "2.00"}};
    for (const auto& [id, text] : shown) EXPECT_EQ(m_Dialog.m_Texts[id], text) << id;
    // The object keeps its distances squared and the boxes show their roots. The expected text is
    // computed from the object, so the test does not fix what the words 'far' and 'near' stand
    // for.
    EXPECT_EQ(m_Dialog.m_Texts[447], CEditorFields::Format(std::sqrt(object->GetViewDistanceSq())));
    EXPECT_EQ(m_Dialog.m_Texts[361], CEditorFields::Format(std::sqrt(object->GetGizmoDistanceSq())));
    object->EditorDeselect();
    // Deselecting through the object empties the gizmo distance box, unlike Deselect on a town's
    // editor box, after which the town's position text stays.
    EXPECT_EQ(m_Dialog.m_Texts[361], "");
  }
}

TEST_F(WorldEditorSideTownTest, LoadModelsRewritesTheEntryAndKeepsTheSelection) {
  const std::string rock = m_Env.Model("rock", {TownBodyNode("body", 4)});
  // The last argument reappears below as corner 7 of the editor box, which is how the test sees
  // that the box was taken from the new model.
  const std::string big = m_Env.Model("bigrock", {TownBodyNode("body", 8)}, D3DXVECTOR3(8, 8, 8));
  const std::string far = m_Env.Model("rockfar", {TownBodyNode("body", 2)});
  auto town = MakeTown("{Houses = {Mill = {}}}");
  House* mill = HouseNamed(*town, "Mill");
  // The object starts without a gizmo, so the first LoadModels call has to create element 2 and
  // not merely change it.
  m_Env.m_Lua.Run(("objEntry = {'" + rock + "', nil, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 'far', false, ''}").c_str());
  mill->CreateObject(nScript::Table("objEntry"));
  auto* object = dynamic_cast<GizmoContourObject*>(mill->GetChildren().back());
  ASSERT_NE(object, nullptr);
  object->GetEditorBox()->Select(false);
  // Emptied after the object was made, so the entry found below can come only from LoadModels
  // selecting the object again.
  m_Host.m_Selected.clear();

  // The arguments are the model, its effect, the gizmo's model and its effect. They land in
  // elements 1, 8, 2[1] and 2[2] in that order.
  object->LoadModels(big, "", far, "");
  // Joined with bars, the two empty effects show up as doubled bars. The caller gives no distance
  // for the new gizmo and the entry had none, so 'medium' is what LoadModels fills in.
  EXPECT_EQ(m_Env.m_Lua.Eval("objEntry[1] .. '|' .. objEntry[8] .. '|' .. objEntry[2][1] .. '|' .. objEntry[2][2] .. '|' .. objEntry[2][3]"),
            big + "||" + far + "||medium");
  EXPECT_EQ(object->GetEditorBox()->GetLocalCorners()[7], D3DXVECTOR3(8, 8, 8)) << "the box follows the new model";
  EXPECT_EQ(m_Host.m_Selected, std::vector<ScriptableRenderObject3D*>{object}) << "still the selection";

  // The text "nil" is the item that the gizmo's model list offers for no gizmo. Choosing it
  // removes element 2 from the entry, drops the model and sets the gizmo's distance to zero.
  object->LoadModels(rock, "", "nil", "");
  EXPECT_EQ(m_Env.m_Lua.Eval("tostring(objEntry[2])"), "nil");
  EXPECT_EQ(object->GetGizmoModel(), nullptr);
  EXPECT_FLOAT_EQ(object->GetGizmoDistanceSq(), 0.0f);
}

TEST_F(WorldEditorSideTownTest, EditorTreesComeFromTheHookAndAreSelected) {
  auto town = MakeTown("{Houses = {Mill = {Trees = {{'oak', {1, 0, 2}, 30}}}}}");
  House* mill = HouseNamed(*town, "Mill");
  ASSERT_NE(mill, nullptr);
  EXPECT_EQ(m_Editor.m_Trees, std::vector<std::string>{"oak"});
  ASSERT_EQ(mill->GetChildren().size(), 1u);
  // The cast to the test's own tree class shows that the object came from the host's hook and not
  // from the game's forest.
  auto* tree = dynamic_cast<CWorldEditorSideTree*>(mill->GetChildren().front());
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetParent(), mill);
  // The selection is searched because the house is recorded there too.
  EXPECT_NE(std::find(m_Host.m_Selected.begin(), m_Host.m_Selected.end(), tree),
            m_Host.m_Selected.end());

  // A tree the editor cannot make, or a host that makes no trees: no tree, nothing else breaks.
  m_Editor.m_bTreeRefused = true;
  m_Env.m_Lua.Run("treeEntry = {'elm', {0, 0, 0}, 0}");
  mill->CreateTree(nScript::Table("treeEntry"));
  // With no hook installed the house must skip the tree, just as it does when the hook refuses to
  // make one.
  m_Host.m_CreateTree = nullptr;
  mill->CreateTree(nScript::Table("treeEntry"));
  // One check covers both failed attempts: neither added a child, not even a null one, and the oak
  // made with the town is still there.
  EXPECT_EQ(mill->GetChildren().size(), 1u);
}

TEST_F(WorldEditorSideTownTest, GameModeSelectsNothingAndRegistersNoTown) {
  // The mode has to change before the town is made, because a town registers itself and its
  // contents are selected while they are being created.
  SetWorldEditorEnabled(false);
  m_Env.m_Lua.Run("Town = nil");
  auto town = MakeTown("{Houses = {Mill = {Trees = {{'oak', {1, 0, 2}, 30}}}}}");
  EXPECT_TRUE(m_Host.m_Selected.empty());
  EXPECT_TRUE(m_Host.m_AddedTowns.empty());
  EXPECT_TRUE(m_Editor.m_Trees.empty()) << "the game's trees go to the forest";
  // The removal is tied to the mode as well: a town that was not listed must not ask the editor to
  // take it off the list.
  town.reset();
  EXPECT_TRUE(m_Host.m_RemovedTowns.empty());
}

TEST_F(WorldEditorSideTownTest, TheWorldLevelListsTheTownsItMakesAndForgetsTheOnesItDeletes) {
  const std::unique_ptr<CWorldLevel> level = std::make_unique<CWorldLevel>();
  m_Env.m_Lua.Run("riverford = {Pos = {0, 0, 0}, Houses = {Mill = {}, Inn = {}}}");
  level->CreateTown("Riverford", nScript::Table("riverford"));
  ASSERT_EQ(m_Dialog.m_Towns.size(), 1u);
  EXPECT_EQ(m_Dialog.m_Towns[0].first, "Riverford");
  auto* town = dynamic_cast<Town*>(m_Dialog.m_Towns[0].second);
  ASSERT_NE(town, nullptr);
  // The houses are made inside the town and are selected before it, so the town is the last entry.
  EXPECT_EQ(m_Host.m_Selected.back(), town) << "the new town is the selection";

  // The addresses are collected before the deletion, since the town's children cannot be read
  // afterwards. They are compared as plain addresses and not followed. The order counts: the town
  // first, then its houses in the order of its children.
  std::vector<const void*> expected = {town};
  for (CRenderObject3D* house : town->GetChildren()) expected.push_back(house);
  level->DeleteTown(town);
  EXPECT_EQ(m_Dialog.m_RemovedTowns, std::vector<std::string>{"Riverford"});
  EXPECT_EQ(m_Dialog.m_Forgotten, expected) << "no item keeps the town or a house";
  EXPECT_EQ(m_Host.m_RemovedTowns.size(), 1u);

  // Without the editor's window a town is still made and deleted.
  SetEditorDialog(nullptr);
  level->CreateTown("Riverford", nScript::Table("riverford"));
  // The test's window logs a removal separately and keeps the item in m_Towns, so the count is
  // still 1 from the first town. A second item would mean that the level had still reached the
  // window.
  EXPECT_EQ(m_Dialog.m_Towns.size(), 1u);
}

TEST_F(WorldEditorSideTownTest, TheWorldLevelRunsTheEditorAndSwitchesItOffWhenItGoes) {
  auto level = std::make_unique<CWorldLevel>();
  // Without the window no message is taken.
  EXPECT_FALSE(level->MsgProc(nullptr, 0x100, 0, 0));
  EXPECT_EQ(m_Host.m_nMessage, 0u);

  level->JoinEditorUtilities();
  level->MakeEditorDialog();
  // The repeated call must find the window already made and do nothing.
  level->MakeEditorDialog();
  EXPECT_EQ(m_Host.m_nDialogsMade, 1) << "one window per level";
  const auto& first = level->GetObjects();
  EXPECT_NE(std::find(first.begin(), first.end(), m_Editor.m_pUtilities.get()), first.end());
  EXPECT_FALSE(m_Editor.m_pUtilities->m_bOwned) << "the utilities belong to the editor";
  const auto& second = level->m_SecondCollector.GetObjects();
  EXPECT_NE(std::find(second.begin(), second.end(), m_Editor.m_pWindow.get()), second.end())
      << "the window is drawn after the world";

  // The level passes the message on and returns the window's own answer, so both answers are
  // tried. The message has to reach the window in either case.
  for (bool takes : {false, true}) {
    m_Host.m_bTakesMessages = takes;
    EXPECT_EQ(level->MsgProc(nullptr, 0x201, 0, 0), takes);
    EXPECT_EQ(m_Host.m_nMessage, 0x201u);
  }

  // Destroying the level deletes the window it had made and turns editor mode off. The utilities
  // survive because the level's collector does not own them, which is why their pointer can still
  // be read below.
  level.reset();
  EXPECT_EQ(m_Host.m_nDialogsDeleted, 1);
  EXPECT_FALSE(IsWorldEditorEnabled());
  EXPECT_EQ(m_Editor.m_pUtilities->m_pCollector, nullptr) << "the level let go of the utilities";

  // A level that never ran the editor (the scripts' own) leaves the switch alone.
  SetWorldEditorEnabled(true);
  level = std::make_unique<CWorldLevel>();
  level.reset();
  EXPECT_TRUE(IsWorldEditorEnabled());
  EXPECT_EQ(m_Host.m_nDialogsDeleted, 1);
}

TEST(WorldEditorSide, TheEditorLoadsTheContinentUnderItsEditName) {
  const struct {
    unsigned continent;
    bool editor;
    const char* name;
  } names[] = {{1, false, "Continent1"}, {1, true, "Continent1Edit"}, {12, true, "Continent12Edit"}};
  for (const auto& n : names) EXPECT_EQ(CWorldLevel::ContinentName(n.continent, n.editor), n.name);
}

namespace {

class WorldEditorSideNpcTest : public CNpcTest {
 protected:
  static void SetUpTestSuite() { CWorldEditorSideDevice::Open(); }
  static void TearDownTestSuite() { CWorldEditorSideDevice::Close(); }
  void SetUp() override {
    ASSERT_TRUE(CWorldEditorSideDevice::Ready()) << "no OpenGL 3.3 device could be made";
    // The effects are mounted before the base class sets itself up and before any NPC or scripted
    // object is made.
    CWorldEditorSideDevice::MountEffects(m_Files);
    CNpcTest::SetUp();
    // The SAO table holds the kinds of scripted objects by name; the first element of an object's
    // entry, here 'saoTownGate', is a key into it.
    m_Lua.Run("utils = { FindObjectAndClear = function() end }"
              "SAO = { saoTownGate = { ViewDistance = 40, Enabled = true, Animation = {} } }");
    m_pEditor = std::make_unique<CWorldEditorSideHost>();
  }
  void TearDown() override {
    // The scripted objects are cleared first and the editor host is dropped last. The order is
    // explicit because members of this class would otherwise be destroyed before those of the base
    // class, and the host would go while anything the base still holds is alive.
    m_Saos.clear();
    CNpcTest::TearDown();
    m_pEditor.reset();
  }

  CFileSystemEnv m_Files;
  std::unique_ptr<CWorldEditorSideHost> m_pEditor;
  std::vector<std::unique_ptr<SAO>> m_Saos;
};

}  // namespace

// The NPC's and the scripted object's panels: the same steps with their own ids.
TEST_F(WorldEditorSideNpcTest, NpcsAndScriptedObjectsFillTheirPanels) {
  m_Lua.Run("saoEntry = {'saoTownGate', {4, 1, 5}, 30, 'figure', {1, 1, 1}}");
  m_Saos.push_back(std::make_unique<SAO>(nScript::Table("saoEntry"), nullptr, nullptr, nullptr));
  m_Lua.Run("npcEntry = {'Brenna', {2, 3, 4}, 60, 'figure'}");
  m_Npcs.push_back(std::make_unique<CNpc>(nScript::Table("npcEntry"), nullptr, nullptr));
  const struct {
    // SAO converts to CNpc, so one loop can drive both kinds through the same calls, and only the
    // ids and expected texts differ.
    CNpc* object;
    int kind, panel;
    const char* group;
    int nameCombo, effectCombo, positionX, turn;
    const char* name;
    const char* effect;
    const char* x;
    const char* yaw;
  } cases[] = {
      {m_Npcs.back().get(), DrawableBBox::EOT_NPC, 9, "NPC", 387, 394, 388, 392, "Brenna", "figure.ef", "2.00", "60.00"},
      {m_Saos.back().get(), DrawableBBox::EOT_SAO, 11, "SAO", 476, 483, 477, 481, "saoTownGate", "figure.ef", "4.00",
       "30.00"},
  };
  for (const auto& c : cases) {
    CWorldEditorSideDialog& dialog = m_pEditor->m_Dialog;
    // Each round starts with a blank window, since the counts and the empty-text check below would
    // otherwise see what the NPC's round had written.
    dialog = CWorldEditorSideDialog();
    ASSERT_NE(c.object->GetEditorBox(), nullptr) << c.name;
    EXPECT_EQ(c.object->GetEditorBox()->GetType(), c.kind);
    c.object->EditorSelect();
    EXPECT_TRUE(dialog.m_Panels.count(c.panel)) << c.name;
    EXPECT_TRUE(dialog.ChoseThenReacted(CEditorFields::GROUP_COMBO, c.group)) << c.name;
    EXPECT_EQ(dialog.m_Chosen[c.nameCombo], c.name);
    EXPECT_EQ(dialog.m_Chosen[c.effectCombo], c.effect);
    // Both objects were made without a parent, so there is no house or town whose name could be
    // chosen.
    EXPECT_EQ(dialog.m_Chosen.count(CEditorFields::HOUSE_COMBO), 0u) << "no house: no owner shown";
    EXPECT_TRUE(dialog.m_Texts.empty()) << "not selected: no placement shown";

    c.object->GetEditorBox()->Select(false);
    c.object->EditorSelect();
    EXPECT_EQ(dialog.m_Texts[c.positionX], c.x) << c.name;
    EXPECT_EQ(dialog.m_Texts[c.turn], c.yaw) << c.name;
    // The x and the turn read above are two of the four boxes. The exact count would expose a
    // write to the other kind's boxes or to the house and town rows.
    EXPECT_EQ(dialog.m_Texts.size(), 4u) << "only its own panel's boxes";
  }
}

// A house's NPC made in the editor stays the house's child and becomes the selection.
TEST_F(WorldEditorSideNpcTest, AnNpcMadeByAHouseInTheEditorIsSelected) {
  m_Lua.Run("Editor = {} townEntry = {Houses = {Mill = {Npcs = {{'Brenna', {1, 0, 1}, 0, ''}}}}}");
  auto town = std::make_unique<Town>("Riverford", nScript::Table("townEntry"));
  auto* mill = dynamic_cast<House*>(town->GetChildren().front());
  ASSERT_NE(mill, nullptr);
  // The NPC is the house's single child; the fatal check protects the call to front() below.
  ASSERT_EQ(mill->GetChildren().size(), 1u);
  auto* npc = dynamic_cast<CNpc*>(mill->GetChildren().front());
  ASSERT_NE(npc, nullptr);
  // A house records its own selection after its contents are made, so its NPC comes first in the
  // list.
  EXPECT_EQ(m_pEditor->m_Host.m_Selected.front(), npc) << "the NPC came before its house was done";
  CWorldEditorSideDialog& dialog = m_pEditor->m_Dialog;
  npc->EditorSelect();
  EXPECT_EQ(dialog.m_Chosen[CEditorFields::HOUSE_COMBO], "Mill");
  EXPECT_EQ(dialog.m_Chosen[CEditorFields::TOWN_COMBO], "Riverford");
  town.reset();
}

namespace {

class WorldEditorSideParticleTest : public testing::Test {
 protected:
  void SetUp() override {
    m_Env.Add("smoke.psp", PspText()).Mount();
    m_Env.Run("utils = { FindObjectAndClear = function() end } Editor = {}");
  }
  void TearDown() override { m_pEditor.reset(); }

  CParticleTestEnv m_Env;
  std::unique_ptr<CWorldEditorSideHost> m_pEditor = std::make_unique<CWorldEditorSideHost>();
};

}  // namespace

TEST_F(WorldEditorSideParticleTest, AParticleSystemShowsItsFileDistanceAndPosition) {
  // The entry holds the file, the position and the view distance.
  m_Env.Run("pspEntry = {'smoke.psp', {3, 4, 5}, 150}");
  auto system = std::make_unique<NParticleSystem::CParticleSystem>(nScript::Table("pspEntry"), nullptr, 0);
  CWorldEditorSideDialog& dialog = m_pEditor->m_Dialog;
  system->EditorSelect();
  EXPECT_TRUE(dialog.m_Panels.count(7));
  EXPECT_TRUE(dialog.ChoseThenReacted(CEditorFields::GROUP_COMBO, "PSPS"));
  EXPECT_EQ(dialog.m_Chosen[367], "smoke.psp");
  // The distance is filled in by the selection itself, while the position waits until the editor
  // box is selected.
  EXPECT_EQ(dialog.m_Texts[455], "150.00");
  EXPECT_EQ(dialog.m_Texts.count(368), 0u) << "not selected: no position shown";

  system->GetEditorBox()->Select(false);
  system->SetPosition(D3DXVECTOR3(6, 7, 8));
  system->UpdateNow();
  const std::map<int, std::string> shown = {{368, "6.00"}, {369, "7.00"}, {370, "8.00"}};
  for (const auto& [id, text] : shown) EXPECT_EQ(dialog.m_Texts[id], text) << id;

  // Without the window nothing is shown and nothing fails.
  SetEditorDialog(nullptr);
  system->EditorSelect();
  // The system's box is still selected, so this move would have written 1.00 if the window were
  // still reachable.
  system->SetPosition(D3DXVECTOR3(1, 1, 1));
  system->UpdateNow();
  EXPECT_EQ(dialog.m_Texts[368], "6.00");
}

namespace {

class WorldEditorSideAnimsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { CWorldEditorSideDevice::Open(); }
  static void TearDownTestSuite() { CWorldEditorSideDevice::Close(); }
  void SetUp() override {
    ASSERT_TRUE(CWorldEditorSideDevice::Ready()) << "no OpenGL 3.3 device could be made";
    CWorldEditorSideDevice::MountEffects(m_Files);
    m_Lua.Run("utils = { FindObjectAndClear = function() end } Unit = {}"
              "animEntry = { Effect = 'figure', Pos = {10, 0, -4}, Rot = 30, Anim = {} }");
  }
  CFileSystemEnv m_Files;
  CScriptEnv m_Lua;
  CWorldEditorSideHost m_Editor;
};

}  // namespace

// The decoration's list of clips comes from its entry as it is when selected; elements that
// are not tables are passed over.
TEST_F(WorldEditorSideAnimsTest, ADecorationListsItsClipsAndShowsItsPlacement) {
  auto figure = std::make_unique<TownAnims>(nScript::Table("animEntry"), nullptr);
  // Anim was empty when the figure was made and is changed only now, so a list copied at
  // construction would come out empty here.
  m_Lua.Run("animEntry.Anim = { {'Smith', 'Hammer', 1.5}, 'junk', {'Dog', 'Sit'} }");
  CWorldEditorSideDialog& dialog = m_Editor.m_Dialog;
  figure->EditorSelect();
  EXPECT_TRUE(dialog.m_Panels.count(TownAnims::EDITOR_PANEL));
  EXPECT_TRUE(dialog.ChoseThenReacted(CEditorFields::GROUP_COMBO, "SKMS"));
  // The unit chosen is the first element of the first clip, Smith and not Dog.
  EXPECT_TRUE(dialog.ChoseThenReacted(TownAnims::EDITOR_UNIT_COMBO, "Smith"));
  EXPECT_EQ(dialog.m_Chosen[TownAnims::EDITOR_EFFECT_COMBO], "figure.ef");
  // A clip's line joins its two names and its number in two decimals. {'Dog', 'Sit'} has no third
  // element, which reads as 0 and gives 0.00. 'junk' leaves no blank line behind.
  EXPECT_EQ(dialog.GetItems(TownAnims::EDITOR_CLIP_LIST),
            (std::vector<std::string>{"Smith, Hammer, 1.50", "Dog, Sit, 0.00"}));
  EXPECT_TRUE(dialog.m_Texts.empty());

  // Selecting again lists the clips once.
  ASSERT_NE(figure->GetEditorBox(), nullptr);
  figure->GetEditorBox()->Select(false);
  figure->EditorSelect();
  // The list is emptied before it is filled; without that, the second selection would leave four
  // lines.
  EXPECT_EQ(dialog.GetItems(TownAnims::EDITOR_CLIP_LIST).size(), 2u);
  const std::map<int, std::string> shown = {{401, "10.00"}, {402, "0.00"}, {403, "-4.00"}, {405, "30.00"}};
  for (const auto& [id, text] : shown) EXPECT_EQ(dialog.m_Texts[id], text) << id;

  // An entry whose Anim is not a table shows no clips and does not fail.
  m_Lua.Run("animEntry.Anim = 'broken'");
  figure->EditorSelect();
  // The two lines from the previous selection must go as well, so the list has to be cleared even
  // when there is nothing to put into it.
  EXPECT_TRUE(dialog.GetItems(TownAnims::EDITOR_CLIP_LIST).empty());
}
