#pragma once
// The position of a town, house or scenery object of the town tables, read from {x, y, z}:
// a y that is not a number puts the object on the ground (y 0).
#include "script/CfgEntries.h"

namespace nScript {
class Table;
}

namespace Towns {

struct ST_OBJ_POS : ST_CFG_POS {
  // x = t[1], z = t[3]; y = t[2] when t[2] is a number, else y = 0 and no height (on the
  // ground). A t that holds no table throws the handle's error naming the field.
  virtual void SetFromTable(const nScript::Table& t);
};

}  // namespace Towns
