/*
 * Carries a drag from its creation to the drop, the cancel or the loss of its source. The scene's
 * updates move it, and the global release event ends it. Each ending deletes the object, so
 * callers must not touch it afterwards.
 */
#include "gui/DragDroper.h"

#include "core/InputEvents.h"
#include "core/Singleton.h"
#include "gui/Cursor.h"
#include "gui/Dragged.h"
#include "gui/GUIScene.h"
#include "script/LuaClassBase.h"

namespace nGUI {

iDragDroper::iDragDroper(iDragged* source) : m_Source(source) {
  SetSizeV(source->m_vSize);
  SetPositionV(*source->GetPosition());
  g_evLeftUp.Subscribe(this, &iDragDroper::OnButtonUp);
}

iDragDroper::~iDragDroper() noexcept(false) {
  g_evLeftUp.RemoveListener(this, &iDragDroper::OnButtonUp);
  m_Drops.Clear();
}

void iDragDroper::Update(float elapsedMs) {
  iGUIElement::Update(elapsedMs);
  D3DXVECTOR2 position = *CSingleton<CCursor>::Instance()->GetPosition();
  // ComposeTransform adds the scene offset back: cursor x 300 with offset 100 is stored as 200.
  if (GUIScene::s_pCurrent != nullptr) position -= GUIScene::s_pCurrent->GetOffset();
  SetPositionV(position);
}

void iDragDroper::ForgetSource() {
  m_Source.Reset();
  // Inside the release the drop list may still be running: the release deletes this object.
  if (m_bEnding) return;
  if (s_pDragObject == this) s_pDragObject = nullptr;
  delete this;
}

void iDragDroper::OnButtonUp(nEvent::NullInfo& /*info*/) {
  if (m_bEnding) return;
  // Set before any callback runs, so a nested release or Cancel returns at once instead of
  // deleting the object a second time.
  m_bEnding = true;
  if (!m_Drops.IsEmpty()) {
    nEvent::NullInfo info;
    m_Drops.Raise(info);
  } else {
    CancelSource();
  }
  if (s_pDragObject == this) s_pDragObject = nullptr;
  delete this;
}

void iDragDroper::Cancel() {
  if (m_bEnding) return;
  m_bEnding = true;
  CancelSource();
  if (s_pDragObject == this) s_pDragObject = nullptr;
  delete this;
}

void iDragDroper::CancelSource() {
  iDragged* source = m_Source.Get();
  // A source deleted meanwhile reads as null and gets no cancel.
  if (source == nullptr) return;
  // The script may delete the source: that waits until its cancel has finished.
  CLuaClassBase::CallScope scope(source);
  try {
    source->CancelDrag();
  } catch (...) {
    scope.End();
    throw;
  }
  scope.End();
}

}  // namespace nGUI
