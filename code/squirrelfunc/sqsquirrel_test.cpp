/*
 * Runs small Squirrel scripts in a CSquirrel VM and checks what they leave behind: root slots,
 * list entries, log text, native records and files. Script text goes in through the helpers
 * RunText and Load, and results come back through the slot readers or a CSqScriptHandle. Tests
 * that need files make a TempDataFolder first, and those that read the log make a ScriptLogCapture
 * before the VM. Many tests end by expecting a stack height of 1, since a call that leaves a value
 * behind would shift the stack for later ones.
 */
#include "code/squirrelfunc/sqsquirrel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "code/squirrelfunc/sqformat.h"
#include "code/squirrelfunc/sqslotread.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

// The sink is a plain function pointer with no context argument, so the captured text has to live
// in a static. It outlasts a single test, which is why its users clear it first.
std::string& Logged()
{
    static std::string text;
    return text;
}

void CaptureSink(const char* text) { Logged() += text; }

// Routes the print output of VMs made in its life to the captured log.
class ScriptLogCapture {
public:
    // Make the capture before the VM: a VM created earlier has no print function and stays silent.
    // Declared first, it is also destroyed last, so the VM can still log while it closes.
    ScriptLogCapture()
    {
        Logged().clear();
        SetSqLogSink(&CaptureSink);
        SetSqDefaultPrintFunction(&SqLogPrint);
    }
    // Both hooks go back to null and not to their previous values, so captures cannot be nested.
    ~ScriptLogCapture()
    {
        SetSqDefaultPrintFunction(nullptr);
        SetSqLogSink(nullptr);
    }
};

int RunText(CSquirrel& sq, const std::string& text)
{
    return RunScriptText(sq.GetVM(), text.data(), static_cast<int32_t>(text.size()));
}

// The fallback -999 is a value no script here stores, so getting it back means the slot is absent
// or not a number.
int RootInt(CSquirrel& sq, const char* name, int fallback = -999)
{
    return SqGetIntSlot(Sqrat::RootTable(sq.GetVM()), name, fallback);
}

// The name is passed on untouched, null included, because a null name and an empty one behave
// differently on loading.
int Load(CSquirrel& sq, const std::string& text, const char* name)
{
    return sq.LoadBuffer(text.data(), static_cast<int32_t>(text.size()), name);
}

TEST(ScriptList, LoadsReplaceByNameAndFailuresKeepTheOlderEntry)
{
    CSquirrel sq(1024);
    ASSERT_NE(sq.GetVM(), nullptr);
    EXPECT_EQ(sq_gettop(sq.GetVM()), 1);  // the root table stays at the bottom

    ASSERT_EQ(Load(sq, "A <- 1;", "a"), 1);
    ASSERT_EQ(Load(sq, "B <- 1;", "b"), 1);
    // Kept for its address alone. The reload replaces this entry, so the pointer is compared later
    // but not followed.
    const CSq_Script* first = sq.GetScript(0);
    // A reload under the same name takes the same index, after the new text ran.
    ASSERT_EQ(Load(sq, "A <- 2;", "a"), 1);
    EXPECT_EQ(sq.GetScriptCount(), 2u);
    EXPECT_EQ(sq.FindScript("a"), 0);
    EXPECT_NE(sq.GetScript(0), first);
    EXPECT_EQ(RootInt(sq, "A"), 2);
    // A reload that does not compile, or fails while running, keeps the older entry.
    const CSq_Script* kept = sq.GetScript(0);
    EXPECT_EQ(Load(sq, "A <- ;", "a"), 0);
    // The assignment runs before the throw, so a failed load can still change the root table. What
    // survives a failure is the list entry, not the old value of A.
    EXPECT_EQ(Load(sq, "A <- 3; throw \"no\";", "a"), 0);
    EXPECT_EQ(sq.GetScript(0), kept);
    EXPECT_EQ(sq.GetScript(0)->IsLoaded(), 1);
    EXPECT_EQ(sq.GetScriptCount(), 2u);

    // The empty name is a name like any other; a null name always appends.
    ASSERT_EQ(Load(sq, "C <- 1;", ""), 1);
    ASSERT_EQ(Load(sq, "C <- 2;", ""), 1);
    EXPECT_EQ(sq.GetScriptCount(), 3u);
    ASSERT_EQ(Load(sq, "D <- 1;", nullptr), 1);
    ASSERT_EQ(Load(sq, "D <- 2;", nullptr), 1);
    EXPECT_EQ(sq.GetScriptCount(), 5u);
    // The two failures differ: -2 is for a null name, -1 for a name that no entry has.
    EXPECT_EQ(sq.FindScript(nullptr), -2);
    EXPECT_EQ(sq.FindScript("none"), -1);

    // Every entry of a name goes, the others keep their order.
    sq.AddScript(std::make_unique<CSq_Script>(sq.GetVM()), nullptr);
    EXPECT_EQ(sq.RemoveScripts(""), -1);  // the unnamed entries all carry the empty name
    EXPECT_EQ(sq.GetScriptCount(), 2u);
    EXPECT_EQ(sq.FindScript("b"), 1);
    EXPECT_EQ(sq.RemoveScripts(nullptr), -2);
    EXPECT_EQ(sq_gettop(sq.GetVM()), 1);
}

