#pragma once
// A spell effect bound to the script table Spell[name]: Bind runs the table's Init and
// keeps its UpdateRender, which every update then calls with the table and the elapsed
// milliseconds. The spell is also the list (a usual collector) of the objects its effect
// owns; they go with the spell.
#include <string>

#include "core/UpdateObject.h"
#include "core/UsualCollector.h"
#include "script/Function.h"
#include "script/Table.h"

class CSpell : public CUpdateObject, public CUsualCollector {
 public:
  // Empty name, no table, not loaded.
  CSpell();
  ~CSpell() noexcept(false) override;

  // Takes Spell[name], calls its Init, keeps its UpdateRender and sets the loaded flag.
  // Throws CGameException naming the spell when Spell[name] is no table or UpdateRender is
  // no function.
  void Bind(const std::string& name);
  // The fixed steps, then UpdateRender(Spell[name], elapsed ms) when bound.
  void Update(float elapsedMs) override;

  // Spell[school][level][number].NameFile; empty when any step is missing.
  static std::string GetNameFile(int school, int level, int number);

  bool IsLoaded() const { return m_bLoaded; }
  const nScript::Table& GetTable() const { return m_Table; }

 private:
  bool m_bLoaded = false;
  nScript::Table m_Table;
  nScript::Function m_UpdateRender;
};
