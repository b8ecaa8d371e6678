// Conformance scripts: each area of the language runs one script from testdata/ and compares
// everything it prints with the expected output written by hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "librariesandsdks/squirrel/squirrel.h"
#include "librariesandsdks/squirrel/testing/sqtest.h"

namespace {

class Conformance : public testing::TestWithParam<const char*> {};

TEST_P(Conformance, PrintsExpectedOutput) {
  const std::string name = GetParam();
  const std::string src = sqtest::ReadFile(sqtest::DataPath(name + ".nut"));
  const std::string expected = sqtest::ReadFile(sqtest::DataPath(name + ".expected"));
  ASSERT_FALSE(src.empty()) << "missing script " << name;
  HSQUIRRELVM v = sq_open(1024);
  sq_setprintfunc(v, sqtest::CapturePrint);
  sqtest::Printed().clear();
  ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, src.data(), (SQInteger)src.size(), name.c_str(), SQFalse)));
  // the compiled code passes the loader's checks: registers inside each frame, jumps inside the
  // code, a last instruction that ends it
  sqtest::ByteStream out;
  ASSERT_TRUE(SQ_SUCCEEDED(sq_writeclosure(v, sqtest::ByteStream::Write, &out)));
  sqtest::ByteStream in{out.data};
  ASSERT_TRUE(SQ_SUCCEEDED(sq_readclosure(v, sqtest::ByteStream::Read, &in)));
  sq_pop(v, 1);
  sq_pushroottable(v);
  EXPECT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQFalse)));
  sq_pop(v, 1);
  EXPECT_EQ(0, sq_gettop(v));
  sq_close(v);
  EXPECT_EQ(expected, sqtest::Printed());
}

INSTANTIATE_TEST_SUITE_P(Areas, Conformance,
                         testing::Values("arith", "conversions", "tables", "classes", "closures",
                                         "generators", "exceptions", "weakrefs", "literals", "ordering",
                                         "errors", "metamethods", "library", "codegen", "table_order",
                                         "table_refs"));

}  // namespace
