// Single-pass compiler from source to register bytecode. Expressions are described by where their
// value lives (a local, a temporary, a pending field access, a constant) and are loaded into a
// register only when an instruction needs them, which keeps temporaries to a minimum.
#include <cstdarg>
#include <cstdio>
#include <initializer_list>
#include <unordered_map>

#include "librariesandsdks/squirrel/sqlexer.h"
#include "librariesandsdks/squirrel/sqvm.h"

namespace {

// Register numbers travel in the uint8_t fields a, b and c of an instruction, so a function has to
// stay well inside a byte. AllocReg refuses register 250, which makes 249 the highest one ever
// handed out.
const int kMaxRegisters = 250;
const int kMaxNesting = 4000;
const ptrdiff_t kMaxCompilerStack = 192 * 1024;

struct CompileError {
  std::string msg;
};

// From E_FIELD on, and for the constants, the kind is a promise: nothing has been emitted for the
// access itself yet. That is what lets the parser read `a.b` first and decide afterwards whether
// it is loaded, stored to, called or deleted.
enum EKind { E_VOID, E_NULL, E_BOOL, E_INT, E_FLT, E_LIT, E_LOCAL, E_TEMP, E_FIELD, E_FIELDK, E_THISK, E_OUTER, E_VARGV };

struct Exp {
  EKind k = E_VOID;
  int r = 0;    // register (local, temp, object of a field, index of vargv)
  int key = 0;  // key register (E_FIELD) or literal index (E_FIELDK, E_THISK, E_LIT), outer index
  SQInteger i = 0;
  SQFloat f = 0;
  // Set by ResolveName so that CheckAssignable can reject an assignment to the constant by name.
  // It is lost as soon as the value is loaded into a register by an operator or becomes the object
  // of a field access, because those build a fresh Exp.
  bool isconst = false;  // the value of a named constant
};

struct LocalVar {
  SQObjectPtr name;
  int reg;
  SQInteger startpc;
};

struct Loop {
  std::vector<int> breaks;
  std::vector<int> continues;
  // Traps already open when the loop was entered. A break or continue compares this with the
  // function's current count to know how many it must pop before jumping out.
  int ntraps = 0;
  bool isswitch = false;
};

// Per-function state, living on the C++ stack: the main one in Compile, each nested one in
// FunctionExp. The raw pointer proto names the same object that protoobj holds, so it is valid
// only as long as this state or another holder keeps that object.
struct FuncState {
  FuncState* parent = nullptr;
  SQObjectPtr protoobj;
  SQFunctionProto* proto = nullptr;
  std::vector<LocalVar> locals;
  int freereg = 0;
  int maxstack = 1;
  // Maps a string object to its index in the literal table. The key is the pointer, which stays
  // unique because _literals holds the same string for as long as the prototype exists.
  std::unordered_map<SQRefCounted*, int> litmap;
  int ntraps = 0;
  std::vector<Loop> loops;
  SQInteger lastline = -1;
  int maxjumptarget = -1;  // the furthest instruction any patched jump lands on
};

// Registers are used as a stack in each function: `this` is register 0, declared locals follow,
// and temporaries sit above them. Every parse method relies on releasing temporaries from the top
// down, and Statement drops whatever is left over at the end.
class Compiler {
 public:
  Compiler(SQVM* v, const char* src, SQInteger len, const char* sourcename)
      : _vm(v), _ss(v->SS()), _sourcename(_ss->Str(sourcename ? sourcename : "unnamed")) {
    _lex.Init(src, len);
  }

  // The parser works with one token of lookahead, so Lex is called once before the first
  // statement. Any error in the lexer or parser is thrown as a CompileError and ends up in the
  // catch below, which reports the lexer's position at that moment. `out` is assigned only on
  // success.
  bool Compile(SQObjectPtr& out, std::string& err, SQInteger& line, SQInteger& col) {
    FuncState main;
    char top;
    // Reference point for DepthGuard, which measures stack use as the distance from this local. It
    // has to be set before the first Statement.
    _stacktop = &top;
    try {
      OpenFunction(main, nullptr, _ss->Str("main"));
      main.proto->_varparams = true;
      Lex();
      while (_tok != TK_EOS) {
        // Read before Statement, which consumes the ';' and moves _tok on.
        const bool empty = _tok == ';';
        Statement();
        if (empty) EndOfTopLevelEmptyStatement();
      }
      EmitReturnNull();
      CloseFunction(main);
      _fs = nullptr;
      out = SQObjectPtr(OT_CLOSURE, new SQClosure(_ss, main.proto));
      return true;
    } catch (CompileError& e) {
      err = e.msg;
      line = _lex._currentline;
      col = _lex._col;
      return false;
    }
  }

 private:
  SQVM* _vm;
  // Must be declared before _sourcename: members are initialised in declaration order, and the
  // constructor calls _ss->Str to build the source name.
  SQSharedState* _ss;
  SQObjectPtr _sourcename;
  SQLexer _lex;
  SQInteger _tok = 0;
  SQInteger _prevtok = 0;
  FuncState* _fs = nullptr;
  int _depth = 0;
  int _stmtdepth = 0;  // statements being compiled, the one at top level included

  // Nesting is limited by the C stack the parser has used so far, so that deeply nested source
  // ends in a compile error on any thread instead of overflowing the stack.
  struct DepthGuard {
    Compiler* c;
    explicit DepthGuard(Compiler* cc) : c(cc) {
      char here;
      // The subtraction assumes a stack that grows downwards, so deeper calls give a larger
      // distance. If Error throws here the destructor does not run and _depth stays one too high,
      // which nothing notices because the error ends the compilation.
      if (++c->_depth > kMaxNesting || c->_stacktop - &here > kMaxCompilerStack)
        c->Error("expression too complex (nesting too deep)");
    }
    ~DepthGuard() { --c->_depth; }
  };
  const char* _stacktop = nullptr;

  [[noreturn]] void Error(const std::string& msg) { throw CompileError{msg}; }
  // Text beyond 255 characters is cut by vsnprintf, so a very long name in a message is shortened
  // rather than overrunning the buffer.
  [[noreturn]] void Errorf(const char* fmt, ...) {
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    Error(buf);
  }

  // Moves the lookahead on and remembers the token just consumed, which the end-of-statement rules
  // need. The lexer signals an error with -2, which is turned into an exception here so that no
  // caller has to test for it.
  void Lex() {
    _prevtok = _tok;
    _tok = _lex.Lex();
    if (_tok == -2) Error(_lex._error);
  }

  static std::string TokName(SQInteger t) {
    switch (t) {
      case TK_IDENTIFIER: return "IDENTIFIER";
      case TK_STRING_LITERAL: return "STRING_LITERAL";
      case TK_INTEGER: return "INTEGER";
      case TK_FLOAT: return "FLOAT";
      case TK_EOS: return "<eof>";
      case TK_ATTR_CLOSE: return "/>";
      case TK_IN: return "in";
      case TK_WHILE: return "while";
      case TK_CATCH: return "catch";
      default: break;
    }
    if (t < 256) return std::string(1, (char)t);
    return "token";
  }

  // Checks the lookahead and then steps past it, so any value carried by the token must be read
  // beforehand. ExpectId exists for that reason: it takes the text before advancing.
  void Expect(SQInteger t) {
    if (_tok != t) {
      if (t == TK_IDENTIFIER) Error("expected 'IDENTIFIER'");
      if (t < 256) Errorf("expected '%c'", (int)t);
      Errorf("expected '%s'", TokName(t).c_str());
    }
    Lex();
  }

  SQObjectPtr ExpectId() {
    if (_tok != TK_IDENTIFIER) Error("expected 'IDENTIFIER'");
    SQObjectPtr s = _ss->Str(_lex._svalue.data(), (SQInteger)_lex._svalue.size());
    Lex();
    return s;
  }

  // A statement ends at ';', a new line, '}' or the end; one whose last token was '}' needs none.
  bool IsEndOfStatement() const {
    // _tok is already the token after the statement, so differing line numbers mean that a line
    // break came in between.
    return _lex._lasttokenline != _lex._currentline || _tok == TK_EOS || _tok == '}' || _tok == ';' ||
           _prevtok == '}';
  }
  void OptionalSemicolon() {
    if (_tok == ';') {
      // a ';' right after a '}' that closes a top-level statement is an empty statement of its own
      const bool emptystatement = _prevtok == '}' && _stmtdepth == 1;
      Lex();
      if (emptystatement) EndOfTopLevelEmptyStatement();
      return;
    }
    if (!IsEndOfStatement()) Error("end of statement expected (; or lf)");
  }
  // At top level an empty statement needs an end of its own, unlike inside a block: a ';' (taken
  // with it), a new line or the end. So "f(); ; g()" and "t = {}; g()" on one line do not compile,
  // while "t = {};; g()" and "f();\ng()" do; the scripts were written to this rule.
  void EndOfTopLevelEmptyStatement() {
    if (_tok == ';') {
      Lex();
      return;
    }
    if (!IsEndOfStatement()) Error("end of statement expected (; or lf)");
  }

  // ----------------------------------------------------------------- function state
  void OpenFunction(FuncState& fs, FuncState* parent, const SQObjectPtr& name) {
    fs.parent = parent;
    fs.proto = new SQFunctionProto(_ss);
    fs.protoobj = SQObjectPtr(OT_FUNCPROTO, fs.proto);
    fs.proto->_name = name;
    fs.proto->_sourcename = _sourcename;
    _fs = &fs;
    DeclareLocal(_ss->Str("this"));
  }