TEST(ScriptList, DeleteRootSlotTakesTheNameAsAKey)
{
    CSquirrel sq(1024);
    // After both levels of escaping the key is a"b, with a real quote inside it.
    ASSERT_EQ(RunText(sq, "getroottable()[\"a\\\"b\"] <- 1; Keep <- 2;"), 1);
    // An empty name gives 0, while the long name below matches no slot and still gives 1. A result
    // of 1 therefore does not prove that a slot was there.
    EXPECT_EQ(sq.DeleteRootSlot(""), 0);
    // A quote in the name neither breaks nor injects anything.
    EXPECT_EQ(sq.DeleteRootSlot("x\" in getroottable()) { Keep <- 0; } if (\"y"), 1);
    // Pasted into script text, the name above would have closed its string and run Keep <- 0. Keep
    // still being 2 shows that it was used as a key.
    EXPECT_EQ(RootInt(sq, "Keep"), 2);
    EXPECT_EQ(sq.DeleteRootSlot("a\"b"), 1);
    EXPECT_EQ(RunText(sq, "assert(!(\"a\\\"b\" in getroottable()));"), 1);
    EXPECT_EQ(sq.DeleteRootSlot("Keep"), 1);
    EXPECT_EQ(RootInt(sq, "Keep"), -999);
    // Neither running text directly nor deleting slots adds entries to the script list.
    EXPECT_EQ(sq.GetScriptCount(), 0u);
}

TEST(ScriptList, ErrorsAreLoggedAndTheVmStaysUsable)
{
    ScriptLogCapture capture;
    TempDataFolder folder;
    folder.Write("script/bad.txt", "local a = 1;\nlocal b = ;\n");
    CSquirrel sq(1024);
    EXPECT_EQ(RunScriptFile(sq.GetVM(), "script/bad.txt"), 0);
    EXPECT_NE(Logged().find("script/bad.txt"), std::string::npos) << Logged();
    EXPECT_NE(Logged().find("line = (2)"), std::string::npos) << Logged();
    Logged().clear();
    // This text compiles, because nothing_here is looked up only when f runs. It covers the
    // runtime error path, where the file above covered the compile error path.
    EXPECT_EQ(RunText(sq, "function f() { return nothing_here; }\nf();"), 0);
    EXPECT_NE(Logged().find("nothing_here"), std::string::npos) << Logged();
    EXPECT_EQ(sq_gettop(sq.GetVM()), 1);
    EXPECT_EQ(RunText(sq, "Ok <- 5;"), 1);
    EXPECT_EQ(RootInt(sq, "Ok"), 5);
    // A null VM and a length of 0 both give 0, the same result as a script that fails.
    EXPECT_EQ(RunScriptText(nullptr, "x", 1), 0);
    EXPECT_EQ(RunScriptText(sq.GetVM(), "x", 0), 0);
}

TEST(ScriptList, VmsMadeBeforeTheLogPrintStaySilent)
{
    // No ScriptLogCapture here: the sink is set but the default print function is not, so the log
    // has to be cleared and the sink reset by hand.
    Logged().clear();
    SetSqLogSink(&CaptureSink);
    CSquirrel silent(1024);
    // Without a print function, print still succeeds and its text is dropped.
    EXPECT_EQ(RunText(silent, "print(\"quiet\");"), 1);
    EXPECT_EQ(Logged(), "");
    SetSqLogSink(nullptr);
}

