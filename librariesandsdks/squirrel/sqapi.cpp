// The embedding API: a stack-based interface over the VM. Indexes are 1-based from the base of
// the current native frame, negative from the top. Invalid indexes fail instead of reading out of
// the stack.
#include <algorithm>
#include <cstdio>

#include "librariesandsdks/squirrel/sqvm.h"

namespace {
thread_local SQObjectPtr g_nullobj;

SQObjectPtr& Slot(HSQUIRRELVM v, SQInteger idx) {
  if (!v->ValidIndex(idx)) {
    g_nullobj.Null();
    return g_nullobj;
  }
  return v->StackAt(idx);
}

// The message goes through "%s" so that a percent sign in it is not read as a format. Returning
// SQ_ERROR lets callers raise and leave in one statement.
SQRESULT Fail(HSQUIRRELVM v, const char* msg) {
  v->Raise_Error("%s", msg);
  return SQ_ERROR;
}

// The position of a name is its metamethod number: sq_open stores entry i in _mm[i] for i below
// MT_LAST. Adding or moving a name means changing the MT_ enumeration in step.
const char* kMetaNames[] = {"_add", "_sub", "_mul", "_div", "_unm", "_modulo", "_set", "_get", "_typeof",
                            "_nexti", "_cmp", "_call", "_cloned", "_newslot", "_delslot", "_tostring",
                            "_newmember", "_inherited"};

}  // namespace

// Builds the shared state first, since the tables, the VM and the base library all live in it.
// _root_vm takes its reference before Init runs, so the VM already has an owner during setup. The
// caller gets a plain pointer and gives everything back through sq_close.
HSQUIRRELVM sq_open(SQInteger initialstacksize) {
  SQSharedState* ss = new SQSharedState();
  for (int i = 0; i < MT_LAST; ++i) ss->_mm[i] = ss->Str(kMetaNames[i]);
  ss->_constructoridx = ss->Str("constructor");
  ss->_registry = SQObjectPtr(OT_TABLE, new SQTable(ss, 0));
  ss->_consts = SQObjectPtr(OT_TABLE, new SQTable(ss, 0));
  SQVM* v = new SQVM(ss);
  ss->_root_vm = SQObjectPtr(OT_THREAD, v);
  v->Init(nullptr, initialstacksize);
  sq_init_default_delegates(ss);
  sq_base_register(v);
  return v;
}

// The new thread shares the friend's state, including constants, registry and print function. The
// returned pointer carries no reference: the slot pushed on friendvm's stack is what holds the
// thread, so keep it there or take another reference before popping.
HSQUIRRELVM sq_newthread(HSQUIRRELVM friendvm, SQInteger initialstacksize) {
  SQVM* v = new SQVM(friendvm->SS());
  SQObjectPtr o(OT_THREAD, v);
  v->Init(friendvm, initialstacksize);
  friendvm->Push(o);
  return v;
}

// Suspension is tested first because a suspended VM can still have frames on its call stack and
// would otherwise be reported as running.
SQInteger sq_getvmstate(HSQUIRRELVM v) {
  if (v->_suspended) return SQ_VMSTATE_SUSPENDED;
  return v->_callstack.empty() ? SQ_VMSTATE_IDLE : SQ_VMSTATE_RUNNING;
}

// Takes the handler from the top of the stack, where null removes the current one. A value of
// another type is ignored and stays on the stack, without an error.
void sq_seterrorhandler(HSQUIRRELVM v) {
  SQObjectPtr& o = Slot(v, -1);
  if (sqtype(o) == OT_CLOSURE || sqtype(o) == OT_NATIVECLOSURE || sqtype(o) == OT_NULL) {
    v->_errorhandler = o;
    v->Pop();
  }
}

void sq_setdebughook(HSQUIRRELVM v) {
  SQObjectPtr& o = Slot(v, -1);
  if (sqtype(o) == OT_CLOSURE || sqtype(o) == OT_NATIVECLOSURE || sqtype(o) == OT_NULL) {
    v->SetDebugHook(o);
    v->Pop();
  }
}

// Tears down the whole shared state, whichever of its threads is passed in. The order is: drop the
// state's own references, clear the objects to break cycles, release them, then detach whatever
// the host still holds. The _closing flag turns a nested call, for instance from a release hook,
// into a no-op.
void sq_close(HSQUIRRELVM v) {
  SQSharedState* ss = v->SS();
  if (ss->_closing) return;
  ss->_closing = true;
  // Break every reference so release hooks run, then free what remains.
  ss->_refs.clear();
  ss->_registry.Null();
  ss->_consts.Null();
  ss->_table_default_delegate.Null();
  ss->_array_default_delegate.Null();
  ss->_string_default_delegate.Null();
  ss->_number_default_delegate.Null();
  ss->_closure_default_delegate.Null();
  ss->_generator_default_delegate.Null();
  ss->_thread_default_delegate.Null();
  ss->_class_default_delegate.Null();
  ss->_instance_default_delegate.Null();
  ss->_weakref_default_delegate.Null();
  // The chain is copied to a vector first because clearing objects can free others and unlink them
  // while the loop is running.
  std::vector<SQCollectable*> all;
  for (SQCollectable* c = ss->_gcchain; c; c = c->_gcnext) all.push_back(c);
  // Pins each object for the duration of the clearing. Without it, clearing one object could free
  // another that comes later in the vector and leave a dangling pointer there.
  for (SQCollectable* c : all) sq_addref_raw(c);
  for (SQCollectable* c : all) c->Clear();
  // Moves the root VM's last reference into a local, so the VM outlives the release loop and goes
  // after the other objects.
  SQObjectPtr rootvm = ss->_root_vm;
  ss->_root_vm.Null();
  for (SQCollectable* c : all) sq_release_raw(c);
  rootvm.Null();
  // objects still held from outside (leaked host references) are detached from the state
  for (SQCollectable* c = ss->_gcchain; c;) {
    // The successor must be read before the links are wiped two lines down.
    SQCollectable* n = c->_gcnext;
    c->_ss = nullptr;
    c->_gcnext = c->_gcprev = nullptr;
    c = n;
  }
  ss->_gcchain = nullptr;
  // The state's own names are dropped before the string table is detached, so they do not count
  // among the strings kept for the host.
  for (int i = 0; i < MT_LAST; ++i) ss->_mm[i].Null();
  ss->_constructoridx.Null();
  // strings still held (a reference kept past the close) are detached and keep their blocks
  ss->_strings.Detach();
  delete ss;
}

// The foreign pointer belongs to one VM, whereas the print function below sits in the shared state
// and so applies to all threads made from it.
void sq_setforeignptr(HSQUIRRELVM v, SQUserPointer p) { v->_foreignptr = p; }
SQUserPointer sq_getforeignptr(HSQUIRRELVM v) { return v->_foreignptr; }
void sq_setprintfunc(HSQUIRRELVM v, SQPRINTFUNCTION f) { v->SS()->_printfunc = f; }
SQPRINTFUNCTION sq_getprintfunc(HSQUIRRELVM v) { return v->SS()->_printfunc; }

