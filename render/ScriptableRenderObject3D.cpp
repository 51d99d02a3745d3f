#include "render/ScriptableRenderObject3D.h"

#include <algorithm>

#include "core/HostSlot.h"
#include "render/DrawableBBox.h"
#include "render/EditorHost.h"
#include "render/EditorMode.h"

ScriptableRenderObject3D::ScriptableRenderObject3D(const std::string& name, CBaseMeshObject3D* /*mesh*/,
                                                   ScriptableRenderObject3D* parent, CCollector* collector)
    : CRenderObject3D(name, collector, parent) {}

ScriptableRenderObject3D::~ScriptableRenderObject3D() noexcept(false) {
  // The editor drops its undo records, pick candidates and selection of this object.
  if (IsWorldEditorEnabled()) CHostSlot<IEditorHost>::Get().ForgetObject(this);
  if (IsWorldEditorEnabled() && IsBound(m_EditorTable)) m_EditorTable.FindObjectAndClear();
  m_EditorTable = nScript::Table();
  m_ScaleTable = nScript::Table();
  m_RotationTable = nScript::Table();
  m_PositionTable = nScript::Table();
}

void ScriptableRenderObject3D::ReleaseTables() {
  m_EditorTable = nScript::Table();
  m_ScaleTable = nScript::Table();
  m_RotationTable = nScript::Table();
  m_PositionTable = nScript::Table();
}

void ScriptableRenderObject3D::GetModelBoxCorners(D3DXVECTOR3 corners[8]) {
  if (DrawableBBox* box = GetEditorBox()) {
    box->TransformCorners();
    std::copy(box->GetWorldCorners(), box->GetWorldCorners() + 8, corners);
    return;
  }
  D3DXMATRIX world;
  GetWorldMatrix(world);
  for (int i = 0; i < 8; ++i) corners[i] = D3DXVECTOR3(world._41, world._42, world._43);
}

void ScriptableRenderObject3D::WriteVector(const nScript::Table& table, const D3DXVECTOR3& v) {
  table.SetNumber(1, v.x);
  table.SetNumber(2, v.y);
  table.SetNumber(3, v.z);
}

void ScriptableRenderObject3D::ApplyScale() {
  CRenderObject3D::ApplyScale();
  if (IsBound(m_ScaleTable)) WriteVector(m_ScaleTable, m_vScale);
}

void ScriptableRenderObject3D::ApplyRotation() {
  CRenderObject3D::ApplyRotation();
  if (IsBound(m_RotationTable)) WriteVector(m_RotationTable, m_vRotation);
}

void ScriptableRenderObject3D::ApplyPosition() {
  CRenderObject3D::ApplyPosition();
  if (IsBound(m_PositionTable)) WriteVector(m_PositionTable, m_vPosition);
}
