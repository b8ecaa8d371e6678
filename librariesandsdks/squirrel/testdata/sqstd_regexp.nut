// regexp: each case is a pattern, a subject and, optionally, a start offset. Prints whether the
// whole subject matches, the first match found by search, and every capture as [begin,end) text.
function visible(s) {
  local out = "";
  foreach (ch in s) out += ch < 32 ? format("\\x%02x", ch) : ch.tochar();
  return out;
}
function show(text, r) {
  return r == null ? "-" : "[" + r.begin + "," + r.end + ")'" + visible(text.slice(r.begin, r.end)) + "'";
}
local cases = [
  ["abc", "abc"],
  ["abc", "xxabcxx"],
  ["a.c", "a-c"],
  ["^ab", "abab"],
  ["^ab", "cab"],
  ["ab$", "abab"],
  ["a|b|cd", "xcd"],
  ["gr(a|e)y", "grey"],
  ["a*", "aaab"],
  ["a+b", "caaab"],
  ["colou?r", "color"],
  ["a{3}", "aaaa"],
  ["a{2,}", "a aa aaaa"],
  ["a{1,2}b", "aaab"],
  ["x{0}y", "y"],
  ["[abc]+", "xxbcaz"],
  ["[^abc]+", "abxyzc"],
  ["[a-c0-2]+", "zzb1c9"],
  ["[-a]+", "b-a-b"],
  ["[\\d.]+", "v1.25;"],
  ["[\\]]", "a]b"],
  ["\\d+", "abc 123 def"],
  ["\\D+", "12ab34"],
  ["\\w+", "  foo_1 bar"],
  ["\\W+", "ab, cd"],
  ["\\s+", "a \t b"],
  ["\\S+", "  xyz  "],
  ["\\a+", "12abc3"],
  ["\\A+", "ab12c"],
  ["\\l+", "ABcdE"],
  ["\\u+", "abCDe"],
  ["\\x+", "zz0fAgg"],
  ["\\X+", "0fzzA"],
  ["\\p+", "ab,.;cd"],
  ["\\P+", ";;ab;"],
  ["\\c", "ab\tc"],
  ["\\C+", "\t\tab"],
  ["\\bfoo\\b", "foobar foo"],
  ["\\Boo", "foo"],
  ["a\\.b", "axb a.b"],
  ["\\t", "x\ty"],
  ["\\n", "x\ny"],
  ["(\\d+)-(\\d+)", "tel 12-345"],
  ["(?:ab)+(c)", "ababc"],
  ["(a)|(b)", "b"],
  ["(a(b(c)))", "abc"],
  ["(\\w+)@(\\w+)\\.com", "mail me@host.com now"],
  ["(a*)*b", "aab"],
  ["(a|ab)c", "abc"],
  ["(\\d+) ([a-zA-Z]+)(\\p)", "stuff 123 Test;"],
  ["o", "foo boo", 3],
  ["^o", "foo", 1],
  ["", "abc"],
  // a descending range compiles and holds no char; the chars beside it still count
  ["[z-a]", "mza"],
  ["[^z-a]+", "mza"],
  ["x[z-ab]", "axbxz"],
];
foreach (c in cases) {
  local ex = regexp(c[0]);
  local text = c[1];
  local start = c.len() > 2 ? c[2] : 0;
  local line = c[0] + " ~ " + text.len() + ":" + (ex.match(text) ? "whole" : "part");
  line += " search " + show(text, ex.search(text, start));
  local caps = ex.capture(text, start);
  if (caps != null) {
    line += " capture";
    foreach (r in caps) line += " " + show(text, r);
  }
  print(line + "\n");
}
