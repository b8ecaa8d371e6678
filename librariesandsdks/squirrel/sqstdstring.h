// String library: format, strip, lstrip, rstrip, split, and regular expressions (the regexp class
// and the sqstd_rex_* functions).
#pragma once

#include "librariesandsdks/squirrel/squirrel.h"

extern "C" {

typedef unsigned int SQRexBool;
typedef struct SQRex SQRex;

typedef struct {
  const SQChar* begin;
  SQInteger len;
} SQRexMatch;

// Compiles `pattern`; on failure returns nullptr and sets *error to a static message.
SQRex* sqstd_rex_compile(const SQChar* pattern, const SQChar** error);
void sqstd_rex_free(SQRex* exp);
// True when the whole of `text` matches.
SQBool sqstd_rex_match(SQRex* exp, const SQChar* text);
SQBool sqstd_rex_search(SQRex* exp, const SQChar* text, const SQChar** out_begin, const SQChar** out_end);
SQBool sqstd_rex_searchrange(SQRex* exp, const SQChar* text_begin, const SQChar* text_end,
                             const SQChar** out_begin, const SQChar** out_end);
// Number of captures including the whole match (index 0).
SQInteger sqstd_rex_getsubexpcount(SQRex* exp);
// Capture `n` of the last successful match; a capture that took no part has begin nullptr, len 0.
SQBool sqstd_rex_getsubexp(SQRex* exp, SQInteger n, SQRexMatch* subexp);
// After a match or search returned false: a message when it gave up because the pattern needed
// too much backtracking on this text, otherwise nullptr.
const SQChar* sqstd_rex_geterror(SQRex* exp);

// Formats the string at `nformatstringidx` with the arguments after it into the scratchpad.
SQRESULT sqstd_format(HSQUIRRELVM v, SQInteger nformatstringidx, SQInteger* outlen, SQChar** output);

SQRESULT sqstd_register_stringlib(HSQUIRRELVM v);

}  // extern "C"
