// Values computed straight into locals, conditions fused with their jumps and statement
// increments: each result must be what the plain instruction sequence gives.
function main() {
  local a = 1, b = 2
  a = a + b; print(a + " ")
  a = b > 1 ? a * 2 : 0; print(a + " ")
  a = b < 1 ? a * 2 : a + 1; print(a + " ")
  local t = {x = 5}
  t = t.x; print(t + " ")
  local s = 0
  s = s || 4; print(s + " ")
  s = s && 0; print(s + " ")
  local e = 10
  try { e = e + {} } catch (err) print(e + " ")
  try { e = e.nothing } catch (err) print(e + "\n")

  local i = 0
  local j = i++; print(i + " " + j + " ")
  i++; print(i + " ")
  i--; print(i + " ")
  print(i++ + " " + i + "\n")
  for (local k = 0, m = 0; k < 4; k++, m += 2) {
    if (k == 1) continue
    print(k + ":" + m + " ")
  }
  for (local k = 5; k > 2; k--) print(k + " ")
  print("\n")

  local n = 0
  while (n < 5 && n != 3) n++
  print(n + " ")
  local c = 0
  for (local q = 0; q < 10; q++) { if (q > 2 && q < 5) c += q }
  print(c + " ")
  local f = 0.5
  if (f < 1) print("f ")
  if (!(n >= 3)) print("no "); else print("yes ")
  local r = n < 2 || n > 2
  print(r + " " + (n == 3) + "\n")
}
main()
// loop conditions are tested again at the bottom of the loop: continue, break, && and ||, a call
// in the condition, a condition false from the start, a float counter, and a condition too long
// to be tested twice
function loopshapes() {
  local out = ""
  local w = 0
  while (w < 6) { w++; if (w == 2) continue; if (w == 5) break; out += w }
  out += "|"
  for (local i = 0; i < 0; i++) out += "never"
  local k = 0
  while (k < 10 || k == 12) k += 3
  out += k + "|"
  local f = 0.0
  for (; f < 2; f += 0.5) out += f + ","
  out += "|"
  local calls = 0
  local lim = function() : (calls) { return 3 }
  local n = 0
  for (local i = 0; i < lim(); i++) { out += i; n++ }
  out += " " + n + "|"
  local a = 0, b = 10
  while (a < b && (a * 2 < b || a == 4) && a != 7 && b > 0 && a >= 0) a++
  out += a
  print(out + "\n")
}
loopshapes()
// a bare name called from a method: the class's method, a field holding a function, a function
// of the root table, a static function of a class, and a name found nowhere
function rootfn() { return "root" }
class Caller {
  hook = null
  constructor() { hook = function() { return "hook" } }
  function own() { return "own" }
  function run() {
    local missing
    try { nowhere() } catch (e) missing = e
    return own() + " " + hook() + " " + rootfn() + " " + missing
  }
}
print(Caller().run() + "\n")
// a call leaves numbers in its frame and a table only its frame holds; the next frame at the same
// place starts with its own values (locals without a value read null, a foreach starts at the
// first item) and the table is gone once the call returns
function leaves() {
  local a = 7, b = 2.5, c = true, d = 9, e = 11, f = 12
  local held = {}
  ::leftref <- held.weakref()
  return a + d
}
function fresh() {
  local x, y
  local keys = ""
  foreach (k, v in [5, 6]) keys += k
  return (x == null) + " " + (y == null) + " " + keys
}
leaves()
print(fresh() + " " + (leftref == null) + "\n")
// a store as a whole statement, and its value where one is used: in a local, a call argument,
// after && and in both arms of ?:
function stores() {
  local t = {}, out = ""
  t.a <- 1
  t["b"] <- 2
  t.a = t.a + 10
  t["b"] += 5
  local v = (t.c <- 3)
  out += t.a + " " + t.b + " " + t.c + " " + v + "|"
  local on = true, off = false
  on && (t.d <- 4)
  off && (t.e <- 5)
  on ? (t.f <- 6) : (t.g <- 7)
  out += ("d" in t) + " " + ("e" in t) + " " + ("f" in t) + " " + ("g" in t) + "|"
  local w = off || (t.h <- 8)
  out += w + " " + t.h + " " + (t.a = 0) + " " + t.a
  print(out + "\n")
}
stores()
// a name joined with a number or a string, for names from empty to longer than the short buffer:
// every character in place, whatever the lengths
function joins() {
  local bad = 0, n = 0
  local prefix = ""
  for (local len = 0; len <= 70; len++) {
    foreach (x in [0, 7, -3, 42, 123456789, -2147483647 - 1, "", "z", "yz", "abcdefghij"]) {
      local s = prefix + x
      local expect = prefix.len() + x.tostring().len()
      if (s.len() != expect || s.slice(0, prefix.len()) != prefix || s.slice(prefix.len()) != x.tostring()) bad++
      n++
    }
    prefix += (len % 10).tostring()
  }
  print(n + " joins, " + bad + " wrong\n")
}
joins()
// the test at a loop's bottom with a counter that stops being an integer: a float, a table
// (ordered against a number by its type), and a string, whose comparison error is caught; then
// every comparison with a constant
function bottomtests() {
  local out = ""
  for (local i = 0; i < 3; i += 0.75) out += i + ","
  out += "|"
  local c = 0
  for (local i = 0; i < 3; i = i == 1 ? {} : i + 1) c++
  out += c + "|"
  try {
    for (local i = 0; i < 3; i = "x") out += "pass "
  } catch (e) out += e + "|"
  local k = 0
  for (local i = 10; i > 5; i--) k++
  for (local i = 0; i <= 4; i++) k++
  for (local i = 9; i >= 9; i--) k++
  for (local i = 0; i != 6; i += 2) k++
  for (local i = 0; i == 0; i++) k++
  out += k + "|"
  // a step of a float counter, a step that fails, and a continue that lands on the test after it
  for (local i = 0.5; i < 3; i++) out += i + ","
  try {
    for (local i = 0; i < 3; i++) { out += i; if (i == 1) i = "s" }
  } catch (e) out += " " + e + "|"
  local w = 0, odd = 0
  while (w < 9) { if (w % 2) { odd++; w += 1; continue } w++ }
  out += w + " " + odd
  print(out + "\n")
}
bottomtests()
// a product with a constant: integers (wrapping at 32 bits), floats, an instance through _mul,
// and the errors of values that have no product
class Scaled {
  v = 0
  constructor(x) { v = x }
  function _mul(o) { return "scaled " + v * o }
}
function products() {
  local i = 7, big = 0x40000000, f = 1.5, out = ""
  out += i * 3 + " " + i * -2 + " " + i * 0 + " " + big * 4 + " " + (big + 1) * 3 + " "
  out += f * 2 + " " + -f * 3 + " " + Scaled(4) * 5 + "|"
  foreach (bad in [true, "s", null, [1]]) {
    try { out += bad * 2 } catch (e) out += e + ";"
  }
  local x = 5
  x = x * 6
  print(out + x + "\n")
}
products()
