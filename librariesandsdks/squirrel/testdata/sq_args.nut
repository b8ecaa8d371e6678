// run by the sq interpreter test: arguments arrive in vargv
local s = "" + vargc
for (local i = 0; i < vargc; i++) s += " " + vargv[i]
print(s + "\n")
