// Blob library: growable binary buffers with a read/write pointer, byte indexing and number
// conversions (blob, castf2i, casti2f, swap2, swap4, swapfloat).
#pragma once

#include "librariesandsdks/squirrel/squirrel.h"

extern "C" {

// Creates a blob of `size` zero bytes, pushes it and returns its payload (nullptr on failure,
// with nothing pushed; an empty blob may also have a null payload).
SQUserPointer sqstd_createblob(HSQUIRRELVM v, SQInteger size);
// Payload of the blob at `idx`.
SQRESULT sqstd_getblob(HSQUIRRELVM v, SQInteger idx, SQUserPointer* ptr);
// Size of the blob at `idx`, or -1 when it is not a blob.
SQInteger sqstd_getblobsize(HSQUIRRELVM v, SQInteger idx);
// Registers the blob class and functions in the table at the top of the stack.
SQRESULT sqstd_register_bloblib(HSQUIRRELVM v);

}  // extern "C"
