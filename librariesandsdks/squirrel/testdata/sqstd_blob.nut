// blob: number round trips for every type letter, byte layout, swaps, seek, resize and the
// stream functions.
function hex(b) {
  local s = "";
  foreach (i, v in b) s += format("%02x", v);
  return s;
}
local cases = [
  ['i', 0x12345678], ['i', -1], ['l', 7], ['s', -2], ['s', 32767], ['w', 65535], ['w', 0x1234],
  ['c', -128], ['c', 127], ['b', 255], ['b', 0x1ff], ['f', 1.5], ['f', -0.25], ['d', 2.5],
];
foreach (c in cases) {
  local b = blob();
  b.writen(c[1], c[0]);
  local size = b.tell();
  b.seek(0);
  print(c[0].tochar() + " " + c[1] + " -> " + hex(b) + " -> " + b.readn(c[0]) + " (" + size + " bytes, eos " + b.eos() + ")\n");
}

local b = blob(8);
print("new " + b.len() + " " + hex(b) + " tell " + b.tell() + "\n");
for (local i = 0; i < 8; i += 1) b[i] = i + 1;
print("indexed " + hex(b) + " b[7]=" + b[7] + "\n");
b.swap2(); print("swap2 " + hex(b) + "\n");
b.swap2(); b.swap4(); print("swap4 " + hex(b) + "\n");
b.swap4();
print("seek b " + b.seek(2) + " tell " + b.tell() + " readn " + b.readn('b') + "\n");
print("seek c " + b.seek(2, 'c') + " tell " + b.tell() + "\n");
print("seek e " + b.seek(-1, 'e') + " tell " + b.tell() + " readn " + b.readn('b') + " eos " + b.eos() + "\n");
print("seek past end " + b.seek(9) + " before start " + b.seek(-1) + " tell " + b.tell() + "\n");
b.seek(6);
b.writen(0x0a0b0c0d, 'i');
print("grown " + b.len() + " " + hex(b) + "\n");
b.resize(3); print("shrunk " + b.len() + " " + hex(b) + " tell " + b.tell() + "\n");
b.resize(5); print("regrown " + hex(b) + "\n");
b.seek(1);
local part = b.readblob(10);
print("readblob " + typeof part + " " + part.len() + " " + hex(part) + "\n");
local c = blob();
c.writeblob(part); c.writeblob(part);
print("writeblob " + hex(c) + " flush " + c.flush() + "\n");
local d = clone c;
d[0] = 0xee;
print("clone " + hex(c) + " / " + hex(d) + "\n");
print("casts " + castf2i(1.0) + " " + casti2f(0x40490fdb) + " " + format("%08x", swap4(0x11223344)) + " " + swap2(0x0180) + " " + castf2i(swapfloat(casti2f(0x0000803f))) + "\n");
print("readblob more than there is " + blob(3).readblob(0x7fffffff).len() + "\n");
