// The standard library through scripts: one script per library compared with hand-written
// expected output, then the error paths, the host-side API (file hooks, blobs, restricted system
// library, call-stack dump) and the bounds on regular expressions.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "librariesandsdks/squirrel/sqstdaux.h"
#include "librariesandsdks/squirrel/sqstdblob.h"
#include "librariesandsdks/squirrel/sqstdio.h"
#include "librariesandsdks/squirrel/sqstdmath.h"
#include "librariesandsdks/squirrel/sqstdstring.h"
#include "librariesandsdks/squirrel/sqstdsystem.h"
#include "librariesandsdks/squirrel/squirrel.h"
#include "librariesandsdks/squirrel/testing/sqtest.h"

namespace {

namespace fs = std::filesystem;

// Runs Squirrel scripts and host calls against the registered standard libraries and compares what
// they print or raise with fixed text. SetUp builds a fresh VM with a scratch directory and an
// emptied capture buffer, and TearDown undoes what outlives the VM. Script tests go through Run,
// which compiles the text, calls it on the root table and hands back the error; the output
// collects in sqtest::Printed(). Run expects the VM stack to be empty afterwards, so a test that
// pushes values itself must pop them before calling it. The file-hook test swaps in an in-memory
// layer backed by a map that outlives the handles.
class StdLib : public testing::Test {
 protected:
  HSQUIRRELVM v = nullptr;
  fs::path tmp;

  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // A parameterized test is named like "PrintsExpectedOutput/0"; left in, the slash would make a
    // nested directory that TearDown's remove_all would only half clean.
    for (char& c : name)
      if (c == '/') c = '_';
    tmp = fs::temp_directory_path() / ("sqstd_test_" + name);
    // An aborted earlier run may have left files behind, and some cases rely on a name being
    // absent.
    fs::remove_all(tmp);
    fs::create_directories(tmp);
    v = sq_open(1024);
    sq_setprintfunc(v, sqtest::CapturePrint);
    sqstd_seterrorhandlers(v);
    // The capture buffer is shared by the whole process, so text from the previous test has to go.
    sqtest::Printed().clear();
    // The register calls and SetGlobal below add their slots to the table on top of the stack, so
    // the root table stays there until the final pop.
    sq_pushroottable(v);
    sqstd_register_bloblib(v);
    sqstd_register_iolib(v);
    sqstd_register_systemlib(v);
    sqstd_register_mathlib(v);
    sqstd_register_stringlib(v);
    // The trailing slash lets scripts write TMP + "name" directly.
    SetGlobal("TMP", tmp.string() + "/");
    const char* path = getenv("PATH");
    // getenv gives null for an unset variable, and building a std::string from null is undefined.
    SetGlobal("ENV_PATH", path ? path : "");
    sq_pop(v, 1);
  }
  void TearDown() override {
    if (v) sq_close(v);
    // The hooks are process-wide. Resetting them here also covers a test that left early through a
    // failed ASSERT before its own reset.
    sqstd_setfilehooks(nullptr);
    std::error_code ec;
    // The error_code overload reports failure without throwing, so a file that cannot be removed
    // does not fail the test.
    fs::remove_all(tmp, ec);
  }

  void SetGlobal(const char* name, const std::string& value) {
    sq_pushstring(v, name, -1);
    sq_pushstring(v, value.c_str(), -1);
    // With key and value pushed, the table that was on top sits at -3. The call pops both and
    // leaves the table on top again for the next one.
    sq_newslot(v, -3, SQFalse);
  }

