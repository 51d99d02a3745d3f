#include "script/TroopInfo.h"

#include "core/TruncateToInt.h"
#include "script/LOTable.h"

void ST_TROOP_INFO::Read(lua::CLOTable* t) {
  m_sCreature = t->GetString("creature");
  m_nQn = TruncateToInt(t->GetNumber("qn"));
}
