// run by the sq interpreter test: arguments arrive in vargv, the standard libraries are registered
local s = "" + vargc
for (local i = 0; i < vargc; i++) s += " " + vargv[i]
print(format("%s|%03d\n", s, 7))