// Does not stop anything itself: it stores the value for the waker and returns a flag, which the
// calling native function has to return in turn for the VM to suspend.
SQRESULT sq_suspendvm(HSQUIRRELVM v) {
  // the top of the native frame goes to the waker; a bare suspend() hands over its 'this'
  if (v->_top > v->_stackbase) v->_suspendvalue = v->_stack[v->_top - 1];
  else v->_suspendvalue.Null();
  return SQ_SUSPEND_FLAG;
}

// wakeupret tells WakeUp whether the host supplies a value as the result of the suspended call.
// What the script hands back goes to ret and is pushed only on request.
SQRESULT sq_wakeupvm(HSQUIRRELVM v, SQBool wakeupret, SQBool retval, SQBool raiseerror, SQBool) {
  SQObjectPtr ret;
  if (!v->_suspended) return Fail(v, "cannot resume a vm that is not running any code");
  if (!v->WakeUp(wakeupret != 0, ret, raiseerror != 0)) return SQ_ERROR;
  if (retval) v->Push(ret);
  return SQ_OK;
}

// ------------------------------------------------------------------------- compiler
SQRESULT sq_compilebuffer(HSQUIRRELVM v, const SQChar* s, SQInteger size, const SQChar* sourcename,
                          SQBool raiseerror) {
  // A null pointer or a negative size compiles as an empty script instead of failing. On success
  // the closure is pushed but not run; on failure nothing is pushed.
  if (!s || size < 0) size = 0;
  SQObjectPtr out;
  if (!sq_compile_source(v, s ? s : "", size, sourcename, raiseerror != 0, out)) return SQ_ERROR;
  v->Push(out);
  return SQ_OK;
}

// Collects the whole source before compiling. Zero or a negative number from read ends the text,
// so a reader must deliver bytes above 127 as 128 to 255 and not as negative chars.
SQRESULT sq_compile(HSQUIRRELVM v, SQLEXREADFUNC read, SQUserPointer p, const SQChar* sourcename,
                    SQBool raiseerror) {
  std::string src;
  for (;;) {
    SQInteger c = read(p);
    if (c <= 0) break;
    src.push_back((char)c);
  }
  return sq_compilebuffer(v, src.data(), (SQInteger)src.size(), sourcename, raiseerror);
}

void sq_enabledebuginfo(HSQUIRRELVM v, SQBool enable) { v->SS()->_debuginfo = enable != 0; }
void sq_notifyallexceptions(HSQUIRRELVM v, SQBool enable) { v->SS()->_notifyallexceptions = enable != 0; }
void sq_setcompilererrorhandler(HSQUIRRELVM v, SQCOMPILERERROR f) { v->SS()->_compilererrorhandler = f; }

// ------------------------------------------------------------------------- stack
void sq_push(HSQUIRRELVM v, SQInteger idx) { v->Push(SQObjectPtr(Slot(v, idx))); }
// Clamped to the current native frame: with 3 values in it, a request for 5 pops 3, and the slots
// of the calling frame below stay intact.
void sq_pop(HSQUIRRELVM v, SQInteger n) {
  SQInteger avail = v->_top - v->_stackbase;
  if (n > avail) n = avail;
  v->Pop(n);
}
void sq_poptop(HSQUIRRELVM v) {
  if (v->_top > v->_stackbase) v->Pop();
}
// The index becomes an absolute position: with base 10, index 2 is slot 11; with top 15, index -1
// is slot 14. The values above move down one place and the spare top slot is popped.
void sq_remove(HSQUIRRELVM v, SQInteger idx) {
  if (!v->ValidIndex(idx)) return;
  SQInteger a = idx >= 0 ? v->_stackbase + idx - 1 : v->_top + idx;
  for (SQInteger i = a; i < v->_top - 1; ++i) v->_stack[i] = std::move(v->_stack[i + 1]);
  v->Pop();
}
SQInteger sq_gettop(HSQUIRRELVM v) { return v->_top - v->_stackbase; }
// Shrinks by popping or grows by pushing nulls: from 2 to 4 it pushes two. A negative target
// counts as 0.
void sq_settop(HSQUIRRELVM v, SQInteger newtop) {
  if (newtop < 0) newtop = 0;
  SQInteger top = sq_gettop(v);
  if (top > newtop) sq_pop(v, top - newtop);
  else
    while (top++ < newtop) sq_pushnull(v);
}
void sq_reservestack(HSQUIRRELVM v, SQInteger nsize) { v->GrowStack(v->_top + nsize); }
// Compares the second value from the top with the top one and pops neither. With fewer than two
// values the answer is 0, the same as for equal values.
SQInteger sq_cmp(HSQUIRRELVM v) {
  SQInteger res = 0;
  if (!v->ValidIndex(-2)) return 0;
  v->ObjCmp(SQObjectPtr(Slot(v, -2)), SQObjectPtr(Slot(v, -1)), res);
  return res;
}
// Despite the name, the source keeps its value; the destination gets another reference to it.
void sq_move(HSQUIRRELVM dest, HSQUIRRELVM src, SQInteger idx) { dest->Push(SQObjectPtr(Slot(src, idx))); }

// ------------------------------------------------------------------------- creation
SQUserPointer sq_newuserdata(HSQUIRRELVM v, SQUnsignedInteger size) {
  SQUserData* ud = new SQUserData(v->SS(), (SQInteger)size);
  v->Push(SQObjectPtr(OT_USERDATA, ud));
  return ud->_data.data();
}
void sq_newtable(HSQUIRRELVM v) { v->Push(SQObjectPtr(OT_TABLE, new SQTable(v->SS(), 0))); }
void sq_newarray(HSQUIRRELVM v, SQInteger size) { v->Push(SQObjectPtr(OT_ARRAY, new SQArray(v->SS(), size))); }
// Takes the free variables off the top of the stack in the order they were pushed: with a, b, c on
// the stack and a count of 2, the closure captures b then c, and a remains below the new closure.
void sq_newclosure(HSQUIRRELVM v, SQFUNCTION func, SQUnsignedInteger nfreevars) {
  SQNativeClosure* nc = new SQNativeClosure(v->SS(), func);
  SQInteger n = (SQInteger)nfreevars;
  if (n > sq_gettop(v)) n = sq_gettop(v);
  for (SQInteger i = 0; i < n; ++i) nc->_outervalues.push_back(v->_stack[v->_top - n + i]);
  v->Pop(n);
  v->Push(SQObjectPtr(OT_NATIVECLOSURE, nc));
}

