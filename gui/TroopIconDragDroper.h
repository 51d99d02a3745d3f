#pragma once
// The drag object of a troop icon: the unit picture of a unit icon's drag, and a self-drawn
// copy of the icon's count (same font, size, colour and alpha) centred under the picture at
// the count's offset. The icon's own count is hidden until the drag ends.
#include "gui/ElementRef.h"
#include "gui/Text.h"
#include "gui/UnitIconDragDroper.h"

namespace nGUI {

class TroopIcon;

class TroopIconDragDroper : public UnitIconDragDroper {
 public:
  TroopIconDragDroper(TroopIcon* source, Viewport* viewport, Text* countText);
  ~TroopIconDragDroper() noexcept(false) override;

  void ApplyPosition() override;

  Text* GetCountText() const { return m_CountText.Get(); }

 private:
  CElementRef<Text> m_CountText;
  CElementRef<Text> m_SourceCountText;
  D3DXVECTOR2 m_vCountOffset{0, 0};
};

}  // namespace nGUI
