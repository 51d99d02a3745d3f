// CNpc and SAO: the editor's side. Each has a selection box over its first clip's box and a
// panel of the editor window (the NPC's or the scripted object's) that shows its entry
// ([1] the name, [4] the effect) and its placement while the editor has it selected.
#include "render/DrawableBBox.h"
#include "render/EditorControlIds.h"
#include "render/EditorFields.h"
#include "render/EditorMode.h"
#include "world/Npc.h"
#include "world/SAO.h"

namespace {

// The NPC panel.
constexpr int NPC_PANEL = 9;
constexpr const char* NPC_GROUP = "NPC";
constexpr int NPC_COMBO = EC_NPC_COMBO;
constexpr int NPC_POSITION_X = EC_NPC_POSITION_X;
constexpr int NPC_TURN = EC_NPC_TURN;
constexpr int NPC_EFFECT_COMBO = EC_NPC_EFFECT_COMBO;
// The scripted objects' panel.
constexpr int SAO_PANEL = 11;
constexpr const char* SAO_GROUP = "SAO";
constexpr int SAO_COMBO = EC_SAO_COMBO;
constexpr int SAO_POSITION_X = EC_SAO_POSITION_X;
constexpr int SAO_TURN = EC_SAO_TURN;
constexpr int SAO_EFFECT_COMBO = EC_SAO_EFFECT_COMBO;

}  // namespace

void CNpc::MakeEditorBox(int kind) { m_pEditorBox = std::make_unique<DrawableBBox>(this, m_ClipBox, kind); }

void CNpc::ShowPlacement(int positionId, int turnId) {
  if (!IsWorldEditorEnabled()) return;
  iEditorDialog* dialog = CEditorFields::ForSelected(m_pEditorBox.get());
  if (dialog == nullptr) return;
  CEditorFields::SetVector(*dialog, positionId, m_vPosition);
  CEditorFields::SetNumber(*dialog, turnId, m_vRotation.y);
}

void CNpc::SelectPanel(int panel, const char* group, int nameCombo, int effectCombo) {
  iEditorDialog* dialog = GetEditorDialog();
  if (dialog == nullptr) return;
  if (CRenderObject3D* parent = GetParent()) parent->EditorSelect();
  dialog->ShowPanel(panel, true);
  ComposeWorld();
  CEditorFields::Choose(*dialog, CEditorFields::GROUP_COMBO, group);
  // Unbound (game mode) the entry is gone: the name is kept, the effect is not.
  dialog->SelectByText(nameCombo, IsBound(m_EditorTable) ? CEditorFields::Text(m_EditorTable, 1) : m_sName);
  if (IsBound(m_EditorTable)) dialog->SelectByText(effectCombo, CEditorFields::Text(m_EditorTable, 4) + ".ef");
  CEditorFields::ShowOwners(*dialog, *this);
}

void CNpc::ComposeWorld() {
  ComposeNpcWorld();
  ShowPlacement(NPC_POSITION_X, NPC_TURN);
}

void CNpc::EditorSelect() { SelectPanel(NPC_PANEL, NPC_GROUP, NPC_COMBO, NPC_EFFECT_COMBO); }

void SAO::ComposeWorld() {
  ComposeNpcWorld();
  ShowPlacement(SAO_POSITION_X, SAO_TURN);
}

void SAO::EditorSelect() { SelectPanel(SAO_PANEL, SAO_GROUP, SAO_COMBO, SAO_EFFECT_COMBO); }
