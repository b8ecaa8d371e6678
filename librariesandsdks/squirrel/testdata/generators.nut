// generators, resume, foreach over generators, threads
function counter(n) { for (local i = 0; i < n; i++) yield i * i; return "end" }
local g = counter(3)
print(g.getstatus() + " " + (resume g) + " " + (resume g) + " " + (resume g) + " " + (resume g) + " " + g.getstatus() + "\n")
try { resume g } catch (e) { print(e + "\n") }
try { resume 5 } catch (e) { print(e + "\n") }
local out = ""
foreach (i, v in counter(4)) out += i + ":" + v + " "
print(out + "\n")
function fibgen() { local a = 0, b = 1; while (true) { yield a; local t = a + b; a = b; b = t } }
local fg = fibgen(); local s = ""
for (local i = 0; i < 10; i++) s += (resume fg) + ","
print(s + "\n")
function trygen() { try { yield 1; throw "inside" } catch (e) { yield "caught " + e } yield 3 }
foreach (v in trygen()) print(v + " ")
print("\n")
function failing() { yield 1; local x = null; x.y = 2 }
local fl = failing(); resume fl
try { resume fl } catch (e) { print(e + " " + fl.getstatus() + "\n") }
function vgen(...) { for (local i = 0; i < vargc; i++) yield vargv[i] }
foreach (v in vgen("a", "b")) print(v)
print("\n")

function worker(a, b) {
  ::print("start " + a + " " + b + "\n")
  local r = ::suspend("first")
  ::print("resumed with " + r + "\n")
  r = ::suspend()
  ::print("second " + r + "\n")
  return "finished"
}
local th = ::newthread(worker)
print(th.getstatus() + "\n")
print(th.call("x", "y") + " " + th.getstatus() + "\n")
print((th.wakeup("hello") == getroottable()) + "\n")
print(th.wakeup() + " " + th.getstatus() + "\n")
try { th.wakeup() } catch (e) { print(e + "\n") }
function nested() { deeper(); return "back" }
function deeper() { ::suspend("from deeper") }
local t2 = ::newthread(nested)
print(t2.call() + " " + t2.wakeup() + "\n")
function st1() { ::suspend("s1"); return st2() }
function st2() { ::suspend("s2"); return st1() }
local st = ::newthread(st1)
local seq = st.call()
for (local i = 0; i < 5; i++) seq += st.wakeup()
print(seq + "\n")
local bad = ::newthread(function() { ::suspend(1); throw "thread error" })
bad.call()
try { bad.wakeup() } catch (e) { print(e + " " + bad.getstatus() + "\n") }
