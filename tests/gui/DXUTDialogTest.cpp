// The dialog kit's behaviour without a device: hits, events, focus and texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/DXUTDialog.h"
#include "gui/DXUTDialogResourceManager.h"
#include "gui/DXUTWideText.h"
#include "platform/VirtualKeys.h"

namespace nDialogKitTest {

struct ST_EVENT {
  UINT event;
  int id;
  bool operator==(const ST_EVENT& other) const { return event == other.event && id == other.id; }
};

void Record(UINT event, int id, CDXUTControl*, void* user) {
  static_cast<std::vector<ST_EVENT>*>(user)->push_back({event, id});
}

// A dialog at (10, 20) with a caption of 30: a control at (x, y) is on the screen at
// (x + 10, y + 50).
class CDXUTDialogTest : public ::testing::Test {
 protected:
  static constexpr int OX = 10, OY = 50;

  void SetUp() override {
    m_Dialog.SetLocation(10, 20);
    m_Dialog.SetSize(600, 400);
    m_Dialog.EnableCaption(true);
    m_Dialog.SetCaptionHeight(30);
    m_Dialog.SetCallback(Record, &m_Events);
    m_Dialog.EnableNonUserEvents(false);
  }

  static LPARAM At(int x, int y) { return MAKELPARAM(static_cast<WORD>(x + OX), static_cast<WORD>(y + OY)); }
  bool Send(UINT message, int x, int y, WPARAM wParam = 0) { return m_Dialog.MsgProc(nullptr, message, wParam, At(x, y)); }
  void Press(int x, int y) { Send(WM_LBUTTONDOWN, x, y, MK_LBUTTON); }
  void Release(int x, int y) { Send(WM_LBUTTONUP, x, y); }
  void Click(int x, int y) {
    Press(x, y);
    Release(x, y);
  }
  bool Key(UINT message, WPARAM key) { return m_Dialog.MsgProc(nullptr, message, key, 0); }
  void Type(const std::string& cp1251) {
    for (const char c : cp1251) Key(WM_CHAR, static_cast<unsigned char>(c));
  }
  void Enter() {
    Key(WM_KEYDOWN, VK_RETURN);
    Key(WM_CHAR, VK_RETURN);
    Key(WM_KEYUP, VK_RETURN);
  }
  int Count(UINT event) const {
    int n = 0;
    for (const ST_EVENT& e : m_Events) n += e.event == event ? 1 : 0;
    return n;
  }

  // Held by pointer: the dialog's destructor may throw, the fixture's may not.
  std::unique_ptr<CDXUTDialog> m_pDialogOwner = std::make_unique<CDXUTDialog>();
  CDXUTDialog& m_Dialog = *m_pDialogOwner;
  std::vector<ST_EVENT> m_Events;
};

// Adds one control of the kind at (0, 0, 100, 20) with id 1.
CDXUTControl* AddKind(CDXUTDialog& dialog, E_DXUT_CONTROL_TYPE kind) {
  switch (kind) {
    case DXUT_CONTROL_BUTTON: return dialog.AddButton(1, "b", 0, 0, 100, 20);
    case DXUT_CONTROL_CHECKBOX: return dialog.AddCheckBox(1, "c", 0, 0, 100, 20);
    case DXUT_CONTROL_RADIOBUTTON: return dialog.AddRadioButton(1, 7, "r", 0, 0, 100, 20);
    case DXUT_CONTROL_COMBOBOX: {
      CDXUTComboBox* combo = dialog.AddComboBox(1, 0, 0, 100, 20);
      combo->AddItem("a", nullptr);
      return combo;
    }
    case DXUT_CONTROL_LISTBOX: {
      CDXUTListBox* list = dialog.AddListBox(1, 0, 0, 100, 60);
      list->AddItem("a", nullptr);
      return list;
    }
    default: return nullptr;
  }
}

struct ST_CLICK_CASE {
  E_DXUT_CONTROL_TYPE kind;
  UINT event;  // what a click sends
};

const ST_CLICK_CASE CLICK_CASES[] = {
    {DXUT_CONTROL_BUTTON, EVENT_BUTTON_CLICKED},
    {DXUT_CONTROL_CHECKBOX, EVENT_CHECKBOX_CHANGED},
    {DXUT_CONTROL_RADIOBUTTON, EVENT_RADIOBUTTON_CHANGED},
    {DXUT_CONTROL_LISTBOX, EVENT_LISTBOX_SELECTION},
};

}  // namespace nDialogKitTest