  // The locals still open at the end are recorded last declared first, as a block's are when it
  // closes: the debug interface lists the visible locals of a frame in that order.
  void CloseFunction(FuncState& fs) {
    for (auto l = fs.locals.rbegin(); l != fs.locals.rend(); ++l) AddLocalInfo(fs, *l);
    fs.proto->_stacksize = fs.maxstack;
  }

  // The name is visible from startpc up to, but not including, the instruction count at this
  // moment, so this has to be called when the scope closes and not earlier.
  void AddLocalInfo(FuncState& fs, const LocalVar& l) {
    fs.proto->_localvarinfos.push_back(
        {l.name, l.reg, l.startpc, (SQInteger)fs.proto->_instructions.size()});
  }

  // Hands out the next register and keeps maxstack as the high-water mark, which CloseFunction
  // stores as the frame size. Any code that raises freereg without coming through here must update
  // maxstack too, as DeclareLocalAt does.
  int AllocReg() {
    int r = _fs->freereg++;
    if (r >= kMaxRegisters) Error("too many locals or temporaries in a function");
    if (_fs->freereg > _fs->maxstack) _fs->maxstack = _fs->freereg;
    return r;
  }
  // The number of registers locals occupy, taken from the last one declared. It relies on later
  // locals sitting in higher registers: with `this` in 0 and `x` in 1 the result is 2, the first
  // register a temporary may use.
  int NActive() const { return _fs->locals.empty() ? 0 : _fs->locals.back().reg + 1; }
  // Releases a register only if it is the topmost one and no local owns it; otherwise the call
  // does nothing. Callers can thus pass any operand, but must free higher registers first or the
  // lower ones stay taken until the statement ends.
  void FreeReg(int r) {
    if (r >= NActive() && r == _fs->freereg - 1) --_fs->freereg;
  }
  void FreeExp(const Exp& e) {
    switch (e.k) {
      case E_TEMP: FreeReg(e.r); break;
      case E_FIELD:
        // The higher register goes first. With the object in 3 and the key in 4, freeing 4 and
        // then 3 returns both; the other way round, 3 would not be on top and would stay
        // allocated.
        if (e.key > e.r) {
          FreeReg(e.key);
          FreeReg(e.r);
        } else {
          FreeReg(e.r);
          FreeReg(e.key);
        }
        break;
      case E_FIELDK: FreeReg(e.r); break;
      case E_VARGV: FreeReg(e.r); break;
      default: break;
    }
  }

  int DeclareLocal(const SQObjectPtr& name) {
    int r = AllocReg();
    _fs->locals.push_back({name, r, (SQInteger)_fs->proto->_instructions.size()});
    return r;
  }
  // Turns a register that already holds a value into a local. Initialisers are compiled before the
  // name is declared, so in `local x = x` the right-hand x still means whatever was visible
  // before.
  int DeclareLocalAt(const SQObjectPtr& name, int r) {
    _fs->locals.push_back({name, r, (SQInteger)_fs->proto->_instructions.size()});
    if (_fs->freereg <= r) _fs->freereg = r + 1;
    if (_fs->freereg > _fs->maxstack) _fs->maxstack = _fs->freereg;
    return r;
  }

  size_t BeginScope() { return _fs->locals.size(); }
  // Closes the locals declared since the matching BeginScope, newest first, and drops all
  // temporaries along with them. No pending expression may be held across this call.
  void EndScope(size_t n) {
    while (_fs->locals.size() > n) {
      AddLocalInfo(*_fs, _fs->locals.back());
      _fs->locals.pop_back();
    }
    _fs->freereg = NActive();
  }

  // Only strings are shared; any other value gets a new entry each time. Looking strings up by
  // pointer relies on _ss->Str giving the same object for the same text, as the name comparisons
  // in ResolveName do.
  int Lit(const SQObjectPtr& o) {
    if (sqtype(o) == OT_STRING) {
      auto it = _fs->litmap.find(_refcounted(o));
      if (it != _fs->litmap.end()) return it->second;
      int idx = (int)_fs->proto->_literals.size();
      _fs->proto->_literals.push_back(o);
      _fs->litmap[_refcounted(o)] = idx;
      return idx;
    }
    _fs->proto->_literals.push_back(o);
    return (int)_fs->proto->_literals.size() - 1;
  }

  // Returns the instruction's index so that its jump or count can be filled in later.
  // _instructions and _lines run in parallel, so code that removes, moves or copies instructions
  // must treat both alike. The index stays valid when the vector grows; a reference into it does
  // not.
  int Emit(uint8_t op, int a = 0, int b = 0, int c = 0, int32_t arg = 0) {
    SQInstruction i{op, (uint8_t)a, (uint8_t)b, (uint8_t)c, arg};
    _fs->proto->_instructions.push_back(i);
    _fs->proto->_lines.push_back(_lex._lasttokenline);
    return (int)_fs->proto->_instructions.size() - 1;
  }
  int PC() const { return (int)_fs->proto->_instructions.size(); }
  // Jumps are relative to the instruction after them: a jump at 10 to 15 stores 4, and one at 20
  // back to 10 stores -11. Recording the furthest target is what stops later code from rewriting
  // an instruction that only some paths run.
  void PatchTo(int at, int target) {
    _fs->proto->_instructions[at].arg = target - (at + 1);
    if (target > _fs->maxjumptarget) _fs->maxjumptarget = target;
  }
  // The last instruction may be changed in place only while no jump lands after it.
  bool LastIsJumpedOver() const { return _fs->maxjumptarget >= PC(); }
  void PatchHere(int at) { PatchTo(at, PC()); }
  void EmitReturnNull() { Emit(OP_RETURN, 0, 0); }

  // ----------------------------------------------------------------- expression loading
  void ToReg(Exp& e, int r) {
    // Emits the load but changes neither e nor the register bookkeeping. The caller owns r and
    // must free e itself.
    switch (e.k) {
      case E_VOID: case E_NULL: Emit(OP_LOADNULL, r); break;
      case E_BOOL: Emit(OP_LOADBOOL, r, e.i ? 1 : 0); break;
      case E_INT: Emit(OP_LOADINT, r, 0, 0, e.i); break;
      case E_FLT: {
        int32_t bits;
        // The float's four bytes travel unchanged in the integer argument.
        memcpy(&bits, &e.f, 4);
        Emit(OP_LOADFLOAT, r, 0, 0, bits);
        break;
      }
      case E_LIT: Emit(OP_LOAD, r, 0, 0, e.key); break;
      case E_LOCAL: case E_TEMP:
        if (e.r != r) Emit(OP_MOVE, r, e.r);
        break;
      case E_FIELD: Emit(OP_GET, r, e.r, e.key); break;
      case E_FIELDK: Emit(OP_GETK, r, e.r, 0, e.key); break;
      // The 1 marks a bare name, as opposed to an explicit field of register 0. EmitStore puts the
      // same mark in b, because c carries the value there.
      case E_THISK: Emit(OP_GETK, r, 0, 1, e.key); break;
      case E_OUTER: Emit(OP_LOADFREEVAR, r, 0, 0, e.key); break;
      case E_VARGV: Emit(OP_GETVARGV, r, e.r); break;
    }
  }
  // The operands are released before the result register is taken, so the value usually lands on
  // top of them. An object in 3 with its key in 4 becomes a GET into 3 from 3 and 4, which means
  // an instruction's target can be one of its own sources.
  int ToNextReg(Exp& e) {
    FreeExp(e);
    int r = AllocReg();
    ToReg(e, r);
    e.k = E_TEMP;
    e.r = r;
    return r;
  }
  // May hand back the register of a local, so the caller must only read it. Code that is going to
  // write into the register has to use ToTempReg, which copies a local first.
  int ToAnyReg(Exp& e) {
    if (e.k == E_LOCAL || e.k == E_TEMP) return e.r;
    return ToNextReg(e);
  }
  int ToTempReg(Exp& e) {
    if (e.k == E_TEMP) return e.r;
    return ToNextReg(e);
  }
  // Moves a value into exactly the next free register (call arguments).
  void ToFixedReg(Exp& e, int want) {
    // Already in place. Otherwise registers are skipped until `want` is the next one: with want 5,
    // freereg 5 and a local in 1, this emits a MOVE from 1 to 5.
    if (e.k == E_TEMP && e.r == want) return;
    FreeExp(e);
    while (_fs->freereg < want) AllocReg();
    int r = AllocReg();
    ToReg(e, r);
    e.k = E_TEMP;
    e.r = r;
  }
  Exp Temp(int r) {
    Exp e;
    e.k = E_TEMP;
    e.r = r;
    return e;
  }
  // Result of an operation that produced its value in register v while e's registers are freed.
  Exp ResultIn(int v, Exp& owner) {
    // Freeing the operands first lets the result drop to the lowest register they held. For an
    // object in 3, key in 4 and value in 5, the result is a MOVE from 5 to 3. Register 5 is
    // already free by then but still readable, since nothing has been emitted since.
    FreeExp(owner);
    int t = AllocReg();
    if (t != v) Emit(OP_MOVE, t, v);
    return Temp(t);
  }

  // ----------------------------------------------------------------- expressions
  Exp Expression() {
    DepthGuard g(this);
    Exp e = Assignment();
    while (_tok == ',') {
      Lex();
      Discard(e);
      e = Assignment();
    }
    return e;
  }

