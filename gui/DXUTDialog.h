#pragma once
// The dialog of the kit: a window of controls drawn over the scene, itself a render object
// of the engine (its Update keeps the frame time, its Render draws it). It owns its
// controls, hands window messages to them (mouse messages carry the game cursor's position
// in screen pixels, y in the high word), and tells its callback what the user did.
//
// Layout: the dialog covers (x, y) to (x + width, y + height); with a caption the caption
// bar is its top caption-height pixels and control rectangles are measured from the bar's
// lower edge. Minimised, only the caption bar is drawn and no control is hit.
//
// Events: a control's change reaches the callback when the user made it (mouse, keyboard,
// hot key); a change the program made reaches it only while non-user events are enabled.
#include <memory>
#include <string>
#include <vector>

#include "gui/DXUTButton.h"
#include "gui/DXUTCheckBox.h"
#include "gui/DXUTComboBox.h"
#include "gui/DXUTControl.h"
#include "gui/DXUTEditBox.h"
#include "gui/DXUTListBox.h"
#include "gui/DXUTRadioButton.h"
#include "gui/DXUTStatic.h"
#include "render/RenderObject2DRes.h"

class CDXUTDialogResourceManager;

// The events a control sends.
constexpr UINT EVENT_BUTTON_CLICKED = 0x0101;
constexpr UINT EVENT_COMBOBOX_SELECTION_CHANGED = 0x0201;
constexpr UINT EVENT_RADIOBUTTON_CHANGED = 0x0301;
constexpr UINT EVENT_CHECKBOX_CHANGED = 0x0401;
constexpr UINT EVENT_EDITBOX_STRING = 0x0601;
constexpr UINT EVENT_EDITBOX_CHANGE = 0x0602;
constexpr UINT EVENT_LISTBOX_ITEM_DBLCLK = 0x0701;
constexpr UINT EVENT_LISTBOX_SELECTION = 0x0702;

// The callback: event, the control's id, the control, the user value given with it.
using PCALLBACKDXUTGUIEVENT = void (*)(UINT event, int controlId, CDXUTControl* control, void* userContext);

class CDXUTDialog : public CRenderObject2DRes {
 public:
  // manager: the skin and font the dialog draws with; null: the current manager
  // (CDXUTDialogResourceManager::GetCurrent) at each drawing.
  explicit CDXUTDialog(CDXUTDialogResourceManager* manager = nullptr);
  ~CDXUTDialog() noexcept(false) override;

  // The render object: Update keeps elapsedMs / 1000 as the frame time; Render draws the
  // dialog with it (OnRender).
  void Update(float elapsedMs) override;
  void Render() override;
  void OnRender(float elapsedSeconds);
  float GetFrameTime() const { return m_fFrameTime; }

  // A window message: true when the dialog took it (a control acted on it, or an open
  // drop-down closed).
  bool MsgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  // Controls. Each Add makes the control, gives it the dialog's default looks and returns
  // it (also through created when given). Ids may repeat; lookups find the first.
  CDXUTStatic* AddStatic(int id, const std::wstring& text, int x, int y, int width, int height,
                         bool isDefault = false, CDXUTStatic** created = nullptr);
  CDXUTStatic* AddStatic(int id, const std::string& text, int x, int y, int width, int height,
                         bool isDefault = false, CDXUTStatic** created = nullptr);
  CDXUTButton* AddButton(int id, const std::wstring& text, int x, int y, int width, int height, UINT hotkey = 0,
                         bool isDefault = false, CDXUTButton** created = nullptr);
  CDXUTButton* AddButton(int id, const std::string& text, int x, int y, int width, int height, UINT hotkey = 0,
                         bool isDefault = false, CDXUTButton** created = nullptr);
  CDXUTCheckBox* AddCheckBox(int id, const std::wstring& text, int x, int y, int width, int height,
                             bool checked = false, UINT hotkey = 0, bool isDefault = false,
                             CDXUTCheckBox** created = nullptr);
  CDXUTCheckBox* AddCheckBox(int id, const std::string& text, int x, int y, int width, int height,
                             bool checked = false, UINT hotkey = 0, bool isDefault = false,
                             CDXUTCheckBox** created = nullptr);
  CDXUTRadioButton* AddRadioButton(int id, UINT buttonGroup, const std::wstring& text, int x, int y, int width,
                                   int height, bool checked = false, UINT hotkey = 0, bool isDefault = false,
                                   CDXUTRadioButton** created = nullptr);
  CDXUTRadioButton* AddRadioButton(int id, UINT buttonGroup, const std::string& text, int x, int y, int width,
                                   int height, bool checked = false, UINT hotkey = 0, bool isDefault = false,
                                   CDXUTRadioButton** created = nullptr);
  CDXUTComboBox* AddComboBox(int id, int x, int y, int width, int height, UINT hotkey = 0, bool isDefault = false,
                             CDXUTComboBox** created = nullptr);
  CDXUTEditBox* AddEditBox(int id, const std::wstring& text, int x, int y, int width, int height,
                           bool isDefault = false, CDXUTEditBox** created = nullptr);
  CDXUTEditBox* AddEditBox(int id, const std::string& text, int x, int y, int width, int height,
                           bool isDefault = false, CDXUTEditBox** created = nullptr);
  CDXUTListBox* AddListBox(int id, int x, int y, int width, int height, DWORD style = 0,
                           CDXUTListBox** created = nullptr);

