// Compiled closures as byte streams. The stream begins with the tag bytes FA FA (so a loader can
// tell it from source text), then our own tag and version, then the function tree. A stream is
// outside input: the reader checks every count, index, register and jump before anything runs,
// and refuses a corrupt stream with an error instead of building a closure from it.
#include <algorithm>
#include <cstdint>

#include "librariesandsdks/squirrel/sqvm.h"

namespace {

// Multi-byte values go out lowest byte first, so this constant appears in the stream as 5A 56 53
// 51, which spells the text beside it.
const uint32_t kTag = 0x5153565Au;  // "ZVSQ"
// Opcodes are stored by number and fields by position, so reordering SQOpcode or changing what
// Writer::Proto emits alters the meaning of existing streams. The reader accepts this exact
// version and no other.
const uint32_t kVersion = 1;
// Precedes every function in the tree, nested ones included, so a read that has lost its place is
// noticed at the next function.
const uint32_t kProtoTag = 0x544F5250u;  // "PROT"
// Bounds the recursion of Reader::Proto, and with it the native stack a stream can use. The root
// is depth 0, so depth 200 still loads and 201 is refused.
const int kMaxDepth = 200;
const uint32_t kMaxCount = 1u << 24;

// Emits fields in exactly the order Reader::Proto consumes them; a change to one needs the same
// change in the other. Each method returns false once the callback or a literal fails, and callers
// stop there, leaving whatever was already written with the callback.
class Writer {
 public:
  Writer(SQVM* v, SQWRITEFUNC f, SQUserPointer up) : v_(v), f_(f), up_(up) {}
  bool Bytes(const void* p, SQInteger n) {
    if (n == 0) return true;
    // A short write counts as failure and is not retried. The cast is there because the callback
    // takes a non-const pointer.
    if (f_(up_, const_cast<void*>(p), n) != n) return v_->Raise_Error("io error (write function failure)");
    return true;
  }
  bool U32(uint32_t x) {
    // Shifts instead of a memory copy keep the byte order independent of the host: 1 becomes 01 00
    // 00 00.
    unsigned char b[4] = {(unsigned char)x, (unsigned char)(x >> 8), (unsigned char)(x >> 16), (unsigned char)(x >> 24)};
    return Bytes(b, 4);
  }
  bool Str(const SQObject& s) {
    // Anything that is not a string is written as this reserved length with no bytes after it,
    // which keeps a missing name distinct from an empty string, whose length is 0.
    if (sqtype(s) != OT_STRING) return U32(0xFFFFFFFFu);
    return U32((uint32_t)_string(s)->_len) && Bytes(_string(s)->_val, _string(s)->_len);
  }
  bool Proto(SQFunctionProto* p) {
    if (!U32(kProtoTag) || !Str(p->_name) || !Str(p->_sourcename)) return false;
    if (!U32((uint32_t)p->_nparams) || !U32((uint32_t)p->_ndefaultparams) || !U32((uint32_t)p->_stacksize) ||
        !U32((p->_varparams ? 1u : 0u) | (p->_bgenerator ? 2u : 0u)))
      return false;
    if (!U32((uint32_t)p->_literals.size())) return false;
    for (auto& l : p->_literals) {
      uint32_t bits;
      // Each literal is a type number followed by its payload: 0 null, 1 integer, 2 float, 3 bool,
      // 4 string. The switch in Reader::Proto uses the same numbers.
      switch (sqtype(l)) {
        case OT_NULL: if (!U32(0)) return false; break;
        case OT_INTEGER: if (!U32(1) || !U32((uint32_t)_integer(l))) return false; break;
        case OT_FLOAT:
          // The float travels as its raw bits, so it comes back exactly, with no rounding through
          // text.
          memcpy(&bits, &_float(l), 4);
          if (!U32(2) || !U32(bits)) return false;
          break;
        case OT_BOOL: if (!U32(3) || !U32((uint32_t)_integer(l))) return false; break;
        case OT_STRING: if (!U32(4) || !Str(l)) return false; break;
        default: return v_->Raise_Error("cannot serialize a %s", sq_typename(l));
      }
    }
    if (!U32((uint32_t)p->_outervalnames.size())) return false;
    for (auto& o : p->_outervalnames)
      if (!Str(o)) return false;
    if (!U32((uint32_t)p->_localvarinfos.size())) return false;
    for (auto& l : p->_localvarinfos)
      if (!Str(l.name) || !U32((uint32_t)l.reg) || !U32((uint32_t)l.startpc) || !U32((uint32_t)l.endpc)) return false;
    if (!U32((uint32_t)p->_instructions.size())) return false;
    for (size_t i = 0; i < p->_instructions.size(); ++i) {
      const SQInstruction& in = p->_instructions[i];
      // An instruction takes 12 bytes: four single-byte fields, then arg and the source line.
      // _lines runs parallel to _instructions and needs an entry for each of them.
      unsigned char b[4] = {in.op, in.a, in.b, in.c};
      if (!Bytes(b, 4) || !U32((uint32_t)in.arg) || !U32((uint32_t)p->_lines[i])) return false;
    }
    if (!U32((uint32_t)p->_functions.size())) return false;
    // Nested functions come last, each written whole before the next, so the tree is stored depth
    // first.
    for (auto& f : p->_functions)
      if (!Proto(_funcproto(f))) return false;
    return true;
  }

