// The interpreter loop and the object operations it relies on. Script-to-script calls do not
// recurse in C: every frame lives on the VM's call stack, so deep script recursion ends in a script
// error. Native functions and metamethods nest through C and are limited in depth.
#include "librariesandsdks/squirrel/sqvm.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {
const SQInteger kMaxStackSlots = 1 << 21;
const SQInteger kMaxNativeDepth = 100;
thread_local SQInteger g_nativedepth = 0;

struct NativeDepth {
  bool ok;
  NativeDepth() { ok = ++g_nativedepth <= kMaxNativeDepth; }
  ~NativeDepth() { --g_nativedepth; }
};
}  // namespace

SQVM::SQVM(SQSharedState* ss) : SQCollectable(ss) {}

SQVM::~SQVM() { delete[] _stack; }

void SQVM::Init(SQVM* friendvm, SQInteger stacksize) {
  GrowStack(stacksize < 256 ? 256 : stacksize);
  if (friendvm) {
    _roottable = friendvm->_roottable;
    _errorhandler = friendvm->_errorhandler;
    SetDebugHook(friendvm->_debughook);
  } else {
    _roottable = SQObjectPtr(OT_TABLE, new SQTable(_ss, 0));
  }
}

bool SQVM::GrowStack(SQInteger needed) {
  if (needed <= _stacksize) return true;
  if (needed > kMaxStackSlots) return false;
  SQInteger ns = _stacksize ? _stacksize : 256;
  while (ns < needed) ns *= 2;
  SQObjectPtr* n = new SQObjectPtr[ns];
  for (SQInteger i = 0; i < _stacksize; ++i) n[i] = std::move(_stack[i]);
  delete[] _stack;
  _stack = n;
  _stacksize = ns;
  return true;
}

void SQVM::Traverse(const SQVisitor& v) {
  for (SQInteger i = 0; i < _stacksize; ++i) v(_stack[i]);
  for (auto& ci : _callstack)
    if (ci.owned) v(ci.closure);  // an unowned closure is counted by the register that holds it
  for (auto& o : _vargsstack) v(o);
  v(_roottable);
  v(_errorhandler);
  v(_debughook);
  v(_lasterror);
  v(_suspendvalue);
  v(_tmp);
}

void SQVM::Clear() {
  for (SQInteger i = 0; i < _stacksize; ++i) _stack[i].Null();
  _callstack.clear();
  _traps.clear();
  _vargsstack.clear();
  _roottable.Null();
  _errorhandler.Null();
  SetDebugHook(SQObjectPtr());
  _lasterror.Null();
  _suspendvalue.Null();
  _tmp.Null();
  _top = _stackbase = 0;
}

// --------------------------------------------------------------------------------- errors
bool SQVM::Raise_Error(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  _lasterror = _ss->Str(buf);
  _errorhandled = false;
  return false;
}

bool SQVM::Raise_IdxError(const SQObject& key) {
  std::string k;
  sq_vm_tostring_fmt(key, k);
  return Raise_Error("the index '%.50s' does not exist", k.c_str());
}

// Names one type in a parameter error: both kinds of function are "function" and a user pointer
// is "userdata", so a mask of both function kinds reads "function|function".
static const char* ParamTypeName(SQInteger rawtype) {
  return rawtype == _RT_USERPOINTER ? "userdata" : sq_typename((SQObjectType)rawtype);
}

// The expected types are listed one per bit of the mask, lowest first, as scripts have always
// seen them; the list covers the first sixteen types, so a weak reference is never named.
bool SQVM::Raise_ParamTypeError(SQInteger nparam, SQInteger typemask, SQObjectType type) {
  std::string expected;
  for (int b = 0; b < 16; ++b) {
    if (!(typemask & (1 << b))) continue;
    if (!expected.empty()) expected += "|";
    expected += ParamTypeName(1 << b);
  }
  return Raise_Error("parameter %d has an invalid type '%s' ; expected: '%s'", (int)nparam,
                     ParamTypeName(_RAW_TYPE(type)), expected.c_str());
}

void SQVM::CallErrorHandler(const SQObjectPtr& e) {
  if (sqtype(_errorhandler) != OT_CLOSURE && sqtype(_errorhandler) != OT_NATIVECLOSURE) return;
  SQObjectPtr h = _errorhandler;
  SQObjectPtr saved = _lasterror;
  Push(_roottable);
  Push(e);
  SQObjectPtr dummy;
  Call(h, 2, _top - 2, dummy, false);
  Pop(2);
  _lasterror = saved;
}

// --------------------------------------------------------------------------------- formatting
void sq_vm_tostring_fmt(const SQObject& o, std::string& out) {
  char buf[64];
  switch (sqtype(o)) {
    case OT_STRING: out.assign(_string(o)->_val, _string(o)->_len); return;
    case OT_INTEGER: snprintf(buf, sizeof buf, "%d", (int)_integer(o)); break;
    case OT_FLOAT: snprintf(buf, sizeof buf, "%g", (double)_float(o)); break;
    case OT_BOOL: snprintf(buf, sizeof buf, "%s", _integer(o) ? "true" : "false"); break;
    case OT_NULL: snprintf(buf, sizeof buf, "null"); break;
    default: snprintf(buf, sizeof buf, "(%s : 0x%p)", sq_typename(o), (void*)_refcounted(o)); break;
  }
  out = buf;
}

bool sq_str2num(const char* s, SQObjectPtr& res) {
  const char* p = s;
  bool isfloat = false;
  for (const char* q = s; *q; ++q)
    if (*q == '.' || *q == 'e' || *q == 'E') isfloat = true;
  char* end = nullptr;
  if (isfloat) {
    double d = strtod(p, &end);
    if (end == p) return false;
    res = SQObjectPtr((SQFloat)d);
    return true;
  }
  long long v = strtoll(p, &end, 10);
  if (end == p) return false;
  res = SQObjectPtr((SQInteger)(uint32_t)(unsigned long long)v);
  return true;
}

SQTable* SQVM::DefaultDelegate(const SQObject& o) {
  const SQObjectPtr* d = nullptr;
  switch (sqtype(o)) {
    case OT_TABLE: d = &_ss->_table_default_delegate; break;
    case OT_ARRAY: d = &_ss->_array_default_delegate; break;
    case OT_STRING: d = &_ss->_string_default_delegate; break;
    case OT_INTEGER: case OT_FLOAT: case OT_BOOL: d = &_ss->_number_default_delegate; break;
    case OT_CLOSURE: case OT_NATIVECLOSURE: d = &_ss->_closure_default_delegate; break;
    case OT_GENERATOR: d = &_ss->_generator_default_delegate; break;
    case OT_THREAD: d = &_ss->_thread_default_delegate; break;
    case OT_CLASS: d = &_ss->_class_default_delegate; break;
    case OT_INSTANCE: d = &_ss->_instance_default_delegate; break;
    case OT_WEAKREF: d = &_ss->_weakref_default_delegate; break;
    default: return nullptr;
  }
  return sqtype(*d) == OT_TABLE ? _table(*d) : nullptr;
}

// --------------------------------------------------------------------------------- metamethods
bool SQVM::GetMetaMethod(const SQObjectPtr& o, SQMetaMethod mm, SQObjectPtr& closure) {
  const SQObjectPtr& name = _ss->_mm[mm];
  switch (sqtype(o)) {
    case OT_TABLE: case OT_USERDATA:
      for (SQTable* d = static_cast<SQDelegable*>(_refcounted(o))->_delegate; d; d = d->_delegate)
        if (d->Get(name, closure)) return true;
      return false;
    case OT_INSTANCE: return _instance(o)->_class && _instance(o)->_class->Get(name, closure);
    case OT_CLASS: return _class(o)->Get(name, closure);
    default: return false;
  }
}

// The operands are often registers of the calling frame: they are copied before the first push,
// since a push or the call itself may grow the stack and move them.
bool SQVM::CallMetaMethod(const SQObjectPtr& closure, const SQObjectPtr& self, SQInteger nargs,
                          const SQObjectPtr* args, SQObjectPtr& res) {
  const SQObjectPtr mm = closure;
  SQObjectPtr held[4] = {self};
  if (nargs > 3) nargs = 3;  // metamethods take at most three arguments
  for (SQInteger i = 0; i < nargs; ++i) held[i + 1] = args[i];
  SQInteger base = _top;
  for (SQInteger i = 0; i <= nargs; ++i) Push(held[i]);
  bool ok = Call(mm, nargs + 1, base, res, false);
  while (_top > base) Pop();
  return ok;
}

// --------------------------------------------------------------------------------- get / set
bool SQVM::Get(const SQObjectPtr& selfref, const SQObjectPtr& keyref, SQObjectPtr& dest, bool raw, bool root) {
  SQObjectPtr self = selfref, key = keyref;
  switch (sqtype(self)) {
    case OT_TABLE:
      if (_table(self)->Get(key, dest)) {
        if (sqtype(dest) == OT_WEAKREF) dest = sq_weakvalue(dest);
        return true;
      }
      break;
    case OT_ARRAY:
      if (sq_isnumeric(key)) {
        SQInteger i = tointeger(key);
        if (i >= 0 && i < _array(self)->Size()) {
          dest = sq_weakvalue(_array(self)->_values[i]);
          return true;
        }
        return Raise_IdxError(key);
      }
      break;
    case OT_INSTANCE:
      if (_instance(self)->Get(key, dest)) {
        if (sqtype(dest) == OT_WEAKREF) dest = sq_weakvalue(dest);
        return true;
      }
      break;
    case OT_CLASS:
      if (_class(self)->Get(key, dest)) {
        if (sqtype(dest) == OT_WEAKREF) dest = sq_weakvalue(dest);
        return true;
      }
      break;
    case OT_STRING:
      if (sq_isnumeric(key)) {
        SQInteger i = tointeger(key);
        if (i >= 0 && i < _string(self)->_len) {
          dest = SQObjectPtr((SQInteger)(signed char)_string(self)->_val[i]);
          return true;
        }
        return Raise_IdxError(key);
      }
      break;
    default: break;
  }
  if (!raw) {
    bool metafailed = false;
    if (sqtype(self) == OT_TABLE || sqtype(self) == OT_USERDATA) {
      for (SQTable* d = static_cast<SQDelegable*>(_refcounted(self))->_delegate; d; d = d->_delegate)
        if (d->Get(key, dest)) {
          if (sqtype(dest) == OT_WEAKREF) dest = sq_weakvalue(dest);
          return true;
        }
    }
    if (sqtype(self) == OT_TABLE || sqtype(self) == OT_USERDATA || sqtype(self) == OT_INSTANCE) {
      SQObjectPtr mm;
      if (GetMetaMethod(self, MT_GET, mm)) {
        if (CallMetaMethod(mm, self, 1, &key, dest)) return true;
        metafailed = true;
      }
    }
    if (SQTable* dd = DefaultDelegate(self)) {
      if (dd->Get(key, dest)) return true;
    }
    if (metafailed) {
      // a failing _get means "not here": the root table may still resolve a bare name, and
      // otherwise the miss is reported as one
      if (root && sqtype(_roottable) == OT_TABLE && Get(_roottable, key, dest, false, false)) return true;
      return Raise_IdxError(key);
    }
  }
  if (root && sqtype(_roottable) == OT_TABLE) {
    if (Get(_roottable, key, dest, false, false)) return true;
  }
  return Raise_IdxError(key);
}

