/*
 * Builds one picture per named state, moves the quad with the mouse and keeps the picture's hot
 * spot on the wanted pixel. Update takes the position from one of three sources, clamps it to the
 * screen and hands it to SetPosition; ApplyPosition turns position and hot spot into the
 * translation. SetState only finds a picture, and SetTexture then changes size and hot spot with
 * it. Constructor and destructor share a live count that decides when the cursor data reader goes.
 */
#include "gui/Cursor.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/Config.h"
#include "core/GameException.h"
#include "core/Input.h"
#include "script/ReadCursorDat.h"

namespace {

// State name -> cursor name in "Cursors.dat".
constexpr std::array<std::pair<const char*, const char*>, 14> kStates{{
    {"Default", "Default"},
    {"Use", "Use"},
    {"ExitBlue", "ExitBlue"},
    {"ExitRed", "ExitRed"},
    {"Camera", "Camera"},
    {"Arrow", "Shoot"},
    {"ArrowInactive", "ShootInactive"},
    {"ArrowLeft", "ArrowLeft"},
    {"ArrowRight", "ArrowRight"},
    {"ArrowUp", "ArrowUp"},
    {"ArrowDown", "ArrowDown"},
    {"NoChange", "Default"},
    {"CastSpell", "CastSpell"},
    {"SpellInactive", "CastSpellInactive"},
}};

constexpr float kInitialSize = 32.0f;
// Screen pixels per count of a mouse that reports no pointer.
constexpr float kMouseScale = 2.0f;

// The last pixel is size - 1, so a width of 800 allows 0 to 799. The inner max keeps the upper
// bound from falling below 0, which std::clamp does not allow.
float Clamp(float value, float screenSize) { return std::clamp(value, 0.0f, std::max(screenSize - 1.0f, 0.0f)); }

}  // namespace

CCursor::CCursor() : CMeshObject2DRes("cursor") {
  // The data reader is filled at engine start; it lives as long as the cursors.
  CReadCursorDat::Instance();
  ++s_nLiveCount;
  try {
    Show();
    CMeshObject2DRes::SetSize(kInitialSize, kInitialSize);
    m_pInput = CSingleton<CInput>::Instance();
    for (const auto& [state, cursor] : kStates) m_States.emplace(state, new CCursorTexture(cursor));
  } catch (...) {
    // The destructor does not run for a half-built cursor.
    m_States.clear();
    --s_nLiveCount;
    throw;
  }
  // Done last, so that a constructor that throws leaves the system cursor as it was.
  m_hSavedCursor = ::SetCursor(nullptr);
}

CCursor::~CCursor() noexcept(false) {
  ::SetCursor(m_hSavedCursor);
  // The base lets go of its borrowed pointer before the references that keep the picture alive are
  // dropped.
  CMeshObject2DRes::SetTexture(nullptr);
  m_pCursorTexture.Release();
  m_States.clear();
  if (--s_nLiveCount == 0) KillSingleton<CReadCursorDat>();
}

void CCursor::Update(float elapsedMs) {
  if (m_bMouseDriven && m_pInput != nullptr) {
    float x = 0.0f, y = 0.0f;
    if (m_pInput->m_eMode == IM_PLAYBACK) {
      // A recording holds the pointer's motion in screen pixels.
      x = m_vPosition.x + m_pInput->GetMouseDX();
      y = m_vPosition.y + m_pInput->GetMouseDY();
    } else if (m_pInput->HasPointer()) {
      x = m_pInput->GetPointerX();
      y = m_pInput->GetPointerY();
    } else {
      x = m_vPosition.x + kMouseScale * m_pInput->GetMouseDX();
      y = m_vPosition.y + kMouseScale * m_pInput->GetMouseDY();
    }
    SetPosition(Clamp(x, g_fScreenWidth), Clamp(y, g_fScreenHeight));
  }
  CMeshObject2DRes::Update(elapsedMs);
}

void CCursor::FollowPointer(int windowX, int windowY) {
  if (!m_bMouseDriven || m_pInput == nullptr || m_pInput->m_eMode == IM_PLAYBACK || !m_pInput->HasPointer()) return;
  float x = 0.0f, y = 0.0f;
  CInput::WindowToScreen(windowX, windowY, x, y);
  SetPosition(Clamp(x, g_fScreenWidth), Clamp(y, g_fScreenHeight));
}

void CCursor::ApplyPosition() {
  // Direct3D 9 puts pixel centres at whole coordinates, so the half pixel lines texels up with
  // pixels: position 100 with hot spot 8 gives 91.5.
  D3DXMatrixTranslation(&m_mTranslation, m_vPosition.x - m_vHotSpot.x - 0.5f, m_vPosition.y - m_vHotSpot.y - 0.5f,
                        0.0f);
  m_bPositionDirty = false;
  m_bTransformChanged = true;
}

void CCursor::SetState(const std::string& state) {
  // Looked up before anything is changed, so an unknown name leaves the old state and picture in
  // place.
  const auto it = m_States.find(state);
  if (it == m_States.end()) throw CGameException("Не известное состояние для курсора - " + state, nullptr, 0);
  m_sState = state;
  SetTexture(it->second.Get());
}

void CCursor::SetTexture(CCursorTexture* texture) {
  m_pCursorTexture = texture;
  CMeshObject2DRes::SetTexture(texture);
  if (texture != nullptr) {
    CMeshObject2DRes::SetSize(0, 0);  // the picture's size
    m_vHotSpot = D3DXVECTOR2(static_cast<float>(texture->GetHotX()), static_cast<float>(texture->GetHotY()));
  } else {
    m_vHotSpot = D3DXVECTOR2(0, 0);
  }
  // The hot spot may have moved although the position has not, so the translation is marked stale
  // before the update.
  m_bPositionDirty = true;
  UpdateTransform();
}
