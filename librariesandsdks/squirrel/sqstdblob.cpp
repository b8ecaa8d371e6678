// The blob class: a growable byte buffer that is also a stream, indexable byte by byte.
#include "librariesandsdks/squirrel/sqstdblob.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "librariesandsdks/squirrel/sqstdstream.h"

namespace {

// Implements blobs as SQBlob streams attached to script class instances, plus global functions
// that reinterpret or swap the bytes of numbers. Methods fetch their SQBlob from 'this' through
// SelfBlob, which checks the type tag; the host functions do the same check by stack index. A blob
// is made by NewBlob, which allocates and zeroes it, and only then attached to its instance. Three
// values must stay in order throughout: position <= length <= capacity.
const int kBlobTagAnchor = 0;
// The tag is the address of the anchor, so it differs from the tag of any other class; the
// anchor's value plays no part.
const SQUserPointer kBlobTag = (SQUserPointer)&kBlobTagAnchor;

class SQBlob : public SQStream {
 public:
  SQBlob() = default;
  SQInteger Read(void* buffer, SQInteger size) override {
    // Cut to what is left: with length 3 and position 1, a request for 5 bytes gives 2. A negative
    // size or a position at the end falls into the zero return below.
    const SQInteger n = size < Len() - pos_ ? size : Len() - pos_;
    if (n <= 0) return 0;
    memcpy(buffer, buf_.data() + pos_, (size_t)n);
    pos_ += n;
    return n;
  }
  SQInteger Write(const void* buffer, SQInteger size) override {
    if (size <= 0) return 0;
    // The sum is formed in 64 bits, so a position near the 32-bit limit cannot wrap; past this
    // check the plain additions below fit.
    if ((int64_t)pos_ + size > 0x7FFFFFFF) return 0;
    // A write is stored whole or not at all: when the buffer cannot grow, 0 comes back with
    // position and length untouched.
    if (pos_ + size > Capacity() && !Reserve(pos_ + size)) return 0;
    memcpy(buf_.data() + pos_, buffer, (size_t)size);
    pos_ += size;
    // Overwriting in the middle keeps the length; only a write past the old end extends it.
    if (pos_ > size_) size_ = pos_;
    return size;
  }
  SQInteger Flush() override { return 0; }
  SQInteger Tell() override { return pos_; }
  SQInteger Len() override { return size_; }
  SQInteger Seek(SQInteger offset, SQInteger origin) override {
    // 64 bits, so that adding a large offset to the position cannot overflow before the range
    // check.
    int64_t target;
    switch (origin) {
      case SQ_SEEK_SET: target = offset; break;
      case SQ_SEEK_CUR: target = (int64_t)pos_ + offset; break;
      case SQ_SEEK_END: target = (int64_t)Len() + offset; break;
      default: return -1;
    }
    // Seeking to exactly the length is allowed, since that is where appending starts. The limit is
    // the length, not the capacity.
    if (target < 0 || target > Len()) return -1;
    pos_ = (SQInteger)target;
    return 0;
  }
  bool IsValid() override { return true; }
  bool EOS() override { return pos_ >= Len(); }

  // The capacity becomes n bytes; what was written beyond it is cut, what was written before
  // stays the length. False when the memory is not there; the blob is then unchanged.
  [[nodiscard]] bool Resize(SQInteger n) {
    if (!Reserve(n)) return false;
    // With length 8 and position 6, Resize(4) brings both down to 4, while Resize(16) leaves both
    // alone and only adds room.
    if (size_ > n) size_ = n;
    if (pos_ > n) pos_ = n;
    return true;
  }
  // A new blob: n zero bytes, all of them its length.
  [[nodiscard]] bool Init(SQInteger n) {
    if (!Reserve(n)) return false;
    size_ = n;
    return true;
  }
  unsigned char* Data() { return buf_.data(); }

