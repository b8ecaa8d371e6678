// The io library: file objects over the current file hooks, script loading and closure files.
#include "librariesandsdks/squirrel/sqstdio.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "librariesandsdks/squirrel/sqstdstream.h"

namespace {

// ---- the C runtime's file functions, the default hooks
SQFILE CrtOpen(const SQChar* filename, const SQChar* mode) { return fopen(filename, mode); }
// A size of zero or less is answered here, since the cast to size_t would turn a negative one into
// a huge count.
SQInteger CrtRead(void* buffer, SQInteger size, SQFILE f) {
  return size <= 0 ? 0 : (SQInteger)fread(buffer, 1, (size_t)size, (FILE*)f);
}
SQInteger CrtWrite(const void* buffer, SQInteger size, SQFILE f) {
  return size <= 0 ? 0 : (SQInteger)fwrite(buffer, 1, (size_t)size, (FILE*)f);
}
SQInteger CrtSeek(SQFILE f, SQInteger offset, SQInteger origin) {
  // Translates the library's own origin codes, which need not have the values of the SEEK_
  // constants; an unknown code is refused.
  int whence;
  switch (origin) {
    case SQ_SEEK_CUR: whence = SEEK_CUR; break;
    case SQ_SEEK_END: whence = SEEK_END; break;
    case SQ_SEEK_SET: whence = SEEK_SET; break;
    default: return -1;
  }
  return fseek((FILE*)f, offset, whence) == 0 ? 0 : -1;
}
SQInteger CrtTell(SQFILE f) { return (SQInteger)ftell((FILE*)f); }
SQInteger CrtFlush(SQFILE f) { return fflush((FILE*)f); }
SQInteger CrtClose(SQFILE f) { return fclose((FILE*)f); }
SQInteger CrtEof(SQFILE f) { return feof((FILE*)f); }

// Positional, in the order open, read, write, seek, tell, flush, close, eof.
const SQFileHooks kCrtHooks = {CrtOpen, CrtRead, CrtWrite, CrtSeek, CrtTell, CrtFlush, CrtClose, CrtEof};
// Process-wide and not null: sqstd_setfilehooks replaces null by the C runtime table. The table is
// not copied, so an installed one must outlive its use here and in open streams.
const SQFileHooks* g_hooks = &kCrtHooks;

const int kFileTagAnchor = 0;
const SQUserPointer kFileTag = (SQUserPointer)&kFileTagAnchor;

// A stream over one file handle. It remembers the hooks the handle was opened with, so installing
// other hooks later does not send an open file to the wrong functions.
class SQFileStream : public SQStream {
 public:
  SQFileStream(const SQFileHooks* hooks, SQFILE handle, bool owns) : hooks_(hooks), handle_(handle), owns_(owns) {}
  ~SQFileStream() override { Close(); }
  void Close() {
    if (handle_ && owns_) hooks_->close(handle_);
    // Cleared even when the handle is not owned, so IsValid turns false and a second Close, such
    // as the destructor's, does nothing.
    handle_ = nullptr;
  }
  SQInteger Read(void* buffer, SQInteger size) override { return hooks_->read(buffer, size, handle_); }
  SQInteger Write(const void* buffer, SQInteger size) override { return hooks_->write(buffer, size, handle_); }
  SQInteger Flush() override { return hooks_->flush(handle_); }
  SQInteger Tell() override { return hooks_->tell(handle_); }
  SQInteger Len() override {
    const SQInteger prev = Tell();
    // Without a readable position there would be no way back, so the length is reported as -1
    // before anything moves.
    if (prev < 0 || hooks_->seek(handle_, 0, SQ_SEEK_END) != 0) return -1;
    const SQInteger size = Tell();
    // Measuring moved the file to its end; this puts the position back so that reading continues
    // where it was.
    hooks_->seek(handle_, prev, SQ_SEEK_SET);
    return size;
  }
  SQInteger Seek(SQInteger offset, SQInteger origin) override { return hooks_->seek(handle_, offset, origin); }
  bool IsValid() override { return handle_ != nullptr; }
  // At the end exactly when the position is the length: a file read to its last byte is at its
  // end before a read fails there, as a blob is.
  bool EOS() override {
    const SQInteger pos = Tell();
    // A failed Tell gives a negative position and must not equal a failed Len, which is -1 as
    // well.
    return pos >= 0 && pos == Len();
  }
  SQFILE Handle() const { return handle_; }

