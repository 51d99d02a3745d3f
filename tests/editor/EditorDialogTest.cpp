// The editor window without a device: the control table, groups and panels, the gizmo
// settings per mode, the Add buttons, typed values, the object lists from files and Lua
// (hostile tables included) and the town list.
#include "editor/EditorDialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editor/EditorUtils.h"
#include "engine/EngineEditorHost.h"
#include "gui/DXUTWideText.h"
#include "platform/TextEncoding.h"
#include "platform/VirtualKeys.h"
#include "render/DrawableBBox.h"
#include "render/ScriptableRenderObject3D.h"
#include "tests/core/FileSystemTestEnv.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/support/FakeEditorHost.h"

namespace nEditorDialogTest {

// A selectable object: its box has the given kind (a static object by default).
class CTestObject : public ScriptableRenderObject3D {
 public:
  explicit CTestObject(int kind = DrawableBBox::EOT_OBJECT) : ScriptableRenderObject3D("test", nullptr, nullptr) {
    D3DXVECTOR3 corners[8];
    // The bits of the index pick the corner of a unit cube: bit 1 gives x, bit 2 gives y and bit 0
    // gives z, so index 3 is (1, 0, 1).
    for (int i = 0; i < 8; ++i) corners[i] = D3DXVECTOR3((i & 2) ? 1.0f : 0.0f, (i & 4) ? 1.0f : 0.0f, (i & 1) ? 1.0f : 0.0f);
    // The object owns its box and the box is given a pointer back to the object, so the two live
    // and die together.
    m_pBox = std::make_unique<DrawableBBox>(this, corners, kind);
  }
  ~CTestObject() noexcept(false) override = default;
  void Render() override {}
  std::unique_ptr<DrawableBBox> m_pBox;
};

// A town stand-in: a render object with no box.
class CTestTown : public ScriptableRenderObject3D {
 public:
  CTestTown() : ScriptableRenderObject3D("town", nullptr, nullptr) {}
  void Render() override {}
};

// Files on disk (model folders, effects, particle files, scripts), a Lua state, the editor
// utilities with the editor on, and the window made last. The boxes made in editor mode
// reach a recording editor host, not the utilities.
class EditorDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The gizmo settings are static and outlast a window, so without this reset a test would start
    // with the frame and axis an earlier one left behind.
    EditorDialog::ResetGizmoSettings();
    m_Files.WriteFile("Resource/Objects/Rocks/rock.gdl", "m");
    // A gizmo model belongs to the model whose name it carries before "Gizmo": rock.gdl has one
    // here and stone.gdl has none, which the group test relies on.
    m_Files.WriteFile("Resource/Objects/Rocks/rockGizmo.gdl", "m");
    m_Files.WriteFile("Resource/Objects/Rocks/stone.gdl", "m");
    m_Files.WriteFile("Resource/Objects/Ghost/aGizmo.gdl", "m");
    m_Files.WriteFile("Resource/Objects/Ghost/bGizmo.gdl", "m");
    m_Files.WriteFile("Resource/3D/Objects01.ef", "e");
    m_Files.WriteFile("Resource/3D/Creature.ef", "e");
    m_Files.WriteFile("Resource/Psp/fire.psp", "p");
    // The scripts come from the resource archive.
    CArchiveFixture scripts;
    scripts.Add("editorutils.lua", "enableEditor = true\n");
    // Each run adds one to armiesRun, which is nil until the first, so a test can read both
    // whether the script ran and how many times.
    scripts.Add("continent1armies.lua", "armiesRun = (armiesRun or 0) + 1\n");
    m_Files.WriteArchive(0, scripts.Build());
  }
  void TearDown() override {
    // The window goes first, while the object and the utilities it works with still exist. The
    // editor switch is global and is put back last, so that the next test starts with it off.
    m_pDialog.reset();
    m_pObject.reset();
    m_pUtils.reset();
    delete m_pDisk;
    SetWorldEditorEnabled(false);
  }

  // Mounts the files, runs the Lua set-up and makes the utilities and the window.
  void Mount() {
    m_Files.Mount("none");
    m_pDisk = new fs::FileSystemDisk;
    new fs::FileSystemArchive;
  }
  // The order matters: the Lua globals come first, then the test's own script, which may replace
  // them, and the window last, since its lists are already filled from Lua and the files when Make
  // returns.
  void Make(const char* lua = "") {
    Mount();
    m_Lua.Run("WorldLevel = {curContinent = 1} GizmoRanges = {near = 1, far = 4, medium = 2} Editor = {}");
    m_Lua.Run(lua);
    m_pObject = std::make_unique<CTestObject>();  // before the editor is on: no edge lines
    m_pUtils = std::make_unique<EditorUtils>();
    EditorUtils::m_instance = m_pUtils.get();
    // The box is handed over by hand because its own registration does not reach these utilities;
    // the tests then select the object through them.
    m_pUtils->AddBox(m_pObject->m_pBox.get());
    m_pDialog = std::make_unique<EditorDialog>();
  }

  EditorDialog& Dialog() { return *m_pDialog; }
  // The source text is UTF-8 while the window holds its captions in code page 1251, so expected
  // Russian texts are converted before they are compared.
  static std::string W(const char* utf8) { return Cp1251FromUtf8(utf8); }

  bool Visible(int id) const { return m_pDialog->GetControl(id)->GetVisible(); }
  // The ids of the visible controls among groups 1 to 19.
  std::vector<int> VisibleGroups() const {
    std::vector<int> groups;
    for (int g = 1; g < EditorDialog::GROUP_COUNT; ++g) {
      for (CDXUTControl* control : m_pDialog->GetGroup(g)) {
        // One shown control is enough for its group to count, and the break keeps the group from
        // being listed twice. A half-hidden group therefore still appears in the result.
        if (control->GetVisible()) {
          groups.push_back(g);
          break;
        }
      }
    }
    return groups;
  }
  bool AlwaysShownVisible() const {
    for (const auto& spec : EditorDialog::ControlTable()) {
      // A negative group marks the controls that no group or panel call may hide.
      if (spec.m_nGroup < 0 && !m_pDialog->GetControl(spec.m_nId)->GetVisible()) return false;
    }
    return true;
  }

  // Clicks at a control's middle through the window's messages (location (0, 0), caption 30).
  void Click(int id) {
    const CDXUTControl* control = m_pDialog->GetControl(id);
    const auto x = static_cast<WORD>(control->m_x + control->m_width / 2);
    // Control positions are relative to the area below the caption, so the caption's height is
    // added. The Move radio, at y 30 and 22 high, is clicked at 30 + 11 + 30 = 71.
    const auto y = static_cast<WORD>(control->m_y + control->m_height / 2 + 30);
    m_pDialog->MsgProc(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    m_pDialog->MsgProc(nullptr, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
  void Type(const std::string& text) {
    // The cast keeps letters above 127, such as Cyrillic ones, from turning into negative values
    // where char is signed.
    for (char c : text) m_pDialog->MsgProc(nullptr, WM_CHAR, static_cast<unsigned char>(c), 0);
  }
  void Enter() {
    // The three messages come in the order Windows sends them for a real key press, so the edit
    // box sees Enter both as a key and as a character.
    m_pDialog->MsgProc(nullptr, WM_KEYDOWN, VK_RETURN, 0);
    m_pDialog->MsgProc(nullptr, WM_CHAR, VK_RETURN, 0);
    m_pDialog->MsgProc(nullptr, WM_KEYUP, VK_RETURN, 0);
  }

  // Declared first, so it is built before the other members and destroyed after them.
  CFakeEditorHost m_Host;
  CFileSystemEnv m_Files;
  CScriptEnv m_Lua;
  // Made by Mount and deleted by hand in TearDown; it stays null, which delete accepts, in a test
  // that never mounts.
  fs::FileSystemDisk* m_pDisk = nullptr;
  std::unique_ptr<CTestObject> m_pObject;
  std::unique_ptr<EditorUtils> m_pUtils;
  std::unique_ptr<EditorDialog> m_pDialog;
};

TEST(EditorDialogTable, HoldsEveryIdOnceButTheThreeTwins) {
  const auto& table = EditorDialog::ControlTable();
  ASSERT_EQ(table.size(), static_cast<std::size_t>(EditorDialog::CONTROL_COUNT));
  std::map<int, int> counts;
  for (const auto& spec : table) {
    EXPECT_GE(spec.m_nId, 307);
    EXPECT_LE(spec.m_nId, 484);
    EXPECT_GE(spec.m_nGroup, -1);
    EXPECT_LE(spec.m_nGroup, 12);
    ++counts[spec.m_nId];
  }
  // Only ids that occur are counted, so gaps in the range 307 to 484 are allowed; what must not
  // appear is a repeated id other than the three named here.
  for (const auto& [id, count] : counts) EXPECT_EQ(count, (id == 338 || id == 408 || id == 446) ? 2 : 1) << id;
}

TEST_F(EditorDialogTest, ControlsHaveTheKindsSizesAndLooksOfTheirRows) {
  Make();
  struct Case {
    int id;
    unsigned kind;
  };
  const Case kinds[] = {{329, DXUT_CONTROL_RADIOBUTTON}, {334, DXUT_CONTROL_STATIC}, {319, DXUT_CONTROL_COMBOBOX},
                        {436, DXUT_CONTROL_BUTTON},      {336, DXUT_CONTROL_CHECKBOX}, {322, DXUT_CONTROL_EDITBOX},
                        {450, DXUT_CONTROL_LISTBOX},     {338, DXUT_CONTROL_STATIC}, {470, DXUT_CONTROL_EDITBOX}};
  // The search takes the kind as well as the id and gives null when they do not match, so one
  // check covers both.
  for (const Case& c : kinds) EXPECT_NE(Dialog().GetControl(c.id, c.kind), nullptr) << c.id;
  EXPECT_EQ(Dialog().GetControls().size(), 156u);

  // The twins: the search by id finds the first of each.
  EXPECT_EQ(Dialog().GetText(338), "GROUP");
  EXPECT_EQ(Dialog().GetText(408), "Anim");
  EXPECT_EQ(Dialog().GetText(446), "Crop");
  EXPECT_EQ(Dialog().GetText(470), "100");

  struct Look {
    int id;
    D3DCOLOR text;
    bool enabled;
  };
  const Look looks[] = {{321, 0x80FFFFFFu, true},  {322, 0x80606060u, false}, {447, 0x80606060u, false},
                        {319, 0xFF000000u, true},  {445, 0x80FFFFFFu, true},  {451, 0x80FFFFFFu, true},
                        {342, 0x80FFFFFFu, true},  {450, 0x80FFFFFFu, true},  {436, 0xFFFFFF00u, true},
                        {459, 0xFFFFFF00u, true}};
  for (const Look& look : looks) {
    const CDXUTElement* element = Dialog().GetControl(look.id)->GetElement(0);
    ASSERT_NE(element, nullptr) << look.id;
    // Colours are alpha, red, green, blue: 0x80FFFFFF is half-transparent white and 0xFFFFFF00
    // solid yellow. The normal colour differs from row to row, while the disabled and hidden
    // colours below are the same for every control tested.
    EXPECT_EQ(element->m_FontColor.m_States[DXUT_STATE_NORMAL], look.text) << look.id;
    EXPECT_EQ(element->m_FontColor.m_States[DXUT_STATE_DISABLED], 0xC8808080u) << look.id;
    EXPECT_EQ(element->m_FontColor.m_States[DXUT_STATE_HIDDEN], 0u) << look.id;
    EXPECT_EQ(Dialog().GetControl(look.id)->GetEnabled(), look.enabled) << look.id;
  }
  EXPECT_EQ(Dialog().GetComboBox(438)->GetDropHeight(), 200u);
  EXPECT_EQ(Dialog().GetComboBox(337)->GetDropHeight(), 200u);
  EXPECT_EQ(Dialog().GetComboBox(340)->GetDropHeight(), 100u);
  EXPECT_EQ(Dialog().GetComboBox(343)->GetScrollBarWidth(), 10);
  EXPECT_EQ(Dialog().GetEditBox(321)->GetBorderWidth(), 2);
  // The thin border of 2 belongs to certain rows only; this box shows that it is not simply
  // applied to all edit boxes.
  EXPECT_NE(Dialog().GetEditBox(455)->GetBorderWidth(), 2);

  // Sample items stay where no list refills them.
  EXPECT_EQ(Dialog().GetItems(357), (std::vector<std::string>{"Combobox item", "Placeholder"}));
  EXPECT_EQ(Dialog().GetItems(476).size(), 5u);
  // No town has been added yet, so the list holds nothing but its prompt.
  EXPECT_EQ(Dialog().GetItems(319), std::vector<std::string>{W("Выберите город")});
}

TEST_F(EditorDialogTest, StartsWithTheTopRowTheTownChoiceAndTheArmyRow) {
  Make();
  EXPECT_TRUE(AlwaysShownVisible());
  // Group 12, the army row, is the only numbered group shown while no town work is open; showing
  // another group hides it.
  EXPECT_EQ(VisibleGroups(), std::vector<int>{12});
  EXPECT_TRUE(Dialog().IsChecked(329));
  EXPECT_TRUE(Dialog().IsChecked(333));
  EXPECT_TRUE(Dialog().IsChecked(433));
  // Both ways of reaching the window must give the same one, since code outside the editor uses
  // the free function.
  EXPECT_EQ(GetEditorDialog(), &Dialog());
  EXPECT_EQ(EditorDialog::Instance(), &Dialog());
}

// A press belongs to the window only on what it draws: its caption bar and its shown
// controls. Its back between the controls is see-through, and presses there reach the map.
TEST_F(EditorDialogTest, OnlyTheCaptionAndTheShownControlsAreOverTheMap) {
  Make();
  struct Case {
    const char* where;
    bool minimized;
    int x, y;
    bool over;
  };
  // The caption is 30 high; the Move radio lies at (5, 30) of the client area, 70 x 22; the
  // animation list (95, 370, 300 x 150) is hidden until its panel is shown.
  const Case cases[] = {
      {"caption bar", false, 500, 10, true},
      {"the Move radio", false, 40, 30 + 30 + 11, true},
      {"the back right of the top row", false, 1000, 30 + 300, false},
      {"the bottom right corner of the back", false, 1023, 529, false},
      {"under the hidden animation list", false, 200, 30 + 440, false},
      {"right of the window", false, 1024, 10, false},
      {"above the window", false, 40, -1, false},
      {"the folded window's caption", true, 500, 29, true},
      {"below the folded window's caption", true, 40, 30 + 30 + 11, false},
  };
  for (const Case& c : cases) {
    // The folded rows come last in the table, so the window is still minimized after the loop. The
    // point (40, 71) is tried in both states: it hits the Move radio when open and nothing when
    // folded.
    Dialog().SetMinimized(c.minimized);
    EXPECT_EQ(Dialog().IsPointOver(c.x, c.y), c.over) << c.where;
  }
  EXPECT_TRUE(Dialog().IsMinimized());
}

TEST_F(EditorDialogTest, ShowGroupsWalksTowardsZeroWhenShowingAndAwayWhenHiding) {
  Make();
  struct Case {
    int index;
    bool show;
    std::vector<int> visible;
  };
  const Case cases[] = {
      {3, true, {1, 2, 3}},
      {1, false, {12}},
      {11, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {4, false, {1, 2, 3}},
      {-1, true, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    // The cases share one window and build on each other. Showing 3 walks 3, 2, 1; hiding 1 then
    // clears everything from 1 up and brings the army row back; hiding 4 after showing 11 leaves 1
    // to 3.
    Dialog().ShowGroups(c.index, c.show);
    EXPECT_EQ(VisibleGroups(), c.visible) << c.index << " " << c.show;
    EXPECT_TRUE(AlwaysShownVisible());
  }
  // Hiding from group 1 leaves only the army row, so the next call has just that row to hide and
  // nothing stays visible.
  Dialog().ShowGroups(1, false);
  Dialog().ShowGroups(-1, true);  // a negative index only hides the army row
  EXPECT_TRUE(VisibleGroups().empty());
  EXPECT_THROW(Dialog().ShowGroups(20, true), CGameException);
  EXPECT_TRUE(Dialog().IsGroupVisible(0) == false);
}

TEST_F(EditorDialogTest, ShowPanelShowsOnePanelAndHidesOnlyTheOneAsked) {
  Make();
  Dialog().ShowGroups(4, true);
  Dialog().ShowPanel(9, true);
  EXPECT_EQ(VisibleGroups(), (std::vector<int>{1, 2, 3, 4, 9}));
  // Group 7 is shown directly, round ShowPanel, to get two panels visible at once; hiding panel 9
  // must then leave 7 alone.
  for (CDXUTControl* control : Dialog().GetGroup(7)) control->SetVisible(true);
  Dialog().ShowPanel(9, false);
  EXPECT_EQ(VisibleGroups(), (std::vector<int>{1, 2, 3, 4, 7}));
  // Groups 4 and 13 are not panels, and the call refuses them whether it is asked to show or to
  // hide.
  EXPECT_THROW(Dialog().ShowPanel(4, true), CGameException);
  EXPECT_THROW(Dialog().ShowPanel(13, false), CGameException);
}

TEST_F(EditorDialogTest, ShowKindSwapsTheKindLists) {
  Make();
  // Kind 4 is valid but has no controls of its own, so it gives an empty list, whereas 5 and -1
  // below are refused with an exception.
  EXPECT_TRUE(Dialog().GetKindList(4).empty());
  EXPECT_EQ(Dialog().GetKindList(2).size(), 4u);
  Dialog().ShowKind(2);
  EXPECT_TRUE(Visible(371) && Visible(376) && Visible(380) && Visible(381));
  // Showing kind 1 must also hide what kind 2 had shown; otherwise the two lists would lie on the
  // window together.
  Dialog().ShowKind(1);
  EXPECT_FALSE(Visible(371));
  EXPECT_TRUE(Visible(362) && Visible(367));
  EXPECT_EQ(Dialog().GetCurrentKind(), 1);
  EXPECT_THROW(Dialog().ShowKind(5), CGameException);
  EXPECT_THROW(Dialog().ShowKind(-1), CGameException);
}

TEST_F(EditorDialogTest, EachGizmoModeRemembersItsFrameAndAxis) {
  Make();
  Dialog().Press(330);  // Rotate: its remembered LOCAL and 435
  EXPECT_TRUE(Dialog().IsChecked(330));
  EXPECT_TRUE(Dialog().IsChecked(333));
  EXPECT_TRUE(Dialog().IsChecked(435));
  EXPECT_FALSE(Dialog().IsChecked(433));
  // These two presses change what Rotate remembers, not what Move does, which the return to Move
  // below makes visible.
  Dialog().Press(332);
  Dialog().Press(433);
  // The window opens with 433 checked, yet coming back to Move checks 435, because the buttons are
  // set from the mode's remembered axis and not from how the window first looked.
  Dialog().Press(329);  // Move: still LOCAL and 435
  EXPECT_TRUE(Dialog().IsChecked(333));
  EXPECT_TRUE(Dialog().IsChecked(435));
  EXPECT_EQ(EditorDialog::GetGizmoMode(), EditorDialog::EGM_MOVE);
  Dialog().Press(330);  // Rotate again: WORLD and 433
  EXPECT_TRUE(Dialog().IsChecked(332));
  EXPECT_FALSE(Dialog().IsChecked(333));
  EXPECT_TRUE(Dialog().IsChecked(433));
  EXPECT_FALSE(Dialog().IsChecked(435));
  EXPECT_EQ(EditorDialog::GetRememberedFrame(EditorDialog::EGM_ROTATE), 332);
  // Scale was never chosen, so this is still the axis that the reset in SetUp gives it.
  EXPECT_EQ(EditorDialog::GetRememberedAxis(EditorDialog::EGM_SCALE), 435);
}

TEST_F(EditorDialogTest, AddButtonsArmAndDisarmTheirModes) {
  Make();
  Dialog().Press(436);
  // Pressing a second Add button does not undo the first one's caption, but the mode follows the
  // latest press, here the house.
  Dialog().Press(437);
  EXPECT_EQ(Dialog().GetText(436), "Click");
  EXPECT_EQ(Dialog().GetText(437), "Click");
  EXPECT_EQ(m_pUtils->GetAddMode(), EAM_HOUSE);
  EXPECT_EQ(Dialog().GetControl(437)->GetElement(0)->m_FontColor.m_States[0], EditorDialog::ARMED_BUTTON_COLOUR);
  Dialog().Press(437);
  EXPECT_EQ(Dialog().GetText(437), "Add");
  EXPECT_EQ(Dialog().GetControl(437)->GetElement(0)->m_FontColor.m_States[0], EditorDialog::IDLE_BUTTON_COLOUR);
  // Disarming clears the mode altogether; it does not fall back to the one that 436 had armed
  // before.
  EXPECT_EQ(m_pUtils->GetAddMode(), EAM_NONE);
  Dialog().Press(463);
  EXPECT_EQ(m_pUtils->GetAddMode(), EAM_ARMY);
}

TEST_F(EditorDialogTest, ATypedValueActsOnEnterOnly) {
  Make();
  m_pUtils->Select(m_pObject.get());
  // The clicks go through the window's messages, so the edit box must be shown before it can take
  // one.
  Dialog().ShowGroups(1, true);
  Click(321);
  Type("12.5");
  // The click moves the focus to another box. The typed text stays in the first box but the object
  // does not move.
  Click(323);  // leaving the box without Enter
  EXPECT_EQ(m_pObject->m_vPosition.x, 0.0f);
  EXPECT_EQ(Dialog().GetText(321), "12.5");
  Click(321);
  // The text typed earlier is still there, so Enter alone applies 12.5, and this makes exactly one
  // undo step.
  Enter();
  EXPECT_EQ(m_pObject->m_vPosition.x, 12.5f);
  EXPECT_EQ(m_pUtils->GetUndoList().size(), 1u);
}

TEST_F(EditorDialogTest, OnlyWholeFiniteNumbersReachTheSetters) {
  Make();
  m_pUtils->Select(m_pObject.get());
  struct Case {
    const char* text;
    bool taken;
    float value;
  };
  const Case cases[] = {{"abc", false, 0},    {"", false, 0},       {"   ", false, 0},   {"nan", false, 0},
                        {"inf", false, 0},    {"-inf", false, 0},   {"1e999", false, 0}, {"1,5", false, 0},
                        {"12abc", false, 0},  {"--1", false, 0},    {"+", false, 0},     {" -3.25 ", true, -3.25f},
                        {"+2", true, 2.0f},   {"1e3", true, 1000.0f}};
  for (const Case& c : cases) {
    // The rotation is set back to 77, a value no case uses, before each text, so a refused text is
    // told apart from one that was taken.
    m_pObject->m_vRotation.y = 77.0f;
    Dialog().SetText(327, c.text);
    // The change event comes with each edit and must do nothing; the string event below stands for
    // Enter. Spaces around a number are accepted, as in " -3.25 ", but trailing letters, a decimal
    // comma and values too large are not.
    Dialog().OnGUIEvent(EVENT_EDITBOX_CHANGE, 327);
    EXPECT_EQ(m_pObject->m_vRotation.y, 77.0f) << c.text;
    Dialog().OnGUIEvent(EVENT_EDITBOX_STRING, 327);
    EXPECT_EQ(m_pObject->m_vRotation.y, c.taken ? c.value : 77.0f) << c.text;
  }
}

TEST_F(EditorDialogTest, AFolderOfOnlyGizmoFilesLeavesTheGroupChoiceOnItsPrompt) {
  Make();
  // The prompt and the five fixed groups come first, then the model folders in alphabetical order.
  EXPECT_EQ(Dialog().GetItems(438),
            (std::vector<std::string>{W("Выберите группу"), "NPC", "SAO", "TREES", "SKMS", "PSPS", "Ghost", "Rocks"}));
  EXPECT_EQ(Dialog().GetItems(340), (std::vector<std::string>{"Creature.ef", "Objects01.ef"}));
  EXPECT_EQ(Dialog().GetItems(367), std::vector<std::string>{"fire.psp"});
  Dialog().ShowGroups(4, true);

  // Ghost holds only gizmo files, so there is no model to place: panel 5 stays hidden and the
  // choice goes back to the prompt.
  Dialog().SelectByText(438, "Ghost");
  Dialog().OnGUIEvent(0, 438);
  EXPECT_FALSE(Dialog().IsGroupVisible(5));
  EXPECT_EQ(Dialog().GetText(438), W("Выберите группу"));

  Dialog().SelectByText(438, "Rocks");
  Dialog().OnGUIEvent(0, 438);
  EXPECT_TRUE(Dialog().IsGroupVisible(5));
  // The folder's files are split by name: plain models go to this list, and gizmo models to the
  // other one behind a "nil" entry that means no gizmo.
  EXPECT_EQ(Dialog().GetItems(337), (std::vector<std::string>{"rock.gdl", "stone.gdl"}));
  EXPECT_EQ(Dialog().GetItems(357), (std::vector<std::string>{"nil", "rockGizmo.gdl"}));
  // The first model, rock.gdl, selects its own gizmo by name, which also opens panel 6.
  EXPECT_EQ(Dialog().GetText(357), "rockGizmo.gdl");
  EXPECT_EQ(Dialog().GetText(340), "Objects01.ef");
  EXPECT_TRUE(Dialog().IsGroupVisible(6));

  Dialog().SelectByText(337, "stone.gdl");
  Dialog().OnGUIEvent(EVENT_COMBOBOX_SELECTION_CHANGED, 337);
  // No stoneGizmo.gdl exists, so the choice falls to "nil" and the gizmo panel closes again.
  EXPECT_EQ(Dialog().GetText(357), "nil");
  EXPECT_FALSE(Dialog().IsGroupVisible(6));
}

TEST_F(EditorDialogTest, AnAnimationItemBecomesAnArrayEntry) {
  Make("Unit = {smith = {Animation = {Rest = {}, Hammer = {}, [1] = {}}}}");
  Dialog().ShowGroups(4, true);
  Dialog().SelectByText(438, "SKMS");
  Dialog().OnGUIEvent(0, 438);
  Dialog().SelectByText(400, "smith");
  Dialog().OnGUIEvent(0, 400);
  // Only string keys become animation names, sorted after the prompt, so the entry under the
  // number 1 is dropped.
  EXPECT_EQ(Dialog().GetItems(451), (std::vector<std::string>{W("Выберите анимацию"), "Hammer", "Rest"}));
  EXPECT_EQ(Dialog().GetText(417), "1");
  Dialog().SelectByText(451, "Rest");
  Dialog().SetText(417, "0.5");
  Dialog().OnGUIEvent(0, 452);
  Dialog().SetText(417, "x");  // not a number: no item
  // The second press meets a weight of "x" and adds nothing, so the list below still has the
  // single item, its weight rewritten from "0.5" to "0.50".
  Dialog().OnGUIEvent(0, 452);
  ASSERT_EQ(Dialog().GetItems(450), std::vector<std::string>{"smith, Rest, 0.50"});

  Dialog().AddItem(450, "broken item", nullptr);
  Dialog().AddItem(450, "a, b, 2.00", nullptr);
  // An item that cannot be split is skipped without leaving a hole: three rows give two entries,
  // and the third row becomes Anim[2].
  const nScript::Table anims = EditorDialog::MakeAnimArray(Dialog().GetItems(450));
  anims.PushValue();
  lua_setglobal(m_Lua.L(), "Anim");
  EXPECT_EQ(m_Lua.Eval("#Anim"), "2");
  // The weight reaches Lua as a number, so it prints as 0.5 and not as the list's "0.50".
  EXPECT_EQ(m_Lua.Eval("Anim[1][1] .. '|' .. Anim[1][2] .. '|' .. Anim[1][3]"), "smith|Rest|0.5");
  EXPECT_EQ(m_Lua.Eval("type(Anim[1][3])"), "number");
  EXPECT_EQ(m_Lua.Eval("Anim[2][2]"), "b");

  // Rows count from 0, so 2 is the "a, b, 2.00" item; selecting it copies its weight back into the
  // edit box.
  Dialog().SelectByIndex(450, 2);
  Dialog().OnGUIEvent(EVENT_LISTBOX_SELECTION, 450);
  EXPECT_EQ(Dialog().GetText(417), "2.00");
}

TEST_F(EditorDialogTest, TheTownListAddsSelectsAndRemovesByName) {
  Make();
  CTestTown town;
  Dialog().AddTown("Town1", &town);
  EXPECT_EQ(Dialog().GetText(319), "Town1");
  // List items keep an untyped pointer, so the address must be compared as the base class pointer
  // that was stored; a derived pointer may hold a different address.
  EXPECT_EQ(Dialog().GetSelectedData(319), static_cast<CRenderObject3D*>(&town));
  Dialog().RemoveTown("Town7");
  // An unknown name removes nothing: the prompt and Town1 are still there, and Town1 is still
  // chosen.
  EXPECT_EQ(Dialog().GetItems(319).size(), 2u);
  EXPECT_EQ(Dialog().GetText(319), "Town1");
  // Forgetting an object clears the pointer of its item but keeps the item, so a name can stay in
  // the list after its object is gone.
  Dialog().ForgetData(static_cast<CRenderObject3D*>(&town));
  EXPECT_EQ(Dialog().GetSelectedData(319), nullptr);
  Dialog().RemoveTown("Town1");
  EXPECT_EQ(Dialog().GetItems(319), std::vector<std::string>{W("Выберите город")});
}

TEST_F(EditorDialogTest, AChoiceWhoseObjectWasForgottenShowsThePrompt) {
  Make();
  Dialog().ShowGroups(3, true);
  Dialog().AddItem(320, "House1", static_cast<CRenderObject3D*>(m_pObject.get()));
  Dialog().SelectByText(320, "House1");
  Dialog().ForgetData(static_cast<CRenderObject3D*>(m_pObject.get()));
  // The item is still chosen but its pointer is now null, so the handler treats it like the
  // prompt: the house panel, group 3, closes and nothing gets selected.
  Dialog().OnGUIEvent(0, 320);
  EXPECT_EQ(VisibleGroups(), (std::vector<int>{1, 2}));
  EXPECT_EQ(m_pUtils->GetSelected(), nullptr);
}

TEST_F(EditorDialogTest, ArmyItemsKeepTheirMarkersOverReparseAndSelectThem) {
  Make("Army = {Wolves = {}, Bears = {}}");
  ASSERT_EQ(Dialog().GetItems(462), (std::vector<std::string>{"Bears", "Wolves"}));
  CRenderObject3D* marker = m_pObject.get();
  // A marker ties itself to its army's item by name; a name not in the list ties nothing.
  Dialog().SetItemData(462, "Wolves", marker);
  Dialog().SetItemData(462, "Elks", marker);
  // The list is sorted, so Wolves is at index 1 and Bears at 0; the marker was tied by name, not
  // by position.
  EXPECT_EQ(Dialog().GetComboBox(462)->GetItem(1)->m_pData, marker);
  EXPECT_EQ(Dialog().GetComboBox(462)->GetItem(0)->m_pData, nullptr);
  m_Lua.Run("Army.Deer = {}");
  // The list is rebuilt from Lua, and Deer pushes Wolves from index 1 to 2. The marker must follow
  // the name, or it would end up on Deer.
  Dialog().Press(444);  // Reparse
  EXPECT_EQ(Dialog().GetItems(462), (std::vector<std::string>{"Bears", "Deer", "Wolves"}));
  Dialog().SelectByText(462, "Wolves");
  EXPECT_EQ(Dialog().GetSelectedData(462), marker);
  Dialog().OnGUIEvent(EVENT_COMBOBOX_SELECTION_CHANGED, 462);
  EXPECT_EQ(m_pUtils->GetSelected(), m_pObject->m_pBox.get());
  Dialog().SelectByText(462, "Bears");  // an army without a marker: back to the army row
  Dialog().OnGUIEvent(EVENT_COMBOBOX_SELECTION_CHANGED, 462);
  EXPECT_EQ(VisibleGroups(), std::vector<int>{12});
}

TEST_F(EditorDialogTest, PanelActionsNeedASelectionOfTheirKind) {
  Make();
  m_pUtils->Select(m_pObject.get());  // a static object's box
  m_pObject->m_vPosition = D3DXVECTOR3(1, 2, 3);
  // These edit boxes and the buttons below belong to panels for other kinds of object. With a
  // static object's box selected they must neither move it nor leave an undo step.
  for (int id : {455, 470}) {
    Dialog().SetText(id, "9");
    Dialog().OnGUIEvent(EVENT_EDITBOX_STRING, id);
  }
  for (int id : {456, 457, 459}) Dialog().Press(id);
  EXPECT_EQ(m_pObject->m_vPosition, D3DXVECTOR3(1, 2, 3));
  EXPECT_TRUE(m_pUtils->GetUndoList().empty());
  // Choosing a template picks the creatures' effect.
  Dialog().SelectByText(394, "Objects01.ef");
  Dialog().OnGUIEvent(0, 387);
  EXPECT_EQ(Dialog().GetText(394), "Creature.ef");
  Dialog().OnGUIEvent(0, 476);
  EXPECT_EQ(Dialog().GetText(483), "Creature.ef");
}

TEST_F(EditorDialogTest, MistypedLuaTablesGiveOnlyTheWellTypedEntries) {
  Make(R"(
    NPC = 5
    SAO = {b = 1, a = 2, [3] = 'x', [true] = 1}
    Unit = {m = {Animation = 'walk'}, n = 7}
    Army = {Wolves = {}, [2] = {}}
    GizmoRanges = {a = '1', b = 2, [3] = 4, c = 0/0, d = 1, e = {}}
  )");
  Dialog().ShowGroups(4, true);
  const std::map<std::string, std::pair<int, std::vector<std::string>>> cases = {
      {"NPC", {387, {W("Выберите NPC")}}},
      {"SAO", {476, {W("Выберите SAO"), "a", "b"}}},
      {"SKMS", {400, {W("Выберите объект анимации"), "m", "n"}}},
  };
  // NPC is a number, not a table, so only the prompt is left. SAO lists its string keys whatever
  // their values, and leaves out the keys 3 and true.
  for (const auto& [group, expected] : cases) {
    Dialog().SelectByText(438, group);
    Dialog().OnGUIEvent(0, 438);
    EXPECT_EQ(Dialog().GetItems(expected.first), expected.second) << group;
  }
  // Both names are listed as models, but m has a string for its animations and n is a number, so
  // neither offers anything beyond the prompt.
  for (const char* model : {"m", "n"}) {
    Dialog().SelectByText(400, model);
    Dialog().OnGUIEvent(0, 400);
    EXPECT_EQ(Dialog().GetItems(451), std::vector<std::string>{W("Выберите анимацию")}) << model;
  }
  EXPECT_EQ(Dialog().GetItems(462), std::vector<std::string>{"Wolves"});
  // Only finite numbers under string keys count, which drops the string, the NaN and the table.
  // The order is by value, not by name: d is 1 and b is 2.
  EXPECT_EQ(Dialog().GetItems(343), (std::vector<std::string>{"d", "b"}));
  EXPECT_EQ(Dialog().GetItems(445), (std::vector<std::string>{"d", "b"}));
}

TEST_F(EditorDialogTest, OnlyTheContinentScriptsThatExistRun) {
  struct Case {
    const char* continent;
    const char* runs;
  };
  const Case cases[] = {{"1", "1"},   {"1.9", "1"}, {"0/0", "nil"}, {"0", "nil"}, {"4", "nil"},
                        {"1e9", "nil"}, {"1e300", "nil"}, {"-1e300", "nil"}, {"nil", "nil"}, {"'1'", "nil"}};
  // Make is not used because each case needs a new window, built after its own continent has been
  // set.
  Mount();
  m_Lua.Run("GizmoRanges = {} Editor = {}");
  m_pUtils = std::make_unique<EditorUtils>();
  for (const Case& c : cases) {
    // The counter is cleared for each case, so "1" means that this window ran the script exactly
    // once. A continent of 1.9 is cut to 1, while the string '1' is not taken as a number.
    m_Lua.Run((std::string("armiesRun = nil WorldLevel = {curContinent = ") + c.continent + "}").c_str());
    m_pDialog = std::make_unique<EditorDialog>();
    EXPECT_EQ(m_Lua.Eval("armiesRun"), c.runs) << c.continent;
    // Assigning a new window would build it before the old one is deleted; the reset keeps them
    // from existing at the same time.
    m_pDialog.reset();
  }
  m_Lua.Run("WorldLevel = 3");
  // With WorldLevel itself a number there is no continent field to read, and the window must still
  // be made.
  EXPECT_NO_THROW(m_pDialog = std::make_unique<EditorDialog>());
}

TEST_F(EditorDialogTest, TheEnginesEditorHostMakesFeedsAndDeletesTheWindow) {
  Make();
  // The fixture's window is removed first so that the one found through Instance below can only be
  // the host's.
  m_pDialog.reset();
  CEngineEditorHost host;
  CUpdateObject* made = host.CreateDialog();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(static_cast<CUpdateObject*>(EditorDialog::Instance()), made);
  EXPECT_EQ(GetEditorDialog(), EditorDialog::Instance());
  // A click on the town's Add button (395, 78, 50 x 22 below the caption of 30) arms it.
  EXPECT_TRUE(host.DialogMsgProc(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(420, 119)));
  EXPECT_TRUE(host.DialogMsgProc(nullptr, WM_LBUTTONUP, 0, MAKELPARAM(420, 119)));
  EXPECT_EQ(m_pUtils->GetAddMode(), EAM_TOWN);
  host.DeleteDialog();
  EXPECT_EQ(EditorDialog::Instance(), nullptr);
  EXPECT_EQ(GetEditorDialog(), nullptr);
  // Without a window the message is reported as not handled, so a click at the same place is free
  // for others.
  EXPECT_FALSE(host.DialogMsgProc(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(420, 119)));
  host.DeleteDialog();  // nothing left to delete
  SetWorldEditorEnabled(false);
  // With the editor switched off the host makes no window, and its caller must accept null.
  EXPECT_EQ(host.CreateDialog(), nullptr);
}

}  // namespace nEditorDialogTest
