// Placing, cloning, linking and deleting through the editor utilities (the same suite
// as EditorUtilsTest.cpp, so that both share one device) with real towns and
// houses: town and house names, a town from nothing, a house moved to another town, a
// Ctrl + click clone, army markers placed and deleted, trees, and hostile scripts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "core/GameException.h"
#include "editor/EditorArmy.h"
#include "editor/EditorTree.h"
#include "editor/EditorUtils.h"
#include "platform/TextEncoding.h"
#include "script/LuaClass.h"
#include "tests/editor/EditorUtilsTestEnv.h"

namespace {


// The scripts' side of the army markers: WorldArmy.new makes the army table with its marker.
constexpr const char* kArmyScript = R"(
WorldArmy = {}
function WorldArmy.new(name)
  local army = {Name = name, armyPos = ArmyPos[name], moves = 0}
  function army:SetPos(x, z) self.moves = self.moves + 1 self.x = x self.z = z end
  function army:SetRadius(r) self.radius = r end
  function army:delete() deletedArmy = self.Name self.editorArmy:delete() self.editorArmy = nil end
  army.editorArmy = EditorArmy:new(army)
  lastArmy = army
  return army
end
)";

}  // namespace

// With Town1 and Town3 taken, the search counts up from 1 and stops at the gap, so the new town is
// Town2. The empty template adds nothing of its own, yet the town still comes with one house.
TEST_F(EditorUtilsTest, ANewTownTakesTheFirstFreeNumberAndHoldsHouse1AtItsOrigin) {
  m_Lua.Run("Town = {Town1 = {}, Town3 = {}}");
  m_pUtils->PlaceTown(D3DXVECTOR3(40, 5, -20), nScript::Table());
  ASSERT_EQ(m_Towns.size(), 1u);
  Town& town = *m_Towns[0];
  EXPECT_EQ(town.GetName(), "Town2");
  // The point (40, 5, -20) goes into the town's script entry as well as into the object, so the
  // scripts and the scene agree.
  EXPECT_EQ(m_Lua.Eval("Town.Town2.Pos[1]"), "40");
  EXPECT_EQ(m_Lua.Eval("Town.Town2.Pos[3]"), "-20");
  EXPECT_EQ(m_pUtils->GetSelected(), town.GetEditorBox());
  House* house = HouseNamed(town, "House1");
  ASSERT_NE(house, nullptr);
  // House1 stands at the town's own origin, so its world position must equal the point the town
  // was placed at.
  const D3DXVECTOR3 at = WorldPosition(*house);
  EXPECT_NEAR(at.x, 40.0f, 1e-3f);
  EXPECT_NEAR(at.z, -20.0f, 1e-3f);
  // A house placed into it from the dialog: the next free name, at the point in the town's frame.
  m_pUtils->PlaceHouse(D3DXVECTOR3(50, 0, -20), nScript::Table());
  // Houses store positions relative to their town: world x 50 minus the town's 40 gives 10.
  EXPECT_EQ(m_Lua.Eval("Town.Town2.Houses.House2.Pos[1]"), "10");
  ASSERT_NE(HouseNamed(town, "House2"), nullptr);
  // A Town that is not a table takes no town.
  m_Lua.Run("Town = 5");
  m_pUtils->PlaceTown(D3DXVECTOR3(0, 0, 0), nScript::Table());
  // The count is still 1 from the first placement; the failed call must not leave a half-made town
  // in the list.
  EXPECT_EQ(m_Towns.size(), 1u);
  EXPECT_TRUE(Logged("Town is not a table"));
}

