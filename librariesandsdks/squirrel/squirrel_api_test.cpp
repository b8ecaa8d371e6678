// The embedding API as the host uses it: calls by name, native closures with parameter checks,
// instances with user pointers and type tags, release hooks, references across collections, and
// error reporting with source and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "librariesandsdks/squirrel/sqobject.h"
#include "librariesandsdks/squirrel/sqopcodes.h"
#include "librariesandsdks/squirrel/sqvm.h"
#include "librariesandsdks/squirrel/squirrel.h"
#include "librariesandsdks/squirrel/testing/sqtest.h"

namespace {

std::string& g_print = sqtest::Printed();
std::vector<std::string> g_compile_errors;
std::string g_runtime_error;
std::string g_runtime_where;
int g_released = 0;
SQInteger g_released_size = -1;

void CompileError(HSQUIRRELVM, const SQChar* desc, const SQChar* source, SQInteger line, SQInteger column) {
  g_compile_errors.push_back(std::string(source) + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + desc);
}

SQInteger RuntimeError(HSQUIRRELVM v) {
  const SQChar* msg = "";
  sq_getstring(v, 2, &msg);
  g_runtime_error = msg;
  SQStackInfos si;
  if (SQ_SUCCEEDED(sq_stackinfos(v, 1, &si))) g_runtime_where = std::string(si.funcname) + "@" + si.source + ":" + std::to_string(si.line);
  return 0;
}

SQInteger Hook(SQUserPointer p, SQInteger size) {
  ++g_released;
  g_released_size = size;
  return 1;
}

class Vm : public testing::Test {
 protected:
  HSQUIRRELVM v = nullptr;
  void SetUp() override {
    v = sq_open(1024);
    sq_setprintfunc(v, sqtest::CapturePrint);
    sq_setcompilererrorhandler(v, CompileError);
    sq_newclosure(v, RuntimeError, 0);
    sq_seterrorhandler(v);
    g_print.clear();
    g_compile_errors.clear();
    g_runtime_error.clear();
    g_runtime_where.clear();
    g_released = 0;
    g_released_size = -1;
  }
  void TearDown() override {
    if (v) sq_close(v);
  }
  bool Run(const std::string& src, const char* name = "test.nut") {
    if (SQ_FAILED(sq_compilebuffer(v, src.data(), (SQInteger)src.size(), name, SQTrue))) return false;
    sq_pushroottable(v);
    bool ok = SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue));
    sq_pop(v, 1);
    return ok;
  }
  // Calls root function `name` with integer arguments; returns its integer result.
  SQRESULT CallByName(const char* name, std::vector<SQInteger> args, SQInteger* out) {
    SQInteger top = sq_gettop(v);
    sq_pushroottable(v);
    sq_pushstring(v, name, -1);
    if (SQ_FAILED(sq_get(v, -2))) {
      sq_settop(v, top);
      return SQ_ERROR;
    }
    sq_pushroottable(v);
    for (SQInteger a : args) sq_pushinteger(v, a);
    SQRESULT r = sq_call(v, (SQInteger)args.size() + 1, SQTrue, SQTrue);
    if (SQ_SUCCEEDED(r)) sq_getinteger(v, -1, out);
    sq_settop(v, top);
    return r;
  }
  void Register(const char* name, SQFUNCTION f, SQInteger nparams, const char* mask) {
    sq_pushroottable(v);
    sq_pushstring(v, name, -1);
    sq_newclosure(v, f, 0);
    sq_setparamscheck(v, nparams, mask);
    sq_setnativeclosurename(v, -1, name);
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
  }
};

TEST_F(Vm, CallsScriptFunctionsByNameAndReadsResults) {
  ASSERT_TRUE(Run("function mul(a, b) { return a * b }\nfunction wrap(a) { return a + 2147483647 }"));
  SQInteger r = 0;
  ASSERT_TRUE(SQ_SUCCEEDED(CallByName("mul", {6, 7}, &r)));
  EXPECT_EQ(42, r);
  ASSERT_TRUE(SQ_SUCCEEDED(CallByName("wrap", {1}, &r)));
  EXPECT_EQ(INT32_MIN, r);
  EXPECT_TRUE(SQ_FAILED(CallByName("missing", {}, &r)));
  EXPECT_TRUE(SQ_FAILED(CallByName("mul", {1}, &r)));
  sq_getlasterror(v);
  const SQChar* msg = nullptr;
  ASSERT_TRUE(SQ_SUCCEEDED(sq_getstring(v, -1, &msg)));
  EXPECT_STREQ("wrong number of parameters", msg);
  sq_pop(v, 1);
  EXPECT_EQ(0, sq_gettop(v));
  // the VM stays usable after errors
  ASSERT_TRUE(SQ_SUCCEEDED(CallByName("mul", {2, 3}, &r)));
  EXPECT_EQ(6, r);
}

SQInteger NativeSum(HSQUIRRELVM v) {
  SQInteger n = sq_gettop(v), total = 0;
  for (SQInteger i = 2; i <= n; ++i) {
    SQInteger x;
    sq_getinteger(v, i, &x);
    total += x;
  }
  sq_pushinteger(v, total);
  return 1;
}

SQInteger NativeConcat(HSQUIRRELVM v) {
  const SQChar *a, *b;
  sq_getstring(v, 2, &a);
  sq_getstring(v, 3, &b);
  std::string r = std::string(a) + b;
  sq_pushstring(v, r.c_str(), -1);
  return 1;
}

SQInteger NativeFail(HSQUIRRELVM v) { return sq_throwerror(v, "native failure"); }