  // Evaluates an expression whose value is not used: a pending field read still runs (it may
  // raise an error or call _get).
  void Discard(Exp& e) {
    // A pending read of a free variable is left out because skipping it has no visible effect.
    if (e.k == E_FIELD || e.k == E_FIELDK || e.k == E_THISK || e.k == E_VARGV) ToNextReg(e);
    FreeExp(e);
  }

  // The -1 also serves as the test for "not a compound assignment" in Assignment.
  static int ArithOpFor(SQInteger tok) {
    switch (tok) {
      case TK_PLUSEQ: return OP_ADD;
      case TK_MINUSEQ: return OP_SUB;
      case TK_MULEQ: return OP_MUL;
      case TK_DIVEQ: return OP_DIV;
      case TK_MODEQ: return OP_MOD;
    }
    return -1;
  }

  void EmitStore(const Exp& target, int v, bool newslot) {
    switch (target.k) {
      case E_FIELD: Emit(newslot ? OP_NEWSLOT : OP_SET, target.r, target.key, v); break;
      case E_FIELDK: Emit(newslot ? OP_NEWSLOTK : OP_SETK, target.r, 0, v, target.key); break;
      case E_THISK:
        if (newslot) Emit(OP_NEWSLOTK, 0, 0, v, target.key);
        else Emit(OP_SETK, 0, 1, v, target.key);
        break;
      default: Error("can't assign expression");
    }
  }

  // A value computed into a temporary by the last instruction is written straight to the local
  // instead of being moved there by one more instruction.
  bool RetargetLast(const Exp& rhs, int local) {
    // For `x = a + b` with x in 1, an ADD into temporary 3 becomes an ADD into 1. This is refused
    // when a jump lands behind the instruction, as after `x = c ? a : b`: only one branch would
    // then write to x.
    if (rhs.k != E_TEMP || rhs.r == local || PC() == 0 || LastIsJumpedOver()) return false;
    SQInstruction& last = _fs->proto->_instructions.back();
    if (last.a != rhs.r) return false;
    // Only instructions listed here, whose a is purely the destination, qualify. A new opcode has
    // to be added by hand and is otherwise handled by the ordinary move.
    switch (last.op) {
      case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV: case OP_MOD: case OP_BAND: case OP_BOR:
      case OP_BXOR: case OP_SHL: case OP_SHR: case OP_USHR: case OP_EQ: case OP_NE: case OP_LT:
      case OP_LE: case OP_GT: case OP_GE: case OP_ADDI: case OP_MULI: case OP_CMPI: case OP_NEG: case OP_NOT:
      case OP_BNOT: case OP_TYPEOF: case OP_GET: case OP_GETK:
        last.a = (uint8_t)local;
        return true;
      default: return false;
    }
  }
  // "x++" as a whole statement: the copy of the old value that nothing reads is dropped. The pair
  // is the statement's only code, so no jump lands between its two instructions.
  void DropUnusedPostfixCopy(int start) {
    std::vector<SQInstruction>& code = _fs->proto->_instructions;
    if (PC() - start != 2) return;
    const SQInstruction& mv = code[start];
    const SQInstruction& add = code[start + 1];
    // Matches exactly "copy x to a temporary, then step x". The last condition keeps the copy if
    // its target belongs to a declared local.
    if (mv.op != OP_MOVE || add.op != OP_ADDI || add.a != mv.b || add.b != mv.b || mv.a < NActive()) return;
    // A jump that landed on the copy still lands correctly, because the ADDI moves down into its
    // place. The references mv and add must not be used after this.
    code.erase(code.begin() + start);
    _fs->proto->_lines.erase(_fs->proto->_lines.begin() + start);
  }

  // A store as a whole statement ("t[k] <- v", "t.x = v"): the copy of the stored value into a
  // temporary, made for the statement's value, is read by nothing and is dropped. Only when no
  // jump lands on it or after it, so it is the code's last instruction on every path.
  void DropUnusedResultCopy(int start, const Exp& e) {
    std::vector<SQInstruction>& code = _fs->proto->_instructions;
    // With t in 1 and v in 2, `t.x = v` gives a SETK followed by a MOVE from 2 to 3, and the MOVE
    // goes. If the value was already in the result register, ResultIn emitted no move and the
    // pattern does not match.
    if (e.k != E_TEMP || PC() - start < 2 || _fs->maxjumptarget >= PC() - 1) return;
    const SQInstruction& mv = code.back();
    const SQInstruction& store = code[code.size() - 2];
    const bool stored = store.op == OP_SET || store.op == OP_SETK || store.op == OP_NEWSLOT || store.op == OP_NEWSLOTK;
    if (!stored || mv.op != OP_MOVE || mv.a != e.r || mv.b != store.c || mv.a < NActive()) return;
    code.pop_back();
    _fs->proto->_lines.pop_back();
  }

  void CheckAssignable(const Exp& e) {
    if (e.k == E_OUTER || e.isconst) Error("free variables cannot be modified");
    if (e.k != E_LOCAL && e.k != E_FIELD && e.k != E_FIELDK && e.k != E_THISK) Error("can't assign expression");
  }

  // Assignments nest to the right by recursion, so `a = b = c` stores into b first. The target
  // stays pending while the right side is compiled, and its object and key keep their registers
  // until the store has been emitted.
  Exp Assignment() {
    DepthGuard g(this);
    Exp e = Ternary();
    SQInteger op = _tok;
    if (op != '=' && op != TK_NEWSLOT && ArithOpFor(op) < 0) return e;
    CheckAssignable(e);
    Lex();
    if (e.k == E_LOCAL) {
      if (op == TK_NEWSLOT) Error("can't 'create' a local slot");
      // Register 0 holds `this`, which must not be replaced.
      if (e.r == 0 && _fs->locals.size() && op == '=') Error("can't assign expression");
      Exp rhs = Assignment();
      if (op == '=') {
        if (!RetargetLast(rhs, e.r)) ToReg(rhs, e.r);
        FreeExp(rhs);
      } else {
        int rv = ToAnyReg(rhs);
        Emit(ArithOpFor(op), e.r, e.r, rv);
        FreeExp(rhs);
      }
      // The value of an assignment to a local is the local itself, so no extra register is used.
      return e;
    }
    if (op == '=' || op == TK_NEWSLOT) {
      Exp rhs = Assignment();
      int v = ToAnyReg(rhs);
      EmitStore(e, v, op == TK_NEWSLOT);
      FreeExp(rhs);
      return ResultIn(v, e);
    }
    // The old field value is read before the right side runs, so `t.x += f()` adds to what t.x
    // held before the call. With t in local 1, this reads into 3, adds there, stores 3, and the
    // result stays in 3 without a move.
    int t = AllocReg();
    Exp cur = e;
    ToReg(cur, t);
    Exp rhs = Assignment();
    int rv = ToAnyReg(rhs);
    Emit(ArithOpFor(op), t, t, rv);
    FreeExp(rhs);
    EmitStore(e, t, false);
    FreeReg(t);
    return ResultIn(t, e);
  }

  Exp Ternary() {
    Exp e = LogicalOr();
    if (_tok != '?') return e;
    Lex();
    int c = ToAnyReg(e);
    FreeExp(e);
    int jz = Emit(OP_JZ, c);
    // Both branches deliver into this one register, so it is allocated before either is compiled.
    // It may be the register the condition was in, since the JZ has already read that. The jump
    // patched to the end also keeps RetargetLast from redirecting only the second branch.
    int t = AllocReg();
    Exp a = Assignment();
    ToReg(a, t);
    FreeExp(a);
    int jend = Emit(OP_JMP);
    PatchHere(jz);
    Expect(':');
    Exp b = Assignment();
    ToReg(b, t);
    FreeExp(b);
    PatchHere(jend);
    return Temp(t);
  }

  // Short-circuit chains are compiled in a loop: every operand lands in one register and each
  // decisive value jumps to the end.
  Exp LogicalOr() {
    Exp e = LogicalAnd();
    if (_tok != TK_OR) return e;
    // Has to be a temporary, because each further operand overwrites it. Using a local's own
    // register would make `x || y` change x. The result is the deciding operand itself and not a
    // bool.
    int t = ToTempReg(e);
    std::vector<int> jumps;
    while (_tok == TK_OR) {
      Lex();
      jumps.push_back(Emit(OP_JNZ, t));
      Exp r = LogicalAnd();
      ToReg(r, t);
      FreeExp(r);
    }
    for (int j : jumps) PatchHere(j);
    return Temp(t);
  }

  Exp LogicalAnd() {
    Exp e = BitOr();
    std::vector<int> jumps;
    int t = -1;
    // `&&` and `in` share this level and group from the left, so `a && b in t` is `(a && b) in t`.
    // Pending jumps are therefore patched before an `in` is compiled, and the register is reset so
    // that a later `&&` starts a chain of its own.
    for (;;) {
      if (_tok == TK_AND) {
        Lex();
        if (t < 0) t = ToTempReg(e);
        jumps.push_back(Emit(OP_JZ, t));
        Exp r = BitOr();
        ToReg(r, t);
        FreeExp(r);
        e = Temp(t);
        continue;
      }
      for (int j : jumps) PatchHere(j);
      jumps.clear();
      t = -1;
      if (_tok != TK_IN) return e;
      Lex();
      e = BinaryWith(OP_IN, e, &Compiler::BitOr);
    }
  }

