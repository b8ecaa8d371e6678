// The stream methods shared by blob and file, and the registry-held classes they live in.
#include "librariesandsdks/squirrel/sqstdstream.h"

#include <cstring>
#include <vector>

#include "librariesandsdks/squirrel/sqstdblob.h"

namespace sqstd {

namespace {
// Script streams are class instances whose user pointer holds a native SQStream. The base class is
// created on first use and cached in the registry table, and MakeStreamClass derives further
// classes from it with their own type tag and methods. AttachStream hands a native stream to an
// instance, which from then on owns it through the release hook. Each script method first recovers
// the stream with SelfStream, then turns script arguments into calls on it and pushes the result
// or throws.
const int kStreamTagAnchor = 0;
}
// The tag is the address of the anchor, which is unique in the process; the value stored there is
// never read.
const SQUserPointer kStreamTag = (SQUserPointer)&kStreamTagAnchor;

// On success exactly one value, the class, is added to the stack; on failure the stack is back at
// its old height. `create` must leave its class directly above the registry table.
SQRESULT PushRegistryClass(HSQUIRRELVM v, const SQChar* regkey, SQRESULT (*create)(HSQUIRRELVM)) {
  const SQInteger top = sq_gettop(v);
  sq_pushregistrytable(v);
  sq_pushstring(v, regkey, -1);
  if (SQ_SUCCEEDED(sq_rawget(v, -2)) && sq_gettype(v, -1) == OT_CLASS) {
    sq_remove(v, -2);
    return SQ_OK;
  }
  // Drops whatever the lookup left, be it nothing or a value that is not a class.
  sq_settop(v, top + 1);  // registry
  if (SQ_FAILED(create(v))) {
    sq_settop(v, top);
    return SQ_ERROR;
  }
  sq_pushstring(v, regkey, -1);
  sq_push(v, -2);
  // The stack is now registry, class, key, class. The store takes the top two, and removing the
  // registry leaves the first class reference for the caller.
  sq_rawset(v, -4);  // registry[regkey] = class
  sq_remove(v, -2);
  return SQ_OK;
}

// Expects the target table or class at the top of the stack and leaves it there. The list ends at
// the entry with a null name.
void RegisterFunctions(HSQUIRRELVM v, const SQRegFunction* fns) {
  for (; fns->name; ++fns) {
    sq_pushstring(v, fns->name, -1);
    sq_newclosure(v, fns->f, 0);
    sq_setparamscheck(v, fns->nparamscheck, fns->typemask);
    sq_setnativeclosurename(v, -1, fns->name);
    sq_newslot(v, -3, SQFalse);
  }
}

// Returns nullptr when the instance lacks the tag or its stream is missing or no longer valid.
// Passing kStreamTag also accepts derived classes, because the tag check covers base classes.
SQStream* SelfStream(HSQUIRRELVM v, SQUserPointer typetag) {
  SQUserPointer p = nullptr;
  if (SQ_FAILED(sq_getinstanceup(v, 1, &p, typetag))) return nullptr;
  SQStream* s = static_cast<SQStream*>(p);
  if (!s || !s->IsValid()) {
    sq_throwerror(v, "the stream is invalid");
    return nullptr;
  }
  return s;
}

namespace {

SQInteger ReleaseStream(SQUserPointer p, SQInteger) {
  // The pointer must have been stored as an SQStream*, as AttachStream does, for this cast from
  // void* to be correct.
  delete static_cast<SQStream*>(p);
  return 1;
}

#define SQSTD_SELF()                                 \
  SQStream* self = SelfStream(v, kStreamTag);        \
  if (!self) return SQ_ERROR

const SQInteger kReadChunk = 65536;

// Returns what could be read, so the blob may be shorter than requested; reading nothing at all is
// an error, except for a requested size of 0.
SQInteger StreamReadBlob(HSQUIRRELVM v) {
  SQSTD_SELF();
  SQInteger size;
  sq_getinteger(v, 2, &size);
  if (size < 0) return sq_throwerror(v, "invalid parameter");
  if (size == 0) {
    sqstd_createblob(v, 0);
    return 1;
  }
  // Read in chunks so that a large size asks for memory only as data actually arrives.
  std::vector<unsigned char> data;
  SQInteger got = 0;
  while (got < size) {
    // A size of 150000 is read as 65536, 65536 and 18928 bytes.
    const SQInteger want = size - got < kReadChunk ? size - got : kReadChunk;
    data.resize((size_t)(got + want));
    const SQInteger n = self->Read(data.data() + got, want);
    if (n > 0) got += n;
    // A short read is taken as the end of the data.
    if (n < want) break;
  }
  if (got <= 0) return sq_throwerror(v, "no data left to read");
  SQUserPointer dst = sqstd_createblob(v, got);
  if (!dst) return SQ_ERROR;
  memcpy(dst, data.data(), (size_t)got);
  return 1;
}

// Byte count of a number type letter, or 0 when it is not one.
SQInteger NumberSize(SQInteger type) {
  switch (type) {
    case 'l': case 'i': case 'f': return 4;
    case 's': case 'w': return 2;
    case 'c': case 'b': return 1;
    case 'd': return 8;
    default: return 0;
  }
}

// Numbers are stored in the machine's little-endian order, as the stream files always were.
SQInteger StreamReadN(HSQUIRRELVM v) {
  SQSTD_SELF();
  SQInteger type;
  sq_getinteger(v, 2, &type);
  const SQInteger n = NumberSize(type);
  if (n == 0) return sq_throwerror(v, "invalid format");
  unsigned char b[8];
  if (self->Read(b, n) != n) return sq_throwerror(v, "io error");
  uint64_t u = 0;
  // Starts at the last byte, the most significant one: bytes 34 12 (hex) become 0x1234.
  for (SQInteger i = n - 1; i >= 0; --i) u = (u << 8) | b[i];
  switch (type) {
    case 'l': case 'i': sq_pushinteger(v, (SQInteger)(uint32_t)u); break;
    // The signed cast extends the sign: bytes FF FF read as -1 with 's' but as 65535 with 'w'.
    case 's': sq_pushinteger(v, (int16_t)(uint16_t)u); break;
    case 'w': sq_pushinteger(v, (SQInteger)(uint16_t)u); break;
    case 'c': sq_pushinteger(v, (int8_t)(uint8_t)u); break;
    case 'b': sq_pushinteger(v, (SQInteger)(uint8_t)u); break;
    case 'f': {
      const uint32_t bits = (uint32_t)u;
      float f;
      memcpy(&f, &bits, 4);
      sq_pushfloat(v, f);
      break;
    }
    case 'd': {
      double d;
      memcpy(&d, &u, 8);
      sq_pushfloat(v, (SQFloat)d);
      break;
    }
  }
  return 1;
}

SQInteger StreamWriteN(HSQUIRRELVM v) {
  SQSTD_SELF();
  SQInteger type;
  // The value comes first and the type letter second, so the type is at index 3.
  sq_getinteger(v, 3, &type);
  const SQInteger n = NumberSize(type);
  if (n == 0) return sq_throwerror(v, "invalid format");
  uint64_t u = 0;
  if (type == 'f' || type == 'd') {
    SQFloat f;
    sq_getfloat(v, 2, &f);
    if (type == 'f') {
      uint32_t bits;
      // Copying the bits avoids aliasing trouble and relies on SQFloat being a four-byte float.
      memcpy(&bits, &f, 4);
      u = bits;
    } else {
      const double d = f;
      memcpy(&u, &d, 8);
    }
  } else {
    SQInteger i;
    sq_getinteger(v, 2, &i);
    u = (uint32_t)i;
  }
  unsigned char b[8];
  // Emits the low byte first and drops what does not fit: 300 written as 'b' stores 44.
  for (SQInteger k = 0; k < n; ++k) b[k] = (unsigned char)(u >> (8 * k));
  if (self->Write(b, n) != n) return sq_throwerror(v, "io error");
  return 0;
}

SQInteger StreamWriteBlob(HSQUIRRELVM v) {
  SQSTD_SELF();
  SQUserPointer data;
  if (SQ_FAILED(sqstd_getblob(v, 2, &data))) return sq_throwerror(v, "invalid parameter");
  const SQInteger size = sqstd_getblobsize(v, 2);
  if (self->Write(data, size) != size) return sq_throwerror(v, "io error");
  sq_pushinteger(v, size);
  return 1;
}

SQInteger StreamSeek(HSQUIRRELVM v) {
  SQSTD_SELF();
  SQInteger offset, origin = SQ_SEEK_SET;
  sq_getinteger(v, 2, &offset);
  // The origin is optional and arrives as a character code. It is mapped to the library's own
  // SQ_SEEK constants, which should not be mixed with those of the C runtime.
  if (sq_gettop(v) > 2) {
    SQInteger o;
    sq_getinteger(v, 3, &o);
    switch (o) {
      case 'e': origin = SQ_SEEK_END; break;
      case 'c': origin = SQ_SEEK_CUR; break;
      case 'b': origin = SQ_SEEK_SET; break;
      default: return sq_throwerror(v, "invalid origin");
    }
  }
  sq_pushinteger(v, self->Seek(offset, origin));
  return 1;
}

SQInteger StreamTell(HSQUIRRELVM v) {
  SQSTD_SELF();
  sq_pushinteger(v, self->Tell());
  return 1;
}

SQInteger StreamLen(HSQUIRRELVM v) {
  SQSTD_SELF();
  sq_pushinteger(v, self->Len());
  return 1;
}

SQInteger StreamFlush(HSQUIRRELVM v) {
  SQSTD_SELF();
  // A failed flush is reported as null instead of an error, so scripts have to test the result.
  if (self->Flush() != 0) sq_pushnull(v);
  else sq_pushinteger(v, 1);
  return 1;
}

SQInteger StreamEos(HSQUIRRELVM v) {
  SQSTD_SELF();
  sq_pushinteger(v, self->EOS() ? 1 : 0);
  return 1;
}

// Argument counts include `this`, and a negative count is a minimum. The type masks are what let
// the methods fetch numbers without checking the result.
const SQRegFunction kStreamMethods[] = {
    {"readblob", StreamReadBlob, 2, "xn"},
    {"readn", StreamReadN, 2, "xn"},
    {"writeblob", StreamWriteBlob, 2, "xx"},
    {"writen", StreamWriteN, 3, "xnn"},
    {"seek", StreamSeek, -2, "xnn"},
    {"tell", StreamTell, 1, "x"},
    {"len", StreamLen, 1, "x"},
    {"eos", StreamEos, 1, "x"},
    {"flush", StreamFlush, 1, "x"},
    {nullptr, nullptr, 0, nullptr}};

SQRESULT CreateStreamClass(HSQUIRRELVM v) {
  if (SQ_FAILED(sq_newclass(v, SQFalse))) return SQ_ERROR;
  sq_settypetag(v, -1, kStreamTag);
  RegisterFunctions(v, kStreamMethods);
  return SQ_OK;
}

}  // namespace

SQRESULT PushStreamClass(HSQUIRRELVM v) { return PushRegistryClass(v, "std_stream", CreateStreamClass); }

SQRESULT MakeStreamClass(HSQUIRRELVM v, SQUserPointer typetag, const SQRegFunction* methods) {
  // The derived class takes the place of its base on the stack, so one value is left on success.
  if (SQ_FAILED(PushStreamClass(v)) || SQ_FAILED(sq_newclass(v, SQTrue))) return SQ_ERROR;
  sq_settypetag(v, -1, typetag);
  RegisterFunctions(v, methods);
  return SQ_OK;
}

void AttachStream(HSQUIRRELVM v, SQInteger idx, SQStream* s) {
  SQUserPointer old = nullptr;
  // Attaching again, for instance when a constructor is called twice, frees the earlier stream;
  // the comparison keeps the same stream from being deleted while still in use.
  if (SQ_SUCCEEDED(sq_getinstanceup(v, idx, &old, kStreamTag)) && old && old != s) delete static_cast<SQStream*>(old);
  sq_setinstanceup(v, idx, s);
  sq_setreleasehook(v, idx, ReleaseStream);
}

}  // namespace sqstd
