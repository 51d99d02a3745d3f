#pragma once
// A spell that marks a troop for three battle turns: the troop's evaluation weight grows by
// 100 while it lasts. Its script defines Spell[name] with Begin, Delete and MainObject, whose
// Finish table holds the effect meshes PSMesh and PSDetMesh shown above the troop's banner.
#include <string>

#include "tactic/TimedTroopSpell.h"

namespace nSpell {

class Target : public TimedTroopSpell {
 public:
  static constexpr int TURNS = 3;
  static constexpr float WEIGHT = 100.0f;

  Target(const nScript::Table& spellTable, const std::string& name);
  ~Target() noexcept(false) override;

 protected:
  void BeforeScript() override;
  void StartScript() override;
  void MakeFollowers() override;
  void BeforeDelete() override;
  void CallDelete() override;

 private:
  bool m_bWeightGiven = false;
};

}  // namespace nSpell
