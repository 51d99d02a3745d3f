// Fuzzes the dialog kit's message handling: arbitrary sequences of window messages (mouse
// at any point, keys, characters of any value) mixed with the program's own changes
// (hiding, disabling, emptying lists, minimising) reach a dialog holding every kind of
// control, whose callback changes other controls as the editor's does. After every step
// the dialog's state must stay consistent: selections inside their lists, texts inside
// their limits, at most one open drop-down and it visible.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "gui/DXUTDialog.h"

namespace {

// Record layout: 1 byte kind, 4 bytes wParam, 4 bytes lParam (little-endian).
constexpr std::size_t RECORD = 9;

constexpr UINT MESSAGES[] = {WM_MOUSEMOVE,   WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN,
                             WM_RBUTTONUP,   WM_MBUTTONDOWN, WM_MOUSEWHEEL, WM_KEYDOWN,      WM_KEYUP,
                             WM_CHAR,        WM_SYSKEYDOWN};
constexpr std::size_t MESSAGE_KINDS = sizeof(MESSAGES) / sizeof(MESSAGES[0]);

std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The editor's kind of callback: a choice refills another list, hides a row, rewrites a box.
void OnEvent(UINT event, int id, CDXUTControl*, void* user) {
  auto* dialog = static_cast<CDXUTDialog*>(user);
  switch (event) {
    case EVENT_COMBOBOX_SELECTION_CHANGED:
      if (id == 1) {
        CDXUTComboBox* other = dialog->GetComboBox(2);
        other->RemoveAllItems();
        for (int i = 0; i < 12; ++i) other->AddItem("item", reinterpret_cast<void*>(static_cast<std::uintptr_t>(i)));
      }
      break;
    case EVENT_BUTTON_CLICKED:
      dialog->GetControl(20)->SetVisible(!dialog->GetControl(20)->GetVisible());
      break;
    case EVENT_EDITBOX_STRING:
      dialog->GetEditBox(10)->SetText(std::string(300, 'x'));
      break;
    case EVENT_LISTBOX_SELECTION:
      if (dialog->GetListBox(30)->GetSize() > 50) dialog->GetListBox(30)->RemoveAllItems();
      break;
    default:
      break;
  }
}

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckDialog(const CDXUTDialog& dialog) {
  int open = 0;
  for (const auto& control : dialog.GetControls()) {
    switch (control->GetType()) {
      case DXUT_CONTROL_COMBOBOX: {
        auto* combo = static_cast<CDXUTComboBox*>(control.get());
        const int selected = combo->GetSelectedIndex();
        Check(selected >= -1 && selected < static_cast<int>(combo->GetNumItems()));
        Check(combo->GetNumItems() == 0 || selected >= 0);
        if (combo->IsOpened()) {
          ++open;
          Check(dialog.GetOpenComboBox() == combo && combo->GetVisible() && combo->GetEnabled());
        }
        break;
      }
      case DXUT_CONTROL_EDITBOX: {
        auto* edit = static_cast<CDXUTEditBox*>(control.get());
        Check(edit->GetText().size() <= CDXUTEditBox::MAX_TEXT);
        Check(edit->GetCaret() >= 0 && edit->GetCaret() <= edit->GetTextLength());
        break;
      }
      case DXUT_CONTROL_LISTBOX: {
        auto* list = static_cast<CDXUTListBox*>(control.get());
        Check(list->GetSelectedIndex() >= -1 && list->GetSelectedIndex() < list->GetSize());
        Check(list->GetTopIndex() >= 0);
        break;
      }
      default:
        break;
    }
  }
  Check(open <= 1);
  Check(open == 1 || dialog.GetOpenComboBox() == nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto dialog = std::make_unique<CDXUTDialog>();
  dialog->SetLocation(5, 7);
  dialog->SetSize(700, 500);
  dialog->EnableCaption(true);
  dialog->SetCaptionHeight(30);
  dialog->SetCallback(OnEvent, dialog.get());
  dialog->AddStatic(1, "twin", 0, 0, 60, 20);  // a twin id before the combo of id 1
  CDXUTComboBox* first = dialog->AddComboBox(1, 0, 0, 200, 24, 'C');
  for (int i = 0; i < 30; ++i) first->AddItem("choice", nullptr);
  first->SetDropHeight(200);
  CDXUTComboBox* second = dialog->AddComboBox(2, 0, 40, 200, 24);
  second->AddItem("one", nullptr);
  second->SetScrollBarWidth(10);
  dialog->AddEditBox(10, "12.5", 0, 80, 120, 24);
  dialog->AddEditBox(11, "", 0, 110, 120, 24)->SetBorderWidth(2);
  dialog->AddButton(20, "Add", 300, 0, 60, 30, 'A');
  dialog->AddButton(21, "Update", 300, 40, 60, 30);
  dialog->AddCheckBox(22, "Reflect", 300, 80, 100, 22, false, 'K');
  dialog->AddRadioButton(23, 2, "Move", 300, 110, 70, 22, true, 'M');
  dialog->AddRadioButton(24, 2, "Rotate", 380, 110, 70, 22);
  CDXUTListBox* list = dialog->AddListBox(30, 300, 150, 300, 150);
  for (int i = 0; i < 20; ++i) list->AddItem("row", nullptr);

  for (std::size_t at = 0; at + RECORD <= size; at += RECORD) {
    const std::uint8_t kind = data[at];
    const WPARAM wParam = Le32(data + at + 1);
    const auto lParam = static_cast<LPARAM>(static_cast<std::int32_t>(Le32(data + at + 5)));
    if (kind < MESSAGE_KINDS) {
      dialog->MsgProc(nullptr, MESSAGES[kind], wParam, lParam);
    } else {
      // The program's own changes, chosen by the kind; wParam picks the control.
      const auto& controls = dialog->GetControls();
      CDXUTControl* control = controls[wParam % controls.size()].get();
      switch (kind % 8) {
        case 0: control->SetVisible(!control->GetVisible()); break;
        case 1: control->SetEnabled(!control->GetEnabled()); break;
        case 2: dialog->SetMinimized(!dialog->GetMinimized()); break;
        case 3: first->RemoveItem(static_cast<unsigned>(lParam)); break;
        case 4: second->SetSelectedByIndex(static_cast<unsigned>(lParam)); break;
        case 5: list->AddItem(std::string(static_cast<std::size_t>(lParam & 0x1FF), 'l'), nullptr); break;
        case 6: dialog->EnableNonUserEvents((lParam & 1) != 0); break;
        default: dialog->Update(static_cast<float>(lParam & 0xFFFF)); break;
      }
    }
    CheckDialog(*dialog);
  }
  return 0;
}
