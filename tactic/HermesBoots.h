#pragma once
// A spell on an own troop for three battle turns. Its script defines Spell[name] with Begin,
// Delete and MainObject.Main holding the effect meshes PSMesh and PSDetMesh above the
// troop's banner.
#include <string>

#include "tactic/TimedTroopSpell.h"

namespace nSpell {

class HermesBoots : public TimedTroopSpell {
 public:
  static constexpr int TURNS = 3;

  HermesBoots(const nScript::Table& spellTable, const std::string& name);
  ~HermesBoots() noexcept(false) override;

 protected:
  void StartScript() override;
  void MakeFollowers() override;
  void CallDelete() override;

};

}  // namespace nSpell