TEST_F(Vm, NativeClosuresCheckParameterCountAndTypes) {
  Register("sum", NativeSum, -1, nullptr);
  Register("concat", NativeConcat, 3, ".ss");
  Register("fail", NativeFail, 0, nullptr);
  ASSERT_TRUE(Run(R"(
print(sum() + " " + sum(1, 2, 3) + " " + concat("ab", "cd") + "\n")
try { concat("a") } catch (e) { print(e + "\n") }
try { concat("a", 5) } catch (e) { print(e + "\n") }
try { fail() } catch (e) { print(e + "\n") }
)"));
  EXPECT_EQ(
      "0 6 abcd\nwrong number of parameters\n"
      "parameter 2 has an invalid type 'integer' ; expected: 'string'\nnative failure\n",
      g_print);
  sq_pushroottable(v);
  sq_newclosure(v, NativeSum, 0);
  EXPECT_TRUE(SQ_FAILED(sq_setparamscheck(v, 2, "z")));
  sq_pop(v, 2);
}

const int kTagA = 0, kTagB = 0;

SQInteger CounterCtor(HSQUIRRELVM v) {
  SQInteger start = 0;
  sq_getinteger(v, 2, &start);
  int* p = new int((int)start);
  sq_setinstanceup(v, 1, p);
  sq_setreleasehook(v, 1, [](SQUserPointer up, SQInteger) -> SQInteger {
    delete static_cast<int*>(up);
    ++g_released;
    return 1;
  });
  return 0;
}

SQInteger CounterBump(HSQUIRRELVM v) {
  SQUserPointer up = nullptr;
  if (SQ_FAILED(sq_getinstanceup(v, 1, &up, (SQUserPointer)&kTagA))) return SQ_ERROR;
  int* p = static_cast<int*>(up);
  sq_pushinteger(v, ++*p);
  return 1;
}

TEST_F(Vm, InstancesCarryUserPointersTypeTagsAndReleaseHooks) {
  sq_pushroottable(v);
  sq_pushstring(v, "Counter", -1);
  sq_newclass(v, SQFalse);
  sq_settypetag(v, -1, (SQUserPointer)&kTagA);
  sq_pushstring(v, "constructor", -1);
  sq_newclosure(v, CounterCtor, 0);
  sq_newslot(v, -3, SQFalse);
  sq_pushstring(v, "bump", -1);
  sq_newclosure(v, CounterBump, 0);
  sq_newslot(v, -3, SQFalse);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
  ASSERT_TRUE(Run(R"(
local c = Counter(10)
c.bump(); print(c.bump() + "\n")
class Derived extends Counter { function twice() { bump(); return bump() } }
local d = Derived(0)
print(d.twice() + " " + (d instanceof Counter) + "\n")
)"));
  EXPECT_EQ("12\n2 true\n", g_print);
  EXPECT_EQ(2, g_released);  // both locals released when the main function returned

  // the type tag is checked through the class chain; a foreign tag is refused
  ASSERT_TRUE(Run("keep <- Counter(1)"));
  sq_pushroottable(v);
  sq_pushstring(v, "keep", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
  SQUserPointer up = nullptr, tag = nullptr;
  EXPECT_TRUE(SQ_SUCCEEDED(sq_getinstanceup(v, -1, &up, (SQUserPointer)&kTagA)));
  EXPECT_EQ(1, *static_cast<int*>(up));
  EXPECT_TRUE(SQ_FAILED(sq_getinstanceup(v, -1, &up, (SQUserPointer)&kTagB)));
  EXPECT_TRUE(SQ_SUCCEEDED(sq_gettypetag(v, -1, &tag)));
  EXPECT_EQ((SQUserPointer)&kTagA, tag);
  sq_pop(v, 2);
  sq_close(v);
  v = nullptr;
  EXPECT_EQ(3, g_released);  // closing the VM releases what the root table held
}

TEST_F(Vm, ReferencesSurviveCollectionsUntilReleased) {
  ASSERT_TRUE(Run("function make() { local a = {}, b = { other = a }; a.other <- b; return a }"));
  sq_pushroottable(v);
  sq_pushstring(v, "make", -1);
  sq_get(v, -2);
  sq_pushroottable(v);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQTrue)));
  HSQOBJECT cyc;
  sq_getstackobj(v, -1, &cyc);
  sq_addref(v, &cyc);
  sq_addref(v, &cyc);
  sq_pop(v, 3);
  EXPECT_EQ(0, sq_collectgarbage(v));
  EXPECT_FALSE(sq_release(v, &cyc));
  EXPECT_EQ(0, sq_collectgarbage(v));
  sq_pushobject(v, cyc);
  EXPECT_EQ(1, sq_getsize(v, -1));
  sq_pop(v, 1);
  EXPECT_TRUE(sq_release(v, &cyc));
  EXPECT_EQ(2, sq_collectgarbage(v));  // the two tables of the cycle
}

TEST_F(Vm, CollectorFreesInstanceCyclesAndRunsTheirHooks) {
  sq_pushroottable(v);
  sq_pushstring(v, "Holder", -1);
  sq_newclass(v, SQFalse);
  sq_pushstring(v, "other", -1);
  sq_pushnull(v);
  sq_newslot(v, -3, SQFalse);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
  ASSERT_TRUE(Run("function make() { local a = Holder(), b = Holder(); a.other = b; b.other = a; return a }"));
  sq_pushroottable(v);
  sq_pushstring(v, "make", -1);
  sq_get(v, -2);
  sq_pushroottable(v);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQTrue)));
  sq_setreleasehook(v, -1, Hook);
  sq_pop(v, 3);
  EXPECT_EQ(0, g_released);  // the cycle keeps both alive
  EXPECT_EQ(2, sq_collectgarbage(v));
  EXPECT_EQ(1, g_released);
  EXPECT_EQ(0, sq_collectgarbage(v));
}

TEST_F(Vm, DebugHookSeesCallsLinesAndReturns) {
  ASSERT_TRUE(Run("events <- []\nfunction hook(ev, src, line, fn) { ::events.append(ev.tochar() + line + (fn ? fn : \"?\")) }"));
  sq_pushroottable(v);
  sq_pushstring(v, "hook", -1);
  sq_get(v, -2);
  sq_setdebughook(v);
  sq_pop(v, 1);
  sq_enabledebuginfo(v, SQTrue);
  ASSERT_TRUE(Run("function f() {\n  return 1\n}\nf()", "dbg.nut"));
  sq_pushnull(v);
  sq_setdebughook(v);
  ASSERT_TRUE(Run("local s = \"\"; foreach (e in events) s += e + \" \"; print(s)"));
  EXPECT_EQ("c1main l1main l4main c1f l2f r2f r4main ", g_print);
}

// A thread takes its parent's hook when it is made: calls between script functions in it reach the
// hook too, and once the hook is cleared they run without it.
TEST_F(Vm, DebugHookFollowsIntoThreadsAndStopsWhenCleared) {
  ASSERT_TRUE(Run("calls <- \"\"\n"
                  "function hook(ev, src, line, fn) { if (ev == 'c') ::calls += (fn ? fn : \"?\") + \" \" }\n"
                  "function inner() { return 2 }\n"
                  "function outer() { return inner() + 1 }\n"
                  "setdebughook(hook)\n"
                  "local t = newthread(outer)\n"
                  "setdebughook(null)\n"
                  "local r = t.call()\n"
                  "local seen = ::calls\n"
                  "outer()\n"
                  "print(r + \": \" + seen + \"| \" + ::calls)"));
  EXPECT_EQ("3: outer inner | outer inner ", g_print);
}

// A hook set by a running script sees the plain calls that follow, at any depth, and once the
// script clears it the calls run without it.
TEST_F(Vm, DebugHookSetByARunningScriptSeesItsNextCalls) {
  ASSERT_TRUE(Run("calls <- \"\"\n"
                  "function hook(ev, src, line, fn) { if (ev == 'c') ::calls += (fn ? fn : \"?\") + \" \" }\n"
                  "function leaf() { return 1 }\n"
                  "function deep(n) { return n == 0 ? leaf() : deep(n - 1) }\n"
                  "deep(100)\n"
                  "setdebughook(hook)\n"
                  "leaf()\n"
                  "deep(1)\n"
                  "setdebughook(null)\n"
                  "deep(100)\n"
                  "print(::calls)"));
  EXPECT_EQ("leaf deep deep leaf ", g_print);
}

TEST_F(Vm, UserDataReleaseHookRunsWhenLastReferenceGoes) {
  SQUserPointer p = sq_newuserdata(v, 16);
  ASSERT_NE(nullptr, p);
  sq_setreleasehook(v, -1, Hook);
  sq_settypetag(v, -1, (SQUserPointer)&kTagA);
  SQUserPointer data = nullptr, tag = nullptr;
  ASSERT_TRUE(SQ_SUCCEEDED(sq_getuserdata(v, -1, &data, &tag)));
  EXPECT_EQ(p, data);
  EXPECT_EQ((SQUserPointer)&kTagA, tag);
  EXPECT_EQ(16, sq_getsize(v, -1));
  sq_weakref(v, -1);
  EXPECT_EQ(OT_WEAKREF, sq_gettype(v, -1));
  sq_remove(v, -2);
  EXPECT_EQ(1, g_released);
  EXPECT_EQ(16, g_released_size);
  sq_getweakrefval(v, -1);
  EXPECT_EQ(OT_NULL, sq_gettype(v, -1));
  sq_pop(v, 2);
}

