// Table traffic for measuring the interpreter: 100,000 integer keys and 100,000 string keys, each
// set inserted, looked up and deleted again. Run as `sq table_bench.nut`; prints the two sums and
// the sizes left, so a run that went wrong shows.
local n = 100000

local ints = {}
for (local i = 0; i < n; i++) ints[i] <- i * 2
local intsum = 0
for (local i = 0; i < n; i++) intsum += ints[i]
for (local i = 0; i < n; i++) delete ints[i]

local strs = {}
for (local i = 0; i < n; i++) strs["k" + i] <- i
local strsum = 0
for (local i = 0; i < n; i++) strsum += strs["k" + i]
for (local i = 0; i < n; i++) delete strs["k" + i]

print(intsum + " " + ints.len() + " " + strsum + " " + strs.len() + "\n")