bool SQVM::Set(const SQObjectPtr& selfref, const SQObjectPtr& keyref, const SQObjectPtr& valref, bool root) {
  SQObjectPtr self = selfref, key = keyref, val = valref;
  switch (sqtype(self)) {
    case OT_TABLE:
      if (sqtype(key) == OT_NULL) return true;  // a table has no null slot to assign: ignored
      if (_table(self)->Set(key, val)) return true;
      for (SQTable* d = _table(self)->_delegate; d; d = d->_delegate)
        if (d->Set(key, val)) return true;
      break;
    case OT_ARRAY:
      if (!sq_isnumeric(key)) return Raise_Error("indexing %s with %s", "array", sq_typename(key));
      {
        SQInteger i = tointeger(key);
        if (i >= 0 && i < _array(self)->Size()) {
          _array(self)->_values[i] = val;
          return true;
        }
      }
      return Raise_IdxError(key);
    case OT_INSTANCE:
      if (_instance(self)->Set(key, val)) return true;
      break;
    case OT_USERDATA: break;
    default:
      // a class's slots change only through '<-' (before it is instantiated); strings, null and
      // the other values have no slots to assign: the miss is reported as a missing index
      if (!root) return Raise_IdxError(key);
      break;
  }
  if (sqtype(self) == OT_TABLE || sqtype(self) == OT_USERDATA || sqtype(self) == OT_INSTANCE) {
    SQObjectPtr mm;
    if (GetMetaMethod(self, MT_SET, mm)) {
      SQObjectPtr args[2] = {key, val};
      SQObjectPtr res;
      if (CallMetaMethod(mm, self, 2, args, res)) return true;
      return Raise_IdxError(key);
    }
  }
  if (root && sqtype(_roottable) == OT_TABLE && _refcounted(_roottable) != _refcounted(self)) {
    if (_table(_roottable)->Set(key, val)) return true;
  }
  return Raise_IdxError(key);
}

bool SQVM::NewSlot(const SQObjectPtr& selfref, const SQObjectPtr& keyref, const SQObjectPtr& valref, bool bstatic) {
  SQObjectPtr self = selfref, key = keyref, val = valref;
  if (sqtype(key) == OT_NULL) return Raise_Error("null cannot be used as index");
  switch (sqtype(self)) {
    case OT_TABLE: {
      if (_table(self)->Set(key, val)) return true;
      SQObjectPtr mm;
      if (GetMetaMethod(self, MT_NEWSLOT, mm)) {
        SQObjectPtr args[2] = {key, val};
        SQObjectPtr res;
        return CallMetaMethod(mm, self, 2, args, res);
      }
      _table(self)->NewSlot(key, val);
      return true;
    }
    case OT_CLASS:
      if (!_class(self)->NewSlot(key, val, bstatic))
        return Raise_Error("trying to modify a class that has already been instantiated");
      return true;
    case OT_INSTANCE: return Raise_Error("class instances do not support the new slot operator");
    default: return Raise_Error("indexing %s with %s", sq_typename(self), sq_typename(key));
  }
}

bool SQVM::DeleteSlot(const SQObjectPtr& selfref, const SQObjectPtr& keyref, SQObjectPtr& res) {
  SQObjectPtr self = selfref, key = keyref;
  switch (sqtype(self)) {
    case OT_TABLE: case OT_USERDATA: {
      SQObjectPtr mm;
      if (GetMetaMethod(self, MT_DELSLOT, mm)) return CallMetaMethod(mm, self, 1, &key, res);
      if (sqtype(self) == OT_TABLE) {
        if (!_table(self)->Remove(key, &res)) return Raise_IdxError(key);
        return true;
      }
      return Raise_Error("cannot delete a slot from %s", sq_typename(self));
    }
    default: return Raise_Error("attempt to delete a slot from a %s", sq_typename(self));
  }
}

bool SQVM::Clone(const SQObjectPtr& selfref, SQObjectPtr& target) {
  SQObjectPtr self = selfref;
  // A cloned table or instance is told of its original through its _cloned metamethod.
  const auto announce = [&](SQObjectPtr n) {
    SQObjectPtr mm;
    if (GetMetaMethod(n, MT_CLONED, mm)) {
      SQObjectPtr r;
      if (!CallMetaMethod(mm, n, 1, &self, r)) return false;
    }
    target = n;
    return true;
  };
  switch (sqtype(self)) {
    case OT_TABLE: return announce(SQObjectPtr(OT_TABLE, _table(self)->Clone()));
    case OT_INSTANCE: return announce(SQObjectPtr(OT_INSTANCE, _instance(self)->Clone()));
    case OT_ARRAY: {
      SQArray* a = new SQArray(_ss, 0);
      a->_values = _array(self)->_values;
      target = SQObjectPtr(OT_ARRAY, a);
      return true;
    }
    default: return Raise_Error("cloning a %s", sq_typename(self));
  }
}

bool SQVM::ToString(const SQObjectPtr& oref, SQObjectPtr& res) {
  const SQObjectPtr o = oref;  // a _tostring call may move the stack that oref points into
  if (sqtype(o) == OT_STRING) {
    res = o;
    return true;
  }
  if (sqtype(o) == OT_TABLE || sqtype(o) == OT_INSTANCE || sqtype(o) == OT_USERDATA) {
    SQObjectPtr mm;
    if (GetMetaMethod(o, MT_TOSTRING, mm)) {
      SQObjectPtr r;
      if (CallMetaMethod(mm, o, 0, nullptr, r) && sqtype(r) == OT_STRING) {
        res = r;
        return true;
      }
    }
  }
  std::string s;
  sq_vm_tostring_fmt(o, s);
  res = _ss->Str(s.data(), (SQInteger)s.size());
  return true;
}

bool SQVM::TypeOf(const SQObjectPtr& o, SQObjectPtr& res) {
  if (sqtype(o) == OT_TABLE || sqtype(o) == OT_INSTANCE || sqtype(o) == OT_USERDATA) {
    SQObjectPtr mm;
    if (GetMetaMethod(o, MT_TYPEOF, mm)) return CallMetaMethod(mm, o, 0, nullptr, res);
  }
  res = _ss->Str(sq_typename(o));
  return true;
}

// The text of one operand of a concatenation. Numbers are written into `num` directly instead of
// becoming strings of their own that would be interned only to be thrown away. Inline in the
// concatenation, where the operand types are mostly known at once.
SQ_HOT_INLINE bool SQVM::CatText(const SQObjectPtr& o, SQObjectPtr& holder, char (&num)[32], const char*& p, SQInteger& n) {
  switch (sqtype(o)) {
    case OT_STRING:
      p = _string(o)->_val;
      n = _string(o)->_len;
      return true;
    case OT_INTEGER: {
      // same text as "%d", written two digits per step
      p = num;
      n = (SQInteger)(std::to_chars(num, num + sizeof num, _integer(o)).ptr - num);
      return true;
    }
    case OT_FLOAT:
      n = snprintf(num, sizeof num, "%g", (double)_float(o));
      p = num;
      return true;
    default:
      if (!ToString(o, holder)) return false;
      p = _string(holder)->_val;
      n = _string(holder)->_len;
      return true;
  }
}

// The interpreter's most common concatenation, a name built from a prefix and a number or a
// second string: a short one is found or made from its pieces as they are, a long one put together
// first, and no operand can run script code, so neither needs holding. Out of line: inlined in the
// add instruction, it took registers from the integer path that every counting loop runs. The
// short cases end in a call of the string set's, which takes this frame's place.
__attribute__((noinline)) SQString* SQVM::JoinString(const SQString* a, const SQObject& b) {
  constexpr SQInteger kShort = SQStringTable::kEveryCharHashed;
  if (sqtype(b) == OT_INTEGER) {
    if (a->_len < kShort - SQStringTable::kNumberChars) return _ss->_strings.AddNumbered(a, _integer(b));
  } else if (a->_len + _string(b)->_len < kShort) {
    return _ss->_strings.AddJoined(a->_val, a->_len, _string(b)->_val, _string(b)->_len);
  }
  return JoinLong(a, b);
}

// A long join: the whole text in the scratch pad, then interned.
__attribute__((noinline)) SQString* SQVM::JoinLong(const SQString* a, const SQObject& b) {
  char num[SQStringTable::kNumberChars];
  const char* pb;
  SQInteger lb;
  if (sqtype(b) == OT_STRING) {
    pb = _string(b)->_val;
    lb = _string(b)->_len;
  } else {
    pb = num;
    lb = (SQInteger)(std::to_chars(num, num + sizeof num, _integer(b)).ptr - num);
  }
  const SQInteger n = a->_len + lb;
  char* buf = _ss->GetScratchPad(n);
  memcpy(buf, a->_val, a->_len);
  memcpy(buf + a->_len, pb, lb);
  return _ss->NewString(buf, n);
}

bool SQVM::StringCat(const SQObjectPtr& a, const SQObjectPtr& b, SQObjectPtr& res) {
  if (sqtype(a) == OT_STRING && (sqtype(b) == OT_STRING || sqtype(b) == OT_INTEGER)) {
    res = SQObjectPtr(OT_STRING, JoinString(_string(a), b));
    return true;
  }
  SQObjectPtr ha, hb;
  char na[32], nb[32];
  const char *pa, *pb;
  SQInteger la, lb;
  if (!CatText(a, ha, na, pa, la) || !CatText(b, hb, nb, pb, lb)) return false;
  char* buf = _ss->GetScratchPad(la + lb);
  memcpy(buf, pa, la);
  memcpy(buf + la, pb, lb);
  res = _ss->Str(buf, la + lb);
  return true;
}

static const char kArithChar[] = {'+', '-', '*', '/', '%'};

bool SQVM::ArithOp(int op, const SQObjectPtr& a, const SQObjectPtr& b, SQObjectPtr& res) {
  // op: 0 add, 1 sub, 2 mul, 3 div, 4 mod
  if (sq_isnumeric(a) && sq_isnumeric(b)) return NumericArith(op, a, b, res);
  // a string joined with a string or a number runs no script code, so the operands stay put
  if (op == 0 && ((sqtype(a) == OT_STRING && (sqtype(b) == OT_STRING || sq_isnumeric(b))) ||
                  (sqtype(b) == OT_STRING && sq_isnumeric(a))))
    return StringCat(a, b, res);
  // the operands may be registers: a metamethod or _tostring call may move the stack under them
  return OtherArith(op, SQObjectPtr(a), SQObjectPtr(b), res);
}

bool SQVM::NumericArith(int op, const SQObjectPtr& a, const SQObjectPtr& b, SQObjectPtr& res) {
  if (sqtype(a) == OT_INTEGER && sqtype(b) == OT_INTEGER) {
    uint32_t x = (uint32_t)_integer(a), y = (uint32_t)_integer(b);
    switch (op) {
      case 0: res.SetInt((SQInteger)(x + y)); return true;
      case 1: res.SetInt((SQInteger)(x - y)); return true;
      case 2: res.SetInt((SQInteger)(x * y)); return true;
      case 3:
        if (y == 0) return Raise_Error("division by zero");
        if (_integer(b) == -1) res.SetInt((SQInteger)(0u - x));
        else res.SetInt(_integer(a) / _integer(b));
        return true;
      case 4:
        if (y == 0) return Raise_Error("modulo by zero");
        if (_integer(b) == -1) res.SetInt(0);
        else res.SetInt(_integer(a) % _integer(b));
        return true;
    }
  }
  SQFloat x = tofloat(a), y = tofloat(b);
  switch (op) {
    case 0: res.SetFloat(x + y); return true;
    case 1: res.SetFloat(x - y); return true;
    case 2: res.SetFloat(x * y); return true;
    case 3: res.SetFloat(x / y); return true;
    default: res.SetFloat(fmodf(x, y)); return true;
  }
}

