// The virtual machine: one per thread of execution, sharing a state with its sibling threads.
#pragma once

#include "librariesandsdks/squirrel/sqobject.h"
#include "librariesandsdks/squirrel/sqopcodes.h"

// The deepest a script may nest calls before a call raises "stack overflow".
inline constexpr size_t kMaxCallFrames = 60000;

struct SQVM : public SQCollectable {
  // One record per running function: plain data, written field by field when a frame is pushed and
  // dropped without destructors. The closure is counted only where the record owns it. The
  // interpreter's plain script call (exact arguments, no constructor, generator or native caller)
  // pushes an unowned record: the caller's register keeps the closure alive, and it lies below the
  // new frame, so nothing reaches it until the call returns.
  struct CallInfo {
    SQObject closure;
    const SQInstruction* ip;
    SQGenerator* generator;
    SQInteger base;
    SQInteger prevtop;
    SQInteger target;  // register in caller frame, -1 none
    SQInteger vargsbase;
    SQInteger nvargs;
    bool owned;  // the record holds a count on its closure
    bool root;   // returns to native code
    bool ctor;   // a constructor frame: returns its 'this' (the new instance)
  };
  // The records of the running functions. Besides its capacity the stack keeps a second limit,
  // the fast end: the interpreter's plain call may push without growing or counting while the
  // top record lies below it. It stands at the frame limit without a debug hook and at the bottom
  // with one, so a single compare tests room, depth and hook.
  class CallStack {
   public:
    CallStack() = default;
    CallStack(const CallStack&) = delete;
    CallStack& operator=(const CallStack&) = delete;
    ~CallStack() { clear(); }
    size_t size() const { return (size_t)(_end - _frames.data()); }
    bool empty() const { return _end == _frames.data(); }
    CallInfo& back() { return _end[-1]; }
    CallInfo& operator[](size_t i) { return _frames[i]; }
    CallInfo* begin() { return _frames.data(); }
    CallInfo* end() { return _end; }
    // A new record with only its closure, ownership, generator and flags set; the caller fills in
    // the rest. When owned, the closure is counted here.
    CallInfo& push(const SQObject& closure, bool owned) {
      if (_end == _capend) Grow();
      return Emplace(closure, owned);
    }
    // Whether push_fast may be used: room without growing, below the frame limit, no debug hook.
    bool fast_room() const { return _end < _fastend; }
    // An unowned record, pushed only after fast_room() said yes.
    SQ_HOT_INLINE CallInfo& push_fast(const SQObject& closure) { return Emplace(closure, false); }
    SQ_HOT_INLINE void pop() {
      CallInfo& ci = *--_end;
      if (ci.owned) sq_release_raw(ci.closure._unVal.pRefCounted);
    }
    void clear() {
      while (!empty()) pop();
    }
    // The depth below which push_fast may be used (0: never).
    void set_fast_limit(size_t frames) {
      _fastlimit = frames;
      UpdateFastEnd();
    }

   private:
    SQ_HOT_INLINE CallInfo& Emplace(const SQObject& closure, bool owned) {
      CallInfo& ci = *_end++;
      ci.closure = closure;
      ci.generator = nullptr;
      ci.owned = owned;
      ci.root = false;
      ci.ctor = false;
      if (owned) sq_addref_raw(closure._unVal.pRefCounted);
      return ci;
    }
    void Grow() {
      const size_t n = size();
      _frames.resize(_frames.empty() ? 64 : _frames.size() * 2);
      _end = _frames.data() + n;
      _capend = _frames.data() + _frames.size();
      UpdateFastEnd();
    }
    void UpdateFastEnd() {
      _fastend = _frames.data() + std::min(_fastlimit, _frames.size());
    }
    std::vector<CallInfo> _frames;
    CallInfo* _end = nullptr;  // one past the running record
    CallInfo* _capend = nullptr;
    CallInfo* _fastend = nullptr;
    size_t _fastlimit = kMaxCallFrames;
  };
  struct Trap {
    SQInteger ciindex;
    SQInteger stackbase;
    const SQInstruction* ip;
    SQInteger catchreg;
  };

  SQObjectPtr* _stack = nullptr;
  SQInteger _stacksize = 0;
  SQInteger _top = 0;
  SQInteger _stackbase = 0;
  CallStack _callstack;
  std::vector<Trap> _traps;
  std::vector<SQObjectPtr> _vargsstack;
  SQObjectPtr _roottable;
  SQObjectPtr _errorhandler;
  SQObjectPtr _debughook;  // set through SetDebugHook, which keeps the call stack's fast end in step
  void SetDebugHook(const SQObjectPtr& hook) {
    _debughook = hook;
    _callstack.set_fast_limit(sqtype(hook) == OT_NULL ? kMaxCallFrames : 0);
  }
  SQObjectPtr _lasterror;
  SQUserPointer _foreignptr = nullptr;
  SQInteger _nnativecalls = 0;
  SQInteger _state = SQ_VMSTATE_IDLE;
  SQInteger _execdepth = 0;
  bool _suspended = false;
  SQObjectPtr _suspendvalue;
  SQInteger _suspend_target = -1;
  bool _errorhandled = false;
  SQObjectPtr _tmp;

  explicit SQVM(SQSharedState* ss);
  ~SQVM() override;
  void Init(SQVM* friendvm, SQInteger stacksize);
  void Traverse(const SQVisitor& v) override;
  void Clear() override;

