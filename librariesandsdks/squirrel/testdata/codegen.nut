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