TEST(ScriptFiles, LoadStringDofileAndIoReadInsideTheDataFolder)
{
    ScriptLogCapture capture;
    TempDataFolder folder;
    // The zero byte at index 2 ends the text for the script, so S is "ab" although the file has
    // four bytes.
    folder.WriteBytes("data/text.txt", {'a', 'b', 0, 'c'});
    folder.Write("data/inc.txt", "Included <- 7;");
    folder.Write("data/read.txt", "xyz");
    CSquirrel sq(1024);
    // Two VMs are alive at once. If __dofile__ ran in the VM of the latest load, Included would
    // land in this one and be missing from sq.
    CSquirrel other(1024);
    ASSERT_EQ(other.LoadFile("data/inc.txt", "inc"), 1);  // the most recent load is in another VM
    ASSERT_EQ(RunText(sq, "S <- SQ_LoadString(\"data/text.txt\");\n"
                      "M <- SQ_LoadString(\"data/none.txt\");\n"
                      "R <- __dofile__(\"data/inc.txt\");\n"
                      "local f = file(\"data/read.txt\", \"rb\"); N <- f.len();\n"),
              1) << Logged();
    Sqrat::RootTable root(sq.GetVM());
    EXPECT_EQ(SqGetStdStringSlot(root, "S", "?"), "ab");
    // A missing file reads as an empty string. The fallback "?" would show up if the slot M had
    // not been set at all.
    EXPECT_EQ(SqGetStdStringSlot(root, "M", "?"), "");
    EXPECT_EQ(RootInt(sq, "R"), 1);
    EXPECT_EQ(RootInt(sq, "Included"), 7);  // ran in the VM that called it
    EXPECT_EQ(RootInt(sq, "N"), 3);
    // __dofile__ runs the file without adding an entry to the script list.
    EXPECT_EQ(sq.GetScriptCount(), 0u);
}

TEST(ScriptFiles, ScriptsCannotRunCommandsWriteOrLeaveTheDataFolder)
{
    TempDataFolder folder;
    folder.Write("data/keep.txt", "keep");
    folder.Write("outside.txt", "outside");
    CSquirrel sq(1024);
    // Each text must end in a script error. They share one VM, so a refusal must also leave the VM
    // fit to run the next one.
    const char* refused[] = {
        "system(\"touch made\");",
        "remove(\"data/keep.txt\");",
        "rename(\"data/keep.txt\", \"data/moved.txt\");",
        "local f = file(\"data/new.txt\", \"wb\");",
        "local f = file(\"data/keep.txt\", \"r+\");",
        "local f = file(\"data/keep.txt\", \"ab\");",
        "local f = file(\"../outside.txt\", \"rb\");",
        "local f = file(\"/etc/hostname\", \"rb\");",
        "dofile(\"data/../../outside.txt\");",
        "writeclosuretofile(\"data/c.cnut\", function() {});",
        "stdout.writen(1, 'c');",
    };
    for (const char* text : refused) {
        EXPECT_EQ(RunText(sq, text), 0) << text;
        EXPECT_EQ(sq_gettop(sq.GetVM()), 1) << text;
    }
    EXPECT_EQ(RunScriptFile(sq.GetVM(), "../outside.txt"), 0);
    // These two functions report a refused path by their result and raise no error, so the script
    // runs to its end: the text is empty and __dofile__ gives 0. The plain dofile above raises an
    // error instead.
    EXPECT_EQ(RunText(sq, "Out <- SQ_LoadString(\"../outside.txt\"); Dofile <- __dofile__(\"../outside.txt\");"), 1);
    EXPECT_EQ(SqGetStdStringSlot(Sqrat::RootTable(sq.GetVM()), "Out", "?"), "");
    EXPECT_EQ(RootInt(sq, "Dofile"), 0);
    // An error alone would not show that nothing happened, so the folder itself is checked for
    // changed, moved and new files.
    EXPECT_EQ(folder.Read("data/keep.txt"), "keep");
    EXPECT_FALSE(folder.Exists("data/new.txt"));
    EXPECT_FALSE(folder.Exists("data/moved.txt"));
    EXPECT_FALSE(folder.Exists("data/c.cnut"));
    EXPECT_FALSE(folder.Exists("made"));
}

