#include "script/TableSort.h"

#include "script/LibraryFunctions.h"
#include "script/LuaGate.h"
#include "script/ScriptLimits.h"

namespace nScript {

namespace {

// Comparisons between two looks at the time budget: a few milliseconds of numbers.
constexpr unsigned TIME_CHECK_COMPARISONS = 4096;

// One sort of the table at stack index 1, with the order function (or nil) at index 2.
class CSort {
 public:
  explicit CSort(lua_State* L) : m_L(L), m_bOrderFunction(!lua_isnil(L, 2)) {}

  // Sorts the elements lo..hi: median of three, partition around it, the smaller part
  // sorted by a nested call and the larger one by the loop, so the depth stays logarithmic.
  void Sort(int lo, int hi) {
    while (lo < hi) {
      Get(lo);
      Get(hi);
      if (Less(-1, -2)) {
        Swap(lo, hi);
      } else {
        lua_pop(m_L, 2);
      }
      if (hi - lo == 1) return;
      int i = (lo + hi) / 2;
      Get(i);
      Get(lo);
      if (Less(-2, -1)) {
        Swap(i, lo);
      } else {
        lua_pop(m_L, 1);
        Get(hi);
        if (Less(-1, -2)) {
          Swap(i, hi);
        } else {
          lua_pop(m_L, 2);
        }
      }
      if (hi - lo == 2) return;
      // The pivot (the middle of the three) goes to hi - 1; a copy stays on the stack.
      Get(i);
      lua_pushvalue(m_L, -1);
      Get(hi - 1);
      Swap(i, hi - 1);
      i = lo;
      int j = hi - 1;
      for (;;) {
        // Up until an element not below the pivot, down until one not above it.
        while (Get(++i), Less(-1, -2)) {
          if (i > hi) BadOrder();
          lua_pop(m_L, 1);
        }
        while (Get(--j), Less(-3, -1)) {
          if (j < lo) BadOrder();
          lua_pop(m_L, 1);
        }
        if (j < i) {
          lua_pop(m_L, 3);
          break;
        }
        Swap(i, j);
      }
      Get(hi - 1);
      Get(i);
      Swap(hi - 1, i);
      // lo..i-1 <= pivot at i <= i+1..hi.
      int smallLo = 0;
      int smallHi = 0;
      if (i - lo < hi - i) {
        smallLo = lo;
        smallHi = i - 1;
        lo = i + 1;
      } else {
        smallLo = i + 1;
        smallHi = hi;
        hi = i - 1;
      }
      Sort(smallLo, smallHi);
    }
  }

 private:
  void Get(int index) { lua_rawgeti(m_L, 1, index); }
  // Stores the two values on top at a (the top one) and b, and pops them.
  void Swap(int a, int b) {
    lua_rawseti(m_L, 1, a);
    lua_rawseti(m_L, 1, b);
  }
  // Whether the value at a sorts before the one at b (stack indices relative to the top).
  bool Less(int a, int b) {
    if (++m_uComparisons % TIME_CHECK_COMPARISONS == 0) CheckScriptTime(m_L);
    if (!m_bOrderFunction) return CLuaGate::LessThan(m_L, a, b) != 0;
    lua_pushvalue(m_L, 2);
    lua_pushvalue(m_L, a - 1);
    lua_pushvalue(m_L, b - 2);
    CLuaGate::Call(m_L, 2, 1);
    const bool less = lua_toboolean(m_L, -1) != 0;
    lua_pop(m_L, 1);
    return less;
  }
  void BadOrder() { luaL_error(m_L, "invalid order function for sorting"); }

  lua_State* m_L;
  bool m_bOrderFunction;
  unsigned m_uComparisons = 0;
};

// table.sort(t [, order]).
int Sort(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const int count = luaL_getn(L, 1);
  luaL_checkstack(L, 40, "");
  if (!lua_isnoneornil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_settop(L, 2);
  CSort(L).Sort(1, count);
  return 0;
}

}  // namespace

void SortTablesInTheLimits(lua_State* L) {
  ReplaceLibraryFunctions(L, "SortTablesInTheLimits", "table", {{"sort", Sort}});
}

}  // namespace nScript
