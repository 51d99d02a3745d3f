#pragma once
// The editor's names for new entries of the scripts' tables ("Town2", "House11", ...).
#include <string>

#include "script/Table.h"

namespace nEditor {

// How many names are tried before the editor gives up.
constexpr unsigned MAX_FREE_NAME_TRIES = 100000;

// The first name the table does not hold: the prefix itself when bareFirst is set, then
// prefix + "1", prefix + "2", ... The lookups are raw, so a metatable that answers every
// key (or raises an error) does not stop the search. After MAX_FREE_NAME_TRIES names the
// search ends with a line through the output hook and an empty name: nothing is placed.
std::string FreeName(const nScript::Table& table, const std::string& prefix, bool bareFirst);

}  // namespace nEditor
