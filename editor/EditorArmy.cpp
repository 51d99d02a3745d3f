#include "editor/EditorArmy.h"

#include "render/DrawableBBox.h"

EditorArmy::EditorArmy(const nScript::Table& table) : ScriptableRenderObject3D("", nullptr, nullptr), m_Table(table) {}
EditorArmy::~EditorArmy() noexcept(false) = default;
void EditorArmy::Update(float elapsedMs) { ScriptableRenderObject3D::Update(elapsedMs); }
void EditorArmy::Render() {}
void EditorArmy::EditorSelect() {}
void EditorArmy::EditorDeselect() {}
void EditorArmy::ApplyPosition() { ScriptableRenderObject3D::ApplyPosition(); }
void EditorArmy::ComposeWorld() { ScriptableRenderObject3D::ComposeWorld(); }
void EditorArmy::Push() {}
void EditorArmy::SetRadius(float) {}
void RegisterEditorArmyClass() {}
