#include "world/LuaTrigger.h"

#include "core/GameException.h"
#include "script/LuaClassBase.h"

const ST_LUA_METHOD<LuaTrigger>* LuaTrigger::LuaMethods() {
  static const ST_LUA_METHOD<LuaTrigger> methods[] = {{nullptr, nullptr}};
  return methods;
}

namespace {

// The window, once argument 1 is known to be a function. A refusal unwinds the base, which
// takes the half-made trigger out of its list again.
const nScript::TableGet& CheckFunctionArgument(const nScript::TableGet& args) {
  const int index = args.StackIndex(1);
  if (index == 0 || !lua_isfunction(nScript::g_pLuaState, index))
    THROW_GAME_EXCEPTION("LuaTrigger:new - argument 1 is not a function");
  return args;
}

}  // namespace

LuaTrigger::LuaTrigger(nScript::TableGet& args)
    : iTrigger(), m_Function(CheckFunctionArgument(args).GetFunction(1)) {}

LuaTrigger::~LuaTrigger() noexcept(false) = default;

void LuaTrigger::Update(float /*elapsedMs*/) {
  // The function may delete this trigger (a script's delete, or the program deleting the
  // list's objects). The call scope defers a script's delete until the call is over; the
  // slot and generation tell whether the object still exists afterwards.
  const std::uint32_t slot = m_nScriptSlot;
  const std::uint32_t generation = m_nScriptGeneration;
  bool done = false;
  CLuaClassBase::CallScope call(this);
  try {
    const nScript::TableGet results = m_Function.Call(1);
    done = results[1];
  } catch (...) {
    call.End();
    throw;
  }
  if (!nScript::iScriptable::Exists(this, slot, generation)) return;
  const bool deletedByScript = m_bDeletePending;
  call.End();  // carries out a script's delete
  if (deletedByScript) return;
  if (done) delete this;
}

void RegisterLuaTriggerClass() { CLuaClass<LuaTrigger>::Register("LuaTrigger"); }
