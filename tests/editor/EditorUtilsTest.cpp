// The editor utilities: the switch and the Lua global `e`, hostile key tables, undo and
// its limits, the dialog's setters, picking with cycling, the double click that takes a
// drag back, Escape, presses on the editor window, and forgetting deleted objects.
#include "editor/EditorUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "tests/editor/EditorUtilsTestEnv.h"

TEST_F(EditorUtilsTest, OffTheEditorReactsToNothingAndHasNoE) {
  EditorUtils::Destroy();
  SetWorldEditorEnabled(false);
  m_Lua.Run("enableEditor = false e = nil");
  Make();
  EXPECT_FALSE(m_pUtils->m_bEnabled);
  EXPECT_FALSE(IsWorldEditorEnabled());
  EXPECT_EQ(m_Lua.Eval("e"), "nil");
  CEditTestObject object(1, 10);
  m_pUtils->Select(&object);
  object.m_vPosition.x = 5;
  Key(KEY_DELETE);
  Click(1000);
  Click(1050);
  Hold(KEY_CTRL, true);
  Key(KEY_Z);
  Hold(KEY_CTRL, false);
  EXPECT_EQ(object.m_vPosition.x, 5.0f);
  EXPECT_TRUE(m_Dialog.m_Presses.empty());
  // A right press reaches no listener of the editor.
  nEvent::NullInfo info;
  g_evRightDown.Raise(info);
}

TEST_F(EditorUtilsTest, EIsAnObjectScriptsCanPrintAndCompareOnly) {
  EXPECT_TRUE(m_pUtils->m_bEnabled);
  EXPECT_TRUE(IsWorldEditorEnabled());
  EXPECT_EQ(m_Lua.Eval("type(e)"), "userdata");
  EXPECT_EQ(m_Lua.Eval("string.sub(tostring(e), 1, 3)"), "e (");
  EXPECT_EQ(m_Lua.Eval("tostring(e == e)"), "true");
  EXPECT_EQ(m_Lua.Eval("e.Select"), "nil");
  EXPECT_EQ(m_pUtils->GetKeyCode(EditorUtils::EK_TOGGLE_DIALOG), 60);
  EXPECT_EQ(m_pUtils->GetKeyCode(EditorUtils::EK_AXES_X), 45);
}

TEST_F(EditorUtilsTest, MistypedKeyTablesGiveNoKeys) {
  const char* const scripts[] = {
      "Input = nil",
      "Input = 5",
      "Input = {ToggleDialog = {}, LookDown = 7, Editor = 'Move'}",
      "Input = {Editor = {Move = {}, Rotation = 3, Scale = 'NoSuchKey', axesX = false}}",
  };
  for (const char* script : scripts) {
    EditorUtils::Destroy();
    m_Lua.Run(script);
    Make();
    for (int key = 0; key < EditorUtils::EK_COUNT; ++key)
      EXPECT_EQ(m_pUtils->GetKeyCode(static_cast<EditorUtils::E_KEY>(key)), 255) << script << " key " << key;
    Key(255);
    EXPECT_TRUE(m_Dialog.m_Presses.empty()) << script;
  }
}

TEST_F(EditorUtilsTest, KeysPressTheDialogsRadioButtonsAndToggleIt) {
  Key(2);      // '1': Move
  Key(3);      // '2': Rotation
  Key(4);      // '3': Scale
  Key(45);     // X
  Key(21);     // Y
  Key(22);     // U: the third axis
  EXPECT_EQ(m_Dialog.m_Presses, (std::vector<int>{329, 330, 331, 433, 434, 435}));
  Key(60);
  EXPECT_TRUE(m_Dialog.m_bMinimized);
  Key(60);
  EXPECT_FALSE(m_Dialog.m_bMinimized);
}

// Keys typed quickly arrive in one frame: the undo keys count the modifier as it was at
// each event, not as the frame left it.
TEST_F(EditorUtilsTest, AQuickUndoWithinOneFrameCountsTheModifierAtItsEvent) {
  CEditTestObject object(1, 10);
  m_pUtils->Select(&object);
  for (int i = 1; i <= 3; ++i) m_pUtils->SetPosX(static_cast<float>(i));
  constexpr std::uint8_t KEY_ALT = 56, KEY_BACKSPACE = 14;
  struct {
    std::initializer_list<NInput::ST_KEY_TYPE> keys;
    float x;  // afterwards
  } const cases[] = {
      {{{KEY_CTRL, 1}, {KEY_Z, 1}, {KEY_Z, 0}, {KEY_CTRL, 0}}, 2.0f},   // Ctrl+Z, all in the frame
      {{{KEY_ALT, 1}, {KEY_BACKSPACE, 1}, {KEY_ALT, 0}}, 1.0f},           // Alt+Backspace
      {{{KEY_CTRL, 1}, {KEY_CTRL, 0}, {KEY_Z, 1}, {KEY_Z, 0}}, 1.0f},   // Ctrl let go before the Z
      {{{KEY_Z, 1}, {KEY_CTRL, 1}, {KEY_CTRL, 0}}, 1.0f},                // Z before the Ctrl
  };
  for (const auto& c : cases) {
    Frame({}, c.keys);
    EXPECT_EQ(object.m_vPosition.x, c.x);
  }
  // Ctrl held from an earlier frame and let go in this one after the Z still counts.
  Hold(KEY_CTRL, false);
  Frame({}, {{KEY_Z, 1}, {KEY_CTRL, 0}});
  EXPECT_EQ(object.m_vPosition.x, 0.0f);
}

