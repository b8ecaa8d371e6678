// Instruction set of the register machine. Registers are slots of the current frame: 0 is 'this',
// then the parameters, then locals and temporaries.
#pragma once

enum SQOpcode : uint8_t {
  OP_LOADNULL,    // a = null
  OP_LOADBOOL,    // a = (b != 0)
  OP_LOADINT,     // a = arg
  OP_LOADFLOAT,   // a = float bits of arg
  OP_LOAD,        // a = literal[arg]
  OP_MOVE,        // a = b
  OP_PREPCALL,    // a = b[c], a+1 = 'this' for calling it (see below)
  OP_PREPCALLK,   // a = b[literal arg], a+1 = 'this' for calling it; c != 0: fall back to the root table
  OP_LOADROOT,    // a = root table
  OP_LOADFREEVAR, // a = outer value arg
  OP_VARGC,       // a = number of extra arguments
  OP_GETVARGV,    // a = vargv[b]
  OP_GET,         // a = b[c]
  OP_GETK,        // a = b[literal arg]; c != 0: fall back to the root table
  OP_SET,         // a[b] = c
  OP_SETK,        // a[literal arg] = c; b != 0: fall back to the root table
  OP_NEWSLOT,     // a[b] <- c
  OP_NEWSLOTK,    // a[literal arg] <- c
  OP_CLASSSLOT,   // class a: member b = c; arg & 0xFFFF = attributes reg + 1, bit 16 static
  OP_DELETE,      // a = delete b[c]
  OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_MOD,        // a = b op c
  OP_BAND, OP_BOR, OP_BXOR, OP_SHL, OP_SHR, OP_USHR,
  OP_EQ, OP_NE, OP_LT, OP_LE, OP_GT, OP_GE,
  OP_ADDI,        // a = b + arg (integer constant)
  OP_CMPI,        // a = b <op> arg (integer constant); c is the comparison opcode (OP_EQ..OP_GE)
  OP_NEG, OP_NOT, OP_BNOT, OP_TYPEOF, OP_CLONE,   // a = op b
  OP_GETPARENT,   // a = b.parent
  OP_IN,          // a = b in c
  OP_INSTANCEOF,  // a = b instanceof c
  OP_DELEGATE,    // a = delegate b : c
  OP_JMP,         // pc += arg
  OP_JZ,          // if !a: pc += arg
  OP_JNZ,         // if a: pc += arg
  OP_CALL,        // a = call b(this=b+1, c args incl. this); a == 255: discard
  OP_TAILCALL,
  OP_RETURN,      // return a (b == 0: null)
  OP_YIELD,       // yield a (b == 0: null)
  OP_NEWTABLE,    // a = {}
  OP_NEWARRAY,    // a = [] with capacity arg
  OP_APPEND,      // a.append(b)
  OP_CLOSURE,     // a = closure of function arg; free variables then default values from b
  OP_CLASS,       // a = class extends b (255: none), attributes c (255: none)
  OP_FOREACH,     // iterate a; key b, value b+1, state b+2; exhausted: pc += arg
  OP_POSTFOREACH, // generator a died: pc += arg
  OP_PUSHTRAP,    // catch into a at pc + arg
  OP_POPTRAP,     // pop arg traps
  OP_THROW,       // throw a
  OP_RESUME,      // a = resume b
  OP_LINE,        // debug line event for line arg (emitted only with debug info enabled)
  OP_CMPIJ,       // b <op> arg as OP_CMPI decides the OP_JNZ on a that follows, a is not written:
                  // the test at a loop's bottom, whose result nothing else reads
  OP_FORSTEP,     // a = b + arg as OP_ADDI, then the OP_CMPIJ on a that follows runs at once: a
                  // loop's step and its bottom test in one turn of the interpreter
  OP_MULI,        // a = b * arg (integer constant)
  OP_COUNT_
};

#define SQ_NOREG 255
