#include "screens/ViewerCameraControl.h"

CViewerCameraControl::CViewerCameraControl() = default;
CViewerCameraControl::~CViewerCameraControl() = default;
void CViewerCameraControl::SetUpCursor() {}
void CViewerCameraControl::SetUpKeys(const ST_VIEWER_KEYS& keys, const D3DXVECTOR3* /*boxCorners*/) { m_Keys = keys; }
void CViewerCameraControl::SetUpCamera(const D3DXVECTOR3* /*boxCorners*/) {}
void CViewerCameraControl::HandleMouse() {}
bool CViewerCameraControl::IsExitHeld() const { return false; }
void CViewerCameraControl::HandleMovementKeys(float /*elapsedMs*/) {}
void CViewerCameraControl::UpdateZoom(bool /*forwardHeld*/, bool /*backHeld*/, float /*elapsedMs*/) {}
void CViewerCameraControl::UpdateTurn(bool /*leftHeld*/, bool /*rightHeld*/) {}
void CViewerCameraControl::UpdateLift(bool /*upHeld*/, bool /*downHeld*/, float /*elapsedMs*/) {}
bool CViewerCameraControl::IsHeld(std::uint8_t /*code*/) const { return false; }