  // Loads the left side before the right side is parsed, which keeps evaluation in source order.
  // An integer constant on the right goes into the instruction itself and takes no register; one
  // on the left is always loaded.
  Exp BinaryWith(int op, Exp& left, Exp (Compiler::*next)()) {
    int l = ToAnyReg(left);
    Exp right = (this->*next)();
    if ((op == OP_ADD || op == OP_SUB) && right.k == E_INT) {
      uint32_t k = (uint32_t)right.i;
      // Subtraction becomes addition of the negated constant: `x - 5` stores -5. Unsigned
      // arithmetic makes this wrap around for the smallest integer, where a signed negation would
      // overflow.
      if (op == OP_SUB) k = 0u - k;
      FreeExp(left);
      int t = AllocReg();
      // c marks a subtraction, so a non-number operand is reported as one
      Emit(OP_ADDI, t, l, op == OP_SUB ? 1 : 0, (int32_t)k);
      return Temp(t);
    }
    if (op == OP_MUL && right.k == E_INT) {
      FreeExp(left);
      int t = AllocReg();
      Emit(OP_MULI, t, l, 0, (int32_t)right.i);
      return Temp(t);
    }
    // Depends on the comparison opcodes from OP_EQ to OP_GE being consecutive, with nothing else
    // between them. The chosen comparison travels in c.
    if (op >= OP_EQ && op <= OP_GE && right.k == E_INT) {
      FreeExp(left);
      int t = AllocReg();
      Emit(OP_CMPI, t, l, op, (int32_t)right.i);
      return Temp(t);
    }
    int r = ToAnyReg(right);
    // Right before left, because the right operand was loaded later and sits higher. Operands in 3
    // and 4 then give a result in 3.
    FreeExp(right);
    FreeExp(left);
    int t = AllocReg();
    Emit(op, t, l, r);
    return Temp(t);
  }

  // One binary precedence level: operands of the next tighter level joined, left to right, by any
  // of the level's operator tokens.
  struct BinaryToken {
    int token;
    int op;
  };
  // The right operand comes from the next tighter level and the loop folds the result back into e,
  // so `a - b - c` becomes `(a - b) - c`.
  Exp BinaryLevel(Exp (Compiler::*next)(), std::initializer_list<BinaryToken> tokens) {
    Exp e = (this->*next)();
    for (;;) {
      int op = -1;
      for (const BinaryToken& t : tokens) {
        if (_tok == t.token) {
          op = t.op;
          break;
        }
      }
      if (op < 0) return e;
      Lex();
      e = BinaryWith(op, e, next);
    }
  }

  // From here down each method names the next tighter level, which is how precedence is defined.
  // Comparison binds tighter than the bitwise operators, so `a & b == c` is `a & (b == c)`.
  Exp BitOr() { return BinaryLevel(&Compiler::BitXor, {{'|', OP_BOR}}); }
  Exp BitXor() { return BinaryLevel(&Compiler::BitAnd, {{'^', OP_BXOR}}); }
  Exp BitAnd() { return BinaryLevel(&Compiler::Equality, {{'&', OP_BAND}}); }
  Exp Equality() { return BinaryLevel(&Compiler::Compare, {{TK_EQ, OP_EQ}, {TK_NE, OP_NE}}); }
  Exp Compare() {
    return BinaryLevel(&Compiler::Shift, {{'<', OP_LT}, {'>', OP_GT}, {TK_LE, OP_LE}, {TK_GE, OP_GE},
                                          {TK_INSTANCEOF, OP_INSTANCEOF}});
  }
  Exp Shift() {
    return BinaryLevel(&Compiler::Additive, {{TK_SHIFTL, OP_SHL}, {TK_SHIFTR, OP_SHR}, {TK_USHIFTR, OP_USHR}});
  }
  Exp Additive() { return BinaryLevel(&Compiler::Multiplicative, {{'+', OP_ADD}, {'-', OP_SUB}}); }
  Exp Multiplicative() { return BinaryLevel(&Compiler::Unary, {{'*', OP_MUL}, {'/', OP_DIV}, {'%', OP_MOD}}); }

  Exp UnaryOp(int op) {
    Lex();
    Exp e = Unary();
    int r = ToAnyReg(e);
    FreeExp(e);
    int t = AllocReg();
    Emit(op, t, r);
    return Temp(t);
  }

  // A prefix step on a local works in place and yields the local. The postfix form must first save
  // the old value, because that is its result.
  Exp IncDec(Exp e, int delta, bool postfix) {
    CheckAssignable(e);
    if (e.k == E_LOCAL) {
      if (!postfix) {
        Emit(OP_ADDI, e.r, e.r, 0, delta);
        return e;
      }
      int t = AllocReg();
      Emit(OP_MOVE, t, e.r);
      Emit(OP_ADDI, e.r, e.r, 0, delta);
      return Temp(t);
    }
    int t = AllocReg();
    Exp cur = e;
    ToReg(cur, t);
    if (!postfix) {
      Emit(OP_ADDI, t, t, 0, delta);
      EmitStore(e, t, false);
      FreeReg(t);
      return ResultIn(t, e);
    }
    // The old value stays in t as the result while t2 receives the stepped one for the store. With
    // the object in 3 and key in 4, this reads into 5, steps into 6, stores 6 and then moves 5
    // down to 3.
    int t2 = AllocReg();
    Emit(OP_ADDI, t2, t, 0, delta);
    EmitStore(e, t2, false);
    FreeReg(t2);
    FreeReg(t);
    return ResultIn(t, e);
  }

  Exp Unary() {
    DepthGuard g(this);
    switch (_tok) {
      case '-': {
        Lex();
        if (_tok == TK_INTEGER) {
          Exp e;
          e.k = E_INT;
          // A minus directly before a number is folded into the constant, so `x + -5` can still
          // use the immediate form. The unsigned negation is also defined for the smallest
          // integer.
          e.i = (SQInteger)(0u - (uint32_t)_lex._nvalue);
          Lex();
          return e;
        }
        if (_tok == TK_FLOAT) {
          Exp e;
          e.k = E_FLT;
          e.f = -_lex._fvalue;
          Lex();
          return e;
        }
        Exp e = Unary();
        int r = ToAnyReg(e);
        FreeExp(e);
        int t = AllocReg();
        Emit(OP_NEG, t, r);
        return Temp(t);
      }
      case '!': return UnaryOp(OP_NOT);
      case '~': return UnaryOp(OP_BNOT);
      case TK_TYPEOF: return UnaryOp(OP_TYPEOF);
      case TK_CLONE: return UnaryOp(OP_CLONE);
      case TK_RESUME: return UnaryOp(OP_RESUME);
      case TK_PLUSPLUS: case TK_MINUSMINUS: {
        int d = _tok == TK_PLUSPLUS ? 1 : -1;
        Lex();
        Exp e = Unary();
        return IncDec(e, d, false);
      }
      case TK_DELETE: {
        Lex();
        // Prefixed leaves the last access pending, so for `delete a.b` the object and the key are
        // still separate here and the slot is never read.
        Exp e = Prefixed();
        if (e.k == E_LOCAL) Error("cannot delete a local");
        if (e.k == E_OUTER) Error("cannot delete an outer local");
        int obj, key;
        if (e.k == E_FIELD) {
          obj = e.r;
          key = e.key;
        } else if (e.k == E_FIELDK) {
          obj = e.r;
          // OP_DELETE takes its key from a register. The key register is released at once, before
          // the object below it, and is still intact when the instruction emitted next reads it.
          key = AllocReg();
          Emit(OP_LOAD, key, 0, 0, e.key);
          FreeReg(key);
        } else if (e.k == E_THISK) {
          obj = 0;
          key = AllocReg();
          Emit(OP_LOAD, key, 0, 0, e.key);
          FreeReg(key);
        } else {
          Error("can't delete an expression");
        }
        FreeExp(e);
        int t = AllocReg();
        Emit(OP_DELETE, t, obj, key);
        return Temp(t);
      }
      default: return Prefixed();
    }
  }

  // Each suffix loads what came before it and leaves only its own access pending. `a.b.c = 1`
  // therefore emits reads for a and b, while c is still open for Assignment to turn into a store.
  Exp Prefixed() {
    Exp e = Factor();
    for (;;) {
      switch (_tok) {
        case '.': {
          Lex();
          if (_tok == TK_PARENT) {
            Lex();
            int r = ToAnyReg(e);
            FreeExp(e);
            int t = AllocReg();
            Emit(OP_GETPARENT, t, r);
            e = Temp(t);
            if (_tok == '=' || _tok == TK_NEWSLOT) Error("parent cannot be set");
            break;
          }
          SQObjectPtr name;
          if (_tok == TK_CONSTRUCTOR) {
            name = _ss->Str("constructor");
            Lex();
          } else {
            name = ExpectId();
          }
          int r = ToAnyReg(e);
          Exp f;
          f.k = E_FIELDK;
          f.r = r;
          f.key = Lit(name);
          e = f;
          break;
        }
        case '[': {
          Lex();
          // The object is loaded before the key expression is compiled, so it is evaluated first.
          int r = ToAnyReg(e);
          Exp k = Expression();
          int kr = ToAnyReg(k);
          Expect(']');
          Exp f;
          f.k = E_FIELD;
          f.r = r;
          f.key = kr;
          e = f;
          break;
        }
        case '(': e = Call(e); break;
        case TK_PLUSPLUS: case TK_MINUSMINUS: {
          // A `++` on a new line belongs to the next statement. The other suffixes have no such
          // test, so a line beginning with '(' or '[' continues the expression before it.
          if (_lex._lasttokenline != _lex._currentline) return e;
          int d = _tok == TK_PLUSPLUS ? 1 : -1;
          Lex();
          return IncDec(e, d, true);
        }
        default: return e;
      }
    }
  }