// Turns a type string into one bit mask per parameter, where a bar joins alternatives. For "t|ai",
// t is held back by the bar, a completes table-or-array, and i gives a second entry for integer.
// An unknown letter or a trailing bar returns false, and res may then hold the entries parsed so
// far.
bool sq_compiletypemask(std::vector<SQInteger>& res, const SQChar* typemask) {
  SQInteger mask = 0;
  size_t i = 0, len = strlen(typemask);
  while (i < len) {
    switch (typemask[i]) {
      case 'o': mask |= _RT_NULL; break;
      case 'i': mask |= _RT_INTEGER; break;
      case 'f': mask |= _RT_FLOAT; break;
      case 'n': mask |= (_RT_FLOAT | _RT_INTEGER); break;
      case 's': mask |= _RT_STRING; break;
      case 't': mask |= _RT_TABLE; break;
      case 'a': mask |= _RT_ARRAY; break;
      case 'u': mask |= _RT_USERDATA; break;
      case 'c': mask |= (_RT_CLOSURE | _RT_NATIVECLOSURE); break;
      case 'b': mask |= _RT_BOOL; break;
      case 'g': mask |= _RT_GENERATOR; break;
      case 'p': mask |= _RT_USERPOINTER; break;
      case 'v': mask |= _RT_THREAD; break;
      case 'x': mask |= _RT_INSTANCE; break;
      case 'y': mask |= _RT_CLASS; break;
      case 'r': mask |= _RT_WEAKREF; break;
      case '.':
        // Minus one has all bits set, so it accepts every type. The entry is stored at once, which
        // means a bar cannot follow the dot.
        mask = -1;
        res.push_back(mask);
        ++i;
        mask = 0;
        continue;
      case ' ': ++i; continue;
      default: return false;
    }
    ++i;
    // The bar has to come directly after the letter. After a space the parameter is already stored
    // and the bar is rejected as an unknown letter.
    if (i < len && typemask[i] == '|') {
      ++i;
      if (i >= len) return false;
      continue;
    }
    res.push_back(mask);
    mask = 0;
  }
  return true;
}

// Works on the native closure at the top of the stack and leaves it there. Passing no mask removes
// earlier type checks, since the list is cleared before the mask is looked at.
SQRESULT sq_setparamscheck(HSQUIRRELVM v, SQInteger nparamscheck, const SQChar* typemask) {
  SQObjectPtr& o = Slot(v, -1);
  if (sqtype(o) != OT_NATIVECLOSURE) return Fail(v, "native closure expected");
  SQNativeClosure* nc = _nativeclosure(o);
  nc->_nparamscheck = nparamscheck;
  nc->_typecheck.clear();
  if (typemask) {
    std::vector<SQInteger> res;
    if (!sq_compiletypemask(res, typemask)) return Fail(v, "invalid typemask");
    nc->_typecheck = res;
  }
  // Here the count comes from the mask itself: "tsn" has three entries, so the closure expects
  // three parameters, `this` included.
  if (nparamscheck == SQ_MATCHTYPEMASKSTRING) nc->_nparamscheck = (SQInteger)nc->_typecheck.size();
  return SQ_OK;
}

// Binds a clone, so other holders of the original closure see no change. The environment on top of
// the stack is replaced by the clone, while the original stays where it was.
SQRESULT sq_bindenv(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr o = Slot(v, idx);
  SQObjectPtr env = Slot(v, -1);
  if (sqtype(o) != OT_CLOSURE && sqtype(o) != OT_NATIVECLOSURE) return Fail(v, "the target is not a closure");
  if (sqtype(env) != OT_TABLE && sqtype(env) != OT_CLASS && sqtype(env) != OT_INSTANCE)
    return Fail(v, "invalid environment");
  // The closure holds its environment weakly. A strong reference would form a cycle whenever the
  // closure is stored in the very table it is bound to.
  SQObjectPtr w(OT_WEAKREF, _refcounted(env)->GetWeakRef(sqtype(env)));
  SQObjectPtr ret;
  if (sqtype(o) == OT_CLOSURE) {
    SQClosure* c = _closure(o)->Clone();
    c->_env = w;
    ret = SQObjectPtr(OT_CLOSURE, c);
  } else {
    SQNativeClosure* c = _nativeclosure(o)->Clone();
    c->_env = w;
    ret = SQObjectPtr(OT_NATIVECLOSURE, c);
  }
  v->Pop();
  v->Push(ret);
  return SQ_OK;
}

// A null pointer pushes a script null. A negative length means the text is zero-terminated; an
// explicit one allows zeros inside the string.
void sq_pushstring(HSQUIRRELVM v, const SQChar* s, SQInteger len) {
  if (!s) {
    v->Push(SQObjectPtr());
    return;
  }
  v->Push(v->SS()->Str(s, len < 0 ? (SQInteger)strlen(s) : len));
}
void sq_pushfloat(HSQUIRRELVM v, SQFloat f) { v->Push(SQObjectPtr(f)); }
void sq_pushinteger(HSQUIRRELVM v, SQInteger n) { v->Push(SQObjectPtr(n)); }
void sq_pushbool(HSQUIRRELVM v, SQBool b) { v->Push(SQObjectPtr(b != 0)); }
void sq_pushuserpointer(HSQUIRRELVM v, SQUserPointer p) { v->Push(SQObjectPtr::UserPointer(p)); }
void sq_pushnull(HSQUIRRELVM v) { v->Push(SQObjectPtr()); }

// An invalid index also reads as OT_NULL, so this cannot tell a null value from an absent slot.
SQObjectType sq_gettype(HSQUIRRELVM v, SQInteger idx) { return sqtype(Slot(v, idx)); }

// Size and failure share the return value, so compare with SQ_ERROR before using it as a length.
SQInteger sq_getsize(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr& o = Slot(v, idx);
  switch (sqtype(o)) {
    case OT_STRING: return _string(o)->_len;
    case OT_TABLE: return _table(o)->CountUsed();
    case OT_ARRAY: return _array(o)->Size();
    case OT_USERDATA: return _userdata(o)->_size;
    default: return Fail(v, "wrong type");
  }
}

SQRESULT sq_getbase(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr& o = Slot(v, idx);
  if (sqtype(o) != OT_CLASS) return Fail(v, "the object is not a class");
  SQClass* b = _class(o)->_base;
  v->Push(b ? SQObjectPtr(OT_CLASS, b) : SQObjectPtr());
  return SQ_OK;
}

// Expects the instance below the class and pops neither. Other types give SQFalse without raising
// an error.
SQBool sq_instanceof(HSQUIRRELVM v) {
  SQObjectPtr& inst = Slot(v, -2);
  SQObjectPtr& cl = Slot(v, -1);
  if (sqtype(inst) != OT_INSTANCE || sqtype(cl) != OT_CLASS) return SQFalse;
  return _instance(inst)->InstanceOf(_class(cl)) ? SQTrue : SQFalse;
}

// The value is copied first because conversion can run a script's _tostring, which uses the same
// stack.
void sq_tostring(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr o = Slot(v, idx);
  SQObjectPtr res;
  v->ToString(o, res);
  v->Push(res);
}

// Applies the language's truth rule to a value of any type, while sq_getbool accepts only real
// booleans.
void sq_tobool(HSQUIRRELVM v, SQInteger idx, SQBool* b) { *b = sq_isfalse(Slot(v, idx)) ? SQFalse : SQTrue; }

