// The string library: printf-style format, whitespace stripping, split, and the regexp class.
#include "librariesandsdks/squirrel/sqstdstring.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "librariesandsdks/squirrel/sqstdstream.h"

namespace {

const int kMaxSpecDigits = 2;  // width and precision are at most two digits

// Appends one conversion of `spec` (a complete printf conversion such as "%-08.3f") to `out`.
template <typename T>
void AppendFormatted(std::string& out, const std::string& spec, T value) {
  const int n = snprintf(nullptr, 0, spec.c_str(), value);
  if (n <= 0) return;
  const size_t at = out.size();
  out.resize(at + (size_t)n + 1);
  snprintf(&out[at], (size_t)n + 1, spec.c_str(), value);
  out.resize(at + (size_t)n);
}

// Reads up to two digits of a width or precision into `spec`; false when there are more.
bool CopyDigits(const char*& p, std::string& spec) {
  int n = 0;
  while (isdigit((unsigned char)*p)) {
    if (++n > kMaxSpecDigits) return false;
    spec += *p++;
  }
  return true;
}

SQInteger StringFormat(HSQUIRRELVM v) {
  SQChar* out;
  SQInteger len;
  if (SQ_FAILED(sqstd_format(v, 2, &len, &out))) return SQ_ERROR;
  sq_pushstring(v, out, len);
  return 1;
}

bool IsSpace(char c) { return isspace((unsigned char)c) != 0; }

// Pushes the part of the string argument left after stripping the chosen ends.
SQInteger Strip(HSQUIRRELVM v, bool left, bool right) {
  const SQChar* s;
  sq_getstring(v, 2, &s);
  const SQChar* b = s;
  const SQChar* e = s + sq_getsize(v, 2);
  if (left)
    while (b < e && IsSpace(*b)) ++b;
  if (right)
    while (e > b && IsSpace(e[-1])) --e;
  sq_pushstring(v, b, e - b);
  return 1;
}

SQInteger StringStrip(HSQUIRRELVM v) { return Strip(v, true, true); }
SQInteger StringLStrip(HSQUIRRELVM v) { return Strip(v, true, false); }
SQInteger StringRStrip(HSQUIRRELVM v) { return Strip(v, false, true); }

// The pieces between runs of separator characters; empty pieces are not returned.
SQInteger StringSplit(HSQUIRRELVM v) {
  const SQChar* s;
  const SQChar* seps;
  sq_getstring(v, 2, &s);
  sq_getstring(v, 3, &seps);
  const SQInteger nseps = sq_getsize(v, 3);
  if (nseps == 0) return sq_throwerror(v, "empty separators string");
  const SQChar* const end = s + sq_getsize(v, 2);
  const auto is_sep = [seps, nseps](char c) { return memchr(seps, c, (size_t)nseps) != nullptr; };
  sq_newarray(v, 0);
  for (const SQChar* p = s; p < end;) {
    while (p < end && is_sep(*p)) ++p;
    const SQChar* start = p;
    while (p < end && !is_sep(*p)) ++p;
    if (p > start) {
      sq_pushstring(v, start, p - start);
      sq_arrayappend(v, -2);
    }
  }
  return 1;
}

// ---- the regexp class

const int kRexTagAnchor = 0;
const SQUserPointer kRexTag = (SQUserPointer)&kRexTagAnchor;

SQInteger ReleaseRex(SQUserPointer p, SQInteger) {
  sqstd_rex_free(static_cast<SQRex*>(p));
  return 1;
}

SQRex* SelfRex(HSQUIRRELVM v) {
  SQUserPointer p = nullptr;
  if (SQ_FAILED(sq_getinstanceup(v, 1, &p, kRexTag))) return nullptr;
  if (!p) sq_throwerror(v, "invalid regexp");
  return static_cast<SQRex*>(p);
}

#define SQSTD_REX()             \
  SQRex* self = SelfRex(v);     \
  if (!self) return SQ_ERROR

// The subject string and the start offset (optional argument 3) of a search or capture.
bool SubjectArgs(HSQUIRRELVM v, const SQChar*& str, SQInteger& len, SQInteger& start) {
  sq_getstring(v, 2, &str);
  len = sq_getsize(v, 2);
  start = 0;
  if (sq_gettop(v) > 2) sq_getinteger(v, 3, &start);
  if (start < 0 || start > len) {
    sq_throwerror(v, "index out of range");
    return false;
  }
  return true;
}

void PushRange(HSQUIRRELVM v, SQInteger begin, SQInteger end) {
  sq_newtable(v);
  sq_pushstring(v, "begin", -1);
  sq_pushinteger(v, begin);
  sq_rawset(v, -3);
  sq_pushstring(v, "end", -1);
  sq_pushinteger(v, end);
  sq_rawset(v, -3);
}

// Pushes null for no match; raises an error when the matcher gave up.
SQInteger NoMatch(HSQUIRRELVM v, SQRex* self) {
  if (const SQChar* err = sqstd_rex_geterror(self)) return sq_throwerror(v, err);
  sq_pushnull(v);
  return 1;
}

SQInteger RexSearch(HSQUIRRELVM v) {
  SQSTD_REX();
  const SQChar* str;
  SQInteger len, start;
  if (!SubjectArgs(v, str, len, start)) return SQ_ERROR;
  const SQChar *b, *e;
  if (!sqstd_rex_searchrange(self, str + start, str + len, &b, &e)) return NoMatch(v, self);
  PushRange(v, b - str, e - str);
  return 1;
}

SQInteger RexCapture(HSQUIRRELVM v) {
  SQSTD_REX();
  const SQChar* str;
  SQInteger len, start;
  if (!SubjectArgs(v, str, len, start)) return SQ_ERROR;
  const SQChar *b, *e;
  if (!sqstd_rex_searchrange(self, str + start, str + len, &b, &e)) return NoMatch(v, self);
  const SQInteger n = sqstd_rex_getsubexpcount(self);
  sq_newarray(v, 0);
  for (SQInteger i = 0; i < n; ++i) {
    SQRexMatch m;
    sqstd_rex_getsubexp(self, i, &m);
    // a group that took no part in the match reports the empty range 0..0
    const SQInteger mb = m.begin ? m.begin - str : 0;
    PushRange(v, mb, mb + m.len);
    sq_arrayappend(v, -2);
  }
  return 1;
}

SQInteger RexMatch(HSQUIRRELVM v) {
  SQSTD_REX();
  const SQChar* str;
  sq_getstring(v, 2, &str);
  const SQBool whole = sqstd_rex_match(self, str);
  if (!whole && sqstd_rex_geterror(self)) return sq_throwerror(v, sqstd_rex_geterror(self));
  sq_pushbool(v, whole);
  return 1;
}

SQInteger RexConstructor(HSQUIRRELVM v) {
  const SQChar* pattern;
  const SQChar* error = "invalid pattern";
  sq_getstring(v, 2, &pattern);
  if ((SQInteger)strlen(pattern) != sq_getsize(v, 2)) return sq_throwerror(v, "invalid pattern");
  SQRex* rex = sqstd_rex_compile(pattern, &error);
  if (!rex) return sq_throwerror(v, error);
  SQUserPointer old = nullptr;
  if (SQ_SUCCEEDED(sq_getinstanceup(v, 1, &old, kRexTag)) && old) sqstd_rex_free(static_cast<SQRex*>(old));
  sq_setinstanceup(v, 1, rex);
  sq_setreleasehook(v, 1, ReleaseRex);
  return 0;
}

SQInteger RexSubExpCount(HSQUIRRELVM v) {
  SQSTD_REX();
  sq_pushinteger(v, sqstd_rex_getsubexpcount(self));
  return 1;
}

SQInteger RexTypeof(HSQUIRRELVM v) {
  sq_pushstring(v, "regexp", -1);
  return 1;
}

const SQRegFunction kRexMethods[] = {
    {"constructor", RexConstructor, 2, "xs"},
    {"search", RexSearch, -2, "xsn"},
    {"match", RexMatch, 2, "xs"},
    {"capture", RexCapture, -2, "xsn"},
    {"subexpcount", RexSubExpCount, 1, "x"},
    {"_typeof", RexTypeof, 1, "x"},
    {nullptr, nullptr, 0, nullptr}};

const SQRegFunction kStringGlobals[] = {
    {"format", StringFormat, -2, ".s"},
    {"strip", StringStrip, 2, ".s"},
    {"lstrip", StringLStrip, 2, ".s"},
    {"rstrip", StringRStrip, 2, ".s"},
    {"split", StringSplit, 3, ".ss"},
    {nullptr, nullptr, 0, nullptr}};

}  // namespace