TEST_F(Vm, CompileErrorsReportSourceLineAndColumn) {
  const struct {
    const char* src;
    const char* expected;
  } cases[] = {
      {"local a = 1\nlocal b = (2 +\n", "bad.nut:3:1: expression expected"},
      {"x <- \"unterminated", "bad.nut:1:19: unfinished string"},
      {"function f() {\n  break\n}", "bad.nut:2:8: 'break' has to be in a loop block"},
      {"local a = 1 local b = 2", "bad.nut:1:18: end of statement expected (; or lf)"},
      {"local s = \"a\\qb\"", "bad.nut:1:14: unrecognised escaper char"},
  };
  for (const auto& c : cases) {
    g_compile_errors.clear();
    EXPECT_TRUE(SQ_FAILED(sq_compilebuffer(v, c.src, (SQInteger)strlen(c.src), "bad.nut", SQTrue))) << c.src;
    ASSERT_EQ(1u, g_compile_errors.size()) << c.src;
    EXPECT_EQ(c.expected, g_compile_errors[0]) << c.src;
  }
  EXPECT_EQ(0, sq_gettop(v));
  EXPECT_TRUE(Run("print(\"still works\")"));
  EXPECT_EQ("still works", g_print);
}

TEST_F(Vm, RuntimeErrorsReachTheHandlerWithFunctionSourceAndLine) {
  EXPECT_FALSE(Run("function inner(t) {\n  return t.missing\n}\nfunction outer() { return inner({}) }\nouter()", "rt.nut"));
  EXPECT_EQ("the index 'missing' does not exist", g_runtime_error);
  EXPECT_EQ("inner@rt.nut:2", g_runtime_where);
  sq_getlasterror(v);
  const SQChar* msg = nullptr;
  sq_getstring(v, -1, &msg);
  EXPECT_STREQ("the index 'missing' does not exist", msg);
  sq_pop(v, 1);
  // a caught error does not reach the handler
  g_runtime_error.clear();
  EXPECT_TRUE(Run("try { throw \"x\" } catch (e) {}"));
  EXPECT_EQ("", g_runtime_error);
}

SQInteger NativeSuspend(HSQUIRRELVM v) {
  sq_pushinteger(v, 99);
  return sq_suspendvm(v);
}

TEST_F(Vm, ThreadsSuspendFromNativeAndWakeUpFromHost) {
  Register("pause", NativeSuspend, 1, nullptr);
  ASSERT_TRUE(Run("function body() { local r = pause(); return r * 2 }"));
  HSQUIRRELVM t = sq_newthread(v, 256);
  HSQOBJECT thread;
  sq_getstackobj(v, -1, &thread);
  sq_addref(v, &thread);
  sq_pop(v, 1);
  sq_pushroottable(t);
  sq_pushstring(t, "body", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(t, -2)));
  sq_pushroottable(t);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(t, 1, SQTrue, SQTrue)));
  EXPECT_EQ(SQ_VMSTATE_SUSPENDED, sq_getvmstate(t));
  SQInteger r = 0;
  sq_getinteger(t, -1, &r);
  EXPECT_EQ(99, r);
  sq_pop(t, 1);
  sq_pushinteger(t, 21);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_wakeupvm(t, SQTrue, SQTrue, SQTrue, SQFalse)));
  sq_getinteger(t, -1, &r);
  EXPECT_EQ(42, r);
  EXPECT_EQ(SQ_VMSTATE_IDLE, sq_getvmstate(t));
  EXPECT_TRUE(SQ_FAILED(sq_wakeupvm(t, SQFalse, SQFalse, SQFalse, SQFalse)));
  sq_release(v, &thread);
}

TEST_F(Vm, MalformedScriptsFailCleanly) {
  const char* cases[] = {
      "((((((((((", "}", "local", "function", "class A extends {", "a.b.c = ", "foreach(in x)", "@\"",
      "1 +* 2", "switch(x) { case }", "enum E { A = x }", "const c = {}", "try {} catch", "'ab'", "''",
      "0x", "0xFFFFFFFFF", "1.e", "local x = 079", "1e3", "return ..", "/* unterminated", "\x01", "a <- [1,2",
      "local t = { [1] 2 }", "this = 5", "delete x()", "::", "vargv", "x = y = ", "if (1) else",
  };
  for (const char* src : cases) {
    EXPECT_TRUE(SQ_FAILED(sq_compilebuffer(v, src, (SQInteger)strlen(src), "m.nut", SQFalse))) << src;
    EXPECT_EQ(0, sq_gettop(v)) << src;
  }
  std::string deep = "return " + std::string(5000, '(') + "1" + std::string(5000, ')');
  EXPECT_TRUE(SQ_FAILED(sq_compilebuffer(v, deep.data(), (SQInteger)deep.size(), "deep.nut", SQFalse)));
  // random bytes never crash the compiler
  std::mt19937 rng(1234);
  const char alphabet[] = "(){}[];.,:+-*/%<>=!&|^~?@\"'abcdefxyz0123456789 \n\tlocalfunctionclassifwhile";
  for (int i = 0; i < 2000; ++i) {
    std::string s;
    int n = rng() % 60;
    for (int k = 0; k < n; ++k) s.push_back(alphabet[rng() % (sizeof alphabet - 1)]);
    if (SQ_SUCCEEDED(sq_compilebuffer(v, s.data(), (SQInteger)s.size(), "r.nut", SQFalse))) {
      sq_pushroottable(v);
      sq_call(v, 1, SQFalse, SQFalse);
      sq_pop(v, 1);
    }
    ASSERT_EQ(0, sq_gettop(v)) << s;
  }
}

TEST_F(Vm, HostileScriptsRaiseErrorsAndLeaveTheVmUsable) {
  const char* cases[] = {
      "local a = []; a.resize(-1)",
      "delegate 5 : {}",
      "local a = {};\nlocal b = delegate a : {};\ndelegate b : a",
      "resume null",
      "foreach (k, v in null) {}",
      "class A {};\nlocal a = A(); A.y <- 2",
      "local s = \"abc\"; s[10]",
      "::print.call()",
      "array(-5)",
      "\"x\".slice(5)",
      "local x = 1; x.foo()",
      "newthread(5)",
      "local t = newthread(function() {}); t.wakeup()",
      "[2, 1].sort(function(a, b) { return suspend(1) })",
      "[1, 2].sort(function(a, b) { throw \"x\" })",
      "[3, 1, 2].sort(function(a, b) { return \"s\" })",
      "local a = [1]; a.insert(5, 1)",
      "compilestring(5)",
      "local t = {};\nt.rawget(\"x\")",
      "setroottable(5)",
      "local f = function(...) { return vargv[\"x\"] };\nf(1)",
      "local t = delegate { function _tostring() { return this + \"\" } } : {};\nthrow t + \"\"",
      "local t = delegate { function _get(k) { return this[k] } } : {};\nt.x",
      "local t = delegate { function _cmp(o) { return this < o } } : {};\nt < t",
      "local c = class { function _cmp(o) { return \"no\" } };\nc() < c()",
      "local f; f = function() { return f() };\nf()",
      "local t = {};\nfor (local i = 0; i < 100; i++) t = { next = t };\nthrow \"done\"",
      "getroottable().clear(); print(1)",
  };
  for (const char* src : cases) {
    ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, src, (SQInteger)strlen(src), "h.nut", SQFalse))) << src;
    sq_pushroottable(v);
    EXPECT_TRUE(SQ_FAILED(sq_call(v, 1, SQFalse, SQFalse))) << src;
    sq_pop(v, 1);
    EXPECT_EQ(0, sq_gettop(v)) << src;
  }
}

