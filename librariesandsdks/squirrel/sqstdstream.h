// Streams shared by the blob and file classes: one abstract byte stream, and the script methods
// (readn, writen, readblob, writeblob, seek, tell, len, eos, flush) that both classes inherit from
// one base class kept in the registry.
#pragma once

#include "librariesandsdks/squirrel/squirrel.h"
#include "librariesandsdks/squirrel/sqstdio.h"

struct SQStream {
  virtual ~SQStream() = default;
  // Read and Write return the number of bytes moved (short on end of stream or failure).
  virtual SQInteger Read(void* buffer, SQInteger size) = 0;
  virtual SQInteger Write(const void* buffer, SQInteger size) = 0;
  virtual SQInteger Flush() = 0;  // 0 on success
  virtual SQInteger Tell() = 0;
  virtual SQInteger Len() = 0;
  virtual SQInteger Seek(SQInteger offset, SQInteger origin) = 0;  // 0 on success, -1 otherwise
  virtual bool IsValid() = 0;
  virtual bool EOS() = 0;
};

namespace sqstd {

// Type tag of the stream base class; blob and file derive from it.
extern const SQUserPointer kStreamTag;

// Pushes the class stored in the registry under `regkey`, creating it with `create` on first use
// (`create` pushes the new class). Returns SQ_ERROR when the class cannot be made.
SQRESULT PushRegistryClass(HSQUIRRELVM v, const SQChar* regkey, SQRESULT (*create)(HSQUIRRELVM));

// Pushes the stream base class (created on first use).
SQRESULT PushStreamClass(HSQUIRRELVM v);

// Adds native closures to the table or class at the top of the stack.
void RegisterFunctions(HSQUIRRELVM v, const SQRegFunction* fns);

// Pushes a new class deriving from the stream base, tagged `typetag`, with `methods`.
SQRESULT MakeStreamClass(HSQUIRRELVM v, SQUserPointer typetag, const SQRegFunction* methods);

// Gives the instance at `idx` its stream (replacing and deleting any earlier one): the instance
// owns and deletes it.
void AttachStream(HSQUIRRELVM v, SQInteger idx, SQStream* s);

// The stream of `this` in a native method (checks tag `typetag`), or nullptr after raising an error.
SQStream* SelfStream(HSQUIRRELVM v, SQUserPointer typetag);

}  // namespace sqstd
