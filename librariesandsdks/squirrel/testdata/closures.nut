// functions, closures, free variables, environments, varargs, default parameters
function add(a, b) { return a + b }
print(add(1, 2) + " " + add.call(this, 3, 4) + " " + add.acall([this, 5, 6]) + " " + add.pcall(this, 1, 1) + "\n")
local base = 100
local adder = function(x) : (base) { return x + base }
base = 0
print(adder(1) + "\n")
function make_counter(start) {
  local state = [start]
  return function() : (state) { state[0]++; return state[0] }
}
local c1 = make_counter(10), c2 = make_counter(20)
c1(); c1()
print(c1() + " " + c2() + "\n")
local env = { v = "env" }
local getv = function() { return v }
local bound = getv.bindenv(env)
print(bound() + " " + getv.call({ v = "other" }) + "\n")
function va(prefix, ...) { local s = prefix + vargc; foreach (i, x in [0]) {} for (local i = 0; i < vargc; i++) s += "," + vargv[i]; return s }
print(va("n") + " " + va("n", 1, "two", 3.5) + "\n")
function defs(a, b = 2, c = "c") { return a + "" + b + c }
print(defs(1) + " " + defs(1, 5) + " " + defs(1, 5, 9) + "\n")
try { defs() } catch (e) { print(e + "\n") }
try { add(1, 2, 3) } catch (e) { print(e + "\n") }
try { local x = 5; x() } catch (e) { print(e + "\n") }
function fact(n) { return n <= 1 ? 1 : n * fact(n - 1) }
print(fact(10) + "\n")
function loop(n, acc) { if (n == 0) return acc; return loop(n - 1, acc + 1) }
print(loop(100000, 0) + "\n")
local t = { value = 7, function get() { return this.value } }
local g = t.get
print(t.get() + " " + g.call({ value = 8 }) + "\n")
local fns = []
for (local i = 0; i < 3; i++) fns.append(function() : (i) { return i * 10 })
print(fns[0]() + fns[1]() + fns[2]() + "\n")
local compiled = compilestring("return 6 * 7")
print(compiled() + "\n")
local nested = function() { return function() { return function() { return "deep" } } }
print(nested()()() + "\n")
local s = 0
for (local i = 0; i < 10; i++) { if (i == 2) continue; if (i == 5) break; s += i }
local w = 0; while (w < 3) w++
local d = 0; do { d++ } while (d < 5)
print(s + " " + w + " " + d + "\n")
local lf = function() { return 2 } print(lf() + "\n")
// a running function whose last reference is the register it was called from: deleting its slot
// and collecting garbage while it runs leaves it and its caller intact
local holder = { label = "held" }
holder.self <- holder
holder.run <- function(n) {
  delete this.run
  collectgarbage()
  local inner = function(k) { return k + 1 }
  return label + " " + inner(n) + " " + ("run" in this)
}
print(holder.run(4) + "\n")
// a frame that catches an error thrown two calls deeper returns normally afterwards
function thrower(n) { if (n == 0) throw "deep"; return thrower(n - 1) + 1 }
function catcher() { local r = "none"; try { r = thrower(3) } catch (e) { r = e } return r + "!" }
print(catcher() + " " + catcher() + "\n")
// extra arguments outlive the plain calls and tail calls made while they are in use
function leaf(x) { return x }
function mid(x) { return leaf(x) }
function other(...) { return vargc }
function va(...) { local r = mid(vargc); other("x", "y", "z"); return r + " " + vargv[0] + vargv[vargc - 1] }
print(va("a", "b", "c") + "\n")