// A metamethod whose frame does not fit makes the register stack grow while the operation that
// called it still names its operands; a failed metamethod's error must still name them.
TEST_F(Vm, FailedMetamethodsNameTheirOperandsAfterTheStackGrew) {
  std::string big;  // a frame large enough that calling it is what grows the stack
  for (int i = 0; i < 180; ++i) big += "local l" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  const std::string src =
      "mm <- {\n"
      "  function _add(o) {\n" + big + " throw \"no\" }\n"
      "  function _sub(o) {\n" + big + " throw \"no\" }\n"
      "  function _mul(o) {\n" + big + " throw \"no\" }\n"
      "  function _unm() {\n" + big + " throw \"no\" }\n"
      "  function _tostring() {\n" + big + " throw \"no\" }\n"
      "}\n"
      "function probe(n) {\n"
      "  if (n > 0) { local r = probe(n - 1); return r }\n"
      "  local t = delegate mm : {}\n"
      "  local two = 2, seen = []\n"
      "  try { t + 1 } catch (e) seen.append(e)\n"
      "  try { t - 1 } catch (e) seen.append(e)\n"
      "  try { t * two } catch (e) seen.append(e)\n"
      "  try { -t } catch (e) seen.append(e)\n"
      "  seen.append((\"\" + t).slice(0, 6))\n"
      "  return seen\n"
      "}\n"
      "local want = [\"arith op + on between 'table' and 'integer'\", \"arith op - on between 'table' and 'integer'\",\n"
      "  \"arith op * on between 'table' and 'integer'\", \"attempt to negate a table\", \"(table\"]\n"
      "local bad = 0\n"
      "for (local d = 0; d < 400; d++) {\n"
      "  local seen = probe(d)\n"
      "  foreach (i, s in seen) if (s != want[i] && bad++ < 5) print(d + \": \" + s + \"\\n\")\n"
      "}\n"
      "print(\"bad \" + bad)\n";
  ASSERT_TRUE(Run(src)) << g_runtime_error;
  EXPECT_EQ("bad 0", g_print);
}

using sqtest::ByteStream;

TEST_F(Vm, ClosuresRoundTripThroughStreamsAndCorruptStreamsAreRefused) {
  const char* src = "local t = { a = 1.5, b = \"s\" }\nfunction sq(x, y = 2) { return x * y }\n"
                    "foreach (k, v in t) print(k)\nprint(sq(4) + \" \" + sq(2, 5) + \"\\n\")";
  ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, src, (SQInteger)strlen(src), "ser.nut", SQTrue)));
  ByteStream out;
  ASSERT_TRUE(SQ_SUCCEEDED(sq_writeclosure(v, ByteStream::Write, &out)));
  sq_pop(v, 1);
  ASSERT_GE(out.data.size(), 2u);
  EXPECT_EQ('\xFA', out.data[0]);
  EXPECT_EQ('\xFA', out.data[1]);
  ByteStream in{out.data};
  ASSERT_TRUE(SQ_SUCCEEDED(sq_readclosure(v, ByteStream::Read, &in)));
  sq_pushroottable(v);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue)));
  sq_pop(v, 1);
  EXPECT_NE(std::string::npos, g_print.find("8 10\n"));

  // every truncation and a few thousand corruptions either fail cleanly or load a closure whose
  // every instruction names only its own frame (not run here: a corrupted jump may loop forever)
  for (size_t n = 0; n < out.data.size(); ++n) {
    ByteStream cut{out.data.substr(0, n)};
    EXPECT_TRUE(SQ_FAILED(sq_readclosure(v, ByteStream::Read, &cut))) << n;
    EXPECT_EQ(0, sq_gettop(v));
  }
  std::mt19937 rng(99);
  for (int i = 0; i < 3000; ++i) {
    ByteStream bad{out.data};
    for (int k = 0; k < 3; ++k) bad.data[rng() % bad.data.size()] = (char)rng();
    if (SQ_SUCCEEDED(sq_readclosure(v, ByteStream::Read, &bad))) sq_pop(v, 1);
    ASSERT_EQ(0, sq_gettop(v));
  }
  sq_pushinteger(v, 1);
  EXPECT_TRUE(SQ_FAILED(sq_writeclosure(v, ByteStream::Write, &out)));
  sq_pop(v, 1);
}

// A one-function stream written by hand: the given code, optionally a name whose length field
// promises more bytes than follow.
std::string OneFunctionStream(const std::vector<SQInstruction>& code, uint32_t namelen = 0xFFFFFFFFu) {
  std::string s = "\xFA\xFA";
  auto u32 = [&s](uint32_t x) {
    for (int i = 0; i < 4; ++i) s += (char)(x >> (8 * i));
  };
  u32(0x5153565Au);  // tag
  u32(1);            // version
  u32(0x544F5250u);  // function tag
  u32(namelen);      // name (0xFFFFFFFF: none)
  if (namelen != 0xFFFFFFFFu) return s;  // the promised name never comes
  u32(0xFFFFFFFFu);  // source name
  u32(1); u32(0); u32(1); u32(0);  // params, default params, stack size, flags
  u32(0); u32(0); u32(0);          // literals, outer values, locals
  u32((uint32_t)code.size());
  for (const SQInstruction& in : code) {
    s += (char)in.op; s += (char)in.a; s += (char)in.b; s += (char)in.c;
    u32((uint32_t)in.arg);
    u32(1);  // its line
  }
  u32(0);  // no nested functions
  return s;
}

std::string OneJumpStream(int32_t jump, uint32_t namelen = 0xFFFFFFFFu) {
  return OneFunctionStream({{OP_JMP, 0, 0, 0, jump}}, namelen);
}

TEST_F(Vm, ClosureStreamJumpOffsetsAndLengthsAreCheckedWithoutOverflow) {
  const struct {
    int32_t jump;
    uint32_t namelen;
    bool ok;
  } cases[] = {
      {-1, 0xFFFFFFFFu, true},           // jumps to itself: inside the code
      {0, 0xFFFFFFFFu, false},           // runs past the end
      {INT32_MAX, 0xFFFFFFFFu, false},   // offset at the 32-bit limits
      {INT32_MIN, 0xFFFFFFFFu, false},
      {-1, 0x00FFFFFFu, false},          // a name of 16 MB that the stream does not hold
  };
  for (const auto& c : cases) {
    ByteStream in{OneJumpStream(c.jump, c.namelen)};
    const bool ok = SQ_SUCCEEDED(sq_readclosure(v, ByteStream::Read, &in));
    EXPECT_EQ(c.ok, ok) << c.jump << " " << c.namelen;
    if (ok) sq_pop(v, 1);
    EXPECT_EQ(0, sq_gettop(v));
  }
}