 private:
  SQVM* v_;
  SQWRITEFUNC f_;
  SQUserPointer up_;
};

// Mirror of Writer. Each method returns false with an error already raised on the VM, so callers
// just pass the false on.
class Reader {
 public:
  Reader(SQVM* v, SQREADFUNC f, SQUserPointer up) : v_(v), f_(f), up_(up) {}
  bool Bytes(void* p, SQInteger n) {
    if (n == 0) return true;
    if (f_(up_, p, n) != n)
      return v_->Raise_Error("io error, read function failure, the origin stream could be corrupted/trucated");
    return true;
  }
  bool U32(uint32_t& x) {
    unsigned char b[4];
    if (!Bytes(b, 4)) return false;
    // The top byte is cast before shifting because it would otherwise promote to a signed int, and
    // a value of 0x80 or more would shift into the sign bit.
    x = b[0] | (b[1] << 8) | (b[2] << 16) | ((uint32_t)b[3] << 24);
    return true;
  }
  // Limits a count before any loop trusts it. If U32 fails, its own error stands and Corrupt is
  // not called.
  bool Count(uint32_t& n) { return U32(n) && (n <= kMaxCount || Corrupt()); }
  bool Corrupt() { return v_->Raise_Error("invalid or corrupted closure stream"); }
  bool Str(SQObjectPtr& out, bool allownull) {
    uint32_t n;
    if (!U32(n)) return false;
    // Must be tested before the length limit, which this marker would exceed. Only callers passing
    // allownull accept it: the function and source names.
    if (n == 0xFFFFFFFFu) {
      out.Null();
      return allownull || Corrupt();
    }
    if (n > kMaxCount) return Corrupt();
    // read in pieces, so that a corrupt length costs no more memory than the stream delivers
    std::string s;
    for (uint32_t got = 0; got < n;) {
      // A length of 150000 is read as 65536, 65536 and 18928 bytes. A length of 0 skips the loop
      // and gives an empty string.
      const uint32_t piece = std::min<uint32_t>(n - got, 1u << 16);
      s.resize(got + piece);
      if (!Bytes(&s[got], piece)) return false;
      got += piece;
    }
    out = v_->SS()->Str(s.data(), (SQInteger)n);
    return true;
  }
  bool Proto(SQObjectPtr& out, int depth);

