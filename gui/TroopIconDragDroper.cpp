/*
 * Carries a copy of the count along with the dragged picture; the constructor hides the icon's own
 * count and the destructor shows it again.
 */
#include "gui/TroopIconDragDroper.h"

#include "gui/TroopIcon.h"

namespace nGUI {

TroopIconDragDroper::TroopIconDragDroper(TroopIcon* source, Viewport* viewport, Text* countText)
    : UnitIconDragDroper(source, viewport), m_SourceCountText(countText) {
  m_sType = "TroopIconDragDroper";
  // Measured once, then added to the drag position at each placement.
  m_vCountOffset = *countText->GetPosition() - *source->GetPosition();
  m_CountText.Set(countText->CopyForDrag());
  countText->Hide();
  UpdateNow();
}

TroopIconDragDroper::~TroopIconDragDroper() noexcept(false) {
  delete m_CountText.Get();
  if (Text* text = m_SourceCountText.Get()) text->Show();
}

void TroopIconDragDroper::ApplyPosition() {
  UnitIconDragDroper::ApplyPosition();
  if (Text* text = m_CountText.Get()) {
    text->SetPositionV(m_vPosition + m_vCountOffset);
    text->UpdateNow();
  }
}

}  // namespace nGUI
