#pragma once
// The world editor as the layers below it see it.
//
// The switch: the editor is either on or off; world objects read it to choose between game
// mode (placed once, no tie to Lua) and editor mode (bound to their Lua tables, moves
// written back, selection boxes). The editor utilities set it when they are made (at each
// rebuild of the script state) and the world level clears it when it goes; everything else
// only reads it.
//
// The editor itself: the editor library (editor/) sits above the world, so the boxes, the
// world objects and the world level reach it through the editor host (render/EditorHost.h).
//
// The dialog: iEditorDialog is the editor window as the world objects use it, reached by
// control id. GetEditorDialog() is null while no world level has made the window.
// Texts are in the game's code page 1251.
#include <string>
#include <vector>

#include "platform/D3DX9Math.h"
#include "platform/WinTypes.h"

class CRenderObject3D;

bool IsWorldEditorEnabled();
void SetWorldEditorEnabled(bool enabled);

// One undo step: an object's transform before a change.
struct ST_EDITOR_UNDO {
  CRenderObject3D* m_pObject = nullptr;
  D3DXVECTOR3 m_vPosition{0, 0, 0};
  D3DXVECTOR3 m_vRotation{0, 0, 0};  // degrees
  D3DXVECTOR3 m_vScale{1, 1, 1};
};

class iEditorDialog {
 public:
  virtual ~iEditorDialog() = default;

  // The groups and panels of controls (index meanings belong to the dialog).
  virtual void ShowGroups(int index, bool show) = 0;
  virtual void ShowPanel(int index, bool show) = 0;
  // The dialog's reaction to control `id` as if it had sent `event` (0 from the program:
  // changes made in code send no events, so callers that set a combo run this after it).
  virtual void OnGUIEvent(unsigned event, int id) = 0;

  // Static or edit box text; for a combo box the selected item's text ("" when none).
  virtual void SetText(int id, const std::string& text) = 0;
  virtual std::string GetText(int id) const = 0;

  // Combo and list boxes. Selecting by a text or data that no item has changes nothing.
  virtual void RemoveAllItems(int id) = 0;
  virtual void AddItem(int id, const std::string& text, void* data) = 0;
  virtual void SelectByText(int id, const std::string& text) = 0;
  virtual void SelectByIndex(int id, int index) = 0;
  virtual void SelectByData(int id, const void* data) = 0;
  virtual void* GetSelectedData(int id) const = 0;
  // Every item's text in order (list box 450's animations).
  virtual std::vector<std::string> GetItems(int id) const = 0;

  // Check boxes and radio buttons; setting sends no event and, for a radio button, clears
  // the rest of its group.
  virtual bool IsChecked(int id) const = 0;
  virtual void SetChecked(int id, bool checked) = 0;
  // The control's hot-key press: a button sends its click, a radio button checks itself,
  // clears its group and sends its change (both reach OnGUIEvent as user events).
  virtual void Press(int id) = 0;

  // The window's minimised state (the ToggleDialog key).
  virtual bool IsMinimized() const = 0;
  virtual void SetMinimized(bool minimized) = 0;

  // The town list (combo 319): a town made by the world level is added and chosen; a town
  // deleted by name leaves it (nothing when the name is not there).
  virtual void AddTown(const std::string& name, CRenderObject3D* town) = 0;
  virtual void RemoveTown(const std::string& name) = 0;
  // Items whose data is this object lose it (the object is being deleted).
  virtual void ForgetData(const void* data) = 0;

  // Whether the screen point (back-buffer pixels) lies on what the shown window draws and
  // takes presses on (its caption bar, its controls), so that a mouse press there belongs
  // to the dialog and not to the map under it; the see-through back between the controls
  // is the map's. The default (a dialog that cannot tell) answers false.
  virtual bool IsPointOver(int /*x*/, int /*y*/) const { return false; }
  // The screen area (back-buffer pixels) of the open window, caption included; false while
  // it is folded away, hidden, or when the dialog cannot tell.
  virtual bool GetOpenRect(RECT& /*rect*/) const { return false; }
  // The first item of the combo whose text is `text` gets the data (nothing when no item
  // has that text). The army markers tie themselves to their names in combo 462 so.
  virtual void SetItemData(int /*id*/, const std::string& /*text*/, void* /*data*/) {}
};

iEditorDialog* GetEditorDialog();
void SetEditorDialog(iEditorDialog* dialog);