 private:
  SQVM* v_;
  SQREADFUNC f_;
  SQUserPointer up_;
};

// Checks that every instruction only names registers of its frame, literals and functions that
// exist, and jump targets inside the code, and that execution cannot run past the last one.
bool Verify(const SQFunctionProto* p) {
  const SQInteger ss = p->_stacksize;
  const SQInteger n = (SQInteger)p->_instructions.size();
  const SQInteger nlit = (SQInteger)p->_literals.size();
  // The register fields are 8 bits wide, but sums such as in.a + 1 are computed as int, so 255 + 1
  // arrives here as 256 and is refused instead of wrapping to 0.
  auto R = [&](SQInteger r) { return r >= 0 && r < ss; };
  auto L = [&](SQInteger l) { return l >= 0 && l < nlit; };
  if (n == 0) return false;
  uint8_t last = p->_instructions[n - 1].op;
  // Only these three never continue to the following instruction. A conditional jump or a tail
  // call in last place is refused.
  if (last != OP_RETURN && last != OP_JMP && last != OP_THROW) return false;
  for (SQInteger pc = 0; pc < n; ++pc) {
    const SQInstruction& in = p->_instructions[pc];
    // in 64 bits: a corrupt offset near the 32-bit limits must not overflow
    const int64_t target = (int64_t)pc + 1 + (int64_t)in.arg;
    // Offsets count from the next instruction: at pc 4, arg -3 leads to 2 and arg 0 to 5. A target
    // equal to n is past the end and refused.
    bool jumpok = target >= 0 && target < (int64_t)n;
    bool ok = true;
    switch (in.op) {
      case OP_LOADNULL: case OP_LOADBOOL: case OP_LOADINT: case OP_LOADFLOAT: case OP_LOADROOT:
      case OP_LOADFREEVAR: case OP_VARGC: case OP_NEWARRAY: case OP_THROW:
        ok = R(in.a);
        break;
      // the key count of a literal: every key takes an instruction of its own
      case OP_NEWTABLE: ok = R(in.a) && in.arg >= 0 && in.arg <= n; break;
      case OP_LOAD: ok = R(in.a) && L(in.arg); break;
      case OP_MOVE: case OP_GETVARGV: case OP_ADDI: case OP_MULI: case OP_NEG: case OP_NOT: case OP_BNOT: case OP_TYPEOF:
      case OP_CLONE: case OP_GETPARENT: case OP_APPEND: case OP_RESUME:
        ok = R(in.a) && R(in.b);
        break;
      // The range test relies on OP_EQ to OP_GE being consecutive in SQOpcode.
      case OP_CMPI: ok = R(in.a) && R(in.b) && in.c >= OP_EQ && in.c <= OP_GE; break;
      // the jump it decides must follow, on the same register
      case OP_CMPIJ:
        // pc + 1 < n has to come before the two lookups of the next instruction, which would
        // otherwise index past the end.
        ok = R(in.a) && R(in.b) && in.c >= OP_EQ && in.c <= OP_GE && pc + 1 < n &&
             p->_instructions[pc + 1].op == OP_JNZ && p->_instructions[pc + 1].a == in.a;
        break;
      // the test it runs must follow, on the register it writes
      case OP_FORSTEP:
        // Only the link to the next instruction is tested here; that OP_CMPIJ gets its own turn in
        // this loop, which confirms the OP_JNZ after it.
        ok = R(in.a) && R(in.b) && pc + 1 < n && p->_instructions[pc + 1].op == OP_CMPIJ &&
             p->_instructions[pc + 1].b == in.a;
        break;
      case OP_PREPCALL: ok = R(in.a) && R(in.a + 1) && R(in.b) && R(in.c); break;
      case OP_PREPCALLK: ok = R(in.a) && R(in.a + 1) && R(in.b) && L(in.arg); break;
      case OP_GETK: ok = R(in.a) && R(in.b) && L(in.arg); break;
      // b is a flag here, not a register, so it is left unchecked; the same goes for c in
      // OP_PREPCALLK and OP_GETK.
      case OP_SETK: case OP_NEWSLOTK: ok = R(in.a) && R(in.c) && L(in.arg); break;
      case OP_GET: case OP_SET: case OP_NEWSLOT: case OP_DELETE: case OP_ADD: case OP_SUB: case OP_MUL:
      case OP_DIV: case OP_MOD: case OP_BAND: case OP_BOR: case OP_BXOR: case OP_SHL: case OP_SHR:
      case OP_USHR: case OP_EQ: case OP_NE: case OP_LT: case OP_LE: case OP_GT: case OP_GE: case OP_IN:
      case OP_INSTANCEOF: case OP_DELEGATE:
        ok = R(in.a) && R(in.b) && R(in.c);
        break;
      case OP_CLASSSLOT: {
        // The low 16 bits hold the register plus one, so 0 means no attributes. For example,
        // 0x10003 is a static member with its attributes in register 2. Bits above 16 must be
        // clear.
        SQInteger ar = (in.arg & 0xFFFF) - 1;
        ok = R(in.a) && R(in.b) && R(in.c) && (in.arg & ~0x1FFFF) == 0 && (ar < 0 || R(ar));
        break;
      }
      case OP_JMP: ok = jumpok; break;
      case OP_JZ: case OP_JNZ: case OP_PUSHTRAP: case OP_POSTFOREACH: ok = R(in.a) && jumpok; break;
      case OP_FOREACH: ok = R(in.a) && R(in.b) && R(in.b + 2) && jumpok; break;
      case OP_CALL: case OP_TAILCALL:
        // The callee sits in b and its arguments in b+1 to b+c, so checking both ends covers the
        // range. c is at least 1 because 'this' is counted.
        ok = (in.a == SQ_NOREG || R(in.a)) && in.c >= 1 && R(in.b) && R(in.b + in.c);
        break;
      case OP_RETURN: case OP_YIELD: ok = in.b == 0 || R(in.a); break;
      case OP_CLOSURE: {
        if (in.arg < 0 || in.arg >= (SQInteger)p->_functions.size() || !R(in.a)) {
          ok = false;
          break;
        }
        const SQFunctionProto* f = _funcproto(p->_functions[in.arg]);
        // The closure takes its values from consecutive registers starting at b. With two outer
        // values, one default and b = 5, registers 5, 6 and 7 must exist. With none, b is ignored.
        SQInteger nfree = f->_ndefaultparams + (SQInteger)f->_outervalnames.size();
        ok = nfree == 0 || (R(in.b) && R(in.b + nfree - 1));
        break;
      }
      case OP_CLASS: ok = R(in.a) && (in.b == SQ_NOREG || R(in.b)) && (in.c == SQ_NOREG || R(in.c)); break;
      case OP_POPTRAP: ok = in.arg >= 0; break;
      case OP_LINE: break;
      // An opcode without a case is refused, so a new instruction needs its rule here before
      // streams containing it can load.
      default: ok = false; break;
    }
    if (!ok) return false;
  }
  return true;
}

// Rebuilds one function and, by recursion, those nested in it. Each is verified by its own call,
// so a parent's Verify sees only children that have passed.
bool Reader::Proto(SQObjectPtr& out, int depth) {
  if (depth > kMaxDepth) return Corrupt();
  uint32_t tag, np, nd, ss, flags, n;
  if (!U32(tag)) return false;
  if (tag != kProtoTag) return Corrupt();
  SQFunctionProto* p = new SQFunctionProto(v_->SS());
  // Handing the object to out at once means the many early returns below need no cleanup. After a
  // failure out may hold a half-filled function, so callers must not use it.
  out = SQObjectPtr(OT_FUNCPROTO, p);
  if (!Str(p->_name, true) || !Str(p->_sourcename, true)) return false;
  if (!U32(np) || !U32(nd) || !U32(ss) || !U32(flags)) return false;
  // At least one parameter is required since slot 0 is 'this', and nd < np keeps 'this' from
  // having a default. The limit of 255 makes 254 the highest register, leaving 255 free to serve
  // as SQ_NOREG.
  if (ss < 1 || ss > 255 || np < 1 || np > ss || nd >= np || flags > 3) return Corrupt();
  p->_nparams = (SQInteger)np;
  p->_ndefaultparams = (SQInteger)nd;
  p->_stacksize = (SQInteger)ss;
  p->_varparams = (flags & 1) != 0;
  p->_bgenerator = (flags & 2) != 0;
  if (!Count(n)) return false;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t type, x;
    SQObjectPtr lit;
    if (!U32(type)) return false;
    switch (type) {
      // A null has no payload; lit stays as it was constructed.
      case 0: break;
      case 1: if (!U32(x)) return false; lit = SQObjectPtr((SQInteger)x); break;
      case 2: {
        if (!U32(x)) return false;
        SQFloat f;
        memcpy(&f, &x, 4);
        lit = SQObjectPtr(f);
        break;
      }
      case 3: if (!U32(x)) return false; lit = SQObjectPtr(x != 0); break;
      case 4: if (!Str(lit, false)) return false; break;
      default: return Corrupt();
    }
    p->_literals.push_back(lit);
  }
  if (!Count(n)) return false;
  for (uint32_t i = 0; i < n; ++i) {
    SQObjectPtr s;
    if (!Str(s, false)) return false;
    p->_outervalnames.push_back(s);
  }
  if (!Count(n)) return false;
  for (uint32_t i = 0; i < n; ++i) {
    SQLocalVarInfo l;
    uint32_t reg, s, e;
    if (!Str(l.name, false) || !U32(reg) || !U32(s) || !U32(e)) return false;
    if (reg >= ss) return Corrupt();
    l.reg = (SQInteger)reg;
    l.startpc = (SQInteger)s;
    l.endpc = (SQInteger)e;
    p->_localvarinfos.push_back(l);
  }
  if (!Count(n)) return false;
  for (uint32_t i = 0; i < n; ++i) {
    unsigned char b[4];
    uint32_t arg, line;
    if (!Bytes(b, 4) || !U32(arg) || !U32(line)) return false;
    if (b[0] >= OP_COUNT_) return Corrupt();
    p->_instructions.push_back({b[0], b[1], b[2], b[3], (int32_t)arg});
    p->_lines.push_back((SQInteger)line);
  }
  if (!Count(n)) return false;
  for (uint32_t i = 0; i < n; ++i) {
    SQObjectPtr f;
    if (!Proto(f, depth + 1)) return false;
    p->_functions.push_back(f);
  }
  // Has to wait until literals, instructions and nested functions are all loaded, because it
  // checks operands against all three.
  if (!Verify(p)) return Corrupt();
  return true;
}

}  // namespace

