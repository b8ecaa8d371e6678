// What scripts written for the language's reference build observe: short scripts with the exact
// output that build gave them (sort order of equal values, failed assignments, blob and file
// details, regular expression and type errors, and what the compiler accepts).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "librariesandsdks/squirrel/sqstdblob.h"
#include "librariesandsdks/squirrel/sqstdio.h"
#include "librariesandsdks/squirrel/sqstdstring.h"
#include "librariesandsdks/squirrel/squirrel.h"
#include "librariesandsdks/squirrel/testing/sqtest.h"

namespace {

namespace fs = std::filesystem;

// Runs short scripts in a fresh VM and compares the text each one produces with a fixed
// expectation. Every table entry becomes one parameterised test: the fixture opens a VM with the
// blob, file and string libraries, then compiles and calls the script. Printed text, a compile
// error and an uncaught runtime error are folded into one string, so a single comparison covers
// all three outcomes. The print buffer lives outside the fixture and has to be emptied before a
// script runs.
struct CompatCase {
  // Also serves as the test's name suffix and its directory name, so it must be unique and hold
  // just letters, digits and underscores.
  const char* name;
  // Line breaks matter here: at the top level, "local t = {}; print(1)" fails to compile, so
  // scripts put "\n" after such a closing brace.
  const char* script;
  const char* output;  // what it prints; a compile error reads "compile: <message>"
};

// Outputs are compared exactly, trailing spaces included. Sorting [2, 1.0, 2.0, 1] must give 1.0,
// 1, 2.0, 2: the integer 2 came first but ends up behind its equal 2.0. swap2(0x1234) must give
// 1192978, which is 0x123412, not 0x3412. The file case writes four bytes; eos is 0 after reading
// three and 1 right after the fourth, without a failed read.
const CompatCase kCases[] = {
    // equal values keep the quicksort's order, not their original one, and the comparison
    // function sees the quicksort's sequence of pairs
    {"sort_ties_with_function",
     "local rows = [[2,\"a\"],[1,\"a\"],[2,\"b\"],[1,\"b\"]]\n"
     "rows.sort(function(x, y) { print(x[0] + x[1] + y[0] + y[1] + \" \"); return x[0] < y[0] ? -1 : (x[0] > y[0] ? 1 : 0) })\n"
     "print(\"\\n\"); foreach (r in rows) print(r[0] + r[1] + \" \")",
     "1a2a 2b2a 1b2a 1b2a 1a1b 2b1b 2b1b 1a1b \n1a 1b 2b 2a "},
    {"sort_ties_without_function",
     "local a = [2, 1.0, 2.0, 1]; a.sort(); foreach (x in a) print(typeof x + \" \")",
     "float integer float integer "},
    {"sort_orders_many_values",
     "local a = []; for (local i = 0; i < 200; i++) a.append((i * 37) % 101)\n"
     "a.sort(); local ok = true; for (local i = 1; i < a.len(); i++) if (a[i - 1] > a[i]) ok = false\n"
     "print(ok + \" \" + a.len())",
     "true 200"},
    // '=' never creates a slot, and a class's slots change only through '<-'
    {"set_missing_table_slot", "local t = {}\ntry { t.x = 1 } catch (e) print(e)",
     "the index 'x' does not exist"},
    {"set_existing_class_slot", "class C { y = 1 } try { C.y = 2 } catch (e) print(e + \" \" + C.y)",
     "the index 'y' does not exist 1"},
    {"set_missing_class_slot", "class C {} try { C.z = 2 } catch (e) print(e)", "the index 'z' does not exist"},
    {"set_missing_instance_slot", "class C { y = 1 } local c = C(); try { c.z = 2 } catch (e) print(e)",
     "the index 'z' does not exist"},
    {"set_on_string", "try { \"abc\".x = 1 } catch (e) print(e)", "the index 'x' does not exist"},
    {"set_on_null", "local n = null; try { n.x = 1 } catch (e) print(e)", "the index 'x' does not exist"},
    {"set_existing_slots", "local t = {a = 1}\nclass C { y = 1 } local c = C(); t.a = 2; c.y = 3; print(t.a + \" \" + c.y)",
     "2 3"},
    // blob helpers and stream ends
    {"swap2_keeps_the_upper_bits", "print(swap2(0x112211) + \" \" + swap2(0x1234) + \" \" + swap2(0x8000))",
     "2232610 1192978 -8388480"},
    {"file_eos_at_the_end",
     "local f = file(TMP + \"four.bin\", \"wb\"); f.writen(0x636261, 'i'); f = null\n"
     "f = file(TMP + \"four.bin\", \"rb\"); f.readblob(3); print(f.eos() + \" \")\n"
     "f.readblob(1); print(f.eos() + \" \" + f.tell() + \" \" + f.len())",
     "0 1 4 4"},
    // texts of errors
    {"regexp_unclosed_group", "try { regexp(\"(ab\") } catch (e) print(e)", "expected paren"},
    {"regexp_stray_paren", "try { regexp(\"ab)\") } catch (e) print(e)", "unexpected character"},
    {"regexp_count_not_a_number", "try { regexp(\"a{x}\") } catch (e) print(e)", "number expected"},
    {"regexp_reversed_range_compiles_and_matches_nothing",
     "local r = regexp(\"[z-a]\"); print(r.match(\"a\") + \" \" + r.match(\"z\") + \" \" + (r.search(\"azm\") == null))",
     "false false true"},
    {"type_list_names_each_bit", "try { [3, 1].sort(5) } catch (e) print(e)",
     "parameter 1 has an invalid type 'integer' ; expected: 'function|function'"},
    // what the compiler accepts
    {"local_function_is_no_declaration", "local function f() { return 1 }", "compile: expected 'IDENTIFIER'"},
    {"hash_starts_no_comment", "# a remark\nprint(1)", "compile: expression expected"},
    {"verbatim_string", "print(@\"a\\n\"\"b\"\"\nc\")", "a\\n\"b\"\nc"},
    {"empty_statement_then_statement_on_one_line", "print(\"a\"); ; print(\"b\")",
     "compile: end of statement expected (; or lf)"},
    {"semicolon_then_empty_statement_then_statement", "print(\"a\");; print(\"b\")",
     "compile: end of statement expected (; or lf)"},
    {"two_semicolons_then_statement", ";; print(\"a\")", "a"},
    {"semicolon_after_a_brace_then_statement", "local t = {}; print(\"a\")",
     "compile: end of statement expected (; or lf)"},
    {"two_semicolons_after_a_brace_then_statement", "local t = {};; print(\"a\")", "a"},
    {"semicolon_after_a_brace_in_a_function", "function f() { local t = {}; print(\"a\") } f()", "a"},
    {"empty_statement_then_new_line", ";\nprint(\"a\")", "a"},
    {"empty_statement_inside_a_block", "{ ; print(\"a\") }", "a"},
};

class Compat : public testing::TestWithParam<CompatCase> {
 protected:
  void SetUp() override {
    tmp_ = fs::temp_directory_path() / (std::string("squirrel_compat_") + GetParam().name);
    // Clears what an interrupted earlier run may have left under the same name.
    fs::remove_all(tmp_);
    fs::create_directories(tmp_);
    v_ = sq_open(1024);
    sq_setprintfunc(v_, sqtest::CapturePrint);
    // Without this, text captured from an earlier case would come before this one's.
    sqtest::Printed().clear();
    // The library registrations and the TMP slot below all add to the table on top of the stack.
    sq_pushroottable(v_);
    sqstd_register_bloblib(v_);
    sqstd_register_iolib(v_);
    sqstd_register_stringlib(v_);
    sq_pushstring(v_, "TMP", -1);
    // The trailing slash lets a script write TMP + "four.bin".
    sq_pushstring(v_, (tmp_.string() + "/").c_str(), -1);
    // The table sits at -3, under key and value; both are popped, leaving the table for the last
    // pop.
    sq_newslot(v_, -3, SQFalse);
    sq_pop(v_, 1);
  }
  void TearDown() override {
    // Closing the VM first releases file objects still alive, so no handle is open when the
    // directory goes.
    sq_close(v_);
    std::error_code ec;
    // The error_code overload does not throw, so a failed cleanup does not fail the test.
    fs::remove_all(tmp_, ec);
  }

