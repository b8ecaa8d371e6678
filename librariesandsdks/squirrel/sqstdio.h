// Input/output library: the file class over streams opened through replaceable file hooks, script
// loading (source or compiled closures) and closure serialisation to files.
#pragma once

#include "librariesandsdks/squirrel/squirrel.h"

extern "C" {

typedef void* SQFILE;

#define SQ_SEEK_CUR 0
#define SQ_SEEK_END 1
#define SQ_SEEK_SET 2

// Where file functions send their work. The default set is the C runtime on the disk; a host
// installs its own (for example to read from archives) with sqstd_setfilehooks. A file object keeps
// the set it was opened with.
typedef struct tagSQFileHooks {
  SQFILE (*open)(const SQChar* filename, const SQChar* mode);  // nullptr when it cannot open
  SQInteger (*read)(void* buffer, SQInteger size, SQFILE file);  // bytes read
  SQInteger (*write)(const void* buffer, SQInteger size, SQFILE file);  // bytes written
  SQInteger (*seek)(SQFILE file, SQInteger offset, SQInteger origin);  // 0 on success
  SQInteger (*tell)(SQFILE file);
  SQInteger (*flush)(SQFILE file);  // 0 on success
  SQInteger (*close)(SQFILE file);
  SQInteger (*eof)(SQFILE file);  // non-zero at the end
} SQFileHooks;

const SQFileHooks* sqstd_crtfilehooks(void);
// Installs `hooks` (nullptr restores the C runtime). The table must outlive its use.
void sqstd_setfilehooks(const SQFileHooks* hooks);
const SQFileHooks* sqstd_getfilehooks(void);

// The file functions through the current hooks.
SQFILE sqstd_fopen(const SQChar* filename, const SQChar* mode);
SQInteger sqstd_fread(SQUserPointer buffer, SQInteger size, SQInteger count, SQFILE file);
SQInteger sqstd_fwrite(const SQUserPointer buffer, SQInteger size, SQInteger count, SQFILE file);
SQInteger sqstd_fseek(SQFILE file, SQInteger offset, SQInteger origin);
SQInteger sqstd_ftell(SQFILE file);
SQInteger sqstd_fflush(SQFILE file);
SQInteger sqstd_fclose(SQFILE file);
SQInteger sqstd_feof(SQFILE file);

// Pushes a file object over `file` (a handle of the current hooks); with `own` it closes the
// handle when the object is released.
SQRESULT sqstd_createfile(HSQUIRRELVM v, SQFILE file, SQBool own);
SQRESULT sqstd_getfile(HSQUIRRELVM v, SQInteger idx, SQFILE* file);

// Compiles a script, or loads a compiled closure, and pushes it.
SQRESULT sqstd_loadfile(HSQUIRRELVM v, const SQChar* filename, SQBool printerror);
// Loads and runs a script with the table at the top of the stack as 'this' (left in place);
// with `retval` the script's result is pushed.
SQRESULT sqstd_dofile(HSQUIRRELVM v, const SQChar* filename, SQBool retval, SQBool printerror);
// Writes the closure at the top of the stack to `filename` as a compiled closure.
SQRESULT sqstd_writeclosuretofile(HSQUIRRELVM v, const SQChar* filename);

// Registers the file class, dofile, loadfile, writeclosuretofile, stdin, stdout and stderr in the
// table at the top of the stack.
SQRESULT sqstd_register_iolib(HSQUIRRELVM v);

}  // extern "C"
