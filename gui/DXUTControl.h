#pragma once
// The base of the dialog kit's controls: an id, a kind, a rectangle in dialog pixels,
// visible and enabled flags, a hot key, the drawn parts (elements) and the focus and mouse
// state. The dialog owns its controls, routes messages to them and draws them.
#include <vector>

#include "gui/DXUTElement.h"
#include "platform/WinTypes.h"

class CDXUTDialog;

// The kinds of controls (GetControl's second argument).
enum E_DXUT_CONTROL_TYPE : unsigned {
  DXUT_CONTROL_BUTTON = 0,
  DXUT_CONTROL_STATIC = 1,
  DXUT_CONTROL_CHECKBOX = 2,
  DXUT_CONTROL_RADIOBUTTON = 3,
  DXUT_CONTROL_COMBOBOX = 4,
  DXUT_CONTROL_SLIDER = 5,
  DXUT_CONTROL_EDITBOX = 6,
  DXUT_CONTROL_IMEEDITBOX = 7,
  DXUT_CONTROL_LISTBOX = 8,
  DXUT_CONTROL_SCROLLBAR = 9
};

class CDXUTControl {
 public:
  explicit CDXUTControl(CDXUTDialog* dialog = nullptr);
  virtual ~CDXUTControl();
  CDXUTControl(const CDXUTControl&) = delete;
  CDXUTControl& operator=(const CDXUTControl&) = delete;

  // Draws the control with its dialog's drawing operations; elapsed in seconds.
  virtual void Render(float elapsedSeconds);

  // Keyboard messages reach the focused control only; mouse messages carry the point in
  // dialog pixels. True: the control took the message.
  virtual bool HandleKeyboard(UINT message, WPARAM wParam, LPARAM lParam);
  virtual bool HandleMouse(UINT message, POINT point, WPARAM wParam, LPARAM lParam);

  virtual bool CanHaveFocus() { return false; }
  virtual void OnFocusIn() { m_bHasFocus = true; }
  virtual void OnFocusOut() { m_bHasFocus = false; }
  virtual void OnMouseEnter() { m_bMouseOver = true; }
  virtual void OnMouseLeave() { m_bMouseOver = false; }
  // The control's hot key was pressed (or the program pressed it): a user action.
  virtual void OnHotkey() {}

  // The point in dialog pixels lies in the control's rectangle.
  virtual bool ContainsPoint(POINT point) const;

  virtual void SetEnabled(bool enabled) { m_bEnabled = enabled; }
  virtual bool GetEnabled() const { return m_bEnabled; }
  virtual void SetVisible(bool visible) { m_bVisible = visible; }
  virtual bool GetVisible() const { return m_bVisible; }

  E_DXUT_CONTROL_TYPE GetType() const { return m_eType; }
  int GetID() const { return m_nID; }
  void SetID(int id) { m_nID = id; }
  void SetLocation(int x, int y);
  void SetSize(int width, int height);
  void SetHotkey(UINT hotkey) { m_nHotkey = hotkey; }
  UINT GetHotkey() const { return m_nHotkey; }
  void SetUserData(void* data) { m_pUserData = data; }
  void* GetUserData() const { return m_pUserData; }
  bool IsDefault() const { return m_bIsDefault; }
  void SetDefault(bool isDefault) { m_bIsDefault = isDefault; }
  CDXUTDialog* GetDialog() const { return m_pDialog; }

  // The text colour of every element in the normal state.
  virtual void SetTextColor(D3DCOLOR color);
  // Null when there is no element of that index.
  CDXUTElement* GetElement(unsigned index);
  unsigned GetNumElements() const { return static_cast<unsigned>(m_Elements.size()); }
  // Rebuilds the rectangles of the control's parts from its location and size.
  virtual void UpdateRects();
  // The state the control is drawn in now.
  unsigned GetState() const;

  int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
  RECT m_rcBoundingBox{0, 0, 0, 0};
  bool m_bVisible = true;
  bool m_bEnabled = true;
  bool m_bMouseOver = false;
  bool m_bHasFocus = false;
  bool m_bIsDefault = false;
  int m_nID = 0;
  UINT m_nHotkey = 0;
  void* m_pUserData = nullptr;
  E_DXUT_CONTROL_TYPE m_eType = DXUT_CONTROL_STATIC;
  CDXUTDialog* m_pDialog = nullptr;
  std::vector<CDXUTElement> m_Elements;
};
