// io on files in the directory TMP: numbers and blobs through a file, seek/len/eos, modes, and
// loading scripts and compiled closures with loadfile, dofile and writeclosuretofile.
local path = TMP + "data.bin";
local f = file(path, "wb+");
f.writen(1234, 'i'); f.writen(-3, 's'); f.writen(0.5, 'f'); f.writen(200, 'b');
local b = blob(); b.writen(0x41424344, 'i');
f.writeblob(b);
print("written len " + f.len() + " tell " + f.tell() + " flush " + f.flush() + "\n");
f.seek(0);
print("read " + f.readn('i') + " " + f.readn('s') + " " + f.readn('f') + " " + f.readn('b') + "\n");
local rest = f.readblob(100);
print("readblob " + rest.len() + " " + rest.readn('i') + "\n");
print("eos " + f.eos() + "\n");
f.seek(-4, 'e'); print("seek e tell " + f.tell() + "\n");
f.seek(2); f.seek(1, 'c'); print("seek c tell " + f.tell() + "\n");
f = null;

local g = file(path, "rb");
print("reopened len " + g.len() + " first " + g.readn('i') + "\n");
g = null;

local script = file(TMP + "script.nut", "wb");
foreach (ch in "return 6 * 7 + (this.rawin(\"marker\") ? 1000 : 0);") script.writen(ch, 'b');
script = null;
local fn = loadfile(TMP + "script.nut");
print("loadfile " + typeof fn + " " + fn() + "\n");
marker <- true;
print("dofile " + dofile(TMP + "script.nut") + "\n");

function compiled(a, b) { return format("%s-%d", a, b * 2); }
writeclosuretofile(TMP + "closure.cnut", compiled);
local back = loadfile(TMP + "closure.cnut");
print("closure file " + back("x", 21) + "\n");
local check = file(TMP + "closure.cnut", "rb");
print("closure tag " + format("%02X%02X", check.readn('b'), check.readn('b')) + "\n");
check = null;

local bom = file(TMP + "bom.nut", "wb");
foreach (ch in "\xEF\xBB\xBFreturn \"bom ok\";") bom.writen(ch, 'b');
bom = null;
print(dofile(TMP + "bom.nut") + "\n");
print("std streams " + typeof stdout + " " + typeof stdin + " " + typeof stderr + "\n");
