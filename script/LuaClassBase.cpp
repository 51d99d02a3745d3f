#include "script/LuaClassBase.h"

#include <cstdio>
#include <string>

#include "core/DebugStream.h"
#include "core/GameException.h"
#include "script/ConsoleOutput.h"
#include "script/LuaGate.h"
#include "script/LuaGuard.h"
#include "script/VM.h"

namespace {

// Registry[metatable] = this mark for every metatable made by a binding.
char g_BindingMark;

// The console's line for a delete of an object that no script created.
std::string RefusedDeleteText(const char* className, const void* object) {
  char pointer[32];
  std::snprintf(pointer, sizeof pointer, "%p", object);
  return std::string("delete: ") + (className != nullptr ? className : "?") + " (" + pointer +
         ") was not created by a script and is not deleted\n";
}

}  // namespace

void CLuaClassBase::PushObject(lua_State* L, nScript::iScriptable* object, const void* metatableKey,
                               const char* className) {
  PushMetatable(L, metatableKey);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    THROW_GAME_EXCEPTION(std::string("Класс ") + (className != nullptr ? className : "?") +
                         " не зарегистрирован в Lua");
  }
  auto* block = static_cast<ST_LUA_OBJECT*>(lua_newuserdata(L, sizeof(ST_LUA_OBJECT)));
  block->object = object;
  block->slot = object != nullptr ? object->m_nScriptSlot : 0;
  block->generation = object != nullptr ? object->m_nScriptGeneration : 0;
  block->classKey = metatableKey;
  block->retargeted = false;
  lua_insert(L, -2);
  lua_setmetatable(L, -2);
}

void CLuaClassBase::StoreMetatable(lua_State* L, const void* metatableKey) {
  // getmetatable gives scripts false, not the table: a script that changed __gc or __index
  // would run its own code where the program expects its own (a finaliser runs unhooked).
  lua_pushboolean(L, 0);
  nScript::CLuaGate::SetField(L, -2, "__metatable");
  lua_pushvalue(L, -1);
  lua_pushlightuserdata(L, &g_BindingMark);
  lua_rawset(L, LUA_REGISTRYINDEX);
  lua_pushlightuserdata(L, const_cast<void*>(metatableKey));
  lua_insert(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

void CLuaClassBase::PushMetatable(lua_State* L, const void* metatableKey) {
  lua_pushlightuserdata(L, const_cast<void*>(metatableKey));
  lua_rawget(L, LUA_REGISTRYINDEX);
}

ST_LUA_OBJECT* CLuaClassBase::ToObject(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return nullptr;
  lua_rawget(L, LUA_REGISTRYINDEX);
  const bool ours = lua_touserdata(L, -1) == &g_BindingMark;
  lua_pop(L, 1);
  // A script can give any userdata a binding's metatable (debug.setmetatable): the size
  // tells a block from a smaller userdata.
  if (!ours || lua_objlen(L, index) != sizeof(ST_LUA_OBJECT)) return nullptr;
  return static_cast<ST_LUA_OBJECT*>(lua_touserdata(L, index));
}

namespace {

// debug.setmetatable(value, metatable): marks a block, then calls the library's own
// (upvalue 1) with every argument and returns what it returns.
int SetMetatable(lua_State* L) {
  if (ST_LUA_OBJECT* block = CLuaClassBase::ToObject(L, 1)) block->retargeted = true;
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  nScript::CLuaGate::Call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

}  // namespace

void CLuaClassBase::WatchMetatables(lua_State* L) {
  nScript::CLuaGate::GetGlobal(L, "debug");
  if (lua_istable(L, -1)) {
    nScript::CLuaGate::GetField(L, -1, "setmetatable");
    lua_pushcclosure(L, CLuaGuard::Call<SetMetatable>, 1);
    nScript::CLuaGate::SetField(L, -2, "setmetatable");
  }
  lua_pop(L, 1);
}

int CLuaClassBase::Delete(lua_State* L) {
  ST_LUA_OBJECT* block = ToObject(L, 1);
  if (block == nullptr) ThrowBadSelf("", "delete");
  nScript::iScriptable* object = LiveObject(block);
  if (object == nullptr) {
    block->object = nullptr;
    return 0;
  }
  if (!object->m_bScriptOwned) {
    const char* className = lua_tostring(L, lua_upvalueindex(1));
    const std::string text = RefusedDeleteText(className, object);
    g_pfnConsoleOutput(text.c_str());
    g_DebugStream << text;
    return 0;
  }
  block->object = nullptr;
  if (object->m_nScriptCalls > 0) {
    object->m_bDeletePending = true;
    return 0;
  }
  delete object;
  return 0;
}

int CLuaClassBase::Gc(lua_State* L) {
  if (ST_LUA_OBJECT* block = ToObject(L, 1)) block->object = nullptr;
  return 0;
}

int CLuaClassBase::Equal(lua_State* L) {
  const ST_LUA_OBJECT* a = ToObject(L, 1);
  const ST_LUA_OBJECT* b = ToObject(L, 2);
  lua_pushboolean(L, a != nullptr && b != nullptr && a->object == b->object);
  return 1;
}

void CLuaClassBase::ThrowBadSelf(const char* className, const char* method) {
  THROW_GAME_EXCEPTION(std::string("В функцию [") + (className != nullptr ? className : "") + "::" +
                       (method != nullptr ? method : "") + "] передали self == 0");
}
