/*
 * Runs a fixed set of ground planes as one object, updated and drawn only while m_bShown is set,
 * so their time stands still while hidden.
 */
#include "render/PointingCircle.h"

#include <string>

#include "core/GameException.h"

CPointingCircle::CPointingCircle() = default;

CPointingCircle::~CPointingCircle() noexcept(false) = default;

CGroundPlane& CPointingCircle::GetPlane(std::size_t i) {
  if (i >= PLANE_COUNT) THROW_GAME_EXCEPTION("CPointingCircle: no plane " + std::to_string(i));
  return m_Planes[i];
}

void CPointingCircle::Update(float elapsedMs) {
  if (!m_bShown) return;
  for (std::size_t i = 0; i < PLANE_COUNT; ++i) m_Planes[i].Update(elapsedMs);
  CRenderObject::Update(elapsedMs);
}

void CPointingCircle::Render() {
  if (!m_bShown) return;
  for (std::size_t i = 0; i < PLANE_COUNT; ++i) m_Planes[i].Render();
}

// Does not look at m_bShown, nor does OnResetDevice: hidden planes must follow the device too, as
// they may be shown again later.
void CPointingCircle::OnLostDevice() {
  for (std::size_t i = 0; i < PLANE_COUNT; ++i) m_Planes[i].OnLostDevice();
}

void CPointingCircle::OnResetDevice() {
  for (std::size_t i = 0; i < PLANE_COUNT; ++i) m_Planes[i].OnResetDevice();
}