  // Runs `src`; on failure returns false with the error text in `error`. With `raise` a runtime
  // error also goes to the VM's error handler.
  bool Run(const std::string& src, std::string* error = nullptr, bool raise = false) {
    // Compile errors are not raised to the handler here, so they reach the caller only through
    // `error` and leave the captured output alone. A failed compile pushes nothing, hence the
    // direct return.
    if (SQ_FAILED(sq_compilebuffer(v, src.data(), (SQInteger)src.size(), "test.nut", SQFalse))) {
      if (error) *error = LastError();
      return false;
    }
    sq_pushroottable(v);
    // The root table is the single argument, 'this'. The call consumes it but leaves the closure,
    // which the next line pops on success and failure alike.
    const bool ok = SQ_SUCCEEDED(sq_call(v, 1, SQFalse, raise ? SQTrue : SQFalse));
    sq_pop(v, 1);
    if (!ok && error) *error = LastError();
    // Catches a library function or error path that leaves a value behind on the stack.
    EXPECT_EQ(0, sq_gettop(v));
    return ok;
  }
  std::string LastError() {
    sq_getlasterror(v);
    const SQChar* s = "";
    if (SQ_FAILED(sq_getstring(v, -1, &s))) s = "(not a string)";
    // The characters belong to the string object on the VM stack, so they are copied before the
    // pop can release it.
    std::string r = s;
    sq_pop(v, 1);
    return r;
  }
};

class LibraryScript : public StdLib, public testing::WithParamInterface<const char*> {};

TEST_P(LibraryScript, PrintsExpectedOutput) {
  const std::string name = std::string("sqstd_") + GetParam();
  const std::string src = sqtest::ReadFile(sqtest::DataPath(name + ".nut"));
  // An empty script would compile, run and print nothing, so it is stopped before it can be
  // compared.
  ASSERT_FALSE(src.empty()) << "missing script " << name;
  std::string error;
  // The output so far is added to the failure text because it shows how far the script got.
  EXPECT_TRUE(Run(src, &error)) << error << "\n" << sqtest::Printed();
  EXPECT_EQ(sqtest::ReadFile(sqtest::DataPath(name + ".expected")), sqtest::Printed());
}

INSTANTIATE_TEST_SUITE_P(Libraries, LibraryScript,
                         testing::Values("format", "regexp", "blob", "io", "math", "string", "system",
                                         "members"));

// Each line of script must fail with an error containing the given text.
TEST_F(StdLib, BadInputIsAScriptError) {
  const struct {
    const char* script;
    // Only a fragment of the message, looked up with find, so added context around it does not
    // break the case.
    const char* error;
  } cases[] = {
      // format
      {"format(\"%d %d\", 1)", "not enough paramters for the given format string"},
      {"format(\"%s\")", "not enough paramters for the given format string"},
      {"format(\"%d\", \"x\")", "integer expected for the specified format"},
      {"format(\"%f\", null)", "float expected for the specified format"},
      {"format(\"%s\", 5)", "string expected for the specified format"},
      {"format(\"%100d\", 5)", "width format too long"},
      {"format(\"%.100f\", 5)", "precision format too long"},
      {"format(\"%q\", 5)", "invalid format"},
      {"format(\"%n\", 5)", "invalid format"},
      {"format(\"%*d\", 5, 5)", "invalid format"},
      {"format(\"50%\")", "invalid format"},
      // regexp patterns that do not compile
      {"regexp(\"(ab\")", "expected paren"},
      {"regexp(\"ab)\")", "unexpected character"},
      {"regexp(\"[ab\")", "expected paren"},
      {"regexp(\"[]\")", "empty class"},
      {"regexp(\"*a\")", "nothing to repeat"},
      {"regexp(\"a**\")", "nothing to repeat"},
      {"regexp(\"a{2\")", ", or } expected"},
      {"regexp(\"a{2,\")", "expected paren"},
      {"regexp(\"a{3,1}\")", "invalid repetition count"},
      {"regexp(\"a{x}\")", "number expected"},
      {"regexp(\"ab\\\\\")", "trailing '\\'"},
      {"regexp(\"(a{1000}){1000}\")", "expression too big"},
      {"regexp(\"a\").search(\"abc\", 4)", "index out of range"},
      {"regexp(\"a\").capture(\"abc\", -1)", "index out of range"},
      // blob
      {"blob(-1)", "cannot create blob with negative size"},
      {"local b = blob(2); b.readn('i')", "io error"},
      {"local b = blob(4); b.seek(4); b.readn('b')", "io error"},
      {"local b = blob(1); b.readn('z')", "invalid format"},
      {"local b = blob(1); b.writen(1, 'q')", "invalid format"},
      {"local b = blob(0); b.readblob(4)", "no data left to read"},
      {"local b = blob(2); b.readblob(-1)", "invalid parameter"},
      {"local b = blob(2); b[2]", "the index '2' does not exist"},
      {"local b = blob(2); b[-1] = 1", "the index '-1' does not exist"},
      {"local b = blob(2); b.seek(0, 'x')", "invalid origin"},
      {"local b = blob(2); b.resize(-1)", "resize failed"},
      {"local b = blob(2); b.writeblob(regexp(\"a\"))", "invalid parameter"},
      {"blob.instance().len()", "the stream is invalid"},
      {"blob.len.call(regexp(\"a\"))", "invalid type tag"},
      // io
      {"file(TMP + \"missing/none.txt\", \"rb\")", "cannot open file"},
      {"loadfile(TMP + \"none.nut\")", "cannot open the file"},
      {"dofile(TMP + \"none.nut\")", "cannot open the file"},
      {"local f = file(TMP + \"x\", \"wb\"); f.writen(1, 'i'); f = null; f = file(TMP + \"x\", \"rb\"); f.readn('d')", "io error"},
      // system
      {"remove(TMP + \"none\")", "remove() failed"},
      {"rename(TMP + \"none\", TMP + \"other\")", "rename() failed"},
      // string
      {"split(\"a,b\", \"\")", "empty separators string"},
  };
  // The cases share one VM, so a failure must also leave it able to run the next script.
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(Run(c.script, &error)) << c.script;
    EXPECT_NE(std::string::npos, error.find(c.error)) << c.script << " gave: " << error;
  }
}