  // The first control of the id (and of the kind); null when none.
  CDXUTControl* GetControl(int id) const;
  CDXUTControl* GetControl(int id, UINT type) const;
  CDXUTStatic* GetStatic(int id) const;
  CDXUTButton* GetButton(int id) const;
  CDXUTCheckBox* GetCheckBox(int id) const;
  CDXUTRadioButton* GetRadioButton(int id) const;
  CDXUTComboBox* GetComboBox(int id) const;
  CDXUTEditBox* GetEditBox(int id) const;
  CDXUTListBox* GetListBox(int id) const;
  // The control under the point (dialog pixels below the caption) that a click would reach:
  // an open drop-down first, then the others, last added first; hidden and disabled
  // controls are never found.
  CDXUTControl* GetControlAtPoint(POINT point) const;
  const std::vector<std::unique_ptr<CDXUTControl>>& GetControls() const { return m_Controls; }
  void RemoveControl(int id);
  void RemoveAllControls();

  // Window.
  void SetLocation(int x, int y);
  int GetX() const { return m_x; }
  int GetY() const { return m_y; }
  using CRenderObject2DRes::SetSize;
  void SetSize(int width, int height);
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  void EnableCaption(bool enable) { m_bCaption = enable; }
  bool HasCaption() const { return m_bCaption; }
  // At most 256 characters are kept.
  void SetCaptionText(const std::wstring& text);
  void SetCaptionText(const std::string& cp1251);
  void SetCaptionText(const char* cp1251) { SetCaptionText(std::string(cp1251 != nullptr ? cp1251 : "")); }
  const std::wstring& GetCaptionText() const { return m_strCaption; }
  void SetCaptionHeight(int height);
  int GetCaptionHeight() const { return m_nCaptionHeight; }
  void SetBackgroundColors(D3DCOLOR all) { SetBackgroundColors(all, all, all, all); }
  void SetBackgroundColors(D3DCOLOR topLeft, D3DCOLOR topRight, D3DCOLOR bottomLeft, D3DCOLOR bottomRight);
  D3DCOLOR GetBackgroundColor(int corner) const;
  void SetCaptionColor(D3DCOLOR color) { m_dwCaptionColor = color; }
  void SetMinimized(bool minimized);
  bool GetMinimized() const { return m_bMinimized; }

  // Events.
  void SetCallback(PCALLBACKDXUTGUIEVENT callback, void* userContext = nullptr);
  void EnableNonUserEvents(bool enable) { m_bNonUserEvents = enable; }
  bool IsNonUserEventsEnabled() const { return m_bNonUserEvents; }
  // Calls the callback with the event unless it is a program change while non-user events
  // are off. Controls call it.
  void SendEvent(UINT event, bool triggeredByUser, CDXUTControl* control);

  // Focus: keyboard messages go to the focused control only.
  void RequestFocus(CDXUTControl* control);
  void ClearFocus();
  CDXUTControl* GetFocus() const { return m_pFocus; }
  // Unchecks every radio button of the group.
  void ClearRadioButtonGroup(UINT group);
  // The combo box whose drop-down is open (at most one); controls report it.
  void SetOpenComboBox(CDXUTComboBox* combo);
  CDXUTComboBox* GetOpenComboBox() const { return m_pOpenCombo; }
  // Where the caller is in time for double clicks (ms); tests set it.
  void SetTimeMs(unsigned ms) { m_nTimeMs = ms; }
  unsigned GetTimeMs() const { return m_nTimeMs; }

  // Drawing for the controls, in dialog pixels below the caption; nothing without a ready
  // manager.
  void DrawRect(const RECT& rect, D3DCOLOR color);
  void DrawSkin(const CDXUTElement& element, const RECT& rect);
  void DrawText(const std::wstring& text, const CDXUTElement& element, const RECT& rect);
  // The drawn width of the text in pixels (an estimate without a font).
  int GetTextWidth(const std::wstring& text) const;
  CDXUTDialogResourceManager* GetManager() const;

 private:
  template <class T>
  T* AddControl(std::unique_ptr<T> control, int id, int x, int y, int width, int height, bool isDefault,
                T** created);
  template <class T>
  T* Find(int id, UINT type) const;
  bool HandleMouseMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool HandleKeyMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnMouseMove(POINT point);
  void ForgetControl(CDXUTControl* control);
  // The kit's default looks of a new control, by its kind (skin texels and colours).
  static void ApplyDefaultLooks(CDXUTControl& control);

  std::vector<std::unique_ptr<CDXUTControl>> m_Controls;
  CDXUTDialogResourceManager* m_pManager = nullptr;
  CDXUTControl* m_pFocus = nullptr;
  CDXUTControl* m_pMouseOver = nullptr;
  CDXUTControl* m_pPressed = nullptr;
  CDXUTComboBox* m_pOpenCombo = nullptr;
  PCALLBACKDXUTGUIEVENT m_pCallback = nullptr;
  void* m_pCallbackContext = nullptr;
  bool m_bNonUserEvents = false;
  bool m_bCaption = false;
  bool m_bMinimized = false;
  int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
  int m_nCaptionHeight = 18;
  std::wstring m_strCaption;
  D3DCOLOR m_dwColors[4] = {0, 0, 0, 0};
  D3DCOLOR m_dwCaptionColor = 0xFF202060u;
  float m_fFrameTime = 0.0f;
  unsigned m_nTimeMs = 0;
};
