// The cost of the scripting layer's two hot paths against the bare Lua API in the same run:
// a bound method called through lua_call (BareCFunction is the same call of a plain C
// function doing the same sum), and a nested field read through the handles
// (BareNestedRead does it by hand). Each benchmark checks the sum of what it computed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>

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

// The work of CBenchUnit::Add without the binding: argument 2 in, the running sum out (the
// float widened as it is, where TableGive gives its shortest decimal).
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

// Calls function(object, 1) and gives back its one result.
double CallThrough(lua_State* L, int functionRef, int objectRef) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, functionRef);
  lua_rawgeti(L, LUA_REGISTRYINDEX, objectRef);
  lua_pushnumber(L, 1.0);
  lua_call(L, 2, 1);
  const double result = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return result;
}

// After n calls adding 1 each, the float sum is n, up to 2^24 where adding 1 stops changing it.
void CheckSum(benchmark::State& state, lua_State* L, float sum, double lastResult) {
  const float expected = static_cast<float>(std::min<std::int64_t>(state.iterations(), std::int64_t{1} << 24));
  if (sum != expected || lastResult != static_cast<double>(expected) || lua_gettop(L) != 0) {
    const std::string error = "the calls summed to " + std::to_string(sum) + " (last result " +
                              std::to_string(lastResult) + "), expected " + std::to_string(expected);
    state.SkipWithError(error.c_str());
  }
}

void BareCFunction(benchmark::State& state) {
  ST_BENCH_STATE s;
  g_fBareSum = 0.0f;
  double last = 0.0;
  for (auto _ : state) last = CallThrough(s.vm.m_pState, s.bareRef, s.objectRef);
  CheckSum(state, s.vm.m_pState, g_fBareSum, last);
}
BENCHMARK(BareCFunction);

void BoundMethod(benchmark::State& state) {
  ST_BENCH_STATE s;
  double last = 0.0;
  for (auto _ : state) last = CallThrough(s.vm.m_pState, s.methodRef, s.objectRef);
  CheckSum(state, s.vm.m_pState, s.unit.m_fSum, last);
}
BENCHMARK(BoundMethod);

// Every read gives 1.5: the sum of n reads is 1.5 n, exact in a double.
void CheckReads(benchmark::State& state, double sum) {
  const double expected = 1.5 * static_cast<double>(state.iterations());
  if (sum != expected) {
    const std::string error = "the reads summed to " + std::to_string(sum) + ", expected " + std::to_string(expected);
    state.SkipWithError(error.c_str());
  }
}

void BareNestedRead(benchmark::State& state) {
  ST_BENCH_STATE s;
  lua_State* L = s.vm.m_pState;
  lua_getglobal(L, "Root");
  const int rootRef = luaL_ref(L, LUA_REGISTRYINDEX);
  double sum = 0.0;
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, rootRef);
    lua_pushstring(L, "a");
    lua_rawget(L, -2);
    lua_pushstring(L, "b");
    lua_rawget(L, -2);
    lua_pushstring(L, "c");
    lua_rawget(L, -2);
    sum += static_cast<float>(lua_tonumber(L, -1));
    lua_settop(L, 0);
  }
  benchmark::DoNotOptimize(sum);
  CheckReads(state, sum);
}
BENCHMARK(BareNestedRead);

void HandleNestedRead(benchmark::State& state) {
  ST_BENCH_STATE s;
  const nScript::Table root("Root");
  double sum = 0.0;
  for (auto _ : state) {
    const nScript::Table b = root["a"]["b"];
    sum += b.GetNumber("c");
  }
  benchmark::DoNotOptimize(sum);
  CheckReads(state, sum);
}
BENCHMARK(HandleNestedRead);

}  // namespace