bool SQVM::OtherArith(int op, const SQObjectPtr& a, const SQObjectPtr& b, SQObjectPtr& res) {
  if (op == 0 && (sqtype(a) == OT_STRING || sqtype(b) == OT_STRING)) return StringCat(a, b, res);
  if (sqtype(a) == OT_TABLE || sqtype(a) == OT_INSTANCE || sqtype(a) == OT_USERDATA) {
    static const SQMetaMethod mms[] = {MT_ADD, MT_SUB, MT_MUL, MT_DIV, MT_MODULO};
    SQObjectPtr mm;
    if (GetMetaMethod(a, mms[op], mm) && CallMetaMethod(mm, a, 1, &b, res)) return true;
  }
  return Raise_Error("arith op %c on between '%s' and '%s'", kArithChar[op], sq_typename(a), sq_typename(b));
}

bool SQVM::BitwOp(int op, const SQObjectPtr& a, const SQObjectPtr& b, SQObjectPtr& res) {
  if (sqtype(a) != OT_INTEGER || sqtype(b) != OT_INTEGER)
    return Raise_Error("bitwise op between '%s' and '%s'", sq_typename(a), sq_typename(b));
  uint32_t x = (uint32_t)_integer(a), y = (uint32_t)_integer(b);
  switch (op) {
    case OP_BAND: res.SetInt((SQInteger)(x & y)); break;
    case OP_BOR: res.SetInt((SQInteger)(x | y)); break;
    case OP_BXOR: res.SetInt((SQInteger)(x ^ y)); break;
    // shift counts use the low five bits, as the 32-bit machine did
    case OP_SHL: res.SetInt((SQInteger)(x << (y & 31))); break;
    case OP_SHR: res.SetInt(_integer(a) >> (y & 31)); break;
    case OP_USHR: res.SetInt((SQInteger)(x >> (y & 31))); break;
    default: return Raise_Error("internal vm error bitwise op failed");
  }
  return true;
}

bool SQVM::Neg(const SQObjectPtr& aref, SQObjectPtr& res) {
  const SQObjectPtr a = aref;  // an _unm call may move the stack that aref points into
  switch (sqtype(a)) {
    case OT_INTEGER: res.SetInt((SQInteger)(0u - (uint32_t)_integer(a))); return true;
    case OT_FLOAT: res.SetFloat(-_float(a)); return true;
    case OT_TABLE: case OT_USERDATA: case OT_INSTANCE: {
      SQObjectPtr mm;
      if (GetMetaMethod(a, MT_UNM, mm) && CallMetaMethod(mm, a, 0, nullptr, res)) return true;
      break;
    }
    default: break;
  }
  return Raise_Error("attempt to negate a %s", sq_typename(a));
}

bool SQVM::IsEqual(const SQObjectPtr& a, const SQObjectPtr& b) {
  if (sqtype(a) == sqtype(b)) return sq_isequal(a, b);
  if (sq_isnumeric(a) && sq_isnumeric(b)) return tofloat(a) == tofloat(b);
  return false;
}

// How a value reads in a comparison error: strings and numbers by value, others by type name.
static std::string CompareText(const SQObject& o) {
  char buf[64];
  switch (sqtype(o)) {
    case OT_STRING: return std::string(_string(o)->_val, _string(o)->_len);
    case OT_INTEGER: snprintf(buf, sizeof buf, "%d", (int)_integer(o)); return buf;
    case OT_FLOAT: snprintf(buf, sizeof buf, "%.14g", (double)_float(o)); return buf;
    default: return sq_typename(o);
  }
}

bool SQVM::Raise_CompareError(const SQObject& a, const SQObject& b) {
  return Raise_Error("comparsion between '%.50s' and '%.50s'", CompareText(a).c_str(), CompareText(b).c_str());
}

// Order of values that have no natural order: by type first, then by value (false before true)
// or by creation, so sorting mixed or identity-only values gives the same result on every run.
static SQInteger sq_identity_cmp(const SQObject& a, const SQObject& b) {
  if (sqtype(a) != sqtype(b)) return _RAW_TYPE(sqtype(a)) < _RAW_TYPE(sqtype(b)) ? -1 : 1;
  switch (sqtype(a)) {
    case OT_NULL: return 0;
    case OT_BOOL: return _integer(a) == _integer(b) ? 0 : (_integer(a) < _integer(b) ? -1 : 1);
    default: break;
  }
  if (_refcounted(a) == _refcounted(b)) return 0;
  // tables, arrays and instances: the one made first is the smaller
  uint64_t x = static_cast<SQCollectable*>(_refcounted(a))->_serial;
  uint64_t y = static_cast<SQCollectable*>(_refcounted(b))->_serial;
  return x < y ? -1 : 1;
}

static bool sq_ordered_by_identity(SQObjectType t) {
  switch (t) {
    case OT_NULL: case OT_BOOL: case OT_TABLE: case OT_ARRAY: case OT_INSTANCE: return true;
    default: return false;
  }
}

bool SQVM::ObjCmp(const SQObjectPtr& a, const SQObjectPtr& b, SQInteger& res) {
  if (sqtype(a) == OT_INTEGER && sqtype(b) == OT_INTEGER) {
    res = _integer(a) < _integer(b) ? -1 : (_integer(a) > _integer(b) ? 1 : 0);
    return true;
  }
  if (sq_isnumeric(a) && sq_isnumeric(b)) {
    // unordered floats (NaN) compare as greater
    SQFloat x = tofloat(a), y = tofloat(b);
    res = x == y ? 0 : (x < y ? -1 : 1);
    return true;
  }
  if (sqtype(a) == OT_STRING && sqtype(b) == OT_STRING) {
    SQString *x = _string(a), *y = _string(b);
    SQInteger n = x->_len < y->_len ? x->_len : y->_len;
    int c = memcmp(x->_val, y->_val, n);
    if (c == 0) c = x->_len < y->_len ? -1 : (x->_len > y->_len ? 1 : 0);
    res = c < 0 ? -1 : (c > 0 ? 1 : 0);
    return true;
  }
  if (sqtype(a) == sqtype(b)) {
    if (sqtype(a) == OT_TABLE || sqtype(a) == OT_INSTANCE || sqtype(a) == OT_USERDATA) {
      SQObjectPtr mm;
      if (GetMetaMethod(a, MT_CMP, mm)) {
        const SQObjectPtr x = a, y = b;  // the call may move the stack under the operands
        SQObjectPtr r;
        if (!CallMetaMethod(mm, x, 1, &y, r) || sqtype(r) != OT_INTEGER) return Raise_CompareError(x, y);
        res = _integer(r);
        return true;
      }
    }
    if (sq_isequal(a, b)) {
      res = 0;
      return true;
    }
  }
  if (sq_ordered_by_identity(sqtype(a)) || sq_ordered_by_identity(sqtype(b))) {
    res = sq_identity_cmp(a, b);
    return true;
  }
  return Raise_CompareError(a, b);
}

// --------------------------------------------------------------------------------- calls
bool SQVM::CallNative(SQNativeClosure* nc, SQInteger nargs, SQInteger newbase, SQObjectPtr& retval, bool& suspend) {
  suspend = false;
  NativeDepth depth;
  if (!depth.ok) return Raise_Error("Native stack overflow");
  if (_callstack.size() >= kMaxCallFrames) return Raise_Error("stack overflow");
  SQInteger n = nc->_nparamscheck;
  if ((n > 0 && n != nargs) || (n < 0 && nargs < -n)) return Raise_Error("wrong number of parameters");
  SQInteger ntc = (SQInteger)nc->_typecheck.size();
  for (SQInteger i = 0; i < ntc && i < nargs; ++i) {
    SQInteger mask = nc->_typecheck[i];
    if (mask != -1 && !(_RAW_TYPE(sqtype(_stack[newbase + i])) & mask)) {
      return Raise_ParamTypeError(i, mask, sqtype(_stack[newbase + i]));
    }
  }
  SQInteger nouters = (SQInteger)nc->_outervalues.size();
  if (!GrowStack(newbase + nargs + nouters + 64)) return Raise_Error("stack overflow");
  if (sqtype(nc->_env) == OT_WEAKREF && sqtype(_weakref(nc->_env)->_obj) != OT_NULL)
    _stack[newbase] = _weakref(nc->_env)->_obj;
  SQInteger prevbase = _stackbase, prevtop = _top;
  {
    SQObject clo;
    clo._type = OT_NATIVECLOSURE;
    clo._unVal.pNativeClosure = nc;
    CallInfo& ci = _callstack.push(clo, true);
    ci.ip = nullptr;
    ci.base = newbase;
    ci.prevtop = _top;
    ci.target = -1;
    ci.vargsbase = (SQInteger)_vargsstack.size();
    ci.nvargs = 0;
  }
  _stackbase = newbase;
  _top = newbase + nargs;
  for (SQInteger i = 0; i < nouters; ++i) _stack[_top++] = nc->_outervalues[i];
  SQInteger ret = nc->_function(this);
  bool ok = true;
  if (ret == SQ_SUSPEND_FLAG) {
    suspend = true;
    retval = _suspendvalue;
  } else if (ret < 0) {
    ok = false;
    if (sqtype(_lasterror) == OT_NULL) _lasterror = _ss->Str("unknown error");
  } else if (ret > 0 && _top > _stackbase) {
    retval = _stack[_top - 1];
  } else {
    retval.Null();
  }
  for (SQInteger i = newbase; i < _top; ++i) _stack[i].Null();
  _callstack.pop();
  _stackbase = prevbase;
  _top = prevtop;
  return ok;
}

// No slot at or above the top holds a reference (a leaving frame releases its slots), so only the
// caller's temporaries that the new frame overlaps are released here. An unowned frame is pushed
// only where the call stack has fast room (see CallStack).
SQ_HOT_INLINE void SQVM::PushScriptFrame(SQClosure* c, SQFunctionProto* p, SQInteger target,
                                         SQInteger newbase, SQInteger vargsbase, SQInteger nvargs, bool root,
                                         bool owned) {
  ReleaseSlots(newbase + p->_nparams, std::min(newbase + p->_stacksize, _top));
  SQObject clo;
  clo._type = OT_CLOSURE;
  clo._unVal.pClosure = c;
  CallInfo& ci = owned ? _callstack.push(clo, true) : _callstack.push_fast(clo);
  ci.ip = p->_instructions.data();
  ci.base = newbase;
  ci.prevtop = _top;
  ci.target = target;
  ci.vargsbase = vargsbase;
  ci.nvargs = nvargs;
  ci.root = root;
  _stackbase = newbase;
  _top = newbase + p->_stacksize;
}

// Drops the references held by the slots [from, to): each such slot is null before the value it
// held is released, and the stack is read again after every release (a release hook may run code
// that uses this VM). Plain values (numbers, booleans, null) hold nothing and stay as they are:
// every register a function reads is written by its own code first, so a slot above the top
// holds no reference but may hold a stale number.
SQ_HOT_INLINE void SQVM::ReleaseSlots(SQInteger from, SQInteger to) {
  SQObjectPtr* slot = _stack + from;
  SQObjectPtr* end = _stack + to;
  for (; slot < end; ++slot) {
    if (!ISREFCOUNTED(slot->_type)) continue;
    SQRefCounted* old = slot->_unVal.pRefCounted;
    slot->_type = OT_NULL;
    slot->_unVal.pRefCounted = nullptr;
    if (--old->_uiRef != 0) continue;
    const SQInteger at = slot - _stack;
    sq_freeobject(old);
    slot = _stack + at;
    end = _stack + to;
  }
}