// Nested loops over a string that cannot match try every way to split it between them; the
// matcher must give up with an error in bounded time instead of running for hours.
TEST_F(StdLib, PathologicalPatternsEndWithAnError) {
  // A run of n letters can be divided among the rounds of (a+)+ in 2^(n-1) ways: for "aaa" these
  // are aaa, aa|a, a|aa and a|a|a. Without a limit the doubling per letter makes these subjects
  // hopeless.
  const char* cases[] = {
      "regexp(\"(a+)+b\").search(\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\")",
      "regexp(\"(a*)*(a*)*c\").match(\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\")",
      "regexp(\"(x|x)*y\").capture(\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\")",
  };
  for (const char* script : cases) {
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    EXPECT_FALSE(Run(script, &error)) << script;
    // The fragment tells the matcher's own limit apart from an unrelated error, which would also
    // make Run fail.
    EXPECT_NE(std::string::npos, error.find("backtracking")) << script << " gave: " << error;
    // A generous bound: it separates a limited search from an exponential one and is no speed
    // target.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << script;
  }
  // loops whose body can match nothing still end, and a long subject does not exhaust the stack
  ASSERT_TRUE(Run("local s = \"\"; for (local i = 0; i < 20000; i += 1) s += \"ab\";\n"
                  "print(regexp(\"(()|a*)*b\").search(\"aaab\").end + \" \" + regexp(\"(ab)*\").search(s).end + \" \" + regexp(\"^.*$\").match(s));"));
  // "aaab" is matched up to its end, 4; 20000 rounds of "ab" make 40000 characters; the last
  // pattern covers the whole string. The failed scripts above printed nothing, so the buffer holds
  // just this.
  EXPECT_EQ("4 40000 true", sqtest::Printed());
}

