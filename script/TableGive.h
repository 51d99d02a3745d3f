#pragma once
// Counts values pushed onto the Lua stack: the arguments of Function::CallWith, or the
// results that a C function or method called from Lua returns (it returns m_nCount).
#include <string>

#include "script/VMObjImpl.h"

namespace nScript {

class Table;
class Function;
class iScriptable;

class TableGive : public VMObjImpl {
 public:
  // As the double of the float's shortest decimal form (FloatToNumber): 0.1f gives 0.1.
  TableGive& operator<<(float value);
  // Numbers are double in this Lua build; the double form keeps a double literal unambiguous.
  TableGive& operator<<(double value);
  TableGive& operator<<(int value);
  TableGive& operator<<(const char* value);
  TableGive& operator<<(const std::string& value);
  TableGive& operator<<(bool value);
  // The referenced value (nil for an empty handle).
  TableGive& operator<<(const Table& value);
  // The function, never its self table.
  TableGive& operator<<(const Function& value);
  // What the object's Push pushes (nil for a null object).
  TableGive& operator<<(iScriptable* value);

  int m_nCount = 0;
};

}  // namespace nScript
