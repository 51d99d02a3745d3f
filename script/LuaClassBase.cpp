#include "script/LuaClassBase.h"

#include <cstdio>
#include <string>

#include "core/DebugStream.h"
#include "core/GameException.h"
#include "script/ConsoleOutput.h"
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

CLuaClassBase::StateScope::StateScope(lua_State* L) : m_pSaved(nScript::g_pLuaState) { nScript::g_pLuaState = L; }

CLuaClassBase::StateScope::~StateScope() { nScript::g_pLuaState = m_pSaved; }

void CLuaClassBase::PushObject(lua_State* L, nScript::iScriptable* object, const void* metatableKey,
                               const char* className) {
  lua_pushlightuserdata(L, const_cast<void*>(metatableKey));
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    THROW_GAME_EXCEPTION(std::string("Класс ") + (className != nullptr ? className : "?") +
                         " не зарегистрирован в Lua");
  }
  auto* block = static_cast<ST_LUA_OBJECT*>(lua_newuserdata(L, sizeof(ST_LUA_OBJECT)));
  block->object = object;
  block->serial = object != nullptr ? object->m_nScriptSerial : 0;
  lua_insert(L, -2);
  lua_setmetatable(L, -2);
}

void CLuaClassBase::StoreMetatable(lua_State* L, const void* metatableKey) {
  lua_pushvalue(L, -1);
  lua_pushlightuserdata(L, &g_BindingMark);
  lua_rawset(L, LUA_REGISTRYINDEX);
  lua_pushlightuserdata(L, const_cast<void*>(metatableKey));
  lua_insert(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

ST_LUA_OBJECT* CLuaClassBase::ToObject(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return nullptr;
  lua_rawget(L, LUA_REGISTRYINDEX);
  const bool ours = lua_touserdata(L, -1) == &g_BindingMark;
  lua_pop(L, 1);
  return ours ? static_cast<ST_LUA_OBJECT*>(lua_touserdata(L, index)) : nullptr;
}

nScript::iScriptable* CLuaClassBase::LiveObject(const ST_LUA_OBJECT* block) {
  if (block == nullptr || !nScript::iScriptable::IsAlive(block->object)) return nullptr;
  return block->object->m_nScriptSerial == block->serial ? block->object : nullptr;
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