// Calls the debug hook with (event, source, line, function name); events raised while the hook
// itself runs are not reported.
void SQVM::CallDebugHook(SQInteger type, SQInteger line) {
  if (_inhook || _callstack.empty()) return;
  _inhook = true;
  CallInfo& ci = _callstack.back();
  SQObjectPtr src, name;
  if (sqtype(ci.closure) == OT_CLOSURE) {
    SQFunctionProto* p = _closure(ci.closure)->Proto();
    src = p->_sourcename;
    name = p->_name;
    if (line < 0) {
      SQInteger pc = ci.ip ? (SQInteger)(ci.ip - p->_instructions.data()) : 0;
      line = p->GetLine(pc > 0 ? pc - 1 : 0);
    }
  }
  SQObjectPtr hook = _debughook, saved = _lasterror;
  SQInteger base = _top;
  Push(_roottable);
  Push(SQObjectPtr(type));
  Push(src);
  Push(SQObjectPtr(line));
  Push(name);
  SQObjectPtr res;
  Call(hook, 5, base, res, false);
  while (_top > base) Pop();
  _lasterror = saved;
  _inhook = false;
}

// Pushes a frame for a script closure whose 'this' and arguments sit at newbase. A generator
// function does not run: the new generator is written to the target instead (pushed == false).
bool SQVM::StartCall(const SQObjectPtr& cloref, SQInteger target, SQInteger nargs, SQInteger newbase,
                     bool tailcall, bool root) {
  SQObjectPtr clo = cloref;
  SQClosure* c = _closure(clo);
  SQFunctionProto* p = c->Proto();
  SQInteger np = p->_nparams;
  if (_callstack.size() >= kMaxCallFrames) return Raise_Error("stack overflow");
  if (newbase + p->_stacksize + 8 > _stacksize && !GrowStack(newbase + p->_stacksize + 8))
    return Raise_Error("stack overflow");
  SQInteger nvargs = 0;
  SQInteger vargsbase = (SQInteger)_vargsstack.size();
  if (nargs != np) {
    if (nargs < np) {
      SQInteger nd = p->_ndefaultparams;
      if (nargs < np - nd || (SQInteger)c->_defaultparams.size() < nd) return Raise_Error("wrong number of parameters");
      for (SQInteger i = nargs; i < np; ++i) _stack[newbase + i] = c->_defaultparams[i - (np - nd)];
    } else if (p->_varparams) {
      nvargs = nargs - np;
      for (SQInteger i = 0; i < nvargs; ++i) {
        _vargsstack.push_back(std::move(_stack[newbase + np + i]));
      }
    } else {
      return Raise_Error("wrong number of parameters");
    }
  }
  if (sqtype(c->_env) == OT_WEAKREF && sqtype(_weakref(c->_env)->_obj) != OT_NULL)
    _stack[newbase] = _weakref(c->_env)->_obj;
  if (p->_bgenerator) {
    SQGenerator* g = new SQGenerator(_ss, c);
    SQObjectPtr gobj(OT_GENERATOR, g);
    g->_stack.resize(p->_stacksize);
    for (SQInteger i = 0; i < np; ++i) g->_stack[i] = _stack[newbase + i];
    // default parameters written above the top go again: no frame owns those slots
    for (SQInteger i = std::max(newbase + nargs, _top); i < newbase + np; ++i) _stack[i].Null();
    for (SQInteger i = 0; i < nvargs; ++i) g->_vargs.push_back(_vargsstack[vargsbase + i]);
    _vargsstack.resize(vargsbase);
    _tmp = gobj;
    return true;
  }
  PushScriptFrame(c, p, target, newbase, vargsbase, nvargs, root, true);
  (void)tailcall;
  if (sqtype(_debughook) != OT_NULL) CallDebugHook('c', -1);
  return true;
}

void SQVM::LeaveFrame() {
  CallInfo& ci = _callstack.back();
  if (!_traps.empty()) {
    const SQInteger idx = (SQInteger)_callstack.size() - 1;
    while (!_traps.empty() && _traps.back().ciindex >= idx) _traps.pop_back();
  }
  // an unowned frame took no extra arguments and its callees have restored their stack
  if (ci.owned && (SQInteger)_vargsstack.size() != ci.vargsbase) _vargsstack.resize(ci.vargsbase);
  ReleaseSlots(ci.base, _top);
  _top = ci.prevtop;
  _callstack.pop();
  _stackbase = _callstack.empty() ? 0 : _callstack.back().base;
}

bool SQVM::CreateClassInstance(SQClass* cls, SQInteger nargs, SQInteger stackbase, SQObjectPtr& res) {
  SQObjectPtr inst(OT_INSTANCE, cls->CreateInstance());
  SQObjectPtr ctor;
  if (cls->Get(_ss->_constructoridx, ctor)) {
    _stack[stackbase] = inst;
    SQObjectPtr dummy;
    if (!Call(ctor, nargs, stackbase, dummy, false)) return false;
  }
  res = inst;
  return true;
}

bool SQVM::Call(const SQObjectPtr& cloref, SQInteger nargs, SQInteger stackbase, SQObjectPtr& outres, bool raiseerror) {
  SQObjectPtr clo = cloref;
  switch (sqtype(clo)) {
    case OT_CLOSURE: {
      SQInteger entry = (SQInteger)_callstack.size();
      _tmp.Null();
      SQInteger savedtop = _top, savedbase = _stackbase;
      if (!StartCall(clo, -1, nargs, stackbase, false, true)) {
        if (raiseerror && _traps.empty()) CallErrorHandler(_lasterror);
        return false;
      }
      if ((SQInteger)_callstack.size() == entry) {  // generator created
        outres = _tmp;
        _tmp.Null();
        _top = savedtop;
        _stackbase = savedbase;
        return true;
      }
      return Execute(entry, outres, raiseerror, false);
    }
    case OT_NATIVECLOSURE: {
      bool suspend;
      bool ok = CallNative(_nativeclosure(clo), nargs, stackbase, outres, suspend);
      if (!ok && raiseerror && _traps.empty() && !_errorhandled) {
        _errorhandled = true;
        CallErrorHandler(_lasterror);
      }
      return ok;
    }
    case OT_CLASS: return CreateClassInstance(_class(clo), nargs, stackbase, outres);
    case OT_TABLE: case OT_INSTANCE: case OT_USERDATA: {
      SQObjectPtr mm;
      if (GetMetaMethod(clo, MT_CALL, mm)) {
        // _call receives the object as 'this', then the original 'this' and the arguments
        SQInteger base = _top;
        Push(clo);
        for (SQInteger i = 0; i < nargs; ++i) Push(SQObjectPtr(_stack[stackbase + i]));
        bool ok = Call(mm, nargs + 1, base, outres, raiseerror);
        while (_top > base) Pop();
        return ok;
      }
      break;
    }
    default: break;
  }
  return Raise_Error("attempt to call '%s'", sq_typename(clo));
}

bool SQVM::Resume(SQGenerator* g, SQInteger target) {
  if (g->_state == eRunning) return Raise_Error("resuming active generator");
  if (g->_state == eDead) return Raise_Error("resuming dead generator");
  if (_callstack.size() >= kMaxCallFrames) return Raise_Error("stack overflow");
  SQClosure* c = _closure(g->_closureobj);
  SQFunctionProto* p = c->Proto();
  SQInteger newbase = _top;
  if (!GrowStack(newbase + p->_stacksize + 8)) return Raise_Error("stack overflow");
  for (SQInteger i = 0; i < (SQInteger)g->_stack.size(); ++i) _stack[newbase + i] = std::move(g->_stack[i]);
  g->_stack.clear();
  SQInteger idx = (SQInteger)_callstack.size();
  CallInfo& ci = _callstack.push(g->_closureobj, true);
  ci.ip = p->_instructions.data() + g->_ip;
  ci.base = newbase;
  ci.prevtop = _top;
  ci.target = target;
  ci.vargsbase = (SQInteger)_vargsstack.size();
  ci.nvargs = (SQInteger)g->_vargs.size();
  ci.generator = g;
  for (auto& o : g->_vargs) _vargsstack.push_back(o);
  for (auto& t : g->_traps) _traps.push_back({idx, newbase, p->_instructions.data() + t.target, t.catchreg});
  g->_traps.clear();
  g->_state = eRunning;
  _stackbase = newbase;
  _top = newbase + p->_stacksize;
  return true;
}

// Exhausted: the loop ends. For generators a frame is pushed (jumpgen = 1).
bool SQVM::FOREACH_Step(const SQObjectPtr& oref, SQInteger kr, bool& exhausted, SQInteger& jumpgen) {
  SQObjectPtr o = oref;
  SQInteger b = _stackbase + kr;
  exhausted = false;
  jumpgen = 0;
  SQObjectPtr itr = _stack[b + 2];
  switch (sqtype(o)) {
    case OT_ARRAY: {
      SQInteger i = sqtype(itr) == OT_NULL ? 0 : _integer(itr);
      if (i >= _array(o)->Size()) {
        exhausted = true;
        return true;
      }
      _stack[b].SetInt(i);
      _stack[b + 1] = sq_weakvalue(_array(o)->_values[i]);
      _stack[b + 2].SetInt(i + 1);
      return true;
    }
    case OT_TABLE: {
      SQInteger i = sqtype(itr) == OT_NULL ? 0 : _integer(itr);
      SQObjectPtr k, v;
      SQInteger n = _table(o)->Next(i, k, v);
      if (n < 0) {
        exhausted = true;
        return true;
      }
      _stack[b] = k;
      _stack[b + 1] = sq_weakvalue(v);
      _stack[b + 2].SetInt(n + 1);
      return true;
    }
    case OT_CLASS: {
      SQInteger i = sqtype(itr) == OT_NULL ? 0 : _integer(itr);
      SQObjectPtr k, v;
      SQInteger n = _class(o)->_members->Next(i, k, v);
      if (n < 0) {
        exhausted = true;
        return true;
      }
      SQObjectPtr val;
      _class(o)->Get(k, val);
      _stack[b] = k;
      _stack[b + 1] = sq_weakvalue(val);
      _stack[b + 2].SetInt(n + 1);
      return true;
    }
    case OT_STRING: {
      SQInteger i = sqtype(itr) == OT_NULL ? 0 : _integer(itr);
      if (i >= _string(o)->_len) {
        exhausted = true;
        return true;
      }
      _stack[b].SetInt(i);
      _stack[b + 1].SetInt((SQInteger)(signed char)_string(o)->_val[i]);
      _stack[b + 2].SetInt(i + 1);
      return true;
    }
    case OT_INSTANCE: case OT_USERDATA: {
      SQObjectPtr mm;
      if (!GetMetaMethod(o, MT_NEXTI, mm)) {
        if (sqtype(o) == OT_INSTANCE) return Raise_Error("_nexti failed");
        return Raise_Error("cannot iterate %s", sq_typename(o));
      }
      SQObjectPtr next;
      if (!CallMetaMethod(mm, o, 1, &itr, next)) return false;
      if (sqtype(next) == OT_NULL) {
        exhausted = true;
        return true;
      }
      SQObjectPtr val;
      if (!Get(o, next, val, false, false)) return false;
      b = _stackbase + kr;
      _stack[b] = next;
      _stack[b + 1] = val;
      _stack[b + 2] = next;
      return true;
    }
    case OT_GENERATOR: {
      SQGenerator* g = _generator(o);
      if (g->_state == eDead) {
        exhausted = true;
        return true;
      }
      SQInteger i = sqtype(itr) == OT_NULL ? 0 : _integer(itr);
      _stack[b].SetInt(i);
      _stack[b + 2].SetInt(i + 1);
      if (!Resume(g, kr + 1)) return false;
      jumpgen = 1;
      return true;
    }
    default: return Raise_Error("cannot iterate %s", sq_typename(o));
  }
}

