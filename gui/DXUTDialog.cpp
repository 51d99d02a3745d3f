/*
 * Builds, finds, removes and draws the controls of a dialog, and keeps track of which one has the
 * focus, the mouse or an open drop-down. The Add methods prepare a control and pass it to
 * AddControl, which gives it its looks and its place in m_Controls, the owning list whose order
 * also sets lookup and drawing order. Focus, hover, press and open combo are plain pointers into
 * that list, so they must be dropped before a control is destroyed. Controls call back into the
 * dialog to send events and to draw, and the dialog turns their coordinates into screen pixels for
 * the resource manager.
 */
#include "gui/DXUTDialog.h"

#include <algorithm>

#include "gui/DXUTDialogResourceManager.h"
#include "gui/DXUTWideText.h"

CDXUTDialog::CDXUTDialog(CDXUTDialogResourceManager* manager) : m_pManager(manager) {}

// Clearing in the destructor's body means the controls are destroyed while the dialog's own
// members still exist.
CDXUTDialog::~CDXUTDialog() noexcept(false) { RemoveAllControls(); }

void CDXUTDialog::Update(float elapsedMs) {
  m_fFrameTime = elapsedMs / 1000.0f;
  // The range test keeps the conversion to unsigned defined: zero, negative, huge and NaN times
  // all fail it and leave the clock as it was. The frame time above is stored in any case.
  if (elapsedMs > 0.0f && elapsedMs < 1.0e6f) m_nTimeMs += static_cast<unsigned>(elapsedMs);
  CRenderObject2DRes::Update(elapsedMs);
}

void CDXUTDialog::Render() {
  if (IsVisible()) OnRender(m_fFrameTime);
}

// Looked up anew on each call, so a dialog made without a manager follows whichever one is current
// at that moment.
CDXUTDialogResourceManager* CDXUTDialog::GetManager() const {
  return m_pManager != nullptr ? m_pManager : CDXUTDialogResourceManager::GetCurrent();
}

// ---- controls ---------------------------------------------------------------------------

template <class T>
T* CDXUTDialog::AddControl(std::unique_ptr<T> control, int id, int x, int y, int width, int height, bool isDefault,
                           T** created) {
  T* raw = control.get();
  raw->m_pDialog = this;
  raw->SetID(id);
  raw->SetDefault(isDefault);
  // The looks index the element list directly, up to elements[3] for a combo box, so the control
  // must already have its elements when it gets here.
  ApplyDefaultLooks(*raw);
  // Position goes straight into the fields, so that SetSize rebuilds the rectangles once, with
  // position and size both in place.
  raw->m_x = x;
  raw->m_y = y;
  raw->SetSize(width, height);
  // The move hands over ownership but not the address, so raw and *created stay valid until the
  // control is removed.
  m_Controls.push_back(std::move(control));
  if (created != nullptr) *created = raw;
  return raw;
}

CDXUTStatic* CDXUTDialog::AddStatic(int id, const std::wstring& text, int x, int y, int width, int height,
                                    bool isDefault, CDXUTStatic** created) {
  auto control = std::make_unique<CDXUTStatic>(this);
  control->SetText(text);
  return AddControl(std::move(control), id, x, y, width, height, isDefault, created);
}

// The narrow overloads only convert the text and forward to the wide ones, so a change to how a
// control is built belongs in the wide version.
CDXUTStatic* CDXUTDialog::AddStatic(int id, const std::string& text, int x, int y, int width, int height,
                                    bool isDefault, CDXUTStatic** created) {
  return AddStatic(id, AnsiToWide(text), x, y, width, height, isDefault, created);
}

CDXUTButton* CDXUTDialog::AddButton(int id, const std::wstring& text, int x, int y, int width, int height,
                                    UINT hotkey, bool isDefault, CDXUTButton** created) {
  auto control = std::make_unique<CDXUTButton>(this);
  control->SetText(text);
  control->SetHotkey(hotkey);
  return AddControl(std::move(control), id, x, y, width, height, isDefault, created);
}

CDXUTButton* CDXUTDialog::AddButton(int id, const std::string& text, int x, int y, int width, int height,
                                    UINT hotkey, bool isDefault, CDXUTButton** created) {
  return AddButton(id, AnsiToWide(text), x, y, width, height, hotkey, isDefault, created);
}

