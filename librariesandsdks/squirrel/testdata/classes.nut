// classes, inheritance, statics, attributes and metamethods
class Shape </ kind = "abstract" /> {
  constructor(n) { name = n }
  function area() { return 0 }
  function describe() { return name + " area " + area() }
  </ doc = "the name" /> name = null
  static count = 0
  static ORIGIN = [0, 0]
}
class Rect extends Shape {
  constructor(w, h) { Shape.constructor(w + "x" + h); width = w; height = h }
  function area() { return width * height }
  width = 0; height = 0
}
local r = Rect(3, 4)
print(r.describe() + " " + (r instanceof Rect) + " " + (r instanceof Shape) + " " + (Rect.parent == Shape) + "\n")
print(typeof r + " " + typeof Rect + " " + (r.getclass() == Rect) + " " + Shape.getattributes(null).kind + " " + Shape.getattributes("name").doc + "\n")
print(Shape.ORIGIN.len() + " " + ("area" in r) + " " + r.rawin("width") + " " + ("nothing" in r) + "\n")
local r2 = Rect(1, 1); r2.width = 10
print(r.width + " " + r2.width + " " + r2.area() + "\n")
try { r.newmember <- 1 } catch (e) { print(e + "\n") }
try { r.undefined = 1 } catch (e) { print(e + "\n") }
try { Rect.late <- 1 } catch (e) { print(e + "\n") }
class Late {}
Late.added <- 5
function Late::method() { return added * 2 }
print(Late().method() + "\n")
try { class Bad extends 5 {} } catch (e) { print(e + "\n") }
local inst = Shape.instance(); print((inst.name == null) + "\n")

class Vec {
  x = 0; y = 0
  constructor(a, b) { x = a; y = b }
  function _add(o) { return Vec(x + o.x, y + o.y) }
  function _sub(o) { return Vec(x - o.x, y - o.y) }
  function _mul(k) { return Vec(x * k, y * k) }
  function _div(k) { return Vec(x / k, y / k) }
  function _modulo(k) { return Vec(x % k, y % k) }
  function _unm() { return Vec(-x, -y) }
  function _cmp(o) { return (x * x + y * y) - (o.x * o.x + o.y * o.y) }
  function _tostring() { return "(" + x + "," + y + ")" }
  function _typeof() { return "Vec" }
  function _call(self, k) { return x * k }
  function _cloned(orig) { x = orig.x + 100 }
  function _get(k) { if (k == "len") return x + y; throw "no member " + k }
  function _set(k, v) { ::print("_set " + k + "\n") }
  function _nexti(prev) { if (prev == null) return "x"; if (prev == "x") return "y"; return null }
}
local a = Vec(1, 2), b = Vec(3, 4)
print((a + b) + " " + (b - a) + " " + (a * 3) + " " + (b / 2) + " " + (b % 2) + " " + (-a) + "\n")
print((a < b) + " " + (a > b) + " " + (a <= Vec(2, 1)) + " " + typeof a + " " + a(10) + "\n")
print((clone a).x + " " + a.len + "\n")
try { a.missing } catch (e) { print(e + "\n") }
a.zzz = 1
foreach (k, v in b) print(k + "=" + v + " ")
print("\n")
class Counter {
  static log = []
  function _inherited(attrs) { ::print("inherited " + (attrs ? attrs.tag : "none") + "\n"); }
  function _newmember(key, value, attrs) { ::print("member " + key + "\n"); }
}
class Sub extends Counter </ tag = "t" /> { function foo() {} }
print(("foo" in Sub) + "\n")
class Base1 { function Who() { return "base" } function Call() { return Who() } }
class Derived1 extends Base1 { function Who() { return "derived" } function Call() { return "via " + ::Base1.Call() } }
print(Derived1().Call() + " " + Base1.Who() + "\n")
class Deep { n = 0; child = null; constructor(k) { n = k; if (k > 0) child = Deep(k - 1) } }
local deep = Deep(500)
print(deep.child.child.n + " " + (deep instanceof Deep) + "\n")
