/*
 * Keeps a list of 3D controls and remembers which one is hovered. An update hands the frame's left
 * presses to the control hovered so far, then Pick builds the cursor's world ray and moves the
 * hover to the nearest control it hits. The constructor and destructor also keep a static list of
 * live managers, which IsAlive searches.
 */
#include "gui/3DControlsManager.h"

#include <algorithm>

#include "core/Config.h"
#include "core/Input.h"
#include "gui/Cursor.h"
#include "render/Camera.h"

C3DControlsManager::C3DControlsManager()
    : m_pInput(CSingleton<CInput>::Instance()),
      m_pCursor(CSingleton<CCursor>::Instance()),
      m_pCamera(CSingleton<CCamera>::Instance()) {
  m_Sorted.reserve(SORT_RESERVE);
  s_Live.push_back(this);
}

C3DControlsManager::~C3DControlsManager() noexcept(false) {
  s_Live.erase(std::remove(s_Live.begin(), s_Live.end(), this), s_Live.end());
}

// Compares addresses only and never reads through the pointer, so it can be asked about a manager
// that is already deleted.
bool C3DControlsManager::IsAlive(const C3DControlsManager* manager) {
  return manager != nullptr && std::find(s_Live.begin(), s_Live.end(), manager) != s_Live.end();
}

// Clears the hover without calling OnLeave, so a control that is being destroyed gets no event and
// no later click.
void C3DControlsManager::Remove(C3DControl* control) {
  const auto it = std::find(m_Controls.begin(), m_Controls.end(), control);
  if (it != m_Controls.end()) m_Controls.erase(it);
  if (m_pHovered == control) m_pHovered = nullptr;
}

void C3DControlsManager::Update(float /*elapsedMs*/) {
  for (const NInput::E_BC_TYPE button : m_pInput->m_Buttons) {
    // A click may remove the hovered control: look again for each event.
    if (button == NInput::BC_LEFT_DOWN && m_pHovered != nullptr) m_pHovered->OnClick();
  }
  Pick();
}

void C3DControlsManager::GetCursorRay(D3DXVECTOR3& origin, D3DXVECTOR3& direction) const {
  const D3DXMATRIX& projection = m_pCamera->GetProjection();
  // Pixels become clip coordinates, then a view-space point at depth 1: on a screen 800 wide, x =
  // 600 gives 2 * 600 / 800 - 1 = 0.5. Screen y grows downwards, hence the minus.
  const D3DXVECTOR3 view((2.0f * m_pCursor->GetPositionX() / g_fScreenWidth - 1.0f) / projection._11,
                         -(2.0f * m_pCursor->GetPositionY() / g_fScreenHeight - 1.0f) / projection._22, 1.0f);
  D3DXMATRIX inverse;
  D3DXMatrixInverse(&inverse, nullptr, &m_pCamera->GetView());
  D3DXVec3TransformNormal(&direction, &view, &inverse);
  // The last row of the inverse view matrix is the eye's position in the world.
  origin = D3DXVECTOR3(inverse._41, inverse._42, inverse._43);
}

void C3DControlsManager::Pick() {
  D3DXVECTOR3 origin, direction;
  GetCursorRay(origin, direction);
  m_Sorted.clear();
  for (C3DControl* control : m_Controls) {
    // A hovered control that turns inactive is left out here, so it hears OnLeave below.
    if (!control->IsActive()) continue;
    const D3DXVECTOR3 offset = control->GetPosition() - origin;
    m_Sorted.push_back({control, D3DXVec3LengthSq(&offset)});
  }
  std::sort(m_Sorted.begin(), m_Sorted.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
  for (const auto& record : m_Sorted) {
    if (!record.item->HitTest(origin, direction)) continue;
    if (m_pHovered != nullptr) m_pHovered->OnLeave();
    m_pHovered = record.item;
    m_pHovered->OnEnter();
    return;
  }
  if (m_pHovered != nullptr) m_pHovered->OnLeave();
  m_pHovered = nullptr;
}
