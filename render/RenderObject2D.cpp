/*
 * Turns a rectangle's position, size and rotation into a world matrix in two stages. The setters
 * store a value and raise a flag; UpdateTransform then rebuilds the matrices of the flagged parts
 * and multiplies them together. A new value therefore shows in the world matrix after the next
 * UpdateTransform, not at the setter call. SetWorldTransform sends the last composed matrix, so it
 * belongs after that step.
 */
#include "render/RenderObject2D.h"

#include <cmath>

#include "render/Camera.h"
#include "render/RenderDevice.h"

namespace {

constexpr float DEGREES_TO_RADIANS = 0.0174533f;

}  // namespace

float WrapDegrees(float degrees) {
  // fmod of an infinite angle is NaN, which would spread through the whole matrix.
  if (!std::isfinite(degrees)) return 0.0f;
  if (degrees >= 0.0f && degrees < 360.0f) return degrees;
  // fmod keeps the sign of the angle: 725 gives 5, while -450 gives -90 and becomes 270 once 360
  // is added.
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0.0f) wrapped += 360.0f;
  return wrapped >= 360.0f ? 0.0f : wrapped;  // a tiny negative rounds up to 360
}

CRenderObject2D::CRenderObject2D(const std::string& name, CCollector* collector) : CRenderObject(name, collector) {
  // Matches the default position (0, 0) less the half unit, so the object has a composed matrix
  // before its first update.
  D3DXMatrixTranslation(&m_mTranslation, -0.5f, -0.5f, 0.0f);
  D3DXMatrixIdentity(&m_mRotation);
  D3DXMatrixIdentity(&m_mScale);
  D3DXMatrixIdentity(&m_mCenterOffset);
  D3DXMatrixIdentity(&m_mBackOffset);
  ComposeTransform();
}

void CRenderObject2D::Update(float elapsedMs) {
  CRenderObject::Update(elapsedMs);
  // Runs after the base update, so that changes made by the fixed steps reach this frame's matrix.
  UpdateTransform();
}

void CRenderObject2D::SetPosition(float x, float y) {
  m_vPosition = D3DXVECTOR2(x, y);
  m_bPositionDirty = true;
}
void CRenderObject2D::SetPositionV(const D3DXVECTOR2& p) {
  m_vPosition = p;
  m_bPositionDirty = true;
}
void CRenderObject2D::SetPositionX(float x) {
  m_vPosition.x = x;
  m_bPositionDirty = true;
}
void CRenderObject2D::SetPositionY(float y) {
  m_vPosition.y = y;
  m_bPositionDirty = true;
}
// Adds to the stored position, so several moves between two updates add up and cost one rebuild.
void CRenderObject2D::Move(float dx, float dy) {
  m_vPosition += D3DXVECTOR2(dx, dy);
  m_bPositionDirty = true;
}
void CRenderObject2D::MoveV(const D3DXVECTOR2& d) {
  m_vPosition += d;
  m_bPositionDirty = true;
}
void CRenderObject2D::MoveX(float dx) {
  m_vPosition.x += dx;
  m_bPositionDirty = true;
}
void CRenderObject2D::MoveY(float dy) {
  m_vPosition.y += dy;
  m_bPositionDirty = true;
}

void CRenderObject2D::SetSize(float w, float h) {
  m_vSize = D3DXVECTOR2(w, h);
  m_bSizeDirty = true;
}
void CRenderObject2D::SetSizeV(const D3DXVECTOR2& s) {
  m_vSize = s;
  m_bSizeDirty = true;
}
void CRenderObject2D::SetWidth(float w) {
  m_vSize.x = w;
  m_bSizeDirty = true;
}
void CRenderObject2D::SetHeight(float h) {
  m_vSize.y = h;
  m_bSizeDirty = true;
}
void CRenderObject2D::Grow(float dw, float dh) {
  m_vSize += D3DXVECTOR2(dw, dh);
  m_bSizeDirty = true;
}
void CRenderObject2D::GrowV(const D3DXVECTOR2& d) {
  m_vSize += d;
  m_bSizeDirty = true;
}
void CRenderObject2D::GrowWidth(float dw) {
  m_vSize.x += dw;
  m_bSizeDirty = true;
}
void CRenderObject2D::GrowHeight(float dh) {
  m_vSize.y += dh;
  m_bSizeDirty = true;
}

