#pragma once
// Small records read from a Lua array: a name at [1] and integers after it (numbers
// truncated toward zero). Each reads either through a table handle or through the older
// value layer (number keys 1.0, 2.0 ...).
#include <string>

namespace nScript {
class Table;
}
namespace lua {
class CLOTable;
}

// An animation's frame range: {name, first, last}.
struct ST_ANIM_RANGE {
  std::string m_sName;
  int m_nFirst = 0;
  int m_nLast = 0;

  void Read(const nScript::Table& t);
  void Read(const lua::CLOTable& t);
};

// {name, three ints}.
struct ST_NAME_INT3 {
  std::string m_sName;
  int m_nValues[3] = {};

  void Read(const nScript::Table& t);
  void Read(const lua::CLOTable& t);
};

// {name, four ints}.
struct ST_NAME_INT4 {
  std::string m_sName;
  int m_nValues[4] = {};

  void Read(const nScript::Table& t);
  void Read(const lua::CLOTable& t);
};
