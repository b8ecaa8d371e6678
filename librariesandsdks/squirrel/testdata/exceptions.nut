// exceptions: throw any value, nested try, rethrow, runtime errors, errors from natives
try { throw "str" } catch (e) { print(typeof e + " " + e + "\n") }
try { throw { code = 42 } } catch (e) { print(e.code + "\n") }
try { throw null } catch (e) { print(e + "\n") }
function thrower(x) { if (x > 2) throw "too big " + x; return x }
local got = []
for (local i = 0; i < 5; i++) { try { got.append(thrower(i)) } catch (e) { got.append(e) } }
print(got[2] + " " + got[3] + "\n")
try { try { throw "inner" } catch (e) { throw "outer(" + e + ")" } } catch (e) { print(e + "\n") }
function deep(n) { if (n == 0) throw "bottom"; return deep(n - 1) + 1 }
try { deep(50) } catch (e) { print(e + "\n") }
local r = 0
for (local i = 0; i < 3; i++) { try { if (i == 1) break; r += 10 } catch (e) {} }
print(r + "\n")
function inloop() { foreach (x in [1, 2, 3]) { try { if (x == 2) return x * 100 } catch (e) {} } }
print(inloop() + "\n")
try { local a = [1]; a[7] } catch (e) { print(e + "\n") }
try { null.x } catch (e) { print(e + "\n") }
try { assert(1 == 2) } catch (e) { print(e + "\n") }
try { [].top() } catch (e) { print(e + "\n") }
try { array("x") } catch (e) { print(e + "\n") }
try { "abc".slice(2, 1) } catch (e) { print(e + "\n") }
try { foreach (x in 5) {} } catch (e) { print(e + "\n") }
try { local q = vargv[0] } catch (e) { print(e + "\n") }
try { compilestring("local = 1")() } catch (e) { print(e + "\n") }
function recurse(n) { return 1 + recurse(n + 1) }
try { recurse(0) } catch (e) { print(e + "\n") }
function viacall(n) { return ::viacall.call(this, n + 1) }
try { viacall(0) } catch (e) { print(e + "\n") }
local tbl = { function _get(k) { throw "custom " + k } }
try { (delegate tbl : {}).foo } catch (e) { print(e + "\n") }
try { throw 1.5 } catch (e) { print(typeof e + "\n") }
print("after\n")
