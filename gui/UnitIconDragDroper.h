#pragma once
// The drag object of a unit icon: it carries a clone of the icon's unit picture (the same
// model, rectangle and camera) at the picture's offset from the icon, and hides the icon's
// own picture until the drag ends, when it shows it again.
#include "gui/DragDroper.h"
#include "gui/ElementRef.h"
#include "gui/Viewport.h"

namespace nGUI {

class UnitIcon;

class UnitIconDragDroper : public iDragDroper {
 public:
  UnitIconDragDroper(UnitIcon* source, Viewport* viewport);
  ~UnitIconDragDroper() noexcept(false) override;

  // The carried picture follows at its offset.
  void ApplyPosition() override;

  Viewport* GetViewport() const { return m_Viewport.Get(); }

 private:
  CElementRef<Viewport> m_Viewport;
  CElementRef<Viewport> m_SourceViewport;
  D3DXVECTOR2 m_vViewportOffset{0, 0};
};

}  // namespace nGUI
