#pragma once
// Reading the arguments that scripts give to the element constructors and methods: which
// ones are present, numbers and strings with their defaults, and the click listener that
// several constructors take as an optional (table, function) pair.
#include <string>

#include "script/Function.h"
#include "script/Table.h"
#include "script/TableGet.h"
#include "script/VM.h"

namespace nGUI {

class iGUIElement;

// Whether argument i was given and is not nil.
bool HasArg(const nScript::TableGet& args, int i);
// Whether argument i is of that Lua type.
bool IsArgOf(const nScript::TableGet& args, int i, int type);
// Argument i as a number; missing or nil gives the default, anything else not a number
// throws CGameException naming the call and the argument.
float NumberArg(const nScript::TableGet& args, int i, float byDefault);
// Argument i as a number; it must be there.
float RequireNumber(const nScript::TableGet& args, int i);
// Argument i as a string; it must be there (numbers are taken as text).
std::string RequireString(const nScript::TableGet& args, int i);
// Argument i as a string, the default when missing or nil.
std::string StringArg(const nScript::TableGet& args, int i, const char* byDefault);
// Fields of a description table that may be empty or lack them: a table field (empty when
// missing or not a table), a number (0 when missing) and a string (empty when not a string).
nScript::Table TableField(const nScript::Table& table, const char* key);
float NumberField(const nScript::Table& table, const char* key);
std::string StringField(const nScript::Table& table, const char* key);

// The optional click listener of a constructor: with a table at tableArg, the function at
// functionArg is called as function(table, element); without it, a function alone at
// functionArg is called as function(element); without either nothing is added.
void AddClickFromArgs(iGUIElement& element, const nScript::TableGet& args, int tableArg, int functionArg);

}  // namespace nGUI
