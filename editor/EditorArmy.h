#pragma once
// The editor's marker of an enemy army's place and radius (the global table "ArmyPos").
// The scripts make it through the Lua class "EditorArmy" with the army's table (its
// "Name", "armyPos" = {x, z, radius} and the functions "SetPos", "SetRadius", "delete");
// it draws nothing but its box and tells the scripts where it was moved.
#include "core/RefPtr.h"
#include "render/ScriptableRenderObject3D.h"
#include "script/Table.h"
#include "script/iScriptable.h"

class DrawableBBox;

class EditorArmy : public ScriptableRenderObject3D, public nScript::iScriptable {
 public:
  // The marker's box: (-5, 0, -5) to (5, 80, 5).
  static constexpr float HALF_WIDTH = 5.0f;
  static constexpr float HEIGHT = 80.0f;

  // table: the army's Lua table.
  explicit EditorArmy(const nScript::Table& table);
  ~EditorArmy() noexcept(false) override;

  void Update(float elapsedMs) override;
  void Render() override;
  void EditorSelect() override;
  void EditorDeselect() override;
  // The base behaviour, then the table's SetPos(x, z).
  void ApplyPosition() override;
  // The composition, then the edit boxes 468, 469, 470 while selected.
  void ComposeWorld() override;
  void Push() override;

  // The table's SetRadius(r).
  void SetRadius(float radius);
  const nScript::Table& GetTable() const { return m_Table; }
  DrawableBBox* GetEditorBox() const { return m_pBox.Get(); }

  nScript::Table m_Table;

 private:
  CRefPtr<DrawableBBox> m_pBox;
};

// Registers the Lua class "EditorArmy" (constructor with the army's table).
void RegisterEditorArmyClass();
