/*
 * Swaps the icon's picture for a clone during a drag: the constructor clones and hides it, moves
 * go to the clone, and the destructor deletes the clone and shows the original if its reference
 * still yields one.
 */
#include "gui/UnitIconDragDroper.h"

#include "gui/UnitIcon.h"

namespace nGUI {

UnitIconDragDroper::UnitIconDragDroper(UnitIcon* source, Viewport* viewport)
    : iDragDroper(source), m_SourceViewport(viewport) {
  m_sType = "UnitIconDragDroper";
  // An icon at (100, 50) with its picture at (110, 55) gives the offset (10, 5).
  m_vViewportOffset = *viewport->GetPosition() - *source->GetPosition();
  m_Viewport.Set(viewport->Clone());
  viewport->Hide();
  UpdateNow();
}

UnitIconDragDroper::~UnitIconDragDroper() noexcept(false) {
  delete m_Viewport.Get();
  if (Viewport* viewport = m_SourceViewport.Get()) viewport->Show();
}

void UnitIconDragDroper::ApplyPosition() {
  iDragDroper::ApplyPosition();
  if (Viewport* viewport = m_Viewport.Get()) {
    viewport->SetPositionV(m_vPosition + m_vViewportOffset);
    viewport->UpdateNow();
  }
}

}  // namespace nGUI
