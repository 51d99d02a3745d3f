// The box's drag: the values kept for undo, and the gizmo step that turns the mouse motion
// into changes of the owner's position, rotation or scale.
#include <algorithm>
#include <cmath>

#include "core/HostSlot.h"
#include "core/VectorAngle2D.h"
#include "render/Camera.h"
#include "render/DrawableBBox.h"
#include "render/EditorHost.h"

namespace {

constexpr float DEGREES_TO_RADIANS = 0.0174533f;

bool IsFinite(const D3DXVECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The matrix without its translation.
D3DXMATRIX WithoutTranslation(D3DXMATRIX m) {
  m._41 = m._42 = m._43 = 0.0f;
  return m;
}

// view (translation removed) x projection of the camera; identity without one.
D3DXMATRIX ViewProjection(const CCamera* camera) {
  D3DXMATRIX result;
  D3DXMatrixIdentity(&result);
  if (camera == nullptr) return result;
  const D3DXMATRIX view = WithoutTranslation(camera->GetView());
  D3DXMatrixMultiply(&result, &view, &camera->GetProjection());
  return result;
}

bool IsRotatable(int type) { return type != DrawableBBox::EOT_PARTICLES && type != DrawableBBox::EOT_ARMY; }

}  // namespace

DrawableBBox::E_GIZMO_MODE DrawableBBox::GetGizmoMode() {
  const iEditorDialog* dialog = GetEditorDialog();
  if (dialog == nullptr) return GM_NONE;
  if (dialog->IsChecked(RADIO_MOVE)) return GM_MOVE;
  if (dialog->IsChecked(RADIO_ROTATE)) return GM_ROTATE;
  if (dialog->IsChecked(RADIO_SCALE)) return GM_SCALE;
  return GM_NONE;
}

void DrawableBBox::BeginDrag() {
  if (m_pOwner == nullptr) return;
  m_bDragging = true;
  m_vStartPosition = m_pOwner->m_vPosition;
  m_vStartRotation = m_pOwner->m_vRotation;
  m_vStartScale = m_pOwner->m_vScale;
  m_Undo.m_pObject = m_pOwner;
  m_Undo.m_vPosition = m_vStartPosition;
  m_Undo.m_vRotation = m_vStartRotation;
  m_Undo.m_vScale = m_vStartScale;
}

void DrawableBBox::CommitChange() {
  if (!m_bDragging) return;
  m_bDragging = false;
  if (m_pOwner == nullptr) return;
  const bool changed = m_pOwner->m_vPosition != m_vStartPosition || m_pOwner->m_vRotation != m_vStartRotation ||
                       m_pOwner->m_vScale != m_vStartScale;
  if (changed) CHostSlot<IEditorHost>::Get().PushUndo(m_Undo);
}

void DrawableBBox::RevertDrag() {
  if (!m_bDragging) return;
  m_bDragging = false;
  if (m_pOwner == nullptr) return;
  m_pOwner->m_vPreviousPosition = m_pOwner->m_vPosition;
  m_pOwner->m_vPosition = m_vStartPosition;
  m_pOwner->m_vRotation = m_vStartRotation;
  m_pOwner->m_vScale = m_vStartScale;
  m_pOwner->m_bPositionDirty = m_pOwner->m_bRotationDirty = m_pOwner->m_bScaleDirty = true;
}

float DrawableBBox::ScreenAngle(const D3DXVECTOR3& axis, bool own, float dx, float dy) const {
  D3DXMATRIX r = ViewProjection(s_pCamera);
  if (own && m_pOwner != nullptr) {
    D3DXMATRIX world;
    m_pOwner->GetWorldMatrix(world);
    world = WithoutTranslation(world);
    D3DXMatrixMultiply(&r, &world, &r);
  }
  D3DXVECTOR3 screen;
  D3DXVec3TransformNormal(&screen, &axis, &r);
  return VectorAngle2D(screen.x, screen.y) - VectorAngle2D(dx, -dy);
}

void DrawableBBox::ApplyGizmo(float dx, float dy, bool shift) {
  const iEditorDialog* dialog = GetEditorDialog();
  if (dialog == nullptr || m_pOwner == nullptr || !std::isfinite(dx) || !std::isfinite(dy)) return;
  const E_GIZMO_MODE mode = GetGizmoMode();
  const bool world = dialog->IsChecked(RADIO_WORLD);
  D3DXVECTOR3 axis(0, 0, 1);
  if (dialog->IsChecked(RADIO_AXIS_X))
    axis = D3DXVECTOR3(1, 0, 0);
  else if (dialog->IsChecked(RADIO_AXIS_HEIGHT))
    axis = D3DXVECTOR3(0, 1, 0);
  switch (mode) {
    case GM_MOVE:
      GizmoMove(dx, dy, shift, world, axis);
      break;
    case GM_ROTATE:
      GizmoRotate(dx, dy, shift, world, axis);
      break;
    case GM_SCALE:
      GizmoScale(dx, dy, shift, axis);
      break;
    case GM_NONE:
      break;
  }
}

void DrawableBBox::GizmoMove(float dx, float dy, bool shift, bool world, const D3DXVECTOR3& axis) {
  CRenderObject3D* parent = m_pOwner->GetParent();
  D3DXVECTOR3 delta;
  if (!shift) {
    // On the ground, screen right and up as the camera faces, in the parent's frame.
    D3DXMATRIX frame;
    const float yaw = s_pCamera != nullptr ? s_pCamera->m_vRotation.y * DEGREES_TO_RADIANS : 0.0f;
    D3DXMatrixRotationY(&frame, yaw);
    if (parent != nullptr) {
      D3DXMATRIX parentWorld;
      parent->GetWorldMatrixOnGround(parentWorld);
      D3DXMatrixMultiply(&frame, &frame, &parentWorld);
    }
    D3DXMATRIX inverse;
    if (D3DXMatrixInverse(&inverse, nullptr, &frame) == nullptr) return;
    const D3DXVECTOR3 motion(dx, 0.0f, -dy);
    D3DXVec3TransformNormal(&delta, &motion, &inverse);
  } else {
    // A house or a town is never lifted: its height axis gives no motion.
    const bool grounded = m_eType == EOT_HOUSE || m_eType == EOT_TOWN;
    const D3DXVECTOR3 used = grounded && axis.y != 0.0f ? D3DXVECTOR3(0, 0, 0) : axis;
    const float length = std::sqrt(dx * dx + dy * dy);
    const D3DXVECTOR3 along = used * (length * std::cos(ScreenAngle(used, !world, dx, dy)));
    if (world) {
      D3DXMATRIX inverse;
      D3DXMatrixIdentity(&inverse);
      if (parent != nullptr) {
        D3DXMATRIX parentWorld;
        parent->GetWorldMatrix(parentWorld);
        if (D3DXMatrixInverse(&inverse, nullptr, &parentWorld) == nullptr) return;
      }
      D3DXVec3TransformNormal(&delta, &along, &inverse);
    } else {
      const D3DXMATRIX& own = m_pOwner->GetLocalWorld();
      D3DXMATRIX unused;
      if (D3DXMatrixInverse(&unused, nullptr, &own) == nullptr) return;
      D3DXVec3TransformNormal(&delta, &along, &own);
    }
  }
  if (!IsFinite(delta) || !IsFinite(m_pOwner->m_vPosition + delta)) return;
  m_pOwner->Move(delta);
}

void DrawableBBox::GizmoRotate(float dx, float dy, bool shift, bool world, const D3DXVECTOR3& axis) {
  if (!IsRotatable(m_eType)) return;
  const float length = std::sqrt(dx * dx + dy * dy);
  D3DXVECTOR3 change;
  if (shift && m_eType == EOT_OBJECT) {
    change = axis * (length * std::sin(ScreenAngle(axis, !world, dx, dy)));
  } else {
    const D3DXVECTOR3 up(0, 1, 0);
    change = up * (length * std::sin(ScreenAngle(up, true, dx, dy)));
  }
  const D3DXVECTOR3 rotation = m_pOwner->m_vRotation + change;
  if (!IsFinite(change) || !IsFinite(rotation)) return;
  m_pOwner->m_vRotation = rotation;
  m_pOwner->m_bRotationDirty = true;
}

void DrawableBBox::GizmoScale(float dx, float dy, bool shift, const D3DXVECTOR3& axis) {
  if (!IsRotatable(m_eType)) return;
  D3DXVECTOR3 change;
  if (shift && m_eType != EOT_HOUSE && m_eType != EOT_TOWN) {
    const float length = std::sqrt(dx * dx + dy * dy);
    change = axis * (length * std::cos(ScreenAngle(axis, true, dx, dy)) / 100.0f);
  } else {
    if (dy == 0.0f) return;
    const float step = -dy / 100.0f;
    change = D3DXVECTOR3(step, step, step);
  }
  D3DXVECTOR3 scale = m_pOwner->m_vScale + change;
  if (!IsFinite(change) || !IsFinite(scale)) return;
  // A scale of 0 or below would fold the object and make its matrix singular.
  scale.x = std::max(scale.x, MIN_SCALE);
  scale.y = std::max(scale.y, MIN_SCALE);
  scale.z = std::max(scale.z, MIN_SCALE);
  m_pOwner->m_vScale = scale;
  m_pOwner->m_bScaleDirty = true;
}
