// Default error handlers and the call-stack dump, written through the VM's print function.
#include "librariesandsdks/squirrel/sqstdaux.h"

namespace {

// Turns compile and runtime errors into text on the VM's print function. sqstd_seterrorhandlers
// installs both handlers; the runtime one prints the message and then calls sqstd_printcallstack,
// which lists the frames and passes their locals one by one to PrintLocal. With no print function
// set, nothing is written.
const SQInteger kLocalLevels = 10;  // frames whose locals are dumped

// Expects the value on top of the stack and leaves it there; the caller pops it.
void PrintLocal(HSQUIRRELVM v, SQPRINTFUNCTION pf, const SQChar* name) {
  switch (sq_gettype(v, -1)) {
    case OT_NULL: pf(v, "[%s] NULL\n", name); break;
    case OT_INTEGER: {
      SQInteger i;
      sq_getinteger(v, -1, &i);
      // The print function is variadic, so the argument type must match %d whatever the width of
      // SQInteger.
      pf(v, "[%s] %d\n", name, (int)i);
      break;
    }
    case OT_FLOAT: {
      SQFloat f;
      sq_getfloat(v, -1, &f);
      pf(v, "[%s] %.14g\n", name, (double)f);
      break;
    }
    case OT_USERPOINTER: pf(v, "[%s] USERPOINTER\n", name); break;
    case OT_STRING: {
      const SQChar* s;
      sq_getstring(v, -1, &s);
      pf(v, "[%s] \"%s\"\n", name, s);
      break;
    }
    case OT_TABLE: pf(v, "[%s] TABLE\n", name); break;
    case OT_ARRAY: pf(v, "[%s] ARRAY\n", name); break;
    case OT_CLOSURE: pf(v, "[%s] CLOSURE\n", name); break;
    case OT_NATIVECLOSURE: pf(v, "[%s] NATIVECLOSURE\n", name); break;
    case OT_GENERATOR: pf(v, "[%s] GENERATOR\n", name); break;
    case OT_USERDATA: pf(v, "[%s] USERDATA\n", name); break;
    case OT_THREAD: pf(v, "[%s] THREAD\n", name); break;
    case OT_CLASS: pf(v, "[%s] CLASS\n", name); break;
    case OT_INSTANCE: pf(v, "[%s] INSTANCE\n", name); break;
    case OT_WEAKREF: pf(v, "[%s] WEAKREF\n", name); break;
    case OT_BOOL: {
      SQBool b;
      sq_getbool(v, -1, &b);
      pf(v, "[%s] %s\n", name, b ? "true" : "false");
      break;
    }
    default: pf(v, "[%s] UNKNOWN\n", name); break;
  }
}

SQInteger RuntimeErrorHandler(HSQUIRRELVM v) {
  SQPRINTFUNCTION pf = sq_getprintfunc(v);
  if (!pf) return 0;
  const SQChar* err = nullptr;
  // Slot 1 holds 'this' and slot 2 the thrown value. Scripts can throw things other than strings,
  // and those are reported as unknown.
  if (sq_gettop(v) >= 2 && SQ_SUCCEEDED(sq_getstring(v, 2, &err))) pf(v, "\nAN ERROR HAS OCCURED [%s]\n", err);
  else pf(v, "\nAN ERROR HAS OCCURED [unknown]\n");
  sqstd_printcallstack(v);
  return 0;
}

void CompilerErrorHandler(HSQUIRRELVM v, const SQChar* desc, const SQChar* source, SQInteger line, SQInteger column) {
  if (SQPRINTFUNCTION pf = sq_getprintfunc(v))
    pf(v, "%s line = (%d) column = (%d) : error %s\n", source, (int)line, (int)column, desc);
}

}  // namespace

extern "C" {

// Frames from the caller of the current native function outwards, then the locals of the
// innermost frames.
void sqstd_printcallstack(HSQUIRRELVM v) {
  SQPRINTFUNCTION pf = sq_getprintfunc(v);
  if (!pf) return;
  pf(v, "\nCALLSTACK\n");
  SQStackInfos si;
  // Ends at the first level for which the VM has no frame. Level 0 is the running native function
  // itself, here the error handler.
  for (SQInteger level = 1; SQ_SUCCEEDED(sq_stackinfos(v, level, &si)); ++level) {
    pf(v, "*FUNCTION [%s()] %s line [%d]\n", si.funcname ? si.funcname : "unknown",
       si.source ? si.source : "unknown", (int)si.line);
  }
  pf(v, "\nLOCALS\n");
  for (SQInteger level = 0; level < kLocalLevels; ++level) {
    for (SQUnsignedInteger seq = 0;; ++seq) {
      const SQChar* name = sq_getlocal(v, (SQUnsignedInteger)level, seq);
      // No name means this level has no further locals, or does not exist; the loop then tries the
      // next level.
      if (!name) break;
      PrintLocal(v, pf, name);
      // sq_getlocal pushed the value along with returning its name, so without this pop the stack
      // would grow by one per local.
      sq_pop(v, 1);
    }
  }
}

void sqstd_seterrorhandlers(HSQUIRRELVM v) {
  sq_setcompilererrorhandler(v, CompilerErrorHandler);
  sq_newclosure(v, RuntimeErrorHandler, 0);
  // Takes the closure just pushed from the top of the stack.
  sq_seterrorhandler(v);
}

}  // extern "C"
