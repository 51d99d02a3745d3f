#pragma once
// The editor's marker of an enemy army's place and radius (the global table "ArmyPos").
// The scripts make it through the Lua class "EditorArmy" with the army's table (its
// "Name", "armyPos" = {x, z, radius} and the functions "SetPos", "SetRadius", "delete");
// it draws nothing but its box and tells the scripts where it was moved.
#include <initializer_list>
#include <string>

#include "core/RefPtr.h"
#include "render/ScriptableRenderObject3D.h"
#include "script/Table.h"
#include "script/LuaMethod.h"
#include "script/iScriptable.h"

class DrawableBBox;
class iEditorDialog;
namespace nScript {
class TableGet;
}

class EditorArmy : public ScriptableRenderObject3D, public nScript::iScriptable {
 public:
  // The marker's box: (-5, 0, -5) to (5, 80, 5).
  static constexpr float HALF_WIDTH = 5.0f;
  static constexpr float HEIGHT = 80.0f;

  using LuaBase = void;
  static const ST_LUA_METHOD<EditorArmy>* LuaMethods();

  // EditorArmy:new(armyTable); anything but a table throws (a Lua error for the script).
  explicit EditorArmy(nScript::TableGet& args);
  // table: the army's Lua table. The marker joins the current update-and-render list (not
  // owned) and ties itself to its name's item of combo 462 (the item's data is the marker
  // as a CRenderObject3D*).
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

  // The table's SetPos and SetRadius are called as methods: table:SetPos(x, z),
  // table:SetRadius(r). A value that is not finite is not passed on.
  void SetRadius(float radius);
  const nScript::Table& GetTable() const { return m_Table; }
  // The table's "Name" ("" when it is none).
  std::string GetArmyName() const;
  DrawableBBox* GetEditorBox() const override { return m_pBox.Get(); }

  nScript::Table m_Table;

 private:
  void Construct(const nScript::Table& table);
  void ShowValues(iEditorDialog& dialog) const;
  void CallScript(const char* name, std::initializer_list<float> values) const;

  CRefPtr<DrawableBBox> m_pBox;
};

// Registers the Lua class "EditorArmy" (constructor with the army's table).
void RegisterEditorArmyClass();
