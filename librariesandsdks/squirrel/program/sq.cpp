// Command-line interpreter: runs a script file with the standard libraries registered. The script
// receives the remaining command-line arguments through vargv.
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "librariesandsdks/squirrel/squirrel.h"

#include "librariesandsdks/squirrel/sqstdaux.h"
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

}  // namespace

// Errors are reported by the standard handlers through the print function, so they reach standard
// output in order with what the script printed; the exit status still tells of the failure.
int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: sq FILE.nut [args]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    printf("Error [cannot open the file]\n");
    return 1;
  }
  std::stringstream buf;
  buf << in.rdbuf();
  std::string src = buf.str();

  HSQUIRRELVM v = sq_open(1024);
  sq_setprintfunc(v, PrintFunc);
  sqstd_seterrorhandlers(v);
  sq_pushroottable(v);
  sqstd_register_bloblib(v);
  sqstd_register_iolib(v);
  sqstd_register_systemlib(v);
  sqstd_register_mathlib(v);
  sqstd_register_stringlib(v);
  sq_pop(v, 1);


  bool ok = SQ_SUCCEEDED(sq_compilebuffer(v, src.data(), (SQInteger)src.size(), argv[1], SQTrue));
  if (ok) {
    sq_pushroottable(v);
    for (int i = 2; i < argc; ++i) sq_pushstring(v, argv[i], -1);
    ok = SQ_SUCCEEDED(sq_call(v, argc - 1, SQFalse, SQTrue));
    sq_pop(v, 1);
  }
  // After the handlers' report (the compiler's line, or the call stack and locals) the error
  // itself closes the output.
  if (!ok) {
    const SQChar* err = nullptr;
    sq_getlasterror(v);
    if (SQ_SUCCEEDED(sq_getstring(v, -1, &err))) printf("Error [%s]\n", err);
    sq_pop(v, 1);
  }
  fflush(stdout);
  sq_close(v);
  return ok ? 0 : 1;
}
