#pragma once
// A picture that can be picked up and dropped onto another one. A left press on it arms it;
// moving the cursor more than DRAG_THRESHOLD pixels on either axis with the button held starts
// a drag when its callback table has _BeginDrag. While a drag runs, every such picture under
// the cursor asks its own table's _CheckDrop(target, source) whether it takes the drop, and the
// ones that do join the drag object's drop list; the release gives them _Drop(target, source),
// or the source _CancelDrag(source) when no picture takes it. Each callback is called with its
// callback table as self. The picture is a ButtonAlpha: it is hit only where it is opaque.
#include "core/NullInfo.h"
#include "gui/ButtonAlpha.h"
#include "script/Table.h"

namespace nGUI {

class iDragDroper;

class iDragged : public ButtonAlpha {
 public:
  // The cursor must move strictly more than this (pixels) on one axis to start a drag.
  static constexpr float DRAG_THRESHOLD = 5.0f;

  // Arguments 1 x, 2 y, 3 description table (its "back" is the picture), 5 callback table.
  explicit iDragged(nScript::TableGet& args);
  ~iDragged() noexcept(false) override;

  void Update(float elapsedMs) override;
  bool HitTest(const D3DXVECTOR2& point, bool setCursor) override;
  void OnClick() override;
  void OnMouseEnter() override;
  void OnMouseLeave() override;

  // Calls the source's _CancelDrag (the drag ended over no taker).
  virtual void CancelDrag();
  // Makes the drag object of this picture and stores it as the drag in progress.
  virtual void BeginDrag() = 0;

  // Listener of the drag object's drop list: _Drop(this, source).
  void OnDrop(nEvent::NullInfo& info);
  // Listener of the global left-button-up event while armed.
  void DisarmOnButtonUp(nEvent::NullInfo& info);

  // The drag in progress, or null.
  static iDragDroper* CurrentDrag();

  bool m_bArmed = false;
  D3DXVECTOR2 m_vArmPos{0, 0};
  nScript::Table m_Callbacks;

 protected:
  // The icons' common layout from their description table: the picture's effect
  // ("effectBack") and size ("size" {sx, sy}, zeros giving the texture's size), and the
  // selection picture ("select", "effectSelect", "sizeSelect" {dx, dy, sx, sy}) made hidden at
  // its offset, or null without "select".
  Image* LayOutIcon(const nScript::Table& description, D3DXVECTOR2& selectionOffset);
  // Stores the new drag object as the one in progress, ending the previous one first.
  static void StartDrag(iDragDroper* dragObject);
  // Calls the callback table's function by name with the given elements.
  void CallBack(const char* name, iGUIElement* first, iGUIElement* second);

 private:
  void Disarm();
};

}  // namespace nGUI
