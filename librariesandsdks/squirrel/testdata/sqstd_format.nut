// format: each case is a format string and its arguments; prints "format | result |".
local cases = [
  ["plain text"],
  ["100%% sure"],
  ["%d", 42],
  ["%i", -7],
  ["%5d", 42],
  ["%-5d", 42],
  ["%05d", -42],
  ["%+d", 42],
  ["% d", 42],
  ["%d", 3.99],
  ["%d", -2147483647 - 1],
  ["%x", 255],
  ["%X", 255],
  ["%#x", 255],
  ["%08X", -1],
  ["%o", 8],
  ["%u", -1],
  ["%c", 65],
  ["%3c", 'z'],
  ["%f", 1.5],
  ["%.2f", 3.14159],
  ["%8.3f", -2.5],
  ["%-8.1f|", 2.25],
  ["%f", 2],
  ["%e", 12345.678],
  ["%.3E", 0.00125],
  ["%g", 0.0001],
  ["%G", 1.0e20],
  ["%s", "text"],
  ["%10s", "right"],
  ["%-10s", "left"],
  ["%.3s", "truncate"],
  ["%s=%d (%s)", "key", 10, "note"],
  ["%99d", 1],
];
foreach (c in cases) {
  local args = [this];
  args.extend(c);
  local out = format.acall(args);
  if (out.len() > 40) out = out.len() + " chars, ends " + out.slice(-3);
  print(c[0] + " | " + out + " |\n");
}
