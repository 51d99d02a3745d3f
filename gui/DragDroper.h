#pragma once
// The element that follows the cursor while a drag is in progress. It is never hit. Its top
// left corner stays at the cursor; the release of the left button ends the drag: every
// picture in the drop list (the accepting targets under the cursor, newest first) gets its
// _Drop, or the source its cancel when the list is empty; then the drag object is deleted,
// which restores what it hid on the source. The drag object is owned by the scene it joined;
// s_pDragObject only points at it and is cleared when it goes. A source or target deleted
// while the drag runs takes itself out of the drag: a deleted source ends the drag silently.
#include "core/Event.h"
#include "core/NullInfo.h"
#include "gui/ElementRef.h"
#include "gui/GUIElement.h"

namespace nGUI {

class iDragged;

class iDragDroper : public iGUIElement {
 public:
  // Takes the source's size and position and listens to the left-button release.
  explicit iDragDroper(iDragged* source);
  ~iDragDroper() noexcept(false) override;

  // The element update, then the position at the cursor (less the scene's offset).
  void Update(float elapsedMs) override;
  // Ends the drag: drops or cancels, then deletes this object.
  void OnButtonUp(nEvent::NullInfo& info);
  // Ends the drag without a drop (the screen closes under it): the source's cancel, then this
  // object is deleted.
  void Cancel();
  // The source while it lives.
  iDragged* GetSource() const { return m_Source.Get(); }
  // Called by a source being destroyed: the drag ends without scripts.
  void ForgetSource();

  nEvent::Event<nEvent::NullInfo> m_Drops;

 protected:
  CElementRef<iDragged> m_Source;

 private:
  // The source's cancel (its script gets the item back), when the source still lives.
  void CancelSource();

  bool m_bEnding = false;
};

}  // namespace nGUI