CDXUTCheckBox* CDXUTDialog::AddCheckBox(int id, const std::wstring& text, int x, int y, int width, int height,
                                        bool checked, UINT hotkey, bool isDefault, CDXUTCheckBox** created) {
  auto control = std::make_unique<CDXUTCheckBox>(this);
  control->SetText(text);
  control->SetHotkey(hotkey);
  CDXUTCheckBox* raw = AddControl(std::move(control), id, x, y, width, height, isDefault, created);
  // The initial state is no change anyone made: set without an event.
  raw->m_pDialog = nullptr;
  raw->SetChecked(checked);
  // AddControl had already attached the dialog; it is detached for that one call and must be back
  // before the control is used.
  raw->m_pDialog = this;
  return raw;
}

CDXUTCheckBox* CDXUTDialog::AddCheckBox(int id, const std::string& text, int x, int y, int width, int height,
                                        bool checked, UINT hotkey, bool isDefault, CDXUTCheckBox** created) {
  return AddCheckBox(id, AnsiToWide(text), x, y, width, height, checked, hotkey, isDefault, created);
}

CDXUTRadioButton* CDXUTDialog::AddRadioButton(int id, UINT buttonGroup, const std::wstring& text, int x, int y,
                                              int width, int height, bool checked, UINT hotkey, bool isDefault,
                                              CDXUTRadioButton** created) {
  auto control = std::make_unique<CDXUTRadioButton>(this);
  control->SetText(text);
  control->SetHotkey(hotkey);
  control->SetButtonGroup(buttonGroup);
  CDXUTRadioButton* raw = AddControl(std::move(control), id, x, y, width, height, isDefault, created);
  // The new button is already in m_Controls, so clearing the group unchecks it too; its own flag
  // must therefore be set afterwards. If A is checked in group 1 and C is added checked to it, A
  // goes off and C ends as the only one on. Writing the flag directly sends no event.
  if (checked) {
    ClearRadioButtonGroup(buttonGroup);
    raw->m_bChecked = true;
  }
  return raw;
}

CDXUTRadioButton* CDXUTDialog::AddRadioButton(int id, UINT buttonGroup, const std::string& text, int x, int y,
                                              int width, int height, bool checked, UINT hotkey, bool isDefault,
                                              CDXUTRadioButton** created) {
  return AddRadioButton(id, buttonGroup, AnsiToWide(text), x, y, width, height, checked, hotkey, isDefault, created);
}

CDXUTComboBox* CDXUTDialog::AddComboBox(int id, int x, int y, int width, int height, UINT hotkey, bool isDefault,
                                        CDXUTComboBox** created) {
  auto control = std::make_unique<CDXUTComboBox>(this);
  control->SetHotkey(hotkey);
  return AddControl(std::move(control), id, x, y, width, height, isDefault, created);
}

CDXUTEditBox* CDXUTDialog::AddEditBox(int id, const std::wstring& text, int x, int y, int width, int height,
                                      bool isDefault, CDXUTEditBox** created) {
  auto control = std::make_unique<CDXUTEditBox>(this);
  control->SetText(text);
  return AddControl(std::move(control), id, x, y, width, height, isDefault, created);
}

CDXUTEditBox* CDXUTDialog::AddEditBox(int id, const std::string& text, int x, int y, int width, int height,
                                      bool isDefault, CDXUTEditBox** created) {
  return AddEditBox(id, AnsiToWide(text), x, y, width, height, isDefault, created);
}

CDXUTListBox* CDXUTDialog::AddListBox(int id, int x, int y, int width, int height, DWORD, CDXUTListBox** created) {
  return AddControl(std::make_unique<CDXUTListBox>(this), id, x, y, width, height, false, created);
}

// The cast is unchecked and relies on the type given matching T, as it does in the getters below.
// A null result stays null through the cast.
template <class T>
T* CDXUTDialog::Find(int id, UINT type) const {
  return static_cast<T*>(GetControl(id, type));
}

CDXUTControl* CDXUTDialog::GetControl(int id) const {
  for (const auto& control : m_Controls)
    if (control->GetID() == id) return control.get();
  return nullptr;
}