  // A call needs consecutive registers: the function in f, `this` in f + 1, then the arguments.
  // For `obj.m(7)` with obj in local 1 and register 3 free, it prepares 3 and 4, loads 7 into 5
  // and calls with a count of 2, leaving the result in 3.
  Exp Call(Exp fn) {
    Lex();  // '('
    int f, self;
    if (fn.k == E_FIELD || fn.k == E_FIELDK || fn.k == E_THISK) {
      f = AllocReg();
      self = AllocReg();
      if (fn.k == E_THISK) {
        // a bare name: looked up in 'this', then in the root table, and called on 'this'
        Emit(OP_PREPCALLK, f, 0, 1, fn.key);
      } else {
        // This one instruction is left to fill both f and self; no other instruction here writes
        // self for a method call.
        if (fn.k == E_FIELD) Emit(OP_PREPCALL, f, fn.r, fn.key);
        else Emit(OP_PREPCALLK, f, fn.r, 0, fn.key);
      }
    } else {
      Exp tmp = fn;
      f = AllocReg();
      ToReg(tmp, f);
      if (fn.k == E_TEMP) {
        // fn's register stays owned by fn and is freed with it below
      }
      self = AllocReg();
      // A function that did not come from a field is called on the caller's own `this`.
      Emit(OP_MOVE, self, 0);
    }
    // Starts at 1 because `this` counts as an argument.
    int nargs = 1;
    while (_tok != ')') {
      Exp a = Assignment();
      ToFixedReg(a, self + nargs);
      ++nargs;
      if (_tok == ',') {
        Lex();
        if (_tok == ')') Error("expression expected, found ')'");
      } else if (_tok != ')') {
        Error("expected ')' or ','");
      }
    }
    Lex();
    // Top down, since FreeReg ignores anything but the topmost register. The callee's own
    // registers lie lower and follow.
    for (int r = self + nargs - 1; r >= f; --r) FreeReg(r);
    FreeExp(fn);
    int t = AllocReg();
    Emit(OP_CALL, t, f, nargs);
    return Temp(t);
  }

  // Searches the function's locals, newest first so that inner names hide outer ones, then its
  // listed free variables, then the named constants. Anything else becomes a lookup on `this` at
  // run time. Locals of an enclosing function are not searched, so they must be listed as free
  // variables to be seen.
  Exp ResolveName(const SQObjectPtr& name) {
    Exp e;
    for (int i = (int)_fs->locals.size() - 1; i >= 0; --i) {
      if (_refcounted(_fs->locals[i].name) == _refcounted(name)) {
        e.k = E_LOCAL;
        e.r = _fs->locals[i].reg;
        return e;
      }
    }
    auto& outers = _fs->proto->_outervalnames;
    for (size_t i = 0; i < outers.size(); ++i) {
      if (_refcounted(outers[i]) == _refcounted(name)) {
        e.k = E_OUTER;
        e.key = (int)i;
        return e;
      }
    }
    SQObjectPtr cval;
    if (sqtype(_ss->_consts) == OT_TABLE && _table(_ss->_consts)->Get(name, cval)) {
      if (sqtype(cval) == OT_TABLE) {
        // An enumeration has no value of its own, so its name must be followed by a member. This
        // method therefore consumes tokens, and callers must already have stepped past the name
        // itself.
        Expect('.');
        SQObjectPtr member = ExpectId();
        SQObjectPtr v;
        if (!_table(cval)->Get(member, v))
          Errorf("invalid constant [%s.%s]", _string(name)->_val, _string(member)->_val);
        cval = v;
      }
      Exp c = ConstExp(cval);
      c.isconst = true;
      return c;
    }
    e.k = E_THISK;
    e.key = Lit(name);
    return e;
  }

  // Scalars become immediates, so a named integer reaches the same short instructions as a
  // literal. Other values go into the literal table of the function being compiled.
  Exp ConstExp(const SQObjectPtr& v) {
    Exp e;
    switch (sqtype(v)) {
      case OT_INTEGER: e.k = E_INT; e.i = _integer(v); break;
      case OT_FLOAT: e.k = E_FLT; e.f = _float(v); break;
      case OT_BOOL: e.k = E_BOOL; e.i = _integer(v); break;
      case OT_NULL: e.k = E_NULL; break;
      default: e.k = E_LIT; e.key = Lit(v); break;
    }
    return e;
  }

  Exp Factor() {
    DepthGuard g(this);
    Exp e;
    switch (_tok) {
      case TK_STRING_LITERAL: {
        e.k = E_LIT;
        e.key = Lit(_ss->Str(_lex._svalue.data(), (SQInteger)_lex._svalue.size()));
        Lex();
        return e;
      }
      case TK_INTEGER: e.k = E_INT; e.i = _lex._nvalue; Lex(); return e;
      case TK_FLOAT: e.k = E_FLT; e.f = _lex._fvalue; Lex(); return e;
      case TK_NULL: e.k = E_NULL; Lex(); return e;
      case TK_TRUE: case TK_FALSE: e.k = E_BOOL; e.i = _tok == TK_TRUE; Lex(); return e;
      case TK_IDENTIFIER: {
        SQObjectPtr name = ExpectId();
        return ResolveName(name);
      }
      case TK_CONSTRUCTOR: {
        Lex();
        e.k = E_THISK;
        e.key = Lit(_ss->Str("constructor"));
        return e;
      }
      case TK_DOUBLE_COLON: {
        Lex();
        int t = AllocReg();
        Emit(OP_LOADROOT, t);
        SQObjectPtr name = ExpectId();
        e.k = E_FIELDK;
        e.r = t;
        e.key = Lit(name);
        return e;
      }
      // `this` is treated as the local in register 0, which Assignment refuses to overwrite.
      case TK_THIS: e.k = E_LOCAL; e.r = 0; Lex(); return e;
      case '(': {
        Lex();
        e = Expression();
        Expect(')');
        return e;
      }
      case '[': {
        Lex();
        // The array keeps its register while each item is built above it, appended and released,
        // so a long literal needs no more registers than its largest item. The item count is
        // filled into the first instruction at the end.
        int t = AllocReg();
        int at = Emit(OP_NEWARRAY, t);
        int n = 0;
        while (_tok != ']') {
          Exp v = Assignment();
          int r = ToAnyReg(v);
          Emit(OP_APPEND, t, r);
          FreeExp(v);
          ++n;
          if (_tok == ',') Lex();  // the separator between items is optional
        }
        Lex();
        _fs->proto->_instructions[at].arg = n;
        return Temp(t);
      }
      case '{': {
        Lex();
        int t = AllocReg();
        TableLiteral(t, '}');
        return Temp(t);
      }
      case TK_FUNCTION: {
        Lex();
        return FunctionExp(_ss->Str("unnamed"));
      }
      case TK_CLASS: {
        Lex();
        return ClassExp();
      }
      case TK_DELEGATE: {
        Lex();
        Exp p = LogicalOr();
        int pr = ToAnyReg(p);
        Expect(':');
        Exp t = Assignment();
        int tr = ToAnyReg(t);
        FreeExp(t);
        FreeExp(p);
        int res = AllocReg();
        Emit(OP_DELEGATE, res, pr, tr);
        return Temp(res);
      }
      case TK_VARGC: {
        Lex();
        int t = AllocReg();
        Emit(OP_VARGC, t);
        return Temp(t);
      }
      case TK_VARGV: {
        Lex();
        Expect('[');
        Exp i = Expression();
        // The index stays in a temporary until the value is read, so that a local changed in
        // between cannot alter it. FreeExp releases it together with the pending access.
        int r = ToTempReg(i);
        Expect(']');
        e.k = E_VARGV;
        e.r = r;
        return e;
      }
      case TK_MINUSMINUS: case TK_PLUSPLUS: case '-': case '!': case '~': case TK_TYPEOF:
      case TK_CLONE: case TK_RESUME: case TK_DELETE:
        return Unary();
      case ')': Error("expression expected, found ')'");
      default: Error("expression expected");
    }
  }

  // Table or attribute literal into register `t`. The table is made for as many keys as the
  // literal names, which sets the size of its node array and so the order `foreach` walks it in.
  void TableLiteral(int t, SQInteger terminator) {
    // The final key count is not known yet and is patched in after the terminator. Each entry
    // counts, including one that repeats a key. Computed keys are evaluated before their values.
    const int at = Emit(OP_NEWTABLE, t);
    int nkeys = 0;
    while (_tok != terminator) {
      ++nkeys;
      Exp key, val;
      if (_tok == TK_FUNCTION) {
        Lex();
        SQObjectPtr name = ExpectId();
        key.k = E_LIT;
        key.key = Lit(name);
        int kr = ToNextReg(key);
        val = FunctionExp(name);
        int vr = ToAnyReg(val);
        Emit(OP_NEWSLOT, t, kr, vr);
        FreeExp(val);
        FreeReg(kr);
      } else if (_tok == '[') {
        Lex();
        key = Expression();
        int kr = ToNextReg(key);
        Expect(']');
        Expect('=');
        val = Assignment();
        int vr = ToAnyReg(val);
        Emit(OP_NEWSLOT, t, kr, vr);
        FreeExp(val);
        FreeReg(kr);
      } else {
        SQObjectPtr name;
        if (_tok == TK_CONSTRUCTOR) {
          name = _ss->Str("constructor");
          Lex();
        } else {
          name = ExpectId();
        }
        Expect('=');
        val = Assignment();
        int vr = ToAnyReg(val);
        Emit(OP_NEWSLOTK, t, 0, vr, Lit(name));
        FreeExp(val);
      }
      if (_tok == ',') Lex();
    }
    Lex();
    _fs->proto->_instructions[at].arg = nkeys;
  }