// Lends a pointer into the string object, good only while that string is referenced. Like the
// integer, float and bool getters below, it fails without raising an error and leaves the output
// untouched.
SQRESULT sq_getstring(HSQUIRRELVM v, SQInteger idx, const SQChar** c) {
  SQObjectPtr& o = Slot(v, idx);
  if (sqtype(o) != OT_STRING) return SQ_ERROR;
  *c = _string(o)->_val;
  return SQ_OK;
}
SQRESULT sq_getinteger(HSQUIRRELVM v, SQInteger idx, SQInteger* i) {
  SQObjectPtr& o = Slot(v, idx);
  if (!sq_isnumeric(o)) return SQ_ERROR;
  *i = tointeger(o);
  return SQ_OK;
}
SQRESULT sq_getfloat(HSQUIRRELVM v, SQInteger idx, SQFloat* f) {
  SQObjectPtr& o = Slot(v, idx);
  if (!sq_isnumeric(o)) return SQ_ERROR;
  *f = tofloat(o);
  return SQ_OK;
}
SQRESULT sq_getbool(HSQUIRRELVM v, SQInteger idx, SQBool* b) {
  SQObjectPtr& o = Slot(v, idx);
  if (sqtype(o) != OT_BOOL) return SQ_ERROR;
  *b = _integer(o) ? SQTrue : SQFalse;
  return SQ_OK;
}
SQRESULT sq_getthread(HSQUIRRELVM v, SQInteger idx, HSQUIRRELVM* thread) {
  SQObjectPtr& o = Slot(v, idx);
  if (sqtype(o) != OT_THREAD) return Fail(v, "wrong type");
  *thread = _thread(o);
  return SQ_OK;
}
SQRESULT sq_getuserpointer(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p) {
  SQObjectPtr& o = Slot(v, idx);
  if (sqtype(o) != OT_USERPOINTER) return Fail(v, "wrong type");
  *p = _userpointer(o);
  return SQ_OK;
}
// The type tag is only reported, not compared, so checking that the block is of the expected kind
// is up to the caller.
SQRESULT sq_getuserdata(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p, SQUserPointer* typetag) {
  SQObjectPtr& o = Slot(v, idx);
  if (sqtype(o) != OT_USERDATA) return Fail(v, "wrong type");
  *p = _userdata(o)->_data.data();
  if (typetag) *typetag = _userdata(o)->_typetag;
  return SQ_OK;
}
SQRESULT sq_settypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer typetag) {
  SQObjectPtr& o = Slot(v, idx);
  switch (sqtype(o)) {
    case OT_USERDATA: _userdata(o)->_typetag = typetag; return SQ_OK;
    case OT_CLASS: _class(o)->_typetag = typetag; return SQ_OK;
    default: return Fail(v, "invalid object type");
  }
}
// An instance has no tag of its own and answers with that of its class, or null when it has no
// class pointer. There is no VM parameter here, so failure raises nothing; sq_gettypetag adds the
// message.
SQRESULT sq_getobjtypetag(HSQOBJECT* o, SQUserPointer* typetag) {
  switch (o->_type) {
    case OT_INSTANCE: *typetag = _instance(*o)->_class ? _instance(*o)->_class->_typetag : nullptr; return SQ_OK;
    case OT_USERDATA: *typetag = _userdata(*o)->_typetag; return SQ_OK;
    case OT_CLASS: *typetag = _class(*o)->_typetag; return SQ_OK;
    default: return SQ_ERROR;
  }
}
SQRESULT sq_gettypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer* typetag) {
  SQObjectPtr& o = Slot(v, idx);
  if (SQ_FAILED(sq_getobjtypetag(&o, typetag))) return Fail(v, "invalid object type");
  return SQ_OK;
}
void sq_setreleasehook(HSQUIRRELVM v, SQInteger idx, SQRELEASEHOOK hook) {
  SQObjectPtr& o = Slot(v, idx);
  switch (sqtype(o)) {
    case OT_USERDATA: _userdata(o)->_hook = hook; break;
    case OT_INSTANCE: _instance(o)->_hook = hook; break;
    case OT_CLASS: _class(o)->_hook = hook; break;
    default: break;
  }
}
SQChar* sq_getscratchpad(HSQUIRRELVM v, SQInteger minsize) { return v->SS()->GetScratchPad(minsize); }

// For a native closure the first figure is the check value set by sq_setparamscheck, which need
// not be a plain parameter count.
SQRESULT sq_getclosureinfo(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger* nparams, SQUnsignedInteger* nfreevars) {
  SQObjectPtr& o = Slot(v, idx);
  if (sqtype(o) == OT_CLOSURE) {
    SQFunctionProto* p = _closure(o)->Proto();
    *nparams = (SQUnsignedInteger)p->_nparams;
    *nfreevars = (SQUnsignedInteger)p->_outervalnames.size();
    return SQ_OK;
  }
  if (sqtype(o) == OT_NATIVECLOSURE) {
    *nparams = (SQUnsignedInteger)_nativeclosure(o)->_nparamscheck;
    *nfreevars = (SQUnsignedInteger)_nativeclosure(o)->_outervalues.size();
    return SQ_OK;
  }
  return Fail(v, "the object is not a closure");
}

SQRESULT sq_setnativeclosurename(HSQUIRRELVM v, SQInteger idx, const SQChar* name) {
  SQObjectPtr& o = Slot(v, idx);
  if (sqtype(o) != OT_NATIVECLOSURE) return Fail(v, "the object is not a nativeclosure");
  _nativeclosure(o)->_name = v->SS()->Str(name ? name : "");
  return SQ_OK;
}

SQRESULT sq_setinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer p) {
  SQObjectPtr& o = Slot(v, idx);
  if (sqtype(o) != OT_INSTANCE) return Fail(v, "the object is not a class instance");
  _instance(o)->_userpointer = p;
  return SQ_OK;
}

// The pointer is written before the tag is compared, so after a failed tag check the output is
// already set and must not be used. A null typetag skips the check.
SQRESULT sq_getinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p, SQUserPointer typetag) {
  SQObjectPtr& o = Slot(v, idx);
  if (sqtype(o) != OT_INSTANCE) return Fail(v, "the object is not a class instance");
  *p = _instance(o)->_userpointer;
  if (typetag) {
    // Walking up the bases lets an instance of a derived class pass for its base, as a C++ pointer
    // would.
    for (SQClass* c = _instance(o)->_class; c; c = c->_base)
      if (c->_typetag == typetag) return SQ_OK;
    return Fail(v, "invalid type tag");
  }
  return SQ_OK;
}

SQRESULT sq_setclassudsize(HSQUIRRELVM v, SQInteger idx, SQInteger udsize) {
  SQObjectPtr& o = Slot(v, idx);
  if (sqtype(o) != OT_CLASS) return Fail(v, "the object is not a class");
  if (_class(o)->_locked) return Fail(v, "the class is locked");
  if (udsize < 0) return Fail(v, "negative size");
  _class(o)->_udsize = udsize;
  return SQ_OK;
}

