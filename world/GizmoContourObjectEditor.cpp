// GizmoContourObject: the editor's side. The object panel of the editor window shows the
// selected object's entry and placement; the editor changes the models through LoadModels.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/HostSlot.h"
#include "mesh/MeshObject3D.h"
#include "render/DrawableBBox.h"
#include "render/EditorControlIds.h"
#include "render/EditorFields.h"
#include "render/EditorHost.h"
#include "render/EditorMode.h"
#include "script/Table.h"
#include "world/GizmoContourObject.h"

namespace {

// The object panel of the editor window and its controls.
constexpr int PANEL = 5;
constexpr int GIZMO_GROUP = 6;
constexpr int POSITION_X = EC_OBJECT_POSITION_X;
constexpr int ROTATION_X = EC_OBJECT_ROTATION_X;
constexpr int SCALE_X = EC_OBJECT_SCALE_X;
constexpr int GIZMO_DISTANCE = EC_GIZMO_DISTANCE;
constexpr int VIEW_DISTANCE = EC_OBJECT_VIEW_DISTANCE;
constexpr int MODEL_COMBO = EC_OBJECT_MODEL_COMBO;
constexpr int EFFECT_COMBO = EC_OBJECT_EFFECT_COMBO;
constexpr int REFLECT_CHECK = EC_GIZMO_REFLECT_CHECK;
constexpr int RANGE_COMBO = EC_OBJECT_RANGE_COMBO;
constexpr int GIZMO_COMBO = EC_GIZMO_MODEL_COMBO;
constexpr int GIZMO_EFFECT_COMBO = EC_GIZMO_EFFECT_COMBO;
constexpr int GIZMO_RANGE_COMBO = EC_GIZMO_RANGE_COMBO;
// The gizmo model's name that means "none".
constexpr const char* NO_GIZMO = "nil";
// The load flags of a model made by the editor (device buffers).
constexpr int MODEL_LOAD_FLAGS = 1;

}  // namespace

void GizmoContourObject::ComposeWorld() {
  ScriptableRenderObject3D::ComposeWorld();
  if (!IsWorldEditorEnabled()) return;
  iEditorDialog* dialog = CEditorFields::ForSelected(m_pEditorBox.Get());
  if (dialog == nullptr) return;
  CEditorFields::SetVector(*dialog, POSITION_X, m_vPosition);
  CEditorFields::SetVector(*dialog, ROTATION_X, m_vRotation);
  CEditorFields::SetVector(*dialog, SCALE_X, m_vScale);
  CEditorFields::SetNumber(*dialog, GIZMO_DISTANCE, std::sqrt(m_fGizmoDistanceSq));
  CEditorFields::SetNumber(*dialog, VIEW_DISTANCE, std::sqrt(m_fViewDistanceSq));
}

void GizmoContourObject::EditorSelect() {
  iEditorDialog* dialog = GetEditorDialog();
  if (dialog == nullptr) return;
  if (CRenderObject3D* parent = GetParent()) parent->EditorSelect();
  dialog->ShowPanel(PANEL, true);
  ComposeWorld();
  // Unbound (game mode) the entry is gone: the panel keeps its other values.
  if (!IsBound(m_EditorTable)) return;
  const nScript::Table& entry = m_EditorTable;
  const std::string model = CEditorFields::Text(entry, 1) + ".gdl";
  const bool gizmoTable = entry.GetType(2) == LUA_TTABLE;
  const nScript::Table gizmo = gizmoTable ? entry.GetTable(2) : nScript::Table();
  const std::string gizmoModel = gizmoTable ? CEditorFields::Text(gizmo, 1) + ".gdl" : std::string(NO_GIZMO);
  // The model group is the folder the file system gives for the model's file; choosing it
  // refills the model lists. A folder that is no group of the list (the archives keep no
  // folders) would leave the group on its prompt, which hides this very panel: the model
  // lists then hold this object's own models, so that "Update" reloads what it shows.
  const std::string folder = CEditorFields::FolderOf(model);
  const std::vector<std::string> groups = dialog->GetItems(CEditorFields::GROUP_COMBO);
  if (!folder.empty() && std::find(groups.begin(), groups.end(), folder) != groups.end()) {
    CEditorFields::Choose(*dialog, CEditorFields::GROUP_COMBO, folder);
  } else {
    dialog->RemoveAllItems(MODEL_COMBO);
    dialog->RemoveAllItems(GIZMO_COMBO);
    dialog->AddItem(GIZMO_COMBO, NO_GIZMO, nullptr);
  }
  CEditorFields::ChooseOrAdd(*dialog, MODEL_COMBO, model);
  CEditorFields::ChooseOrAdd(*dialog, EFFECT_COMBO, CEditorFields::Text(entry, 8) + ".ef");
  CEditorFields::ChooseOrAdd(*dialog, GIZMO_COMBO, gizmoModel);
  if (gizmoTable) {
    CEditorFields::ChooseOrAdd(*dialog, GIZMO_EFFECT_COMBO, CEditorFields::Text(gizmo, 2) + ".ef");
    dialog->SelectByText(GIZMO_RANGE_COMBO, CEditorFields::Text(gizmo, 3));
    CEditorFields::SetNumber(*dialog, GIZMO_DISTANCE, std::sqrt(m_fGizmoDistanceSq));
    dialog->ShowGroups(GIZMO_GROUP, true);
  } else {
    dialog->ShowGroups(GIZMO_GROUP, false);
  }
  dialog->SelectByText(RANGE_COMBO, CEditorFields::Text(entry, 6));
  CEditorFields::SetNumber(*dialog, VIEW_DISTANCE, std::sqrt(m_fViewDistanceSq));
  dialog->SetChecked(REFLECT_CHECK, m_bReflected);
  CEditorFields::ShowOwners(*dialog, *this);
}