// The running frame: 'frame' is its first slot's byte offset into the stack, so the frame pointer
// is the stack plus one add.
#define FRAME() ((SQObjectPtr*)((char*)_stack + frame))
#define STK(x) (FRAME()[(x)])
#define FRAME_BASE() ((SQInteger)((size_t)frame / sizeof(SQObjectPtr)))
#define FRAME_AT(b) ((std::ptrdiff_t)(b) * (std::ptrdiff_t)sizeof(SQObjectPtr))
// Dispatch. Where GCC's label addresses are available, each handler of a common instruction ends
// by fetching and jumping to the next one itself (one indirect jump per instruction, no return to
// the loop head); elsewhere every handler returns to the switch. The frame pointer is taken again
// at every dispatch: a release hook run by any store may have moved the stack. A computed jump
// runs no destructors, so code with values of its own still in scope leaves with 'break'.
#if defined(__GNUC__)
#define SQ_THREADED_DISPATCH 1
// slow paths: the register allocator favours the handlers' fast paths over them (clang takes the
// hint on functions only)
#if defined(__clang__)
#define SQ_COLD_LABEL
#else
#define SQ_COLD_LABEL __attribute__((cold))
#endif
#define OPCASE(op) case op: L_##op:
#define NEXT_INSTRUCTION                 \
  {                                      \
    ++ip;                                \
    fp = FRAME();                        \
    goto* kOpLabels[in->op];             \
  }
#else
#define SQ_THREADED_DISPATCH 0
#define SQ_COLD_LABEL
#define OPCASE(op) case op:
#define NEXT_INSTRUCTION break
#endif
// An integer register against an integer constant, for the comparison opcode op (OP_EQ..OP_GE,
// the loader admits no other). The counting loop's own test, "i < n", is decided by itself; the
// others by the order of the two (less, equal, greater), which picks a bit of the comparison's
// truth table: one nibble per comparison.
static SQ_HOT_INLINE bool CompareInt(SQInteger x, SQInteger y, uint8_t op) {
  if (op == OP_LT) return x < y;
  static_assert(OP_NE == OP_EQ + 1 && OP_LT == OP_EQ + 2 && OP_LE == OP_EQ + 3 && OP_GT == OP_EQ + 4 &&
                OP_GE == OP_EQ + 5);
  constexpr uint32_t kTruth = 0x2 | 0x5 << 4 | 0x1 << 8 | 0x3 << 12 | 0x4 << 16 | 0x6 << 20;
  const unsigned order = (unsigned)((x >= y) + (x > y));  // 0 less, 1 equal, 2 greater
  return (kTruth >> ((unsigned)(op - OP_EQ) * 4 + order)) & 1;
}

// A comparison whose result the next instruction tests ("if", loop conditions at the top and
// the bottom of a loop) takes that jump itself. The result is still written, so code that lands
// on the jump sees the same register. A comparison is never a function's last instruction, so
// the next one exists. The jump back at a loop's bottom (JNZ) runs on every pass, the one at its
// top (JZ) once: the former is tested first.
#define TAKE_CONDITION_JUMP(res)                   \
  if (ip->a == in->a) {                            \
    if (ip->op == OP_JNZ) {                        \
      ip += (res) ? 1 + ip->arg : 1;               \
    } else if (ip->op == OP_JZ) {                  \
      ip += (res) ? 1 : 1 + ip->arg;               \
    }                                              \
  }
// Integer and float operands (either mixed with the other) are handled inline; everything else
// (strings, metamethods, errors) goes through ArithOp.
#define ARITH_INT(opc, expr, fexpr)                                            \
  OPCASE(opc) {                                                                \
    const SQObjectPtr& l = fp[in->b];                                           \
    const SQObjectPtr& r = fp[in->c];                                           \
    if (sqtype(l) == OT_INTEGER && sqtype(r) == OT_INTEGER) {                  \
      uint32_t x = (uint32_t)_integer(l), y = (uint32_t)_integer(r);           \
      fp[in->a].SetInt((SQInteger)(expr));                                      \
    } else if (sq_isnumeric(l) && sq_isnumeric(r)) {                           \
      SQFloat fx = tofloat(l), fy = tofloat(r);                                \
      fp[in->a].SetFloat(fexpr);                                                \
    } else if (opc == OP_ADD && sqtype(l) == OT_STRING &&                       \
               (sqtype(r) == OT_INTEGER || sqtype(r) == OT_STRING)) {          \
      fp[in->a] = SQObjectPtr(OT_STRING, JoinString(_string(l), r));            \
    } else {                                                                   \
      goto arith_slow;                                                         \
    }                                                                          \
    NEXT_INSTRUCTION;                                                          \
  }

// And, or and xor of two integers run inline, each in its own handler; shifts and every error go
// through BitwOp.
#define BITW_INT(opc, expr)                                                    \
  OPCASE(opc) {                                                                \
    const SQObjectPtr& l = fp[in->b];                                          \
    const SQObjectPtr& r = fp[in->c];                                          \
    if (sqtype(l) != OT_INTEGER || sqtype(r) != OT_INTEGER) goto bitw_slow;    \
    uint32_t x = (uint32_t)_integer(l), y = (uint32_t)_integer(r);             \
    fp[in->a].SetInt((SQInteger)(expr));                                       \
    NEXT_INSTRUCTION;                                                          \
  }

