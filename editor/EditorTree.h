#pragma once
// One entry of a house's "Trees" while the editor is on: a selectable object that draws
// its own tree and writes its moves back into the entry ([1] name, [2] {x, height, z},
// [3] yaw in degrees). A name that no tree model has leaves the object without a tree:
// it then shows only its box.
#include <string>

#include "core/RefPtr.h"
#include "render/ScriptableRenderObject3D.h"

class CTree;
class DrawableBBox;
class iEditorDialog;

class EditorTree : public ScriptableRenderObject3D {
 public:
  // The effect group the trees are drawn with.
  static constexpr const char* TREE_EFFECT = "Trees";
  // Beyond this squared x/z distance from the camera neither the tree nor its box draws.
  static constexpr float DRAW_DISTANCE_SQ = 250000.0f;

  // entry: the tree entry (anything but a table throws).
  explicit EditorTree(const nScript::Table& entry);
  ~EditorTree() noexcept(false) override;

  void Update(float elapsedMs) override;
  // Not used: the tree draws through RenderHierarchy; throws.
  void Render() override;
  void RenderHierarchy(bool onGround, int pass) override;
  void EditorSelect() override;
  void EditorDeselect() override;
  void ApplyRotation() override;
  void ComposeWorld() override;

  // Writes the name into [1] and replaces the tree by one of that name (none when the
  // name has no tree model).
  void SetTreeName(const std::string& name);
  CTree* GetTree() const { return m_pTree.Get(); }
  DrawableBBox* GetEditorBox() const override { return m_pBox.Get(); }

 private:
  // A new box over the tree model's corners (a small one without a tree).
  void MakeBox();
  void ShowValues(iEditorDialog& dialog) const;

  CRefPtr<CTree> m_pTree;
  CRefPtr<DrawableBBox> m_pBox;
};