// An in-memory file layer: what a host installs to serve scripts from archives.
std::map<std::string, std::string> g_files;
struct MemFile {
  // Points at a value inside g_files. Inserting into a std::map does not move existing elements,
  // so opening further files keeps it valid; erasing or clearing the map does not.
  std::string* data;
  SQInteger pos;
};
// The entries are positional: open, read, write, seek, tell, flush, close, eof. Swapping tell,
// flush or close would still compile, because they share a signature.
const SQFileHooks kMemHooks = {
    [](const SQChar* name, const SQChar* mode) -> SQFILE {
      auto it = g_files.find(name);
      if (it == g_files.end()) {
        // Only the first letter of the mode counts: "rb" on an unknown name fails, while "wb" and
        // "wb+" create an entry.
        if (mode[0] != 'w') return nullptr;
        it = g_files.emplace(name, std::string()).first;
      }
      // Opening for writing truncates, as fopen does.
      if (mode[0] == 'w') it->second.clear();
      return new MemFile{&it->second, 0};
    },
    [](void* buf, SQInteger size, SQFILE f) -> SQInteger {
      MemFile* m = static_cast<MemFile*>(f);
      // The count is cut to what is left past pos. A request for 16384 bytes at the start of a
      // 4-byte file returns 4, and the next one returns 0, which the reading side takes as the
      // end.
      const SQInteger n = std::min<SQInteger>(size, (SQInteger)m->data->size() - m->pos);
      memcpy(buf, m->data->data() + m->pos, (size_t)n);
      m->pos += n;
      return n;
    },
    [](const void* buf, SQInteger size, SQFILE f) -> SQInteger {
      MemFile* m = static_cast<MemFile*>(f);
      // replace limits the replaced length to what exists, so one call both overwrites and
      // appends: with "abcd" and pos 2, writing "XYZ" gives "abXYZ" and pos 5.
      m->data->replace((size_t)m->pos, (size_t)size, static_cast<const char*>(buf), (size_t)size);
      m->pos += size;
      return size;
    },
    [](SQFILE f, SQInteger offset, SQInteger origin) -> SQInteger {
      MemFile* m = static_cast<MemFile*>(f);
      const SQInteger base = origin == SQ_SEEK_SET ? 0 : origin == SQ_SEEK_CUR ? m->pos : (SQInteger)m->data->size();
      // The position may equal the size, which is the end, but not pass it. A refused seek leaves
      // pos where it was.
      if (base + offset < 0 || base + offset > (SQInteger)m->data->size()) return -1;
      m->pos = base + offset;
      return 0;
    },
    [](SQFILE f) -> SQInteger { return static_cast<MemFile*>(f)->pos; },
    [](SQFILE) -> SQInteger { return 0; },
    [](SQFILE f) -> SQInteger {
      // Only the handle goes; the bytes stay in g_files, where a later open or the test itself
      // finds them.
      delete static_cast<MemFile*>(f);
      return 0;
    },
    [](SQFILE f) -> SQInteger {
      MemFile* m = static_cast<MemFile*>(f);
      return m->pos >= (SQInteger)m->data->size();
    },
};

TEST_F(StdLib, FileFunctionsGoThroughTheInstalledHooks) {
  // g_files is a global, so entries could otherwise survive from an earlier run of the test in the
  // same process.
  g_files.clear();
  g_files["pack/lib.nut"] = "return \"from the archive \" + arg;";
  sqstd_setfilehooks(&kMemHooks);
  ASSERT_TRUE(Run("arg <- 7; print(dofile(\"pack/lib.nut\") + \"\\n\");\n"
                  "local f = file(\"pack/new.bin\", \"wb\"); f.writen(0x64636261, 'i'); f = null;\n"
                  "function twice(x) { return x * 2; }\n"
                  "writeclosuretofile(\"pack/twice.cnut\", twice);\n"
                  "print(loadfile(\"pack/twice.cnut\")(21) + \"\\n\");\n"
                  "print(file(\"pack/new.bin\", \"rb\").len());"));
  // The archive script sees arg as 7, the reloaded closure doubles 21 to 42, and one 'i' element
  // takes 4 bytes.
  EXPECT_EQ("from the archive 7\n42\n4", sqtest::Printed());
  // 0x64636261 stored low byte first is 61 62 63 64, the letters "abcd".
  EXPECT_EQ("abcd", g_files["pack/new.bin"]);
  // Shows that none of the writes fell through to the real file system.
  EXPECT_FALSE(fs::exists("pack"));
  sqstd_setfilehooks(nullptr);
  // Passing null must bring back the C runtime hooks, not leave the table empty.
  EXPECT_EQ(sqstd_crtfilehooks(), sqstd_getfilehooks());
}