using nDialogKitTest::CDXUTDialogTest;
using nDialogKitTest::ST_EVENT;
using nDialogKitTest::CLICK_CASES;
using nDialogKitTest::ST_CLICK_CASE;
using nDialogKitTest::AddKind;

TEST_F(CDXUTDialogTest, AClickActsOnReleaseOverTheControlOnly) {
  for (const ST_CLICK_CASE& c : CLICK_CASES) {
    SCOPED_TRACE(c.kind);
    m_Dialog.RemoveAllControls();
    m_Events.clear();
    AddKind(m_Dialog, c.kind);
    Press(10, 10);
    EXPECT_TRUE(m_Events.empty()) << "nothing on the press";
    Release(10, 10);
    EXPECT_EQ(m_Events, (std::vector<ST_EVENT>{{c.event, 1}}));
    // Pressed, then released outside: nothing.
    m_Events.clear();
    Press(10, 10);
    Release(300, 300);
    EXPECT_TRUE(m_Events.empty());
    // Pressed outside, released over it: nothing either.
    Press(300, 300);
    Release(10, 10);
    EXPECT_TRUE(m_Events.empty());
  }
}

TEST_F(CDXUTDialogTest, HiddenOrDisabledControlsAreNeverHit) {
  const E_DXUT_CONTROL_TYPE kinds[] = {DXUT_CONTROL_BUTTON, DXUT_CONTROL_CHECKBOX, DXUT_CONTROL_RADIOBUTTON,
                                       DXUT_CONTROL_COMBOBOX, DXUT_CONTROL_LISTBOX};
  for (const E_DXUT_CONTROL_TYPE kind : kinds) {
    for (const bool hide : {true, false}) {
      SCOPED_TRACE(testing::Message() << kind << (hide ? " hidden" : " disabled"));
      m_Dialog.RemoveAllControls();
      m_Events.clear();
      // A button beneath it (added first, so drawn and hit below it) takes the click instead.
      CDXUTButton* under = m_Dialog.AddButton(2, "under", 0, 0, 100, 20);
      CDXUTControl* control = AddKind(m_Dialog, kind);
      ASSERT_EQ(m_Dialog.GetControlAtPoint(POINT{10, 10}), control);
      if (hide)
        control->SetVisible(false);
      else
        control->SetEnabled(false);
      EXPECT_EQ(m_Dialog.GetControlAtPoint(POINT{10, 10}), under);
      Click(10, 10);
      EXPECT_EQ(m_Events, (std::vector<ST_EVENT>{{EVENT_BUTTON_CLICKED, 2}}));
    }
  }
}

TEST_F(CDXUTDialogTest, APressedControlHiddenBeforeTheReleaseDoesNothing) {
  CDXUTButton* button = m_Dialog.AddButton(1, "b", 0, 0, 100, 20);
  Press(10, 10);
  button->SetVisible(false);
  Release(10, 10);
  EXPECT_TRUE(m_Events.empty());
}

