#include "script/LuaGate.h"

#include "script/ScriptLimits.h"

namespace nScript {

void CLuaGate::Call(lua_State* L, int nArgs, int nResults) {
  const CScriptCall call;
  lua_call(L, nArgs, nResults);
}

int CLuaGate::PCall(lua_State* L, int nArgs, int nResults, int errorHandler) {
  const CScriptCall call;
  return lua_pcall(L, nArgs, nResults, errorHandler);
}

int CLuaGate::CPCall(lua_State* L, lua_CFunction function, void* data) {
  const CScriptCall call;
  return lua_cpcall(L, function, data);
}

int CLuaGate::Resume(lua_State* L, int nArgs) {
  const CScriptCall call;
  EnterCoroutine(L);
  const int status = lua_resume(L, nArgs);
  LeaveCoroutine();
  return status;
}

void CLuaGate::GetField(lua_State* L, int index, const char* name) {
  const CScriptCall call;
  lua_getfield(L, index, name);
}

void CLuaGate::SetField(lua_State* L, int index, const char* name) {
  const CScriptCall call;
  lua_setfield(L, index, name);
}

void CLuaGate::GetTable(lua_State* L, int index) {
  const CScriptCall call;
  lua_gettable(L, index);
}

void CLuaGate::SetTable(lua_State* L, int index) {
  const CScriptCall call;
  lua_settable(L, index);
}

void CLuaGate::GetGlobal(lua_State* L, const char* name) { GetField(L, LUA_GLOBALSINDEX, name); }

void CLuaGate::SetGlobal(lua_State* L, const char* name) { SetField(L, LUA_GLOBALSINDEX, name); }

void CLuaGate::Register(lua_State* L, const char* name, lua_CFunction function) {
  lua_pushcfunction(L, function);
  SetGlobal(L, name);
}

void CLuaGate::RegisterLibrary(lua_State* L, const char* name, const luaL_Reg* functions) {
  const CScriptCall call;
  luaL_register(L, name, functions);
}

void CLuaGate::Concat(lua_State* L, int count) {
  const CScriptCall call;
  lua_concat(L, count);
}

int CLuaGate::LessThan(lua_State* L, int index1, int index2) {
  const CScriptCall call;
  return lua_lessthan(L, index1, index2);
}

int CLuaGate::Equal(lua_State* L, int index1, int index2) {
  const CScriptCall call;
  return lua_equal(L, index1, index2);
}

int CLuaGate::Collect(lua_State* L, int what, int data) {
  const CScriptCall call;
  return lua_gc(L, what, data);
}

int CLuaGate::Load(lua_State* L, lua_Reader reader, void* data, const char* chunkName) {
  const CScriptCall call;
  return lua_load(L, reader, data, chunkName);
}

int CLuaGate::LoadBuffer(lua_State* L, const char* text, std::size_t size, const char* chunkName) {
  const CScriptCall call;
  return luaL_loadbuffer(L, text, size, chunkName);
}

int CLuaGate::LoadString(lua_State* L, const char* text) {
  const CScriptCall call;
  return luaL_loadstring(L, text);
}

int CLuaGate::LoadFile(lua_State* L, const char* fileName) {
  const CScriptCall call;
  return luaL_loadfile(L, fileName);
}

}  // namespace nScript
