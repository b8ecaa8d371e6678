// A table lets go of every key and value it holds when it goes, whichever way they went in.
// Each table below holds plain numbers first, then an object by one way; the object's weak
// reference shows whether it was let go once the table went.
function freed(fill) {
  local obj = {}
  local w = obj.weakref()
  local t = {}
  for (local i = 0; i < 10; i++) t[i] <- i
  t = fill(t, obj)
  obj = null
  local held = typeof w.ref()
  t = null
  return held + " -> " + typeof w.ref()
}
print("new integer key: " + freed(function(t, o) { t[10] <- o; return t }) + "\n")
print("integer key in a chain: " + freed(function(t, o) { t[16] <- o; return t }) + "\n")
print("assigned: " + freed(function(t, o) { t[3] = o; return t }) + "\n")
print("new slot over a number: " + freed(function(t, o) { t[3] <- o; return t }) + "\n")
print("raw set: " + freed(function(t, o) { t.rawset(3, o); return t }) + "\n")
print("as a key: " + freed(function(t, o) { t[o] <- 1; return t }) + "\n")
print("grown after: " + freed(function(t, o) {
  t[100] <- o
  for (local i = 10; i < 100; i++) t[i] <- i
  return t
}) + "\n")
print("shrunk after: " + freed(function(t, o) {
  t[100] <- o
  for (local i = 0; i < 10; i++) delete t[i]
  return t
}) + "\n")
print("copy: " + freed(function(t, o) { t[3] = o; return clone t }) + "\n")
// plain numbers only: the table goes without a walk and the numbers read back as they went in
local sum = 0
local nums = {}
for (local i = 0; i < 1000; i++) nums[i] <- i * 3
for (local i = 0; i < 1000; i++) sum += nums[i]
print("numbers: " + nums.len() + " " + sum + "\n")