TEST_F(CDXUTDialogTest, RadioGroupsClearOnCheckAndTellOnlyUserActions) {
  CDXUTRadioButton* move = m_Dialog.AddRadioButton(329, 2, "Move", 0, 0, 70, 22, true);
  CDXUTRadioButton* rotate = m_Dialog.AddRadioButton(330, 2, "Rotate", 80, 0, 70, 22, false, 'R');
  CDXUTRadioButton* world = m_Dialog.AddRadioButton(332, 1, "WORLD", 200, 0, 70, 22, true);
  ASSERT_TRUE(move->GetChecked());
  EXPECT_TRUE(m_Events.empty()) << "building sends nothing";

  Click(90, 10);  // user: checks Rotate, clears Move, leaves the other group
  EXPECT_TRUE(rotate->GetChecked());
  EXPECT_FALSE(move->GetChecked());
  EXPECT_TRUE(world->GetChecked());
  EXPECT_EQ(m_Events, (std::vector<ST_EVENT>{{EVENT_RADIOBUTTON_CHANGED, 330}}));

  m_Events.clear();
  move->SetChecked(true, true, false);  // program: clears the group, silently
  EXPECT_TRUE(move->GetChecked());
  EXPECT_FALSE(rotate->GetChecked());
  EXPECT_TRUE(m_Events.empty());

  // A checked radio button set through a check box pointer still clears its group.
  static_cast<CDXUTCheckBox*>(rotate)->SetChecked(true);
  EXPECT_FALSE(move->GetChecked());

  // The hot key is a user action even with program events off.
  move->SetChecked(true);
  m_Events.clear();
  EXPECT_TRUE(Key(WM_KEYDOWN, 'R'));
  EXPECT_TRUE(rotate->GetChecked());
  EXPECT_FALSE(move->GetChecked());
  EXPECT_EQ(m_Events, (std::vector<ST_EVENT>{{EVENT_RADIOBUTTON_CHANGED, 330}}));
}

TEST_F(CDXUTDialogTest, ProgramChangesAreSilentUnlessNonUserEventsAreOn) {
  CDXUTCheckBox* check = m_Dialog.AddCheckBox(1, "c", 0, 0, 100, 20);
  CDXUTRadioButton* radio = m_Dialog.AddRadioButton(2, 1, "r", 0, 30, 100, 20);
  CDXUTComboBox* combo = m_Dialog.AddComboBox(3, 0, 60, 100, 20);
  CDXUTListBox* list = m_Dialog.AddListBox(4, 0, 90, 100, 60);
  CDXUTEditBox* edit = m_Dialog.AddEditBox(5, "", 0, 160, 100, 20);
  CDXUTButton* button = m_Dialog.AddButton(6, "b", 0, 190, 100, 20);
  const auto changeAll = [&] {
    combo->AddItem("a", nullptr);  // the first item is selected by the program
    combo->AddItem("b", nullptr);
    list->AddItem("x", nullptr);
    check->SetChecked(true);
    radio->SetChecked(true);
    combo->SetSelectedByText("b");
    combo->SetSelectedByIndex(0);
    combo->SetSelectedByData(nullptr);
    list->SelectItem(0);
    edit->SetText("12");
  };
  changeAll();
  EXPECT_TRUE(m_Events.empty());

  // The hot key of a button still reaches the callback (a press, not a program change).
  button->SetHotkey(VK_F1);
  Key(WM_KEYDOWN, VK_F1);
  EXPECT_EQ(m_Events, (std::vector<ST_EVENT>{{EVENT_BUTTON_CLICKED, 6}}));

  m_Dialog.EnableNonUserEvents(true);
  combo->RemoveAllItems();
  list->RemoveAllItems();
  m_Events.clear();
  changeAll();
  EXPECT_EQ(m_Events, (std::vector<ST_EVENT>{{EVENT_COMBOBOX_SELECTION_CHANGED, 3},
                                             {EVENT_CHECKBOX_CHANGED, 1},
                                             {EVENT_RADIOBUTTON_CHANGED, 2},
                                             {EVENT_COMBOBOX_SELECTION_CHANGED, 3},
                                             {EVENT_COMBOBOX_SELECTION_CHANGED, 3},
                                             {EVENT_COMBOBOX_SELECTION_CHANGED, 3},
                                             {EVENT_LISTBOX_SELECTION, 4}}))
      << "setting an edit box's text is never an event";
}