TEST_F(EditorUtilsTest, UndoKeepsThirtyStepsAndTheSetterValuesAreChecked) {
  CEditTestObject object(1, 10);
  m_pUtils->Select(&object);
  ASSERT_EQ(m_pUtils->GetSelected(), object.Box());
  for (int i = 1; i <= 31; ++i) m_pUtils->SetPosX(static_cast<float>(i));
  EXPECT_EQ(m_pUtils->GetUndoList().size(), 30u);
  EXPECT_EQ(m_pUtils->GetUndoList().front().m_vPosition.x, 1.0f) << "the oldest (x = 0) was dropped";
  Hold(KEY_CTRL, true);
  for (int i = 0; i < 31; ++i) Key(KEY_Z);
  Hold(KEY_CTRL, false);
  EXPECT_EQ(object.m_vPosition.x, 1.0f);
  EXPECT_TRUE(m_pUtils->GetUndoList().empty());

  // Values that are no numbers change nothing; a scale stays above 0.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  m_pUtils->SetPosZ(nan);
  m_pUtils->SetRotY(inf);
  m_pUtils->SetScaleX(-inf);
  EXPECT_TRUE(m_pUtils->GetUndoList().empty());
  m_pUtils->SetScaleY(0.0f);
  m_pUtils->SetScaleZ(-3.0f);
  EXPECT_GT(object.m_vScale.y, 0.0f);
  EXPECT_GT(object.m_vScale.z, 0.0f);
  m_pUtils->SetRotY(45.0f);
  EXPECT_EQ(object.m_vRotation.y, 45.0f);
  EXPECT_TRUE(object.m_bRotationDirty);
  EXPECT_EQ(m_pUtils->GetUndoList().size(), 3u);
}

TEST_F(EditorUtilsTest, AReleaseWithoutChangeAddsNoStepAndADoubleClickTakesTheDragBack) {
  CEditTestObject object(1, 10);
  m_pUtils->Select(&object);
  m_fCursorX = m_fCursorY = 2;  // over nothing: the double click's pick finds no box
  m_fNowMs = 1000;
  Frame({NInput::BC_LEFT_DOWN});
  EXPECT_TRUE(object.Box()->IsDragging());
  Frame({NInput::BC_LEFT_UP});
  EXPECT_TRUE(m_pUtils->GetUndoList().empty());

  m_fNowMs = 2000;
  Frame({NInput::BC_LEFT_DOWN});
  object.m_vPosition.x = 3;  // what the gizmo would do
  Frame({NInput::BC_LEFT_UP});
  ASSERT_EQ(m_pUtils->GetUndoList().size(), 1u);
  m_fNowMs = 2150;  // the second press of a double click
  Frame({NInput::BC_LEFT_DOWN});
  EXPECT_EQ(object.m_vPosition.x, 0.0f);
  EXPECT_TRUE(m_pUtils->GetUndoList().empty());
  EXPECT_EQ(m_pUtils->GetSelected(), nullptr) << "the pick on empty ground selects nothing";
  ASSERT_FALSE(m_Dialog.m_SelectedByData.empty());
  EXPECT_EQ(m_Dialog.m_SelectedByData.back(), (std::pair<int, const void*>(319, nullptr)));
}

TEST_F(EditorUtilsTest, ADoubleClickAfterStepsWereDroppedUndoesOnlyWhatIsLeft) {
  CEditTestObject object(1, 10);
  m_pUtils->Select(&object);
  m_fCursorX = m_fCursorY = 2;
  for (int i = 0; i < 20; ++i) m_pUtils->SetPosX(static_cast<float>(i));
  m_fNowMs = 1000;
  Frame({NInput::BC_LEFT_DOWN, NInput::BC_LEFT_UP});  // depth 20 kept
  for (int i = 0; i < 20; ++i) m_pUtils->SetPosZ(static_cast<float>(i));  // 40 pushed, 30 kept
  m_fNowMs = 1100;
  Frame({NInput::BC_LEFT_DOWN});
  EXPECT_EQ(m_pUtils->GetUndoList().size(), 20u);
}

TEST_F(EditorUtilsTest, DoubleClicksWalkNestedBoxesFromTheSmallestAndStartAgainElsewhere) {
  CEditTestObject large(3, 10), small(1, 10), middle(2, 10);
  CEditTestObject aside(1, 10);
  aside.SetPosition(D3DXVECTOR3(6, 0, 0));
  aside.UpdateNow();
  aside.Box()->TransformCorners();
  std::vector<DrawableBBox*> picked;
  double now = 1000;
  auto doubleClick = [&] {
    Click(now);
    Click(now + 50);
    now += 1000;
    picked.push_back(m_pUtils->GetSelected());
  };
  for (int i = 0; i < 4; ++i) doubleClick();
  EXPECT_EQ(picked, (std::vector<DrawableBBox*>{small.Box(), middle.Box(), large.Box(), small.Box()}));
  EXPECT_TRUE(small.Box()->IsSelected());
  EXPECT_FALSE(large.Box()->IsSelected());
  // Elsewhere: a new list (the box to the right alone).
  m_fCursorX = 32 + 32 * 6.0f / 10;
  doubleClick();
  EXPECT_EQ(picked.back(), aside.Box());
  m_fCursorX = 32;
  doubleClick();
  EXPECT_EQ(picked.back(), small.Box());
}

