#pragma once
// An object whose state goes into saved games: it writes itself into the saved-game table
// and reads itself back from it. Making one registers it with the Serializator instance,
// which visits the registered objects in that order; destroying it takes it out again.
// Without a Serializator (tools, tests) the object simply stays unregistered.
#include "core/Object.h"

namespace nScript {
class Table;
}

class Serializable : public Object {
 public:
  Serializable();
  ~Serializable() noexcept(false) override;

  virtual void Save(nScript::Table& target) = 0;
  virtual void Load(nScript::Table& source) = 0;
};