// When ids repeat across kinds, this passes over a control of another kind: with a static 5 added
// before a button 5, asking for button 5 finds the button, while GetControl(5) finds the static.
CDXUTControl* CDXUTDialog::GetControl(int id, UINT type) const {
  for (const auto& control : m_Controls)
    if (control->GetID() == id && control->GetType() == type) return control.get();
  return nullptr;
}

CDXUTStatic* CDXUTDialog::GetStatic(int id) const { return Find<CDXUTStatic>(id, DXUT_CONTROL_STATIC); }
CDXUTButton* CDXUTDialog::GetButton(int id) const { return Find<CDXUTButton>(id, DXUT_CONTROL_BUTTON); }
CDXUTCheckBox* CDXUTDialog::GetCheckBox(int id) const { return Find<CDXUTCheckBox>(id, DXUT_CONTROL_CHECKBOX); }
CDXUTRadioButton* CDXUTDialog::GetRadioButton(int id) const {
  return Find<CDXUTRadioButton>(id, DXUT_CONTROL_RADIOBUTTON);
}
CDXUTComboBox* CDXUTDialog::GetComboBox(int id) const { return Find<CDXUTComboBox>(id, DXUT_CONTROL_COMBOBOX); }
CDXUTEditBox* CDXUTDialog::GetEditBox(int id) const { return Find<CDXUTEditBox>(id, DXUT_CONTROL_EDITBOX); }
CDXUTListBox* CDXUTDialog::GetListBox(int id) const { return Find<CDXUTListBox>(id, DXUT_CONTROL_LISTBOX); }

CDXUTControl* CDXUTDialog::GetControlAtPoint(POINT point) const {
  if (m_bMinimized) return nullptr;
  // The open drop-down lies over everything.
  if (m_pOpenCombo != nullptr && m_pOpenCombo->ContainsPoint(point)) return m_pOpenCombo;
  // Backwards, because controls are drawn in list order and the last one added lies on top. A
  // hidden or disabled control does not block the point; the search goes on to those beneath it.
  for (auto it = m_Controls.rbegin(); it != m_Controls.rend(); ++it) {
    CDXUTControl* control = it->get();
    if (control->GetVisible() && control->GetEnabled() && control->ContainsPoint(point)) return control;
  }
  return nullptr;
}

// Must run before the control is destroyed, or these pointers would dangle. It only drops them:
// the control gets no OnFocusOut or OnMouseLeave.
void CDXUTDialog::ForgetControl(CDXUTControl* control) {
  if (m_pFocus == control) m_pFocus = nullptr;
  if (m_pMouseOver == control) m_pMouseOver = nullptr;
  if (m_pPressed == control) m_pPressed = nullptr;
  if (m_pOpenCombo == control) m_pOpenCombo = nullptr;
}

// Removes just the first control with the id, so later ones sharing it stay; an unknown id changes
// nothing.
void CDXUTDialog::RemoveControl(int id) {
  const auto it = std::find_if(m_Controls.begin(), m_Controls.end(),
                               [id](const std::unique_ptr<CDXUTControl>& control) { return control->GetID() == id; });
  if (it == m_Controls.end()) return;
  ForgetControl(it->get());
  m_Controls.erase(it);
}

void CDXUTDialog::RemoveAllControls() {
  // The pointers go first, so that nothing reached while the controls are being destroyed can find
  // a dead one through the dialog.
  m_pFocus = m_pMouseOver = m_pPressed = nullptr;
  m_pOpenCombo = nullptr;
  m_Controls.clear();
}

// ---- window -----------------------------------------------------------------------------

void CDXUTDialog::SetLocation(int x, int y) {
  m_x = x;
  m_y = y;
  // The base class keeps its own position as floats and has to follow. Control rectangles need no
  // update, since they are relative to the dialog.
  SetPosition(static_cast<float>(x), static_cast<float>(y));
}

void CDXUTDialog::SetSize(int width, int height) {
  // Negative sizes become zero, and the base class receives the clamped values rather than the
  // arguments.
  m_width = std::max(0, width);
  m_height = std::max(0, height);
  CRenderObject2DRes::SetSize(static_cast<float>(m_width), static_cast<float>(m_height));
}

