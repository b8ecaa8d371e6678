// Equality compares the stored value; ordering covers values that have no natural order.
local nan = 0.0 / 0.0
local negzero = -0.0
local eq = [
  ["-0.0 == 0.0", negzero == 0.0, false],
  ["-0.0 != 0.0", negzero != 0.0, true],
  ["nan == nan", nan == nan, true],
  ["0 == 0.0", 0 == 0.0, true],
  ["1 == 1.0", 1 == 1.0, true],
  ["null == false", null == false, false],
  ["\"1\" == 1", "1" == 1, false],
]
foreach (c in eq) print(c[0] + ": " + c[1] + (c[1] == c[2] ? "" : " WRONG") + "\n")
local t1 = {}, t2 = {}, a1 = [], a2 = []
class K {}
local i1 = K(), i2 = K()
local ord = [
  ["nan > 0", nan > 0, true],
  ["nan < 0", nan < 0, false],
  ["2147483647 > -1", 2147483647 > -1, true],
  ["-2147483648 < 2147483647", -2147483647 - 1 < 2147483647, true],
  ["null < 0", null < 0, true],
  ["null <= null", null <= null, true],
  ["false < true", false < true, true],
  ["true > false", true > false, true],
  ["t1 < t2 (made first)", t1 < t2, true],
  ["t2 > t1", t2 > t1, true],
  ["t1 <= t1", t1 <= t1, true],
  ["a1 < a2", a1 < a2, true],
  ["i1 < i2", i1 < i2, true],
  ["{} < [] (type order)", t1 < a1, true],
  ["null < {}", null < t1, true],
]
foreach (c in ord) print(c[0] + ": " + c[1] + (c[1] == c[2] ? "" : " WRONG") + "\n")
// sort without a comparator orders tables by creation and mixed values by type
local tabs = [t2, t1, {n = 3}]
tabs.sort()
print((tabs[0] == t1) + " " + (tabs[1] == t2) + " " + ("n" in tabs[2]) + "\n")
local mixed = [true, null, false, 2, 1.5]
mixed.sort()
foreach (m in mixed) print(m + " ")
print("\n")
// A register against an integer constant, for each comparison, below, at and above the constant,
// both as a value and as the condition of a branch; then non-integers against the constant.
foreach (v in [4, 5, 6]) {
  local vals = [v == 5, v != 5, v < 5, v <= 5, v > 5, v >= 5]
  local s = ""
  if (v == 5) s += "=";
  if (v != 5) s += "!";
  if (v < 5) s += "<";
  if (v <= 5) s += "L";
  if (v > 5) s += ">";
  if (v >= 5) s += "G";
  local line = v + ":"
  foreach (b in vals) line += " " + b
  print(line + " " + s + "\n")
}
foreach (v in [4.5, 5.0, -2147483647 - 1, null]) print((v < 5) + " " + (v == 5) + " " + (v >= 5) + "\n")