// A table literal's instruction carries its key count, which sizes the new table: a loaded one
// may not name more keys than the function has instructions.
TEST_F(Vm, ClosureStreamTableSizesAreChecked) {
  const struct {
    int32_t keys;
    bool ok;
  } cases[] = {{0, true}, {2, true}, {3, false}, {-1, false}, {INT32_MAX, false}};
  for (const auto& c : cases) {
    ByteStream in{OneFunctionStream({{OP_NEWTABLE, 0, 0, 0, c.keys}, {OP_RETURN, 0, 0, 0, 0}})};
    const bool ok = SQ_SUCCEEDED(sq_readclosure(v, ByteStream::Read, &in));
    EXPECT_EQ(c.ok, ok) << c.keys;
    if (ok) {
      sq_pushroottable(v);
      EXPECT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue)));
      sq_pop(v, 1);
    }
    EXPECT_EQ(0, sq_gettop(v));
  }
}

// A loop's bottom test decides the jump that follows it without writing its register, so a
// loaded one must be followed by that jump, on the same register; a loop's step must be followed
// by the test it runs.
TEST_F(Vm, ClosureStreamLoopTestsMustPrecedeTheirJump) {
  const struct {
    std::vector<SQInstruction> code;
    bool ok;
  } cases[] = {
      {{{OP_CMPIJ, 0, 0, OP_LT, 5}, {OP_JNZ, 0, 0, 0, -2}, {OP_RETURN, 0, 0, 0, 0}}, true},
      {{{OP_CMPIJ, 0, 0, OP_LT, 5}, {OP_JZ, 0, 0, 0, -2}, {OP_RETURN, 0, 0, 0, 0}}, false},
      {{{OP_CMPIJ, 0, 0, OP_LT, 5}, {OP_RETURN, 0, 0, 0, 0}}, false},
      {{{OP_CMPIJ, 0, 0, OP_IN, 5}, {OP_JNZ, 0, 0, 0, -2}, {OP_RETURN, 0, 0, 0, 0}}, false},
      {{{OP_CMPIJ, 0, 1, OP_LT, 5}, {OP_JNZ, 0, 0, 0, -2}, {OP_RETURN, 0, 0, 0, 0}}, false},
      // a step runs the test that follows it, on the register it writes
      {{{OP_FORSTEP, 0, 0, 0, 1}, {OP_CMPIJ, 0, 0, OP_LT, 5}, {OP_JNZ, 0, 0, 0, -3}, {OP_RETURN, 0, 0, 0, 0}}, true},
      {{{OP_FORSTEP, 0, 0, 0, 1}, {OP_CMPI, 0, 0, OP_LT, 5}, {OP_JNZ, 0, 0, 0, -3}, {OP_RETURN, 0, 0, 0, 0}}, false},
      {{{OP_FORSTEP, 0, 0, 0, 1}, {OP_RETURN, 0, 0, 0, 0}}, false},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    ByteStream in{OneFunctionStream(cases[i].code)};
    const bool ok = SQ_SUCCEEDED(sq_readclosure(v, ByteStream::Read, &in));
    EXPECT_EQ(cases[i].ok, ok) << i;
    if (ok) sq_pop(v, 1);
    EXPECT_EQ(0, sq_gettop(v));
  }
}

TEST_F(Vm, TablesArraysAndClassesThroughTheStackApi) {
  // table: slots, raw access, iteration, delegate, clone, delete
  sq_newtable(v);
  for (SQInteger i = 0; i < 3; ++i) {
    sq_pushinteger(v, i);
    sq_pushinteger(v, i * 10);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_newslot(v, -3, SQFalse)));
  }
  EXPECT_EQ(3, sq_getsize(v, -1));
  SQInteger sum = 0, n = 0;
  sq_pushnull(v);
  while (SQ_SUCCEEDED(sq_next(v, -2))) {
    SQInteger k, val;
    sq_getinteger(v, -2, &k);
    sq_getinteger(v, -1, &val);
    sum += k + val;
    ++n;
    sq_pop(v, 2);
  }
  sq_pop(v, 1);
  EXPECT_EQ(3, n);
  EXPECT_EQ(33, sum);
  sq_newtable(v);
  sq_pushstring(v, "inherited", -1);
  sq_pushbool(v, SQTrue);
  sq_newslot(v, -3, SQFalse);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_setdelegate(v, -2)));
  sq_pushstring(v, "inherited", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
  SQBool b = SQFalse;
  sq_getbool(v, -1, &b);
  EXPECT_TRUE(b);
  sq_pop(v, 1);
  sq_pushstring(v, "inherited", -1);
  EXPECT_TRUE(SQ_FAILED(sq_rawget(v, -2)));
  EXPECT_TRUE(SQ_SUCCEEDED(sq_clone(v, -1)));
  sq_getdelegate(v, -1);
  EXPECT_EQ(OT_TABLE, sq_gettype(v, -1));
  sq_pop(v, 2);
  sq_pushinteger(v, 1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_deleteslot(v, -2, SQTrue)));
  SQInteger removed = 0;
  sq_getinteger(v, -1, &removed);
  EXPECT_EQ(10, removed);
  sq_pop(v, 2);

  // array: append, insert, remove, pop, resize, reverse
  sq_newarray(v, 0);
  for (SQInteger i = 1; i <= 3; ++i) {
    sq_pushinteger(v, i);
    sq_arrayappend(v, -2);
  }
  sq_pushinteger(v, 0);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_arrayinsert(v, -2, 0)));
  ASSERT_TRUE(SQ_SUCCEEDED(sq_arrayremove(v, -1, 1)));
  ASSERT_TRUE(SQ_SUCCEEDED(sq_arrayreverse(v, -1)));
  ASSERT_TRUE(SQ_SUCCEEDED(sq_arraypop(v, -1, SQTrue)));
  SQInteger popped = 0;
  sq_getinteger(v, -1, &popped);
  EXPECT_EQ(0, popped);
  sq_pop(v, 1);
  EXPECT_EQ(2, sq_getsize(v, -1));
  EXPECT_TRUE(SQ_FAILED(sq_arrayresize(v, -1, -1)));
  ASSERT_TRUE(SQ_SUCCEEDED(sq_arrayresize(v, -1, 4)));
  sq_pushinteger(v, 0);
  sq_rawget(v, -2);
  SQInteger first = 0;
  sq_getinteger(v, -1, &first);
  EXPECT_EQ(3, first);
  sq_pop(v, 2);

  // classes: base, attributes, instances with user data memory, instanceof
  sq_newclass(v, SQFalse);
  sq_pushstring(v, "x", -1);
  sq_pushinteger(v, 5);
  sq_newslot(v, -3, SQFalse);
  sq_pushstring(v, "x", -1);
  sq_pushstring(v, "attr", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_setattributes(v, -3)));
  sq_pop(v, 1);
  sq_pushstring(v, "x", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_getattributes(v, -2)));
  const SQChar* attr = nullptr;
  sq_getstring(v, -1, &attr);
  EXPECT_STREQ("attr", attr);
  sq_pop(v, 1);
  sq_push(v, -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_newclass(v, SQTrue)));
  ASSERT_TRUE(SQ_SUCCEEDED(sq_setclassudsize(v, -1, 24)));
  sq_getbase(v, -1);
  EXPECT_EQ(OT_CLASS, sq_gettype(v, -1));
  sq_pop(v, 1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_createinstance(v, -1)));
  SQUserPointer up = nullptr;
  ASSERT_TRUE(SQ_SUCCEEDED(sq_getinstanceup(v, -1, &up, nullptr)));
  EXPECT_NE(nullptr, up);
  sq_push(v, -3);
  EXPECT_TRUE(sq_instanceof(v));
  sq_pop(v, 1);
  sq_pushstring(v, "x", -1);
  sq_get(v, -2);
  SQInteger x = 0;
  sq_getinteger(v, -1, &x);
  EXPECT_EQ(5, x);
  sq_pop(v, 4);
  EXPECT_TRUE(SQ_FAILED(sq_setclassudsize(v, 1, 4)));

  // comparisons, conversions, closures
  sq_pushinteger(v, 3);
  sq_pushfloat(v, 2.5f);
  EXPECT_EQ(1, sq_cmp(v));
  sq_tostring(v, -1);
  const SQChar* text = nullptr;
  sq_getstring(v, -1, &text);
  EXPECT_STREQ("2.5", text);
  sq_pop(v, 3);
  ASSERT_TRUE(Run("base <- 0\nfunction withfree(a) : (base) { return a + base }"));
  sq_pushroottable(v);
  sq_pushstring(v, "withfree", -1);
  sq_get(v, -2);
  SQUnsignedInteger np = 0, nf = 0;
  ASSERT_TRUE(SQ_SUCCEEDED(sq_getclosureinfo(v, -1, &np, &nf)));
  EXPECT_EQ(2u, np);
  EXPECT_EQ(1u, nf);
  sq_pushinteger(v, 100);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_setfreevariable(v, -2, 0)));
  EXPECT_STREQ("base", sq_getfreevariable(v, -1, 0));
  sq_pop(v, 1);
  sq_pushroottable(v);
  sq_pushinteger(v, 1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 2, SQTrue, SQTrue)));
  SQInteger r = 0;
  sq_getinteger(v, -1, &r);
  EXPECT_EQ(101, r);
  sq_pop(v, 3);
  EXPECT_EQ(0, sq_gettop(v));
}