  // stack
  bool GrowStack(SQInteger needed);
  void Push(const SQObject& o) {
    if (_top >= _stacksize) GrowStack(_top + 1);
    _stack[_top++] = o;
  }
  void Pop() { _stack[--_top].Null(); }
  void Pop(SQInteger n) {
    for (SQInteger i = 0; i < n && _top > 0; ++i) Pop();
  }
  SQObjectPtr& GetUp(SQInteger n) { return _stack[_top + n]; }
  SQObjectPtr& GetAt(SQInteger n) { return _stack[n]; }
  SQObjectPtr& StackAt(SQInteger idx) {
    return idx >= 0 ? _stack[_stackbase + idx - 1] : _stack[_top + idx];
  }
  bool ValidIndex(SQInteger idx) const {
    SQInteger a = idx >= 0 ? _stackbase + idx - 1 : _top + idx;
    return idx != 0 && a >= _stackbase && a < _top && a >= 0;
  }

  // errors
  bool Raise_Error(const char* fmt, ...);
  bool Raise_Error(const SQObject& o) {
    _lasterror = o;
    return false;
  }
  bool Raise_IdxError(const SQObject& key);
  bool Raise_ParamTypeError(SQInteger nparam, SQInteger typemask, SQObjectType type);
  bool Raise_CompareError(const SQObject& a, const SQObject& b);
  void CallErrorHandler(const SQObjectPtr& e);

  // object operations (all may call metamethods)
  bool Get(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest, bool raw, bool root);
  bool Set(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val, bool root);
  bool NewSlot(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val, bool bstatic);
  bool DeleteSlot(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& res);
  bool Clone(const SQObjectPtr& self, SQObjectPtr& target);
  bool ToString(const SQObjectPtr& o, SQObjectPtr& res);
  bool TypeOf(const SQObjectPtr& o, SQObjectPtr& res);
  bool ObjCmp(const SQObjectPtr& a, const SQObjectPtr& b, SQInteger& res);
  bool IsEqual(const SQObjectPtr& a, const SQObjectPtr& b);
  bool ArithOp(int op, const SQObjectPtr& a, const SQObjectPtr& b, SQObjectPtr& res);
  bool NumericArith(int op, const SQObjectPtr& a, const SQObjectPtr& b, SQObjectPtr& res);
  bool OtherArith(int op, const SQObjectPtr& a, const SQObjectPtr& b, SQObjectPtr& res);
  bool BitwOp(int op, const SQObjectPtr& a, const SQObjectPtr& b, SQObjectPtr& res);
  bool StringCat(const SQObjectPtr& a, const SQObjectPtr& b, SQObjectPtr& res);
  // a string joined with a string or an integer, interned
  SQString* JoinString(const SQString* a, const SQObject& b);
  SQString* JoinLong(const SQString* a, const SQObject& b);
  bool CatText(const SQObjectPtr& o, SQObjectPtr& holder, char (&num)[32], const char*& p, SQInteger& n);
  bool Neg(const SQObjectPtr& a, SQObjectPtr& res);
  bool GetMetaMethod(const SQObjectPtr& o, SQMetaMethod mm, SQObjectPtr& closure);
  bool CallMetaMethod(const SQObjectPtr& closure, const SQObjectPtr& self, SQInteger nargs,
                      const SQObjectPtr* args, SQObjectPtr& res);
  bool FOREACH_Step(const SQObjectPtr& o, SQInteger keyreg, bool& exhausted, SQInteger& jumpgen);
  SQTable* DefaultDelegate(const SQObject& o);

  // calls
  bool Call(const SQObjectPtr& closure, SQInteger nargs, SQInteger stackbase, SQObjectPtr& outres,
            bool raiseerror);
  bool Execute(SQInteger entryci, SQObjectPtr& outres, bool raiseerror, bool resuming);
  bool StartCall(const SQObjectPtr& closure, SQInteger target, SQInteger nargs, SQInteger newbase,
                 bool tailcall, bool root);
  bool CallNative(SQNativeClosure* nc, SQInteger nargs, SQInteger newbase, SQObjectPtr& retval,
                  bool& suspend);
  bool Resume(SQGenerator* g, SQInteger target);
  bool Yield(SQObjectPtr* val);
  void PushScriptFrame(SQClosure* c, SQFunctionProto* p, SQInteger target, SQInteger newbase,
                       SQInteger vargsbase, SQInteger nvargs, bool root, bool owned);
  void ReleaseSlots(SQInteger from, SQInteger to);
  void LeaveFrame();
  bool CreateClassInstance(SQClass* cls, SQInteger nargs, SQInteger stackbase, SQObjectPtr& res);
  bool WakeUp(bool wakeupret, SQObjectPtr& retval, bool raiseerror);
  void CallDebugHook(SQInteger type, SQInteger line);
  bool _inhook = false;
  SQSharedState* SS() const { return _ss; }
};

inline SQObjectPtr sq_weakvalue(const SQObjectPtr& o) {
  if (sqtype(o) == OT_WEAKREF) return SQObjectPtr(_weakref(o)->_obj);
  return o;
}

// Compiles a source into a closure pushed by the caller; reports errors through the handler.
bool sq_compile_source(SQVM* v, const char* src, SQInteger len, const char* sourcename,
                       bool raiseerror, SQObjectPtr& out);
void sq_base_register(SQVM* v);
void sq_init_default_delegates(SQSharedState* ss);
void sq_vm_tostring_fmt(const SQObject& o, std::string& out);
bool sq_str2num(const char* s, SQObjectPtr& res);
bool sq_compiletypemask(std::vector<SQInteger>& res, const SQChar* typemask);
