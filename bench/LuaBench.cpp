// The cost of the scripting layer's two hot paths against the bare Lua API in the same run:
// a bound method called through lua_call (BareCFunction is the same call of a plain C
// function doing the same sum), and a nested field read through the handles
// (BareNestedRead does it by hand). Each benchmark checks the sum of what it computed.
//
// The call pair is also measured side by side: BoundMethodOverBareCFunction warms both calls
// up untimed, then alternates timed blocks of bare and bound calls in one Lua state, so that
// one run gives one "ratio" (the median over the iterations of bound over bare) whatever
// the machine's load and however cold the process was. Every benchmark has a warm-up phase.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <lua.hpp>

#include "script/LuaClass.h"
#include "script/Table.h"
#include "script/TableGive.h"
#include "script/VM.h"

namespace {

// Each benchmark's untimed runs before its timed one (the first calls of a process are slower).
constexpr double WARM_UP_SECONDS = 0.2;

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
bool SumIsRight(std::int64_t calls, float sum, double lastResult) {
  const float expected = static_cast<float>(std::min<std::int64_t>(calls, std::int64_t{1} << 24));
  return sum == expected && lastResult == static_cast<double>(expected);
}

void CheckSum(benchmark::State& state, lua_State* L, float sum, double lastResult) {
  if (!SumIsRight(state.iterations(), sum, lastResult) || lua_gettop(L) != 0) {
    const std::string error = "the calls summed to " + std::to_string(sum) + " (last result " +
                              std::to_string(lastResult) + "), expected " + std::to_string(state.iterations());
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
BENCHMARK(BareCFunction)->MinWarmUpTime(WARM_UP_SECONDS);

void BoundMethod(benchmark::State& state) {
  ST_BENCH_STATE s;
  double last = 0.0;
  for (auto _ : state) last = CallThrough(s.vm.m_pState, s.methodRef, s.objectRef);
  CheckSum(state, s.vm.m_pState, s.unit.m_fSum, last);
}
BENCHMARK(BoundMethod)->MinWarmUpTime(WARM_UP_SECONDS);

// Nanoseconds of `calls` calls of the function, its last result in *last.
double TimedCalls(lua_State* L, int functionRef, int objectRef, int calls, double* last) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) *last = CallThrough(L, functionRef, objectRef);
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

void BoundMethodOverBareCFunction(benchmark::State& state) {
  constexpr int BLOCK = 1000, WARM_UP_CALLS = 200000;
  ST_BENCH_STATE s;
  lua_State* L = s.vm.m_pState;
  g_fBareSum = 0.0f;
  double bareLast = 0.0, boundLast = 0.0;
  TimedCalls(L, s.bareRef, s.objectRef, WARM_UP_CALLS, &bareLast);
  TimedCalls(L, s.methodRef, s.objectRef, WARM_UP_CALLS, &boundLast);
  double bareNs = 0.0, boundNs = 0.0;
  std::vector<double> ratios;  // of each iteration's two blocks
  for (auto _ : state) {
    const double bare = TimedCalls(L, s.bareRef, s.objectRef, BLOCK, &bareLast);
    const double bound = TimedCalls(L, s.methodRef, s.objectRef, BLOCK, &boundLast);
    bareNs += bare;
    boundNs += bound;
    ratios.push_back(bound / bare);
    state.SetIterationTime(bound / 1e9);
  }
  const std::int64_t calls = WARM_UP_CALLS + state.iterations() * BLOCK;
  if (!SumIsRight(calls, g_fBareSum, bareLast) || !SumIsRight(calls, s.unit.m_fSum, boundLast) || lua_gettop(L) != 0) {
    state.SkipWithError(("the calls summed to " + std::to_string(g_fBareSum) + " (bare) and " +
                         std::to_string(s.unit.m_fSum) + " (bound), expected " + std::to_string(calls))
                            .c_str());
    return;
  }
  const double timed = static_cast<double>(state.iterations()) * BLOCK;
  state.counters["bare_ns"] = bareNs / timed;
  state.counters["bound_ns"] = boundNs / timed;
  // The median: a block that the machine's load interrupted weighs no more than another.
  std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2), ratios.end());
  state.counters["ratio"] = ratios[ratios.size() / 2];
}
// The time of an iteration is that of a block of 1000 bound calls; "bare_ns" and "bound_ns"
// are the time of one call.
BENCHMARK(BoundMethodOverBareCFunction)->UseManualTime()->MinWarmUpTime(WARM_UP_SECONDS);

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
BENCHMARK(BareNestedRead)->MinWarmUpTime(WARM_UP_SECONDS);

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
BENCHMARK(HandleNestedRead)->MinWarmUpTime(WARM_UP_SECONDS);

}  // namespace
