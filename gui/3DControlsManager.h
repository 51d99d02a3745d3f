#pragma once
// Picks the 3D control under the cursor once a frame. The clicks of the frame go to the
// control hovered at the end of the previous frame; then the active controls are tested
// nearest eye first (squared distance of their positions, not of the hit points) against
// the ray through the cursor, and the first hit becomes the hovered control: the one hovered
// before gets OnLeave and the winner OnEnter, even when they are the same control, so a
// control under the cursor hears leave and enter in every frame. The manager never owns its
// controls; a control removes itself before it is destroyed.
#include <list>
#include <vector>

#include "core/SimpleStack.h"
#include "core/UpdateObject.h"
#include "gui/3DControl.h"

class CCamera;
class CCursor;
class CInput;

class C3DControlsManager : public CUpdateObject {
 public:
  // The picking buffer's starting room; it grows when more controls are active.
  static constexpr std::size_t SORT_RESERVE = 500;

  // Takes the input, cursor and camera singletons.
  C3DControlsManager();
  ~C3DControlsManager() noexcept(false) override;

  // Whether the manager still lives: a control that outlives its manager (the scene may
  // delete it first) must not reach it.
  static bool IsAlive(const C3DControlsManager* manager);

  void Add(C3DControl* control) { m_Controls.push_back(control); }
  // Removes the first entry of the control; a hovered control is no longer hovered.
  void Remove(C3DControl* control);

  // Clicks, then picking.
  void Update(float elapsedMs) override;
  // Picking only.
  void UpdateNow() override { Pick(); }

  // The ray through the cursor in world space (direction not normalised).
  void GetCursorRay(D3DXVECTOR3& origin, D3DXVECTOR3& direction) const;

  C3DControl* m_pHovered = nullptr;
  std::list<C3DControl*> m_Controls;
  CInput* m_pInput = nullptr;
  CCursor* m_pCursor = nullptr;
  CCamera* m_pCamera = nullptr;
  std::vector<ST_INFO_SORT<C3DControl*, float>> m_Sorted;

 private:
  void Pick();
  static inline std::vector<const C3DControlsManager*> s_Live;
};
