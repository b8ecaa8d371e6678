// Standard library members: blob capacity and length, blob indexing, byte swaps, regexp
// sub-expressions, file type and end of stream, dates.
function hex(b) {
  local s = ""
  foreach (x in b) s += format("%02x", x)
  return s
}
local b = blob(2)
print("new len " + b.len() + "\n")
b.resize(8)
print("after resize(8) len " + b.len() + " " + hex(b) + "\n")
b.seek(0, 'e')
b.writen(0x0102, 's')
print("written past the old end len " + b.len() + " " + hex(b) + "\n")
b.resize(3)
print("after resize(3) len " + b.len() + " " + hex(b) + " tell " + b.tell() + "\n")
local idx = [
  ["b[3]", function():(b) { return b[3] }],
  ["b[-1]", function():(b) { return b[-1] }],
  ["b[5] = 1", function():(b) { b[5] = 1 }],
]
foreach (c in idx) {
  try { c[1](); print(c[0] + ": no error\n") } catch (e) print(c[0] + ": " + e + "\n")
}
local w = blob(0)
w.writen(0x8001, 'w')
w.writen(7, 'b')
w.swap2()
print("swap2 on an odd length " + hex(w) + "\n")
print("swap2 " + swap2(0x1234) + " " + swap2(0x80) + " " + swap2(-1) + " " + swap2(0x12345678) + "\n")
print("eos " + w.eos() + " ")
w.seek(0)
print(w.eos() + "\n")

local r = regexp("(\\d+)-(\\d+)?")
print("subexpcount " + r.subexpcount() + " " + regexp("abc").subexpcount() + "\n")

local f = file(TMP + "members.txt", "wb")
print("typeof " + typeof f + " eos " + f.eos() + "\n")
f.writen(65, 'c')
f = null  // releasing the instance closes the file
f = file(TMP + "members.txt", "rb")
print("read " + f.readn('c') + " eos " + f.eos())
try { f.readn('c') } catch (e) print(" (" + e + ")")
print(" after reading past the end eos " + f.eos() + "\n")
f = null  // releasing the instance closes the file

local d = date(86400 * 365, 'u')
print("date utc " + d.year + "-" + (d.month + 1) + "-" + d.day + "\n")
print("unknown format character gives a date: " + (typeof date(0, 'x')) + " " + ("year" in date(0, 'x')) + "\n")