// The base is popped only after the new class exists, so the stack still holds it while the
// constructor takes it over. The net effect is the base replaced by the derived class.
SQRESULT sq_newclass(HSQUIRRELVM v, SQBool hasbase) {
  SQClass* base = nullptr;
  if (hasbase) {
    SQObjectPtr& b = Slot(v, -1);
    if (sqtype(b) != OT_CLASS) return Fail(v, "invalid base type");
    base = _class(b);
  }
  SQObjectPtr c(OT_CLASS, new SQClass(v->SS(), base));
  if (hasbase) v->Pop();
  v->Push(c);
  return SQ_OK;
}

// Pushes a bare instance; no constructor call is made here, so the host does its own
// initialization, for example through sq_setinstanceup.
SQRESULT sq_createinstance(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr& o = Slot(v, idx);
  if (sqtype(o) != OT_CLASS) return Fail(v, "the object is not a class");
  v->Push(SQObjectPtr(OT_INSTANCE, _class(o)->CreateInstance()));
  return SQ_OK;
}

// A null key addresses the attributes of the class itself, any other key those of a member. Key
// and value are replaced on the stack by the previous attributes.
SQRESULT sq_setattributes(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr o = Slot(v, idx);
  if (sqtype(o) != OT_CLASS) return Fail(v, "the object is not a class");
  SQObjectPtr key = Slot(v, -2), val = Slot(v, -1);
  SQObjectPtr old;
  if (sqtype(key) == OT_NULL) {
    old = _class(o)->_attributes;
    _class(o)->_attributes = val;
  } else {
    // Fetching the old value doubles as the test that the member exists, before anything is
    // changed.
    if (!_class(o)->GetAttributes(key, old)) return Fail(v, "wrong index");
    _class(o)->SetAttributes(key, val);
  }
  v->Pop(2);
  v->Push(old);
  return SQ_OK;
}

SQRESULT sq_getattributes(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr o = Slot(v, idx);
  if (sqtype(o) != OT_CLASS) return Fail(v, "the object is not a class");
  SQObjectPtr key = Slot(v, -1);
  SQObjectPtr res;
  if (sqtype(key) == OT_NULL) res = _class(o)->_attributes;
  else if (!_class(o)->GetAttributes(key, res)) return Fail(v, "wrong index");
  v->Pop();
  v->Push(res);
  return SQ_OK;
}

SQRESULT sq_getclass(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr& o = Slot(v, idx);
  if (sqtype(o) != OT_INSTANCE) return Fail(v, "the object is not a class instance");
  v->Push(SQObjectPtr(OT_CLASS, _instance(o)->_class));
  return SQ_OK;
}

// Values without a reference count, such as integers, cannot be weakly referenced and are pushed
// as they are.
void sq_weakref(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr o = Slot(v, idx);
  if (ISREFCOUNTED(sqtype(o))) v->Push(SQObjectPtr(OT_WEAKREF, _refcounted(o)->GetWeakRef(sqtype(o))));
  else v->Push(o);
}

SQRESULT sq_getdefaultdelegate(HSQUIRRELVM v, SQObjectType t) {
  // The lookup expects an object, so one is made up with just a type. Its pointer is null, and the
  // lookup must therefore go by the type alone.
  SQObject probe;
  probe._type = t;
  probe._unVal.pRefCounted = nullptr;
  SQTable* d = v->DefaultDelegate(probe);
  if (!d) return Fail(v, "the type doesn't have a default delegate");
  v->Push(SQObjectPtr(OT_TABLE, d));
  return SQ_OK;
}

// ------------------------------------------------------------------------- object manipulation
void sq_pushroottable(HSQUIRRELVM v) { v->Push(v->_roottable); }
void sq_pushregistrytable(HSQUIRRELVM v) { v->Push(v->SS()->_registry); }
void sq_pushconsttable(HSQUIRRELVM v) { v->Push(v->SS()->_consts); }
// The root table belongs to this VM and may be null. The constant table set below is shared by all
// threads of the state and has to be a real table.
SQRESULT sq_setroottable(HSQUIRRELVM v) {
  SQObjectPtr& o = Slot(v, -1);
  if (sqtype(o) != OT_TABLE && sqtype(o) != OT_NULL) return Fail(v, "ivalid type");
  v->_roottable = o;
  v->Pop();
  return SQ_OK;
}
SQRESULT sq_setconsttable(HSQUIRRELVM v) {
  SQObjectPtr& o = Slot(v, -1);
  if (sqtype(o) != OT_TABLE) return Fail(v, "ivalid type, expected table");
  v->SS()->_consts = o;
  v->Pop();
  return SQ_OK;
}

// The count includes the container: 3 stands for container, key and value, 2 for container and
// key.
static SQRESULT NeedArgs(HSQUIRRELVM v, SQInteger n) {
  return sq_gettop(v) >= n ? SQ_OK : Fail(v, "not enough params in the stack");
}

// The operands are copied because NewSlot can run a metamethod on this same stack. Key and value
// are popped on success only; after an error they are still there for the caller to remove.
SQRESULT sq_newslot(HSQUIRRELVM v, SQInteger idx, SQBool bstatic) {
  if (SQ_FAILED(NeedArgs(v, 3))) return SQ_ERROR;
  SQObjectPtr self = Slot(v, idx);
  if (sqtype(self) == OT_TABLE || sqtype(self) == OT_CLASS) {
    SQObjectPtr key = Slot(v, -2), val = Slot(v, -1);
    if (sqtype(key) == OT_NULL) return Fail(v, "null is not a valid key");
    if (!v->NewSlot(self, key, val, bstatic != 0)) return SQ_ERROR;
    v->Pop(2);
    return SQ_OK;
  }
  return Fail(v, "invalid param type");
}
SQRESULT sq_createslot(HSQUIRRELVM v, SQInteger idx) { return sq_newslot(v, idx, SQFalse); }

// Goes through the VM, so a _delslot metamethod can take part, unlike in sq_rawdeleteslot. On
// failure the key stays on the stack.
SQRESULT sq_deleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval) {
  if (SQ_FAILED(NeedArgs(v, 2))) return SQ_ERROR;
  SQObjectPtr self = Slot(v, idx), key = Slot(v, -1);
  if (sqtype(self) != OT_TABLE) return Fail(v, "wrong type");
  if (sqtype(key) == OT_NULL) return Fail(v, "null is not a valid key");
  SQObjectPtr res;
  if (!v->DeleteSlot(self, key, res)) return SQ_ERROR;
  v->Pop();
  if (pushval) v->Push(res);
  return SQ_OK;
}

// Like sq_newslot, leaves key and value on the stack when the assignment fails.
SQRESULT sq_set(HSQUIRRELVM v, SQInteger idx) {
  if (SQ_FAILED(NeedArgs(v, 3))) return SQ_ERROR;
  SQObjectPtr self = Slot(v, idx), key = Slot(v, -2), val = Slot(v, -1);
  if (!v->Set(self, key, val, false)) return SQ_ERROR;
  v->Pop(2);
  return SQ_OK;
}

