// Members of the built-in delegates that the data scripts use.
function describe(f) {
  local i = f.getinfos()
  if (i.native) return "native " + i.name + " paramscheck " + i.paramscheck + " typechecks " + i.typecheck.len()
  local s = i.name + " from " + i.src + " varargs " + i.varargs + " parameters"
  foreach (p in i.parameters) s += " " + p
  s += " defaults"
  foreach (d in i.defparams) s += " " + d
  return s
}
function scale(x, factor = 2, offset = 0.5) { return x * factor + offset }
function variadic(first, ...) { return vargc }
print(describe(scale) + "\n")
print(describe(variadic) + "\n")
print(describe(function() {}) + "\n")
print(describe(print) + "\n")
print(describe("".len) + "\n")

local conv = [
  ["42", 42], ["  -17", -17], ["5e2", 5], ["12abc", 12], ["2.9", 2], ["-2.9", -2],
  ["2147483647", 2147483647], ["2147483648", 2147483647], ["99999999999", 2147483647],
  ["-2147483649", -2147483647 - 1], ["0x10", 0],
]
foreach (c in conv) {
  local r = c[0].tointeger()
  print("\"" + c[0] + "\".tointeger() -> " + r + (r == c[1] ? "" : " WRONG") + "\n")
}
try { "abc".tointeger() } catch (e) print("\"abc\".tointeger(): " + e + "\n")