// Names are looked up in the tables themselves: a metatable that answers every key or
// raises an error does not hold the search, and a table whose names are all taken places
// nothing and says so.
TEST_F(EditorUtilsTest, FreeNamesIgnoreMetatablesAndTheSearchEnds) {
  // This __index answers every missing key with a table. A search through ordinary indexing would
  // see Town1, Town2 and so on as taken and never find a free name.
  m_Lua.Run("Town = setmetatable({}, {__index = function() return {} end})");
  m_pUtils->PlaceTown(D3DXVECTOR3(0, 0, 0), nScript::Table());
  ASSERT_EQ(m_Towns.size(), 1u);
  Town& town = *m_Towns[0];
  EXPECT_EQ(town.GetName(), "Town1");
  // Here the same lookup would raise an error instead. House1 is really in the table and House2 is
  // not, so the raw search must still give House2.
  m_Lua.Run("setmetatable(Town.Town1.Houses, {__index = function() error('asked') end})");
  m_pUtils->PlaceHouse(D3DXVECTOR3(5, 0, 0), nScript::Table());
  EXPECT_NE(HouseNamed(town, "House2"), nullptr);

  auto from = MakeTown("Far", "{Pos = {0, 0, 0}, Houses = {Hut = {Pos = {1, 0, 0}}}}");
  // The target's Houses claims to hold every name, so the move must also test names raw, not only
  // the placing of new houses.
  auto to = MakeTown("Near", "{Pos = {0, 0, 0}, Houses = setmetatable({}, {__index = function() return true end})}");
  House* hut = HouseNamed(*from, "Hut");
  ASSERT_NE(hut, nullptr);
  m_pUtils->Select(hut);
  m_pUtils->MoveHouseToTown(to->GetEditorBox());
  EXPECT_EQ(hut->GetParent(), to.get());
  // rawget is needed in the check too: plain indexing would fall back to the metatable if the
  // entry were missing and give true, a boolean.
  EXPECT_EQ(m_Lua.Eval("type(rawget(Town.Near.Houses, 'Hut'))"), "table");

  // The new Town table holds numbers, not towns: a name counts as taken whatever its value is. All
  // 100000 names are filled, so the search has to stop at its upper limit.
  m_Lua.Run("Town = {} for i = 1, 100000 do Town['Town' .. i] = 1 end");
  // The output is emptied so that the message found below can only come from this placement.
  CScriptEnv::Output().clear();
  m_pUtils->PlaceTown(D3DXVECTOR3(0, 0, 0), nScript::Table());
  EXPECT_EQ(m_Towns.size(), 1u);
  EXPECT_TRUE(Logged("Town1 to Town100000 are all taken"));
}

// The target already holds House1 and House11, so the moved house has to become House12. Reusing
// either name would overwrite the entry of a house that is still there.
TEST_F(EditorUtilsTest, AHouseMovedToATownKeepsItsPlaceAndHeadingUnderAFreeName) {
  auto from = MakeTown("Town1", "{Pos = {100, 0, 0}, Rot = 90, Houses = {House1 = {Pos = {10, 0, 0}, Rot = 30}}}");
  auto to = MakeTown("Town2",
                     "{Pos = {0, 0, 50}, Rot = 20, Houses = {House1 = {Pos = {0, 0, 0}}, House11 = {Pos = {5, 0, 0}}}}");
  House* house = HouseNamed(*from, "House1");
  ASSERT_NE(house, nullptr);
  // The world position is taken before the move, because the house's local position changes with
  // its parent.
  const D3DXVECTOR3 before = WorldPosition(*house);
  m_pUtils->Select(house);
  m_pUtils->MoveHouseToTown(to->GetEditorBox());
  EXPECT_EQ(house->GetParent(), to.get());
  // The house must leave both the old town's children and its script table; left in one of them,
  // it would belong to two towns.
  EXPECT_TRUE(from->GetChildren().empty());
  EXPECT_EQ(m_Lua.Eval("Town.Town1.Houses.House1"), "nil");
  EXPECT_EQ(m_Lua.Eval("tostring(Town.Town2.Houses.House12 ~= nil)"), "true");
  // House1 of the target must still be its own entry, not a second name for the moved house's
  // table.
  EXPECT_EQ(m_Lua.Eval("tostring(Town.Town2.Houses.House1 ~= Town.Town2.Houses.House12)"), "true");
  const D3DXVECTOR3 after = WorldPosition(*house);
  EXPECT_NEAR(after.x, before.x, 1e-2f);
  EXPECT_NEAR(after.z, before.z, 1e-2f);
  // The world heading is the town's plus the house's: 90 + 30 = 120 before the move. Under a town
  // turned by 20 the house needs 100 of its own. fmod lets a sum such as 480 count as 120 too.
  EXPECT_NEAR(std::fmod(house->m_vRotation.y + to->m_vRotation.y, 360.0f), 120.0f, 1e-3f);
}

