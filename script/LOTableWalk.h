#pragma once
// Helpers of the data readers over the value layer: the walk over the table values of a
// table, the text of a table's own key, and the table of globals.
#include <string>

#include <lua.hpp>

#include "core/RefPtr.h"
#include "script/LOTable.h"

namespace lua {

// Calls f(child) for each field of the table whose value is a table, in Lua's traversal
// order (the sibling walk: GetFirstChild, then NextSibling while the child is a table).
// Values that are not tables are passed over; a table without any table value, or one
// without a parent (the walk needs one), gives no calls. The child is one object that moves
// along the walk: f takes a copy (CLOTable's copy constructor) of what it wants to keep.
template <class F>
void ForEachTableValue(CLOTable& table, F&& f) {
  const CRefPtr<CLOTable> child = table.GetFirstChild();
  for (; child && child->m_nType == LUA_TTABLE; child->NextSibling()) f(*child);
}

// The table's own key as text: a string key as it is, a number key as Lua's tostring
// writes it (1 for the key 1, 2.5 for 2.5), the name of a root or free table.
std::string KeyText(const CLOTable& table);

// The root table object; CGameException when the value layer (lua::CLua) is not made.
CLOTable& GlobalTable();

}  // namespace lua