// A compiled closure file is outside input: a damaged one is refused with an error.
TEST_F(StdLib, CorruptClosureFileIsAnError) {
  ASSERT_TRUE(Run("function f(a) { return a + 1; } writeclosuretofile(TMP + \"f.cnut\", f);"));
  std::string bytes = sqtest::ReadFile(tmp / "f.cnut");
  // With more than 20 bytes, half the file is at least 10, so the two cuts below are really
  // different ones.
  ASSERT_GT(bytes.size(), 20u);
  // Both cuts keep the leading FA FA, so loadfile still takes the closure path and the refusal
  // comes from the closure reader rather than from the script compiler.
  for (size_t cut : {bytes.size() / 2, size_t(3)}) {
    std::ofstream(tmp / "f.cnut", std::ios::binary | std::ios::trunc) << bytes.substr(0, cut);
    std::string error;
    EXPECT_FALSE(Run("loadfile(TMP + \"f.cnut\")", &error)) << cut;
    EXPECT_FALSE(error.empty());
  }
  // The explicit length of 4 keeps the zero byte, at which a plain C string would end. FF FE at
  // the front is the UTF-16 mark that loadfile looks for.
  std::ofstream(tmp / "u16.nut", std::ios::binary) << std::string("\xFF\xFEr\0", 4);
  std::string error;
  EXPECT_FALSE(Run("loadfile(TMP + \"u16.nut\")", &error));
  // Compared whole, so it has to equal the library's message letter for letter.
  EXPECT_EQ("Unrecognozed ecoding", error);
}

TEST_F(StdLib, HostCreatesAndReadsBlobs) {
  unsigned char* p = static_cast<unsigned char*>(sqstd_createblob(v, 3));
  ASSERT_NE(nullptr, p);
  p[0] = 1, p[1] = 2, p[2] = 3;
  EXPECT_EQ(3, sqstd_getblobsize(v, -1));
  SQUserPointer back;
  ASSERT_TRUE(SQ_SUCCEEDED(sqstd_getblob(v, -1, &back)));
  // The host gets the blob's own buffer, not a copy, which is why the bytes stored through p show
  // up in the script below.
  EXPECT_EQ(p, back);
  sq_pushroottable(v);
  sq_pushstring(v, "hostblob", -1);
  // The stack is blob, root table, key, so -3 is the blob; after this push the same index means
  // the root table for sq_newslot.
  sq_push(v, -3);
  sq_newslot(v, -3, SQFalse);
  // Drops the root table and the first reference to the blob. The slot hostblob now keeps it
  // alive, and Run gets the empty stack it checks for.
  sq_pop(v, 2);
  ASSERT_TRUE(Run("print(typeof hostblob + \" \" + hostblob[2] + \" \" + hostblob.readn('w'));"));
  // Indexing does not move the read position, so readn('w') still starts at byte 0 and combines 1
  // and 2 low byte first: 1 + 2 * 256 = 513.
  EXPECT_EQ("blob 3 513", sqtest::Printed());
  sq_pushinteger(v, 5);
  // An integer is no blob: the size query answers -1 and sqstd_getblob fails.
  EXPECT_EQ(-1, sqstd_getblobsize(v, -1));
  EXPECT_TRUE(SQ_FAILED(sqstd_getblob(v, -1, &back)));
  sq_pop(v, 1);
}

TEST_F(StdLib, RestrictedSystemLibraryHasNoCommandsOrFileRemoval) {
  // A second VM is needed because the fixture's own one already has the full system library.
  HSQUIRRELVM r = sq_open(256);
  sq_pushroottable(r);
  sqstd_register_systemlib_restricted(r);
  for (const char* name : {"getenv", "clock", "time", "date", "system", "remove", "rename"}) {
    sq_pushstring(r, name, -1);
    // The lookup replaces the key with the value when the name exists; otherwise nothing is left
    // to pop, hence the condition on the next line.
    const bool present = SQ_SUCCEEDED(sq_rawget(r, -2));
    if (present) sq_pop(r, 1);
    const std::string n = name;
    // Expects the first four names to be there and the last three to be missing, so a library that
    // registered nothing would fail too.
    EXPECT_EQ(n != "system" && n != "remove" && n != "rename", present) << name;
  }
  sq_pop(r, 1);
  sq_close(r);
}