TEST_F(EditorUtilsTest, CtrlClickClonesATreeIntoItsHouseAndDragsTheCopy) {
  // A tree entry is a list of name, position and heading, so Trees[1][2][3] is the z of the first
  // tree, here 10.
  auto town = MakeTown("Town1", "{Pos = {0, 0, 0}, Houses = {House1 = {Pos = {0, 0, 0}, Trees = {{'NoSuchTree', {0, 0, 10}, 15}}}}}");
  House* house = HouseNamed(*town, "House1");
  ASSERT_NE(house, nullptr);
  ASSERT_EQ(house->GetChildren().size(), 1u);
  auto* tree = dynamic_cast<EditorTree*>(house->GetChildren().front());
  ASSERT_NE(tree, nullptr);
  // An unknown tree: no tree, a console line, the box stays.
  EXPECT_EQ(tree->GetTree(), nullptr);
  EXPECT_TRUE(Logged("NoSuchTree"));
  ASSERT_NE(tree->GetEditorBox(), nullptr);
  m_pUtils->Select(tree);
  // Ctrl has to be down in the frame of the press, as that is what turns a drag into a clone. It
  // is let go afterwards so that the later keys are read without it.
  Hold(KEY_CTRL, true);
  m_fNowMs = 1000;
  Frame({NInput::BC_LEFT_DOWN});
  Hold(KEY_CTRL, false);
  ASSERT_EQ(house->GetChildren().size(), 2u);
  // The copy is expected last among the house's children, with the source still in front of it.
  auto* copy = dynamic_cast<EditorTree*>(house->GetChildren().back());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(m_pUtils->GetSelected(), copy->GetEditorBox());
  // The drag that the press starts belongs to the copy; the source must stay where it is.
  EXPECT_TRUE(copy->GetEditorBox()->IsDragging());
  EXPECT_FALSE(tree->GetEditorBox()->IsDragging());
  EXPECT_EQ(Length("Town.Town1.Houses.House1.Trees"), 2);
  // Second entry, its position, z: the copy starts with the same 10 as the source.
  EXPECT_EQ(m_Lua.Eval("Town.Town1.Houses.House1.Trees[2][2][3]"), "10");
  EXPECT_EQ(copy->m_vPosition, tree->m_vPosition);
  // Deleting the copy leaves the source and clears the copy's entry through the scripts.
  Frame({NInput::BC_LEFT_UP});
  Key(KEY_DELETE);
  EXPECT_EQ(house->GetChildren().size(), 1u);
  EXPECT_EQ(m_Lua.Eval("cleared"), "1");
}

// The tree's world heading is 10 + 5 = 15. House B is turned by 40, so the copy needs -25 of its
// own, and -25 + 40 gives 15 again.
TEST_F(EditorUtilsTest, AnObjectLinkedToAnotherHouseIsCopiedThereWhereItStood) {
  auto town = MakeTown("Town1",
                       "{Pos = {0, 0, 0}, Houses = {A = {Pos = {0, 0, 0}, Rot = 10, Trees = {{'', {3, 0, 4}, 5}}},"
                       " B = {Pos = {20, 0, 0}, Rot = 40}}}");
  House* a = HouseNamed(*town, "A");
  House* b = HouseNamed(*town, "B");
  ASSERT_TRUE(a != nullptr && b != nullptr);
  auto* tree = dynamic_cast<EditorTree*>(a->GetChildren().front());
  ASSERT_NE(tree, nullptr);
  const D3DXVECTOR3 before = WorldPosition(*tree);
  m_pUtils->Select(tree);
  // The same call that moves houses between towns also links an object to another house. A ends up
  // without the tree, so from here on the test uses the child found in B and not the old pointer.
  m_pUtils->MoveHouseToTown(b->GetEditorBox());
  EXPECT_TRUE(a->GetChildren().empty());
  ASSERT_EQ(b->GetChildren().size(), 1u);
  CRenderObject3D* copy = b->GetChildren().front();
  const D3DXVECTOR3 after = WorldPosition(*copy);
  EXPECT_NEAR(after.x, before.x, 1e-2f);
  EXPECT_NEAR(after.z, before.z, 1e-2f);
  EXPECT_NEAR(std::fmod(copy->m_vRotation.y + 40.0f, 360.0f), 15.0f, 1e-3f);
  // The selection follows to the copy, so the next edit acts on the object that is now in the
  // scene.
  EXPECT_EQ(m_pUtils->GetSelected()->GetOwner(), copy);
  EXPECT_EQ(Length("Town.Town1.Houses.B.Trees"), 1);
}

