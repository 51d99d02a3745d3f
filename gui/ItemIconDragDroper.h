#pragma once
// The drag object of an item icon: it carries a copy of the icon's item picture (same texture
// and effect, sized by the icon's drag size) at the picture's offset from the icon, and hides
// the icon's own item picture. It does not show that picture again when it goes: the drop's
// script or the icon's cancel decides what the slot shows.
#include "gui/DragDroper.h"
#include "gui/ElementRef.h"
#include "gui/Image.h"

namespace nGUI {

class ItemIcon;

class ItemIconDragDroper : public iDragDroper {
 public:
  ItemIconDragDroper(ItemIcon* source, Image* itemPicture, const D3DXVECTOR2& dragSize);
  ~ItemIconDragDroper() noexcept(false) override;

  // The carried picture follows at its offset.
  void ApplyPosition() override;

  Image* GetPicture() const { return m_Picture.Get(); }

 private:
  CElementRef<Image> m_Picture;
  D3DXVECTOR2 m_vPictureOffset{0, 0};
};

}  // namespace nGUI