  std::string LastError() {
    sq_getlasterror(v_);
    // Stays in place when the error is not a string, since sq_getstring then leaves the pointer
    // alone.
    const SQChar* s = "(not a string)";
    sq_getstring(v_, -1, &s);
    // Copied before the pop, because the characters belong to the VM's string object.
    std::string r = s;
    sq_pop(v_, 1);
    return r;
  }

  // Everything the script printed, or the compile error.
  std::string Run(const std::string& src) {
    if (SQ_FAILED(sq_compilebuffer(v_, src.data(), (SQInteger)src.size(), "compat.nut", SQFalse)))
      return "compile: " + LastError();
    // The root table is the script's 'this', the one argument counted in the call.
    sq_pushroottable(v_);
    const bool ok = SQ_SUCCEEDED(sq_call(v_, 1, SQFalse, SQFalse));
    // The call removes its argument but leaves the closure, which goes here.
    sq_pop(v_, 1);
    // Text printed before an uncaught error is kept, with no separator: printing "a" and then
    // failing on a missing x gives "aerror: the index 'x' does not exist".
    return ok ? sqtest::Printed() : sqtest::Printed() + "error: " + LastError();
  }

  HSQUIRRELVM v_ = nullptr;
  fs::path tmp_;
};

// One side is a std::string, so this compares characters, not pointers.
TEST_P(Compat, PrintsWhatTheReferenceBuildPrinted) { EXPECT_EQ(GetParam().output, Run(GetParam().script)); }

INSTANTIATE_TEST_SUITE_P(Scripts, Compat, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CompatCase>& info) { return std::string(info.param.name); });

}  // namespace
