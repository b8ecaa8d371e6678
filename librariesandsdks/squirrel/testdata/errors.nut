// Run-time errors and their exact texts; the operations listed last raise nothing.
function err(f) {
  try { return "no error, " + f() } catch (e) { return e }
}
function deep(n) { return deep(n + 1) + 1 }
class Locked { x = 1 }
Locked()
class Open { y = 2 }
local cases = [
  ["\"a\" - 1", function() { local s = "a"; return s - 1 }],
  ["\"a\" - b", function() { local s = "a", b = 1; return s - b }],
  ["\"a\" * 2", function() { local s = "a"; return s * 2 }],
  ["{} + 1", function() { return {} + 1 }],
  ["clone 5", function() { return clone 5 }],
  ["clone \"s\"", function() { local s = "s"; return clone s }],
  ["clone 1.5", function() { return clone 1.5 }],
  ["new slot on an instantiated class", function() { Locked.z <- 3 }],
  ["missing slot of a class", function() { Open.w = 3 }],
  ["missing slot of an instantiated class", function() { Locked.w = 3 }],
  ["\"a\" < 1", function() { return "a" < 1 }],
  ["1.5 > \"b\"", function() { return 1.5 > "b" }],
  ["long value quoted to 50 bytes", function() { return "0123456789012345678901234567890123456789012345678901234567890123456789" < 1 }],
  ["sort of strings and numbers", function() { local a = ["x", 1]; a.sort(); return a }],
  ["comparator returning a string", function() { local a = [1, 2]; a.sort(function(x, y) { return "z" }); return a }],
  ["unbounded recursion", function() { return deep(0) }],
  // no error
  ["\"x\" in 5", function() { return "x" in 5 }],
  ["\"x\" in null", function() { return "x" in null }],
  ["t[null] = 1", function() { local t = {}; t[null] = 1; return t.len() }],
  ["find past the end", function() { return "abc".find("b", 10) }],
  ["find before the start", function() { return "abc".find("b", -1) }],
  ["resetting a slot of an instantiated class", function() { Locked.x <- 5; Locked.x = 6; return Locked.x }],
]
foreach (c in cases) print(c[0] + ": " + err(c[1]) + "\n")
try { compilestring("const LIMIT = 3; LIMIT = 4") } catch (e) print("assigning a constant: " + e + "\n")
try { compilestring("const LIMIT2 = 3; LIMIT2++") } catch (e) print("incrementing a constant: " + e + "\n")
function where() { return getstackinfos(1).func }
function outer() { return where() }
print("getstackinfos(1) names " + outer() + ", getstackinfos(0) names " + getstackinfos(0).func + "\n")
local th = newthread(function() { local v = suspend(); return "after" })
print("bare suspend hands over the root table: " + (th.call() == getroottable()) + "\n")