TEST_F(CDXUTDialogTest, EnterSendsTheStringOnceAndLeavingWithoutEnterSendsNothing) {
  CDXUTEditBox* edit = m_Dialog.AddEditBox(321, "", 0, 0, 100, 20);
  m_Dialog.AddButton(2, "b", 0, 100, 100, 20);
  EXPECT_TRUE(Send(WM_LBUTTONDOWN, 10, 10, MK_LBUTTON));
  EXPECT_TRUE(Send(WM_LBUTTONUP, 10, 10)) << "the release of a press the dialog took is its own";
  EXPECT_FALSE(Send(WM_LBUTTONUP, 10, 10)) << "a release without a press is not";
  ASSERT_EQ(m_Dialog.GetFocus(), edit);
  Type("12.5");
  EXPECT_EQ(Count(EVENT_EDITBOX_CHANGE), 4);
  EXPECT_EQ(Count(EVENT_EDITBOX_STRING), 0);
  Enter();
  EXPECT_EQ(Count(EVENT_EDITBOX_STRING), 1);
  EXPECT_EQ(edit->GetTextA(), "12.5");

  m_Events.clear();
  Type("7");
  Click(10, 110);  // leaves the box for the button
  EXPECT_EQ(m_Dialog.GetFocus(), m_Dialog.GetControl(2));
  EXPECT_EQ(Count(EVENT_EDITBOX_STRING), 0);
  Type("9");  // the box has no keyboard any more
  EXPECT_EQ(edit->GetTextA(), "12.57");
}

TEST_F(CDXUTDialogTest, EditingKeysMoveTheCaretAndEditAtIt) {
  CDXUTEditBox* edit = m_Dialog.AddEditBox(1, "", 0, 0, 100, 20);
  Click(10, 10);
  Type("abcd");
  Key(WM_KEYDOWN, VK_HOME);
  Key(WM_KEYDOWN, VK_DELETE);  // bcd
  Key(WM_KEYDOWN, VK_END);
  Key(WM_CHAR, VK_BACK);  // bc
  Key(WM_KEYDOWN, VK_LEFT);
  Type("X");  // bXc
  Key(WM_KEYDOWN, VK_RIGHT);
  Key(WM_KEYDOWN, VK_RIGHT);  // past the end: stays
  Type("Y");
  EXPECT_EQ(edit->GetText(), L"bXcY");
  // Escape and Tab stay with the program; other keys belong to the typing.
  EXPECT_FALSE(Key(WM_KEYDOWN, VK_ESCAPE));
  EXPECT_FALSE(Key(WM_KEYDOWN, VK_TAB));
  EXPECT_TRUE(Key(WM_KEYDOWN, VK_DELETE));
}

TEST_F(CDXUTDialogTest, KeyboardGoesToTheFocusedEditBoxOnly) {
  CDXUTEditBox* first = m_Dialog.AddEditBox(1, "", 0, 0, 100, 20);
  CDXUTEditBox* second = m_Dialog.AddEditBox(2, "", 0, 30, 100, 20);
  EXPECT_FALSE(Key(WM_CHAR, 'a')) << "no focus, no typing";
  Click(10, 40);
  Type("b");
  Click(10, 10);
  Type("c");
  Click(300, 300);  // the dialog's empty space takes the focus away
  Type("d");
  EXPECT_EQ(first->GetText(), L"c");
  EXPECT_EQ(second->GetText(), L"b");
  // While a box types, a hot key is a letter; without the focus it presses its control.
  m_Dialog.AddButton(3, "hot", 0, 60, 100, 20, 'Q');
  Click(10, 10);
  EXPECT_TRUE(Key(WM_KEYDOWN, 'Q'));
  EXPECT_EQ(Count(EVENT_BUTTON_CLICKED), 0);
  Click(300, 300);
  EXPECT_TRUE(Key(WM_KEYDOWN, 'Q'));
  EXPECT_EQ(Count(EVENT_BUTTON_CLICKED), 1);
  // A focused box that gets disabled types nothing more.
  Click(10, 10);
  first->SetEnabled(false);
  EXPECT_FALSE(Key(WM_CHAR, 'e'));
  EXPECT_EQ(first->GetText(), L"c");
}

