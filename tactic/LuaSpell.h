#pragma once
// The generic one-shot battle spell: its whole effect is the Lua script named after the
// spell, which defines SpellAct[name] = { Type, Begin, PreBegin, PostEnd, SetHealthBar,
// isSecondClick }. The class checks what the spell may target, hands a chosen ground point
// to the script (the global table SpellGroundInfo) and calls the script's functions, each
// as a method of SpellAct[name].
//
// Target types: 1 a creature of side 1, 3 a creature of side 0, 4 a point on the ground,
// 5 any creature; anything else (also a Type that is no finite number in int range)
// targets nothing.
//
// Ownership: Cast deletes the spell (PostEnd runs then). Whoever holds the pointer must
// forget it when Cast returns, also when Cast throws.
#include <string>

#include "script/Table.h"
#include "tactic/iSpell.h"

namespace nSpell {

class LuaSpell : public iSpell {
 public:
  static constexpr int TYPE_ENEMY = 1;
  static constexpr int TYPE_OWN = 3;
  static constexpr int TYPE_POINT = 4;
  static constexpr int TYPE_ANY = 5;

  // Runs the script name + ".lua", takes SpellAct[name], reads Type and calls PreBegin when
  // it is a function. A missing script, a missing SpellAct[name] or a Begin that is no
  // function throws CGameException naming the spell.
  LuaSpell(const nScript::Table& spellTable, const std::string& name);
  // Calls PostEnd when it is a function.
  ~LuaSpell() noexcept(false) override;

  bool CanTargetCreature(CTacticCreature* creature) override;
  bool CanTargetPoint(float x, float y, float z) override;
  // With type 4 writes SpellGroundInfo (the ground height at the stored x, z), calls Begin,
  // then deletes the spell.
  void Cast() override;
  void Finish(nEvent::NullInfo& /*info*/) override {}
  void SetHealthBar() override;
  nScript::Table* GetScriptTable() override { return &m_ScriptTable; }

  int GetType() const { return m_nType; }
  float GetPointX() const { return m_fX; }
  float GetPointY() const { return m_fY; }
  float GetPointZ() const { return m_fZ; }

  // The chunk that hands a ground point to the script, with two decimals whatever the
  // process locale: "SpellGroundInfo = { x = %.2f, y = %.2f, z = %.2f };".
  static std::string FormatGroundInfo(float x, float y, float z);

 private:
  bool IsSecondClick() const;
  void CallIfFunction(const char* key);

  int m_nType = 0;
  float m_fX = 0.0f;
  float m_fY = 0.0f;
  float m_fZ = 0.0f;
  nScript::Table m_ScriptTable;
};

}  // namespace nSpell
