#include "tactic/Spell.h"

#include "core/GameException.h"
#include "core/Scene.h"
#include "script/LuaGate.h"
#include "script/RestoreStack.h"
#include "script/TableGet.h"
#include "script/VM.h"
#include "tactic/SpellsManager.h"
#include "tactic/TacticHooks.h"

CSpell::CSpell() = default;

CSpell::~CSpell() noexcept(false) {
  // The base destructor deletes the owned objects: they come back from the battle first.
  TakeBackAll();
}

void CSpell::Bind(const std::string& name) {
  const nScript::Table spells = nSpell::SpellsManager::Instance()->GetSpellTable();
  if (spells.IsEmpty() || spells.GetType(name.c_str()) != LUA_TTABLE) {
    THROW_GAME_EXCEPTION("Заклинание " + name + ": нет таблицы Spell[" + name + "]");
  }
  nScript::Table table = spells.GetTable(name.c_str());
  if (!table.IsFunction("UpdateRender")) THROW_GAME_EXCEPTION("Заклинание " + name + ": UpdateRender - не функция");
  m_sName = name;
  m_Table = table;
  if (m_Table.IsFunction("Init")) m_Table.GetFunction("Init").Call(0);
  m_UpdateRender = m_Table.GetFunction("UpdateRender");
  m_bLoaded = true;
}

void CSpell::Update(float elapsedMs) {
  CUpdateObject::Update(elapsedMs);
  // Objects made with the spell as their collector could not be lent while being built.
  for (CUpdateObject* object : GetObjects()) Lend(object);
  if (!m_bLoaded) return;
  lua_State* L = nScript::g_pLuaState;
  const nScript::RestoreStack guard;
  m_UpdateRender.PushValue();
  m_Table.PushValue();
  lua_pushnumber(L, elapsedMs);
  nScript::CLuaGate::Call(L, 2, 0);
}

std::string CSpell::GetNameFile(int school, int level, int number) {
  return nSpell::SpellsManager::Instance()->GetNameFile(school, level, number);
}

void CSpell::AddObject(CUpdateObject* object) {
  CUsualCollector::AddObject(object);
  Lend(object);
}

void CSpell::AddObjectNotOwned(CUpdateObject* object) {
  CUsualCollector::AddObjectNotOwned(object);
  Lend(object);
}

void CSpell::RemoveObject(CUpdateObject* object) {
  TakeBack(object);
  CUsualCollector::RemoveObject(object);
}

void CSpell::DetachObject(CUpdateObject* object) {
  TakeBack(object);
  CUsualCollector::DetachObject(object);
}

void CSpell::DeleteOwnedObjects() {
  TakeBackAll();
  CUsualCollector::DeleteOwnedObjects();
}

void CSpell::Lend(CUpdateObject* object) {
  CScene* battle = GetBattleScene();
  CCollector* self = this;
  if (battle == nullptr || object == nullptr || object->m_pCollector != self || m_Lent.count(object) != 0) return;
  // The object keeps its place in this list; the battle's list borrows it.
  if (object->Detach() == nullptr) return;
  battle->AddObjectNotOwned(object);
  m_Lent.insert(object);
}

void CSpell::TakeBack(CUpdateObject* object) {
  if (object == nullptr || m_Lent.erase(object) == 0) return;
  CCollector* self = this;
  if (object->m_pCollector == self) return;  // already back (a lent object being deleted)
  // Out of the battle's list (unless the battle has let it go already), back into this one.
  if (object->m_pCollector != nullptr) object->m_pCollector->DetachObject(object);
  object->Reattach();
}

void CSpell::TakeBackAll() {
  const std::unordered_set<CUpdateObject*> lent = m_Lent;
  for (CUpdateObject* object : lent) TakeBack(object);
}
