/*
 * Reads a Lua number as a double and tests it again once narrowed, so a finite 1e39, too large for
 * a float, is refused as well.
 */
#include "world/FiniteArgument.h"

#include <cmath>
#include <string>

#include "core/GameException.h"

float FiniteArgument(const nScript::TableGet& args, int i, const char* method) {
  const int index = args.ReadIndex(i);
  const double value = index != 0 ? lua_tonumber(nScript::g_pLuaState, index) : 0.0;
  if (!std::isfinite(value) || !std::isfinite(static_cast<float>(value)))
    THROW_GAME_EXCEPTION(std::string(method) + " - argument " + std::to_string(i) + " is not a finite number");
  return static_cast<float>(value);
}
