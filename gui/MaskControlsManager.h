#pragma once
// Sends the controls of a mask screen their events: the byte of the mask under the cursor
// is the number of the hovered slot (0 outside the mask or without one, so a control in slot
// 0 is hovered there). When the number changes, the old slot's control hears OnLeave and the
// new one's OnEnter; the clicks of the frame go to the control hovered before. The manager
// owns only a mask it loaded itself, and never its controls.
#include <array>
#include <string>

#include "core/UpdateObject.h"
#include "gui/MaskControl.h"
#include "gui/MaskTexture.h"

class CCursor;
class CInput;

class CMaskControlsManager : public CUpdateObject {
 public:
  static constexpr std::size_t SLOT_COUNT = 256;

  // No mask, no offset.
  CMaskControlsManager();
  // Loads its own mask, placed at (x, y) on the screen.
  CMaskControlsManager(const std::string& bitmapName, int x, int y);
  ~CMaskControlsManager() noexcept(false) override;

  // Deletes the previous mask when it was the manager's own; the new one is not owned.
  void SetMask(CMaskTexture* mask);
  CMaskTexture* GetMask() const { return m_pMask; }
  // Slot index & 255; null empties the slot.
  void SetControl(CMaskControl* control, int index) { m_Slots[static_cast<unsigned>(index) & 255u] = control; }
  CMaskControl* GetControl(int index) const { return m_Slots[static_cast<unsigned>(index) & 255u]; }
  // The mask's top-left corner on the screen, in pixels. It is signed: a screen smaller than
  // its picture puts the corner left of or above the screen's, and the mask must stay under
  // the picture there rather than wrap to a place far off the screen.
  void SetMaskOffset(int x, int y) {
    m_nOffsetX = x;
    m_nOffsetY = y;
  }

  // Nothing while disabled.
  void Update(float elapsedMs) override;

  std::array<CMaskControl*, SLOT_COUNT> m_Slots{};
  int m_nHovered = -1;
  CMaskTexture* m_pMask = nullptr;
  bool m_bOwnsMask = false;
  CCursor* m_pCursor = nullptr;
  CInput* m_pInput = nullptr;
  int m_nOffsetX = 0;
  int m_nOffsetY = 0;
  bool m_bEnabled = true;

 private:
  int IndexUnderCursor() const;
};