TEST_F(Vm, GeneratorsResumeFromTheHost) {
  ASSERT_TRUE(Run("function count() { yield 1; yield 2 }"));
  sq_pushroottable(v);
  sq_pushstring(v, "count", -1);
  sq_get(v, -2);
  sq_pushroottable(v);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQTrue)));
  ASSERT_EQ(OT_GENERATOR, sq_gettype(v, -1));
  for (SQInteger want = 1; want <= 2; ++want) {
    ASSERT_TRUE(SQ_SUCCEEDED(sq_resume(v, SQTrue, SQTrue)));
    SQInteger got = 0;
    sq_getinteger(v, -1, &got);
    EXPECT_EQ(want, got);
    sq_pop(v, 1);
  }
  EXPECT_TRUE(SQ_SUCCEEDED(sq_resume(v, SQFalse, SQFalse)));  // runs to the end
  EXPECT_TRUE(SQ_FAILED(sq_resume(v, SQFalse, SQFalse)));     // dead now
  sq_pop(v, 3);
  EXPECT_EQ(0, sq_gettop(v));
}

TEST_F(Vm, SourceIsBytesAndNulEndsIt) {
  const char src[] = "print(\"\x82\xa0\x82\xa2\" + \"|\")\0print(\"never\")";
  ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, src, sizeof src - 1, "sjis.nut", SQFalse)));
  sq_pushroottable(v);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQFalse)));
  sq_pop(v, 1);
  EXPECT_EQ("\x82\xa0\x82\xa2|", g_print);
}

TEST_F(Vm, ApiRejectsInvalidStackIndexes) {
  SQInteger i = 0;
  EXPECT_TRUE(SQ_FAILED(sq_getinteger(v, 5, &i)));
  EXPECT_TRUE(SQ_FAILED(sq_getinteger(v, -3, &i)));
  EXPECT_EQ(OT_NULL, sq_gettype(v, 100));
  EXPECT_TRUE(SQ_FAILED(sq_get(v, 1)));
  EXPECT_TRUE(SQ_FAILED(sq_call(v, 3, SQFalse, SQFalse)));
  sq_pop(v, 10);
  EXPECT_EQ(0, sq_gettop(v));
}

}  // namespace

namespace {

// Blocks of every pooled size and past it, written whole, freed every other one and asked for
// again: no two live blocks overlap, none is disturbed by the others, and each names its set.
TEST(SQStringPoolTest, BlocksOfEverySizeStayApartThroughFreeAndReuse) {
  struct Block {
    unsigned char* p;
    size_t bytes;
    unsigned char fill;
  };
  SQStringTable set;
  SQStringPool& pool = set._pool;
  std::vector<Block> live;
  auto take = [&](size_t bytes, unsigned char fill) {
    auto* p = static_cast<unsigned char*>(pool.Alloc(bytes));
    ASSERT_EQ((uintptr_t)p % 8, 0u);
    memset(p, fill, bytes);
    live.push_back({p, bytes, fill});
  };
  for (int round = 0; round < 3; ++round) {
    for (size_t i = 0; i < 6000; ++i) take(1 + (i * 37) % (SQStringPool::kLargestPooled + 64), (unsigned char)(i + round));
    for (size_t i = 0; i < live.size(); ++i) {
      if (i % 2) continue;
      pool.Free(live[i].p, live[i].bytes);
      live[i].p = nullptr;
    }
    std::erase_if(live, [](const Block& b) { return b.p == nullptr; });
  }
  for (const Block& b : live) {
    ASSERT_EQ(SQStringPool::OwnerOf(b.p, b.bytes), &set);
    for (size_t i = 0; i < b.bytes; ++i) ASSERT_EQ(b.p[i], b.fill);
  }
  for (const Block& b : live) pool.Free(b.p, b.bytes);
}

// A table holding the last references to its string keys gives them back to the string set when
// it is freed or emptied, whatever else it holds; a key still held elsewhere stays.
TEST(SQTableStringKeys, TheLastReferenceInATableFreesTheKey) {
  HSQUIRRELVM v = sq_open(64);
  SQSharedState* ss = v->SS();
  for (bool clear : {false, true}) {
    SQObjectPtr table(OT_TABLE, new SQTable(ss));
    SQObjectPtr kept = ss->Str("kept by the test");
    SQObjectPtr weak;
    {
      SQObjectPtr only = ss->Str("held by the table alone");
      weak = SQObjectPtr(OT_WEAKREF, _string(only)->GetWeakRef(OT_STRING));
      _table(table)->NewSlot(only, kept);
      _table(table)->NewSlot(kept, table);  // a value that refers back to the table
      _table(table)->NewSlot(SQObjectPtr(SQInteger(7)), only);
    }
    const SQInteger strings = ss->_strings._count;
    if (clear) {
      _table(table)->ClearSlots();
    } else {
      _table(table)->Remove(kept);  // drops the cycle through the value
      table.Null();
    }
    EXPECT_EQ(sqtype(_weakref(weak)->_obj), OT_NULL) << (clear ? "emptied" : "freed");
    EXPECT_EQ(ss->_strings._count, strings - 1);
    EXPECT_STREQ(_string(kept)->_val, "kept by the test");
  }
  sq_close(v);
}

// A string made from two pieces is the one string of its characters, whichever came first,
// with the hash the whole gives; so is one made from a script's join of a name and a number.
TEST(SQStringTableTest, AStringJoinedFromTwoPiecesIsTheStringOfItsCharacters) {
  struct Split {
    std::string a, b;
  };
  const std::string long_a(40, 'a'), long_b(22, 'b');
  const Split kSplits[] = {{"k", "12345"}, {"", "digits"}, {"prefix", ""}, {"", ""},
                           {"\xe9t", "\x82\xa0"}, {long_a, long_b}, {"k", "-7"}};
  SQStringTable set;
  for (bool joinedfirst : {true, false}) {
    for (const Split& sp : kSplits) {
      // the second round's strings are new again
      const std::string& a = sp.a;
      const std::string b = joinedfirst ? sp.b : sp.b + "!";
      const std::string whole = a + b;
      ASSERT_LT((SQInteger)whole.size(), SQStringTable::kEveryCharHashed);
      SQString* joined = nullptr;
      SQString* plain = nullptr;
      if (joinedfirst) joined = set.AddJoined(a.data(), (SQInteger)a.size(), b.data(), (SQInteger)b.size());
      plain = set.Add(whole.data(), (SQInteger)whole.size());
      if (!joinedfirst) joined = set.AddJoined(a.data(), (SQInteger)a.size(), b.data(), (SQInteger)b.size());
      EXPECT_EQ(joined, plain) << whole;
      EXPECT_EQ(std::string(joined->_val, joined->_len), whole);
      EXPECT_EQ(joined->_val[joined->_len], '\0');
      SQStringTable fresh;  // the whole text's hash as a set that never saw its pieces makes it
      EXPECT_EQ(joined->_hash, fresh.Add(whole.data(), (SQInteger)whole.size())->_hash) << whole;
    }
  }
  // a piece that differs only in where the split falls, or in one character, is another string
  SQString* k12 = set.AddJoined("k1", 2, "2", 1);
  EXPECT_EQ(k12, set.AddJoined("k", 1, "12", 2));
  EXPECT_NE(k12, set.AddJoined("k", 1, "13", 2));
  EXPECT_NE(k12, set.AddJoined("k", 1, "1", 1));

  HSQUIRRELVM v = sq_open(64);
  const std::string script =
      "local t = {}\n"
      "for (local i = -3; i < 300; i++) t[\"k\" + i] <- i\n"
      "local n = 0\n"
      "for (local i = -3; i < 300; i++) if (t[\"k\" + i] == i && (\"k\" + i) in t) n++\n"
      "local long = \"" + long_a + long_b + "\" + 1234567\n"
      "return n * 1000 + long.len() + (t.rawin(\"k299\") ? 0 : 1)";
  ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, script.c_str(), (SQInteger)script.size(), "join.nut", SQFalse)));
  sq_pushroottable(v);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQFalse)));
  SQInteger r = 0;
  sq_getinteger(v, -1, &r);
  EXPECT_EQ(r, 303 * 1000 + 62 + 7);  // the long join takes the other path
  sq_close(v);
}

