#include "editor/EditorTree.h"

#include "render/DrawableBBox.h"
#include "terrain/Tree.h"

EditorTree::EditorTree(const nScript::Table& entry) : ScriptableRenderObject3D("", nullptr, nullptr) { (void)entry; }
EditorTree::~EditorTree() noexcept(false) = default;
void EditorTree::Update(float elapsedMs) { ScriptableRenderObject3D::Update(elapsedMs); }
void EditorTree::Render() {}
void EditorTree::RenderHierarchy(bool, int) {}
void EditorTree::EditorSelect() {}
void EditorTree::EditorDeselect() {}
void EditorTree::ApplyRotation() { ScriptableRenderObject3D::ApplyRotation(); }
void EditorTree::ComposeWorld() { ScriptableRenderObject3D::ComposeWorld(); }
void EditorTree::SetTreeName(const std::string&) {}
void EditorTree::MakeBox() {}
