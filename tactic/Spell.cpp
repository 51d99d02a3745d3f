#include "tactic/Spell.h"

#include "core/GameException.h"
#include "script/RestoreStack.h"
#include "script/TableGet.h"
#include "script/VM.h"
#include "tactic/SpellsManager.h"

CSpell::CSpell() = default;

CSpell::~CSpell() noexcept(false) = default;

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
  if (!m_bLoaded) return;
  lua_State* L = nScript::g_pLuaState;
  const nScript::RestoreStack guard;
  m_UpdateRender.PushValue();
  m_Table.PushValue();
  lua_pushnumber(L, elapsedMs);
  lua_call(L, 2, 0);
}

std::string CSpell::GetNameFile(int school, int level, int number) {
  return nSpell::SpellsManager::Instance()->GetNameFile(school, level, number);
}