void GizmoContourObject::EditorDeselect() {
  if (iEditorDialog* dialog = GetEditorDialog()) dialog->SetText(GIZMO_DISTANCE, "");
}

void GizmoContourObject::LoadModels(const std::string& model, const std::string& effect, const std::string& gizmoModel,
                                    const std::string& gizmoEffect) {
  // The new model first: a model that cannot be made leaves the object and its entry as
  // they were.
  CRefPtr<CMeshObject3D> mesh = effect.empty()
                                    ? new CMeshObject3D(model, static_cast<CEffect*>(nullptr), MODEL_LOAD_FLAGS)
                                    : new CMeshObject3D(model, effect, MODEL_LOAD_FLAGS);
  const bool bound = IsBound(m_EditorTable);
  if (bound) {
    m_EditorTable.SetString(1, model.c_str());
    m_EditorTable.SetString(8, effect.c_str());
  }
  m_pModel = mesh;
  m_bMovingTexture = IsMovingTextureEffect(effect);
  if (m_bMovingTexture) {
    m_pModel->LoadEffect(effect, true);
    ReadScrollSpeeds();
  }
  SetViewRange(bound ? m_EditorTable.GetString(6, DEFAULT_VIEW_RANGE) : m_sViewRange);

  if (gizmoModel == NO_GIZMO) {
    m_pGizmo = nullptr;
    m_pContourMesh = nullptr;
    m_pContour = nullptr;
    m_fGizmoDistanceSq = 0.0f;
    if (bound) m_EditorTable.SetNil(2);
  } else {
    LoadGizmo(gizmoModel, gizmoEffect);
    std::string range = m_sGizmoRange.empty() ? DEFAULT_GIZMO_RANGE : m_sGizmoRange;
    if (bound) {
      nScript::Table gizmo = m_EditorTable.GetType(2) == LUA_TTABLE ? m_EditorTable.GetTable(2)
                                                                     : nScript::Table(nScript::Table::ECreate::New);
      if (m_EditorTable.GetType(2) != LUA_TTABLE) {
        gizmo.SetString(3, DEFAULT_GIZMO_RANGE);
        m_EditorTable.SetTable(2, gizmo);
      }
      gizmo.SetString(1, gizmoModel.c_str());
      gizmo.SetString(2, gizmoEffect.c_str());
      range = gizmo.GetString(3, DEFAULT_GIZMO_RANGE);
    }
    SetLodRange(range);
  }

  // The box follows the new model; a selected box stays the editor's selection.
  const bool selected = m_pEditorBox && m_pEditorBox->IsSelected();
  m_pEditorBox = new DrawableBBox(this, m_pModel->GetBoxCorners(), DrawableBBox::EOT_OBJECT);
  if (selected) CHostSlot<IEditorHost>::Get().Select(this);
}
