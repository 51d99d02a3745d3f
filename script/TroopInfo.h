#pragma once
// One troop of an army: which creature and how many of them.
#include <string>

namespace lua {
class CLOTable;
}

struct ST_TROOP_INFO {
  std::string m_sCreature;
  int m_nQn = 0;  // the number of creatures

  // creature = the string field "creature", qn = the number field "qn" truncated toward zero
  // (NaN gives 0, values beyond the int range its nearer end); a field of another type
  // throws the value layer's error naming the field's path.
  void Read(lua::CLOTable* t);
};