  Exp ClassExp() {
    // SQ_NOREG stands for an absent base or attribute table. Both are released just before the
    // class register is taken, so the class usually replaces its base: with the base in 3 and
    // attributes in 4, the class ends up in 3.
    int base = SQ_NOREG, attrs = SQ_NOREG;
    Exp be, ae;
    if (_tok == TK_EXTENDS) {
      Lex();
      be = Prefixed();
      base = ToNextReg(be);
    }
    if (_tok == TK_ATTR_OPEN) {
      Lex();
      attrs = AllocReg();
      TableLiteral(attrs, TK_ATTR_CLOSE);
      ae = Temp(attrs);
    }
    Expect('{');
    if (attrs != SQ_NOREG) FreeReg(attrs);
    if (base != SQ_NOREG) FreeReg(base);
    int t = AllocReg();
    Emit(OP_CLASS, t, base, attrs);
    while (_tok != '}') {
      int attr = -1;
      if (_tok == TK_ATTR_OPEN) {
        Lex();
        attr = AllocReg();
        TableLiteral(attr, TK_ATTR_CLOSE);
      }
      bool isstatic = false;
      if (_tok == TK_STATIC) {
        isstatic = true;
        Lex();
      }
      Exp key;
      int kr, vr;
      Exp val;
      if (_tok == TK_FUNCTION || _tok == TK_CONSTRUCTOR) {
        SQObjectPtr name;
        if (_tok == TK_FUNCTION) {
          Lex();
          name = ExpectId();
        } else {
          Lex();
          name = _ss->Str("constructor");
        }
        key.k = E_LIT;
        key.key = Lit(name);
        kr = ToNextReg(key);
        val = FunctionExp(name);
        vr = ToAnyReg(val);
      } else if (_tok == '[') {
        Lex();
        key = Expression();
        kr = ToNextReg(key);
        Expect(']');
        Expect('=');
        val = Assignment();
        vr = ToAnyReg(val);
      } else {
        SQObjectPtr name = ExpectId();
        key.k = E_LIT;
        key.key = Lit(name);
        kr = ToNextReg(key);
        Expect('=');
        val = Assignment();
        vr = ToAnyReg(val);
      }
      // The argument packs two things: the attribute register plus one, with 0 for none, and the
      // static flag above it. A static member with attributes in register 5 gives 0x10006.
      // Registers stay below 250, so the two never overlap.
      Emit(OP_CLASSSLOT, t, kr, vr, (attr + 1) | (isstatic ? 0x10000 : 0));
      FreeExp(val);
      FreeReg(kr);
      if (attr >= 0) FreeReg(attr);
      if (_tok == ';' || _tok == ',') Lex();
    }
    Lex();
    return Temp(t);
  }

  // Parses "(params) [: (freevars)] body" after 'function [name]'.
  Exp FunctionExp(const SQObjectPtr& name) {
    // Two functions are open here. Parameters and body belong to the child, while default values
    // and captured variables are computed by the parent, in consecutive registers from `first`.
    // For `function(a, b = 1, c = 2) : (x)` with first at 4, the defaults go to 4 and 5, x goes to
    // 6, and OP_CLOSURE is given 4.
    DepthGuard g(this);
    Expect('(');
    FuncState* parent = _fs;
    int first = parent->freereg;
    FuncState child;
    OpenFunction(child, parent, name);
    std::vector<int> defaults;
    bool hasdefaults = false;
    while (_tok != ')') {
      if (_tok == TK_VARPARAMS) {
        if (hasdefaults) Error("function with default parameters cannot have variable number of parameters");
        child.proto->_varparams = true;
        Lex();
        if (_tok != ')') Error("expected ')'");
        break;
      }
      SQObjectPtr pname = ExpectId();
      DeclareLocal(pname);
      child.proto->_nparams++;
      if (_tok == '=') {
        Lex();
        hasdefaults = true;
        // Switches to the parent so that the default's code, literals and registers land there. It
        // must be switched back before the next parameter is declared.
        _fs = parent;
        int want = first + (int)child.proto->_ndefaultparams;
        Exp d = Assignment();
        ToFixedReg(d, want);
        _fs = &child;
        child.proto->_ndefaultparams++;
      } else if (hasdefaults) {
        // Once one parameter has a default, all later ones need one too, since only their number
        // is recorded.
        Error("expected '='");
      }
      if (_tok == ',') Lex();
      else if (_tok != ')') Error("expected ')' or ','");
    }
    Lex();
    if (_tok == ':') {
      Lex();
      Expect('(');
      while (_tok != ')') {
        SQObjectPtr oname = ExpectId();
        _fs = parent;
        int want = first + (int)child.proto->_ndefaultparams + (int)child.proto->_outervalnames.size();
        // Resolved in the parent's scope and loaded there, so the closure is given the value the
        // variable has when it is created. The position in _outervalnames is the index the body
        // later uses to read it.
        Exp o = ResolveName(oname);
        ToFixedReg(o, want);
        _fs = &child;
        child.proto->_outervalnames.push_back(oname);
        if (_tok == ',') Lex();
        else if (_tok != ')') Error("expected ')' or ','");
      }
      Lex();
    }
    Statement();
    EmitReturnNull();
    CloseFunction(child);
    _fs = parent;
    int idx = (int)parent->proto->_functions.size();
    parent->proto->_functions.push_back(child.protoobj);
    while (parent->freereg > first) FreeReg(parent->freereg - 1);
    // Discards the block of defaults and captured values, but never goes below the parent's
    // locals. OP_CLOSURE still reads that block, as the next instruction emitted.
    parent->freereg = first > NActive() ? first : NActive();
    int t = AllocReg();
    Emit(OP_CLOSURE, t, first, 0, idx);
    return Temp(t);
  }

  // ----------------------------------------------------------------- statements
  void Statement() {
    DepthGuard g(this);
    ++_stmtdepth;
    // A block emits no line mark of its own because the statements inside it do, and a second
    // statement on the same line adds none.
    if (_ss->_debuginfo && _tok != '{' && _lex._currentline != _fs->lastline) {
      _fs->lastline = _lex._currentline;
      Emit(OP_LINE, 0, 0, 0, (int32_t)_lex._currentline);
    }
    switch (_tok) {
      case ';': Lex(); break;
      case TK_IF: IfStatement(); break;
      case TK_WHILE: WhileStatement(); break;
      case TK_DO: DoWhileStatement(); break;
      case TK_FOR: ForStatement(); break;
      case TK_FOREACH: ForEachStatement(); break;
      case TK_SWITCH: SwitchStatement(); break;
      case TK_LOCAL: LocalStatement(); OptionalSemicolon(); break;
      case TK_RETURN: case TK_YIELD: ReturnStatement(); break;
      case TK_BREAK: case TK_CONTINUE: BreakContinue(); break;
      case TK_FUNCTION: FunctionStatement(); break;
      case TK_CLASS: ClassStatement(); break;
      case TK_ENUM: EnumStatement(); break;
      case TK_CONST: ConstStatement(); break;
      case '{': {
        Lex();
        size_t s = BeginScope();
        while (_tok != '}') {
          if (_tok == TK_EOS) Error("expected '}'");
          Statement();
        }
        Lex();
        EndScope(s);
        break;
      }
      case TK_TRY: TryStatement(); break;
      case TK_THROW: {
        Lex();
        Exp e = Expression();
        int r = ToAnyReg(e);
        Emit(OP_THROW, r);
        FreeExp(e);
        OptionalSemicolon();
        break;
      }
      default: {
        // Taken after the line mark, so the two clean-up steps below see only the expression's
        // code. Discard has to run before them because it may still emit a pending read.
        const int start = PC();
        Exp e = Expression();
        Discard(e);
        DropUnusedPostfixCopy(start);
        DropUnusedResultCopy(start, e);
        OptionalSemicolon();
        break;
      }
    }
    // Releases every temporary the statement left behind. A construct that needs a value to
    // survive nested statements must therefore hold it in a declared local, which is why foreach
    // and switch declare hidden ones.
    _fs->freereg = NActive();
    --_stmtdepth;
  }

  // The returned register is already released, so the caller must emit the instruction that tests
  // it before allocating anything.
  int CondReg() {
    Expect('(');
    Exp c = Expression();
    Expect(')');
    int r = ToAnyReg(c);
    FreeExp(c);
    return r;
  }

  // An else-if chain is compiled in a loop, so long chains do not nest in the compiler.
  void IfStatement() {
    std::vector<int> ends;
    for (;;) {
      Lex();  // 'if'
      int c = CondReg();
      int jz = Emit(OP_JZ, c);
      Statement();
      if (_tok != TK_ELSE) {
        PatchHere(jz);
        break;
      }
      // The jump over the else part is emitted first, so that the failed condition, patched on the
      // next line, lands behind it.
      ends.push_back(Emit(OP_JMP));
      PatchHere(jz);
      Lex();  // 'else'
      if (_tok == TK_IF) continue;
      Statement();
      break;
    }
    for (int e : ends) PatchHere(e);
  }

