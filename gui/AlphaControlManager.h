#pragma once
// Sends the alpha controls their events: the clicks of the frame to the control hovered
// before, then the cursor's 800 x 600 position is tested against every control in the order
// they were added; each control hit that is not the hovered one takes the hover over (the
// one before hears OnLeave, the new one OnEnter), so the last control hit ends up hovered.
// No control hit: the hovered one hears OnLeave. It draws nothing and owns no control.
#include <list>

#include "gui/AlphaControl.h"
#include "render/RenderObject.h"

class CCursor;
class CInput;

class CAlphaControlManager : public CRenderObject {
 public:
  // Takes the cursor and input singletons; visible.
  CAlphaControlManager();

  void Add(CAlphaControl* control) { m_Controls.push_back(control); }
  // Also shows or hides every control.
  void SetVisible(bool visible) override;
  void Update(float elapsedMs) override;
  void Render() override {}

  std::list<CAlphaControl*> m_Controls;
  CCursor* m_pCursor = nullptr;
  CInput* m_pInput = nullptr;
  CAlphaControl* m_pHovered = nullptr;
};