TEST_F(EditorUtilsTest, AnArmyMarkerIsPlacedFromTheDialogAndDeletingItRemovesItsEntry) {
  // The class must be registered before an army is placed, because WorldArmy.new calls
  // EditorArmy:new.
  RegisterEditorArmyClass();
  m_Lua.Run(kArmyScript);
  // The list item starts with a null pointer, meaning no marker yet. Field 462 holds the chosen
  // army and 470 the radius.
  m_Dialog.AddItem(462, "Wolves", nullptr);
  m_Dialog.m_Texts[462] = "Wolves";
  m_Dialog.m_Texts[470] = "75";
  m_pUtils->PlaceArmy(D3DXVECTOR3(30, 0, 60));
  EXPECT_EQ(m_Lua.Eval("ArmyPos.Wolves.x"), "30");
  EXPECT_EQ(m_Lua.Eval("ArmyPos.Wolves.z"), "60");
  EXPECT_EQ(m_Lua.Eval("ArmyPos.Wolves.radius"), "75");
  DrawableBBox* box = m_pUtils->GetSelected();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetType(), DrawableBBox::EOT_ARMY);
  auto* marker = dynamic_cast<EditorArmy*>(box->GetOwner());
  ASSERT_NE(marker, nullptr);
  // The item holds an untyped pointer, so the address must be that of the CRenderObject3D base;
  // the cast makes the comparison use the same one.
  EXPECT_EQ(m_Dialog.m_Items[462][0].m_pData, static_cast<CRenderObject3D*>(marker));
  marker->UpdateNow();
  EXPECT_EQ(m_Dialog.GetText(468), "30.00");
  // A move is told to the scripts.
  m_pUtils->SetPosX(35);
  // The setter changes the marker, and the scripts' values are read after the update. Only x was
  // set, so z must still arrive as 60.
  marker->UpdateNow();
  EXPECT_EQ(m_Lua.Eval("lastArmy.x"), "35");
  EXPECT_EQ(m_Lua.Eval("lastArmy.z"), "60");
  // A radius that is not a number must not stop the next, valid call from reaching the scripts.
  marker->SetRadius(std::numeric_limits<float>::quiet_NaN());
  marker->SetRadius(90);
  EXPECT_EQ(m_Lua.Eval("lastArmy.radius"), "90");
  Key(KEY_DELETE);
  EXPECT_EQ(m_Lua.Eval("ArmyPos.Wolves"), "nil");
  // deletedArmy is set inside the script's own army:delete, so the key has to go through that
  // method, which in turn deletes the marker.
  EXPECT_EQ(m_Lua.Eval("deletedArmy"), "Wolves");
  EXPECT_EQ(m_pUtils->GetSelected(), nullptr);
  // The army stays in the list but its pointer is cleared; otherwise the item would point at a
  // deleted marker.
  EXPECT_EQ(m_Dialog.m_Items[462][0].m_pData, nullptr);
}

TEST_F(EditorUtilsTest, HostileArmyScriptsPlaceNothing) {
  // Each script fails one step later than the one before: no class table, no function, no result,
  // a result without a usable marker, an error. The last makes a real marker but leaves ArmyPos a
  // number, so there is nowhere to write the entry.
  const char* const scripts[] = {
      "WorldArmy = nil",
      "WorldArmy = 5",
      "WorldArmy = {new = 7}",
      "WorldArmy = {new = function() return nil end}",
      "WorldArmy = {new = function() return {} end}",
      "WorldArmy = {new = function() return {editorArmy = 5} end}",
      "WorldArmy = {new = function() return {editorArmy = {}} end}",
      "WorldArmy = {new = function() error('broken') end}",
      "WorldArmy = {new = function() return {editorArmy = EditorArmy:new({Name = 'x'})} end} ArmyPos = 3",
  };
  RegisterEditorArmyClass();
  m_Dialog.m_Texts[462] = "Wolves";
  for (const char* script : scripts) {
    // Output and ArmyPos are reset in every round, so that neither a message nor an entry from the
    // previous script can satisfy the checks.
    CScriptEnv::Output().clear();
    m_Lua.Run("ArmyPos = nil");
    m_Lua.Run(script);
    m_pUtils->PlaceArmy(D3DXVECTOR3(1, 0, 2));
    EXPECT_EQ(m_pUtils->GetSelected(), nullptr) << script;
    EXPECT_TRUE(Logged("EditorUtils")) << script;
  }
  // Nothing at all without a chosen army.
  m_Lua.Run(kArmyScript);
  m_Lua.Run("ArmyPos = {}");
  m_Dialog.m_Texts[462] = "";
  m_pUtils->PlaceArmy(D3DXVECTOR3(1, 0, 2));
  // next gives nil only for a table without keys, so this also rules out an entry under the empty
  // name.
  EXPECT_EQ(m_Lua.Eval("next(ArmyPos)"), "nil");
  // EditorArmy:new needs the army's table; a number raises a script error, which reaches C++ as an
  // exception.
  EXPECT_THROW(m_Lua.Run("EditorArmy:new(5)"), std::exception);
}

