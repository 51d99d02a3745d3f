#pragma once
// A town of the world map, made from one entry of the Lua table Town: its position "Pos",
// its turn "Rot" (degrees about y), an optional "Contour" model whose outline blocks the
// hero, and its "Houses" (house name -> house table), which become its render children in
// the order of the table walk. In the game it draws nothing; in editor mode it draws its
// marker line, its houses and its box.
#include <string>

#include "world/TownObject.h"

class House;

class Town : public TownObject {
 public:
  Town(const std::string& name, const nScript::Table& table);
  ~Town() noexcept(false) override;

  // The matrix stack from identity, then the marker line, the houses and the editor box.
  void Render() override;
  // With the editor window: the town's groups, its name and the list of its houses.
  void EditorSelect() override;
  // The composition; while selected, the town panel's placement edit boxes.
  void ComposeWorld() override;

  // A new house of this town, appended to its children.
  // In editor mode the editor selects it.
  House* CreateHouse(const std::string& name, const nScript::Table& table);

 private:
  // The town joined the editor's list of towns (it leaves it when it goes).
  bool m_bInEditorList = false;
  std::string m_sHeroOutline;  // the name the hero knows the town's outline by ("" for none)
};
