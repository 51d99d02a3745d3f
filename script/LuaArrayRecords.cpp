#include "script/LuaArrayRecords.h"

#include "core/TruncateToInt.h"
#include "script/LOTable.h"
#include "script/Table.h"

namespace {

// name = t[1]; ints[k] = t[2 + k].
void ReadNameInts(const nScript::Table& t, std::string& name, int* ints, int count) {
  name = t.GetString(1);
  for (int k = 0; k < count; ++k) ints[k] = TruncateToInt(t.GetNumber(2 + k));
}

void ReadNameInts(const lua::CLOTable& t, std::string& name, int* ints, int count) {
  // The value layer's getters are not const; a second handle to the same table reads it.
  lua::CLOTable table(t);
  name = table.GetString(1.0f);
  for (int k = 0; k < count; ++k) ints[k] = TruncateToInt(table.GetNumber(static_cast<float>(2 + k)));
}

}  // namespace

void ST_ANIM_RANGE::Read(const nScript::Table& t) {
  int range[2];
  ReadNameInts(t, m_sName, range, 2);
  m_nFirst = range[0];
  m_nLast = range[1];
}

void ST_ANIM_RANGE::Read(const lua::CLOTable& t) {
  int range[2];
  ReadNameInts(t, m_sName, range, 2);
  m_nFirst = range[0];
  m_nLast = range[1];
}

void ST_NAME_INT3::Read(const nScript::Table& t) { ReadNameInts(t, m_sName, m_nValues, 3); }
void ST_NAME_INT3::Read(const lua::CLOTable& t) { ReadNameInts(t, m_sName, m_nValues, 3); }
void ST_NAME_INT4::Read(const nScript::Table& t) { ReadNameInts(t, m_sName, m_nValues, 4); }
void ST_NAME_INT4::Read(const lua::CLOTable& t) { ReadNameInts(t, m_sName, m_nValues, 4); }