TEST_F(EditorUtilsTest, ClonesFromHostileCloneFunctionsPlaceNothing) {
  auto town = MakeTown("Town1", "{Pos = {0, 0, 0}, Houses = {House1 = {Pos = {0, 0, 0}, Trees = {{'', {0, 0, 10}, 0}}}}}");
  House* house = HouseNamed(*town, "House1");
  auto* tree = dynamic_cast<EditorTree*>(house->GetChildren().front());
  ASSERT_NE(tree, nullptr);
  // The cases are a missing function, a value that cannot be called, two results that are no
  // tables, and an error.
  const char* const scripts[] = {
      "clone = nil",
      "clone = 5",
      "clone = function(t) return 5 end",
      "clone = function(t) return nil end",
      "clone = function(t) error('no copy') end",
  };
  for (const char* script : scripts) {
    m_Lua.Run(script);
    m_pUtils->Select(tree);
    m_pUtils->CloneSelected();
    EXPECT_EQ(house->GetChildren().size(), 1u) << script;
    // Both sides are checked: a failed clone may leave neither a child in the house nor an entry
    // in its Trees.
    EXPECT_EQ(Length("Town.Town1.Houses.House1.Trees"), 1) << script;
  }
  // A template holding a function and a cycle: the demo's clone copies what it can; the
  // editor only checks that a table came back.
  m_Lua.Run(
      "clone = function(t) local c = {} for k, v in pairs(t) do c[k] = v end return c end"
      " Town.Town1.Houses.House1.Trees[1].f = print Town.Town1.Houses.House1.Trees[1].me ="
      " Town.Town1.Houses.House1.Trees[1]");
  m_pUtils->Select(tree);
  m_pUtils->CloneSelected();
  EXPECT_EQ(house->GetChildren().size(), 2u);
}

TEST_F(EditorUtilsTest, ADialogPromptOrEmptyChoicePlacesNothing) {
  auto town = MakeTown("Town1", "{Pos = {0, 0, 0}, Houses = {House1 = {Pos = {0, 0, 0}}}}");
  House* house = HouseNamed(*town, "House1");
  m_pUtils->Select(house);
  // Each row has the add mode, the dialog list its choice is read from, and the house's table that
  // would get the entry. A list number of 0 means that no choice text is set for that mode.
  struct {
    int m_nMode;
    int m_nCombo;
    const char* m_szList;
  } const cases[] = {{EAM_TREE, 376, "Trees"}, {EAM_NPC, 387, "Npcs"}, {EAM_SAO, 476, "Saos"},
                     {EAM_OBJECT, 337, "Objs"}, {EAM_PSP, 367, "Psps"}, {EAM_SKM, 0, "Skms"}};
  for (const auto& c : cases) {
    // The second text is the dialog's prompt to choose a tree, in the Windows code page 1251. It
    // must count as no choice, just like the empty text.
    for (const std::string& text : {std::string(), Cp1251FromUtf8("Выберите дерево")}) {
      if (c.m_nCombo != 0) m_Dialog.m_Texts[c.m_nCombo] = text;
      m_pUtils->PlaceByMode(c.m_nMode, D3DXVECTOR3(1, 0, 1));
      // The house may not have the list at all, so a missing one is counted as empty.
      EXPECT_EQ(Length(std::string("(Town.Town1.Houses.House1.") + c.m_szList + " or {})"), 0) << c.m_szList;
    }
  }
  EXPECT_TRUE(house->GetChildren().empty());
  // SKM items that do not split are skipped; none left: nothing placed.
  m_Dialog.AddItem(450, "broken item", nullptr);
  m_pUtils->PlaceSkm(D3DXVECTOR3(1, 0, 1), nScript::Table());
  EXPECT_EQ(Length("Town.Town1.Houses.House1.Skms"), 0);
  // A chosen tree is placed at the point in the house's frame.
  m_Dialog.m_Texts[376] = "Oak";
  m_pUtils->PlaceByMode(EAM_TREE, D3DXVECTOR3(7, 3, 9));
  EXPECT_EQ(m_Lua.Eval("Town.Town1.Houses.House1.Trees[1][1]"), "Oak");
  EXPECT_EQ(m_Lua.Eval("Town.Town1.Houses.House1.Trees[1][2][1]"), "7");
  // The point's height of 3 is not kept: the entry gets y = 0, while x and z are taken over as
  // they are.
  EXPECT_EQ(m_Lua.Eval("Town.Town1.Houses.House1.Trees[1][2][2]"), "0");
}