void CRenderObject2D::SetSizeCentered(float w, float h) {
  // The move must come first because it reads the old size. Going from width 100 to 140 at x = 50
  // shifts x by -20 to 30, and the centre stays at 100.
  Move((w - m_vSize.x) * -0.5f, (h - m_vSize.y) * -0.5f);
  SetSize(w, h);
}
void CRenderObject2D::SetSizeCenteredV(const D3DXVECTOR2& s) {
  MoveV((s - m_vSize) * -0.5f);
  SetSizeV(s);
}
void CRenderObject2D::SetWidthCentered(float w) {
  MoveX((w - m_vSize.x) * -0.5f);
  SetWidth(w);
}
void CRenderObject2D::SetHeightCentered(float h) {
  MoveY((h - m_vSize.y) * -0.5f);
  SetHeight(h);
}
void CRenderObject2D::GrowCentered(float dw, float dh) {
  // The change is given directly here: growing by 10 in width moves x by -5.
  Move(dw * -0.5f, dh * -0.5f);
  Grow(dw, dh);
}
void CRenderObject2D::GrowCenteredV(const D3DXVECTOR2& d) {
  MoveV(d * -0.5f);
  GrowV(d);
}
void CRenderObject2D::GrowWidthCentered(float dw) {
  MoveX(dw * -0.5f);
  GrowWidth(dw);
}
void CRenderObject2D::GrowHeightCentered(float dh) {
  MoveY(dh * -0.5f);
  GrowHeight(dh);
}

void CRenderObject2D::UpdateTransform() {
  // Each rebuild raises m_bTransformChanged, so composing comes last, and three changed parts
  // still cost one composition.
  if (m_bSizeDirty) ApplySize();
  if (m_bRotationDirty) ApplyRotation();
  if (m_bPositionDirty) ApplyPosition();
  if (m_bTransformChanged) ComposeTransform();
}

void CRenderObject2D::ApplySize() {
  D3DXMatrixScaling(&m_mScale, m_vSize.x, m_vSize.y, 1.0f);
  // A size of 200 x 50 gives offsets of (-100, -25) and (100, 25): the centre is brought to the
  // origin for the rotation and then taken back.
  D3DXMatrixTranslation(&m_mCenterOffset, -m_vSize.x * 0.5f, -m_vSize.y * 0.5f, 0.0f);
  D3DXMatrixTranslation(&m_mBackOffset, m_vSize.x * 0.5f, m_vSize.y * 0.5f, 0.0f);
  m_bSizeDirty = false;
  m_bTransformChanged = true;
}

void CRenderObject2D::ApplyRotation() {
  m_vRotation = D3DXVECTOR3(WrapDegrees(m_vRotation.x), WrapDegrees(m_vRotation.y), WrapDegrees(m_vRotation.z));
  // The function takes yaw, pitch and roll in that order, hence y before x.
  D3DXMatrixRotationYawPitchRoll(&m_mRotation, m_vRotation.y * DEGREES_TO_RADIANS,
                                 m_vRotation.x * DEGREES_TO_RADIANS, m_vRotation.z * DEGREES_TO_RADIANS);
  m_bRotationDirty = false;
  m_bTransformChanged = true;
}

void CRenderObject2D::ApplyPosition() {
  // Direct3D 9 puts pixel centres on whole coordinates, so the half-unit shift lines texels up
  // with pixels where one unit is one pixel.
  D3DXMatrixTranslation(&m_mTranslation, m_vPosition.x - 0.5f, m_vPosition.y - 0.5f, 0.0f);
  m_bPositionDirty = false;
  m_bTransformChanged = true;
}

void CRenderObject2D::ComposeTransform() {
  D3DXMATRIX m;
  // D3DX matrices act on row vectors, so the leftmost factor is applied first. D3DXMatrixMultiply
  // allows its output to be one of its inputs, as in the next two calls.
  D3DXMatrixMultiply(&m, &m_mScale, &m_mCenterOffset);
  D3DXMatrixMultiply(&m, &m, &m_mRotation);
  D3DXMatrixMultiply(&m, &m, &m_mBackOffset);
  D3DXMatrixMultiply(&m_mWorld, &m, &m_mTranslation);
  m_bTransformChanged = false;
}

void CRenderObject2D::SetWorldTransform() {
  s_pCamera->Apply2D();
  if (g_pD3DDevice != nullptr) g_pD3DDevice->SetTransform(D3DTS_WORLD, &m_mWorld);
}
