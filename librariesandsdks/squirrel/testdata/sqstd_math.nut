// math: the functions on integers and floats, the constants, and the seeded random sequence.
local cases = [
  ["abs", abs(-5)], ["abs float", abs(-5.7)], ["fabs", fabs(-2)], ["sqrt", sqrt(2.25)],
  ["sin", sin(PI / 2)], ["cos", cos(0)], ["tan", tan(0)], ["asin", asin(1) * 2 / PI],
  ["acos", acos(1)], ["atan", atan(1) * 4 / PI], ["atan2 y,x", atan2(1, 0) * 2 / PI],
  ["atan2 quadrant", atan2(-1, -1) / PI], ["log", log(1)], ["log10", log10(1000)],
  ["exp", exp(0)], ["pow", pow(2, 10)], ["floor", floor(-1.5)], ["ceil", ceil(-1.5)],
  ["floor type", typeof floor(2)], ["abs type", typeof abs(2.5)], ["PI", PI], ["RAND_MAX", RAND_MAX],
];
foreach (c in cases) print(c[0] + " " + c[1] + "\n");
srand(1);
local first = [];
for (local i = 0; i < 5; i += 1) first.append(rand());
srand(1);
local again = rand();
srand(12345);
local other = rand();
local inrange = true;
for (local i = 0; i < 2000; i += 1) { local r = rand(); if (r < 0 || r > RAND_MAX) inrange = false; }
print("rand " + first[0] + " " + first[1] + " " + first[2] + " " + first[3] + " " + first[4] + " again " + again + " seed 12345 " + other + " in range " + inrange + "\n");
