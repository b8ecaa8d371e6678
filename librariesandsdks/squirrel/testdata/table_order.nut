// The order foreach walks a table in: node order, as the hashes of the keys and the layout of
// the nodes give it. The rules each expected order below follows from:
// - hashes: an integer is its own hash, a float hashes to its integer part, true to 1, a string
//   to h = length, then h ^= (h << 5) + (h >> 2) + c for each char c, sign-extended (from 64
//   chars on only some chars of the start count);
// - a table has a power-of-two count of nodes, at least 4; a literal with n keys starts with
//   room for n. A key's main position is its hash & (nodes - 1);
// - a new key takes its main position when that is free. Otherwise it takes the node the free
//   mark points at (the mark starts at the last node and only moves down), chained after the
//   occupant; but when the occupant is a guest from another chain, the guest moves to that node
//   and the new key takes its main position. After each insert the mark moves down to a free
//   node; when none is left the table is rebuilt: doubled when 3/4 or more of its nodes were in
//   use before the insert, halved at 1/4 or less (never below 4), else the same size, and every
//   key, the new one included, goes in again in old node order;
// - a delete empties the node (its chain link stays), then rebuilds the table by the same test,
//   but only to double or halve it.
// Below, k@n is key k in node n, (m) a main position.
function keys(t) {
  local s = ""
  foreach (k, v in t) s += (s == "" ? "" : " ") + k
  return s
}
function build(list) {
  local t = {}
  foreach (k in list) t[k] <- 1
  return t
}
function drop(t, list) {
  foreach (k in list) delete t[k]
  return t
}
function add(t, list) {
  foreach (k in list) t[k] <- 1
  return t
}

// 4 nodes: alpha@0, beta@2, gamma (2) chains to the mark at 3; delta (3) finds gamma a guest
// there, moves it to the mark at 1 and takes 3; no free node is left with 3 of 4 in use: 8 nodes,
// rebuilt in the order alpha gamma beta delta: alpha@4, gamma@6, beta@2, delta@7. Then epsilon@3,
// zeta (2) chains to the mark at 5, eta (2) to the mark at 1.
local greek = build(["alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta"])
print("strings: " + keys(greek) + "\n")
// a copy is a new table of as many nodes that gets the keys in node order eta beta epsilon alpha
// zeta gamma delta: eta (2) now takes node 2 itself, beta (2) chains to 7, zeta (2) to 6; gamma
// (6) moves zeta to 5, and delta (7) moves beta down to the mark, which has reached 1
print("copy: " + keys(clone greek) + "\n")
// a literal of 5 keys starts with 8 nodes: red@6, green@3, blue@7, cyan (3) chains to 5, gold@1
print("literal: " + keys({red = 1, green = 1, blue = 1, cyan = 1, gold = 1}) + "\n")
// one by one they start in 4 nodes: red@2, green@3, blue (3) chains to 1; cyan (3) chains to the
// mark at 0, which leaves no free node: 8 nodes, rebuilt in the order cyan blue red green, so
// cyan@3, blue@7, red@6 and green (3) chains to the mark at 5; then gold@1
print("literal keys one by one: " + keys(build(["red", "green", "blue", "cyan", "gold"])) + "\n")
// 4 nodes: 7@3, 3 (3) chains to 2, 12@0, 4 (0) chains to 1: full, 8 nodes in the order 12 4 3 7:
// 12@4, 4 (4) chains to 7, 3@3, then 7 (7) finds 4 a guest there and moves it to the mark at 6;
// 20 (4) chains to the mark at 5, 1@1
print("integers: " + keys(build([7, 3, 12, 4, 20, 1])) + "\n")
// integer parts 2, 1, 10, -3, 6: 2.5@2, 1.5@1, 10.75 (2) chains to 3, -3.5 (0xfffffffd & 3 = 1)
// chains to 0: full, 8 nodes in the order -3.5 1.5 2.5 10.75: -3.5@5, 1.5@1, 2.5@2, 10.75 (2)
// chains to the mark at 7; then 6.25@6
print("floats: " + keys(build([2.5, 1.5, 10.75, -3.5, 6.25])) + "\n")
// "a" hashes to 1 ^ ((1 << 5) + 0 + 97) = 0x80, "b" to 0x83; true hashes like 1 but is another
// key: a@0, 1@1, 2.5@2, true (1) chains to 3: full, 8 nodes: a@0, 1@1, 2.5@2, true (1) chains to
// 7; b@3; -1 (0xffffffff & 7 = 7) finds true a guest at 7, which moves to the mark at 6
print("mixed: " + keys(build(["a", 1, 2.5, true, "b", -1])) + "\n")
// the bytes of e-acute (c3 a9) and u-umlaut (c3 bc) are sign-extended: hashes 0x203fc8 and
// 0x203fdd against 0x84 for "e" and 0x99 for "x". 4 nodes: e-acute@0, e (0) chains to 3,
// u-umlaut@1, x (1) chains to 2: full, 8 nodes in the order e-acute u-umlaut x e: e-acute@0,
// u-umlaut@5, x@1, e@4
print("non-ASCII: " + keys(build(["\xc3\xa9", "e", "\xc3\xbc", "x"])) + "\n")
// 71 chars: the hash leaves out the last char, so these four share one hash (3 in 4 nodes):
// a@3, b chains to 2, c to 1, d to 0 and no free node is left: 8 nodes, rebuilt in the order
// d c b a, all with main position 3: d@3, c chains to 7, b to 6, a to 5
local p = ""
for (local i = 0; i < 70; i++) p += "p"
local longs = ""
foreach (k, v in build([p + "a", p + "b", p + "c", p + "d"])) longs += k.slice(70)
print("long strings: " + longs + "\n")
// 16, 32, 48 share main position 0 in 4 and 8 nodes and chain from the top; 17 and 33 chain
// after 1 in 8 nodes; 64 (0) fills the last free node: 16 nodes, rebuilt in old node order
// 16 1 2 33 17 32 48 64, where 48, 32 and 64 chain from 16 and 17, 33 from 1; then 5@5
print("colliding: " + keys(build([16, 32, 48, 1, 2, 17, 33, 64, 5])) + "\n")
// 0..9 sit in their own nodes of 16; deleting 0 2 4 6 8 leaves 5, deleting 9 leaves 4, a
// quarter: 8 nodes with 1 3 5 7 in their own nodes; then 30@6, 11 (3) chains to the mark at 4
print("after deletes: " + keys(add(drop(build([0, 1, 2, 3, 4, 5, 6, 7, 8, 9]), [0, 2, 4, 6, 8, 9]), [30, 11])) + "\n")
// 7 keys in 8 nodes; deleting 5 leaves 6, still 3/4: the delete doubles the table to 16, where
// each key has its own node
print("delete that grows: " + keys(drop(build([12, 3, 9, 6, 1, 14, 5]), [5])) + "\n")
// a deleted node keeps its chain link: 8 nodes hold 17@1 -> 9@6 -> 1@7, 2@2, 3@3; deleting 9
// empties node 6 but leaves 17 -> 6 -> 7; 7 (7) finds 1 a guest and moves it to the mark at 5,
// relinking 6 -> 5; 1 is still found through the empty node; 4@4
local linked = add(drop(build([1, 9, 17, 2, 3]), [9]), [7, 4])
print("chain through a deleted node: " + keys(linked) + " / " + (1 in linked) + " " + (9 in linked) + "\n")