// A script's `prefix + n` is the one string of the prefix and the number's "%d" text, with the
// hash that text gives alone: for the extreme numbers, the empty prefix, and prefixes on both
// sides of the length where the join is no longer put together on the stack.
TEST(SQStringTableTest, APrefixJoinedWithANumberIsTheStringOfItsText) {
  const std::string kPrefixes[] = {"", "k", "name_", std::string(52, 'p'), std::string(53, 'q'),
                                   std::string(70, 'r'), "\xe9t"};
  const SQInteger kNumbers[] = {0, 7, -7, 10, 99, 100, -100, 12345, 2147483647, -2147483647 - 1};
  HSQUIRRELVM v = sq_open(64);
  const char* script = "return function(p, n) { return p + n }";
  ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, script, (SQInteger)strlen(script), "numbered.nut", SQFalse)));
  sq_pushroottable(v);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQFalse)));
  for (const std::string& prefix : kPrefixes) {
    for (SQInteger n : kNumbers) {
      const std::string whole = prefix + std::to_string(n);
      sq_push(v, -1);
      sq_pushroottable(v);
      sq_pushstring(v, prefix.data(), (SQInteger)prefix.size());
      sq_pushinteger(v, n);
      ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 3, SQTrue, SQFalse)));
      HSQOBJECT joined;
      sq_getstackobj(v, -1, &joined);
      ASSERT_EQ(sqtype(joined), OT_STRING);
      EXPECT_EQ(std::string(_string(joined)->_val, _string(joined)->_len), whole);
      EXPECT_EQ(_string(joined)->_val[_string(joined)->_len], '\0');
      EXPECT_EQ(_string(joined), v->SS()->NewString(whole.data(), (SQInteger)whole.size())) << whole;
      SQStringTable fresh;
      EXPECT_EQ(_string(joined)->_hash, fresh.Add(whole.data(), (SQInteger)whole.size())->_hash) << whole;
      sq_pop(v, 2);
    }
  }
  sq_close(v);
}

// A string still held when its state closes stays readable and is freed later on its own.
TEST(SQStringPoolTest, AStringHeldPastTheCloseOutlivesItsState) {
  HSQUIRRELVM v = sq_open(64);
  SQObjectPtr held = v->SS()->Str("kept past the close");
  SQObjectPtr large = v->SS()->Str(std::string(1000, 'x').c_str());
  sq_close(v);
  EXPECT_STREQ(_string(held)->_val, "kept past the close");
  EXPECT_EQ(_string(large)->_len, 1000);
  held.Null();
  large.Null();
}

}  // namespace