 private:
  const SQFileHooks* hooks_;
  SQFILE handle_;
  bool owns_;
};

SQInteger FileConstructor(HSQUIRRELVM v) {
  const SQChar* filename;
  const SQChar* mode;
  sq_getstring(v, 2, &filename);
  sq_getstring(v, 3, &mode);
  SQFILE f = sqstd_fopen(filename, mode);
  if (!f) return sq_throwerror(v, "cannot open file");
  // Uses the same g_hooks that sqstd_fopen has just used, so the handle and its functions belong
  // together. The stream owns the handle and closes it.
  sqstd::AttachStream(v, 1, new SQFileStream(g_hooks, f, true));
  return 0;
}

SQInteger FileTypeof(HSQUIRRELVM v) {
  sq_pushstring(v, "file", -1);
  return 1;
}

const SQRegFunction kFileMethods[] = {
    {"constructor", FileConstructor, 3, "xss"},
    {"_typeof", FileTypeof, 1, "x"},
    {nullptr, nullptr, 0, nullptr}};

SQRESULT CreateFileClass(HSQUIRRELVM v) { return sqstd::MakeStreamClass(v, kFileTag, kFileMethods); }
SQRESULT PushFileClass(HSQUIRRELVM v) { return sqstd::PushRegistryClass(v, "std_file", CreateFileClass); }

SQRESULT PushFileObject(HSQUIRRELVM v, const SQFileHooks* hooks, SQFILE file, bool own) {
  if (SQ_FAILED(PushFileClass(v))) return SQ_ERROR;
  sq_createinstance(v, -1);
  // Removes the class from under the instance, so that the file object alone is left on the stack.
  sq_remove(v, -2);
  sqstd::AttachStream(v, -1, new SQFileStream(hooks, file, own));
  return SQ_OK;
}

// Reads a whole file through the hooks; false when it cannot be opened or read.
bool ReadWholeFile(const SQChar* filename, std::string& out) {
  SQFILE f = sqstd_fopen(filename, "rb");
  if (!f) return false;
  char chunk[16384];
  bool ok = true;
  for (;;) {
    const SQInteger n = g_hooks->read(chunk, sizeof chunk, f);
    // Custom hooks may return anything; a count outside the buffer must not reach append.
    if (n < 0 || n > (SQInteger)sizeof chunk) {
      ok = false;
      break;
    }
    out.append(chunk, (size_t)n);
    // A short read counts as the end. A file of exactly 16384 bytes therefore takes a second read,
    // which returns 0.
    if (n < (SQInteger)sizeof chunk) break;
  }
  // Reached on the failure path too, because the loop leaves with break instead of returning.
  sqstd_fclose(f);
  return ok;
}

// A cursor over bytes owned by someone else; the string must outlive the closure reader that uses
// it.
struct MemoryReader {
  const std::string* data;
  size_t pos;
};

SQInteger ReadMemory(SQUserPointer up, SQUserPointer dest, SQInteger size) {
  MemoryReader* r = static_cast<MemoryReader*>(up);
  const size_t left = r->data->size() - r->pos;
  // Hands out no more than is left: with 10 bytes remaining, a request for 16 gives 10. A
  // truncated closure thus shows up as a short read.
  const size_t n = size < 0 ? 0 : ((size_t)size < left ? (size_t)size : left);
  memcpy(dest, r->data->data() + r->pos, n);
  r->pos += n;
  return (SQInteger)n;
}

SQInteger WriteFile(SQUserPointer up, SQUserPointer src, SQInteger size) {
  // With an element size of 1, the element count returned is the number of bytes written.
  return sqstd_fwrite(src, 1, size, (SQFILE)up);
}

SQInteger ScriptLoadFile(HSQUIRRELVM v) {
  const SQChar* filename;
  SQBool printerror = SQFalse;
  sq_getstring(v, 2, &filename);
  // The flag is optional. Without it, compile errors are not sent to the error handler and the
  // caller only gets the failure.
  if (sq_gettop(v) > 2) sq_getbool(v, 3, &printerror);
  if (SQ_FAILED(sqstd_loadfile(v, filename, printerror))) return SQ_ERROR;
  return 1;
}

SQInteger ScriptDoFile(HSQUIRRELVM v) {
  const SQChar* filename;
  SQBool printerror = SQFalse;
  sq_getstring(v, 2, &filename);
  if (sq_gettop(v) > 2) sq_getbool(v, 3, &printerror);
  sq_push(v, 1);  // the caller's 'this' runs the script
  if (SQ_FAILED(sqstd_dofile(v, filename, SQTrue, printerror))) return SQ_ERROR;
  // sqstd_dofile left the script's result on top; that is what the caller receives.
  return 1;
}

SQInteger ScriptWriteClosureToFile(HSQUIRRELVM v) {
  const SQChar* filename;
  sq_getstring(v, 2, &filename);
  if (SQ_FAILED(sqstd_writeclosuretofile(v, filename))) return SQ_ERROR;
  return 0;
}

// In the type letters s is a string, b a bool and c a closure; a count of -2 means at least 'this'
// and the file name. The functions above read their arguments without checking them again.
const SQRegFunction kIoGlobals[] = {
    {"loadfile", ScriptLoadFile, -2, ".sb"},
    {"dofile", ScriptDoFile, -2, ".sb"},
    {"writeclosuretofile", ScriptWriteClosureToFile, 3, ".sc"},
    {nullptr, nullptr, 0, nullptr}};

}  // namespace