  void BeginLoop(bool isswitch = false) {
    Loop l;
    l.ntraps = _fs->ntraps;
    l.isswitch = isswitch;
    _fs->loops.push_back(l);
  }
  // Breaks land at the current end of the code, so this must be called after the loop's last
  // instruction has been emitted.
  void EndLoop(int continuetarget) {
    Loop l = _fs->loops.back();
    _fs->loops.pop_back();
    for (int b : l.breaks) PatchHere(b);
    for (int c : l.continues) PatchTo(c, continuetarget);
  }

  // Closes a loop whose condition [condpc, jz] runs before its body: a short condition is
  // compiled once more after the body and jumps back while it holds, so a pass through the loop
  // runs no jump back to the top. A condition with a jump leaving it stays single and the loop
  // jumps back to it.
  void EmitLoopBack(int condpc, int jz) {
    const int n = jz - condpc;
    bool copyable = jz >= 0 && n <= 8;
    for (int pc = condpc; copyable && pc < jz; ++pc) {
      const SQInstruction& in = _fs->proto->_instructions[pc];
      if (in.op == OP_JMP || in.op == OP_JZ || in.op == OP_JNZ) {
        const int target = pc + 1 + in.arg;
        // A jump may stay inside the condition or land on its closing JZ, as those of `a && b` do.
        // Such jumps are relative and keep their meaning in the copy.
        copyable = target > condpc && target <= jz;
      } else if (in.op == OP_PUSHTRAP || in.op == OP_POPTRAP || in.op == OP_FOREACH || in.op == OP_POSTFOREACH) {
        copyable = false;
      }
    }
    if (!copyable) {
      PatchTo(Emit(OP_JMP), condpc);
      return;
    }
    // Taken as separate vectors because appending to _instructions may reallocate it while it is
    // being read.
    const std::vector<SQInstruction> cond(_fs->proto->_instructions.begin() + condpc,
                                          _fs->proto->_instructions.begin() + jz + 1);
    const std::vector<SQInteger> lines(_fs->proto->_lines.begin() + condpc, _fs->proto->_lines.begin() + jz + 1);
    const int copy = PC();
    for (int i = 0; i <= n; ++i) {
      _fs->proto->_instructions.push_back(cond[i]);
      _fs->proto->_lines.push_back(lines[i]);
      const uint8_t op = cond[i].op;
      // The offset comes out the same as before; going through PatchTo is what records the new
      // target as the furthest one.
      if (i < n && (op == OP_JMP || op == OP_JZ || op == OP_JNZ)) PatchTo(copy + i, copy + i + 1 + cond[i].arg);
    }
    // The sense of the test is reversed: it jumps to the start of the body while the condition
    // holds and falls out of the loop otherwise. If `i < 10` sits at 10 with its JZ at 11, and the
    // copy starts at 20, the JNZ at 21 goes back to 12.
    _fs->proto->_instructions[copy + n].op = OP_JNZ;
    PatchTo(copy + n, jz + 1);
    // a lone comparison with a constant into a temporary: nothing but the jump reads its result,
    // since the copy is entered only from the instruction before it
    SQInstruction& test = _fs->proto->_instructions[copy];
    // The result register must be a temporary, since the fused form serves only the jump. That JNZ
    // stays in place behind it and still holds the loop's target.
    if (n == 1 && test.op == OP_CMPI && test.a >= NActive()) {
      test.op = OP_CMPIJ;
      // a step of the counter just before the test (the loop's increment) runs the test itself
      SQInstruction& step = _fs->proto->_instructions[copy - 1];
      if (step.op == OP_ADDI && step.a == test.b) step.op = OP_FORSTEP;
    }
  }

  void WhileStatement() {
    Lex();
    int start = PC();
    int c = CondReg();
    int jz = Emit(OP_JZ, c);
    BeginLoop();
    Statement();
    // `continue` goes to the test after the body, or to the jump back if the condition was not
    // copied.
    const int contpc = PC();
    EmitLoopBack(start, jz);
    PatchHere(jz);
    EndLoop(contpc);
  }

  void DoWhileStatement() {
    Lex();
    int start = PC();
    BeginLoop();
    Statement();
    Expect(TK_WHILE);
    // `continue` must still evaluate the condition, so it lands here and not at the top of the
    // body.
    int condpc = PC();
    int c = CondReg();
    PatchTo(Emit(OP_JNZ, c), start);
    EndLoop(condpc);
    if (_tok == ';') Lex();
  }

  void ForStatement() {
    Lex();
    // Opened before the initialiser, so that a `local` declared there lives for the whole loop and
    // ends with it.
    size_t scope = BeginScope();
    Expect('(');
    if (_tok == TK_LOCAL) LocalStatement();
    else if (_tok != ';') {
      Exp e = Expression();
      Discard(e);
    }
    _fs->freereg = NActive();
    Expect(';');
    int condpc = PC();
    int jz = -1;
    if (_tok != ';') {
      Exp c = Expression();
      int r = ToAnyReg(c);
      FreeExp(c);
      jz = Emit(OP_JZ, r);
    }
    Expect(';');
    _fs->freereg = NActive();
    int incstart = PC();
    if (_tok != ')') {
      Exp e = Expression();
      Discard(e);
      // Besides saving a copy on each pass, this leaves a bare ADDI as the last instruction before
      // the repeated test, which EmitLoopBack needs to merge the two into OP_FORSTEP.
      DropUnusedPostfixCopy(incstart);
    }
    _fs->freereg = NActive();
    Expect(')');
    // The step comes before the body in the source but must run after it. Its code is cut out here
    // and appended once the body is compiled. Jumps within it are relative, so they survive the
    // move.
    std::vector<SQInstruction> inc(_fs->proto->_instructions.begin() + incstart, _fs->proto->_instructions.end());
    std::vector<SQInteger> inclines(_fs->proto->_lines.begin() + incstart, _fs->proto->_lines.end());
    _fs->proto->_instructions.resize(incstart);
    _fs->proto->_lines.resize(incstart);
    BeginLoop();
    Statement();
    // `continue` lands on the step, so the counter still advances.
    int contpc = PC();
    for (size_t i = 0; i < inc.size(); ++i) {
      _fs->proto->_instructions.push_back(inc[i]);
      _fs->proto->_lines.push_back(inclines[i]);
    }
    if (jz >= 0) {
      EmitLoopBack(condpc, jz);
      PatchHere(jz);
    } else {
      // Without a condition the loop has no exit of its own; only a break, a return or an error
      // leaves it.
      PatchTo(Emit(OP_JMP), condpc);
    }
    EndLoop(contpc);
    EndScope(scope);
  }

  void ForEachStatement() {
    Lex();
    Expect('(');
    SQObjectPtr first = ExpectId();
    SQObjectPtr keyname, valname;
    if (_tok == ',') {
      Lex();
      keyname = first;
      valname = ExpectId();
    } else {
      valname = first;
      keyname = _ss->Str("@INDEX@");
    }
    Expect(TK_IN);
    size_t scope = BeginScope();
    // Compiled before the loop variables are declared, so the container expression cannot see
    // them.
    Exp c = Expression();
    Expect(')');
    int cr = ToNextReg(c);
    DeclareLocalAt(_ss->Str("@CONTAINER@"), cr);
    // The key, value and iterator must follow the container in this order in consecutive
    // registers, because OP_FOREACH is told only where the container and the key are. With the
    // container in 3 they occupy 4, 5 and 6. The key is declared even when the source names none.
    int kr = DeclareLocal(keyname);
    int vr = DeclareLocal(valname);
    int ir = DeclareLocal(_ss->Str("@ITERATOR@"));
    (void)vr;
    Emit(OP_LOADNULL, kr);
    Emit(OP_LOADNULL, kr + 1);
    Emit(OP_LOADNULL, ir);
    int fpc = Emit(OP_FOREACH, cr, kr);
    int post = Emit(OP_POSTFOREACH, cr);
    BeginLoop();
    Statement();
    PatchTo(Emit(OP_JMP), fpc);
    // Both instructions at the top carry the loop's exit as their target, while `continue` goes
    // back to the OP_FOREACH itself.
    PatchHere(fpc);
    PatchHere(post);
    EndLoop(fpc);
    EndScope(scope);
  }

  void SwitchStatement() {
    Lex();
    size_t scope = BeginScope();
    Expect('(');
    Exp e = Expression();
    Expect(')');
    int sw = ToNextReg(e);
    DeclareLocalAt(_ss->Str("@SWITCH@"), sw);
    Expect('{');
    BeginLoop(true);
    // Tests and bodies alternate in the code, so two jumps are pending at a time: prevtest leaves
    // a failed comparison for the next test, and fall leaves a finished body for the next body.
    // For cases 1 and 2, body 1 ends with a jump past the test for 2, which gives fall-through
    // without a break.
    int prevtest = -1, fall = -1;
    while (_tok == TK_CASE) {
      Lex();
      if (prevtest >= 0) PatchHere(prevtest);
      Exp ce = Expression();
      int cr = ToAnyReg(ce);
      FreeExp(ce);
      int t = AllocReg();
      Emit(OP_EQ, t, sw, cr);
      FreeReg(t);
      prevtest = Emit(OP_JZ, t);
      Expect(':');
      if (fall >= 0) PatchHere(fall);
      size_t s = BeginScope();
      while (_tok != TK_CASE && _tok != TK_DEFAULT && _tok != '}') {
        if (_tok == TK_EOS) Error("expected '}'");
        Statement();
      }
      EndScope(s);
      fall = Emit(OP_JMP);
    }
    if (prevtest >= 0) PatchHere(prevtest);
    // `default` is accepted only after the last case, because the case loop has ended by now.
    if (_tok == TK_DEFAULT) {
      Lex();
      Expect(':');
      if (fall >= 0) PatchHere(fall);
      fall = -1;
      size_t s = BeginScope();
      while (_tok != '}') {
        if (_tok == TK_EOS) Error("expected '}'");
        Statement();
      }
      EndScope(s);
    }
    if (fall >= 0) PatchHere(fall);
    Expect('}');
    EndLoop(PC());
    EndScope(scope);
  }