namespace {

// Every type a table can hold, as a value and as a key, comes back with its own type and value.
void CheckEveryType(HSQUIRRELVM v) {
  SQSharedState* ss = v->SS();
  ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, "return 1", 8, "t", SQFalse)));
  SQObjectPtr closure = v->_stack[v->_top - 1];
  sq_pop(v, 1);
  sq_newclass(v, SQFalse);
  SQObjectPtr cls = v->_stack[v->_top - 1];
  sq_createinstance(v, -1);
  SQObjectPtr instance = v->_stack[v->_top - 1];
  sq_pop(v, 2);
  sq_newuserdata(v, 4);
  SQObjectPtr userdata = v->_stack[v->_top - 1];
  sq_pop(v, 1);
  SQObjectPtr table(OT_TABLE, new SQTable(ss));
  SQObjectPtr array(OT_ARRAY, new SQArray(ss, 2));
  SQObjectPtr str = ss->Str("name");
  const SQObjectPtr values[] = {
      SQObjectPtr(),
      SQObjectPtr(SQInteger(-7)),
      SQObjectPtr(SQFloat(2.5f)),
      SQObjectPtr(true),
      str,
      table,
      array,
      userdata,
      closure,
      SQObjectPtr(OT_THREAD, v),
      SQObjectPtr::UserPointer(&g_released),
      cls,
      instance,
      SQObjectPtr(OT_WEAKREF, _table(table)->GetWeakRef(OT_TABLE)),
  };
  SQObjectPtr holder(OT_TABLE, new SQTable(ss));
  SQTable* t = _table(holder);
  for (size_t i = 0; i < std::size(values); ++i) {
    t->NewSlot(SQObjectPtr(SQInteger(1000 + i)), values[i]);
    if (sqtype(values[i]) != OT_NULL) t->NewSlot(values[i], SQObjectPtr(SQInteger(i)));
  }
  for (size_t i = 0; i < std::size(values); ++i) {
    SQObjectPtr got;
    ASSERT_TRUE(t->Get(SQObjectPtr(SQInteger(1000 + i)), got)) << i;
    EXPECT_EQ(sqtype(got), sqtype(values[i])) << i;
    EXPECT_TRUE(sq_isequal(got, values[i])) << i;
    const SQTable::Node* node = t->GetNode(SQObjectPtr(SQInteger(1000 + i)));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->ValueType(), sqtype(values[i])) << i;
    if (sqtype(values[i]) == OT_NULL) continue;
    ASSERT_TRUE(t->Get(values[i], got)) << i;
    EXPECT_EQ(_integer(got), SQInteger(i)) << i;
  }
  // the keys come back from a walk with their types too
  size_t keys = 0;
  SQObjectPtr key, val;
  for (SQInteger pos = t->Next(0, key, val); pos >= 0; pos = t->Next(pos + 1, key, val)) {
    ++keys;
    if (sqtype(key) == OT_INTEGER && _integer(key) >= 1000) continue;
    ASSERT_EQ(sqtype(val), OT_INTEGER);
    EXPECT_TRUE(sq_isequal(key, values[_integer(val)])) << _integer(val);
  }
  EXPECT_EQ(keys, 2 * std::size(values) - 1);
  // a value replaced, by an insert or a set, with one that only the old value held stays alive
  for (bool set : {false, true}) {
    SQObjectPtr inner(OT_TABLE, new SQTable(ss));
    SQObjectPtr outer(OT_TABLE, new SQTable(ss));
    _table(outer)->NewSlot(str, inner);
    t->NewSlot(str, outer);
    SQObject bare;  // no reference of its own
    bare._type = OT_TABLE;
    bare._unVal.pTable = _table(inner);
    _table(inner)->NewSlot(str, SQObjectPtr(SQInteger(5)));
    inner.Null();
    outer.Null();
    if (set) ASSERT_TRUE(t->Set(str, bare));
    else t->NewSlot(str, bare);
    SQObjectPtr got;
    ASSERT_TRUE(t->Get(str, got));
    ASSERT_EQ(_table(got), bare._unVal.pTable);
    ASSERT_TRUE(_table(got)->Get(str, got));
    EXPECT_EQ(_integer(got), 5);
  }
}

TEST(SQTableNodes, EveryTypeComesBackAsValueAndAsKey) {
  HSQUIRRELVM v = sq_open(64);
  CheckEveryType(v);
  sq_close(v);
}

// The large blocks' keeper, over a stand-in for the system's memory that counts what is mapped.
struct FakeSystemMemory {
  static inline size_t mapped = 0;
  static inline size_t maps = 0;
  static void* Map(size_t bytes) {
    mapped += bytes;
    ++maps;
    return ::operator new(bytes);
  }
  static void Unmap(void* p, size_t bytes) {
    mapped -= bytes;
    ::operator delete(p);
  }
};

TEST(SQLargeBlocksTest, KeptBlocksServeTheSameSizeAndNeverPassThePeak) {
  constexpr size_t kMiB = size_t(1) << 20;
  FakeSystemMemory::mapped = FakeSystemMemory::maps = 0;
  {
    SQLargeBlocks blocks(FakeSystemMemory::Map, FakeSystemMemory::Unmap);
    size_t live = 0, peak = 0;
    std::vector<std::pair<void*, size_t>> held;
    // the memory mapped, kept blocks included, stays within the most in use at once
    auto take = [&](size_t bytes, bool grows) {
      held.push_back({blocks.Alloc(bytes), bytes});
      live += bytes;
      peak = std::max(peak, live);
      EXPECT_LE(FakeSystemMemory::mapped, peak) << "after " << (grows ? "growing" : "shrinking") << " to " << bytes;
    };
    auto give = [&](size_t bytes) {
      auto it = std::find_if(held.begin(), held.end(), [&](const auto& h) { return h.second == bytes; });
      ASSERT_NE(it, held.end());
      blocks.Free(it->first, bytes);
      held.erase(it);
      live -= bytes;
    };
    // a table that grows to 6 MiB and shrinks again, twice
    size_t mapsfor[2];
    for (int table = 0; table < 2; ++table) {
      const size_t maps = FakeSystemMemory::maps;
      take(2 * kMiB, true);
      take(3 * kMiB, true);
      give(2 * kMiB);
      take(6 * kMiB, true);
      give(3 * kMiB);
      take(3 * kMiB, false);
      give(6 * kMiB);
      take(2 * kMiB, false);
      give(3 * kMiB);
      give(2 * kMiB);
      mapsfor[table] = FakeSystemMemory::maps - maps;
    }
    EXPECT_EQ(peak, 9 * kMiB);
    // the second time the arrays the first time left serve what fits beside them
    EXPECT_GT(mapsfor[1], 0u);
    EXPECT_LT(mapsfor[1], mapsfor[0]);
    EXPECT_GT(blocks.KeptBytes(), 0u);
    // a freed block comes back for its size without a new mapping
    void* p = blocks.Alloc(6 * kMiB);
    blocks.Free(p, 6 * kMiB);
    const size_t maps = FakeSystemMemory::maps;
    EXPECT_EQ(blocks.Alloc(6 * kMiB), p);
    EXPECT_EQ(FakeSystemMemory::maps, maps);
    blocks.Free(p, 6 * kMiB);
  }
  // the keeper gives every kept block back when it goes
  EXPECT_EQ(FakeSystemMemory::mapped, 0u);
}

TEST(SQLargeBlocksTest, BlocksBelowAMebibyteKeepOneOfEachSize) {
  constexpr size_t kKiB = 1024;
  FakeSystemMemory::mapped = FakeSystemMemory::maps = 0;
  {
    SQLargeBlocks blocks(FakeSystemMemory::Map, FakeSystemMemory::Unmap);
    // a small array freed and asked for again comes back without a mapping
    void* a = blocks.Alloc(256 * kKiB);
    blocks.Free(a, 256 * kKiB);
    size_t maps = FakeSystemMemory::maps;
    EXPECT_EQ(blocks.Alloc(256 * kKiB), a);
    EXPECT_EQ(FakeSystemMemory::maps, maps);
    // a second one of the same size is given back, not kept
    void* b = blocks.Alloc(256 * kKiB);
    blocks.Free(a, 256 * kKiB);
    blocks.Free(b, 256 * kKiB);
    EXPECT_EQ(FakeSystemMemory::mapped, 256 * kKiB);
    // past 1.5 MiB of them, the ones kept longest go back
    void* c = blocks.Alloc(768 * kKiB);
    void* d = blocks.Alloc(640 * kKiB);
    blocks.Free(c, 768 * kKiB);
    EXPECT_EQ(FakeSystemMemory::mapped, (256 + 768 + 640) * kKiB);
    blocks.Free(d, 640 * kKiB);
    EXPECT_EQ(FakeSystemMemory::mapped, (768 + 640) * kKiB);
    EXPECT_EQ(blocks.Alloc(768 * kKiB), c);
    blocks.Free(c, 768 * kKiB);
    // none of them counts toward the peak of the large blocks
    EXPECT_EQ(blocks.KeptBytes(), 0u);
  }
  EXPECT_EQ(FakeSystemMemory::mapped, 0u);
}

}  // namespace