// Writes the closure on top of the stack and leaves it there. Only its function is stored:
// captured outer values and default values are not, just their names and count. If a literal
// cannot be serialized, the callback has already received part of the stream.
SQRESULT sq_writeclosure(HSQUIRRELVM v, SQWRITEFUNC writef, SQUserPointer up) {
  if (sq_gettop(v) < 1) return sq_throwerror(v, "not enough params in the stack");
  SQObjectPtr o = v->StackAt(-1);
  if (sqtype(o) != OT_CLOSURE) return sq_throwerror(v, "the object is not a closure");
  Writer w(v, writef, up);
  const unsigned char head[2] = {0xFA, 0xFA};
  if (!w.Bytes(head, 2) || !w.U32(kTag) || !w.U32(kVersion) || !w.Proto(_closure(o)->Proto())) return SQ_ERROR;
  return SQ_OK;
}

SQRESULT sq_readclosure(HSQUIRRELVM v, SQREADFUNC readf, SQUserPointer up) {
  Reader r(v, readf, up);
  unsigned char head[2];
  uint32_t tag, version;
  if (!r.Bytes(head, 2) || !r.U32(tag) || !r.U32(version)) return SQ_ERROR;
  // The header is judged before any of the function tree is read. Corrupt is called just to raise
  // the error, as its bool does not fit this return type.
  if (head[0] != 0xFA || head[1] != 0xFA || tag != kTag || version != kVersion) {
    r.Corrupt();
    return SQ_ERROR;
  }
  SQObjectPtr proto;
  if (!r.Proto(proto, 0)) return SQ_ERROR;
  // The push comes after the whole tree has been accepted, so a failed read adds no closure to the
  // stack. Reading stops at the end of the tree, and whatever follows in the stream is left for
  // the caller.
  v->Push(SQObjectPtr(OT_CLOSURE, new SQClosure(v->SS(), _funcproto(proto))));
  return SQ_OK;
}
