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

  // A new house of this town, appended to its children.
  House* CreateHouse(const std::string& name, const nScript::Table& table);
};