// Unlike sq_set, consumes its key on a failed lookup too, so the caller finds the stack one
// shorter and with no result.
SQRESULT sq_get(HSQUIRRELVM v, SQInteger idx) {
  if (SQ_FAILED(NeedArgs(v, 2))) return SQ_ERROR;
  SQObjectPtr self = Slot(v, idx), key = Slot(v, -1), res;
  if (!v->Get(self, key, res, false, false)) {
    v->Pop();
    return SQ_ERROR;
  }
  v->Pop();
  v->Push(res);
  return SQ_OK;
}

// Reads storage directly, without metamethods. Once the argument count is accepted, the key is
// popped on every path, the unsupported type included.
SQRESULT sq_rawget(HSQUIRRELVM v, SQInteger idx) {
  if (SQ_FAILED(NeedArgs(v, 2))) return SQ_ERROR;
  SQObjectPtr self = Slot(v, idx), key = Slot(v, -1), res;
  bool ok = false;
  switch (sqtype(self)) {
    case OT_TABLE: ok = _table(self)->Get(key, res); break;
    case OT_CLASS: ok = _class(self)->Get(key, res); break;
    case OT_INSTANCE: ok = _instance(self)->Get(key, res); break;
    case OT_ARRAY:
      // A float key is cut to an integer, so 1.7 reads element 1. Bounds are tested after the
      // conversion, just as the access below uses it.
      if (sq_isnumeric(key) && tointeger(key) >= 0 && tointeger(key) < _array(self)->Size()) {
        res = _array(self)->_values[tointeger(key)];
        ok = true;
      }
      break;
    default:
      v->Pop();
      return Fail(v, "rawget works only on array/table/instance and class");
  }
  v->Pop();
  if (!ok) return Fail(v, "the index doesn't exist");
  v->Push(sq_weakvalue(res));
  return SQ_OK;
}

// Writes without metamethods, and the container decides what a new key means: a table creates it,
// an instance needs an existing member, an array needs an index in range. Past the argument count
// check, key and value are popped on failure as well.
SQRESULT sq_rawset(HSQUIRRELVM v, SQInteger idx) {
  if (SQ_FAILED(NeedArgs(v, 3))) return SQ_ERROR;
  SQObjectPtr self = Slot(v, idx), key = Slot(v, -2), val = Slot(v, -1);
  if (sqtype(key) == OT_NULL) {
    v->Pop(2);
    return Fail(v, "null key");
  }
  switch (sqtype(self)) {
    case OT_TABLE: _table(self)->NewSlot(key, val); break;
    case OT_CLASS:
      if (!_class(self)->NewSlot(key, val, false)) {
        v->Pop(2);
        return Fail(v, "the class is locked");
      }
      break;
    case OT_INSTANCE:
      if (!_instance(self)->Set(key, val)) {
        v->Pop(2);
        return Fail(v, "the index doesn't exist");
      }
      break;
    case OT_ARRAY:
      if (!sq_isnumeric(key) || tointeger(key) < 0 || tointeger(key) >= _array(self)->Size()) {
        v->Pop(2);
        return Fail(v, "index out of range");
      }
      _array(self)->_values[tointeger(key)] = val;
      break;
    default:
      v->Pop(2);
      return Fail(v, "rawset works only on array/table/class and instance");
  }
  v->Pop(2);
  return SQ_OK;
}

// Deleting an absent key is not an error: the call succeeds, and with pushval it pushes a null.
SQRESULT sq_rawdeleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval) {
  if (SQ_FAILED(NeedArgs(v, 2))) return SQ_ERROR;
  SQObjectPtr self = Slot(v, idx), key = Slot(v, -1);
  if (sqtype(self) != OT_TABLE) return Fail(v, "wrong type");
  SQObjectPtr res;
  _table(self)->Remove(key, &res);
  v->Pop();
  if (pushval) v->Push(res);
  return SQ_OK;
}

static SQArray* ArrayAt(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr& o = Slot(v, idx);
  return sqtype(o) == OT_ARRAY ? _array(o) : nullptr;
}

SQRESULT sq_arrayappend(HSQUIRRELVM v, SQInteger idx) {
  SQArray* a = ArrayAt(v, idx);
  if (!a || sq_gettop(v) < 2) return Fail(v, "wrong type");
  // The raw array pointer stays good here because the array itself is still on the stack; only the
  // appended value is popped.
  a->_values.push_back(Slot(v, -1));
  v->Pop();
  return SQ_OK;
}
SQRESULT sq_arraypop(HSQUIRRELVM v, SQInteger idx, SQBool pushval) {
  SQArray* a = ArrayAt(v, idx);
  if (!a) return Fail(v, "wrong type");
  if (a->_values.empty()) return Fail(v, "empty array");
  // Copied before removal so that the element survives to be pushed, even if the array held its
  // last reference.
  SQObjectPtr last = a->_values.back();
  a->_values.pop_back();
  if (pushval) v->Push(last);
  return SQ_OK;
}
SQRESULT sq_arrayresize(HSQUIRRELVM v, SQInteger idx, SQInteger newsize) {
  SQArray* a = ArrayAt(v, idx);
  if (!a) return Fail(v, "wrong type");
  if (newsize < 0) return Fail(v, "negative size");
  // Slots added by growing start out as null, the default of SQObjectPtr.
  a->_values.resize(newsize);
  return SQ_OK;
}
SQRESULT sq_arrayreverse(HSQUIRRELVM v, SQInteger idx) {
  SQArray* a = ArrayAt(v, idx);
  if (!a) return Fail(v, "wrong type");
  std::reverse(a->_values.begin(), a->_values.end());
  return SQ_OK;
}
SQRESULT sq_arrayremove(HSQUIRRELVM v, SQInteger idx, SQInteger itemidx) {
  SQArray* a = ArrayAt(v, idx);
  if (!a) return Fail(v, "wrong type");
  if (itemidx < 0 || itemidx >= a->Size()) return Fail(v, "index out of range");
  a->_values.erase(a->_values.begin() + itemidx);
  return SQ_OK;
}
SQRESULT sq_arrayinsert(HSQUIRRELVM v, SQInteger idx, SQInteger destpos) {
  SQArray* a = ArrayAt(v, idx);
  if (!a) return Fail(v, "wrong type");
  // A position equal to the size is allowed and appends: an array of 3 takes 0 to 3 here, while
  // sq_arrayremove takes 0 to 2.
  if (destpos < 0 || destpos > a->Size()) return Fail(v, "index out of range");
  a->_values.insert(a->_values.begin() + destpos, Slot(v, -1));
  v->Pop();
  return SQ_OK;
}

