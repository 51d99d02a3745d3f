#pragma once
// A spell on an enemy troop for three battle turns. Its script defines Spell[name] with Begin,
// Delete and MainObject.MainObject holding the effect meshes PSMesh and PSDetMesh above the
// troop's banner; the script learns where the banner stands (CurStandardInfo) before it runs.
#include <string>

#include "tactic/TimedTroopSpell.h"

namespace nSpell {

class Slow : public TimedTroopSpell {
 public:
  static constexpr int TURNS = 3;

  Slow(const nScript::Table& spellTable, const std::string& name);
  ~Slow() noexcept(false) override;

 protected:
  void BeforeScript() override;
  void StartScript() override;
  void MakeFollowers() override;
  void CallDelete() override;

};

}  // namespace nSpell
