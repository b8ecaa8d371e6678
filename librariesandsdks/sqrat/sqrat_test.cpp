/*
 * Runs small Squirrel scripts against C++ functions and a record class bound through Sqrat, then
 * checks what came back. A script leaves its results in root table slots with `<-`, and RootInt
 * reads them as integers; locals of a script are gone once Run returns. The bound free functions
 * also note what they received in file-level globals, which outlive a single test, so a test that
 * depends on g_live gives it a value first. BindRecord must run on a VM before a script names
 * tTest.
 */
#include "librariesandsdks/sqrat/sqrat.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "librariesandsdks/squirrel/sqstdaux.h"
#include "librariesandsdks/squirrel/testing/sqtest.h"

namespace {

// A VM with the error handlers printing into sqtest::Printed().
struct Vm {
    HSQUIRRELVM vm = sq_open(1024);
    // The error handlers report through the print function, so both are needed for script errors
    // to reach the capture buffer. That buffer is not per VM: opening a second Vm empties what the
    // first one printed.
    Vm()
    {
        sq_setprintfunc(vm, &sqtest::CapturePrint);
        sqstd_seterrorhandlers(vm);
        sqtest::Printed().clear();
    }
    ~Vm() { sq_close(vm); }
    // Returns false for a compile error as well as for a runtime error; the captured text tells
    // which. Restoring the saved top also removes the compiled closure, which sq_call leaves on
    // the stack.
    bool Run(const std::string& text) const
    {
        const SQInteger top = sq_gettop(vm);
        bool ok = SQ_SUCCEEDED(sq_compilebuffer(vm, text.data(), static_cast<SQInteger>(text.size()), "test", SQTrue));
        if (ok) {
            // This is the single parameter counted in the call below. It becomes the script's
            // `this`, which is why `R <- 1` creates a root slot that Root can find.
            sq_pushroottable(vm);
            ok = SQ_SUCCEEDED(sq_call(vm, 1, SQFalse, SQTrue));
        }
        sq_settop(vm, top);
        return ok;
    }
    [[nodiscard]] Sqrat::Object Root(const char* name) const { return Sqrat::RootTable(vm).GetSlot(name); }
    [[nodiscard]] int RootInt(const char* name) const { return Root(name).Cast<int>(); }
};

struct Record {
    int32_t Value = 0;
    int16_t Short = 0;
    bool Flag = false;
    std::string Name;
    int Twice() const { return Value * 2; }
    int16_t GetShort() const { return Short; }
    void Add(int n) { Value += n; }
};

// BindRecord registers no class for this type, so a function returning it by value gives the
// script null.
struct Other {
    int32_t Value = 0;
};

int g_lastInt = 0;
float g_lastFloat = 0;
std::string g_lastText;
int g_seen = 0;
// LivePointer hands out the address of this object and CopyOfLive a copy, so a script's write
// shows up here only through the first.
Record g_live;

int TakeInt(int v) { return g_lastInt = v; }
float TakeFloat(float v) { return g_lastFloat = v; }
// The marker text keeps a null pointer distinct from a string that was passed but has no
// characters.
void TakeText(const char* text) { g_lastText = text ? text : "<null>"; }
std::string Echo(std::string text) { return text + "!"; }
int TakeTwo(int a, int b) { return a * 100 + b; }
bool Truth(bool b) { return b; }
int16_t Narrow() { return -1; }
Record* LivePointer() { return &g_live; }
Record CopyOfLive() { return g_live; }
Other MakeOther() { return Other{5}; }
// A null pointer gives -1, while a fresh Record would give 0, so the result tells a refused
// argument from a default record.
int SeeRecord(Record* r) { return g_seen = r ? r->Value : -1; }
int SeeCopy(Record r) { return r.Value; }
const char* NullText() { return nullptr; }

// Can be run again on the same VM: the registration test does so while an instance of the class is
// alive.
void BindRecord(HSQUIRRELVM vm)
{
    Sqrat::Table t(vm);
    t.Bind("CRecord", Sqrat::Class<Record>(vm)
                          .Var("Value", &Record::Value)
                          .Var("Short", &Record::Short)
                          .Var("Flag", &Record::Flag)
                          .Var("Name", &Record::Name)
                          .Func("Twice", &Record::Twice)
                          .Func("GetShort", &Record::GetShort)
                          .Func("Add", &Record::Add));
    t.Func("TakeInt", &TakeInt).Func("TakeFloat", &TakeFloat).Func("TakeText", &TakeText).Func("Echo", &Echo);
    t.Func("TakeTwo", &TakeTwo).Func("Truth", &Truth).Func("Narrow", &Narrow).Func("LivePointer", &LivePointer);
    t.Func("CopyOfLive", &CopyOfLive).Func("MakeOther", &MakeOther).Func("SeeRecord", &SeeRecord);
    t.Func("SeeCopy", &SeeCopy).Func("NullText", &NullText);
    Sqrat::RootTable(vm).Bind("tTest", t);
}

TEST(Binding, ArgumentsAndResultsConvertByTheTable)
{
    Vm v;
    BindRecord(v.vm);
    struct Case {
        const char* script;
        int expected;
    };
    // Each script overwrites R, so the rows are independent. Floats lose their fraction toward
    // zero, 2.9 to 2 and -2.9 to -2. TakeTwo(3) reads the absent b as 0 and returns 3 * 100 + 0 =
    // 300.
    const Case cases[] = {
        {"R <- tTest.TakeInt(2.9);", 2},
        {"R <- tTest.TakeInt(-2.9);", -2},
        {"R <- tTest.TakeInt();", 0},                // a missing argument reads 0
        {"R <- tTest.TakeInt(\"7\");", 0},           // not a number
        {"R <- tTest.TakeTwo(3);", 300},
        {"R <- tTest.Truth(0) ? 1 : 2;", 2},
        {"R <- tTest.Truth(null) ? 1 : 2;", 2},
        {"R <- tTest.Truth(\"\") ? 1 : 2;", 1},
        {"R <- tTest.Narrow();", -1},
        {"R <- tTest.NullText() == null ? 1 : 0;", 1},
        {"R <- tTest.Echo(12) == \"12!\" ? 1 : 0;", 1},
        {"R <- tTest.SeeRecord(5);", -1},            // not an instance: null
        {"R <- tTest.SeeRecord();", -1},
        {"R <- tTest.SeeCopy({});", 0},              // not an instance: a zero record
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(v.Run(c.script)) << c.script << sqtest::Printed();
        EXPECT_EQ(v.RootInt("R"), c.expected) << c.script;
    }
    ASSERT_TRUE(v.Run("tTest.TakeFloat(3); tTest.TakeText(4.5);"));
    EXPECT_FLOAT_EQ(g_lastFloat, 3.0f);
    EXPECT_EQ(g_lastText, "4.5");
    ASSERT_TRUE(v.Run("tTest.TakeText();"));
    EXPECT_EQ(g_lastText, "<null>");
}

TEST(Binding, InstancesByPointerAliasAndByValueCopy)
{
    Vm v;
    BindRecord(v.vm);
    g_live = Record{};
    g_live.Value = 4;
    // The copy is taken after p has written 11, then set to 99, so Twice gives 198 while g_live
    // stays at 11. The weak reference leads back to the same aliasing instance and reads 11 too.
    ASSERT_TRUE(v.Run("local p = tTest.LivePointer(); p.Value = 11; p.Name = \"live\";\n"
                      "local c = tTest.CopyOfLive(); c.Value = 99;\n"
                      "R <- c.Twice(); P <- tTest.SeeRecord(p); C <- tTest.SeeRecord(c);\n"
                      "O <- tTest.MakeOther() == null ? 1 : 0;\n"
                      "local w = p.weakref(); W <- w.ref().Value;\n"))
        << sqtest::Printed();
    EXPECT_EQ(g_live.Value, 11);  // the pointer's instance is the engine's record
    EXPECT_EQ(g_live.Name, "live");
    EXPECT_EQ(v.RootInt("R"), 198);  // the copy changed only itself
    EXPECT_EQ(v.RootInt("P"), 11);
    EXPECT_EQ(v.RootInt("C"), 99);
    EXPECT_EQ(v.RootInt("O"), 1);  // a class never registered gives null
    EXPECT_EQ(v.RootInt("W"), 11);
}

TEST(Binding, MemberVariablesKeepTheirWidthAndUnknownNamesRaise)
{
    Vm v;
    BindRecord(v.vm);
    ASSERT_TRUE(v.Run("local r = tTest.CRecord(); r.Short = 70000; A <- r.Short; r.Short = -1; B <- r.GetShort();\n"
                      "r.Flag = 1; F <- r.Flag ? 1 : 0; r.Add(5); r.Add(); V <- r.Value;\n"
                      "r.Value = 2.9; I <- r.Value;\n"))
        << sqtest::Printed();
    // A 16-bit field keeps the low 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(v.RootInt("A"), 4464);
    EXPECT_EQ(v.RootInt("B"), -1);
    EXPECT_EQ(v.RootInt("F"), 1);
    // Add(5) followed by Add() with its argument missing adds 5 and then 0.
    EXPECT_EQ(v.RootInt("V"), 5);
    EXPECT_EQ(v.RootInt("I"), 2);
    // The accessor raises "Member Variable not found"; as for any failing _get or _set, the
    // script then sees the language's own missing-index error.
    EXPECT_FALSE(v.Run("local r = tTest.CRecord(); local x = r.Missing;"));
    EXPECT_NE(sqtest::Printed().find("the index 'Missing' does not exist"), std::string::npos) << sqtest::Printed();
    // Without this the next search would match the message left by the failed read.
    sqtest::Printed().clear();
    EXPECT_FALSE(v.Run("local r = tTest.CRecord(); r.Missing = 1;"));
    EXPECT_NE(sqtest::Printed().find("the index 'Missing' does not exist"), std::string::npos) << sqtest::Printed();
    // A method taken off one class and called on something else is refused, not misread.
    EXPECT_FALSE(v.Run("local f = tTest.CRecord.Twice; f.call({});"));
}

TEST(Binding, ConstantsAreOneTableUnderEveryName)
{
    Vm v;
    ASSERT_TRUE(v.Run("function Early() { return X; }"));  // compiled before X existed
    Sqrat::ConstTable consts(v.vm);
    consts.Const("X", 42);
    Sqrat::RootTable root(v.vm);
    root.Bind("vConst", consts).Bind("BMvConst", consts);
    // This text is compiled after X became a constant, so the bare X resolves to 42. Y is added
    // through one name and read through the other, which works only if both name the same table.
    ASSERT_TRUE(v.Run("A <- vConst.X; B <- BMvConst.X; C <- X; vConst.Y <- 5; D <- BMvConst.Y;"))
        << sqtest::Printed();
    EXPECT_EQ(v.RootInt("A"), 42);
    EXPECT_EQ(v.RootInt("B"), 42);
    EXPECT_EQ(v.RootInt("C"), 42);
    EXPECT_EQ(v.RootInt("D"), 5);
    // The bare name was not a constant when Early was compiled: it looks up a root slot instead.
    EXPECT_FALSE(v.Run("Early();"));
}

TEST(Binding, RegistrationAgainKeepsTheClassAndEachVmHasItsOwn)
{
    // Held by pointer so that this VM can be closed in the middle of the test while the second
    // stays open.
    auto first = std::make_unique<Vm>();
    Vm second;
    BindRecord(first->vm);
    BindRecord(second.vm);
    ASSERT_TRUE(first->Run("Keep <- tTest.CRecord(); Keep.Value = 3;"));
    // Registering again after instances exist: members are re-added where the class allows it,
    // the instance keeps working, and the same class object is bound again.
    Sqrat::Class<Record>(first->vm).Func("Later", &Record::Twice).Var("Value", &Record::Value);
    BindRecord(first->vm);
    ASSERT_TRUE(first->Run("R <- Keep.Twice(); S <- (Keep instanceof tTest.CRecord) ? 1 : 0;")) << sqtest::Printed();
    EXPECT_EQ(first->RootInt("R"), 6);
    EXPECT_EQ(first->RootInt("S"), 1);
    first.reset();
    // The other VM's class is its own and still works after the first VM is gone.
    g_live.Value = 8;
    ASSERT_TRUE(second.Run("local r = tTest.CRecord(); r.Value = 21; R <- r.Twice(); L <- tTest.CopyOfLive().Value;"))
        << sqtest::Printed();
    EXPECT_EQ(second.RootInt("R"), 42);
    EXPECT_EQ(second.RootInt("L"), 8);
}

}  // namespace