TEST(SlotReaders, ReadAbsentNullNumberTextAndDelegatedSlots)
{
    ScriptLogCapture capture;
    CSquirrel sq(1024);
    // Inherited exists only in the delegate d, so reading 9 from T proves that the lookup follows
    // the delegate.
    ASSERT_EQ(RunText(sq, "local d = { Inherited = 9 };\n"
                      "T <- delegate d : { Null = null, Float = 2.9, Neg = -2.9, Int = 4, Text = \"12\", Bool = true };\n"),
              1) << Logged();
    const Sqrat::Object table = Sqrat::RootTable(sq.GetVM()).GetSlot("T");
    // One slot with the results expected of the integer and text readers, where -1 is the fallback
    // passed to the integer reader.
    struct Case {
        const char* slot;
        int asInt;
        const char* asText;  // null: no text
    };
    // Floats are cut toward zero: 2.9 gives 2 and -2.9 gives -2. Text is not parsed and a bool is
    // not a number, so "12" and true give the fallback, though both can be read as text. A null
    // slot reads like an absent one.
    const Case cases[] = {
        {"Absent", -1, nullptr}, {"Null", -1, nullptr},    {"Float", 2, "2.9"},      {"Neg", -2, "-2.9"},
        {"Int", 4, "4"},         {"Text", -1, "12"},       {"Inherited", 9, "9"},    {"Bool", -1, "true"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SqGetIntSlot(table, c.slot, -1), c.asInt) << c.slot;
        const std::optional<std::string> text = SqGetStringSlot(table, c.slot);
        EXPECT_EQ(text.has_value(), c.asText != nullptr) << c.slot;
        if (text && c.asText) {
            // Just the start is compared, so a float written with more digits, such as 2.900000,
            // also passes.
            EXPECT_EQ(text->substr(0, std::strlen(c.asText)), c.asText) << c.slot;
        }
        EXPECT_EQ(SqGetStdStringSlot(table, c.slot, "dflt"), c.asText ? *text : "dflt") << c.slot;
    }
    // A table that is not there reads every slot as absent.
    EXPECT_EQ(SqGetIntSlot(Sqrat::Object(), "Int", 5), 5);
    EXPECT_EQ(sq_gettop(sq.GetVM()), 1);
}

TEST(SlotReaders, ObjectArraysSizeOnlyContainers)
{
    CSquirrel sq(1024);
    // A mixes types and has six elements, more than the four-int targets below can hold. B has
    // fewer than four.
    ASSERT_EQ(RunText(sq, "A <- [1, 2.5, \"x\", 4, 5, 6]; B <- [7]; I <- 3; Z <- null; S <- \"abc\";"), 1);
    Sqrat::RootTable root(sq.GetVM());
    SQ_ObjectArray a(root.GetSlot("A"));
    EXPECT_EQ(a.GetSize(), 6);
    Sqrat::Object element;
    // Element 1 is 2.5 and comes back as a float: GetAt hands over the object without converting
    // it.
    EXPECT_TRUE(a.GetAt(element, 1));
    EXPECT_EQ(element.GetType(), OT_FLOAT);
    // Index 6 is one past the end. It and -1 are refused, so a negative index does not count from
    // the end.
    EXPECT_FALSE(a.GetAt(element, 6));
    EXPECT_FALSE(a.GetAt(element, -1));
    int values[4] = {-1, -1, -1, -1};
    // The result is the number of ints written, limited by the target: 4 of the 6 elements. 2.5 is
    // cut to 2, and "x" is written as 0 and does not keep the -1 that was there.
    EXPECT_EQ(SqReadIntArray(a, values), 4);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 2);
    EXPECT_EQ(values[2], 0);
    EXPECT_EQ(values[3], 4);
    SQ_ObjectArray b(root.GetSlot("B"));
    int one[4] = {-1, -1, -1, -1};
    // With one element in B, one int is written and the rest of the target keeps its old values.
    EXPECT_EQ(SqReadIntArray(b, one), 1);
    EXPECT_EQ(one[1], -1);
    // A string counts as a container too, and its size is its length.
    EXPECT_EQ(SQ_ObjectArray(root.GetSlot("S")).GetSize(), 3);
    // An integer and a null have no size. The result -1234 is negative, so it cannot be mistaken
    // for the 0 of an empty container, and the target stays untouched.
    for (const char* name : {"I", "Z"}) {
        SQ_ObjectArray other(root.GetSlot(name));
        EXPECT_EQ(other.GetSize(), -1234) << name;
        EXPECT_FALSE(other.GetAt(element, 0)) << name;
        int untouched[4] = {-1, -1, -1, -1};
        EXPECT_EQ(SqReadIntArray(other, untouched), -1234) << name;
        EXPECT_EQ(untouched[0], -1) << name;
    }
    EXPECT_EQ(sq_gettop(sq.GetVM()), 1);
}

