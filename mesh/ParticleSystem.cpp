/*
 * Builds and tears down an emitter, decides each frame whether it is in view, and connects it to
 * the world editor. Construction binds the parameters before anything is loaded, and the
 * list-entry form then loads, places and starts the system in that order. Update refreshes the
 * view flag before any other work, while RenderHierarchy makes its own distance and box checks.
 * The script tables stay bound only for the editor, which needs them to write positions back.
 */
#include "mesh/ParticleSystem.h"

#include <cmath>

#include "mesh/Origin.h"
#include "render/DrawableBBox.h"
#include "render/EditorControlIds.h"
#include "render/EditorFields.h"
#include "render/EditorMode.h"
#include "render/Frustum.h"

namespace NParticleSystem {

CParticleSystem::CParticleSystem(const std::string& name, CCollector* collector, bool useBox)
    : ScriptableRenderObject3D(name, nullptr, nullptr, collector), m_bUseBox(useBox) {
  Construct();
  try {
    CreateEditorBox();
  } catch (...) {
    // No destructor runs for an object whose constructor throws, so the origin, a raw pointer
    // inside a property, is deleted by hand.
    delete m_Origin.m_Value;
    m_Origin.m_Value = nullptr;
    throw;
  }
}

CParticleSystem::CParticleSystem(const nScript::Table& entry, ScriptableRenderObject3D* parent, int useBox)
    : ScriptableRenderObject3D("CParticleSystem", nullptr, parent), m_bUseBox(useBox != 0) {
  Construct();
  try {
    m_EditorTable = entry;
    LoadFromFile(entry.GetString(1));
    m_PositionTable = entry.GetTable(2);
    m_vPreviousPosition = m_vPosition;
    m_vPosition = D3DXVECTOR3(m_PositionTable.GetNumber(1), m_PositionTable.GetNumber(2, 0.0f),
                              m_PositionTable.GetNumber(3));
    m_bPositionDirty = true;
    Start(0, 0.0f);
    const float distance = entry.GetNumber(3, 200.0f);
    // Kept squared so that distance tests need no root: 200 becomes 40000.
    SetUpdateDistanceSq(distance * distance);
    // Only the editor keeps the tables; once they are released, ApplyPosition finds nothing bound
    // and skips its write-back.
    if (IsWorldEditorEnabled())
      CreateEditorBox();
    else
      ReleaseTables();
  } catch (...) {
    // An object that never came to be hands no entry to the editor's scripts.
    ReleaseTables();
    delete m_Origin.m_Value;
    m_Origin.m_Value = nullptr;
    throw;
  }
}

CParticleSystem::~CParticleSystem() noexcept(false) {
  // Only the origin is deleted here; the editor box is held through the attachment and must not be
  // deleted as well.
  delete m_Origin.m_Value;
  m_Origin.m_Value = nullptr;
}

void CParticleSystem::Construct() {
  InitParameters();
  m_fUpdateDistanceSq = DEFAULT_UPDATE_DISTANCE_SQ;
  m_bInView = true;
}

void CParticleSystem::CreateEditorBox() {
  // The local box from (-5, 0, -5) to (5, 80, 5).
  D3DXVECTOR3 corners[8];
  // The bits of i choose the corner: bit 0 picks z, bit 1 x and bit 2 y, so i = 5 gives (-5, 80,
  // 5).
  for (int i = 0; i < 8; ++i)
    corners[i] = D3DXVECTOR3((i & 2) != 0 ? 5.0f : -5.0f, (i & 4) != 0 ? 80.0f : 0.0f, (i & 1) != 0 ? 5.0f : -5.0f);
  m_pEditorBox = new DrawableBBox(this, corners, DrawableBBox::EOT_PARTICLES);
  SetAttachment(m_pEditorBox);
}

void CParticleSystem::Update(float elapsedMs) {
  // A hidden system returns before the view test, so its view flag keeps the last value.
  if (IsHidden()) return;
  if (m_bBoxCulling) {
    // The box is relative to the emission centre, in the object's space (as it is now:
    // a move since the last frame counts).
    UpdateTransform();
    D3DXMATRIX world;
    GetWorldMatrix(world);
    D3DXVECTOR3 corners[8];
    for (int i = 0; i < 8; ++i) {
      const D3DXVECTOR3 local = m_BoxCorners[i] + m_OriginPos.m_Value;
      D3DXVec3TransformCoord(&corners[i], &local, &world);
    }
    // The distance test comes first, so a system too far away skips the frustum test.
    m_bInView = CameraGroundDistanceSq() < m_fUpdateDistanceSq && s_pFrustum->IsBoxVisible(corners);
  }
  if (!m_bInView) return;
  CRenderObject3D::Update(elapsedMs);
  if (m_pEditorBox != nullptr) m_pEditorBox->Update(elapsedMs);
}

void CParticleSystem::RenderHierarchy(bool onGround, int /*pass*/) {
  PushTransform(onGround);
  try {
    if (m_pEditorBox != nullptr) m_pEditorBox->RenderForOwner();
    const bool boxInView = m_pEditorBox == nullptr || m_pEditorBox->IsInFrustum();
    // Hiding, distance and an empty list stop only the particles; the editor box above is drawn
    // regardless, so the system can still be seen in the editor.
    if (boxInView && !IsHidden() && CameraGroundDistanceSq() < m_fUpdateDistanceSq && !m_Alive.empty())
      DrawParticles();
  } catch (...) {
    // The pushed transform must come off on failure too, or later draws would inherit it.
    PopTransform();
    throw;
  }
  PopTransform();
}

void CParticleSystem::ApplyPosition() {
  ScriptableRenderObject3D::ApplyPosition();
  if (IsBound(m_EditorTable) && IsBound(m_PositionTable)) WriteVector(m_PositionTable, m_vPosition);
}

namespace {

// The particle panel of the editor window and its controls.
constexpr int PANEL = 7;
constexpr const char* GROUP = "PSPS";
constexpr int FILE_COMBO = EC_PSP_COMBO;
constexpr int POSITION_X = EC_PSP_POSITION_X;
constexpr int DISTANCE_EDIT = EC_PSP_DISTANCE;

}  // namespace

void CParticleSystem::ComposeWorld() {
  ScriptableRenderObject3D::ComposeWorld();
  if (iEditorDialog* dialog = CEditorFields::ForSelected(m_pEditorBox)) CEditorFields::SetVector(*dialog, POSITION_X, m_vPosition);
}

void CParticleSystem::EditorSelect() {
  iEditorDialog* dialog = GetEditorDialog();
  if (dialog == nullptr) return;
  // The parent's selection runs first, so this system's panel and fields are set after whatever it
  // does to the dialog.
  if (CRenderObject3D* parent = GetParent()) parent->EditorSelect();
  dialog->ShowPanel(PANEL, true);
  // Runs the override above, which fills the position boxes if this system's editor box is the
  // selected one.
  ComposeWorld();
  CEditorFields::Choose(*dialog, CEditorFields::GROUP_COMBO, GROUP);
  // Unbound (game mode) the entry is gone: the loaded file's name stands for it.
  const std::string file = IsBound(m_EditorTable) ? CEditorFields::Text(m_EditorTable, 1) : m_FileName.m_Value;
  dialog->SelectByText(FILE_COMBO, file);
  // Turns the stored square back into a distance: 40000 is shown as 200.
  CEditorFields::SetNumber(*dialog, DISTANCE_EDIT, std::sqrt(m_fUpdateDistanceSq));
  CEditorFields::ShowOwners(*dialog, *this);
}

}  // namespace NParticleSystem
