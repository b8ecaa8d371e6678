// strip, lstrip, rstrip and split.
function show(a) {
  local s = "[";
  foreach (i, v in a) s += (i ? "," : "") + "'" + v + "'";
  return s + "]";
}
local text = " \t padded text \n ";
print("strip '" + strip(text) + "'\n");
print("lstrip '" + lstrip(text).slice(0, 6) + "' " + lstrip(text).len() + "\n");
print("rstrip " + rstrip(text).len() + " '" + rstrip(text).slice(-4) + "'\n");
print("strip blank '" + strip(" \t\r\n") + "' empty '" + strip("") + "'\n");
local splits = [
  ["1.2-3;4/5", ".-/;"],
  ["a,,b,", ","],
  [",,,", ","],
  ["", ","],
  ["no separators", ";"],
  ["key = value", " ="],
];
foreach (c in splits) print("split '" + c[0] + "' by '" + c[1] + "' " + show(split(c[0], c[1])) + "\n");