TEST_F(CDXUTDialogTest, CyrillicTypingInCodePage1251GivesWideTextAndBack) {
  CDXUTEditBox* edit = m_Dialog.AddEditBox(1, "", 0, 0, 200, 20);
  Click(10, 10);
  const std::string typed = "\xCF\xF0\xE8\xE2\xE5\xF2 \xA8\xB8 \xB9";  // "Привет Ёё №"
  Type(typed);
  EXPECT_EQ(edit->GetText(), L"Привет Ёё №");
  EXPECT_EQ(WideToAnsi(edit->GetText()), typed);
  // Every typeable byte survives the round trip.
  for (int byte = 0x20; byte <= 0xFF; ++byte) {
    if (byte == 0x7F || byte == 0x98) continue;
    const std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(WideToAnsi(AnsiToWide(one)), one) << byte;
  }
  EXPECT_EQ(WideToAnsi(L"a\u4E2Db"), "a?b") << "a character the page lacks";
}

TEST_F(CDXUTDialogTest, HostileCharacterMessagesAreRefused) {
  CDXUTEditBox* edit = m_Dialog.AddEditBox(1, "", 0, 0, 200, 20);
  Click(10, 10);
  const WPARAM hostile[] = {0x98, 0x100, 0xFFFF, static_cast<WPARAM>(-1), 0x01, 0x1B, 0x7F};
  for (const WPARAM w : hostile) Key(WM_CHAR, w);
  EXPECT_EQ(edit->GetText(), L"");
  // A long typing run stops at the box's limit.
  for (int i = 0; i < 400; ++i) Key(WM_CHAR, 'z');
  EXPECT_EQ(edit->GetText().size(), CDXUTEditBox::MAX_TEXT);
  edit->SetText(std::wstring(400, L'q'));
  EXPECT_EQ(edit->GetText().size(), CDXUTEditBox::MAX_TEXT);
}

TEST_F(CDXUTDialogTest, TwinIdsFindTheFirstControl) {
  CDXUTStatic* group = m_Dialog.AddStatic(338, "GROUP", 0, 0, 50, 20);
  m_Dialog.AddStatic(338, "OBJECT", 0, 30, 50, 20);
  m_Dialog.AddButton(338, "b", 0, 60, 50, 20);
  EXPECT_EQ(m_Dialog.GetControl(338), group);
  EXPECT_EQ(m_Dialog.GetStatic(338)->GetTextA(), "GROUP");
  EXPECT_EQ(m_Dialog.GetControl(338, DXUT_CONTROL_BUTTON)->GetType(), DXUT_CONTROL_BUTTON);
  EXPECT_EQ(m_Dialog.GetControl(338, DXUT_CONTROL_EDITBOX), nullptr);
  EXPECT_EQ(m_Dialog.GetControl(999), nullptr);
}

