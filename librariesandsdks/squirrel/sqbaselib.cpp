// Base library (global functions) and the default delegates of every type.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <utility>
#include <vector>

#include "librariesandsdks/squirrel/sqvm.h"

namespace {

// Index 1 is the receiver (the script's 'this') and index 2 the first argument. The result is a
// reference into the VM's stack, not a copy, so a function that pushes, pops or runs script code
// before it is done with the value should first copy it into an SQObjectPtr.
SQObjectPtr& Arg(HSQUIRRELVM v, SQInteger idx) { return v->StackAt(idx); }

// Gives back sq_throwerror's result, so a native function can record the error and leave in one
// statement.
SQInteger Err(HSQUIRRELVM v, const char* msg) { return sq_throwerror(v, msg); }

// A native function's return value tells the VM what it left on the stack: 1 means the top value
// is the result, 0 means no result (null in the script), and SQ_ERROR means an error is pending.
SQInteger Ret(HSQUIRRELVM v, const SQObject& o) {
  v->Push(o);
  return 1;
}

// ---------------------------------------------------------------------------- global functions
SQInteger base_seterrorhandler(HSQUIRRELVM v) {
  sq_seterrorhandler(v);
  return 0;
}
SQInteger base_setdebughook(HSQUIRRELVM v) {
  sq_setdebughook(v);
  return 0;
}
SQInteger base_enabledebuginfo(HSQUIRRELVM v) {
  // The test is on the type and not on the truth value: null switches the info off, while 0 and
  // false switch it on.
  sq_enabledebuginfo(v, sqtype(Arg(v, 2)) != OT_NULL);
  return 0;
}
SQInteger base_getroottable(HSQUIRRELVM v) { return Ret(v, v->_roottable); }
SQInteger base_setroottable(HSQUIRRELVM v) {
  SQObjectPtr o = Arg(v, 2);
  // Null is accepted here, unlike in base_setconsttable, so code that reads _roottable cannot take
  // for granted that it holds a table.
  if (sqtype(o) != OT_TABLE && sqtype(o) != OT_NULL) return Err(v, "wrong parameter");
  v->_roottable = o;
  return 0;
}
SQInteger base_getconsttable(HSQUIRRELVM v) { return Ret(v, v->SS()->_consts); }
SQInteger base_setconsttable(HSQUIRRELVM v) {
  SQObjectPtr o = Arg(v, 2);
  if (sqtype(o) != OT_TABLE) return Err(v, "ivalid type, expected table");
  // The constants live in the shared state, so the change reaches the other threads that share it;
  // the root table above belongs to a single VM.
  v->SS()->_consts = o;
  return 0;
}
SQInteger base_assert(HSQUIRRELVM v) {
  if (sq_isfalse(Arg(v, 2))) return Err(v, "assertion failed");
  return 0;
}
SQInteger base_print(HSQUIRRELVM v) {
  SQObjectPtr s;
  v->ToString(SQObjectPtr(Arg(v, 2)), s);
  // The text goes through "%s" because a script string may contain percent signs: print("50%d")
  // must not be read as a format. Without a print function the call does nothing.
  if (v->SS()->_printfunc && sqtype(s) == OT_STRING) v->SS()->_printfunc(v, "%s", _string(s)->_val);
  return 0;
}
SQInteger base_compilestring(HSQUIRRELVM v) {
  // This copy holds a reference to the source text while the compiler works on the stack.
  SQObjectPtr src = Arg(v, 2);
  const char* name = "unnamedbuffer";
  if (sq_gettop(v) > 2 && sqtype(Arg(v, 3)) == OT_STRING) name = _string(Arg(v, 3))->_val;
  // SQFalse keeps a compile error from being reported to the compiler error handler; the script
  // still gets it as an exception through SQ_ERROR. On success the compiled function is on top of
  // the stack, which is what the 1 below returns.
  if (SQ_FAILED(sq_compilebuffer(v, _string(src)->_val, _string(src)->_len, name, SQFalse))) return SQ_ERROR;
  return 1;
}
SQInteger base_collectgarbage(HSQUIRRELVM v) { return Ret(v, SQObjectPtr(sq_collectgarbage(v))); }
SQInteger base_type(HSQUIRRELVM v) { return Ret(v, v->SS()->Str(sq_typename(Arg(v, 2)))); }

SQInteger base_getstackinfos(HSQUIRRELVM v) {
  // level 0 is this function itself, 1 the function that called it
  SQInteger level = tointeger(Arg(v, 2));
  SQStackInfos si;
  // A level beyond the call stack gives null and not an error, so a script can walk up the levels
  // until it meets null.
  if (SQ_FAILED(sq_stackinfos(v, level, &si))) return Ret(v, SQObjectPtr());
  SQSharedState* ss = v->SS();
  SQTable* t = new SQTable(ss, 4);
  // The wrapper takes a reference to the new table at once, so the table is owned while it is
  // filled and is released on leaving the function.
  SQObjectPtr to(OT_TABLE, t);
  t->NewSlot(ss->Str("func"), ss->Str(si.funcname ? si.funcname : "unknown"));
  t->NewSlot(ss->Str("src"), ss->Str(si.source ? si.source : "unknown"));
  t->NewSlot(ss->Str("line"), SQObjectPtr(si.line));
  SQTable* locals = new SQTable(ss, 0);
  SQObjectPtr lo(OT_TABLE, locals);
  // sq_getlocal pushes the value of local i and returns its name, or returns null past the last
  // one. Each value is therefore copied and popped before the next round, which keeps the stack
  // level.
  for (SQUnsignedInteger i = 0;; ++i) {
    const char* name = sq_getlocal(v, level, i);
    if (!name) break;
    SQObjectPtr val = v->_stack[v->_top - 1];
    v->Pop();
    locals->NewSlot(ss->Str(name), val);
  }
  t->NewSlot(ss->Str("locals"), lo);
  return Ret(v, to);
}

SQInteger base_newthread(HSQUIRRELVM v) {
  // Copied first, because sq_newthread pushes the new thread onto v's stack. That pushed thread is
  // the value returned; the function goes to slot 1 of the thread's own stack, where thread_call
  // expects it.
  SQObjectPtr func = Arg(v, 2);
  HSQUIRRELVM t = sq_newthread(v, 1024);
  t->Push(func);
  return 1;
}

// The result of sq_suspendvm has to be passed on unchanged, since it is the return value by which
// the VM learns that it must suspend.
SQInteger base_suspend(HSQUIRRELVM v) { return sq_suspendvm(v); }

SQInteger base_array(HSQUIRRELVM v) {
  SQInteger n = tointeger(Arg(v, 2));
  if (n < 0) return Err(v, "negative size");
  // The limit is 1 << 26, or 67108864 elements, checked before anything is allocated; array_resize
  // uses the same one.
  if (n > (1 << 26)) return Err(v, "size too big");
  SQArray* a = new SQArray(v->SS(), n);
  SQObjectPtr ao(OT_ARRAY, a);
  // Without a fill value the elements stay null. With one, the elements share it: array(3, {})
  // holds three references to a single table.
  if (sq_gettop(v) > 2)
    for (auto& x : a->_values) x = Arg(v, 3);
  return Ret(v, ao);
}

// ---------------------------------------------------------------------------- number
SQInteger number_tofloat(HSQUIRRELVM v) {
  SQObjectPtr& o = Arg(v, 1);
  // A bool is converted by hand from its integer payload, as the delegate's type mask admits bools
  // as well as numbers.
  if (sqtype(o) == OT_BOOL) return Ret(v, SQObjectPtr(_integer(o) ? 1.0f : 0.0f));
  return Ret(v, SQObjectPtr(tofloat(o)));
}
SQInteger number_tointeger(HSQUIRRELVM v) {
  SQObjectPtr& o = Arg(v, 1);
  if (sqtype(o) == OT_BOOL) return Ret(v, SQObjectPtr((SQInteger)(_integer(o) ? 1 : 0)));
  return Ret(v, SQObjectPtr(tointeger(o)));
}
// Registered under "tostring" in each of the default delegates, so a change here affects the
// values of all those types.
SQInteger obj_tostring(HSQUIRRELVM v) {
  SQObjectPtr s;
  v->ToString(SQObjectPtr(Arg(v, 1)), s);
  return Ret(v, s);
}
SQInteger number_tochar(HSQUIRRELVM v) {
  // Keeps just the low byte: 321 becomes 65, the letter A. The length is passed as 1 below, so 0
  // gives a string of one zero byte and not an empty string.
  char c = (char)tointeger(Arg(v, 1));
  return Ret(v, v->SS()->Str(&c, 1));
}
SQInteger obj_weakref(HSQUIRRELVM v) {
  sq_weakref(v, 1);
  return 1;
}

// ---------------------------------------------------------------------------- string
SQInteger string_len(HSQUIRRELVM v) { return Ret(v, SQObjectPtr(_string(Arg(v, 1))->_len)); }
// A string with a decimal point converts through its float value; any other reads its leading
// integer ("5e2" is 5) and saturates at the 32-bit limits.
SQInteger string_tointeger(HSQUIRRELVM v) {
  const char* s = _string(Arg(v, 1))->_val;
  // The decimal point alone selects the float path, so "1.5e2" gives 150 although "5e2" gives 5.
  if (strchr(s, '.')) {
    SQObjectPtr r;
    if (!sq_str2num(s, r)) return Err(v, "cannot convert the string");
    return Ret(v, SQObjectPtr(tointeger(r)));
  }
  char* end = nullptr;
  long long n = strtoll(s, &end, 10);
  // strtoll leaves end at the start when it finds no digits, so "abc" is an error, while "12abc"
  // gives 12 and "0x10" gives 0 because the base is 10.
  if (end == s) return Err(v, "cannot convert the string");
  // strtoll itself saturates at the long long limits, so even longer digit strings arrive here
  // with the right sign: "99999999999" ends as 2147483647.
  if (n > INT32_MAX) n = INT32_MAX;
  if (n < INT32_MIN) n = INT32_MIN;
  return Ret(v, SQObjectPtr((SQInteger)n));
}
SQInteger string_tofloat(HSQUIRRELVM v) {
  SQObjectPtr r;
  if (!sq_str2num(_string(Arg(v, 1))->_val, r)) return Err(v, "cannot convert the string");
  // The parsed number may be an integer or a float; tofloat makes the result a float in both
  // cases, so "12" gives 12.0.
  return Ret(v, SQObjectPtr(tofloat(r)));
}

// Works out the half-open range [s, e) for string_slice and array_slice from arguments 2 and 3. On
// success 0 <= s <= e <= len holds, which both callers rely on for their pointer and iterator
// arithmetic. On failure the error is already thrown, so they just return SQ_ERROR.
bool SliceRange(HSQUIRRELVM v, SQInteger len, SQInteger& s, SQInteger& e) {
  s = tointeger(Arg(v, 2));
  e = sq_gettop(v) > 2 ? tointeger(Arg(v, 3)) : len;
  // Negative indexes count from the end. With len 5, slice(-3, -1) gives s = 2 and e = 4, two
  // elements; a start of -6 becomes -1 and is rejected below.
  if (s < 0) s += len;
  if (e < 0) e += len;
  if (s < 0 || e < s) {
    sq_throwerror(v, "wrong indexes");
    return false;
  }
  // Together with e >= s this also bounds the start. A start equal to len is allowed and gives an
  // empty slice.
  if (e > len) {
    sq_throwerror(v, "slice out of range");
    return false;
  }
  return true;
}

SQInteger string_slice(HSQUIRRELVM v) {
  SQString* s = _string(Arg(v, 1));
  SQInteger a, b;
  if (!SliceRange(v, s->_len, a, b)) return SQ_ERROR;
  return Ret(v, v->SS()->Str(s->_val + a, b - a));
}
SQInteger string_find(HSQUIRRELVM v) {
  SQString* s = _string(Arg(v, 1));
  SQString* sub = _string(Arg(v, 2));
  SQInteger start = sq_gettop(v) > 2 ? tointeger(Arg(v, 3)) : 0;
  if (start < 0 || start > s->_len) return 0;  // a start outside the string finds nothing
  // The bound i + sub->_len <= s->_len keeps memcmp inside the string. Stored lengths are used, so
  // zero bytes take part in the match. An empty substring matches at start at once; no match
  // returns 0, which the script sees as null.
  for (SQInteger i = start; i + sub->_len <= s->_len; ++i)
    if (memcmp(s->_val + i, sub->_val, sub->_len) == 0) return Ret(v, SQObjectPtr(i));
  return 0;
}
SQInteger string_case(HSQUIRRELVM v, bool upper) {
  SQString* s = _string(Arg(v, 1));
  std::string r(s->_val, s->_len);
  for (char& c : r) {
    unsigned char u = (unsigned char)c;
    // Bytes from 0x80 up are left alone, so multibyte UTF-8 characters survive whatever the C
    // locale is. The unsigned copy matters because toupper and tolower are undefined for negative
    // char values.
    if (u < 0x80) c = (char)(upper ? toupper(u) : tolower(u));
  }
  return Ret(v, v->SS()->Str(r.data(), (SQInteger)r.size()));
}
SQInteger string_tolower(HSQUIRRELVM v) { return string_case(v, false); }
SQInteger string_toupper(HSQUIRRELVM v) { return string_case(v, true); }

// ---------------------------------------------------------------------------- table
SQInteger table_len(HSQUIRRELVM v) { return Ret(v, SQObjectPtr(_table(Arg(v, 1))->CountUsed())); }
SQInteger obj_rawget(HSQUIRRELVM v) {
  // sq_rawget replaces the key on top of the stack with the value found, without calling delegates
  // or metamethods; on failure it has set the error itself.
  if (SQ_FAILED(sq_rawget(v, 1))) return SQ_ERROR;
  return 1;
}
SQInteger obj_rawset(HSQUIRRELVM v) {
  if (SQ_FAILED(sq_rawset(v, 1))) return SQ_ERROR;
  return 0;
}
SQInteger table_rawdelete(HSQUIRRELVM v) {
  // SQTrue asks for the deleted value to be left on the stack, which is what the 1 below returns.
  if (SQ_FAILED(sq_rawdeleteslot(v, 1, SQTrue))) return SQ_ERROR;
  return 1;
}
SQInteger obj_rawin(HSQUIRRELVM v) {
  // Serves tables, classes and instances, whose delegates all register it. The value read into tmp
  // is dropped; the answer is whether Get found the key.
  SQObjectPtr self = Arg(v, 1), key = Arg(v, 2), tmp;
  bool found = false;
  switch (sqtype(self)) {
    case OT_TABLE: found = _table(self)->Get(key, tmp); break;
    case OT_CLASS: found = _class(self)->Get(key, tmp); break;
    case OT_INSTANCE: found = _instance(self)->Get(key, tmp); break;
    default: break;
  }
  return Ret(v, SQObjectPtr(found));
}
SQInteger obj_clear(HSQUIRRELVM v) {
  if (SQ_FAILED(sq_clear(v, 1))) return SQ_ERROR;
  return 0;
}

// ---------------------------------------------------------------------------- array
SQArray* Arr(HSQUIRRELVM v) { return _array(Arg(v, 1)); }
SQInteger array_len(HSQUIRRELVM v) { return Ret(v, SQObjectPtr(Arr(v)->Size())); }
SQInteger array_append(HSQUIRRELVM v) {
  // The argument lives on the VM's stack and not in this vector, so the reference stays valid when
  // push_back reallocates.
  Arr(v)->_values.push_back(Arg(v, 2));
  return 0;
}
SQInteger array_extend(HSQUIRRELVM v) {
  SQObjectPtr other = Arg(v, 2);
  // The copy makes a.extend(a) work: appending to the vector while walking it would invalidate the
  // loop. [1, 2] extended by itself becomes [1, 2, 1, 2].
  std::vector<SQObjectPtr> copy = _array(other)->_values;
  for (auto& o : copy) Arr(v)->_values.push_back(o);
  return 0;
}
SQInteger array_pop(HSQUIRRELVM v) {
  SQArray* a = Arr(v);
  if (a->_values.empty()) return Err(v, "empty array");
  // Copied before pop_back, which destroys the array's own reference and could free the value.
  SQObjectPtr last = a->_values.back();
  a->_values.pop_back();
  return Ret(v, last);
}
SQInteger array_top(HSQUIRRELVM v) {
  SQArray* a = Arr(v);
  if (a->_values.empty()) return Err(v, "top() on a empty array");
  return Ret(v, SQObjectPtr(a->_values.back()));
}
SQInteger array_insert(HSQUIRRELVM v) {
  SQArray* a = Arr(v);
  SQInteger i = tointeger(Arg(v, 2));
  // An index equal to the size is allowed and appends, whereas array_remove needs an existing
  // element: on three elements insert(3, x) works and remove(3) is an error.
  if (i < 0 || i > a->Size()) return Err(v, "index out of range");
  a->_values.insert(a->_values.begin() + i, Arg(v, 3));
  return 0;
}
SQInteger array_remove(HSQUIRRELVM v) {
  SQArray* a = Arr(v);
  SQInteger i = tointeger(Arg(v, 2));
  if (i < 0 || i >= a->Size()) return Err(v, "idx out of range");
  SQObjectPtr val = a->_values[i];
  a->_values.erase(a->_values.begin() + i);
  return Ret(v, val);
}
SQInteger array_resize(HSQUIRRELVM v) {
  SQArray* a = Arr(v);
  if (!sq_isnumeric(Arg(v, 2))) return Err(v, "size must be a number");
  SQInteger n = tointeger(Arg(v, 2));
  if (n < 0) return Err(v, "negative size");
  if (n > (1 << 26)) return Err(v, "size too big");
  SQObjectPtr fill;
  if (sq_gettop(v) > 2) fill = Arg(v, 3);
  // Shrinking drops the tail; growing keeps the old elements and fills the new places, with null
  // if no value was given. [1, 2] resized to 4 with 0 becomes [1, 2, 0, 0].
  a->_values.resize(n, fill);
  return 0;
}
SQInteger array_reverse(HSQUIRRELVM v) {
  std::vector<SQObjectPtr>& vals = Arr(v)->_values;
  // j stays one past the right-hand element, so the unsigned index cannot wrap on an empty array.
  // With three elements, 0 and 2 are swapped, then i = 1 and j = 2 end the loop.
  for (size_t i = 0, j = vals.size(); i + 1 < j; ++i, --j) std::swap(vals[i], vals[j - 1]);
  return 0;
}
SQInteger array_slice(HSQUIRRELVM v) {
  SQArray* a = Arr(v);
  SQInteger s, e;
  if (!SliceRange(v, a->Size(), s, e)) return SQ_ERROR;
  SQArray* r = new SQArray(v->SS(), 0);
  SQObjectPtr ro(OT_ARRAY, r);
  // The new array has its own list of e - s elements, but tables, arrays and other referenced
  // objects in it are shared with the source.
  r->_values.assign(a->_values.begin() + s, a->_values.begin() + e);
  return Ret(v, ro);
}

// One comparison of the sort: by the comparison function when there is one, else by the
// language's own ordering.
bool SortCompare(HSQUIRRELVM v, const SQObjectPtr& func, const SQObjectPtr& a, const SQObjectPtr& b, SQInteger& res) {
  if (sqtype(func) == OT_NULL) return v->ObjCmp(a, b, res);
  // The arguments go above this mark: the root table as 'this', then the two values, three in
  // total. The stack is popped back to the mark whether or not the call worked, so a long sort
  // does not pile up values.
  SQInteger base = v->_top;
  v->Push(v->_roottable);
  v->Push(a);
  v->Push(b);
  SQObjectPtr r;
  bool ok = v->Call(func, 3, base, r, false);
  while (v->_top > base) v->Pop();
  if (!ok) return false;
  // The result must be a number, and it is cut to an integer: a function returning 0.5 says
  // "equal", not "greater".
  if (!sq_isnumeric(r)) return v->Raise_Error("compare func failed");
  res = tointeger(r);
  return true;
}

// The language's sort: a quicksort that takes each range's first value as the pivot and
// partitions from both ends. Scripts see its order for values that compare equal and its sequence
// of calls to a comparison function, so it is kept as it is, with the left range sorted before the
// right one. The ranges wait on a list instead of the C stack, so sorted input of any length
// cannot exhaust it.
bool QuickSort(HSQUIRRELVM v, const SQObjectPtr& func, std::vector<SQObjectPtr>& a) {
  std::vector<std::pair<SQInteger, SQInteger>> ranges;
  // Ranges include both ends. An empty vector gives (0, -1), which the l >= r test skips along
  // with ranges of one element.
  ranges.emplace_back(0, (SQInteger)a.size() - 1);
  while (!ranges.empty()) {
    // The pair is copied out, because pop_back destroys the entry.
    const auto [l, r] = ranges.back();
    ranges.pop_back();
    if (l >= r) continue;
    const SQObjectPtr pivot = a[l];
    // Both indexes start one step outside the part to scan, since each scan moves before it
    // compares. For [3, 1, 2] the pivot is 3: i runs past the end to 3, j stops at 2, and the swap
    // after the loop gives [2, 1, 3] with 3 in its final place.
    SQInteger i = l, j = r + 1;
    for (;;) {
      SQInteger c = 0;
      do {
        // This leaves just the upward scan; the downward scan must still run to find where the
        // pivot belongs.
        if (++i > r) break;
        if (!SortCompare(v, func, a[i], pivot, c)) return false;
      } while (c <= 0);
      // the pivot compares equal to itself, so this scan ends at l at the latest; a comparison
      // function that says otherwise must not walk it out of the range
      do {
        --j;
        if (!SortCompare(v, func, a[j], pivot, c)) return false;
      } while (c > 0 && j > l);
      if (i >= j) break;
      std::swap(a[i], a[j]);
    }
    // The scans have crossed, so j is the last place whose value belongs on the left of the pivot.
    // Swapping puts the pivot there for good, and neither new range includes it.
    std::swap(a[l], a[j]);
    // The right range is pushed first because the list is taken from its back: the left one is
    // then handled, with all its parts, before the right one.
    ranges.emplace_back(j + 1, r);
    ranges.emplace_back(l, j - 1);
  }
  return true;
}

// Sorts a copy and puts it in place at the end: a comparison function that fails or changes the
// array cannot make the sort read outside the values.
SQInteger array_sort(HSQUIRRELVM v) {
  // Holds a reference to the array while the comparison function runs script code.
  SQObjectPtr self = Arg(v, 1);
  SQObjectPtr func;
  if (sq_gettop(v) > 1) func = Arg(v, 2);
  std::vector<SQObjectPtr> a = _array(self)->_values;
  if (a.size() > 1 && !QuickSort(v, func, a)) return SQ_ERROR;
  // Reached after a complete sort, so a failed one leaves the array's order as the sort found it.
  // Changes the comparison function made to the array, such as appended elements, are replaced by
  // the sorted copy.
  _array(self)->_values.swap(a);
  return 0;
}

// ---------------------------------------------------------------------------- closures
SQInteger closure_docall(HSQUIRRELVM v, bool raise) {
  SQObjectPtr clo = Arg(v, 1);
  // Slot 1 is the function itself; the slots after it are already laid out as its arguments,
  // beginning with its 'this'. For f.call(env, 1, 2) the top is 4, so three arguments are passed
  // in place from _stackbase + 1.
  SQInteger nargs = sq_gettop(v) - 1;
  SQObjectPtr res;
  // A failure returns SQ_ERROR for pcall as well as for call, so the caller still has to catch it.
  // The raise flag decides whether the error handler is told.
  if (!v->Call(clo, nargs, v->_stackbase + 1, res, raise)) return SQ_ERROR;
  return Ret(v, res);
}
SQInteger closure_call(HSQUIRRELVM v) { return closure_docall(v, true); }
SQInteger closure_pcall(HSQUIRRELVM v) { return closure_docall(v, false); }
SQInteger closure_doacall(HSQUIRRELVM v, bool raise) {
  SQObjectPtr clo = Arg(v, 1);
  // A copy, so the called function may change the array freely. Its first element becomes 'this',
  // which is why an empty array is refused.
  std::vector<SQObjectPtr> args = _array(Arg(v, 2))->_values;
  if (args.empty()) return Err(v, "wrong number of parameters");
  SQInteger base = v->_top;
  for (auto& a : args) v->Push(a);
  SQObjectPtr res;
  // The result is kept in res, so the pushed arguments can be popped before ok is examined and
  // both outcomes leave the stack at base.
  bool ok = v->Call(clo, (SQInteger)args.size(), base, res, raise);
  while (v->_top > base) v->Pop();
  if (!ok) return SQ_ERROR;
  return Ret(v, res);
}
SQInteger closure_acall(HSQUIRRELVM v) { return closure_doacall(v, true); }
SQInteger closure_pacall(HSQUIRRELVM v) { return closure_doacall(v, false); }
// What a function declares: for a script function its name, source, parameter names (with
// 'this'), default values and whether it takes extra arguments; for a native one its name and
// parameter checks.
SQInteger closure_getinfos(HSQUIRRELVM v) {
  SQSharedState* ss = v->SS();
  SQObjectPtr self = Arg(v, 1);
  SQTable* t = new SQTable(ss, 4);
  SQObjectPtr to(OT_TABLE, t);
  if (sqtype(self) == OT_CLOSURE) {
    SQClosure* c = _closure(self);
    SQFunctionProto* p = c->Proto();
    SQArray* params = new SQArray(ss, p->_nparams);
    SQObjectPtr po(OT_ARRAY, params);
    // Parameters are the locals that occupy the first _nparams registers from instruction 0 on;
    // the register number is the parameter's position. Locals that reuse such a register later are
    // skipped, and the first name found for a position stays.
    for (const SQLocalVarInfo& l : p->_localvarinfos)
      if (l.reg < p->_nparams && l.startpc == 0 && sqtype(params->_values[l.reg]) == OT_NULL)
        params->_values[l.reg] = l.name;
    SQArray* defs = new SQArray(ss, 0);
    SQObjectPtr dobj(OT_ARRAY, defs);
    defs->_values = c->_defaultparams;
    t->NewSlot(ss->Str("native"), SQObjectPtr(false));
    t->NewSlot(ss->Str("name"), p->_name);
    t->NewSlot(ss->Str("src"), p->_sourcename);
    t->NewSlot(ss->Str("parameters"), po);
    t->NewSlot(ss->Str("varargs"), SQObjectPtr((SQInteger)(p->_varparams ? 1 : 0)));
    t->NewSlot(ss->Str("defparams"), dobj);
  } else {
    // The delegate's type mask lets in script and native functions, so whatever is not OT_CLOSURE
    // is native here.
    SQNativeClosure* nc = _nativeclosure(self);
    SQArray* checks = new SQArray(ss, 0);
    SQObjectPtr co(OT_ARRAY, checks);
    for (SQInteger m : nc->_typecheck) checks->_values.push_back(SQObjectPtr(m));
    t->NewSlot(ss->Str("native"), SQObjectPtr(true));
    t->NewSlot(ss->Str("name"), nc->_name);
    t->NewSlot(ss->Str("paramscheck"), SQObjectPtr(nc->_nparamscheck));
    t->NewSlot(ss->Str("typecheck"), co);
  }
  return Ret(v, to);
}

SQInteger closure_bindenv(HSQUIRRELVM v) {
  // sq_bindenv takes the environment from the top of the stack and pushes a new closure bound to
  // it; the original function is left unbound.
  if (SQ_FAILED(sq_bindenv(v, 1))) return SQ_ERROR;
  return 1;
}

// ---------------------------------------------------------------------------- classes
SQInteger class_instance(HSQUIRRELVM v) {
  // Creates the instance without running the class's constructor.
  if (SQ_FAILED(sq_createinstance(v, 1))) return SQ_ERROR;
  return 1;
}
SQInteger class_getattributes(HSQUIRRELVM v) {
  SQObjectPtr cls = Arg(v, 1), key = Arg(v, 2), res;
  // A null key means the attributes of the class itself; another key names a member, and an
  // unknown member is an error.
  if (sqtype(key) == OT_NULL) res = _class(cls)->_attributes;
  else if (!_class(cls)->GetAttributes(key, res)) return Err(v, "wrong index");
  return Ret(v, res);
}
SQInteger class_setattributes(HSQUIRRELVM v) {
  SQObjectPtr cls = Arg(v, 1), key = Arg(v, 2), val = Arg(v, 3), old;
  if (sqtype(key) == OT_NULL) {
    old = _class(cls)->_attributes;
    _class(cls)->_attributes = val;
  } else {
    // This lookup both fetches the old value to return and proves that the member exists, so
    // nothing is changed when the key is wrong.
    if (!_class(cls)->GetAttributes(key, old)) return Err(v, "wrong index");
    _class(cls)->SetAttributes(key, val);
  }
  return Ret(v, old);
}
SQInteger instance_getclass(HSQUIRRELVM v) {
  if (SQ_FAILED(sq_getclass(v, 1))) return SQ_ERROR;
  return 1;
}

// ---------------------------------------------------------------------------- generators, threads
SQInteger generator_getstatus(HSQUIRRELVM v) {
  // Indexed directly by the generator's _state, so the order must follow the values of that enum.
  static const char* names[] = {"running", "suspended", "dead"};
  return Ret(v, v->SS()->Str(names[_generator(Arg(v, 1))->_state]));
}

SQInteger thread_status(SQVM* t) {
  // Tested first because a suspended thread still has its frames on the call stack and would
  // otherwise be taken for running.
  if (t->_suspended) return SQ_VMSTATE_SUSPENDED;
  return t->_callstack.empty() ? SQ_VMSTATE_IDLE : SQ_VMSTATE_RUNNING;
}

SQInteger thread_finish(HSQUIRRELVM v, SQVM* t, SQRESULT r) {
  // The error is handed from the thread to the caller's VM together with its handled flag. Cutting
  // the thread's stack to slot 1 leaves just the function, so the thread can be called again.
  if (SQ_FAILED(r)) {
    v->_lasterror = t->_lasterror;
    v->_errorhandled = t->_errorhandled;
    sq_settop(t, 1);
    return SQ_ERROR;
  }
  // The result is the thread's return value, or the value given to suspend if it stopped there. It
  // is copied before the Pop that removes it.
  SQObjectPtr res = t->_stack[t->_top - 1];
  t->Pop();
  // A suspended thread keeps its stack, as its frames need it when it wakes; a finished one is
  // reset to the function in slot 1.
  if (!t->_suspended) sq_settop(t, 1);
  return Ret(v, res);
}

SQInteger thread_call(HSQUIRRELVM v) {
  SQObjectPtr to = Arg(v, 1);
  SQVM* t = _thread(to);
  // A suspended thread has to go through wakeup instead, and a running one, including a thread
  // that calls itself, is refused.
  if (thread_status(t) != SQ_VMSTATE_IDLE) return Err(v, "wrong status");
  if (sq_gettop(t) < 1) return Err(v, "invalid thread");
  sq_settop(t, 1);
  SQInteger nargs = sq_gettop(v) - 1;
  // The root table serves as 'this', so the count is nargs + 1. For t.call(10, 20) the caller's
  // top is 3, nargs is 2 and sq_call gets 3.
  t->Push(t->_roottable);
  for (SQInteger i = 0; i < nargs; ++i) t->Push(Arg(v, 2 + i));
  return thread_finish(v, t, sq_call(t, nargs + 1, SQTrue, SQTrue));
}

SQInteger thread_wakeup(HSQUIRRELVM v) {
  SQObjectPtr to = Arg(v, 1);
  SQVM* t = _thread(to);
  SQInteger st = thread_status(t);
  if (st == SQ_VMSTATE_IDLE) return Err(v, "cannot wakeup a idle thread");
  if (st == SQ_VMSTATE_RUNNING) return Err(v, "cannot wakeup a running thread");
  // A value passed to wakeup becomes the result of the suspend call inside the thread; the flag
  // tells sq_wakeupvm whether one was pushed.
  bool wakeupret = sq_gettop(v) > 1;
  if (wakeupret) t->Push(Arg(v, 2));
  return thread_finish(v, t, sq_wakeupvm(t, wakeupret, SQTrue, SQTrue, SQFalse));
}

SQInteger thread_getstatus(HSQUIRRELVM v) {
  // Indexed by thread_status, so the order must follow the SQ_VMSTATE values.
  static const char* names[] = {"idle", "running", "suspended"};
  return Ret(v, v->SS()->Str(names[thread_status(_thread(Arg(v, 1)))]));
}

SQInteger weakref_ref(HSQUIRRELVM v) {
  if (SQ_FAILED(sq_getweakrefval(v, 1))) return SQ_ERROR;
  return 1;
}

// ---------------------------------------------------------------------------- registration
void Register(SQSharedState* ss, SQTable* t, const SQRegFunction* fns) {
  // The list ends at the entry with a null name, so each table below needs that last entry.
  for (const SQRegFunction* f = fns; f->name; ++f) {
    SQNativeClosure* nc = new SQNativeClosure(ss, f->f);
    SQObjectPtr o(OT_NATIVECLOSURE, nc);
    nc->_name = ss->Str(f->name);
    nc->_nparamscheck = f->nparamscheck;
    // With a null mask _typecheck stays empty and argument types go unchecked; the function must
    // then cope with whatever it is given.
    if (f->typemask) sq_compiletypemask(nc->_typecheck, f->typemask);
    t->NewSlot(ss->Str(f->name), o);
  }
}

SQObjectPtr MakeDelegate(SQSharedState* ss, const SQRegFunction* fns) {
  SQTable* t = new SQTable(ss, 0);
  SQObjectPtr o(OT_TABLE, t);
  Register(ss, t, fns);
  return o;
}

// The number is the argument count including 'this': positive means exactly that many, negative at
// least that many, so array's -2 means 'this' plus one or more. The mask has one entry per
// argument, also starting with 'this', where "." accepts anything and "|" joins alternatives.
const SQRegFunction kBaseFuncs[] = {
    {"seterrorhandler", base_seterrorhandler, 2, nullptr},
    {"setdebughook", base_setdebughook, 2, nullptr},
    {"enabledebuginfo", base_enabledebuginfo, 2, nullptr},
    {"getroottable", base_getroottable, 1, nullptr},
    {"setroottable", base_setroottable, 2, nullptr},
    {"getconsttable", base_getconsttable, 1, nullptr},
    {"setconsttable", base_setconsttable, 2, nullptr},
    {"assert", base_assert, 2, nullptr},
    {"print", base_print, 2, nullptr},
    {"compilestring", base_compilestring, -2, ".ss"},
    {"collectgarbage", base_collectgarbage, 1, nullptr},
    {"type", base_type, 2, nullptr},
    {"getstackinfos", base_getstackinfos, 2, ".n"},
    {"newthread", base_newthread, 2, ".c"},
    {"suspend", base_suspend, -1, nullptr},
    {"array", base_array, -2, ".n"},
    {nullptr, nullptr, 0, nullptr}};

const SQRegFunction kNumberDelegate[] = {
    {"tofloat", number_tofloat, 1, "n|b"},   {"tointeger", number_tointeger, 1, "n|b"},
    {"tostring", obj_tostring, 1, "."},      {"tochar", number_tochar, 1, "n|b"},
    {"weakref", obj_weakref, 1, nullptr},    {nullptr, nullptr, 0, nullptr}};
const SQRegFunction kStringDelegate[] = {
    {"len", string_len, 1, "s"},           {"tointeger", string_tointeger, 1, "s"},
    {"tofloat", string_tofloat, 1, "s"},   {"tostring", obj_tostring, 1, "."},
    {"slice", string_slice, -2, "s n  n"}, {"find", string_find, -2, "s s n "},
    {"tolower", string_tolower, 1, "s"},   {"toupper", string_toupper, 1, "s"},
    {"weakref", obj_weakref, 1, nullptr},  {nullptr, nullptr, 0, nullptr}};
const SQRegFunction kTableDelegate[] = {
    {"len", table_len, 1, "t"},          {"rawget", obj_rawget, 2, "t"},
    {"rawset", obj_rawset, 3, "t"},      {"rawdelete", table_rawdelete, 2, "t"},
    {"rawin", obj_rawin, 2, "t"},        {"weakref", obj_weakref, 1, nullptr},
    {"tostring", obj_tostring, 1, "."},  {"clear", obj_clear, 1, "."},
    {nullptr, nullptr, 0, nullptr}};
// "append" and "push" are two names for one function. The count of -1 for "sort" makes the
// comparison optional, while the mask demands a function if one is passed.
const SQRegFunction kArrayDelegate[] = {
    {"len", array_len, 1, "a"},          {"append", array_append, 2, "a"},
    {"push", array_append, 2, "a"},      {"extend", array_extend, 2, "aa"},
    {"pop", array_pop, 1, "a"},          {"top", array_top, 1, "a"},
    {"insert", array_insert, 3, "an"},   {"remove", array_remove, 2, "an"},
    {"resize", array_resize, -2, "an"},  {"reverse", array_reverse, 1, "a"},
    {"sort", array_sort, -1, "ac"},      {"slice", array_slice, -1, "ann"},
    {"weakref", obj_weakref, 1, nullptr}, {"tostring", obj_tostring, 1, "."},
    {"clear", obj_clear, 1, "."},        {nullptr, nullptr, 0, nullptr}};
const SQRegFunction kClosureDelegate[] = {
    {"call", closure_call, -1, "c"},       {"pcall", closure_pcall, -1, "c"},
    {"acall", closure_acall, 2, "ca"},     {"pacall", closure_pacall, 2, "ca"},
    {"weakref", obj_weakref, 1, nullptr},  {"tostring", obj_tostring, 1, "."},
    {"bindenv", closure_bindenv, 2, "c x|y|t"}, {"getinfos", closure_getinfos, 1, "c"},
    {nullptr, nullptr, 0, nullptr}};
const SQRegFunction kGeneratorDelegate[] = {
    {"getstatus", generator_getstatus, 1, "g"}, {"weakref", obj_weakref, 1, nullptr},
    {"tostring", obj_tostring, 1, "."},         {nullptr, nullptr, 0, nullptr}};
const SQRegFunction kThreadDelegate[] = {
    {"call", thread_call, -1, "v"},            {"wakeup", thread_wakeup, -1, "v"},
    {"getstatus", thread_getstatus, 1, "v"},   {"weakref", obj_weakref, 1, nullptr},
    {"tostring", obj_tostring, 1, "."},        {nullptr, nullptr, 0, nullptr}};
const SQRegFunction kClassDelegate[] = {
    {"getattributes", class_getattributes, 2, "y."}, {"setattributes", class_setattributes, 3, "y.."},
    {"rawin", obj_rawin, 2, "y"},                    {"weakref", obj_weakref, 1, nullptr},
    {"tostring", obj_tostring, 1, "."},              {"instance", class_instance, 1, "y"},
    {nullptr, nullptr, 0, nullptr}};
const SQRegFunction kInstanceDelegate[] = {
    {"getclass", instance_getclass, 1, "x"}, {"rawin", obj_rawin, 2, "x"},
    {"weakref", obj_weakref, 1, nullptr},    {"tostring", obj_tostring, 1, "."},
    {nullptr, nullptr, 0, nullptr}};
const SQRegFunction kWeakrefDelegate[] = {
    {"ref", weakref_ref, 1, "r"},         {"weakref", obj_weakref, 1, nullptr},
    {"tostring", obj_tostring, 1, "."},   {nullptr, nullptr, 0, nullptr}};

}  // namespace

