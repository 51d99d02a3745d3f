#pragma once
// Polls one quest of the table Quest. Quests keep their state in Lua; every fixed step this
// object lets the quest's table check itself (its CheckFinish with the table as self) and
// reads back the table's field "finish", which must be a boolean (the value layer's error
// otherwise). Once the quest is finished the checks stop for good. The quest reader that gave
// the record (it holds the table Quest that names the quest's path) must outlive the poller.
#include "core/RefPtr.h"
#include "core/UpdateObject.h"
#include "script/LOLuaFunction.h"
#include "script/LOTable.h"

struct ST_QUEST_INFO;

class CQuest : public CUpdateObject {
 public:
  // Takes references to the record's table and function (no collector). A record without
  // them throws CGameException naming the quest: there would be nothing to poll.
  explicit CQuest(const ST_QUEST_INFO& info);
  ~CQuest() noexcept(false) override;
  CQuest(const CQuest&) = delete;
  CQuest& operator=(const CQuest&) = delete;

  void FixedUpdate() override;

  bool IsFinished() const { return m_bFinished; }

 private:
  // The function names the table as its parent: the table is declared first so that it is
  // released last.
  CRefPtr<lua::CLOTable> m_pTable;
  CRefPtr<lua::CLOLuaFunction> m_pCheckFinish;
  bool m_bFinished = false;
};