TEST_F(EditorUtilsTest, ATargetHouseWithoutAnInverseLeavesTheObjectWhereItIs) {
  auto town = MakeTown("Town1",
                       "{Pos = {0, 0, 0}, Houses = {A = {Pos = {0, 0, 0}, Trees = {{'', {3, 0, 4}, 5}}}, B = {Pos = {20, 0, 0}}}}");
  House* a = HouseNamed(*town, "A");
  House* b = HouseNamed(*town, "B");
  ASSERT_TRUE(a != nullptr && b != nullptr);
  auto* tree = dynamic_cast<EditorTree*>(a->GetChildren().front());
  // The update comes before the matrix is cleared, so that the world matrix is settled first and
  // the zeros are what the move finds.
  b->UpdateNow();
  // An all-zero matrix has determinant 0, so no position in B's frame can be worked out from a
  // world position.
  std::memset(&b->m_mWorld, 0, sizeof b->m_mWorld);  // a collapsed transform
  m_pUtils->Select(tree);
  m_pUtils->MoveHouseToTown(b->GetEditorBox());
  // The check for an inverse has to come before anything is taken from A: the same tree object and
  // its entry are both still there.
  ASSERT_EQ(a->GetChildren().size(), 1u);
  EXPECT_EQ(a->GetChildren().front(), tree);
  EXPECT_TRUE(b->GetChildren().empty());
  EXPECT_EQ(Length("Town.Town1.Houses.A.Trees"), 1);
  // Placing into it from the dialog is refused too.
  m_Dialog.m_Texts[376] = "Oak";
  // The house is passed in directly, so this refusal does not depend on what is selected.
  m_pUtils->PlaceTree(D3DXVECTOR3(1, 0, 1), nScript::Table(), b);
  EXPECT_TRUE(b->GetChildren().empty());
}

TEST_F(EditorUtilsTest, TheRightButtonEndsALinkWithoutMovingAnything) {
  auto town = MakeTown("Town1", "{Pos = {0, 0, 0}, Houses = {A = {Pos = {0, 0, 0}, Trees = {{'', {3, 0, 4}, 5}}}}}");
  House* a = HouseNamed(*town, "A");
  auto* tree = dynamic_cast<EditorTree*>(a->GetChildren().front());
  m_pUtils->Select(tree);
  // The held state is set along with the press event, so the input looks the same as with a real
  // button kept down over several frames.
  m_pInput->m_bMiddleDown = true;
  Frame({NInput::BC_MIDDLE_DOWN});
  EXPECT_TRUE(m_pUtils->IsLinking());
  Frame({});
  nEvent::NullInfo info;
  // The right press comes through the global event, not through the frame's button list.
  g_evRightDown.Raise(info);
  EXPECT_FALSE(m_pUtils->IsLinking());
  m_pInput->m_bMiddleDown = false;
  // The middle button's release normally completes a link. After the right press it must find none
  // to complete, so the tree stays in A.
  Frame({NInput::BC_MIDDLE_UP});
  EXPECT_EQ(a->GetChildren().size(), 1u);
  // A town is never linked.
  m_pUtils->Select(town.get());
  Frame({NInput::BC_MIDDLE_DOWN});
  EXPECT_FALSE(m_pUtils->IsLinking());
}