TEST_F(CDXUTDialogTest, AnOpenDropDownLiesOverTheControlsBeneathIt) {
  CDXUTComboBox* combo = m_Dialog.AddComboBox(319, 0, 0, 200, 20);
  combo->SetDropHeight(100);
  for (const char* name : {"zero", "one", "two", "three"}) combo->AddItem(name, const_cast<char*>(name));
  m_Dialog.AddButton(436, "Add", 0, 30, 200, 22);  // under rows 0 and 1 of the list
  Click(10, 10);
  ASSERT_TRUE(combo->IsOpened());
  EXPECT_EQ(m_Dialog.GetControlAtPoint(POINT{10, 40}), combo);
  Click(10, 40);  // row 1 of the list, over the button
  EXPECT_FALSE(combo->IsOpened());
  EXPECT_EQ(combo->GetSelectedIndex(), 1);
  EXPECT_EQ(m_Events, (std::vector<ST_EVENT>{{EVENT_COMBOBOX_SELECTION_CHANGED, 319}}));

  // Closed again, the button takes the same click.
  m_Events.clear();
  Click(10, 40);
  EXPECT_EQ(m_Events, (std::vector<ST_EVENT>{{EVENT_BUTTON_CLICKED, 436}}));

  // A press outside the open list closes it without a choice and goes on to what is there.
  Click(10, 10);
  ASSERT_TRUE(combo->IsOpened());
  m_Events.clear();
  Press(500, 300);
  Release(500, 300);
  EXPECT_FALSE(combo->IsOpened());
  EXPECT_TRUE(m_Events.empty());
  EXPECT_EQ(combo->GetSelectedIndex(), 1);
}

TEST_F(CDXUTDialogTest, ItemTextsAreCutAt255Characters) {
  CDXUTComboBox* combo = m_Dialog.AddComboBox(1, 0, 0, 100, 20);
  CDXUTListBox* list = m_Dialog.AddListBox(2, 0, 30, 100, 60);
  const std::string longText(300, 'w');
  combo->AddItem(longText, nullptr);
  list->AddItem(longText, nullptr);
  EXPECT_EQ(combo->GetItem(0)->m_strText.size(), 255u);
  EXPECT_EQ(list->GetItem(0)->m_strText.size(), 255u);
  list->GetItem(0)->SetText(std::string(1000, 'v'));
  EXPECT_EQ(list->GetItem(0)->m_strText, std::wstring(255, L'v'));
  // The same long text finds its cut item.
  EXPECT_EQ(combo->FindItem(longText), 0);
  EXPECT_EQ(list->GetItem(1), nullptr);
  EXPECT_EQ(list->GetItem(-1), nullptr);
}

TEST_F(CDXUTDialogTest, ComboBoxSelectionFollowsRemovalsAndMisses) {
  CDXUTComboBox* combo = m_Dialog.AddComboBox(1, 0, 0, 100, 20);
  int a = 0, b = 0, c = 0;
  combo->AddItem("a", &a);
  combo->AddItem("b", &b);
  combo->AddItem("c", &c);
  EXPECT_EQ(combo->GetSelectedData(), &a) << "the first item is chosen";
  ASSERT_TRUE(combo->SetSelectedByData(&c));
  combo->RemoveItem(0);  // another item goes: the choice stays on c
  EXPECT_EQ(combo->GetSelectedData(), &c);
  EXPECT_FALSE(combo->SetSelectedByText("missing"));
  EXPECT_FALSE(combo->SetSelectedByIndex(7));
  combo->RemoveItem(99);
  EXPECT_EQ(combo->GetSelectedData(), &c);
  combo->RemoveItem(1);  // the chosen one goes: the last left takes its place
  EXPECT_EQ(combo->GetSelectedData(), &b);
  combo->RemoveAllItems();
  EXPECT_EQ(combo->GetSelectedData(), nullptr);
  EXPECT_EQ(combo->GetSelectedItem(), nullptr);
}

TEST_F(CDXUTDialogTest, AMinimisedDialogHitsNothing) {
  m_Dialog.AddButton(1, "b", 0, 0, 100, 20);
  m_Dialog.SetMinimized(true);
  Click(10, 10);
  EXPECT_TRUE(m_Events.empty());
  m_Dialog.SetMinimized(false);
  Click(10, 10);
  EXPECT_EQ(Count(EVENT_BUTTON_CLICKED), 1);
}

