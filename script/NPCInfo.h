#pragma once
// The animation set of an NPC, from its entry in the table NPC:
//   NPC.<name> = { ViewDistance = n, Animation = { Action = {...}, Talk = {...},
//                                                 MoveWorld = {...} } }
// where each list holds entries {mesh, first, loop start, loop end, last, weight}.
#include <string>
#include <vector>

#include "core/RefPtr.h"
#include "script/LOTable.h"
#include "script/LuaArrayRecords.h"

struct ST_NPC_INFO {
  static constexpr int ACTION_SLOTS = 100;

  // Reads the record from m_pTable, which the owner has set. Actions fill the action slots
  // by weight (entry [6], truncated toward zero): weights 2, 0, 3 give the slots 0, 0, 2, 2,
  // 2; slots past the filled ones stay 0. Weights adding up to more than ACTION_SLOTS throw
  // CGameException naming the NPC's Action list; wrong types throw the value layer's error.
  void Read();

  std::string m_sName;  // the NPC's key in NPC
  float m_fViewDistance = 0.0f;
  std::vector<ST_NAME_INT4> m_Actions;
  int m_nActionSlots[ACTION_SLOTS] = {};  // slot k: the index of the action drawn with k
  std::vector<ST_NAME_INT4> m_TalkAnims;
  std::vector<ST_NAME_INT4> m_MoveWorldAnims;
  CRefPtr<lua::CLOTable> m_pTable;
};
