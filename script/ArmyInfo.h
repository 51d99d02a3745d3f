#pragma once
// An army of the table Army: its troops and its Lua table. The position part is not read
// from the table (the world map places armies itself).
#include <vector>

#include "core/RefPtr.h"
#include "script/CfgEntries.h"
#include "script/LOTable.h"
#include "script/TroopInfo.h"

struct ST_ARMY_INFO : ST_CFG_POS {
  using ST_CFG_POS::Read;
  ST_ARMY_INFO() = default;
  ST_ARMY_INFO(const ST_ARMY_INFO&) = default;
  ST_ARMY_INFO(ST_ARMY_INFO&&) = default;
  ST_ARMY_INFO& operator=(const ST_ARMY_INFO&) = default;
  ST_ARMY_INFO& operator=(ST_ARMY_INFO&&) = default;
  // Stricter than the position's: releasing the table does not throw (the handle is deleted
  // only once nothing counts it).
  ~ST_ARMY_INFO() noexcept override = default;

  // Keeps a counted reference to the table and appends a troop for each table value of its
  // field "troops" (which must be a table: the value layer's error otherwise). The table
  // may be the moving child of a walk: the record keeps a copy of it.
  void Read(lua::CLOTable* t);

  std::vector<ST_TROOP_INFO> m_Troops;
  CRefPtr<lua::CLOTable> m_pTable;
};
