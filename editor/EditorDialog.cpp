#include "editor/EditorDialog.h"

#include "core/GameException.h"
#include "gui/DXUTWideText.h"
#include "platform/TextEncoding.h"
#include "render/EditorControlIds.h"

namespace {

constexpr D3DCOLOR BACKGROUND = 0x0000F000u;
constexpr int CAPTION_HEIGHT = 30;
constexpr int TOWN_COMBO = EC_TOWN_COMBO;
const char* const NO_GROUP = "Не найдена группа элементов в диалоге";

const std::vector<CDXUTControl*>& EmptyList() {
  static const std::vector<CDXUTControl*> empty;
  return empty;
}

}  // namespace

EditorDialog::EditorDialog() : m_KindLists(KIND_LIST_COUNT), m_Groups(GROUP_COUNT) {
  SetBackgroundColors(BACKGROUND, BACKGROUND, BACKGROUND, BACKGROUND);
  CDXUTDialog::SetLocation(0, 0);
  CDXUTDialog::SetSize(WIDTH, HEIGHT);
  EnableCaption(true);
  SetCaptionText("Editor");
  SetCaptionHeight(CAPTION_HEIGHT);
  SetCallback(&EditorDialog::OnKitEvent, this);
  EnableNonUserEvents(false);

  // The continent scripts run by FillObjectLists reach the window (the army markers put
  // themselves into its army list), so it is the editor window from here on.
  m_instance = this;
  SetEditorDialog(this);
  try {
    CreateControls();
    FillGizmoRanges();
    FillObjectLists();
  } catch (...) {
    m_instance = nullptr;
    SetEditorDialog(nullptr);
    throw;
  }
}

EditorDialog::~EditorDialog() noexcept {
  if (m_instance == this) m_instance = nullptr;
  if (GetEditorDialog() == this) SetEditorDialog(nullptr);
}

// --- groups, panels and kinds ---

void EditorDialog::SetVisibility(const std::vector<CDXUTControl*>& controls, bool visible) {
  for (CDXUTControl* control : controls) control->SetVisible(visible);
}

void EditorDialog::ShowGroups(int index, bool show) {
  int limit = GROUP_COUNT;
  if (index == 1 && !show) {
    SetVisibility(m_Groups[ARMY_GROUP], true);
    limit = ARMY_GROUP;
  } else {
    SetVisibility(m_Groups[ARMY_GROUP], false);
  }
  if (index >= GROUP_COUNT) THROW_GAME_EXCEPTION(NO_GROUP);
  for (int i = index; i >= 0 && i < limit; i += show ? -1 : 1) {
    SetVisibility(m_Groups[static_cast<std::size_t>(i)], show);
  }
}

void EditorDialog::ShowPanel(int index, bool show) {
  if (index < FIRST_PANEL || index > LAST_PANEL) THROW_GAME_EXCEPTION(NO_GROUP);
  if (show) {
    for (int i = FIRST_PANEL; i <= LAST_PANEL; ++i) SetVisibility(m_Groups[static_cast<std::size_t>(i)], false);
  }
  SetVisibility(m_Groups[static_cast<std::size_t>(index)], show);
}

void EditorDialog::ShowKind(int index) {
  if (index < 0 || index >= KIND_LIST_COUNT) THROW_GAME_EXCEPTION("Group index is out of range");
  SetVisibility(m_KindLists[static_cast<std::size_t>(m_nCurrentKind)], false);
  SetVisibility(m_KindLists[static_cast<std::size_t>(index)], true);
  m_nCurrentKind = index;
}

bool EditorDialog::IsGroupVisible(int index) const {
  if (index < 0 || index >= GROUP_COUNT) return false;
  const auto& group = m_Groups[static_cast<std::size_t>(index)];
  return !group.empty() && group.front()->GetVisible();
}

const std::vector<CDXUTControl*>& EditorDialog::GetGroup(int index) const {
  if (index < 0 || index >= GROUP_COUNT) return EmptyList();
  return m_Groups[static_cast<std::size_t>(index)];
}

