// tables, arrays and delegation
local t = { a = 1, b = "two", [10] = "ten", function f() { return a + 1; } }
print(t.a + " " + t["b"] + " " + t[10] + " " + t.f() + " " + t.len() + "\n")
t.c <- 3; t.a = 5
print(t.c + " " + t.a + " " + ("c" in t) + " " + ("z" in t) + " " + t.rawin("a") + "\n")
print(delete t.c); print(" " + ("c" in t) + "\n")
try { t.zz = 1 } catch (e) { print(e + "\n") }
try { print(t.nope) } catch (e) { print(e + "\n") }
try { t[null] <- 1 } catch (e) { print(e + "\n") }
local keys = []
foreach (k, v in {x = 1}) keys.append(k + "=" + v)
print(keys[0] + "\n")
local base = { kind = "base", function describe() { return kind + ":" + name } }
local obj = delegate base : { name = "obj" }
print(obj.describe() + " " + obj.kind + " " + ("kind" in obj) + " " + obj.rawin("kind") + "\n")
obj.kind = "changed"
print(base.kind + "\n")
local meta = {
  function _get(k) { return "got " + k }
  function _set(k, v) { ::print("set " + k + "=" + v + "\n"); return v }
  function _newslot(k, v) { ::print("newslot " + k + "\n"); }
  function _delslot(k) { ::print("delslot " + k + "\n"); }
  function _call(self, a, b) { return a * b }
  function _typeof() { return "special" }
  function _tostring() { return "<meta>" }
  function _cloned(orig) { ::print("cloned\n") }
}
local m = delegate meta : {}
print(m.anything + "\n")
m.x = 5
m.y <- 6
delete m.q
print(m(6, 7) + " " + typeof m + " " + m + "\n")
local c = clone m
print((c.parent == meta) + "\n")
local arr = [1, 2, 3]
arr.push(4); arr.insert(0, 0); print(arr.len() + " " + arr.top() + " " + arr.pop() + " " + arr.remove(0) + "\n")
arr.extend([7, 8]); arr.reverse(); print(arr[0] + "," + arr[1] + "," + arr[4] + "\n")
local s = arr.slice(1, 3); print(s.len() + " " + s[0] + "\n")
arr.resize(2); print(arr.len() + "\n"); arr.resize(4, "f"); print(arr[3] + "\n")
local a2 = array(3, 0); a2[1] = 9; print(a2[0] + a2[1] + a2[2] + "\n")
try { a2[5] = 1 } catch (e) { print(e + "\n") }
try { a2.pop(); a2.pop(); a2.pop(); a2.pop() } catch (e) { print(e + "\n") }
local str = ""; foreach (i, ch in "ab") str += i + ":" + ch + " "; print(str + "\n")
::t2 <- 7; print(getroottable().rawin("print") + " " + ::t2 + "\n")
local total = 0; local big = {}
for (local i = 0; i < 1000; i++) big[i] <- i; foreach (k, v in big) total += v; print(total + " " + big.len() + "\n")
for (local i = 0; i < 1000; i += 2) delete big[i]; print(big.len() + " " + big[999] + "\n")
big.clear(); print(big.len() + "\n")
// keys put back after their nodes died, then more keys than the table holds: every key is found
local churn = {}
for (local i = 0; i < 64; i++) churn["k" + i] <- i
for (local i = 0; i < 64; i += 3) delete churn["k" + i]
for (local i = 0; i < 200; i++) churn[i] <- i
local found = 0
for (local i = 1; i < 64; i++) if (i % 3 != 0 && churn["k" + i] == i) found++
for (local i = 0; i < 200; i++) if (churn[i] == i) found++
print(found + " " + churn.len() + "\n")
// a table past 65536 nodes (a node array of its own large block), filled with string and integer
// keys, then emptied so that it shrinks through every size back to the smallest
local large = {}
for (local i = 0; i < 40000; i++) { large["s" + i] <- i; large[i] <- -i }
local largesum = 0
foreach (k, v in large) largesum += v
local largefound = 0
for (local i = 0; i < 40000; i++) if (large["s" + i] == i && large[i] == -i) largefound++
print(large.len() + " " + largesum + " " + largefound + "\n")
for (local i = 0; i < 40000; i++) { delete large["s" + i]; delete large[i] }
large["last"] <- 1
foreach (k, v in large) print(k + " " + v + " " + large.len() + "\n")
