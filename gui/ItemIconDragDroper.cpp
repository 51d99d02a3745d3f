#include "gui/ItemIconDragDroper.h"

#include "gui/ItemIcon.h"
#include "render/Effect.h"

namespace nGUI {

ItemIconDragDroper::ItemIconDragDroper(ItemIcon* source, Image* itemPicture, const D3DXVECTOR2& dragSize)
    : iDragDroper(source) {
  m_sType = "ItemIconDragDroper";
  m_vPictureOffset = *itemPicture->GetPosition() - *source->GetPosition();
  const std::string effect =
      itemPicture->GetEffect() != nullptr ? itemPicture->GetEffect()->GetName() : std::string(Image::DEFAULT_EFFECT);
  const D3DXVECTOR2 at = *GetPosition() + m_vPictureOffset;
  m_Picture.Set(new Image(at.x, at.y, dragSize.x, dragSize.y, itemPicture->GetTextureName(), effect));
  itemPicture->Hide();
  UpdateNow();
}

ItemIconDragDroper::~ItemIconDragDroper() noexcept(false) { delete m_Picture.Get(); }

void ItemIconDragDroper::ApplyPosition() {
  iDragDroper::ApplyPosition();
  if (Image* picture = m_Picture.Get()) {
    picture->SetPositionV(m_vPosition + m_vPictureOffset);
    picture->UpdateNow();
  }
}

}  // namespace nGUI
