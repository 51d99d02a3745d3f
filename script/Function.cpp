#include "script/Function.h"

#include "core/GameException.h"
#include "script/LuaGate.h"
#include "script/LuaGuard.h"
#include "script/TableGive.h"
#include "script/VM.h"
#include "script/ScriptLimits.h"

namespace nScript {

Function::Function(const char* name) {
  lua_State* L = g_pLuaState;
  CLuaGate::GetGlobal(L, name);
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    THROW_GAME_EXCEPTION(std::string(".") + name + " - не Lua-функция.");
  }
  m_nRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

Function::Function(int stackIndex) : m_nRef(MakeRef(g_pLuaState, stackIndex)) {}

Function::Function(int stackIndex, const Table& self) : m_self(self), m_nRef(MakeRef(g_pLuaState, stackIndex)) {}

Function::Function(const Function& other)
    : VMObjImpl(other), m_self(other.m_self), m_nRef(CopyRef(g_pLuaState, other.m_nRef)) {}

Function::Function(Function&& other) noexcept
    : VMObjImpl(other), m_self(std::move(other.m_self)), m_nRef(other.m_nRef) {
  other.m_nRef = LUA_REFNIL;
}

Function& Function::operator=(Function&& other) noexcept(false) {
  if (this != &other) {
    m_self = std::move(other.m_self);
    FreeRef(g_pLuaState, m_nRef);
    m_nRef = other.m_nRef;
    other.m_nRef = LUA_REFNIL;
  }
  return *this;
}

Function& Function::operator=(const Function& other) {
  if (this == &other) return *this;
  m_self = other.m_self;
  const int ref = CopyRef(g_pLuaState, other.m_nRef);
  FreeRef(g_pLuaState, m_nRef);
  m_nRef = ref;
  return *this;
}

Function::~Function() noexcept(false) { FreeRef(g_pLuaState, m_nRef); }

void Function::PushValue() const { lua_rawgeti(g_pLuaState, LUA_REGISTRYINDEX, m_nRef); }

TableGet Function::Invoke(int nArgs, bool withSelf, int nResults) const {
  lua_State* L = g_pLuaState;
  const int before = lua_gettop(L) - nArgs;
  PushValue();
  lua_insert(L, -(nArgs + 1));
  if (withSelf && IsBound()) {
    m_self.PushValue();
    lua_insert(L, -(nArgs + 1));
    ++nArgs;
  }
  const nScript::CScriptCall scriptCall;
  CLuaGate::Call(L, nArgs, nResults);
  return TableGet("ret", lua_gettop(L) - before, true);
}

TableGet Function::Call(int nResults) const { return Invoke(0, true, nResults); }

TableGet Function::CallWith(const TableGive& args, int nResults) const { return Invoke(args.m_nCount, true, nResults); }

TableGet Function::CallUnbound(int nResults) const { return Invoke(0, false, nResults); }

TableGet Function::CallUnboundWith(const TableGive& args, int nResults) const {
  return Invoke(args.m_nCount, false, nResults);
}

TableGet Function::ProtectedCall(int nArgs, int nResults) const {
  lua_State* L = g_pLuaState;
  const int functionIndex = lua_gettop(L) - nArgs;
  int handlerIndex = 0;
  VM* vm = VM::Instance();
  if (vm != nullptr && vm->m_pErrorHandler) {
    vm->m_pErrorHandler->PushValue();
    lua_insert(L, functionIndex);
    handlerIndex = functionIndex;
  }
  const int status = CLuaGuard::ProtectedCall(L, nArgs, nResults, handlerIndex);
  if (handlerIndex != 0) lua_remove(L, handlerIndex);
  if (status == 0) return TableGet("ret", lua_gettop(L) - functionIndex + 1, true);

  const char* text = lua_tostring(L, -1);
  const std::string error = text != nullptr ? text : "??";
  lua_pop(L, 1);
  std::string name;
  {
    const Table utils("utils");
    TableGive args;
    args << *this;
    name = utils.GetFunction("GetFunctionName").CallUnboundWith(args, 1).GetString(1, "");
  }
  THROW_GAME_EXCEPTION("Ошибка при вызове функции - " + name + "\n" + error);
}

void Function::FindObjectAndClear() {
  {
    const Table utils("utils");
    TableGive args;
    args << *this;
    utils.GetFunction("FindObjectAndClear").CallUnboundWith(args, 0);
  }
  FreeRef(g_pLuaState, m_nRef);
  m_nRef = LUA_REFNIL;
  m_self = Table();
}

bool Function::operator==(const Function& other) const {
  lua_State* L = g_pLuaState;
  PushValue();
  other.PushValue();
  const bool equal = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return equal;
}

TableGet CallFunction(int nArgs, int nResults) {
  lua_State* L = g_pLuaState;
  const int before = lua_gettop(L) - nArgs - 1;
  const nScript::CScriptCall scriptCall;
  CLuaGate::Call(L, nArgs, nResults);
  return TableGet("ret", lua_gettop(L) - before, true);
}

}  // namespace nScript