extern "C" {

const SQFileHooks* sqstd_crtfilehooks(void) { return &kCrtHooks; }
void sqstd_setfilehooks(const SQFileHooks* hooks) { g_hooks = hooks ? hooks : &kCrtHooks; }
const SQFileHooks* sqstd_getfilehooks(void) { return g_hooks; }

SQFILE sqstd_fopen(const SQChar* filename, const SQChar* mode) { return g_hooks->open(filename, mode); }
SQInteger sqstd_fread(SQUserPointer buffer, SQInteger size, SQInteger count, SQFILE file) {
  if (size <= 0 || count <= 0) return 0;
  // Returns whole elements, as fread does: 10 bytes read with size 4 give 2. The check above also
  // keeps this division away from zero.
  return g_hooks->read(buffer, size * count, file) / size;
}
SQInteger sqstd_fwrite(const SQUserPointer buffer, SQInteger size, SQInteger count, SQFILE file) {
  if (size <= 0 || count <= 0) return 0;
  return g_hooks->write(buffer, size * count, file) / size;
}
SQInteger sqstd_fseek(SQFILE file, SQInteger offset, SQInteger origin) { return g_hooks->seek(file, offset, origin); }
SQInteger sqstd_ftell(SQFILE file) { return g_hooks->tell(file); }
SQInteger sqstd_fflush(SQFILE file) { return g_hooks->flush(file); }
SQInteger sqstd_fclose(SQFILE file) { return g_hooks->close(file); }
SQInteger sqstd_feof(SQFILE file) { return g_hooks->eof(file); }

SQRESULT sqstd_createfile(HSQUIRRELVM v, SQFILE file, SQBool own) {
  // The handle has to come from the hooks current at this moment, since the stream keeps them for
  // its whole life.
  return PushFileObject(v, g_hooks, file, own != SQFalse);
}

SQRESULT sqstd_getfile(HSQUIRRELVM v, SQInteger idx, SQFILE* file) {
  SQUserPointer p = nullptr;
  // The tag check comes first, so the cast below cannot be applied to another kind of stream such
  // as a blob.
  if (SQ_FAILED(sq_getinstanceup(v, idx, &p, kFileTag)) || !p) return sq_throwerror(v, "not a file");
  *file = static_cast<SQFileStream*>(p)->Handle();
  return SQ_OK;
}

// A file beginning with FA FA holds a compiled closure; anything else is source text, optionally
// behind a UTF-8 byte order mark. Source in UTF-16 cannot be compiled by this byte-string build.
SQRESULT sqstd_loadfile(HSQUIRRELVM v, const SQChar* filename, SQBool printerror) {
  std::string data;
  if (!ReadWholeFile(filename, data)) return sq_throwerror(v, "cannot open the file");
  // The length is tested first so that memcmp stays inside a file shorter than the mark.
  const auto starts = [&data](const char* prefix, size_t n) { return data.size() >= n && memcmp(data.data(), prefix, n) == 0; };
  if (starts("\xFA\xFA", 2)) {
    // Starts at 0, not behind the two signature bytes: the closure reader consumes those itself.
    MemoryReader r{&data, 0};
    return sq_readclosure(v, ReadMemory, &r);
  }
  if (starts("\xFF\xFE", 2) || starts("\xFE\xFF", 2)) return sq_throwerror(v, "Unrecognozed ecoding");
  const size_t skip = starts("\xEF\xBB\xBF", 3) ? 3 : 0;
  // The file name becomes the source name shown in error messages and call stacks. For a 13-byte
  // file with a byte order mark, 10 bytes are compiled.
  return sq_compilebuffer(v, data.data() + skip, (SQInteger)(data.size() - skip), filename, printerror);
}

SQRESULT sqstd_dofile(HSQUIRRELVM v, const SQChar* filename, SQBool retval, SQBool printerror) {
  // On entry the value on top serves as 'this'. A successful load puts the closure above it, which
  // is why the next line finds 'this' at -2.
  if (SQ_FAILED(sqstd_loadfile(v, filename, printerror))) return SQ_ERROR;
  sq_push(v, -2);  // 'this'
  if (SQ_FAILED(sq_call(v, 1, retval, SQTrue))) {
    sq_pop(v, 1);  // the closure
    return SQ_ERROR;
  }
  sq_remove(v, retval ? -2 : -1);  // the closure, keeping the result above 'this'
  return SQ_OK;
}

SQRESULT sqstd_writeclosuretofile(HSQUIRRELVM v, const SQChar* filename) {
  if (sq_gettype(v, -1) != OT_CLOSURE) return sq_throwerror(v, "the object is not a closure");
  SQFILE f = sqstd_fopen(filename, "wb+");
  if (!f) return sq_throwerror(v, "cannot open the file");
  const SQRESULT r = sq_writeclosure(v, WriteFile, f);
  // Closed before the result is examined, so the handle is released in either case. The close
  // result matters because buffered data may only be written at that point.
  const bool closed = sqstd_fclose(f) == 0;
  if (SQ_FAILED(r)) return SQ_ERROR;
  if (!closed) return sq_throwerror(v, "io error");
  return SQ_OK;
}

SQRESULT sqstd_register_iolib(HSQUIRRELVM v) {
  // Remembered so that both exits can restore the caller's stack, with the target table on top.
  const SQInteger top = sq_gettop(v);
  sq_pushstring(v, "file", -1);
  if (SQ_FAILED(PushFileClass(v))) {
    sq_settop(v, top);
    return SQ_ERROR;
  }
  sq_newslot(v, -3, SQFalse);
  static const struct {
    const char* name;
    FILE* file;
  } kStd[] = {{"stdout", stdout}, {"stdin", stdin}, {"stderr", stderr}};
  for (const auto& s : kStd) {
    sq_pushstring(v, s.name, -1);
    // These handles are FILE pointers of the C runtime, so they are bound to its hooks even if the
    // host has installed others. They are not owned: dropping the script object must not close the
    // process's stdout.
    PushFileObject(v, &kCrtHooks, s.file, false);
    sq_newslot(v, -3, SQFalse);
  }
  sqstd::RegisterFunctions(v, kIoGlobals);
  sq_settop(v, top);
  return SQ_OK;
}

}  // extern "C"
