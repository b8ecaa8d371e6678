// The string library: printf-style format, whitespace stripping, split, and the regexp class.
#include "librariesandsdks/squirrel/sqstdstring.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "librariesandsdks/squirrel/sqstdstream.h"

namespace {

// Gives scripts string functions and a regexp class, and gives host code the formatter behind
// `format`. The natives read arguments by stack index, with 1 for `this` and script arguments from
// 2, and return how many values they leave for the caller, or an error. sqstd_format hands each
// conversion to snprintf and leaves the text in the VM's scratchpad, from which StringFormat makes
// a script string. A regexp instance owns one compiled pattern: the constructor attaches it, the
// methods fetch it through SelfRex and the release hook frees it.
const int kMaxSpecDigits = 2;  // width and precision are at most two digits

// Appends one conversion of `spec` (a complete printf conversion such as "%-08.3f") to `out`.
template <typename T>
void AppendFormatted(std::string& out, const std::string& spec, T value) {
  // The first call only measures. For "%03d" and 7 it gives 3, so the string grows by 4 to hold
  // "007" and snprintf's terminator, and the last resize drops that terminator again.
  const int n = snprintf(nullptr, 0, spec.c_str(), value);
  // Zero is a normal result, such as "%s" with an empty string; a negative one is a conversion
  // failure. Both add nothing to the output.
  if (n <= 0) return;
  const size_t at = out.size();
  out.resize(at + (size_t)n + 1);
  snprintf(&out[at], (size_t)n + 1, spec.c_str(), value);
  out.resize(at + (size_t)n);
}

// Reads up to two digits of a width or precision into `spec`; false when there are more.
bool CopyDigits(const char*& p, std::string& spec) {
  int n = 0;
  // No end pointer is needed because the format's terminating zero is not a digit. In "%123d" the
  // third digit makes this return false, which bounds the padding a script can ask for.
  while (isdigit((unsigned char)*p)) {
    if (++n > kMaxSpecDigits) return false;
    spec += *p++;
  }
  return true;
}

SQInteger StringFormat(HSQUIRRELVM Stringv) {
  SQChar* out;
  SQInteger len;
  if (SQ_FAILED(sqstd_format(Stringv, 2, &len, &out))) return SQ_ERROR;
  // The length is passed explicitly because the scratchpad text has no terminator and may contain
  // zero bytes, for example from "%c" with 0.
  sq_pushstring(Stringv, out, len);
  return 1;
}

bool IsSpace(char c) { return isspace((unsigned char)c) != 0; }

// Pushes the part of the string argument left after stripping the chosen ends.
SQInteger Strip(HSQUIRRELVM Stringv, bool left, bool right) {
  const SQChar* s;
  sq_getstring(Stringv, 2, &s);
  const SQChar* b = s;
  const SQChar* e = s + sq_getsize(Stringv, 2);
  if (left)
    while (b < e && IsSpace(*b)) ++b;
  if (right)
    while (e > b && IsSpace(e[-1])) --e;
  sq_pushstring(Stringv, b, e - b);
  return 1;
}

SQInteger StringStrip(HSQUIRRELVM Stringv) { return Strip(Stringv, true, true); }
SQInteger StringLStrip(HSQUIRRELVM Stringv) { return Strip(Stringv, true, false); }
SQInteger StringRStrip(HSQUIRRELVM Stringv) { return Strip(Stringv, false, true); }

// The pieces between runs of separator characters; empty pieces are not returned.
SQInteger StringSplit(HSQUIRRELVM Stringv) {
  const SQChar* s;
  const SQChar* seps;
  sq_getstring(Stringv, 2, &s);
  sq_getstring(Stringv, 3, &seps);
  const SQInteger nseps = sq_getsize(Stringv, 3);
  if (nseps == 0) return sq_throwerror(Stringv, "empty separators string");
  const SQChar* const end = s + sq_getsize(Stringv, 2);
  // memchr with a length, unlike strchr, does not treat the zero terminator as a separator.
  const auto is_sep = [seps, nseps](char c) { return memchr(seps, c, (size_t)nseps) != nullptr; };
  sq_newarray(Stringv, 0);
  for (const SQChar* p = s; p < end;) {
    while (p < end && is_sep(*p)) ++p;
    const SQChar* start = p;
    while (p < end && !is_sep(*p)) ++p;
    // False only when trailing separators ran to the end. "a,,b," split on "," gives "a" and "b".
    if (p > start) {
      sq_pushstring(Stringv, start, p - start);
      sq_arrayappend(Stringv, -2);
    }
  }
  return 1;
}

// ---- the regexp class

const int kRexTagAnchor = 0;
// The address of the anchor is the tag, which makes it unique in the process; the anchor's value
// is never read.
const SQUserPointer kRexTag = (SQUserPointer)&kRexTagAnchor;

SQInteger ReleaseRex(SQUserPointer p, SQInteger) {
  sqstd_rex_free(static_cast<SQRex*>(p));
  return 1;
}

// Fetches the compiled pattern of `this`. The pointer is null on an instance whose constructor has
// not succeeded, for example in a derived class that never calls it. After nullptr the caller must
// return SQ_ERROR.
SQRex* SelfRex(HSQUIRRELVM Stringv) {
  SQUserPointer p = nullptr;
  if (SQ_FAILED(sq_getinstanceup(Stringv, 1, &p, kRexTag))) return nullptr;
  if (!p) sq_throwerror(Stringv, "invalid regexp");
  return static_cast<SQRex*>(p);
}

// Declares `self` and may return from the enclosing function, so it fits only functions that
// return SQInteger and name their VM parameter Stringv.
#define SQSTD_REX()             \
  SQRex* self = SelfRex(Stringv);     \
  if (!self) return SQ_ERROR

// Pushes a table holding a half-open range: `end` is one past the last character, so end - begin
// is the length.
void PushRange(HSQUIRRELVM Stringv, SQInteger begin, SQInteger end) {
  sq_newtable(Stringv);
  sq_pushstring(Stringv, "begin", -1);
  sq_pushinteger(Stringv, begin);
  sq_rawset(Stringv, -3);
  sq_pushstring(Stringv, "end", -1);
  sq_pushinteger(Stringv, end);
  sq_rawset(Stringv, -3);
}

// Pushes null for no match; raises an error when the matcher gave up.
SQInteger NoMatch(HSQUIRRELVM Stringv, SQRex* self) {
  if (const SQChar* err = sqstd_rex_geterror(self)) return sq_throwerror(Stringv, err);
  sq_pushnull(Stringv);
  return 1;
}

// The search a search and a capture start with: the subject string (argument 2) from the start
// offset (optional argument 3). Returns 0 once it matched (`b`..`e` in `str`), else what the
// function returns: an error, or null pushed for no match.
SQInteger SearchSubject(HSQUIRRELVM Stringv, SQRex* self, const SQChar*& str, const SQChar*& b,
                        const SQChar*& e) {
  sq_getstring(Stringv, 2, &str);
  const SQInteger len = sq_getsize(Stringv, 2);
  SQInteger start = 0;
  if (sq_gettop(Stringv) > 2) sq_getinteger(Stringv, 3, &start);
  // A start equal to the length is allowed and searches the empty tail, where a pattern that can
  // match nothing may still succeed.
  if (start < 0 || start > len) return sq_throwerror(Stringv, "index out of range");
  if (!sqstd_rex_searchrange(self, str + start, str + len, &b, &e)) return NoMatch(Stringv, self);
  return 0;
}

SQInteger RexSearch(HSQUIRRELVM Stringv) {
  SQSTD_REX();
  const SQChar *str, *b, *e;
  if (const SQInteger failed = SearchSubject(Stringv, self, str, b, e)) return failed;
  // Offsets count from the start of the whole subject, not from the start offset: finding "abc" in
  // "abcabc" from 3 gives 3..6.
  PushRange(Stringv, b - str, e - str);
  return 1;
}

SQInteger RexCapture(HSQUIRRELVM Stringv) {
  SQSTD_REX();
  const SQChar *str, *b, *e;
  if (const SQInteger failed = SearchSubject(Stringv, self, str, b, e)) return failed;
  // Entry 0 is the whole match, so the array has one element more than the pattern has groups.
  // "(a)(b)?" on "xa" gives 1..2, 1..2 and 0..0.
  const SQInteger n = sqstd_rex_getsubexpcount(self);
  sq_newarray(Stringv, 0);
  for (SQInteger i = 0; i < n; ++i) {
    SQRexMatch m;
    sqstd_rex_getsubexp(self, i, &m);
    // a group that took no part in the match reports the empty range 0..0
    const SQInteger mb = m.begin ? m.begin - str : 0;
    PushRange(Stringv, mb, mb + m.len);
    sq_arrayappend(Stringv, -2);
  }
  return 1;
}

SQInteger RexMatch(HSQUIRRELVM Stringv) {
  SQSTD_REX();
  const SQChar* str;
  sq_getstring(Stringv, 2, &str);
  const SQBool whole = sqstd_rex_match(self, str);
  if (!whole && sqstd_rex_geterror(self)) return sq_throwerror(Stringv, sqstd_rex_geterror(self));
  sq_pushbool(Stringv, whole);
  return 1;
}

SQInteger RexConstructor(HSQUIRRELVM Stringv) {
  const SQChar* pattern;
  const SQChar* error = "invalid pattern";
  sq_getstring(Stringv, 2, &pattern);
  // The compiler receives only a zero-terminated pattern, so one with an embedded zero is rejected
  // rather than cut short.
  if ((SQInteger)strlen(pattern) != sq_getsize(Stringv, 2)) return sq_throwerror(Stringv, "invalid pattern");
  SQRex* rex = sqstd_rex_compile(pattern, &error);
  if (!rex) return sq_throwerror(Stringv, error);
  SQUserPointer old = nullptr;
  // Calling the constructor again replaces the pattern. The old one is freed only after the new
  // one has compiled, so a bad pattern leaves the instance as it was.
  if (SQ_SUCCEEDED(sq_getinstanceup(Stringv, 1, &old, kRexTag)) && old) sqstd_rex_free(static_cast<SQRex*>(old));
  sq_setinstanceup(Stringv, 1, rex);
  sq_setreleasehook(Stringv, 1, ReleaseRex);
  return 0;
}

SQInteger RexSubExpCount(HSQUIRRELVM Stringv) {
  SQSTD_REX();
  sq_pushinteger(Stringv, sqstd_rex_getsubexpcount(self));
  return 1;
}

SQInteger RexTypeof(HSQUIRRELVM Stringv) {
  sq_pushstring(Stringv, "regexp", -1);
  return 1;
}

// A positive count is exact and a negative one a minimum, both including `this`: -2 with "xsn"
// means an instance, a string and an optional number.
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

SQRESULT sqstd_format(HSQUIRRELVM Stringv, SQInteger nformatstringidx, SQInteger* outlen, SQChar** output) {
  const SQChar* fmt;
  if (SQ_FAILED(sq_getstring(Stringv, nformatstringidx, &fmt))) return sq_throwerror(Stringv, "wrong param");
  const SQChar* const fmtend = fmt + sq_getsize(Stringv, nformatstringidx);
  SQInteger nparam = nformatstringidx + 1;
  const SQInteger top = sq_gettop(Stringv);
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
    if (!CopyDigits(p, spec)) return sq_throwerror(Stringv, "width format too long");
    if (p < fmtend && *p == '.') {
      spec += *p++;
      if (!CopyDigits(p, spec)) return sq_throwerror(Stringv, "precision format too long");
    }
    if (p >= fmtend) return sq_throwerror(Stringv, "invalid format");
    const char conv = *p++;
    if (nparam > top) return sq_throwerror(Stringv, "not enough paramters for the given format string");
    switch (conv) {
      case 'd': case 'i': case 'c': case 'o': case 'u': case 'x': case 'X': {
        SQInteger i;
        if (SQ_FAILED(sq_getinteger(Stringv, nparam, &i))) return sq_throwerror(Stringv, "integer expected for the specified format");
        spec += conv;
        if (conv == 'd' || conv == 'i' || conv == 'c') AppendFormatted(out, spec, (int)i);
        else AppendFormatted(out, spec, (unsigned int)(uint32_t)i);
        break;
      }
      case 'e': case 'E': case 'f': case 'g': case 'G': {
        SQFloat f;
        if (SQ_FAILED(sq_getfloat(Stringv, nparam, &f))) return sq_throwerror(Stringv, "float expected for the specified format");
        spec += conv;
        AppendFormatted(out, spec, (double)f);
        break;
      }
      case 's': {
        const SQChar* s;
        if (SQ_FAILED(sq_getstring(Stringv, nparam, &s))) return sq_throwerror(Stringv, "string expected for the specified format");
        spec += 's';
        AppendFormatted(out, spec, s);
        break;
      }
      default: return sq_throwerror(Stringv, "invalid format");
    }
    ++nparam;
  }
  // `out` dies with this function, so the text moves to the VM's buffer. No terminator is added;
  // callers must rely on *outlen.
  SQChar* dst = sq_getscratchpad(Stringv, (SQInteger)out.size());
  memcpy(dst, out.data(), out.size());
  *outlen = (SQInteger)out.size();
  *output = dst;
  return SQ_OK;
}

SQRESULT sqstd_register_stringlib(HSQUIRRELVM Stringv) {
  sq_pushstring(Stringv, "regexp", -1);
  sq_newclass(Stringv, SQFalse);
  sq_settypetag(Stringv, -1, kRexTag);
  sqstd::RegisterFunctions(Stringv, kRexMethods);
  // Takes the name and the finished class off the stack, which puts the target table back on top
  // for the global functions.
  sq_newslot(Stringv, -3, SQFalse);
  sqstd::RegisterFunctions(Stringv, kStringGlobals);
  return SQ_OK;
}

}  // extern "C"