extern "C" {

SQRESULT sqstd_format(HSQUIRRELVM v, SQInteger nformatstringidx, SQInteger* outlen, SQChar** output) {
  const SQChar* fmt;
  if (SQ_FAILED(sq_getstring(v, nformatstringidx, &fmt))) return sq_throwerror(v, "wrong param");
  const SQChar* const fmtend = fmt + sq_getsize(v, nformatstringidx);
  SQInteger nparam = nformatstringidx + 1;
  const SQInteger top = sq_gettop(v);
  std::string out;
  for (const char* p = fmt; p < fmtend;) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    if (p + 1 < fmtend && p[1] == '%') {
      out += '%';
      p += 2;
      continue;
    }
    std::string spec = "%";
    ++p;
    while (p < fmtend && *p && strchr("-+ #0", *p)) spec += *p++;
    if (!CopyDigits(p, spec)) return sq_throwerror(v, "width format too long");
    if (p < fmtend && *p == '.') {
      spec += *p++;
      if (!CopyDigits(p, spec)) return sq_throwerror(v, "precision format too long");
    }
    if (p >= fmtend) return sq_throwerror(v, "invalid format");
    const char conv = *p++;
    if (nparam > top) return sq_throwerror(v, "not enough paramters for the given format string");
    switch (conv) {
      case 'd': case 'i': case 'c': case 'o': case 'u': case 'x': case 'X': {
        SQInteger i;
        if (SQ_FAILED(sq_getinteger(v, nparam, &i))) return sq_throwerror(v, "integer expected for the specified format");
        spec += conv;
        if (conv == 'd' || conv == 'i' || conv == 'c') AppendFormatted(out, spec, (int)i);
        else AppendFormatted(out, spec, (unsigned int)(uint32_t)i);
        break;
      }
      case 'e': case 'E': case 'f': case 'g': case 'G': {
        SQFloat f;
        if (SQ_FAILED(sq_getfloat(v, nparam, &f))) return sq_throwerror(v, "float expected for the specified format");
        spec += conv;
        AppendFormatted(out, spec, (double)f);
        break;
      }
      case 's': {
        const SQChar* s;
        if (SQ_FAILED(sq_getstring(v, nparam, &s))) return sq_throwerror(v, "string expected for the specified format");
        spec += 's';
        AppendFormatted(out, spec, s);
        break;
      }
      default: return sq_throwerror(v, "invalid format");
    }
    ++nparam;
  }
  SQChar* dst = sq_getscratchpad(v, (SQInteger)out.size());
  memcpy(dst, out.data(), out.size());
  *outlen = (SQInteger)out.size();
  *output = dst;
  return SQ_OK;
}

SQRESULT sqstd_register_stringlib(HSQUIRRELVM v) {
  sq_pushstring(v, "regexp", -1);
  sq_newclass(v, SQFalse);
  sq_settypetag(v, -1, kRexTag);
  sqstd::RegisterFunctions(v, kRexMethods);
  sq_newslot(v, -3, SQFalse);
  sqstd::RegisterFunctions(v, kStringGlobals);
  return SQ_OK;
}

}  // extern "C"
