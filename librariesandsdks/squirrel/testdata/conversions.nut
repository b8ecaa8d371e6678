// conversions and float formatting
print(1.0 + " " + 0.5 + " " + 100.25 + " " + 1.0e20 + " " + 1.0/3 + " " + -0.0 + " " + 123456789.0 + "\n")
print((10).tofloat() + " " + (3.99).tointeger() + " " + (-3.99).tointeger() + " " + (65).tochar() + " " + (5).tostring() + "\n")
print(typeof (10).tofloat() + " " + typeof (1.5).tointeger() + " " + typeof (1).tostring() + "\n")
print("42".tointeger() + 1); print(" "); print("2.5".tofloat() * 2); print(" "); print("-17".tointeger()); print(" "); print("1e2".tofloat()); print("\n")
try { "abc".tointeger() } catch (e) { print(e + "\n") }
print(true.tointeger() + " " + false.tofloat() + " " + true.tostring() + " " + true + "\n")
print("x" + 1 + 2 + " " + (1 + 2) + "y " + null + " " + 1.5 + "\n")
print(typeof 1 + " " + typeof 1.0 + " " + typeof "s" + " " + typeof null + " " + typeof true + " " + typeof {} + " " + typeof [] + " " + typeof print + " " + typeof function(){} + "\n")
print(type(1) + " " + _intsize_ + " " + _floatsize_ + " " + _charsize_ + "\n")
print("abc\x41\t|" + @"a\n""b" + "|" + "\"q\"" + "\n")
print("Hello".slice(-3) + " " + "Hello".slice(1, -1) + " " + "Hello".find("lo") + " " + "Hello".find("z") + " " + "MiXeD".tolower() + "\n")
print((1.0e10).tointeger() + " " + (0.1 + 0.2) + "\n")
