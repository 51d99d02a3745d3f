/*
 * Lets a picture be picked up and offered to other pictures through script callbacks. A click arms
 * it, and Update turns enough cursor movement into a drag. During the drag HitTest asks
 * _CheckDrop, and its answer drives the base's enter and leave events, which add the picture to
 * the drop list or take it off. The release then reaches OnDrop or CancelDrag. Scripts may delete
 * pictures along the way, so m_bDeletePending is checked again after callbacks in the arming and
 * starting steps.
 */
#include "gui/Dragged.h"

#include <cmath>

#include "core/InputEvents.h"
#include "core/Singleton.h"
#include "gui/Cursor.h"
#include "gui/DragDroper.h"
#include "gui/LuaArgs.h"
#include "script/LuaClassBase.h"
#include "script/TableGet.h"
#include "script/TableGive.h"

namespace nGUI {

namespace {

// A missing argument or one of another type gives an empty table, which the callers treat as
// having no fields or callbacks.
nScript::Table TableArg(const nScript::TableGet& args, int i) {
  return IsArgOf(args, i, LUA_TTABLE) ? args.GetTable(i) : nScript::Table();
}

std::string BackTexture(const nScript::TableGet& args) {
  const nScript::Table description = TableArg(args, 3);
  return description.IsEmpty() ? std::string() : description.GetString("back", "");
}

}  // namespace

iDragged::iDragged(nScript::TableGet& args)
    : ButtonAlpha(RequireNumber(args, 1), RequireNumber(args, 2), 0.0f, 0.0f, BackTexture(args), ""),
      m_Callbacks(TableArg(args, 5)) {}

iDragged::~iDragged() noexcept(false) {
  g_evLeftUp.RemoveListener(this, &iDragged::DisarmOnButtonUp);
  if (iDragDroper* drag = CurrentDrag()) {
    drag->m_Drops.RemoveListener(this, &iDragged::OnDrop);
    // ForgetSource may delete the drag object, so drag must not be used after this call.
    if (drag->GetSource() == this) drag->ForgetSource();
  }
}

// Null both when nothing is dragged and when the dragged element is not an iDragDroper.
iDragDroper* iDragged::CurrentDrag() { return dynamic_cast<iDragDroper*>(s_pDragObject); }

void iDragged::StartDrag(iDragDroper* dragObject) {
  iGUIElement* previous = s_pDragObject;
  // Cleared before the delete, so nothing run by the old object's destructor finds it as the
  // current drag. The iDragDroper destructor calls neither _Drop nor _CancelDrag.
  s_pDragObject = nullptr;
  delete previous;
  s_pDragObject = dragObject;
}

// A callback the table lacks is skipped: a missing _Drop or _CancelDrag would otherwise end the
// game from a script's mistake.
void iDragged::CallBack(const char* name, iGUIElement* first, iGUIElement* second) {
  if (m_Callbacks.IsEmpty() || !m_Callbacks.IsFunction(name)) return;
  nScript::TableGive args;
  args << first;
  // A null second element is left out, so the function then gets one argument besides its table.
  if (second != nullptr) args << second;
  m_Callbacks.GetFunction(name).CallWith(args, 0);
}

void iDragged::Disarm() {
  m_bArmed = false;
  g_evLeftUp.RemoveListener(this, &iDragged::DisarmOnButtonUp);
}

void iDragged::DisarmOnButtonUp(nEvent::NullInfo& /*info*/) { Disarm(); }

void iDragged::OnClick() {
  ButtonAlpha::OnClick();
  // Checked after the base click, whose listeners may delete this picture or start a drag.
  // Repeated clicks while armed keep the first press position and do not subscribe again.
  if (m_bDeletePending || m_bArmed || s_pDragObject != nullptr) return;
  m_bArmed = true;
  m_vArmPos = *CSingleton<CCursor>::Instance()->GetPosition();
  g_evLeftUp.Subscribe(this, &iDragged::DisarmOnButtonUp);
}

Image* iDragged::LayOutIcon(const nScript::Table& description, D3DXVECTOR2& selectionOffset) {
  const std::string effectBack = StringField(description, "effectBack");
  if (!effectBack.empty()) LoadEffect(effectBack, false);
  const nScript::Table size = TableField(description, "size");
  // Each axis falls back on its own: sx 0 with sy 32 gives the texture's width and a height of 32.
  const float w = NumberField(size, "sx") != 0.0f ? NumberField(size, "sx") : GetTextureWidth();
  const float h = NumberField(size, "sy") != 0.0f ? NumberField(size, "sy") : GetTextureHeight();
  SetSize(w, h);

  const std::string select = StringField(description, "select");
  // Without a selection picture selectionOffset keeps the caller's value.
  if (select.empty()) return nullptr;
  const nScript::Table rect = TableField(description, "sizeSelect");
  selectionOffset = D3DXVECTOR2(NumberField(rect, "dx"), NumberField(rect, "dy"));
  Image* selection = new Image(m_vPosition.x + selectionOffset.x, m_vPosition.y + selectionOffset.y,
                               NumberField(rect, "sx"), NumberField(rect, "sy"), select, Image::DEFAULT_EFFECT);
  const std::string effectSelect = StringField(description, "effectSelect");
  if (!effectSelect.empty()) selection->LoadEffect(effectSelect, false);
  selection->Hide();
  return selection;
}

void iDragged::Update(float elapsedMs) {
  // A script run by the element's events may delete this picture: the deletion waits until
  // the drag start below has been looked at.
  CLuaClassBase::CallScope scope(this);
  try {
    // The base update comes first because it handles the press that may arm the picture.
    ButtonAlpha::Update(elapsedMs);
    const D3DXVECTOR2 cursor = *CSingleton<CCursor>::Instance()->GetPosition();
    // From x 100, moving to 105 starts nothing; 106 does.
    if (!m_bDeletePending && m_bArmed &&
        (std::fabs(cursor.x - m_vArmPos.x) > DRAG_THRESHOLD || std::fabs(cursor.y - m_vArmPos.y) > DRAG_THRESHOLD)) {
      // Disarmed before the callback, so one arming makes one attempt, even when the table has no
      // _BeginDrag.
      Disarm();
      if (!m_Callbacks.IsEmpty() && m_Callbacks.IsFunction("_BeginDrag")) {
        CallBack("_BeginDrag", this, nullptr);
        // The drag object is made only after the script has returned, and not for a picture that
        // script deleted.
        if (!m_bDeletePending) BeginDrag();
      }
    }
  } catch (...) {
    scope.End();
    throw;
  }
  scope.End();
}

bool iDragged::HitTest(const D3DXVECTOR2& point, bool setCursor) {
  // Passes false so that the cursor does not change before _CheckDrop has answered.
  if (!ButtonAlpha::HitTest(point, false)) return false;
  iDragDroper* drag = CurrentDrag();
  if (drag != nullptr) {
    if (m_Callbacks.IsEmpty() || !m_Callbacks.IsFunction("_CheckDrop")) return false;
    nScript::TableGive args;
    args << static_cast<iGUIElement*>(this) << static_cast<iGUIElement*>(drag->GetSource());
    const nScript::TableGet result = m_Callbacks.GetFunction("_CheckDrop").CallWith(args, 1);
    // A refusal counts as no hit, so the base Update sees the cursor as outside and the picture
    // stays off the drop list.
    if (!static_cast<bool>(result[1])) return false;
  }
  if (setCursor) CSingleton<CCursor>::Instance()->SetState(m_sCursorState);
  return true;
}

void iDragged::OnMouseEnter() {
  ButtonAlpha::OnMouseEnter();
  // Looked up after the base call, since an enter listener may have ended the drag.
  if (iDragDroper* drag = CurrentDrag()) drag->m_Drops.Subscribe(this, &iDragged::OnDrop);
}

void iDragged::OnMouseLeave() {
  ButtonAlpha::OnMouseLeave();
  if (iDragDroper* drag = CurrentDrag()) drag->m_Drops.RemoveListener(this, &iDragged::OnDrop);
}

void iDragged::OnDrop(nEvent::NullInfo& /*info*/) {
  iDragDroper* drag = CurrentDrag();
  // The drag is still current here, because OnButtonUp clears it only after the whole list has
  // run. A source that is gone gives null, and _Drop gets the target alone.
  CallBack("_Drop", this, drag != nullptr ? drag->GetSource() : nullptr);
}

void iDragged::CancelDrag() { CallBack("_CancelDrag", this, nullptr); }

}  // namespace nGUI