TEST_F(CDXUTDialogTest, ListBoxSecondClickIsADoubleClick) {
  CDXUTListBox* list = m_Dialog.AddListBox(450, 0, 0, 200, 100);
  list->AddItem("x", nullptr);
  list->AddItem("y", nullptr);
  Click(20, 10);  // row 0
  Click(20, 10);
  EXPECT_EQ(m_Events, (std::vector<ST_EVENT>{{EVENT_LISTBOX_SELECTION, 450},
                                             {EVENT_LISTBOX_SELECTION, 450},
                                             {EVENT_LISTBOX_ITEM_DBLCLK, 450}}));
  m_Events.clear();
  Click(20, 30);  // row 1
  m_Dialog.Update(1000.0f);
  Click(20, 30);  // too late for a double click
  EXPECT_EQ(Count(EVENT_LISTBOX_ITEM_DBLCLK), 0);
  EXPECT_EQ(list->GetSelectedIndex(), 1);
  EXPECT_EQ(list->GetSelectedItem()->m_strText, L"y");
}

TEST_F(CDXUTDialogTest, UpdateKeepsTheFrameTimeInSeconds) {
  m_Dialog.Update(250.0f);
  EXPECT_FLOAT_EQ(m_Dialog.GetFrameTime(), 0.25f);
  m_Dialog.SetCaptionText(std::string(300, 'c'));
  EXPECT_EQ(m_Dialog.GetCaptionText().size(), 256u);
}

TEST_F(CDXUTDialogTest, WithoutADeviceTheKitDrawsNothingAndStaysUsable) {
  CDXUTDialogResourceManager manager;
  EXPECT_EQ(CDXUTDialogResourceManager::GetCurrent(), &manager);
  EXPECT_NE(manager.OnCreateDevice(nullptr), D3D_OK);
  EXPECT_FALSE(manager.IsReady());
  m_Dialog.AddButton(1, "b", 0, 0, 100, 20);
  m_Dialog.Update(16.0f);
  m_Dialog.Render();  // nothing to draw with: no device call is made
  Click(10, 10);
  EXPECT_EQ(Count(EVENT_BUTTON_CLICKED), 1);
}

TEST_F(CDXUTDialogTest, SpaceAndHotKeyClickLikeTheMouse) {
  // After a click the control holds the focus: space (on its release) and the hot key then
  // click it again. A check box toggles each time, a radio button stays checked.
  struct ST_CASE {
    E_DXUT_CONTROL_TYPE kind;
    UINT event;
    bool checkedAfter[3];  // after the click, the space key and the hot key
  };
  const ST_CASE cases[] = {
      {DXUT_CONTROL_BUTTON, EVENT_BUTTON_CLICKED, {false, false, false}},
      {DXUT_CONTROL_CHECKBOX, EVENT_CHECKBOX_CHANGED, {true, false, true}},
      {DXUT_CONTROL_RADIOBUTTON, EVENT_RADIOBUTTON_CHANGED, {true, true, true}},
  };
  for (const ST_CASE& c : cases) {
    SCOPED_TRACE(c.kind);
    m_Dialog.RemoveAllControls();
    m_Events.clear();
    CDXUTControl* control = AddKind(m_Dialog, c.kind);
    control->SetHotkey(VK_F1 + 1);  // F2
    const auto checked = [&] {
      return c.kind == DXUT_CONTROL_BUTTON ? false : static_cast<CDXUTCheckBox*>(control)->GetChecked();
    };
    Click(10, 10);
    EXPECT_EQ(checked(), c.checkedAfter[0]);
    Key(WM_KEYDOWN, VK_SPACE);
    EXPECT_EQ(m_Events.size(), 1u) << "nothing on the space key's press";
    Key(WM_KEYUP, VK_SPACE);
    EXPECT_EQ(checked(), c.checkedAfter[1]);
    Key(WM_KEYUP, VK_SPACE);  // a release without a press does nothing
    Key(WM_KEYDOWN, VK_F1 + 1);
    EXPECT_EQ(checked(), c.checkedAfter[2]);
    EXPECT_EQ(m_Events, (std::vector<ST_EVENT>{{c.event, 1}, {c.event, 1}, {c.event, 1}}));
  }
}