 private:
  SQInteger Capacity() const { return (SQInteger)buf_.size(); }
  [[nodiscard]] bool Reserve(SQInteger n) {
    try {
      // Sets the vector's size to exactly n, so despite its name it also shrinks. Added bytes are
      // zero.
      buf_.resize((size_t)n, 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
  std::vector<unsigned char> buf_;  // the capacity
  SQInteger size_ = 0;              // bytes written (or given at creation)
  SQInteger pos_ = 0;
};

// A blob of `size` zero bytes, or nullptr with an error raised when the memory is not there.
SQBlob* NewBlob(HSQUIRRELVM v, SQInteger size) {
  SQBlob* b = new SQBlob();
  // The allocation is kept out of the constructor so that its failure shows up as a result and can
  // become a script error.
  if (b->Init(size)) return b;
  delete b;
  sq_throwerror(v, "cannot allocate the blob");
  return nullptr;
}

SQBlob* SelfBlob(HSQUIRRELVM v) { return static_cast<SQBlob*>(sqstd::SelfStream(v, kBlobTag)); }

#define SQSTD_BLOB()             \
  SQBlob* self = SelfBlob(v);    \
  if (!self) return SQ_ERROR

SQInteger BlobConstructor(HSQUIRRELVM v) {
  SQInteger size = 0;
  // Without an argument the blob starts empty.
  if (sq_gettop(v) > 1) sq_getinteger(v, 2, &size);
  if (size < 0) return sq_throwerror(v, "cannot create blob with negative size");
  SQBlob* b = NewBlob(v, size);
  if (!b) return SQ_ERROR;
  sqstd::AttachStream(v, 1, b);
  return 0;
}

SQInteger BlobResize(HSQUIRRELVM v) {
  SQSTD_BLOB();
  SQInteger size;
  sq_getinteger(v, 2, &size);
  if (size < 0 || !self->Resize(size)) return sq_throwerror(v, "resize failed");
  return 0;
}

// Reverses the byte order of each `width`-byte element; a trailing partial element is left alone.
void SwapElements(unsigned char* p, SQInteger len, SQInteger width) {
  // The `i + width <= len` test leaves out a partial tail: with 5 bytes and width 2, bytes 0-1 and
  // 2-3 are swapped and byte 4 stays.
  for (SQInteger i = 0; i + width <= len; i += width)
    for (SQInteger a = i, b = i + width - 1; a < b; ++a, --b) {
      const unsigned char t = p[a];
      p[a] = p[b];
      p[b] = t;
    }
}

SQInteger BlobSwap2(HSQUIRRELVM v) {
  SQSTD_BLOB();
  SwapElements(self->Data(), self->Len(), 2);
  return 0;
}

SQInteger BlobSwap4(HSQUIRRELVM v) {
  SQSTD_BLOB();
  SwapElements(self->Data(), self->Len(), 4);
  return 0;
}

SQInteger IndexError(HSQUIRRELVM v, SQInteger idx) {
  char msg[64];
  snprintf(msg, sizeof msg, "the index '%d' does not exist", (int)idx);
  return sq_throwerror(v, msg);
}

SQInteger BlobSet(HSQUIRRELVM v) {
  SQSTD_BLOB();
  SQInteger idx, val;
  sq_getinteger(v, 2, &idx);
  sq_getinteger(v, 3, &val);
  if (idx < 0 || idx >= self->Len()) return IndexError(v, idx);
  // Keeps the low 8 bits, so storing 300 leaves 44.
  self->Data()[idx] = (unsigned char)val;
  // The value handed back is the one the script assigned, not the byte that was stored.
  sq_push(v, 3);
  return 1;
}

SQInteger BlobGet(HSQUIRRELVM v) {
  SQSTD_BLOB();
  SQInteger idx;
  sq_getinteger(v, 2, &idx);
  if (idx < 0 || idx >= self->Len()) return IndexError(v, idx);
  sq_pushinteger(v, self->Data()[idx]);
  return 1;
}

SQInteger BlobNexti(HSQUIRRELVM v) {
  SQSTD_BLOB();
  SQInteger next;
  // foreach passes null to begin and then the previous index. For a 2-byte blob the answers are 0,
  // 1 and then null, which ends the loop.
  if (sq_gettype(v, 2) == OT_NULL) {
    next = 0;
  } else if (sq_gettype(v, 2) == OT_INTEGER) {
    sq_getinteger(v, 2, &next);
    ++next;
  } else {
    return sq_throwerror(v, "internal error (_nexti) wrong argument type");
  }
  if (next < self->Len()) sq_pushinteger(v, next);
  else sq_pushnull(v);
  return 1;
}

SQInteger BlobTypeof(HSQUIRRELVM v) {
  sq_pushstring(v, "blob", -1);
  return 1;
}

// A clone gets its own copy of the bytes (the copied instance starts without a buffer).
SQInteger BlobCloned(HSQUIRRELVM v) {
  SQUserPointer p = nullptr;
  // Slot 1 is the new instance and slot 2 the original it was cloned from.
  if (SQ_FAILED(sq_getinstanceup(v, 2, &p, kBlobTag)) || !p) return sq_throwerror(v, "invalid type tag");
  SQBlob* src = static_cast<SQBlob*>(p);
  SQBlob* copy = NewBlob(v, src->Len());
  if (!copy) return SQ_ERROR;
  // An empty blob may have a null buffer, which memcpy must not be given. The read position is not
  // copied; the clone starts at 0.
  if (src->Len() > 0) memcpy(copy->Data(), src->Data(), (size_t)src->Len());
  sqstd::AttachStream(v, 1, copy);
  return 0;
}

// The number is the argument count including 'this', negative for a minimum, and the letters are
// the accepted types: x an instance, n a number. The functions rely on this check and ignore the
// results of sq_getinteger.
const SQRegFunction kBlobMethods[] = {
    {"constructor", BlobConstructor, -1, "xn"},
    {"resize", BlobResize, 2, "xn"},
    {"swap2", BlobSwap2, 1, "x"},
    {"swap4", BlobSwap4, 1, "x"},
    {"_set", BlobSet, 3, "xnn"},
    {"_get", BlobGet, 2, "xn"},
    {"_typeof", BlobTypeof, 1, "x"},
    {"_nexti", BlobNexti, 2, "x"},
    {"_cloned", BlobCloned, 2, "xx"},
    {nullptr, nullptr, 0, nullptr}};

SQRESULT CreateBlobClass(HSQUIRRELVM v) { return sqstd::MakeStreamClass(v, kBlobTag, kBlobMethods); }

SQRESULT PushBlobClass(HSQUIRRELVM v) { return sqstd::PushRegistryClass(v, "std_blob", CreateBlobClass); }

template <typename To, typename From>
To BitCast(From f) {
  static_assert(sizeof(To) == sizeof(From));
  To t;
  // Copying the bytes keeps the bit pattern without breaking the aliasing rules, as a pointer cast
  // would. The float 1.0 gives 0x3F800000, or 1065353216.
  memcpy(&t, &f, sizeof t);
  return t;
}

SQInteger CastF2I(HSQUIRRELVM v) {
  SQFloat f;
  sq_getfloat(v, 2, &f);
  sq_pushinteger(v, BitCast<SQInteger>(f));
  return 1;
}

SQInteger CastI2F(HSQUIRRELVM v) {
  SQInteger i;
  sq_getinteger(v, 2, &i);
  sq_pushfloat(v, BitCast<SQFloat>(i));
  return 1;
}

// Reverses four bytes: 0x12345678 becomes 0x78563412.
uint32_t Swap32(uint32_t u) { return (u >> 24) | ((u >> 8) & 0xFF00u) | ((u << 8) & 0xFF0000u) | (u << 24); }

// Swaps the two low bytes; the result keeps 16 bits (0 to 65535).
SQInteger Swap2(HSQUIRRELVM v) {
  SQInteger i;
  sq_getinteger(v, 2, &i);
  // The low 16 bits are taken as a signed short and the result is not cut back to 16 bits:
  // 0x1234 gives 0x123412 and 0x8000 gives 0xff800080, as scripts have always received.
  const int32_t s = (int16_t)(uint16_t)i;
  // For 0x8000 the sign extension gives s = 0xffff8000; shifted left by 8 that is 0xff800000, and
  // the former high byte 0x80 goes into the low bits. The shift is done unsigned because s can be
  // negative.
  sq_pushinteger(v, (SQInteger)(((uint32_t)s << 8) | (uint32_t)((s >> 8) & 0xff)));
  return 1;
}

SQInteger Swap4(HSQUIRRELVM v) {
  SQInteger i;
  sq_getinteger(v, 2, &i);
  sq_pushinteger(v, (SQInteger)Swap32((uint32_t)i));
  return 1;
}

SQInteger SwapFloat(HSQUIRRELVM v) {
  SQFloat f;
  sq_getfloat(v, 2, &f);
  sq_pushfloat(v, BitCast<SQFloat>(Swap32(BitCast<uint32_t>(f))));
  return 1;
}

const SQRegFunction kBlobGlobals[] = {
    {"casti2f", CastI2F, 2, ".n"},
    {"castf2i", CastF2I, 2, ".n"},
    {"swap2", Swap2, 2, ".n"},
    {"swap4", Swap4, 2, ".n"},
    {"swapfloat", SwapFloat, 2, ".n"},
    {nullptr, nullptr, 0, nullptr}};

}  // namespace

extern "C" {

SQUserPointer sqstd_createblob(HSQUIRRELVM v, SQInteger size) {
  if (size < 0) {
    sq_throwerror(v, "cannot create blob with negative size");
    return nullptr;
  }
  SQBlob* b = NewBlob(v, size);
  if (!b) return nullptr;
  if (SQ_FAILED(PushBlobClass(v))) {
    // No instance refers to the buffer yet, so it has to be freed here.
    delete b;
    return nullptr;
  }
  sq_createinstance(v, -1);
  // Takes out the class beneath the new instance, leaving the blob as the only value pushed.
  sq_remove(v, -2);
  sqstd::AttachStream(v, -1, b);
  // The address holds only until the blob's buffer is reallocated, which a resize or a write
  // beyond its capacity can cause.
  return b->Data();
}

SQRESULT sqstd_getblob(HSQUIRRELVM v, SQInteger idx, SQUserPointer* ptr) {
  SQUserPointer p = nullptr;
  if (SQ_FAILED(sq_getinstanceup(v, idx, &p, kBlobTag)) || !p) return SQ_ERROR;
  *ptr = static_cast<SQBlob*>(p)->Data();
  return SQ_OK;
}

SQInteger sqstd_getblobsize(HSQUIRRELVM v, SQInteger idx) {
  SQUserPointer p = nullptr;
  if (SQ_FAILED(sq_getinstanceup(v, idx, &p, kBlobTag)) || !p) return -1;
  return static_cast<SQBlob*>(p)->Len();
}

SQRESULT sqstd_register_bloblib(HSQUIRRELVM v) {
  sq_pushstring(v, "blob", -1);
  if (SQ_FAILED(PushBlobClass(v))) {
    // Removes the name pushed above, so a failed registration leaves the table on top as it was.
    sq_pop(v, 1);
    return SQ_ERROR;
  }
  sq_newslot(v, -3, SQFalse);
  sqstd::RegisterFunctions(v, kBlobGlobals);
  return SQ_OK;
}

}  // extern "C"
