#pragma once
// One variable of an object that goes into saved games: it writes itself into the object's
// saved table under its key and reads itself back from it.
#include "core/Object.h"

namespace nScript {
class Table;
}

namespace VariableSaveator {

class _iSaveLoad : public Object {
 public:
  virtual void Save(nScript::Table& target) = 0;
  virtual void Load(nScript::Table& source) = 0;
};

}  // namespace VariableSaveator