const std::vector<CDXUTControl*>& EditorDialog::GetKindList(int index) const {
  if (index < 0 || index >= KIND_LIST_COUNT) return EmptyList();
  return m_KindLists[static_cast<std::size_t>(index)];
}

void EditorDialog::SetCaptionText(const std::string& text) { CDXUTDialog::SetCaptionText(text); }

void EditorDialog::FillComboBox(int id, const std::vector<std::string>& items) {
  CDXUTComboBox* combo = Combo(id);
  if (combo == nullptr) return;
  combo->RemoveAllItems();
  for (const std::string& item : items) combo->AddItem(item, nullptr);
}

// --- controls by id ---

CDXUTComboBox* EditorDialog::Combo(int id) const { return GetComboBox(id); }
CDXUTEditBox* EditorDialog::Edit(int id) const { return GetEditBox(id); }
CDXUTListBox* EditorDialog::List(int id) const { return GetListBox(id); }

CDXUTStatic* EditorDialog::Static(int id) const {
  // Buttons, check boxes and radio buttons are statics with a caption too.
  return dynamic_cast<CDXUTStatic*>(GetControl(id));
}

void EditorDialog::SetText(int id, const std::string& text) {
  if (CDXUTEditBox* edit = Edit(id)) {
    edit->SetText(text);
  } else if (CDXUTComboBox* combo = Combo(id)) {
    combo->SetSelectedByText(text);
  } else if (CDXUTStatic* label = Static(id)) {
    label->SetText(text);
  }
}

std::string EditorDialog::GetText(int id) const {
  if (CDXUTEditBox* edit = Edit(id)) return edit->GetTextA();
  if (CDXUTComboBox* combo = Combo(id)) {
    DXUTComboBoxItem* item = combo->GetSelectedItem();
    return item != nullptr ? WideToAnsi(item->m_strText) : std::string();
  }
  if (CDXUTListBox* list = List(id)) {
    DXUTListBoxItem* item = list->GetSelectedItem();
    return item != nullptr ? WideToAnsi(item->m_strText) : std::string();
  }
  if (CDXUTStatic* label = Static(id)) return label->GetTextA();
  return {};
}

void EditorDialog::RemoveAllItems(int id) {
  if (CDXUTComboBox* combo = Combo(id)) combo->RemoveAllItems();
  if (CDXUTListBox* list = List(id)) list->RemoveAllItems();
}

void EditorDialog::AddItem(int id, const std::string& text, void* data) {
  if (CDXUTComboBox* combo = Combo(id)) combo->AddItem(text, data);
  if (CDXUTListBox* list = List(id)) list->AddItem(text, data);
}

void EditorDialog::SelectByText(int id, const std::string& text) {
  if (CDXUTComboBox* combo = Combo(id)) combo->SetSelectedByText(text);
}

void EditorDialog::SelectByIndex(int id, int index) {
  if (index < 0) return;
  if (CDXUTComboBox* combo = Combo(id)) combo->SetSelectedByIndex(static_cast<unsigned>(index));
  if (CDXUTListBox* list = List(id)) {
    if (index < list->GetSize()) list->SelectItem(index);
  }
}

void EditorDialog::SelectByData(int id, const void* data) {
  if (CDXUTComboBox* combo = Combo(id)) combo->SetSelectedByData(data);
}

void* EditorDialog::GetSelectedData(int id) const {
  if (CDXUTComboBox* combo = Combo(id)) return combo->GetSelectedData();
  if (CDXUTListBox* list = List(id)) {
    DXUTListBoxItem* item = list->GetSelectedItem();
    return item != nullptr ? item->m_pData : nullptr;
  }
  return nullptr;
}

std::vector<std::string> EditorDialog::GetItems(int id) const {
  std::vector<std::string> items;
  if (CDXUTComboBox* combo = Combo(id)) {
    for (unsigned i = 0; i < combo->GetNumItems(); ++i) items.push_back(WideToAnsi(combo->GetItem(i)->m_strText));
  } else if (CDXUTListBox* list = List(id)) {
    for (int i = 0; i < list->GetSize(); ++i) items.push_back(WideToAnsi(list->GetItem(i)->m_strText));
  }
  return items;
}

