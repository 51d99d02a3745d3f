#pragma once
// A spell effect bound to the script table Spell[name]: Bind runs the table's Init and
// keeps its UpdateRender, which every update then calls with the table and the elapsed
// milliseconds. The spell is also the list (a usual collector) of the objects its effect
// owns; they go with the spell.
//
// An object added to the spell's list is lent to the battle's collector (GetBattleScene),
// which updates and draws it; taking it out of the spell's list, deleting it or the spell's
// end takes it back. An object made with the spell as its collector is lent at the spell's
// next update; one that cannot be lent (no Detach) stays in the spell's list alone.
#include <string>
#include <unordered_set>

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

  void AddObject(CUpdateObject* object) override;
  void AddObjectNotOwned(CUpdateObject* object) override;
  void RemoveObject(CUpdateObject* object) override;
  void DetachObject(CUpdateObject* object) override;
  void DeleteOwnedObjects() override;

 private:
  void Lend(CUpdateObject* object);
  void TakeBack(CUpdateObject* object);
  void TakeBackAll();

  // The objects of this list lent to the battle's collector.
  std::unordered_set<CUpdateObject*> m_Lent;
  bool m_bLoaded = false;
  nScript::Table m_Table;
  nScript::Function m_UpdateRender;
};