// A null on top removes the delegate. The cast below relies on the type test, since only tables
// and userdata are accepted. A chain that would lead back to the object is refused, and the value
// then remains on the stack.
SQRESULT sq_setdelegate(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr self = Slot(v, idx), mt = Slot(v, -1);
  if (sqtype(self) != OT_TABLE && sqtype(self) != OT_USERDATA) return Fail(v, "wrong type");
  if (sqtype(mt) != OT_TABLE && sqtype(mt) != OT_NULL) return Fail(v, "wrong type");
  if (!static_cast<SQDelegable*>(_refcounted(self))->SetDelegate(sqtype(mt) == OT_TABLE ? _table(mt) : nullptr))
    return Fail(v, "delagate cycle");
  v->Pop();
  return SQ_OK;
}

SQRESULT sq_getdelegate(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr& self = Slot(v, idx);
  if (sqtype(self) != OT_TABLE && sqtype(self) != OT_USERDATA) return Fail(v, "wrong type");
  SQTable* d = static_cast<SQDelegable*>(_refcounted(self))->_delegate;
  v->Push(d ? SQObjectPtr(OT_TABLE, d) : SQObjectPtr());
  return SQ_OK;
}

SQRESULT sq_clone(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr o = Slot(v, idx), res;
  if (!v->Clone(o, res)) return SQ_ERROR;
  v->Push(res);
  return SQ_OK;
}

SQRESULT sq_setfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval) {
  SQObjectPtr& o = Slot(v, idx);
  std::vector<SQObjectPtr>* outers = nullptr;
  if (sqtype(o) == OT_CLOSURE) outers = &_closure(o)->_outervalues;
  else if (sqtype(o) == OT_NATIVECLOSURE) outers = &_nativeclosure(o)->_outervalues;
  else return Fail(v, "the object is not a closure");
  // The index is unsigned, so a negative number passed by the host becomes very large and fails
  // this test.
  if (nval >= outers->size()) return Fail(v, "invalid free var index");
  (*outers)[nval] = Slot(v, -1);
  v->Pop();
  return SQ_OK;
}

// Pushes the value and returns its name, or returns null with nothing pushed, so the caller pops
// only after a non-null result. Native closures keep no names for their captures and answer with a
// fixed text.
const SQChar* sq_getfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval) {
  SQObjectPtr& o = Slot(v, idx);
  if (sqtype(o) == OT_CLOSURE) {
    SQClosure* c = _closure(o);
    if (nval >= c->_outervalues.size()) return nullptr;
    v->Push(c->_outervalues[nval]);
    return _string(c->Proto()->_outervalnames[nval])->_val;
  }
  if (sqtype(o) == OT_NATIVECLOSURE) {
    SQNativeClosure* c = _nativeclosure(o);
    if (nval >= c->_outervalues.size()) return nullptr;
    v->Push(c->_outervalues[nval]);
    return "@NATIVE";
  }
  return nullptr;
}

// Iteration state is an integer on the stack: pushes key and value, or fails when exhausted.
SQRESULT sq_next(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr o = Slot(v, idx);
  // A reference, so the new state is written into the caller's own slot. That happens before the
  // pushes below, which may grow the stack and move it. After each round the caller pops key and
  // value to bring the iterator back to the top.
  SQObjectPtr& itr = Slot(v, -1);
  // A null iterator starts from the beginning.
  SQInteger i = sqtype(itr) == OT_NULL ? 0 : (sq_isnumeric(itr) ? tointeger(itr) : 0);
  SQObjectPtr key, val;
  switch (sqtype(o)) {
    case OT_TABLE: {
      // Next returns the position of the entry it found, which may lie past i when slots are
      // empty. Storing n + 1 resumes behind it: starting at 0 and finding slot 3 stores 4.
      SQInteger n = _table(o)->Next(i, key, val);
      if (n < 0) return SQ_ERROR;
      itr = SQObjectPtr(n + 1);
      break;
    }
    case OT_ARRAY:
      if (i < 0 || i >= _array(o)->Size()) return SQ_ERROR;
      key = SQObjectPtr(i);
      val = _array(o)->_values[i];
      itr = SQObjectPtr(i + 1);
      break;
    case OT_CLASS: {
      SQInteger n = _class(o)->_members->Next(i, key, val);
      if (n < 0) return SQ_ERROR;
      // The member table's own value is replaced by what the class returns for that key, which is
      // the member's real value.
      _class(o)->Get(key, val);
      itr = SQObjectPtr(n + 1);
      break;
    }
    case OT_STRING:
      if (i < 0 || i >= _string(o)->_len) return SQ_ERROR;
      key = SQObjectPtr(i);
      // Characters come out signed: byte 200 is delivered as -56.
      val = SQObjectPtr((SQInteger)(signed char)_string(o)->_val[i]);
      itr = SQObjectPtr(i + 1);
      break;
    default: return Fail(v, "cannot iterate");
  }
  v->Push(key);
  v->Push(sq_weakvalue(val));
  return SQ_OK;
}

SQRESULT sq_getweakrefval(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr& o = Slot(v, idx);
  if (sqtype(o) != OT_WEAKREF) return Fail(v, "the object must be a weakref");
  v->Push(SQObjectPtr(_weakref(o)->_obj));
  return SQ_OK;
}

SQRESULT sq_clear(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr& o = Slot(v, idx);
  switch (sqtype(o)) {
    case OT_TABLE: _table(o)->ClearSlots(); return SQ_OK;
    case OT_ARRAY: _array(o)->_values.clear(); return SQ_OK;
    default: return Fail(v, "clear only works on table and array");
  }
}

// ------------------------------------------------------------------------- calls
SQRESULT sq_call(HSQUIRRELVM v, SQInteger params, SQBool retval, SQBool raiseerror) {
  // Expects the closure with its parameters above it. The first parameter is `this`, so a call
  // without any is refused.
  if (params < 1 || sq_gettop(v) < params + 1) return Fail(v, "not enough params in the stack");
  // With top 10 and 3 parameters, the closure is in slot 6 and its arguments start at slot 7.
  SQObjectPtr clo = v->_stack[v->_top - params - 1];
  SQObjectPtr res;
  // Remembered so that only a suspension that began inside this call takes the early return below.
  // In that case the parameters stay on the stack, since the suspended frame still needs them when
  // it is woken.
  bool wassuspended = v->_suspended;
  bool ok = v->Call(clo, params, v->_top - params, res, raiseerror != 0);
  if (!wassuspended && v->_suspended) {
    if (retval) v->Push(res);
    return SQ_OK;
  }
  // The parameters go on success and on failure, but the closure stays, so the host can call it
  // again or must pop it itself.
  v->Pop(params);
  if (!ok) return SQ_ERROR;
  if (retval) v->Push(res);
  return SQ_OK;
}

