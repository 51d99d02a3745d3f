#pragma once
// A spell that hides an own troop for three battle turns: the troop's evaluation weight falls
// by 1000 while it lasts. Its script defines Spell[name] with Begin, Delete and
// MainObject.ParSys, whose i-th entry's RendObj.PSMesh follows the troop's i-th creature (at
// most 16). The spell outlasts the troop's wipe-out and its effects do not stack.
#include <string>

#include "tactic/TimedTroopSpell.h"

namespace nSpell {

class Invisible : public TimedTroopSpell {
 public:
  static constexpr int TURNS = 3;
  static constexpr float WEIGHT = 1000.0f;

  Invisible(const nScript::Table& spellTable, const std::string& name);
  ~Invisible() noexcept(false) override;

 protected:
  void BeforeScript() override;
  void StartScript() override;
  void MakeFollowers() override;
  void BeforeDelete() override;
  void CallDelete() override;
  bool StepsDown() const override { return false; }
  void SubscribeTroop() override;
  void UnsubscribeTroop() override;

 private:
  void OnWipedOut(nEvent::NullInfo& info);

  bool m_bWeightTaken = false;
};

}  // namespace nSpell
