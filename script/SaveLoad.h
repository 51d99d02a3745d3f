#pragma once
// A saved variable of an integer type, kept by address under a key. Save writes it as a
// number; Load reads the number back truncated to an integer. A stored value that the type
// cannot hold (missing, NaN, negative for an unsigned type, beyond its range) is refused
// with an error naming the key rather than wrapped into some other value.
#include <cmath>
#include <limits>
#include <string>

#include "core/GameException.h"
#include "script/Table.h"
#include "script/iSaveLoad.h"

namespace VariableSaveator {

template <class T>
class _SaveLoad : public _iSaveLoad {
 public:
  _SaveLoad(T* variable, const char* key) : m_pVariable(variable), m_szKey(key) {}

  void Save(nScript::Table& target) override { target.SetNumber(m_szKey, static_cast<float>(*m_pVariable)); }

  void Load(nScript::Table& source) override {
    const double value = source.GetNumber(m_szKey, std::numeric_limits<float>::quiet_NaN());
    const double truncated = std::trunc(value);
    if (!(truncated >= static_cast<double>(std::numeric_limits<T>::lowest()) &&
          truncated <= static_cast<double>(std::numeric_limits<T>::max())))
      THROW_GAME_EXCEPTION(std::string("saved value \"") + m_szKey + "\" is missing or out of range");
    *m_pVariable = static_cast<T>(truncated);
  }

 private:
  T* m_pVariable;
  const char* m_szKey;
};

}  // namespace VariableSaveator
