// run by the sq interpreter test: the report of an uncaught error lists each frame's visible
// locals innermost block first, last declared first
function fail(a, b) {
  local c = a + b
  {
    local d = "in"
    throw "bad " + c
  }
}
local x = 1
fail(x, 2)