  void LocalStatement() {
    Lex();
    for (;;) {
      SQObjectPtr name = ExpectId();
      // Each local takes the register right above the previous one. `local a = 1, b = a` loads a
      // into 1 and copies it to 2, and b can already see a because names are declared one at a
      // time.
      int want = NActive();
      _fs->freereg = want;
      if (_tok == '=') {
        Lex();
        Exp e = Assignment();
        ToFixedReg(e, want);
        DeclareLocalAt(name, want);
      } else {
        int r = AllocReg();
        Emit(OP_LOADNULL, r);
        DeclareLocalAt(name, r);
      }
      if (_tok != ',') break;
      Lex();
    }
  }

  void ReturnStatement() {
    bool isyield = _tok == TK_YIELD;
    if (isyield) _fs->proto->_bgenerator = true;
    Lex();
    // A line break ends the statement, so a value written on the line after `return` is not
    // returned.
    if (IsEndOfStatement()) {
      Emit(isyield ? OP_YIELD : OP_RETURN, 0, 0);
    } else {
      Exp e = Expression();
      int r = ToAnyReg(e);
      // A tail call is used only if the call is the last instruction and its result is what is
      // returned. Inside a try the frame must stay, since its catch block may still be needed.
      if (!isyield && _fs->ntraps == 0 && e.k == E_TEMP && PC() > 0) {
        SQInstruction& last = _fs->proto->_instructions.back();
        if (last.op == OP_CALL && last.a == r) last.op = OP_TAILCALL;
      }
      Emit(isyield ? OP_YIELD : OP_RETURN, r, 1);
      FreeExp(e);
    }
    OptionalSemicolon();
  }

  void BreakContinue() {
    bool isbreak = _tok == TK_BREAK;
    int i = (int)_fs->loops.size() - 1;
    // `continue` passes over enclosing switches to the nearest real loop, while `break` stops at a
    // switch.
    if (!isbreak)
      while (i >= 0 && _fs->loops[i].isswitch) --i;
    if (i < 0) Error(isbreak ? "'break' has to be in a loop block" : "'continue' has to be in a loop block");
    Lex();
    Loop& l = _fs->loops[i];
    // Pops just the traps opened since the loop was entered: one for a break inside a try inside
    // the loop. The compile-time count stays as it is, because the code after this statement still
    // lies within the try.
    if (_fs->ntraps > l.ntraps) Emit(OP_POPTRAP, 0, 0, 0, _fs->ntraps - l.ntraps);
    int j = Emit(OP_JMP);
    if (isbreak) l.breaks.push_back(j);
    else l.continues.push_back(j);
    OptionalSemicolon();
  }

  // One step down a dotted declaration name (a::b::c, a.b.c): the first step resolves the first
  // name; each later one makes that name a field of the container so far.
  void DeclarationStep(Exp& obj, const SQObjectPtr& name, bool& first) {
    // For `a::b::c` the first step resolves a, the second makes b a pending field of it, and c is
    // left over as the name of the slot that DeclareSlot creates.
    if (first) {
      obj = ResolveName(name);
      first = false;
      return;
    }
    Exp f;
    f.k = E_FIELDK;
    f.r = ToAnyReg(obj);
    f.key = Lit(name);
    obj = f;
  }

  // Creates the slot `name` of the container with the value the maker compiles.
  template <typename MakeValue>
  void DeclareSlot(Exp& obj, const SQObjectPtr& name, MakeValue makeValue) {
    // The container is loaded before the value is compiled, so it lies below the value's registers
    // and remains valid until the slot is made.
    int objr = ToAnyReg(obj);
    Exp value = makeValue();
    int v = ToAnyReg(value);
    Emit(OP_NEWSLOTK, objr, 0, v, Lit(name));
    FreeExp(value);
    FreeExp(obj);
  }

  void FunctionStatement() {
    Lex();
    SQObjectPtr name = ExpectId();
    Exp obj;
    // Without a dotted path the container is `this`, in register 0.
    obj.k = E_LOCAL;
    obj.r = 0;
    bool first = true;
    while (_tok == TK_DOUBLE_COLON) {
      Lex();
      DeclarationStep(obj, name, first);
      if (_tok == TK_CONSTRUCTOR) {
        Lex();
        name = _ss->Str("constructor");
      } else {
        name = ExpectId();
      }
    }
    DeclareSlot(obj, name, [&] { return FunctionExp(name); });
  }

  void ClassStatement() {
    Lex();
    SQObjectPtr name = ExpectId();
    Exp obj;
    obj.k = E_LOCAL;
    obj.r = 0;
    bool first = true;
    // The class would be stored in `this`, where a local of the same name would hide it, since
    // ResolveName tries locals first.
    if (_tok != '.') {
      for (auto& l : _fs->locals)
        if (_refcounted(l.name) == _refcounted(name))
          Error("cannot create a class in a local with the syntax(class <local>)");
    }
    while (_tok == '.') {
      Lex();
      DeclarationStep(obj, name, first);
      name = ExpectId();
    }
    DeclareSlot(obj, name, [&] { return ClassExp(); });
  }

  SQObjectPtr ExpectScalar() {
    SQObjectPtr v;
    bool neg = false;
    if (_tok == '-') {
      neg = true;
      Lex();
    }
    switch (_tok) {
      case TK_INTEGER: v = SQObjectPtr((SQInteger)(neg ? 0u - (uint32_t)_lex._nvalue : (uint32_t)_lex._nvalue)); break;
      case TK_FLOAT: v = SQObjectPtr(neg ? -_lex._fvalue : _lex._fvalue); break;
      case TK_STRING_LITERAL:
        if (neg) Error("scalar expected : integer,float");
        v = _ss->Str(_lex._svalue.data(), (SQInteger)_lex._svalue.size());
        break;
      default: Error("scalar expected : integer,float or string");
    }
    Lex();
    return v;
  }

  void EnumStatement() {
    Lex();
    SQObjectPtr name = ExpectId();
    Expect('{');
    SQObjectPtr table(OT_TABLE, new SQTable(_ss, 0));
    SQInteger n = 0;
    while (_tok != '}') {
      SQObjectPtr key = ExpectId();
      SQObjectPtr val;
      if (_tok == '=') {
        Lex();
        val = ExpectScalar();
      } else {
        // The counter moves only for members without a value of their own: `{ a, b = 10, c }`
        // gives 0, 10 and 1.
        val = SQObjectPtr(n++);
      }
      _table(table)->NewSlot(key, val);
      if (_tok == ',') Lex();
    }
    Lex();
    SQTable* consts = _table(_ss->_consts);
    SQObjectPtr dummy;
    // Constants share this table, so a constant of the same name is also rejected. The table
    // belongs to the shared state and not to this compiler, so the names stay known to later
    // compilations.
    if (consts->Get(name, dummy)) Error("enumeration already exists");
    consts->NewSlot(name, table);
  }

  void ConstStatement() {
    Lex();
    SQObjectPtr name = ExpectId();
    Expect('=');
    SQObjectPtr v = ExpectScalar();
    // Takes effect during compilation and emits no code. Uses compiled before this point keep
    // their run-time lookup.
    _table(_ss->_consts)->NewSlot(name, v);
    OptionalSemicolon();
  }

  void TryStatement() {
    Lex();
    int trap = Emit(OP_PUSHTRAP);
    // Counts only while the try body is compiled, so that breaks inside it pop the trap and
    // returns inside it are not tail calls. The catch block runs outside the trap.
    _fs->ntraps++;
    Statement();
    _fs->ntraps--;
    Emit(OP_POPTRAP, 0, 0, 0, 1);
    int jend = Emit(OP_JMP);
    PatchHere(trap);
    Expect(TK_CATCH);
    Expect('(');
    size_t scope = BeginScope();
    SQObjectPtr name = ExpectId();
    int r = DeclareLocal(name);
    // The register for the caught value is known only now, after the try body's locals are closed,
    // so it is filled into the earlier instruction.
    _fs->proto->_instructions[trap].a = (uint8_t)r;
    Expect(')');
    Statement();
    EndScope(scope);
    PatchHere(jend);
  }
};

}  // namespace

// Leaves `out` untouched on failure. The message is stored in _lasterror in either case;
// raiseerror only decides whether the handler is called too, and the handler runs first.
bool sq_compile_source(SQVM* v, const char* src, SQInteger len, const char* sourcename,
                       bool raiseerror, SQObjectPtr& out) {
  Compiler c(v, src, len, sourcename);
  std::string err;
  SQInteger line = 0, col = 0;
  if (c.Compile(out, err, line, col)) return true;
  SQSharedState* ss = v->SS();
  if (raiseerror && ss->_compilererrorhandler)
    ss->_compilererrorhandler(v, err.c_str(), sourcename ? sourcename : "unnamed", line, col);
  v->_lasterror = ss->Str(err.c_str());
  return false;
}