SQRESULT sq_resume(HSQUIRRELVM v, SQBool retval, SQBool raiseerror) {
  SQObjectPtr& o = Slot(v, -1);
  if (sqtype(o) != OT_GENERATOR) return Fail(v, "only generators can be resumed");
  // run the generator through a tiny script-free path: a frame pushed and executed to its yield
  SQObjectPtr g = o;
  // The depth before the generator's frame is added; Execute uses it to know where this run began.
  SQInteger entry = (SQInteger)v->_callstack.size();
  if (!v->Resume(_generator(g), -1)) return SQ_ERROR;
  // Marks the frame as the end of this run, so that a yield or return comes back to the host
  // instead of continuing in the frame beneath.
  v->_callstack.back().root = true;
  SQObjectPtr res;
  if (!v->Execute(entry, res, raiseerror != 0, false)) return SQ_ERROR;
  if (retval) v->Push(res);
  return SQ_OK;
}

// Meant to be returned from a native function, which passes SQ_ERROR on to the VM. Clearing
// _errorhandled marks this as a new error that has not been reported yet.
SQRESULT sq_throwerror(HSQUIRRELVM v, const SQChar* err) {
  v->_lasterror = v->SS()->Str(err ? err : "");
  v->_errorhandled = false;
  return SQ_ERROR;
}
void sq_reseterror(HSQUIRRELVM v) { v->_lasterror.Null(); }
void sq_getlasterror(HSQUIRRELVM v) { v->Push(v->_lasterror); }

// ------------------------------------------------------------------------- raw objects
SQRESULT sq_getstackobj(HSQUIRRELVM v, SQInteger idx, HSQOBJECT* po) {
  // The object handed out is a raw copy that holds no reference. To keep it after the stack slot
  // is gone, pass it to sq_addref.
  if (!v->ValidIndex(idx)) return Fail(v, "wrong index");
  *po = v->StackAt(idx);
  return SQ_OK;
}
void sq_pushobject(HSQUIRRELVM v, HSQOBJECT obj) { v->Push(obj); }

// Host references are kept in a map keyed by object address. The first call stores one real
// reference, later ones only raise the entry's count, so two calls need two releases. Values
// without a reference count are skipped.
void sq_addref(HSQUIRRELVM v, HSQOBJECT* po) {
  if (!ISREFCOUNTED(po->_type)) return;
  auto& refs = v->SS()->_refs;
  auto it = refs.find(po->_unVal.pRefCounted);
  if (it == refs.end()) refs.emplace(po->_unVal.pRefCounted, SQSharedState::RefEntry{SQObjectPtr(*po), 1});
  else it->second.count++;
}

// Returns SQTrue when the host holds nothing more on the object, which includes values never
// added. After two sq_addref calls the first release gives SQFalse and the second SQTrue.
SQBool sq_release(HSQUIRRELVM v, HSQOBJECT* po) {
  if (!ISREFCOUNTED(po->_type)) return SQTrue;
  auto& refs = v->SS()->_refs;
  auto it = refs.find(po->_unVal.pRefCounted);
  if (it == refs.end()) return SQTrue;
  if (--it->second.count == 0) {
    // Takes the object out so that its reference drops only after the entry is erased. A release
    // hook that runs then can use the map again without meeting a half-removed entry.
    SQObjectPtr hold = std::move(it->second.obj);
    refs.erase(it);
    return SQTrue;
  }
  return SQFalse;
}

// Only blanks the handle; a reference taken with sq_addref has to be released before this, while
// the handle still names the object.
void sq_resetobject(HSQOBJECT* po) {
  po->_type = OT_NULL;
  po->_unVal.pRefCounted = nullptr;
}
const SQChar* sq_objtostring(HSQOBJECT* o) { return o->_type == OT_STRING ? _string(*o)->_val : nullptr; }
SQBool sq_objtobool(HSQOBJECT* o) { return sq_isfalse(*o) ? SQFalse : SQTrue; }
// A value that is not a number gives 0, which cannot be told from a real zero without checking the
// type.
SQInteger sq_objtointeger(HSQOBJECT* o) { return sq_isnumeric(*o) ? tointeger(*o) : 0; }
SQFloat sq_objtofloat(HSQOBJECT* o) { return sq_isnumeric(*o) ? tofloat(*o) : 0.0f; }

SQInteger sq_collectgarbage(HSQUIRRELVM v) { return v->SS()->CollectGarbage(); }

// ------------------------------------------------------------------------- debug
SQRESULT sq_stackinfos(HSQUIRRELVM v, SQInteger level, SQStackInfos* si) {
  SQInteger n = (SQInteger)v->_callstack.size();
  if (level < 0 || level >= n) return SQ_ERROR;
  // Level 0 is the innermost frame: with 3 frames, level 0 is entry 2 and level 2 is entry 0.
  SQVM::CallInfo& ci = v->_callstack[n - 1 - level];
  si->funcname = "unknown";
  si->source = "NATIVE";
  si->line = -1;
  if (sqtype(ci.closure) == OT_CLOSURE) {
    SQFunctionProto* p = _closure(ci.closure)->Proto();
    if (sqtype(p->_name) == OT_STRING) si->funcname = _string(p->_name)->_val;
    if (sqtype(p->_sourcename) == OT_STRING) si->source = _string(p->_sourcename)->_val;
    // The saved pointer is already past the instruction being executed, so one is taken off to get
    // the line of the call itself.
    SQInteger pc = ci.ip ? (SQInteger)(ci.ip - p->_instructions.data()) - 1 : 0;
    si->line = p->GetLine(pc);
  } else if (sqtype(ci.closure) == OT_NATIVECLOSURE) {
    SQNativeClosure* nc = _nativeclosure(ci.closure);
    if (sqtype(nc->_name) == OT_STRING) si->funcname = _string(nc->_name)->_val;
  }
  return SQ_OK;
}

// Pushes the value of the idx-th local alive in that frame and returns its name. Null means
// nothing was pushed, so a caller can count idx up from 0 until it gets null, popping one value
// after each success.
const SQChar* sq_getlocal(HSQUIRRELVM v, SQUnsignedInteger level, SQUnsignedInteger idx) {
  SQInteger n = (SQInteger)v->_callstack.size();
  if ((SQInteger)level >= n) return nullptr;
  SQVM::CallInfo& ci = v->_callstack[n - 1 - level];
  if (sqtype(ci.closure) != OT_CLOSURE) return nullptr;
  SQFunctionProto* p = _closure(ci.closure)->Proto();
  SQInteger pc = ci.ip ? (SQInteger)(ci.ip - p->_instructions.data()) - 1 : 0;
  SQUnsignedInteger seen = 0;
  // the records are in the order the compiler closed them: innermost block first, each block's
  // locals last declared first
  for (auto it = p->_localvarinfos.begin(); it != p->_localvarinfos.end(); ++it) {
    // A variable counts when the current instruction lies within its range, both ends included, so
    // locals of blocks already left are passed over.
    if (it->startpc <= pc && it->endpc >= pc) {
      // Names starting with @ are skipped before the count goes up, so they leave no gap in the
      // numbering.
      if (_string(it->name)->_val[0] == '@') continue;
      if (seen++ == idx) {
        // The register is relative to the frame, so the frame's base is added to reach the slot.
        v->Push(v->_stack[ci.base + it->reg]);
        return _string(it->name)->_val;
      }
    }
  }
  return nullptr;
}
