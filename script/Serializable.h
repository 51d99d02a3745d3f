#pragma once
// An object whose state goes into saved games: it writes itself into the saved-game table
// and reads itself back from it. Making one registers it with the Serializator instance,
// which visits the registered objects in that order; destroying it takes it out again.
// Without a Serializator (tools, tests) the object simply stays unregistered.
//
// A saved game is checked whole before any of it is applied: every object's Check sees the
// table first and throws, as its Load would, when it cannot take it; Load then applies it.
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
  // Throws when Load would refuse the table; changes nothing. Objects whose Load takes any
  // table keep this one.
  virtual void Check(nScript::Table& /*source*/) {}
};