void CDXUTDialog::SetCaptionText(const std::wstring& text) { m_strCaption = text.substr(0, 256); }

void CDXUTDialog::SetCaptionText(const std::string& cp1251) { SetCaptionText(AnsiToWide(cp1251)); }

// Heights are limited to 0 to 4096, so -5 becomes 0. The value shifts the controls only while the
// caption is enabled.
void CDXUTDialog::SetCaptionHeight(int height) { m_nCaptionHeight = std::clamp(height, 0, 4096); }

void CDXUTDialog::SetBackgroundColors(D3DCOLOR topLeft, D3DCOLOR topRight, D3DCOLOR bottomLeft,
                                      D3DCOLOR bottomRight) {
  m_dwColors[0] = topLeft;
  m_dwColors[1] = topRight;
  m_dwColors[2] = bottomLeft;
  m_dwColors[3] = bottomRight;
}

// Corners count 0 top left, 1 top right, 2 bottom left, 3 bottom right; an index outside that
// gives 0.
D3DCOLOR CDXUTDialog::GetBackgroundColor(int corner) const { return corner >= 0 && corner < 4 ? m_dwColors[corner] : 0; }

void CDXUTDialog::SetMinimized(bool minimized) {
  m_bMinimized = minimized;
  if (!minimized) return;
  // Nothing of the hidden body keeps the mouse or the keyboard.
  if (m_pOpenCombo != nullptr) m_pOpenCombo->SetOpened(false);
  ClearFocus();
  m_pPressed = nullptr;
}

// ---- events -----------------------------------------------------------------------------

void CDXUTDialog::SetCallback(PCALLBACKDXUTGUIEVENT callback, void* userContext) {
  m_pCallback = callback;
  m_pCallbackContext = userContext;
}

// A change made by the program stops here unless non-user events are enabled; one made by the user
// needs only a callback. Without a control the callback gets id 0 and a null pointer.
void CDXUTDialog::SendEvent(UINT event, bool triggeredByUser, CDXUTControl* control) {
  if (m_pCallback == nullptr) return;
  if (!triggeredByUser && !m_bNonUserEvents) return;
  m_pCallback(event, control != nullptr ? control->GetID() : 0, control, m_pCallbackContext);
}

void CDXUTDialog::RequestFocus(CDXUTControl* control) {
  if (m_pFocus == control) return;
  // A control that refuses the focus leaves the present holder in place. Null passes this test and
  // takes the focus away from everyone, as ClearFocus does.
  if (control != nullptr && !control->CanHaveFocus()) return;
  CDXUTControl* previous = m_pFocus;
  // The new holder is recorded before either control is told, so an OnFocusOut that asks the
  // dialog for its focus already sees the new one. The old control always hears of its loss before
  // the new one hears of its gain.
  m_pFocus = control;
  if (previous != nullptr) previous->OnFocusOut();
  if (control != nullptr) control->OnFocusIn();
}

void CDXUTDialog::ClearFocus() {
  CDXUTControl* previous = m_pFocus;
  m_pFocus = nullptr;
  if (previous != nullptr) previous->OnFocusOut();
}

void CDXUTDialog::ClearRadioButtonGroup(UINT group) {
  for (const auto& control : m_Controls) {
    // The type test must come before the cast, as only radio buttons have a group. Flags are
    // cleared directly, so the buttons that go off send no event, and groups do not reach beyond
    // this dialog.
    if (control->GetType() != DXUT_CONTROL_RADIOBUTTON) continue;
    auto* radio = static_cast<CDXUTRadioButton*>(control.get());
    if (radio->GetButtonGroup() == group) radio->m_bChecked = false;
  }
}

void CDXUTDialog::SetOpenComboBox(CDXUTComboBox* combo) {
  if (m_pOpenCombo == combo) return;
  CDXUTComboBox* previous = m_pOpenCombo;
  // Stored before the previous combo is closed, so that code run by the closing already sees the
  // new state. The IsOpened test keeps a combo that has closed itself from being closed a second
  // time.
  m_pOpenCombo = combo;
  if (previous != nullptr && previous->IsOpened()) previous->SetOpened(false);
}

// ---- drawing ----------------------------------------------------------------------------

