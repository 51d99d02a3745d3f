/*
 * Shows a unit's picture in a viewport laid over a draggable element, with an optional selection
 * picture. The troop table names the unit, the unit table found by that name feeds the viewport,
 * and both tables are kept so that scripts can ask for them. Selection and viewport are separate
 * elements held by references that can become null, so each use tests the reference first. Their
 * offsets from the icon are fixed at construction, and ApplyPosition adds them to the icon's
 * position whenever it is placed.
 */
#include "gui/UnitIcon.h"

#include "core/GameException.h"
#include "gui/LuaArgs.h"
#include "gui/UnitIconDragDroper.h"
#include "script/ScriptListener.h"
#include "script/TableGive.h"

namespace nGUI {

namespace {

// A missing argument or one of another type gives an empty table, so callers test IsEmpty and not
// the type.
nScript::Table TableArg(const nScript::TableGet& args, int i) {
  return IsArgOf(args, i, LUA_TTABLE) ? args.GetTable(i) : nScript::Table();
}

}  // namespace

UnitIcon::UnitIcon(nScript::TableGet& args) : iDragged(args) {
  m_sType = "UnitIcon";
  const nScript::Table description = TableArg(args, 3);
  // A null result means that the icon has no selection picture; the selection methods then do
  // nothing.
  if (Image* selection = LayOutIcon(description, m_vSelectionOffset)) m_pSelection.Set(selection);
  const float w = m_vSize.x, h = m_vSize.y;
  const float x = m_vPosition.x, y = m_vPosition.y;

  m_Troop = TableArg(args, 4);
  // The unit has to be known before the viewport is built, which receives it. An icon without a
  // troop passes on an empty table.
  if (!m_Troop.IsEmpty()) m_Unit = UnitOfTroop(m_Troop);
  const nScript::Table place = TableField(description, "viewPortD");
  m_vViewportOffset = D3DXVECTOR2(NumberField(place, "dx"), NumberField(place, "dy"));
  // An icon at (100, 50) of size 64 x 64 with dx 2, dy 3, dw -4 and dh -6 gets a viewport at (102,
  // 53) of size 60 x 58.
  m_pViewport.Set(new Viewport(x + m_vViewportOffset.x, y + m_vViewportOffset.y, w + NumberField(place, "dw"),
                               h + NumberField(place, "dh"), m_Unit, ICON_CAMERA));

  // The optional click listener: argument 6, bound to the callback table when there is one.
  if (IsArgOf(args, 6, LUA_TFUNCTION)) {
    nEvent::AddScriptListener(m_ClickListeners, IsArgOf(args, 5, LUA_TTABLE) ? args.GetFunction(6, args.GetTable(5))
                                                                           : args.GetFunction(6));
  } else if (HasArg(args, 6)) {
    THROW_GAME_EXCEPTION("UnitIcon.new: argument 6 must be a function");
  }
  UpdateNow();
}

// The parts go with the icon (each only once: the scene may have deleted one already).
UnitIcon::~UnitIcon() noexcept(false) {
  delete m_pSelection.Get();
  delete m_pViewport.Get();
}

// Goes from the troop's Unit name to the table of that name inside the script table "Unit": a
// troop with Unit = "Hero" gives Unit.Hero. It throws when the name or the table is missing, so
// callers test for an empty troop beforehand.
nScript::Table UnitIcon::UnitOfTroop(const nScript::Table& troop) {
  if (troop.IsEmpty() || troop.GetType("Unit") != LUA_TSTRING)
    THROW_GAME_EXCEPTION("UnitIcon: the troop table has no Unit name");
  const std::string name = troop.GetString("Unit");
  const nScript::Table units("Unit");
  if (units.GetType(name.c_str()) != LUA_TTABLE) THROW_GAME_EXCEPTION("Unit." + name + " - not a unit table");
  return units.GetTable(name.c_str());
}

void UnitIcon::Show() {
  iDragged::Show();
  if (Viewport* viewport = m_pViewport.Get()) viewport->Show();
}

void UnitIcon::Hide() {
  iDragged::Hide();
  if (Viewport* viewport = m_pViewport.Get()) viewport->Hide();
}

// An icon without a unit does not react to the pointer, except while something is being dragged,
// when it can still be found under the pointer.
bool UnitIcon::HitTest(const D3DXVECTOR2& point, bool setCursor) {
  if (m_Unit.IsEmpty() && s_pDragObject == nullptr) return false;
  return iDragged::HitTest(point, setCursor);
}

// The selection follows the pointer only during a drag; otherwise it is left to Select and
// Deselect.
void UnitIcon::OnMouseEnter() {
  iDragged::OnMouseEnter();
  if (s_pDragObject != nullptr) ShowSelection();
}

void UnitIcon::OnMouseLeave() {
  iDragged::OnMouseLeave();
  if (s_pDragObject != nullptr) HideSelection();
}

// The icon's own placement comes first, then both parts are set from its position. Each gets
// UpdateNow, so they move together with the icon.
void UnitIcon::ApplyPosition() {
  iDragged::ApplyPosition();
  if (Image* selection = m_pSelection.Get()) {
    selection->SetPositionV(m_vPosition + m_vSelectionOffset);
    selection->UpdateNow();
  }
  if (Viewport* viewport = m_pViewport.Get()) {
    viewport->SetPositionV(m_vPosition + m_vViewportOffset);
    viewport->UpdateNow();
  }
}

// The drag object is built around the viewport, so without one no drag starts.
void UnitIcon::BeginDrag() {
  Viewport* viewport = m_pViewport.Get();
  if (viewport == nullptr) return;
  StartDrag(new UnitIconDragDroper(this, viewport));
}

// Stores the table only: the unit and the picture stay as they are. TroopIcon overrides this to
// change them as well.
int UnitIcon::SetTroop(nScript::TableGet& args) {
  m_Troop = TableArg(args, 1);
  return 0;
}

void UnitIcon::ShowSelection() {
  if (Image* selection = m_pSelection.Get()) selection->Show();
}

void UnitIcon::HideSelection() {
  if (Image* selection = m_pSelection.Get()) selection->Hide();
}

// An icon without a selection picture counts as not selected.
bool UnitIcon::IsSelectionShown() const {
  Image* selection = m_pSelection.Get();
  return selection != nullptr && selection->IsVisible();
}

int UnitIcon::LuaSelect(nScript::TableGet& /*args*/) {
  ShowSelection();
  return 0;
}

int UnitIcon::LuaDeselect(nScript::TableGet& /*args*/) {
  HideSelection();
  return 0;
}

int UnitIcon::LuaSelected(nScript::TableGet& /*args*/) {
  nScript::TableGive out;
  out << IsSelectionShown();
  return out.m_nCount;
}

// The result is an empty table's value when the icon has no unit.
int UnitIcon::LuaGetUnit(nScript::TableGet& /*args*/) {
  nScript::TableGive out;
  out << m_Unit;
  return out.m_nCount;
}

int UnitIcon::LuaGetTroop(nScript::TableGet& /*args*/) {
  nScript::TableGive out;
  out << m_Troop;
  return out.m_nCount;
}

// SetUnit(unit): with a unit the picture shows the troop's unit, without one it is cleared.
int UnitIcon::LuaSetUnit(nScript::TableGet& args) {
  const nScript::Table unit = TableArg(args, 1);
  // The lookup runs before m_Unit is assigned: if no troop is stored it throws, and the old unit
  // is kept.
  const nScript::Table shown = unit.IsEmpty() ? nScript::Table() : UnitOfTroop(m_Troop);
  m_Unit = unit;
  if (Viewport* viewport = m_pViewport.Get()) viewport->SetUnit(shown, ICON_CAMERA, Viewport::DEFAULT_ANIMATION);
  return 0;
}

// SetEvent(table, function): the click list holds only that listener afterwards.
int UnitIcon::LuaSetEvent(nScript::TableGet& args) {
  m_ClickListeners.Clear();
  // Table and function are arguments 1 and 2 here, where the constructor takes them as 5 and 6.
  AddClickFromArgs(*this, args, 1, 2);
  return 0;
}

// The closing pair of nulls ends the list, so new methods go above it.
const ST_LUA_METHOD<UnitIcon>* UnitIcon::LuaMethods() {
  static const ST_LUA_METHOD<UnitIcon> methods[] = {{"Select", &UnitIcon::LuaSelect},
                                                    {"Deselect", &UnitIcon::LuaDeselect},
                                                    {"Selected", &UnitIcon::LuaSelected},
                                                    {"GetUnit", &UnitIcon::LuaGetUnit},
                                                    {"SetUnit", &UnitIcon::LuaSetUnit},
                                                    {"SetEvent", &UnitIcon::LuaSetEvent},
                                                    {"GetTroop", &UnitIcon::LuaGetTroop},
                                                    {"SetTroop", &UnitIcon::SetTroop},
                                                    {nullptr, nullptr}};
  return methods;
}

void RegisterUnitIconClass() { CLuaClass<UnitIcon>::Register("UnitIcon"); }

}  // namespace nGUI
