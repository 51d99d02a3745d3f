#pragma once
// An army slot showing a unit as a small live 3D picture (a Viewport) that can be dragged to
// another slot. It answers the cursor only while it shows a unit, or as a drop target while a
// drag runs; while a drag runs, entering the slot shows its selection picture and leaving hides
// it again. Show and Hide take the unit picture along.
//
// Lua class "UnitIcon": the Image method set, then Select, Deselect, Selected, GetUnit, SetUnit,
// SetEvent, GetTroop and SetTroop. UnitIcon.new(x, y, description, troop, callbacks,
// [function]): description: back, effectBack, size {sx, sy}, sizeSelect {dx, dy, sx, sy},
// select, effectSelect, viewPortD {dx, dy, dw, dh}; troop: Unit (the name in the global table
// Unit), Qn. The function is a click listener, called with the callback table as self when
// there is one.
#include <string>

#include "gui/Dragged.h"
#include "gui/ElementRef.h"
#include "gui/Image.h"
#include "gui/Viewport.h"

namespace nGUI {

class UnitIcon : public iDragged {
 public:
  using LuaBase = ButtonAlpha;
  static const ST_LUA_METHOD<UnitIcon>* LuaMethods();
  static constexpr const char* ICON_CAMERA = "ConversationCamera";

  explicit UnitIcon(nScript::TableGet& args);
  ~UnitIcon() noexcept(false) override;

  void Push() override { CLuaClass<UnitIcon>::Push(this); }

  void Show() override;
  void Hide() override;
  bool HitTest(const D3DXVECTOR2& point, bool setCursor) override;
  void OnMouseEnter() override;
  void OnMouseLeave() override;
  void ApplyPosition() override;
  void BeginDrag() override;

  // SetTroop(troop): the troop table (nil allowed). Returns the number of Lua results.
  virtual int SetTroop(nScript::TableGet& args);

  void ShowSelection();
  void HideSelection();
  bool IsSelectionShown() const;

  int LuaSelect(nScript::TableGet& args);
  int LuaDeselect(nScript::TableGet& args);
  int LuaSelected(nScript::TableGet& args);
  int LuaGetUnit(nScript::TableGet& args);
  int LuaSetUnit(nScript::TableGet& args);
  int LuaSetEvent(nScript::TableGet& args);
  int LuaGetTroop(nScript::TableGet& args);

  Viewport* GetViewport() const { return m_pViewport.Get(); }
  Image* GetSelection() const { return m_pSelection.Get(); }

  nScript::Table m_Unit;
  nScript::Table m_Troop;
  D3DXVECTOR2 m_vViewportOffset{0, 0};
  D3DXVECTOR2 m_vSelectionOffset{0, 0};

 protected:
  // Unit[troop.Unit]; a troop without a unit name, or a name the table Unit lacks, is a
  // script error naming it.
  static nScript::Table UnitOfTroop(const nScript::Table& troop);

 private:
  CElementRef<Image> m_pSelection;
  CElementRef<Viewport> m_pViewport;
};

// Registers the Lua class "UnitIcon" (the engine's class list calls it).
void RegisterUnitIconClass();

}  // namespace nGUI
