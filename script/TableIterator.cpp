#include "script/Table.h"

#include "core/GameException.h"
#include "script/VM.h"

namespace nScript {

Table::iterator::iterator(int tag) {
  if (tag != BEGIN_TAG) THROW_GAME_EXCEPTION("Создание Table::iterator не из таблицы!");
  lua_pushnil(g_pLuaState);
  Step();
}

Table::iterator::~iterator() noexcept(false) { lua_pop(g_pLuaState, m_bEnd ? 1 : 3); }

void Table::iterator::Step() { m_bEnd = lua_next(g_pLuaState, -2) == 0; }

Table::iterator& Table::iterator::operator++() {
  if (!m_bEnd) {
    lua_pop(g_pLuaState, 1);
    Step();
  }
  return *this;
}

bool Table::iterator::operator!=(int tag) const {
  if (tag != END_TAG) THROW_GAME_EXCEPTION("Сравнение Table::iterator не с Table::end()!");
  return !m_bEnd;
}

Table::i_iterator::i_iterator(int tag) {
  if (tag != BEGIN_TAG) THROW_GAME_EXCEPTION("Создание Table::i_iterator не из таблицы!");
  lua_State* L = g_pLuaState;
  m_nSize = static_cast<int>(lua_objlen(L, -1));
  m_nIndex = 1;
  lua_rawgeti(L, -1, m_nIndex);
  m_bEnd = m_nIndex > m_nSize;
}

Table::i_iterator::~i_iterator() noexcept(false) { lua_pop(g_pLuaState, 2); }

Table::i_iterator& Table::i_iterator::operator++() {
  lua_State* L = g_pLuaState;
  lua_pop(L, 1);
  ++m_nIndex;
  lua_rawgeti(L, -1, m_nIndex);
  m_bEnd = m_nIndex > m_nSize;
  return *this;
}

bool Table::i_iterator::operator!=(int tag) const {
  if (tag != END_TAG) THROW_GAME_EXCEPTION("Сравнение Table::i_iterator не с Table::end()!");
  return !m_bEnd;
}

}  // namespace nScript