bool SQVM::Execute(SQInteger entryci, SQObjectPtr& outres, bool raiseerror, bool) {
  NativeDepth depth;
  if (!depth.ok) {
    Raise_Error("Native stack overflow");
    while ((SQInteger)_callstack.size() > entryci) LeaveFrame();
    return false;
  }
  struct ExecDepth {
    SQInteger& d;
    explicit ExecDepth(SQInteger& x) : d(x) { ++d; }
    ~ExecDepth() { --d; }
  } execdepth(_execdepth);
  SQInteger prevstate = _state;
  _state = SQ_VMSTATE_RUNNING;
  const SQInstruction* ip;
  std::ptrdiff_t frame;
  // the running function: member lookups by literal keep their cache in it
  SQFunctionProto* proto;
  const SQObjectPtr* lits;
  // the running instruction is the one before ip: one register serves both
#define in (ip - 1)
  SQObjectPtr* fp;
#if SQ_THREADED_DISPATCH
  // in the order of the instruction set
  static const void* const kOpLabels[OP_COUNT_] = {
      &&L_OP_LOADNULL, &&L_OP_LOADBOOL, &&L_OP_LOADINT, &&L_OP_LOADFLOAT, &&L_OP_LOAD, &&L_OP_MOVE,
      &&L_OP_PREPCALL, &&L_OP_PREPCALLK, &&L_OP_LOADROOT, &&L_OP_LOADFREEVAR, &&L_OP_VARGC,
      &&L_OP_GETVARGV, &&L_OP_GET, &&L_OP_GETK, &&L_OP_SET, &&L_OP_SETK, &&L_OP_NEWSLOT,
      &&L_OP_NEWSLOTK, &&L_OP_CLASSSLOT, &&L_OP_DELETE, &&L_OP_ADD, &&L_OP_SUB, &&L_OP_MUL,
      &&L_OP_DIV, &&L_OP_MOD, &&L_OP_BAND, &&L_OP_BOR, &&L_OP_BXOR, &&L_OP_SHL, &&L_OP_SHR,
      &&L_OP_USHR, &&L_OP_EQ, &&L_OP_NE, &&L_OP_LT, &&L_OP_LE, &&L_OP_GT, &&L_OP_GE, &&L_OP_ADDI,
      &&L_OP_CMPI, &&L_OP_NEG, &&L_OP_NOT, &&L_OP_BNOT, &&L_OP_TYPEOF, &&L_OP_CLONE,
      &&L_OP_GETPARENT, &&L_OP_IN, &&L_OP_INSTANCEOF, &&L_OP_DELEGATE, &&L_OP_JMP, &&L_OP_JZ,
      &&L_OP_JNZ, &&L_OP_CALL, &&L_OP_TAILCALL, &&L_OP_RETURN, &&L_OP_YIELD, &&L_OP_NEWTABLE,
      &&L_OP_NEWARRAY, &&L_OP_APPEND, &&L_OP_CLOSURE, &&L_OP_CLASS, &&L_OP_FOREACH,
      &&L_OP_POSTFOREACH, &&L_OP_PUSHTRAP, &&L_OP_POPTRAP, &&L_OP_THROW, &&L_OP_RESUME, &&L_OP_LINE,
      &&L_OP_CMPIJ, &&L_OP_FORSTEP, &&L_OP_MULI,
  };
  static_assert(sizeof kOpLabels / sizeof kOpLabels[0] == OP_COUNT_ && OP_MULI == OP_COUNT_ - 1);
#endif

newframe:
  {
    CallInfo& ci = _callstack.back();
    proto = _closure(ci.closure)->Proto();
    ip = ci.ip;
    frame = FRAME_AT(ci.base);
    lits = proto->_literals.data();
  }
  for (;;) {
    ++ip;
    // The frame as it stands when the instruction starts. Only code that calls nothing before
    // its last use reads registers through it: any call may move the stack.
    fp = FRAME();
#if SQ_THREADED_DISPATCH
    goto* kOpLabels[in->op];
#endif
    switch (in->op) {
      OPCASE(OP_LOADNULL) fp[in->a].Null(); NEXT_INSTRUCTION;
      OPCASE(OP_LOADBOOL) fp[in->a].SetBool(in->b != 0); NEXT_INSTRUCTION;
      OPCASE(OP_LOADINT) fp[in->a].SetInt(in->arg); NEXT_INSTRUCTION;
      OPCASE(OP_LOADFLOAT) {
        SQFloat f;
        memcpy(&f, &in->arg, 4);
        STK(in->a).SetFloat(f);
        NEXT_INSTRUCTION;
      }
      OPCASE(OP_LOAD) STK(in->a) = lits[in->arg]; NEXT_INSTRUCTION;
      OPCASE(OP_MOVE) fp[in->a] = fp[in->b]; NEXT_INSTRUCTION;
      // A method fetched from a class object runs on the caller's 'this' (so a derived class can
      // call its base's methods); class utilities from the default delegate run on the class.
      OPCASE(OP_PREPCALL) {
        const SQObjectPtr& o = fp[in->b];
        const SQObjectPtr& key = fp[in->c];
        if (sqtype(o) == OT_INSTANCE) {
          SQInstance* inst = _instance(o);
          const SQTable::Node* idx = inst->_class ? inst->_class->_members->GetNode(key) : nullptr;
          if (idx && !_isfield(idx->Value())) {
            const SQObjectPtr& m = inst->_class->_methods[_member_idx(idx->Value())].val;
            if (sqtype(m) != OT_WEAKREF) {
              STK(in->a) = m;
              STK(in->a + 1) = o;
              NEXT_INSTRUCTION;
            }
          }
        } else if (sqtype(o) == OT_TABLE) {
          const SQTable::Node* m = _table(o)->GetNode(key);
          if (m && m->ValueType() != OT_WEAKREF) {
            STK(in->a) = m->Value();
            STK(in->a + 1) = o;
            NEXT_INSTRUCTION;
          }
        }
        goto prepcall_slow;
      }
      OPCASE(OP_PREPCALLK) {
        // tables first: a bare name called on 'this' is most often a function of the root table
        const SQObjectPtr& o = fp[in->b];
        if (sqtype(o) == OT_TABLE) {
          const SQTable::Node* m = _table(o)->GetNode(lits[in->arg]);
          if (m && m->ValueType() != OT_WEAKREF) {
            STK(in->a) = m->Value();
            STK(in->a + 1) = o;
            NEXT_INSTRUCTION;
          }
        } else if (sqtype(o) == OT_INSTANCE) {
          SQInstance* inst = _instance(o);
          SQInteger member;
          // a remembered index is checked against the methods the class still has: a class
          // cleared as garbage keeps its serial
          if (inst->_class && inst->_class->MemberK(proto, in->arg, member) && !(member & MEMBER_TYPE_FIELD) &&
              (member >> 2) < (SQInteger)inst->_class->_methods.size()) {
            const SQObjectPtr& m = inst->_class->_methods[member >> 2].val;
            if (sqtype(m) != OT_WEAKREF) {
              STK(in->a) = m;
              STK(in->a + 1) = o;
              NEXT_INSTRUCTION;
            }
          }
        }
        goto prepcall_slow;
      }
      {
      prepcall_slow: SQ_COLD_LABEL;
        _callstack.back().ip = ip;
        SQObjectPtr obj = STK(in->b), k = in->op == OP_PREPCALLK ? lits[in->arg] : STK(in->c), res;
        const bool root = in->op == OP_PREPCALLK && in->c != 0;  // a bare name
        if (sqtype(obj) == OT_CLASS) {
          if (_class(obj)->Get(k, res)) {
            STK(in->a) = sq_weakvalue(res);
            STK(in->a + 1) = STK(0);
            break;
          }
          if (!Get(obj, k, res, false, root)) goto exception;
        } else if (!Get(obj, k, res, false, root)) {
          goto exception;
        }
        STK(in->a) = std::move(res);
        STK(in->a + 1) = obj;
        break;
      }
      OPCASE(OP_LOADROOT) STK(in->a) = _roottable; NEXT_INSTRUCTION;
      OPCASE(OP_LOADFREEVAR) {
        const std::vector<SQObjectPtr>& outers = _closure(_callstack.back().closure)->_outervalues;
        if (in->arg < (SQInteger)outers.size()) STK(in->a) = outers[in->arg];
        else STK(in->a).Null();
        NEXT_INSTRUCTION;
      }
      OPCASE(OP_VARGC) STK(in->a).SetInt(_callstack.back().nvargs); NEXT_INSTRUCTION;
      OPCASE(OP_GETVARGV) {
        const SQObjectPtr& idx = STK(in->b);
        if (!sq_isnumeric(idx)) {
          Raise_Error("indexing 'vargv' with %s", sq_typename(idx));
          goto exception;
        }
        SQInteger i = tointeger(idx);
        CallInfo& ci = _callstack.back();
        if (i < 0 || i >= ci.nvargs) {
          Raise_Error("vargv index out of range");
          goto exception;
        }
        STK(in->a) = _vargsstack[ci.vargsbase + i];
        NEXT_INSTRUCTION;
      }
      OPCASE(OP_GET) {
        const SQObjectPtr& o = fp[in->b];
        if (sqtype(o) == OT_TABLE) {
          const SQObjectPtr& k = fp[in->c];
          const SQTable::Node* v =
              sqtype(k) == OT_INTEGER ? _table(o)->GetIntNode(_integer(k)) : _table(o)->GetNode(k);
          if (v && !v->HoldsWeakRef()) {
            fp[in->a] = v->Value();
            NEXT_INSTRUCTION;
          }
        }
        _callstack.back().ip = ip;
        SQObjectPtr res;
        if (!Get(STK(in->b), STK(in->c), res, false, false)) goto exception;
        STK(in->a) = std::move(res);
        break;
      }
      OPCASE(OP_GETK) {
        const SQObjectPtr& o = fp[in->b];
        const SQObjectPtr& k = lits[in->arg];
        if (sqtype(o) == OT_TABLE) {
          const SQTable::Node* v = _table(o)->GetNode(k);
          if (v && v->ValueType() != OT_WEAKREF) {
            fp[in->a] = v->Value();
            NEXT_INSTRUCTION;
          }
        } else if (sqtype(o) == OT_INSTANCE) {
          SQInstance* inst = _instance(o);
          SQInteger member;
          if (inst->_class && inst->_class->MemberK(proto, in->arg, member) &&
              (member >> 2) < (SQInteger)((member & MEMBER_TYPE_FIELD) ? inst->_values.size()
                                                                       : inst->_class->_methods.size())) {
            const SQObjectPtr& v = (member & MEMBER_TYPE_FIELD) ? inst->_values[member >> 2]
                                                                : inst->_class->_methods[member >> 2].val;
            if (sqtype(v) != OT_WEAKREF) {
              fp[in->a] = v;
              NEXT_INSTRUCTION;
            }
          }
        }
        _callstack.back().ip = ip;
        SQObjectPtr res;
        if (!Get(STK(in->b), k, res, false, in->c != 0)) goto exception;
        STK(in->a) = std::move(res);
        break;
      }
      OPCASE(OP_SET) {
        SQObjectPtr& o = STK(in->a);
        if (sqtype(o) == OT_TABLE && _table(o)->Set(STK(in->b), STK(in->c))) NEXT_INSTRUCTION;
        _callstack.back().ip = ip;  // the general set may call a metamethod or raise an error
        if (!Set(STK(in->a), STK(in->b), STK(in->c), false)) goto exception;
        NEXT_INSTRUCTION;
      }
      OPCASE(OP_SETK) {
        SQObjectPtr& o = STK(in->a);
        if (sqtype(o) == OT_TABLE && _table(o)->Set(lits[in->arg], STK(in->c))) NEXT_INSTRUCTION;
        if (sqtype(o) == OT_INSTANCE) {
          SQInstance* inst = _instance(o);
          SQInteger member;
          if (inst->_class && inst->_class->MemberK(proto, in->arg, member) && (member & MEMBER_TYPE_FIELD) &&
              (member >> 2) < (SQInteger)inst->_values.size()) {
            inst->_values[member >> 2] = STK(in->c);
            NEXT_INSTRUCTION;
          }
        }
        _callstack.back().ip = ip;  // the general set may call a metamethod or raise an error
        if (!Set(STK(in->a), lits[in->arg], STK(in->c), in->b != 0)) goto exception;
        NEXT_INSTRUCTION;
      }
      OPCASE(OP_NEWSLOT) {
        SQObjectPtr& o = fp[in->a];
        const SQObjectPtr& key = fp[in->b];
        if (sqtype(o) == OT_TABLE && !_table(o)->_delegate && sqtype(key) != OT_NULL) {
          if (sqtype(key) != OT_INTEGER || !_table(o)->NewIntSlotAtMain(key, fp[in->c]))
            _table(o)->NewSlot(key, fp[in->c]);
          NEXT_INSTRUCTION;
        }
        _callstack.back().ip = ip;
        if (!NewSlot(STK(in->a), STK(in->b), STK(in->c), false)) goto exception;
        NEXT_INSTRUCTION;
      }
      OPCASE(OP_NEWSLOTK)
        _callstack.back().ip = ip;
        if (!NewSlot(STK(in->a), lits[in->arg], STK(in->c), false)) goto exception;
        NEXT_INSTRUCTION;
      OPCASE(OP_CLASSSLOT) {
        _callstack.back().ip = ip;
        SQObjectPtr cls = STK(in->a), key = STK(in->b), val = STK(in->c);
        SQInteger ar = (in->arg & 0xFFFF) - 1;
        bool bstatic = (in->arg & 0x10000) != 0;
        SQObjectPtr attrs;
        if (ar >= 0) attrs = STK(ar);
        if (sqtype(cls) != OT_CLASS) {
          Raise_Error("invalid class");
          goto exception;
        }
        SQObjectPtr mm;
        if (_class(cls)->Get(_ss->_mm[MT_NEWMEMBER], mm) && (sqtype(mm) == OT_CLOSURE || sqtype(mm) == OT_NATIVECLOSURE)) {
          SQObjectPtr args[3] = {key, val, attrs};
          SQObjectPtr r;
          if (!CallMetaMethod(mm, cls, 3, args, r)) goto exception;
          break;
        }
        if (!NewSlot(cls, key, val, bstatic)) goto exception;
        if (ar >= 0) _class(cls)->SetAttributes(key, attrs);
        break;
      }
      OPCASE(OP_DELETE) {
        _callstack.back().ip = ip;
        SQObjectPtr res;
        if (!DeleteSlot(STK(in->b), STK(in->c), res)) goto exception;
        STK(in->a) = std::move(res);
        break;
      }
      ARITH_INT(OP_ADD, x + y, fx + fy)
      ARITH_INT(OP_SUB, x - y, fx - fy)
      ARITH_INT(OP_MUL, x * y, fx * fy)
      OPCASE(OP_DIV) OPCASE(OP_MOD) {
      arith_slow: SQ_COLD_LABEL;
        _callstack.back().ip = ip;
        SQObjectPtr res;
        if (!ArithOp(in->op - OP_ADD, STK(in->b), STK(in->c), res)) goto exception;
        STK(in->a) = std::move(res);
        break;
      }
      OPCASE(OP_MULI) {
        const SQObjectPtr& l = fp[in->b];
        if (sqtype(l) == OT_INTEGER) {
          fp[in->a].SetInt((SQInteger)((uint32_t)_integer(l) * (uint32_t)in->arg));
          NEXT_INSTRUCTION;
        }
        if (sqtype(l) == OT_FLOAT) {
          fp[in->a].SetFloat(_float(l) * (SQFloat)in->arg);
          NEXT_INSTRUCTION;
        }
        _callstack.back().ip = ip;
        SQObjectPtr res;
        if (!ArithOp(2, l, SQObjectPtr((SQInteger)in->arg), res)) goto exception;
        STK(in->a) = std::move(res);
        break;
      }
      OPCASE(OP_FORSTEP) {
        // An integer steps and is tested at once: ip is the test, ip + 1 its jump back. Anything
        // else steps as OP_ADDI does and the test then runs by itself.
        const SQObjectPtr& l = fp[in->b];
        if (sqtype(l) == OT_INTEGER) {
          const SQInteger v = (SQInteger)((uint32_t)_integer(l) + (uint32_t)in->arg);
          fp[in->a].SetInt(v);
          ip += CompareInt(v, ip->arg, ip->c) ? 2 + ip[1].arg : 2;
          NEXT_INSTRUCTION;
        }
        goto addi_general;
      }
      OPCASE(OP_ADDI) {
        const SQObjectPtr& l = fp[in->b];
        if (sqtype(l) == OT_INTEGER) {
          fp[in->a].SetInt((SQInteger)((uint32_t)_integer(l) + (uint32_t)in->arg));
          NEXT_INSTRUCTION;
        }
        goto addi_general;
      }
      {
      addi_general:
        const SQObjectPtr& l = STK(in->b);
        // c marks "x - k" compiled as "x + (-k)": the operation keeps its own operator
        SQInteger k = in->c ? (SQInteger)(0u - (uint32_t)in->arg) : (SQInteger)in->arg;
        if (sqtype(l) == OT_FLOAT) {
          const SQFloat fk = (SQFloat)k;
          STK(in->a).SetFloat(in->c ? _float(l) - fk : _float(l) + fk);
          NEXT_INSTRUCTION;
        }
        _callstack.back().ip = ip;
        SQObjectPtr res;
        if (!ArithOp(in->c ? 1 : 0, l, SQObjectPtr(k), res)) goto exception;
        STK(in->a) = std::move(res);
        break;
      }
      BITW_INT(OP_BAND, x & y)
      BITW_INT(OP_BOR, x | y)
      BITW_INT(OP_BXOR, x ^ y)
      OPCASE(OP_SHL) OPCASE(OP_SHR) OPCASE(OP_USHR) {
      bitw_slow: SQ_COLD_LABEL;
        SQObjectPtr res;
        if (!BitwOp(in->op, STK(in->b), STK(in->c), res)) goto exception;
        STK(in->a) = std::move(res);
        break;
      }
      OPCASE(OP_EQ) STK(in->a).SetBool(IsEqual(STK(in->b), STK(in->c))); NEXT_INSTRUCTION;
      OPCASE(OP_NE) STK(in->a).SetBool(!IsEqual(STK(in->b), STK(in->c))); NEXT_INSTRUCTION;
      OPCASE(OP_LT) OPCASE(OP_LE) OPCASE(OP_GT) OPCASE(OP_GE) {
        const SQObjectPtr& l = STK(in->b);
        const SQObjectPtr& r = STK(in->c);
        SQInteger c;
        if (sqtype(l) == OT_INTEGER && sqtype(r) == OT_INTEGER) {
          c = _integer(l) < _integer(r) ? -1 : (_integer(l) > _integer(r) ? 1 : 0);
        } else {
          _callstack.back().ip = ip;
          if (!ObjCmp(SQObjectPtr(l), SQObjectPtr(r), c)) goto exception;
        }
        bool res = in->op == OP_LT ? c < 0 : in->op == OP_LE ? c <= 0 : in->op == OP_GT ? c > 0 : c >= 0;
        STK(in->a).SetBool(res);
        TAKE_CONDITION_JUMP(res);
        NEXT_INSTRUCTION;
      }
      OPCASE(OP_CMPIJ) {
        // An integer decides the jump that follows at once. Anything else takes the general
        // comparison below, which writes the register the jump then reads.
        const SQObjectPtr& l = fp[in->b];
        if (sqtype(l) == OT_INTEGER) {
          ip += CompareInt(_integer(l), in->arg, in->c) ? 1 + ip->arg : 1;
          NEXT_INSTRUCTION;
        }
        goto cmpi_general;
      }
      OPCASE(OP_CMPI) {
        const SQObjectPtr& l = fp[in->b];
        if (sqtype(l) != OT_INTEGER) goto cmpi_general;
        const bool res = CompareInt(_integer(l), in->arg, in->c);
        fp[in->a].SetBool(res);
        TAKE_CONDITION_JUMP(res);
        NEXT_INSTRUCTION;
      }
      {
      cmpi_general: SQ_COLD_LABEL;
        bool res;
        {
          const SQObjectPtr& l = STK(in->b);
          SQObjectPtr r((SQInteger)in->arg);
          if (in->c == OP_EQ || in->c == OP_NE) {
            res = IsEqual(l, r) == (in->c == OP_EQ);
          } else {
            _callstack.back().ip = ip;
            SQInteger c;
            if (!ObjCmp(SQObjectPtr(l), r, c)) goto exception;
            res = in->c == OP_LT ? c < 0 : in->c == OP_LE ? c <= 0 : in->c == OP_GT ? c > 0 : c >= 0;
          }
        }
        STK(in->a).SetBool(res);
        TAKE_CONDITION_JUMP(res);
        NEXT_INSTRUCTION;
      }
      OPCASE(OP_NEG) {
        _callstack.back().ip = ip;
        SQObjectPtr res;
        if (!Neg(STK(in->b), res)) goto exception;
        STK(in->a) = std::move(res);
        break;
      }
      OPCASE(OP_NOT) STK(in->a).SetBool(sq_isfalse(STK(in->b))); NEXT_INSTRUCTION;
      OPCASE(OP_BNOT)
        if (sqtype(STK(in->b)) != OT_INTEGER) {
          Raise_Error("attempt to perform a bitwise op on a %s", sq_typename(STK(in->b)));
          goto exception;
        }
        STK(in->a).SetInt((SQInteger)~(uint32_t)_integer(STK(in->b)));
        break;
      OPCASE(OP_TYPEOF) {
        _callstack.back().ip = ip;
        SQObjectPtr res;
        if (!TypeOf(STK(in->b), res)) goto exception;
        STK(in->a) = std::move(res);
        break;
      }
      OPCASE(OP_CLONE) {
        _callstack.back().ip = ip;
        SQObjectPtr res;
        if (!Clone(STK(in->b), res)) goto exception;
        STK(in->a) = std::move(res);
        break;
      }
      OPCASE(OP_GETPARENT) {
        const SQObjectPtr& o = STK(in->b);
        SQObjectPtr res;
        if (sqtype(o) == OT_TABLE || sqtype(o) == OT_USERDATA) {
          SQTable* d = static_cast<SQDelegable*>(_refcounted(o))->_delegate;
          if (d) res = SQObjectPtr(OT_TABLE, d);
        } else if (sqtype(o) == OT_CLASS) {
          if (_class(o)->_base) res = SQObjectPtr(OT_CLASS, _class(o)->_base);
        } else {
          Raise_Error("the %s type doesn't have a parent slot", sq_typename(o));
          goto exception;
        }
        STK(in->a) = std::move(res);
        break;
      }
      OPCASE(OP_IN) {
        SQObjectPtr key = STK(in->b), obj = STK(in->c), tmp;
        bool found = false;
        switch (sqtype(obj)) {
          case OT_TABLE: case OT_USERDATA:
            if (sqtype(obj) == OT_TABLE) found = _table(obj)->GetNode(key) != nullptr;
            for (SQTable* d = static_cast<SQDelegable*>(_refcounted(obj))->_delegate; d && !found; d = d->_delegate)
              found = d->GetNode(key) != nullptr;
            break;
          case OT_ARRAY:
            found = sq_isnumeric(key) && tointeger(key) >= 0 && tointeger(key) < _array(obj)->Size();
            break;
          case OT_INSTANCE: found = _instance(obj)->Get(key, tmp); break;
          case OT_CLASS: found = _class(obj)->Get(key, tmp); break;
          case OT_STRING:
            found = sq_isnumeric(key) && tointeger(key) >= 0 && tointeger(key) < _string(obj)->_len;
            break;
          default: break;  // other values hold no slots
        }
        STK(in->a).SetBool(found);
        break;
      }
      OPCASE(OP_INSTANCEOF) {
        const SQObjectPtr& o = STK(in->b);
        const SQObjectPtr& c = STK(in->c);
        if (sqtype(c) != OT_CLASS) {
          Raise_Error("cannot apply instanceof between a %s and a %s", sq_typename(o), sq_typename(c));
          goto exception;
        }
        STK(in->a).SetBool(sqtype(o) == OT_INSTANCE && _instance(o)->InstanceOf(_class(c)));
        break;
      }
      OPCASE(OP_DELEGATE) {
        SQObjectPtr p = STK(in->b), t = STK(in->c);
        if (sqtype(t) != OT_TABLE && sqtype(t) != OT_USERDATA) {
          Raise_Error("delegating a '%s'", sq_typename(t));
          goto exception;
        }
        if (sqtype(p) != OT_TABLE && sqtype(p) != OT_NULL) {
          Raise_Error("using '%s' as delegate", sq_typename(p));
          goto exception;
        }
        if (!static_cast<SQDelegable*>(_refcounted(t))->SetDelegate(sqtype(p) == OT_TABLE ? _table(p) : nullptr)) {
          Raise_Error("delegate cycle detected");
          goto exception;
        }
        STK(in->a) = t;
        break;
      }
      OPCASE(OP_JMP) ip += in->arg; NEXT_INSTRUCTION;
      OPCASE(OP_JZ)
        if (sq_isfalse(fp[in->a])) ip += in->arg;
        NEXT_INSTRUCTION;
      OPCASE(OP_JNZ)
        if (!sq_isfalse(fp[in->a])) ip += in->arg;
        NEXT_INSTRUCTION;
      OPCASE(OP_CALL) {
        // The common call: exact arguments, no generator, environment or debug hook. The
        // register keeps the closure alive until the new frame holds it.
        const SQObjectPtr& f = fp[in->b];
        if (sqtype(f) == OT_CLOSURE) {
          SQClosure* callee = _closure(f);
          SQFunctionProto* p = callee->Proto();
          const SQInteger newbase = FRAME_BASE() + in->b + 1;
          if (in->c == p->_nparams && !p->_bgenerator && sqtype(callee->_env) == OT_NULL && _callstack.fast_room() &&
              newbase + p->_stacksize + 8 <= _stacksize) {
            _callstack.back().ip = ip;
            // the frame takes no extra arguments, so its record keeps no place in their stack
            PushScriptFrame(callee, p, in->a == SQ_NOREG ? -1 : in->a, newbase, 0, 0, false, false);
            proto = p;
            ip = p->_instructions.data();
            frame = FRAME_AT(newbase);
            lits = p->_literals.data();
            NEXT_INSTRUCTION;
          }
        }
        goto call_general;
      }
      OPCASE(OP_TAILCALL) {
      call_general:
        SQInteger nargs = in->c;
        SQInteger newbase = FRAME_BASE() + in->b + 1;
        SQInteger target = in->a == SQ_NOREG ? -1 : in->a;
        _callstack.back().ip = ip;
        SQObjectPtr clo = STK(in->b);
        switch (sqtype(clo)) {
          case OT_CLOSURE: {
            CallInfo& cur = _callstack.back();
            if (in->op == OP_TAILCALL && !cur.generator && !cur.ctor && (SQInteger)_callstack.size() - 1 > entryci &&
                !_closure(clo)->Proto()->_bgenerator) {
              // reuse the frame: move 'this' and the arguments down to the current base
              SQInteger dst = cur.base;
              SQInteger tgt = cur.target;
              SQInteger prevtop = cur.prevtop;
              for (SQInteger i = 0; i < nargs; ++i) _stack[dst + i] = std::move(_stack[newbase + i]);
              for (SQInteger i = dst + nargs; i < _top; ++i) _stack[i].Null();
              SQInteger idx = (SQInteger)_callstack.size() - 1;
              while (!_traps.empty() && _traps.back().ciindex >= idx) _traps.pop_back();
              if (cur.owned) _vargsstack.resize(cur.vargsbase);
              _callstack.pop();
              _top = prevtop;
              _stackbase = _callstack.back().base;
              if (!StartCall(clo, tgt, nargs, dst, true, false)) goto exception_noframe;
              _callstack.back().prevtop = prevtop;
              goto newframe;
            }
            _tmp.Null();
            SQInteger depthbefore = (SQInteger)_callstack.size();
            if (!StartCall(clo, target, nargs, newbase, false, false)) goto exception;
            if ((SQInteger)_callstack.size() == depthbefore) {
              if (target >= 0) STK(target) = _tmp;
              _tmp.Null();
              break;
            }
            goto newframe;
          }
          case OT_NATIVECLOSURE: {
            SQObjectPtr ret;
            bool suspend = false;
            if (!CallNative(_nativeclosure(clo), nargs, newbase, ret, suspend)) goto exception;
            if (suspend) {
              if (entryci != 0 || _execdepth != 1) {
                Raise_Error("cannot suspend through a native call");
                goto exception;
              }
              _suspended = true;
              _suspend_target = target;
              _state = SQ_VMSTATE_SUSPENDED;
              outres = ret;
              return true;
            }
            if (target >= 0) STK(target) = std::move(ret);
            break;
          }
          case OT_CLASS: {
            // a script constructor runs as an ordinary frame that returns the new instance
            SQClass* cls = _class(clo);
            SQObjectPtr ctor;
            if (cls->Get(_ss->_constructoridx, ctor) && sqtype(ctor) == OT_CLOSURE) {
              SQObjectPtr inst(OT_INSTANCE, cls->CreateInstance());
              _stack[newbase] = inst;
              size_t before = _callstack.size();
              _tmp.Null();
              if (!StartCall(ctor, target, nargs, newbase, false, false)) goto exception;
              if (_callstack.size() == before) {
                _tmp.Null();
                if (target >= 0) STK(target) = inst;
                break;
              }
              _callstack.back().ctor = true;
              goto newframe;
            }
            SQObjectPtr inst;
            if (!CreateClassInstance(cls, nargs, newbase, inst)) goto exception;
            if (target >= 0) STK(target) = std::move(inst);
            break;
          }
          default: {
            SQObjectPtr ret;
            if (!Call(clo, nargs, newbase, ret, false)) goto exception;
            if (target >= 0) STK(target) = std::move(ret);
            break;
          }
        }
        break;
      }
      OPCASE(OP_RETURN) {
        CallInfo& ci = _callstack.back();
        if (!ci.owned && sqtype(_debughook) == OT_NULL) {
          // A plain script call returns to its script caller. Such a frame took no extra
          // arguments, and every call it made has restored the extra-argument stack, so only its
          // traps and slots go. The value leaves a frame whose slots are released anyway; it is
          // held in a block of its own, ended before the dispatch jumps on.
          {
            SQObjectPtr ret;
            if (in->b) ret = std::move(fp[in->a]);
            const SQInteger target = ci.target;
            if (!_traps.empty()) {
              const SQInteger idx = (SQInteger)_callstack.size() - 1;
              while (!_traps.empty() && _traps.back().ciindex >= idx) _traps.pop_back();
            }
            ReleaseSlots(ci.base, _top);
            _top = ci.prevtop;
            _callstack.pop();
            CallInfo& caller = _callstack.back();
            _stackbase = caller.base;
            proto = _closure(caller.closure)->Proto();
            ip = caller.ip;
            frame = FRAME_AT(caller.base);
            lits = proto->_literals.data();
            if (target >= 0) STK(target) = std::move(ret);
          }
          NEXT_INSTRUCTION;
        }
        goto return_general;
      }
      OPCASE(OP_YIELD) {
      return_general:
        CallInfo& ci = _callstack.back();
        SQInteger idx = (SQInteger)_callstack.size() - 1;
        SQObjectPtr ret;
        if (in->b) ret = STK(in->a);
        if (ci.ctor) ret = STK(0);
        if (in->op == OP_YIELD) {
          SQGenerator* g = ci.generator;
          if (!g) {
            Raise_Error("trying to yield a '%s',only genenerator can be yielded", sq_typename(ci.closure));
            goto exception;
          }
          SQInteger ss = proto->_stacksize;
          g->_stack.resize(ss);
          for (SQInteger i = 0; i < ss; ++i) g->_stack[i] = std::move(STK(i));
          g->_ip = (SQInteger)(ip - proto->_instructions.data());
          g->_traps.clear();
          for (auto& t : _traps)
            if (t.ciindex == idx)
              g->_traps.push_back({0, (int32_t)(t.ip - proto->_instructions.data()), t.catchreg});
          g->_vargs.assign(_vargsstack.begin() + ci.vargsbase, _vargsstack.end());
          g->_state = eSuspended;
        } else if (ci.generator) {
          ci.generator->_state = eDead;
        }
        SQInteger target = ci.target;
        bool root = ci.root || idx == entryci;
        if (sqtype(_debughook) != OT_NULL) {
          ci.ip = ip;
          CallDebugHook('r', -1);
        }
        LeaveFrame();
        if (root) {
          outres = std::move(ret);
          _state = prevstate == SQ_VMSTATE_RUNNING ? SQ_VMSTATE_RUNNING : SQ_VMSTATE_IDLE;
          return true;
        }
        if (target >= 0) _stack[_callstack.back().base + target] = std::move(ret);
        goto newframe;
      }
      OPCASE(OP_NEWTABLE) STK(in->a) = SQObjectPtr(OT_TABLE, new SQTable(_ss, in->arg)); break;
      OPCASE(OP_NEWARRAY) {
        SQArray* a = new SQArray(_ss, 0);
        if (in->arg > 0) a->_values.reserve(in->arg);
        STK(in->a) = SQObjectPtr(OT_ARRAY, a);
        break;
      }
      OPCASE(OP_APPEND)
        if (sqtype(STK(in->a)) != OT_ARRAY) {
          Raise_Error("invalid or corrupted closure stream");
          goto exception;
        }
        _array(STK(in->a))->_values.push_back(STK(in->b));
        break;
      OPCASE(OP_CLOSURE) {
        SQFunctionProto* fp = proto;
        if (in->arg < 0 || in->arg >= (SQInteger)fp->_functions.size()) {
          Raise_Error("invalid or corrupted closure stream");
          goto exception;
        }
        SQFunctionProto* np = _funcproto(fp->_functions[in->arg]);
        SQClosure* c = new SQClosure(_ss, np);
        SQObjectPtr co(OT_CLOSURE, c);
        SQInteger nd = np->_ndefaultparams;
        for (SQInteger i = 0; i < nd; ++i) c->_defaultparams.push_back(STK(in->b + i));
        for (size_t i = 0; i < np->_outervalnames.size(); ++i) c->_outervalues.push_back(STK(in->b + nd + i));
        STK(in->a) = std::move(co);
        break;
      }
      OPCASE(OP_CLASS) {
        SQClass* basecls = nullptr;
        if (in->b != SQ_NOREG) {
          const SQObjectPtr& b = STK(in->b);
          if (sqtype(b) != OT_CLASS) {
            Raise_Error("trying to inherit from a %s", sq_typename(b));
            goto exception;
          }
          basecls = _class(b);
        }
        SQObjectPtr cls(OT_CLASS, new SQClass(_ss, basecls));
        SQObjectPtr attrs;
        if (in->c != SQ_NOREG) attrs = STK(in->c);
        _class(cls)->_attributes = attrs;
        STK(in->a) = cls;
        if (basecls) {
          SQObjectPtr mm;
          if (basecls->Get(_ss->_mm[MT_INHERITED], mm)) {
            _callstack.back().ip = ip;
            SQObjectPtr r;
            if (!CallMetaMethod(mm, cls, 1, &attrs, r)) goto exception;
          }
        }
        break;
      }
      OPCASE(OP_FOREACH) {
        bool exhausted;
        SQInteger gen;
        _callstack.back().ip = ip;
        if (!FOREACH_Step(STK(in->a), in->b, exhausted, gen)) goto exception;
        if (gen) goto newframe;
        if (exhausted) ip += in->arg;
        else ip += 1;  // skip POSTFOREACH
        break;
      }
      OPCASE(OP_POSTFOREACH)
        if (sqtype(STK(in->a)) == OT_GENERATOR && _generator(STK(in->a))->_state == eDead) ip += in->arg;
        break;
      OPCASE(OP_PUSHTRAP)
        _traps.push_back({(SQInteger)_callstack.size() - 1, FRAME_BASE(), ip + in->arg, in->a});
        break;
      OPCASE(OP_POPTRAP)
        for (SQInteger n = 0; n < in->arg && !_traps.empty(); ++n) _traps.pop_back();
        break;
      OPCASE(OP_THROW)
        _lasterror = STK(in->a);
        _errorhandled = false;
        _callstack.back().ip = ip;
        goto exception;
      OPCASE(OP_RESUME) {
        const SQObjectPtr& g = STK(in->b);
        if (sqtype(g) != OT_GENERATOR) {
          Raise_Error("trying to resume a '%s',only genenerator can be resumed", sq_typename(g));
          goto exception;
        }
        _callstack.back().ip = ip;
        if (!Resume(_generator(g), in->a)) goto exception;
        goto newframe;
      }
      OPCASE(OP_LINE)
        if (sqtype(_debughook) != OT_NULL) {
          _callstack.back().ip = ip;
          CallDebugHook('l', in->arg);
        }
        break;
      default:
        // the compiler emits only known instructions and the closure loader rejects any other
        __builtin_unreachable();
    }
    continue;

  exception_noframe: SQ_COLD_LABEL;
    // the current frame was already replaced by a failed tail call
    if ((SQInteger)_callstack.size() <= entryci) {
      _state = prevstate == SQ_VMSTATE_RUNNING ? SQ_VMSTATE_RUNNING : SQ_VMSTATE_IDLE;
      return false;
    }
    goto newframe_exception;
  exception: SQ_COLD_LABEL;
    _callstack.back().ip = ip;
  newframe_exception: SQ_COLD_LABEL;
    if (!_errorhandled && (_ss->_notifyallexceptions || (raiseerror && _traps.empty()))) {
      _errorhandled = true;
      CallErrorHandler(_lasterror);
    }
    for (;;) {
      SQInteger idx = (SQInteger)_callstack.size() - 1;
      if (!_traps.empty() && _traps.back().ciindex == idx) {
        Trap t = _traps.back();
        _traps.pop_back();
        CallInfo& ci = _callstack.back();
        SQFunctionProto* p = _closure(ci.closure)->Proto();
        // drop whatever natives pushed above this frame
        for (SQInteger i = ci.base + p->_stacksize; i < _top; ++i) _stack[i].Null();
        _stackbase = ci.base;
        _top = ci.base + p->_stacksize;
        ci.ip = t.ip;
        _stack[ci.base + t.catchreg] = _lasterror;
        _errorhandled = false;
        goto newframe;
      }
      CallInfo& ci = _callstack.back();
      if (ci.generator) ci.generator->_state = eDead;
      bool root = ci.root || idx == entryci;
      LeaveFrame();
      if (root || (SQInteger)_callstack.size() <= entryci) {
        _state = prevstate == SQ_VMSTATE_RUNNING ? SQ_VMSTATE_RUNNING : SQ_VMSTATE_IDLE;
        return false;
      }
    }
  }
}

#undef in

bool SQVM::WakeUp(bool wakeupret, SQObjectPtr& retval, bool raiseerror) {
  if (!_suspended) return Raise_Error("cannot resume a vm that is not running any code");
  SQObjectPtr val;
  if (wakeupret && _top > _stackbase) {
    val = _stack[_top - 1];
    Pop();
  }
  _suspended = false;
  if (_callstack.empty()) return Raise_Error("cannot resume a vm that is not running any code");
  if (_suspend_target >= 0) _stack[_callstack.back().base + _suspend_target] = val;
  _stackbase = _callstack.back().base;
  _top = _stackbase + _closure(_callstack.back().closure)->Proto()->_stacksize;
  _state = SQ_VMSTATE_IDLE;
  return Execute(0, retval, raiseerror, true);
}
