// Command-line interpreter: runs a script file with the standard libraries registered. The script
// receives the remaining command-line arguments through vargv.
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "librariesandsdks/squirrel/squirrel.h"

#include "librariesandsdks/squirrel/sqstdblob.h"
#include "librariesandsdks/squirrel/sqstdio.h"
#include "librariesandsdks/squirrel/sqstdmath.h"
#include "librariesandsdks/squirrel/sqstdstring.h"
#include "librariesandsdks/squirrel/sqstdsystem.h"

namespace {

void PrintFunc(HSQUIRRELVM, const SQChar* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vfprintf(stdout, fmt, ap);
  va_end(ap);
}

void CompileError(HSQUIRRELVM, const SQChar* desc, const SQChar* source, SQInteger line, SQInteger column) {
  fprintf(stderr, "%s line = (%d) column = (%d) : error %s\n", source, (int)line, (int)column, desc);
}

SQInteger RuntimeError(HSQUIRRELVM v) {
  const SQChar* msg = "unknown";
  if (sq_gettop(v) >= 1) {
    if (SQ_FAILED(sq_getstring(v, 2, &msg))) {
      sq_tostring(v, 2);
      sq_getstring(v, -1, &msg);
    }
  }
  fprintf(stderr, "\nAN ERROR HAS OCCURED [%s]\n\nCALLSTACK\n", msg);
  SQStackInfos si;
  for (SQInteger level = 1; SQ_SUCCEEDED(sq_stackinfos(v, level, &si)); ++level)
    fprintf(stderr, "*FUNCTION [%s()] %s line [%d]\n", si.funcname ? si.funcname : "unknown",
            si.source ? si.source : "unknown", (int)si.line);
  return 0;
}

}  // namespace

// Errors go to stderr through handlers of our own (the library's handlers print through the print
// function, which is stdout here).
int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: sq FILE.nut [args]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    fprintf(stderr, "sq: cannot open %s\n", argv[1]);
    return 2;
  }
  std::stringstream buf;
  buf << in.rdbuf();
  std::string src = buf.str();

  HSQUIRRELVM v = sq_open(1024);
  sq_setprintfunc(v, PrintFunc);
  sq_setcompilererrorhandler(v, CompileError);
  sq_newclosure(v, RuntimeError, 0);
  sq_seterrorhandler(v);
  sq_pushroottable(v);
  sqstd_register_bloblib(v);
  sqstd_register_iolib(v);
  sqstd_register_systemlib(v);
  sqstd_register_mathlib(v);
  sqstd_register_stringlib(v);
  sq_pop(v, 1);


  int status = 0;
  if (SQ_FAILED(sq_compilebuffer(v, src.data(), (SQInteger)src.size(), argv[1], SQTrue))) {
    status = 1;
  } else {
    sq_pushroottable(v);
    for (int i = 2; i < argc; ++i) sq_pushstring(v, argv[i], -1);
    if (SQ_FAILED(sq_call(v, argc - 1, SQFalse, SQTrue))) status = 1;
    sq_pop(v, 1);
  }
  fflush(stdout);
  sq_close(v);
  return status;
}
