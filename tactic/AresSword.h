#pragma once
// A spell on an own troop for two battle turns. Its script defines SpellAct[name] with Begin,
// Delete, Splash and MainObjectTable.MainTable holding the effect meshes PSMesh and
// PSDetMesh above the troop's banner; Splash runs whenever the troop's defence event is
// raised.
#include <string>

#include "script/Table.h"
#include "tactic/TimedTroopSpell.h"

namespace nSpell {

class AresSword : public TimedTroopSpell {
 public:
  static constexpr int TURNS = 2;

  AresSword(const nScript::Table& spellTable, const std::string& name);
  ~AresSword() noexcept(false) override;

  nScript::Table* GetScriptTable() override { return &m_scriptTable; }

 protected:
  void StartScript() override;
  void MakeFollowers() override;
  void SubscribeTroop() override;
  void UnsubscribeTroop() override;
  void CallDelete() override;

 private:
  void Splash(nEvent::NullInfo& info);

  nScript::Table m_scriptTable;
};

}  // namespace nSpell
