// The cost of the scripting layer's two hot paths against the bare Lua API in the same run:
// a bound method called through lua_call (BareCFunction is the same call of a plain C
// function), and a nested field read through the handles (BareNestedRead does it by hand).
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include "script/LuaClass.h"
#include "script/Table.h"
#include "script/TableGive.h"
#include "script/VM.h"

namespace {

class CBenchUnit : public nScript::iScriptable {
 public:
  using LuaBase = void;
  static const ST_LUA_METHOD<CBenchUnit>* LuaMethods();

  CBenchUnit() = default;
  explicit CBenchUnit(nScript::TableGet& /*args*/) {}
  void Push() override { CLuaClass<CBenchUnit>::Push(this); }

  int Add(nScript::TableGet& args) {
    m_fSum += static_cast<float>(args[1]);
    nScript::TableGive out;
    out << m_fSum;
    return out.m_nCount;
  }

  float m_fSum = 0.0f;
};

const ST_LUA_METHOD<CBenchUnit>* CBenchUnit::LuaMethods() {
  static const ST_LUA_METHOD<CBenchUnit> methods[] = {{"Add", &CBenchUnit::Add}, {nullptr, nullptr}};
  return methods;
}

float g_fBareSum = 0.0f;

// The same work as CBenchUnit::Add without the binding: argument 2 in, one number out.
int BareAdd(lua_State* L) {
  g_fBareSum += static_cast<float>(lua_tonumber(L, 2));
  lua_pushnumber(L, g_fBareSum);
  return 1;
}

// A VM holding one bound object `unit`, the method closure and the plain C function in the
// registry, and the table Root = {a = {b = {c = 1.5}}}.
struct ST_BENCH_STATE {
  ST_BENCH_STATE() {
    CLuaClass<CBenchUnit>::Register("BenchUnit");
    lua_State* L = vm.m_pState;
    CLuaClass<CBenchUnit>::Push(&unit);
    objectRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_rawgeti(L, LUA_REGISTRYINDEX, objectRef);
    lua_getfield(L, -1, "Add");
    methodRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pop(L, 1);
    lua_pushcfunction(L, BareAdd);
    bareRef = luaL_ref(L, LUA_REGISTRYINDEX);
    vm.DoString("Root = { a = { b = { c = 1.5 } } }");
    lua_settop(L, 0);
  }

  nScript::VM vm;
  CBenchUnit unit;
  int objectRef = LUA_NOREF;
  int methodRef = LUA_NOREF;
  int bareRef = LUA_NOREF;
};

void CallThrough(lua_State* L, int functionRef, int objectRef) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, functionRef);
  lua_rawgeti(L, LUA_REGISTRYINDEX, objectRef);
  lua_pushnumber(L, 1.0);
  lua_call(L, 2, 1);
  benchmark::DoNotOptimize(lua_tonumber(L, -1));
  lua_pop(L, 1);
}

void BareCFunction(benchmark::State& state) {
  ST_BENCH_STATE s;
  for (auto _ : state) CallThrough(s.vm.m_pState, s.bareRef, s.objectRef);
}
BENCHMARK(BareCFunction);

void BoundMethod(benchmark::State& state) {
  ST_BENCH_STATE s;
  for (auto _ : state) CallThrough(s.vm.m_pState, s.methodRef, s.objectRef);
}
BENCHMARK(BoundMethod);

void BareNestedRead(benchmark::State& state) {
  ST_BENCH_STATE s;
  lua_State* L = s.vm.m_pState;
  lua_getglobal(L, "Root");
  const int rootRef = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, rootRef);
    lua_pushstring(L, "a");
    lua_rawget(L, -2);
    lua_pushstring(L, "b");
    lua_rawget(L, -2);
    lua_pushstring(L, "c");
    lua_rawget(L, -2);
    benchmark::DoNotOptimize(static_cast<float>(lua_tonumber(L, -1)));
    lua_settop(L, 0);
  }
}
BENCHMARK(BareNestedRead);

void HandleNestedRead(benchmark::State& state) {
  ST_BENCH_STATE s;
  const nScript::Table root("Root");
  for (auto _ : state) {
    const nScript::Table b = root["a"]["b"];
    benchmark::DoNotOptimize(b.GetNumber("c"));
  }
}
BENCHMARK(HandleNestedRead);

}  // namespace