// The delegates are stored in the shared state, so VMs that share it use the same method tables.
// Each call builds new tables and replaces the previous ones.
void sq_init_default_delegates(SQSharedState* ss) {
  ss->_number_default_delegate = MakeDelegate(ss, kNumberDelegate);
  ss->_string_default_delegate = MakeDelegate(ss, kStringDelegate);
  ss->_table_default_delegate = MakeDelegate(ss, kTableDelegate);
  ss->_array_default_delegate = MakeDelegate(ss, kArrayDelegate);
  ss->_closure_default_delegate = MakeDelegate(ss, kClosureDelegate);
  ss->_generator_default_delegate = MakeDelegate(ss, kGeneratorDelegate);
  ss->_thread_default_delegate = MakeDelegate(ss, kThreadDelegate);
  ss->_class_default_delegate = MakeDelegate(ss, kClassDelegate);
  ss->_instance_default_delegate = MakeDelegate(ss, kInstanceDelegate);
  ss->_weakref_default_delegate = MakeDelegate(ss, kWeakrefDelegate);
}

void sq_base_register(SQVM* v) {
  SQSharedState* ss = v->SS();
  // The root table must already be a table, because _table does not check the type. The functions
  // go into this VM's root alone.
  SQTable* root = _table(v->_roottable);
  Register(ss, root, kBaseFuncs);
  root->NewSlot(ss->Str("_version_"), ss->Str(SQUIRREL_VERSION));
  // The three sizes are in bytes and let a script find out how the VM was built.
  root->NewSlot(ss->Str("_charsize_"), SQObjectPtr((SQInteger)sizeof(SQChar)));
  root->NewSlot(ss->Str("_intsize_"), SQObjectPtr((SQInteger)sizeof(SQInteger)));
  root->NewSlot(ss->Str("_floatsize_"), SQObjectPtr((SQInteger)sizeof(SQFloat)));
}
