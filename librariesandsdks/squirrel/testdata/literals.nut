// Numeric and array literals as the data scripts write them.
function compiles(src) {
  try { compilestring(src); return "ok" } catch (e) { return e }
}
local cases = [
  // [source, expected value or compile outcome]
  ["return 09", 9],
  ["return 08 + 1", 9],
  ["return 017", 15],
  ["return 00", 0],
  ["return 0x1F", 31],
  ["return 1.5e2", 150.0],
  ["return 2.e1", 20.0],
  ["return 'A'", 65],
  ["return [1 2 3].len()", 3],
  ["return [1, 2 3,].len()", 3],
  ["return [\"a\" \"b\"][1]", "b"],
  ["return [[1 2], [3 4]][1][0]", 3],
]
foreach (c in cases) {
  local f = compilestring(c[0])
  local r = f()
  print(c[0] + " -> " + r + (r == c[1] ? "" : " WRONG") + "\n")
}
foreach (src in ["return 1e3", "return 5E2", "return 1x", "return 078", "return 1.5e"])
  print(src + " -> " + compiles(src) + "\n")