TEST(ScriptFormat, BufferGrowsUntilTheTextFitsAndKeepsItsSize)
{
    std::string out;
    EXPECT_EQ(SqFormat(out, "%s-%d", "a", 5), "a-5");
    EXPECT_EQ(out, "a-5");
    // At least, not exactly, 2048: the size is kept between calls, so an earlier call may already
    // have grown the buffer.
    EXPECT_GE(SqFormatBufferSize(), 2048u);
    // 5000 characters fit neither 2048 nor 4096 bytes. Doubling then gives 8192, where steps of
    // 2048 would have stopped at 6144.
    const std::string longText(5000, 'x');
    EXPECT_EQ(SqFormat(out, "%s", longText.c_str()), longText);
    EXPECT_EQ(SqFormatBufferSize() % 2048, 0u);
    const size_t grown = SqFormatBufferSize();
    EXPECT_GE(grown, 8192u);
    SqFormat(out, "short");
    EXPECT_EQ(SqFormatBufferSize(), grown);
}

// A native record a scripted screen shows to its script.
struct ScreenState {
    int32_t Stage = 0;
    std::string Player;
    bool Done = false;
};

// The bound functions are plain functions without a context, so the record they share with the
// test is global and is reset before use.
ScreenState g_screen;
int g_handedBack = -1;

// Returning a pointer lets the script work on g_screen itself: s.Stage = 3 in Initialize changes
// the native record.
ScreenState* GetStatus() { return &g_screen; }
// Stores the stage for the test to read. A null argument gives -1, which no Update here passes, so
// a failed conversion would show.
int HandBack(ScreenState* state) { return g_handedBack = state ? state->Stage : -1; }