TEST_F(StdLib, RuntimeErrorPrintsCallStackWithLocals) {
  std::string error;
  // inner divides by zero while its parameters and locals are live, giving the dump an integer, a
  // string, a float and a null to print. Raising is switched on, since otherwise the handler would
  // not run.
  EXPECT_FALSE(Run("function inner(count, label) { local ratio = 0.5; local missing = null; return count / 0; }\n"
                   "function outer() { local list = [1]; local r = inner(3, \"name\"); return r; }\n"
                   "outer();",
                   &error, true));
  const std::string out = sqtest::Printed();
  const char* expected[] = {
      "AN ERROR HAS OCCURED [division by zero]", "CALLSTACK", "*FUNCTION [inner()] test.nut line [1]",
      "*FUNCTION [outer()] test.nut line [2]",   "LOCALS",    "[count] 3",
      "[label] \"name\"",                        "[ratio] 0.5", "[missing] NULL",
      "[list] ARRAY",                            "[this] TABLE",
  };
  for (const char* line : expected) EXPECT_NE(std::string::npos, out.find(line)) << line << " in\n" << out;
  // Frames are listed from the innermost outwards, so inner has to be printed before its caller.
  EXPECT_LT(out.find("inner()"), out.find("outer()"));
}

TEST_F(StdLib, CompileErrorGoesToThePrintFunction) {
  sqtest::Printed().clear();
  // 9 is the length of "local = ;". The last argument turns on error raising, which sends the
  // message to the compiler error handler.
  EXPECT_TRUE(SQ_FAILED(sq_compilebuffer(v, "local = ;", 9, "broken.nut", SQTrue)));
  EXPECT_NE(std::string::npos, sqtest::Printed().find("broken.nut line = (1)")) << sqtest::Printed();
}

TEST_F(StdLib, FormatFromTheHost) {
  sq_pushstring(v, "%s:%03d", -1);
  sq_pushstring(v, "id", -1);
  sq_pushinteger(v, 7);
  SQChar* out;
  SQInteger len;
  // -3 is the format string; its two arguments lie above it in order.
  ASSERT_TRUE(SQ_SUCCEEDED(sqstd_format(v, -3, &len, &out)));
  // Width 3 with zero padding turns 7 into 007. The string is built from the returned length
  // rather than from a terminator.
  EXPECT_EQ("id:007", std::string(out, (size_t)len));
  sq_pop(v, 3);
}

TEST_F(StdLib, RexCApi) {
  const SQChar* error = nullptr;
  // A failed compile returns null and leaves the reason in `error`, so there is nothing to free.
  EXPECT_EQ(nullptr, sqstd_rex_compile("(a", &error));
  EXPECT_STREQ("expected paren", error);
  SQRex* rex = sqstd_rex_compile("(\\d+)x(y)?", &error);
  ASSERT_NE(nullptr, rex);
  const char* text = "ab12xz";
  const SQChar *b, *e;
  ASSERT_TRUE(sqstd_rex_search(rex, text, &b, &e));
  // The match is "12x": it begins at offset 2, and the end pointer is one past its last character,
  // 5.
  EXPECT_EQ(2, b - text);
  EXPECT_EQ(5, e - text);
  // The whole match counts as expression 0, followed by the two groups.
  EXPECT_EQ(3, sqstd_rex_getsubexpcount(rex));
  SQRexMatch m;
  ASSERT_TRUE(sqstd_rex_getsubexp(rex, 1, &m));
  EXPECT_EQ("12", std::string(m.begin, (size_t)m.len));
  ASSERT_TRUE(sqstd_rex_getsubexp(rex, 2, &m));
  // The optional (y) took no part in the match: the index is valid and the call succeeds, but
  // begin is null.
  EXPECT_EQ(nullptr, m.begin);
  EXPECT_FALSE(sqstd_rex_getsubexp(rex, 3, &m));
  // match wants the whole text covered, so the "ab" in front that search skipped makes it fail.
  EXPECT_FALSE(sqstd_rex_match(rex, text));
  EXPECT_TRUE(sqstd_rex_match(rex, "9xy"));
  // The range ends after "ab12", so the x that the pattern needs lies outside it.
  EXPECT_FALSE(sqstd_rex_searchrange(rex, text, text + 4, &b, &e));
  // A text that does not match is an ordinary result and leaves no error in the expression.
  EXPECT_EQ(nullptr, sqstd_rex_geterror(rex));
  sqstd_rex_free(rex);
}

}  // namespace