TEST_F(EditorUtilsTest, AligningLaysAStaticObjectOnTheGroundAndJumpingLooksAtIt) {
  CEditTestObject object(1, 10);
  object.m_vPosition.y = 4;
  object.m_vRotation.x = 12;
  m_pUtils->Select(&object);
  Key(34);  // G
  EXPECT_NEAR(object.m_vRotation.x, 0.0f, 1e-3f);
  EXPECT_EQ(object.m_vPosition.y, 0.0f);
  // The height before the alignment is kept as the previous position, while the current one drops
  // from 4 to 0.
  EXPECT_EQ(object.m_vPreviousPosition.y, 4.0f);
  ASSERT_EQ(m_pUtils->GetUndoList().size(), 1u);
  // The undo step stores the state before the change, so it holds the tilt of 12 and not the new
  // 0.
  EXPECT_EQ(m_pUtils->GetUndoList().back().m_vRotation.x, 12.0f);
  // Only static objects are aligned.
  CEditTestObject npc(1, 10, DrawableBBox::EOT_NPC);
  m_pUtils->Select(&npc);
  Key(34);
  // The count stays at 1: a refused alignment must not add an empty undo step.
  EXPECT_EQ(m_pUtils->GetUndoList().size(), 1u);
  // The camera stands back from the selection and looks at it from above.
  m_pUtils->Select(&object);
  Key(36);  // J
  CCamera* camera = CSingleton<CCamera>::Instance();
  // With a distance of 0 the camera does not orbit at a radius; its target is the viewpoint
  // itself. That is why the target must lie above the object, which is at height 0 since the
  // alignment.
  EXPECT_EQ(camera->m_fDistance, 0.0f);
  EXPECT_FLOAT_EQ(camera->m_vRotation.x, -45.0f);
  EXPECT_GT(camera->GetTarget()->y, 0.0f);
}

TEST_F(EditorUtilsTest, AnEditorTreeWritesItsMovesIntoItsEntry) {
  auto town = MakeTown("Town1", "{Pos = {0, 0, 0}, Houses = {A = {Pos = {0, 0, 0}, Trees = {{'Gone', {1, 2, 3}, 5}}}}}");
  auto* tree = dynamic_cast<EditorTree*>(HouseNamed(*town, "A")->GetChildren().front());
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->m_vPosition, D3DXVECTOR3(1, 2, 3));
  EXPECT_EQ(tree->m_vRotation.y, 5.0f);
  EXPECT_EQ(tree->GetEditorBox()->GetType(), DrawableBBox::EOT_TREE);
  m_pUtils->Select(tree);
  m_pUtils->SetRotY(30);
  m_pUtils->SetPosX(8);
  // The entry and the dialog fields are read after an update, which follows both setters.
  tree->UpdateNow();
  EXPECT_EQ(m_Lua.Eval("Town.Town1.Houses.A.Trees[1][3]"), "30");
  // Index 2 is the position list and its first item is x; index 3 of the entry is the heading.
  EXPECT_EQ(m_Lua.Eval("Town.Town1.Houses.A.Trees[1][2][1]"), "8");
  EXPECT_EQ(m_Dialog.GetText(377), "8.00");
  EXPECT_EQ(m_Dialog.GetText(381), "30.00");
  tree->SetTreeName("AlsoGone");
  // The new name is in the entry at once, without another update.
  EXPECT_EQ(m_Lua.Eval("Town.Town1.Houses.A.Trees[1][1]"), "AlsoGone");
  EXPECT_EQ(tree->GetTree(), nullptr);
  // The name is unknown, so there is no tree to draw, and Render throws instead of using the null
  // pointer.
  EXPECT_THROW(tree->Render(), CGameException);
  // Entries that are no tables make no tree.
  m_Lua.Run("badEntry = 5");
  lua_getglobal(m_Lua.L(), "badEntry");
  // The wrapper takes the value from the top of the Lua stack. The stack is emptied before the
  // call, so CreateTree has only the wrapper to work from.
  nScript::Table bad(-1);
  lua_settop(m_Lua.L(), 0);
  // A bad entry gives a null result and not an exception, so callers have to check for it.
  EXPECT_EQ(m_Host.CreateTree(bad), nullptr);
}