TEST(ScriptHandle, ScriptedScreenDrivesItsTableThroughTheHandle)
{
    TempDataFolder folder;
    // Count lives in the script's own table, so it survives between calls. Each Update makes a
    // fresh CState and hands back n * 10, so two calls give 10 and 20, and the second one also
    // sets Done on the native record.
    folder.Write("script/screen.txt",
                 "Scene_TestFunc <- {\n"
                 "  Count = 0,\n"
                 "  function Initialize() { local s = tScene.GetStatus(); s.Stage = 3; s.Player = \"p1\"; }\n"
                 "  function Update() {\n"
                 "    local n = ++::Scene_TestFunc.Count;\n"
                 "    local mine = tScene.CState();\n"
                 "    mine.Stage = n * 10;\n"
                 "    tScene.HandBack(mine);\n"
                 "    if (n == 2) tScene.GetStatus().Done = true;\n"
                 "  }\n"
                 "};\n");
    CSquirrel sq(2048);
    HSQUIRRELVM vm = sq.GetVM();
    g_screen = {};
    // The script functions look up tScene when they run, so it has to be bound before the first
    // call through the handle.
    Sqrat::Table scene(vm);
    scene.Bind("CState",
               Sqrat::Class<ScreenState>(vm)
                   .Var("Stage", &ScreenState::Stage)
                   .Var("Player", &ScreenState::Player)
                   .Var("Done", &ScreenState::Done));
    scene.Func("GetStatus", &GetStatus).Func("HandBack", &HandBack);
    Sqrat::RootTable(vm).Bind("tScene", scene);

    CSqScriptHandle handle;
    EXPECT_EQ(handle.CallTableFunction("Scene_TestFunc", "Initialize"), 0);  // not loaded
    ASSERT_EQ(handle.Load(&sq, "script/screen.txt", "screen"), 1);
    EXPECT_EQ(handle.CallTableFunction("Scene_TestFunc", "Initialize"), 1);
    EXPECT_EQ(g_screen.Stage, 3);
    EXPECT_EQ(g_screen.Player, "p1");
    EXPECT_EQ(handle.CallTableFunction("Scene_TestFunc", "Update"), 1);
    EXPECT_EQ(g_handedBack, 10);
    EXPECT_FALSE(g_screen.Done);
    EXPECT_EQ(handle.CallTableFunction("Scene_TestFunc", "Update"), 1);
    EXPECT_EQ(g_handedBack, 20);
    EXPECT_TRUE(g_screen.Done);
    // Script functions are optional: a missing one counts as success, while a missing table on the
    // next line gives 0.
    EXPECT_EQ(handle.CallTableFunction("Scene_TestFunc", "Render"), 1);  // absent: nothing called
    EXPECT_EQ(handle.CallTableFunction("Scene_None", "Update"), 0);
    EXPECT_EQ(sq_gettop(vm), 1);

    // Unloading leaves the tables; a later script of the same table replaces them.
    handle.Unload();
    EXPECT_EQ(sq.FindScript("screen"), -1);
    EXPECT_EQ(handle.CallTableFunction("Scene_TestFunc", "Update"), 0);
    EXPECT_FALSE(Sqrat::RootTable(vm).GetSlot("Scene_TestFunc").IsNull());
    folder.Write("script/other.txt", "Scene_TestFunc <- { Count = 100 };");
    ASSERT_EQ(handle.Load(&sq, "script/other.txt", "other"), 1);
    EXPECT_EQ(SqGetIntSlot(handle.GetRootSlot("Scene_TestFunc"), "Count", -1), 100);
    // A failed load also drops the script the handle held before. From then on it answers as not
    // loaded, and its root slots read as null.
    EXPECT_EQ(handle.Load(&sq, "script/missing.txt", "missing"), 0);
    EXPECT_EQ(handle.IsLoaded(), 0);
    EXPECT_TRUE(handle.GetRootSlot("Scene_TestFunc").IsNull());
}

}  // namespace

TEST(ScriptHandle, TableFunctionResultsAndOneArgument)
{
    TempDataFolder folder;
    // Set has no result of its own to check, so it writes its argument to the root slot Got.
    folder.Write("script/query.txt",
                 "Query_Func <- {\n"
                 "  function Count() { return 7; }\n"
                 "  function Half() { return 2.75; }\n"
                 "  function Name() { return \"x\"; }\n"
                 "  function Broken() { return no_such_slot; }\n"
                 "  function Set(n) { ::Got <- n; }\n"
                 "};\n");
    CSquirrel sq(2048);
    CSqScriptHandle handle;
    EXPECT_EQ(handle.CallTableFunctionInt("Query_Func", "Count"), 0) << "not loaded";
    ASSERT_EQ(handle.Load(&sq, "script/query.txt", "query"), 1);
    // One call without arguments and the integer expected from it.
    struct Case {
        const char* table;
        const char* function;
        int32_t expected;
    };
    // 2.75 is cut to 2. Text, a script error, a missing function and a missing table all give 0,
    // so this result cannot tell a failure from a function that returns 0.
    const Case cases[] = {{"Query_Func", "Count", 7}, {"Query_Func", "Half", 2},   {"Query_Func", "Name", 0},
                          {"Query_Func", "Broken", 0}, {"Query_Func", "None", 0}, {"No_Table", "Count", 0}};
    for (const Case& c : cases) EXPECT_EQ(handle.CallTableFunctionInt(c.table, c.function), c.expected) << c.function;
    // The result 1 tells that the call went through, not what Set returned. The argument is
    // checked through Got.
    EXPECT_EQ(handle.CallTableFunctionWith("Query_Func", "Set", -12), 1);
    EXPECT_EQ(SqObjectToInt(handle.GetRootSlot("Got"), 99), -12);
    EXPECT_EQ(handle.CallTableFunctionWith("No_Table", "Set", 1), 0);
    EXPECT_EQ(sq_gettop(sq.GetVM()), 1);
}
