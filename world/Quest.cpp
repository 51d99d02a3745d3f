#include "world/Quest.h"

#include "core/GameException.h"
#include "script/LuaStackGuard.h"
#include "script/QuestInfo.h"

CQuest::CQuest(const ST_QUEST_INFO& info)
    : CUpdateObject(info.m_sName), m_pTable(info.m_pTable.Get()), m_pCheckFinish(info.m_pCheckFinish.Get()) {
  if (!m_pTable || !m_pCheckFinish) {
    THROW_GAME_EXCEPTION("Квест [" + info.m_sName + "] без таблицы или CheckFinish");
  }
}

CQuest::~CQuest() noexcept(false) {
  m_pCheckFinish.Release();
  m_pTable.Release();
}

void CQuest::FixedUpdate() {
  if (m_bFinished) return;
  {
    // CheckFinish may return values; they are not wanted and must not pile up on the stack.
    lua::CLuaStackGuard guard(lua::g_pLuaState);
    m_pCheckFinish->CallWithSelf();
  }
  m_bFinished = m_pTable->GetBool("finish");
}
