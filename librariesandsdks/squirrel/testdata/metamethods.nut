// Which member wins when a delegate or class metamethod and the built-in delegates both answer,
// and how failures inside metamethods are reported.
function err(f) {
  try { return "no error, " + f() } catch (e) { return e }
}
local masking = delegate { _get = function(k) { return "meta " + k } } : { own = 1 }
print("own slot: " + masking.own + "\n")
print("_get before the default delegate: " + masking.len + "\n")
local missing = delegate { _get = function(k) { throw "no " + k } } : {}
print("throwing _get, default delegate member: " + missing.len() + "\n")
print("throwing _get, unknown member: " + err(function():(missing) { return missing.nothere }) + "\n")
local setter = delegate { _set = function(k, v) { throw "refused" } } : {}
print("throwing _set: " + err(function():(setter) { setter.x = 1 }) + "\n")

class Num {
  v = 0
  constructor(x) { v = x }
  function _cmp(o) { return v == o.v ? 0 : (v < o.v ? -1 : 1) }
}
class BadCmp {
  function _cmp(o) { return "less" }
}
class FloatCmp {
  function _cmp(o) { return 0.5 }
}
class ThrowingOps {
  function _cmp(o) { throw "cmp" }
  function _add(o) { throw "add" }
  function _sub(o) { throw "sub" }
  function _mul(o) { throw "mul" }
  function _div(o) { throw "div" }
  function _modulo(o) { throw "mod" }
  function _unm() { throw "unm" }
  function _get(k) { throw "get" }
  function _set(k, v) { throw "set" }
}
class NoNexti { a = 1 }
local t = ThrowingOps()
local cases = [
  ["_cmp orders", function() { return Num(1) < Num(2) }],
  ["_cmp returning a string", function() { return BadCmp() < BadCmp() }],
  ["_cmp returning a float", function() { return FloatCmp() < FloatCmp() }],
  ["_cmp throwing", function():(t) { return t < t }],
  ["_add throwing", function():(t) { return t + 1 }],
  ["_sub throwing", function():(t) { return t - 1.5 }],
  ["_mul throwing", function():(t) { return t * "x" }],
  ["_div throwing", function():(t) { return t / 2 }],
  ["_modulo throwing", function():(t) { return t % 2 }],
  ["_unm throwing", function():(t) { return -t }],
  ["_get throwing", function():(t) { return t.nothere }],
  ["_set throwing", function():(t) { t.nothere = 1 }],
  ["iterating without _nexti", function() { foreach (k, v in NoNexti()) {} }],
]
foreach (c in cases) print(c[0] + ": " + err(c[1]) + "\n")