void CDXUTDialog::OnRender(float elapsedSeconds) {
  CDXUTDialogResourceManager* manager = GetManager();
  if (manager == nullptr || !manager->IsReady()) return;
  // A disabled caption counts as height zero, whatever height is set.
  const int caption = m_bCaption ? m_nCaptionHeight : 0;
  if (!m_bMinimized)
    manager->DrawRect(RECT{m_x, m_y, m_x + m_width, m_y + m_height}, m_dwColors[0], m_dwColors[1], m_dwColors[2],
                      m_dwColors[3]);
  if (m_bCaption && caption > 0) {
    // The bar is painted over the top of the background, which covers the whole dialog. At (100,
    // 50), 200 wide with a caption of 18, it spans (100, 50) to (300, 68).
    const RECT bar{m_x, m_y, m_x + m_width, m_y + caption};
    manager->DrawRect(bar, m_dwCaptionColor);
    RECT text = bar;
    text.left += 5;
    manager->DrawText(WideToAnsi(m_strCaption), text, 0xFFFFFFFFu, DXUT_ALIGN_LEFT);
  }
  if (!m_bMinimized) {
    for (const auto& control : m_Controls)
      if (control->GetVisible()) control->Render(elapsedSeconds);
    // Drawn after all controls so that the open list covers those added later than its combo box.
    if (m_pOpenCombo != nullptr) m_pOpenCombo->RenderDropDown(elapsedSeconds);
  }
  // Reached when minimised too, since the caption bar may have been drawn; only a missing or
  // unready manager skips it.
  manager->EndFrame();
}

void CDXUTDialog::DrawRect(const RECT& rect, D3DCOLOR color) {
  CDXUTDialogResourceManager* manager = GetManager();
  if (manager == nullptr || !manager->IsReady()) return;
  // Controls measure from the caption's lower edge, so the vertical shift includes the caption and
  // the horizontal one does not. With the dialog at (100, 50) and a caption of 18, a control's
  // point (5, 10) lands at (105, 78).
  const int top = m_y + (m_bCaption ? m_nCaptionHeight : 0);
  manager->DrawRect(RECT{rect.left + m_x, rect.top + top, rect.right + m_x, rect.bottom + top}, color);
}

void CDXUTDialog::DrawSkin(const CDXUTElement& element, const RECT& rect) {
  CDXUTDialogResourceManager* manager = GetManager();
  if (manager == nullptr || !manager->IsReady()) return;
  const int top = m_y + (m_bCaption ? m_nCaptionHeight : 0);
  const RECT screen{rect.left + m_x, rect.top + top, rect.right + m_x, rect.bottom + top};
  const RECT& texels = element.m_rcTexture;
  // An empty texel rectangle marks a flat part, which is filled with the element's current texture
  // colour; otherwise that colour is passed along with the picture. ApplyDefaultLooks makes flat
  // parts by setting all four edges to zero.
  if (texels.right <= texels.left || texels.bottom <= texels.top)
    manager->DrawRect(screen, element.m_TextureColor.m_Current);
  else
    manager->DrawSkin(screen, texels, element.m_TextureColor.m_Current);
}

void CDXUTDialog::DrawText(const std::wstring& text, const CDXUTElement& element, const RECT& rect) {
  if (text.empty()) return;
  CDXUTDialogResourceManager* manager = GetManager();
  if (manager == nullptr || !manager->IsReady()) return;
  const int top = m_y + (m_bCaption ? m_nCaptionHeight : 0);
  // The manager takes narrow text, so the wide string is converted here, after the empty and
  // readiness tests have had their chance to return.
  manager->DrawText(WideToAnsi(text), RECT{rect.left + m_x, rect.top + top, rect.right + m_x, rect.bottom + top},
                    element.m_FontColor.m_Current, element.m_eAlign);
}

int CDXUTDialog::GetTextWidth(const std::wstring& text) const {
  CDXUTDialogResourceManager* manager = GetManager();
  if (manager != nullptr) return manager->GetTextWidth(WideToAnsi(text));
  // Without a manager each character counts as 8 pixels, so five characters give 40, and layout
  // code still gets a usable width.
  return static_cast<int>(text.size()) * 8;
}
