#include "editor/EditorUtils.h"

#include "render/3DLine.h"
#include "render/DrawableBBox.h"

int EditorUtils::AddModeButton(int) { return 0; }
EditorUtils::EditorUtils() {}
EditorUtils::~EditorUtils() noexcept(false) {}
EditorUtils* EditorUtils::Create() {
  Destroy();
  m_instance = new EditorUtils;
  return m_instance;
}
void EditorUtils::Destroy() {
  EditorUtils* instance = m_instance;
  m_instance = nullptr;
  delete instance;
}
void EditorUtils::Update(float) {}
void EditorUtils::Render() {}
void EditorUtils::CreateLinkLine() {}
void EditorUtils::DestroyLinkLine() {}
void EditorUtils::AddBox(DrawableBBox*) {}
void EditorUtils::RemoveBox(DrawableBBox*) {}
void EditorUtils::AddTown(CRenderObject3D*) {}
void EditorUtils::RemoveTown(CRenderObject3D*) {}
void EditorUtils::AddSpare(void*) {}
void EditorUtils::RemoveSpare(void*) {}
void EditorUtils::ForgetObject(CRenderObject3D*) {}
void EditorUtils::Select(ScriptableRenderObject3D*) {}
void EditorUtils::PushUndo(const ST_EDITOR_UNDO&) {}
void EditorUtils::Undo() {}
void EditorUtils::GetMouseRay(D3DXVECTOR3&, D3DXVECTOR3&) const {}
void EditorUtils::SetPosX(float) {}
void EditorUtils::SetPosY(float) {}
void EditorUtils::SetPosZ(float) {}
void EditorUtils::SetRotX(float) {}
void EditorUtils::SetRotY(float) {}
void EditorUtils::SetRotZ(float) {}
void EditorUtils::SetScaleX(float) {}
void EditorUtils::SetScaleY(float) {}
void EditorUtils::SetScaleZ(float) {}
void EditorUtils::JumpToSelect() {}
void EditorUtils::Cancel() {}
void EditorUtils::HandleMouseDown() {}
void EditorUtils::PickAtCursor() {}
void EditorUtils::AlignSelectedToGround() {}
void EditorUtils::PlaceTown(const D3DXVECTOR3&, const nScript::Table&, House*) {}
void EditorUtils::PlaceHouse(const D3DXVECTOR3&, const nScript::Table&, House*) {}
void EditorUtils::PlaceObject(const D3DXVECTOR3&, const nScript::Table&, House*) {}
void EditorUtils::PlaceNpc(const D3DXVECTOR3&, const nScript::Table&, House*) {}
void EditorUtils::PlaceSao(const D3DXVECTOR3&, const nScript::Table&, House*) {}
void EditorUtils::PlaceTree(const D3DXVECTOR3&, const nScript::Table&, House*) {}
void EditorUtils::PlaceSkm(const D3DXVECTOR3&, const nScript::Table&, House*) {}
void EditorUtils::PlacePsp(const D3DXVECTOR3&, const nScript::Table&, House*) {}
void EditorUtils::PlaceArmy(const D3DXVECTOR3&) {}
void EditorUtils::PlaceByMode(int, const D3DXVECTOR3&) {}
void EditorUtils::CloneSelected(House*) {}
void EditorUtils::DeleteSelected() {}
void EditorUtils::BeginLink() {}
void EditorUtils::UpdateLink() {}
void EditorUtils::EndLink() {}
void EditorUtils::MoveHouseToTown(DrawableBBox*) {}
void EditorUtils::RegisterInLua(const char*) {}
void EditorUtils::Push() {}
