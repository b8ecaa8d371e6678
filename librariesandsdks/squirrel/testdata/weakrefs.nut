// weak references and the cycle collector
local obj = { name = "target" }
local w = obj.weakref()
print(typeof w + " " + w.ref().name + "\n")
local holder = { slot = w }
print(holder.slot.name + " " + typeof holder.slot + "\n")
local arr = [w]
print(arr[0].name + "\n")
obj = null
print(typeof w.ref() + " " + holder.slot + " " + arr[0] + "\n")
print((5).weakref() + " " + typeof (1.5).weakref() + " " + true.weakref() + "\n")
local s = "str"; print(typeof s.weakref() + "\n")
local a = {}, b = {}
a.other <- b; b.other <- a
local wa = a.weakref()
a = null; b = null
print(typeof wa.ref() + "\n")
print((collectgarbage() >= 2) + " " + typeof wa.ref() + "\n")
class Node { next = null; constructor() { next = this } }
local wn = Node().weakref()
print(typeof wn.ref() + " ")
collectgarbage()
print(typeof wn.ref() + "\n")
local live = { me = null }
live.me = live
collectgarbage()
print(typeof live.me + "\n")
local f = function() { return 1 }
local bound = f.bindenv({ x = 1 })
print(bound() + "\n")
