// Script interpreter throughput: recursion, arithmetic loops, table traffic, method calls on class
// instances and string building.
#include <benchmark/benchmark.h>

#include <cstring>

#include "librariesandsdks/squirrel/squirrel.h"

namespace {

const char* kScripts = R"(
function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2) }
function loops() {
  local acc = 0
  for (local i = 0; i < 1000; i++)
    for (local j = 0; j < 1000; j++)
      acc = (acc + i * j) ^ (j - i)
  return acc
}
function floatloops() {
  local acc = 0.0
  for (local i = 0; i < 1000; i++)
    for (local j = 0; j < 1000; j++)
      acc = acc * 0.5 + j * 0.25 - i
  return acc.tointeger()
}
function tables() {
  local t = {}
  for (local i = 0; i < 100000; i++) t[i] <- i * 2
  local sum = 0
  for (local i = 0; i < 100000; i++) sum += t[i]
  return sum
}
function stringtables() {
  local t = {}
  for (local i = 0; i < 100000; i++) t["k" + i] <- i
  local sum = 0
  for (local i = 0; i < 100000; i++) sum += t["k" + i]
  return sum
}
class Acc {
  total = 0
  function add(x) { total += x; return this }
}
function methods() {
  local a = Acc()
  for (local i = 0; i < 1000000; i++) a.add(1)
  return a.total
}
function strings() {
  local s = ""
  for (local i = 0; i < 10000; i++) s += "ab"
  return s.len()
}
)";

class Script {
 public:
  Script() {
    v_ = sq_open(1024);
    sq_compilebuffer(v_, kScripts, (SQInteger)strlen(kScripts), "bench.nut", SQFalse);
    sq_pushroottable(v_);
    sq_call(v_, 1, SQFalse, SQFalse);
    sq_pop(v_, 1);
  }
  ~Script() { sq_close(v_); }
  // kept out of line so a profiler can count one call of a script by itself
  [[gnu::noinline]] SQInteger Call(const char* name, SQInteger arg, bool hasarg) {
    sq_pushroottable(v_);
    sq_pushstring(v_, name, -1);
    sq_get(v_, -2);
    sq_pushroottable(v_);
    if (hasarg) sq_pushinteger(v_, arg);
    SQInteger r = 0;
    if (SQ_SUCCEEDED(sq_call(v_, hasarg ? 2 : 1, SQTrue, SQFalse))) {
      sq_getinteger(v_, -1, &r);
      sq_pop(v_, 1);
    }
    sq_pop(v_, 2);
    return r;
  }

 private:
  HSQUIRRELVM v_;
};

void BM_SquirrelFib27(benchmark::State& state) {
  Script s;
  for (auto _ : state) benchmark::DoNotOptimize(s.Call("fib", 27, true));
}
BENCHMARK(BM_SquirrelFib27)->Unit(benchmark::kMillisecond);

void BM_SquirrelNestedLoops(benchmark::State& state) {
  Script s;
  for (auto _ : state) benchmark::DoNotOptimize(s.Call("loops", 0, false));
}
BENCHMARK(BM_SquirrelNestedLoops)->Unit(benchmark::kMillisecond);

// Float and mixed integer/float arithmetic in the same loop shape.
void BM_SquirrelFloatLoops(benchmark::State& state) {
  Script s;
  for (auto _ : state) benchmark::DoNotOptimize(s.Call("floatloops", 0, false));
}
BENCHMARK(BM_SquirrelFloatLoops)->Unit(benchmark::kMillisecond);

void BM_SquirrelTableInsertLookup(benchmark::State& state) {
  Script s;
  for (auto _ : state) benchmark::DoNotOptimize(s.Call("tables", 0, false));
}
BENCHMARK(BM_SquirrelTableInsertLookup)->Unit(benchmark::kMillisecond);

// The same traffic with string keys built at run time: every key is a new string to intern.
void BM_SquirrelStringKeyTable(benchmark::State& state) {
  Script s;
  for (auto _ : state) benchmark::DoNotOptimize(s.Call("stringtables", 0, false));
}
BENCHMARK(BM_SquirrelStringKeyTable)->Unit(benchmark::kMillisecond);

void BM_SquirrelMethodCalls(benchmark::State& state) {
  Script s;
  for (auto _ : state) benchmark::DoNotOptimize(s.Call("methods", 0, false));
}
BENCHMARK(BM_SquirrelMethodCalls)->Unit(benchmark::kMillisecond);

void BM_SquirrelStringConcat(benchmark::State& state) {
  Script s;
  for (auto _ : state) benchmark::DoNotOptimize(s.Call("strings", 0, false));
}
BENCHMARK(BM_SquirrelStringConcat)->Unit(benchmark::kMillisecond);

// What the battle does many times a frame: look a script function up by name and call it.
void BM_SquirrelCallByNameFromHost(benchmark::State& state) {
  Script s;
  SQInteger i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(s.Call("fib", (i++ & 1), true));
}
BENCHMARK(BM_SquirrelCallByNameFromHost)->Unit(benchmark::kNanosecond);

}  // namespace
