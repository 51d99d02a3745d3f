/*
 * Passes orbit reads and writes on to one camera, and zoom requests to the flight controller
 * singleton. The setters store a value and raise the camera's orbit flag, so GetEye still returns
 * the old eye until Recalculate has run.
 */
#include "render/CameraCollider.h"

#include "render/Camera.h"
#include "render/CameraInterpolator.h"

D3DXVECTOR3 CCameraCollider::GetEye() { return m_pCamera->m_vPosition; }
D3DXVECTOR3 CCameraCollider::GetTarget() { return m_pCamera->m_vTgPosition; }
D3DXVECTOR3 CCameraCollider::GetRotation() { return m_pCamera->m_vRotation; }
float CCameraCollider::GetDistance() { return m_pCamera->m_fDistance; }
float CCameraCollider::GetZoomDistance() { return m_pCamera->m_fZoomDistance; }

void CCameraCollider::SetTarget(const D3DXVECTOR3& target) {
  m_pCamera->m_vTgPosition = target;
  m_pCamera->m_bOrbitChanged = true;
}

void CCameraCollider::SetRotation(const D3DXVECTOR3& rotation) {
  m_pCamera->m_vRotation = rotation;
  m_pCamera->m_bOrbitChanged = true;
}

void CCameraCollider::SetDistance(float distance) {
  m_pCamera->m_fDistance = distance;
  m_pCamera->m_bOrbitChanged = true;
}

// Passing true lets the frustum follow the moved eye while the global timer runs.
void CCameraCollider::Recalculate() { m_pCamera->Recalculate(true); }

// May be null, so callers test it before use.
CameraInterpolator* CCameraCollider::Flights() { return CSingleton<CameraInterpolator>::m_instance; }

bool CCameraCollider::IsCollideRunning() {
  CameraInterpolator* flights = Flights();
  return flights != nullptr && flights->IsCollideRunning();
}

void CCameraCollider::StopCollide() {
  if (CameraInterpolator* flights = Flights()) flights->StopCollide();
}

void CCameraCollider::CollideZoom(float distance, float from, float steps) {
  if (CameraInterpolator* flights = Flights()) flights->CollideZoom(distance, from, steps);
}

float CCameraCollider::GetLastCollideStep() {
  CameraInterpolator* flights = Flights();
  // Without a controller the step is 0, which reads as no movement.
  return flights != nullptr ? flights->m_fLastCollideStep : 0.0f;
}