bool EditorDialog::IsChecked(int id) const {
  const auto* box = dynamic_cast<const CDXUTCheckBox*>(GetControl(id));
  return box != nullptr && box->GetChecked();
}

void EditorDialog::SetChecked(int id, bool checked) {
  CDXUTControl* control = GetControl(id);
  if (auto* radio = dynamic_cast<CDXUTRadioButton*>(control)) {
    radio->SetChecked(checked, true, false);
  } else if (auto* box = dynamic_cast<CDXUTCheckBox*>(control)) {
    box->SetChecked(checked);
  }
}

void EditorDialog::Press(int id) {
  if (CDXUTControl* control = GetControl(id)) control->OnHotkey();
}

bool EditorDialog::IsMinimized() const { return GetMinimized(); }

void EditorDialog::SetMinimized(bool minimized) { CDXUTDialog::SetMinimized(minimized); }

void EditorDialog::AddTown(const std::string& name, CRenderObject3D* town) {
  CDXUTComboBox* combo = Combo(TOWN_COMBO);
  combo->AddItem(name, town);
  combo->SetSelectedByText(name);
}

void EditorDialog::RemoveTown(const std::string& name) {
  CDXUTComboBox* combo = Combo(TOWN_COMBO);
  const int index = combo->FindItem(name);
  if (index >= 0) combo->RemoveItem(static_cast<unsigned>(index));
}

void EditorDialog::ForgetData(const void* data) {
  if (data == nullptr) return;
  for (const auto& control : GetControls()) {
    if (auto* combo = dynamic_cast<CDXUTComboBox*>(control.get())) {
      for (unsigned i = 0; i < combo->GetNumItems(); ++i) {
        DXUTComboBoxItem* item = combo->GetItem(i);
        if (item->m_pData == data) item->m_pData = nullptr;
      }
    } else if (auto* list = dynamic_cast<CDXUTListBox*>(control.get())) {
      for (int i = 0; i < list->GetSize(); ++i) {
        DXUTListBoxItem* item = list->GetItem(i);
        if (item->m_pData == data) item->m_pData = nullptr;
      }
    }
  }
}

void EditorDialog::SetItemData(int id, const std::string& text, void* data) {
  CDXUTComboBox* combo = Combo(id);
  if (combo == nullptr) return;
  const int index = combo->FindItem(text);
  if (index >= 0) combo->GetItem(static_cast<unsigned>(index))->m_pData = data;
}

bool EditorDialog::IsPointOver(int x, int y) const {
  if (!m_bVisible || x < GetX() || x >= GetX() + GetWidth() || y < GetY()) return false;
  const int caption = HasCaption() ? GetCaptionHeight() : 0;
  if (y < GetY() + caption) return true;  // the caption bar is drawn and stays while folded
  // Below the caption the window's back is see-through: only a control shown there (or the
  // open drop-down list hanging over the rest) takes the press.
  return GetControlAtPoint(POINT{x - GetX(), y - GetY() - caption}) != nullptr;
}

bool EditorDialog::GetOpenRect(RECT& rect) const {
  if (GetMinimized() || !m_bVisible) return false;
  const int caption = HasCaption() ? GetCaptionHeight() : 0;
  rect = RECT{GetX(), GetY(), GetX() + GetWidth(), GetY() + caption + GetHeight()};
  return true;
}

// --- the remembered gizmo settings ---

int EditorDialog::GetRememberedFrame(int mode) { return mode >= 0 && mode < 3 ? s_FrameRadio[mode] : 0; }

int EditorDialog::GetRememberedAxis(int mode) { return mode >= 0 && mode < 3 ? s_AxisRadio[mode] : 0; }

void EditorDialog::ResetGizmoSettings() {
  s_nGizmoMode = EGM_MOVE;
  for (int mode = 0; mode < 3; ++mode) {
    s_FrameRadio[mode] = EC_RADIO_LOCAL;
    s_AxisRadio[mode] = EC_RADIO_AXIS_DEPTH;
  }
}