TEST_F(EditorUtilsTest, EscapeLeavesAnAddModeThroughItsButtonAndOtherwiseRevertsTheDrag) {
  const int buttons[] = {0, 436, 437, 439, 448, 484, 449, 453, 454, 463};
  for (int mode = 1; mode <= 9; ++mode) {
    m_Dialog.m_Presses.clear();
    m_pUtils->SetAddMode(mode);
    Key(KEY_ESC);
    EXPECT_EQ(m_Dialog.m_Presses, std::vector<int>{buttons[mode]}) << mode;
  }
  m_pUtils->SetAddMode(0);
  CEditTestObject object(1, 10);
  m_pUtils->Select(&object);
  m_fCursorX = m_fCursorY = 2;
  Frame({NInput::BC_LEFT_DOWN});
  object.m_vPosition.x = 4;
  Key(KEY_ESC);
  EXPECT_FALSE(object.Box()->IsDragging());
  EXPECT_EQ(object.m_vPosition.x, 0.0f);
  EXPECT_TRUE(m_pUtils->GetUndoList().empty());
}

TEST_F(EditorUtilsTest, APressOnTheEditorWindowIsTheWindows) {
  CEditTestObject object(1, 10);
  m_pUtils->Select(&object);
  m_Dialog.m_Over[0] = m_Dialog.m_Over[1] = 0;
  m_Dialog.m_Over[2] = m_Dialog.m_Over[3] = 64;
  Frame({NInput::BC_LEFT_DOWN});
  EXPECT_FALSE(object.Box()->IsDragging());
  Click(1000);
  Click(1050);
  EXPECT_EQ(m_pUtils->GetSelected(), object.Box()) << "no pick through the window";
  Frame({NInput::BC_MIDDLE_DOWN});
  EXPECT_FALSE(m_pUtils->IsLinking());
}

TEST_F(EditorUtilsTest, ADeletedObjectLeavesNoTraceInTheEditor) {
  auto doomed = std::make_unique<CEditTestObject>(1, 10);
  CEditTestObject other(2, 10);
  m_Dialog.AddItem(462, "Wolves", static_cast<CRenderObject3D*>(doomed.get()));
  m_pUtils->Select(doomed.get());
  m_pUtils->SetPosX(1);
  m_pUtils->Select(&other);
  m_pUtils->SetPosX(2);
  Click(1000);
  Click(1050);  // candidates: the other box is left to cycle to
  ASSERT_FALSE(m_pUtils->GetCandidates().empty());
  m_pUtils->Select(doomed.get());
  doomed.reset();
  EXPECT_EQ(m_pUtils->GetSelected(), nullptr);
  EXPECT_EQ(m_pUtils->GetUndoList().size(), 1u);
  for (const auto& candidate : m_pUtils->GetCandidates()) EXPECT_NE(candidate.second->GetOwner(), nullptr);
  EXPECT_EQ(m_Dialog.m_Items[462][0].m_pData, nullptr);
  // Undo, cycling and the keys only see what is left.
  Hold(KEY_CTRL, true);
  Key(KEY_Z);
  Key(KEY_Z);
  Hold(KEY_CTRL, false);
  EXPECT_EQ(other.m_vPosition.x, 0.0f);
  Click(3000);
  Click(3050);
  EXPECT_EQ(m_pUtils->GetSelected(), other.Box());
}

TEST_F(EditorUtilsTest, DeleteRemovesTheSelectedObjectFromItsHouse) {
  auto town = MakeTown("Town1", "{Pos = {0, 0, 0}, Houses = {House1 = {Pos = {0, 0, 0}}}}");
  House* house = HouseNamed(*town, "House1");
  ASSERT_NE(house, nullptr);
  auto* object = new CEditTestObject(1, 10, DrawableBBox::EOT_OBJECT, house);
  house->AddChild(object);
  m_pUtils->Select(object);
  m_pUtils->SetPosX(2);
  Key(KEY_DELETE);
  EXPECT_EQ(m_pUtils->GetSelected(), nullptr);
  EXPECT_TRUE(m_pUtils->GetUndoList().empty());
  EXPECT_TRUE(house->GetChildren().empty());
  // Towns go through the world level (here the test's list).
  m_pUtils->Select(town.release());
  m_Towns.emplace_back(dynamic_cast<Town*>(m_pUtils->GetSelected()->GetOwner()));
  Key(KEY_DELETE);
  EXPECT_TRUE(m_Towns.empty());
  EXPECT_TRUE(m_pUtils->GetTowns().empty());
}
