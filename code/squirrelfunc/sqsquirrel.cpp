/*
 * Opens script VMs, runs script files and texts in them, and keeps named records of what was
 * loaded. File loads pass the path check and the file layer, then join text loads in
 * RunScriptText, which compiles and calls the code with the root table as `this`. A record enters
 * the list only after its script ran without error. Handles use that list by name and call
 * functions in the root tables the scripts left behind. The default print function, log sink and
 * battle VM pointer are process-wide atomics.
 */
#include "code/squirrelfunc/sqsquirrel.h"

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <string>

#include "code/squirrelfunc/sqdatapath.h"
#include "code/squirrelfunc/sqformat.h"
#include "code/squirrelfunc/sqslotread.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/squirrel/sqstdaux.h"
#include "librariesandsdks/squirrel/sqstdblob.h"
#include "librariesandsdks/squirrel/sqstdio.h"
#include "librariesandsdks/squirrel/sqstdmath.h"
#include "librariesandsdks/squirrel/sqstdstring.h"
#include "librariesandsdks/squirrel/sqstdsystem.h"

namespace {

std::atomic<SQPRINTFUNCTION> g_defaultPrint{&SqNoPrint};
std::atomic<CSquirrel*> g_battleVm{nullptr};

// The text goes in as an argument, not as the format, so percent signs printed by a script stay
// plain characters.
void EventLogSink(const char* text) { GetEventLog().Write("script", 0, "%s", text); }

std::atomic<SqLogSinkFn> g_logSink{&EventLogSink};

// "SQ_LoadString"(path): the whole file as a string up to its first NUL; "" when it cannot be read.
std::string LoadStringFunction(std::string path)
{
    return ReadScriptDataText(path.c_str()).value_or(std::string());
}

// "__dofile__"(path): runs a file in the VM that calls it (not added to any script list); 1 or 0.
SQInteger DoFileFunction(HSQUIRRELVM vm)
{
    const SQInteger argTop = sq_gettop(vm);
    // Stack index 1 is the call's `this`, so the path is at index 2 and a call without a path has
    // a top of 1, which yields 0.
    const std::string path = Sqrat::Var<std::string>::Get(vm, 2, argTop);
    sq_pushinteger(vm, argTop >= 2 ? RunScriptFile(vm, path.c_str()) : 0);
    return 1;
}

// Removes a root slot of the standard libraries that scripts must not have.
void DeleteRootSlotRaw(HSQUIRRELVM vm, const char* name)
{
    const SQInteger top = sq_gettop(vm);
    sq_pushroottable(vm);
    sq_pushstring(vm, name, -1);
    // A missing slot makes the deletion fail; the error is cleared so that it does not linger in
    // the VM as the last error.
    if (SQ_FAILED(sq_deleteslot(vm, -2, SQFalse))) sq_reseterror(vm);
    sq_settop(vm, top);
}

}  // namespace

CSquirrel* GetBattleScriptVM() { return g_battleVm; }
void SetBattleScriptVM(CSquirrel* squirrel) { g_battleVm = squirrel; }

// ---- Print output --------------------------------------------------------------------------------

void SetSqDefaultPrintFunction(SQPRINTFUNCTION print) { g_defaultPrint = print ? print : &SqNoPrint; }
SQPRINTFUNCTION GetSqDefaultPrintFunction() { return g_defaultPrint; }

void SqNoPrint(HSQUIRRELVM, const SQChar*, ...) {}

void SqLogVPrint(const SQChar* format, va_list args)
{
    std::string text;
    // The text is complete and owned here before the sink runs, so the formatter's lock is not
    // held during the sink's call.
    SqVFormat(text, format, args);
    if (SqLogSinkFn sink = g_logSink.load()) sink(text.c_str());
}

void SqLogPrint(HSQUIRRELVM, const SQChar* format, ...)
{
    va_list args;
    va_start(args, format);
    SqLogVPrint(format, args);
    va_end(args);
}

void SetSqLogSink(SqLogSinkFn sink) { g_logSink = sink ? sink : &EventLogSink; }

// ---- Running scripts -----------------------------------------------------------------------------

int RunScriptText(HSQUIRRELVM vm, const char* text, int32_t length, const char* source)
{
    if (vm == nullptr || text == nullptr || length <= 0) return 0;
    const SQInteger top = sq_gettop(vm);
    // The copy ends in a NUL, so the caller's text needs no terminator of its own.
    const std::string copy(text, static_cast<size_t>(length));
    int result = 0;
    if (SQ_SUCCEEDED(sq_compilebuffer(vm, copy.c_str(), length, source ? source : "", SQTrue))) {
        sq_pushroottable(vm);
        // The one argument counted is `this`. No result is asked for, and a run-time error goes to
        // the VM's error handler.
        result = SQ_SUCCEEDED(sq_call(vm, 1, SQFalse, SQTrue)) ? 1 : 0;
    }
    // Drops whatever is left, such as the compiled closure, which sq_call leaves on the stack
    // after the call.
    sq_settop(vm, top);
    return result;
}

int RunScriptFile(HSQUIRRELVM vm, const char* path)
{
    if (vm == nullptr || !IsScriptDataPath(path)) return 0;
    const std::optional<WholeFile> file = ReadWholeFile(path);
    if (!file) return 0;
    // An empty file has length 0, which RunScriptText refuses, so it counts as a failed load.
    return RunScriptText(vm, file->text(), static_cast<int32_t>(file->size), path);
}

// ---- CSquirrel -----------------------------------------------------------------------------------

CSquirrel::CSquirrel(int32_t stackSize) : vm_(sq_open(stackSize))
{
    InstallScriptFileHooks();
    if (vm_ == nullptr) return;
    // Read once at construction: changing the default later does not alter this VM.
    sq_setprintfunc(vm_, GetSqDefaultPrintFunction());
    // The root table stays at the bottom of the stack for the life of the VM.
    sq_pushroottable(vm_);
    // The library registrations add their names to the table on top of the stack, so the root
    // table must already be pushed.
    sqstd_register_bloblib(vm_);
    sqstd_register_iolib(vm_);
    sqstd_register_systemlib_restricted(vm_);
    sqstd_register_mathlib(vm_);
    sqstd_register_stringlib(vm_);
    sqstd_seterrorhandlers(vm_);
    // The io library's console streams write outside the data folder; scripts read files only.
    for (const char* stream : {"stdin", "stdout", "stderr"}) DeleteRootSlotRaw(vm_, stream);

    Sqrat::RootTable(vm_).Func("SQ_LoadString", &LoadStringFunction).SquirrelFunc("__dofile__", &DoFileFunction);
    scripts_.reserve(32);
}

CSquirrel::~CSquirrel()
{
    // The records hold the raw VM handle, so they go before the VM is closed.
    scripts_.clear();
    if (vm_ != nullptr) sq_close(vm_);
}

int CSquirrel::FindScript(const char* name) const
{
    if (name == nullptr) return -2;
    for (size_t i = 0; i < scripts_.size(); ++i) {
        if (scripts_[i]->name_ == name) return static_cast<int>(i);
    }
    return -1;
}

int CSquirrel::AddScript(std::unique_ptr<CSq_Script> script, const char* name)
{
    // The record's own name is not set here; the caller must have filled it in, or later searches
    // will not find it. A null name gives -2 and so is appended.
    const int index = FindScript(name);
    if (index >= 0) scripts_[static_cast<size_t>(index)] = std::move(script);
    else scripts_.push_back(std::move(script));
    return 1;
}

int CSquirrel::RemoveScripts(const char* name)
{
    int index;
    while ((index = FindScript(name)) >= 0) scripts_.erase(scripts_.begin() + index);
    // The loop ends at -1 once no entry matches, or at -2 straight away for a null name.
    return index;
}

template <class Run>
int CSquirrel::LoadWith(Run&& run, const char* name)
{
    auto script = std::make_unique<CSq_Script>(vm_);
    if (vm_ == nullptr) return 0;
    script->loaded_ = 0;
    // A failed run drops only the new record. Root slots the script had already assigned before
    // its error stay in the VM.
    if (!run()) return 0;
    script->loaded_ = 1;
    // Null and empty names both leave the record unnamed, but they differ in AddScript: an empty
    // name replaces the first unnamed record, while null appends another.
    if (name != nullptr && *name != '\0') script->name_ = name;
    return AddScript(std::move(script), name);
}

int CSquirrel::LoadFile(const char* path, const char* name)
{
    return LoadWith([&] { return RunScriptFile(vm_, path) != 0; }, name);
}

int CSquirrel::LoadBuffer(const char* text, int32_t length, const char* name)
{
    // No source name is passed on, so error reports for a text carry an empty one.
    return LoadWith([&] { return RunScriptText(vm_, text, length) != 0; }, name);
}

int CSquirrel::DeleteRootSlot(const char* name)
{
    if (vm_ == nullptr || name == nullptr || *name == '\0') return 0;
    // Deleted through the API: a name is a key, never script text.
    DeleteRootSlotRaw(vm_, name);
    return 1;
}

// ---- CSqScriptHandle -----------------------------------------------------------------------------

int CSqScriptHandle::Load(CSquirrel* squirrel, const char* path, const char* name)
{
    // The old script goes first, so a failed load leaves the handle empty instead of holding the
    // earlier script.
    Unload();
    if (squirrel == nullptr || !squirrel->LoadFile(path, name)) return 0;
    name_ = name ? name : "";
    // Not owned: the CSquirrel must outlive the handle's use of it, since Unload and the table
    // calls go through this pointer.
    squirrel_ = squirrel;
    loaded_ = 1;
    return 1;
}

void CSqScriptHandle::Unload()
{
    if (squirrel_ != nullptr) {
        // Removal goes by name alone, so entries that another handle loaded into this VM under the
        // same name go too.
        squirrel_->RemoveScripts(name_.c_str());
        name_.clear();
    }
    loaded_ = 0;
    squirrel_ = nullptr;
}

Sqrat::Object CSqScriptHandle::GetRootSlot(const char* name) const
{
    if (squirrel_ == nullptr) return {};
    // A set squirrel_ means a load succeeded, and that requires an open VM, so the handle's VM is
    // not null here.
    return Sqrat::RootTable(squirrel_->GetVM()).GetSlot(name);
}

int CSqScriptHandle::CallTable(const char* table, const char* function, const int32_t* argument, int32_t* result,
                               bool* called)
{
    // Cleared up front, so each early return and a failed call leave 0 and false.
    if (result != nullptr) *result = 0;
    if (called != nullptr) *called = false;
    if (squirrel_ == nullptr) return 0;
    const Sqrat::Object tableObject = GetRootSlot(table);
    if (tableObject.IsNull()) return 0;
    const Sqrat::Object fn = tableObject.GetSlot(function);
    if (!fn.IsNull()) {
        HSQUIRRELVM vm = squirrel_->GetVM();
        const SQInteger top = sq_gettop(vm);
        sq_pushobject(vm, fn.GetObject());
        // The function receives the root table as `this`, not the table it was found in; a script
        // must reach its own table by name.
        sq_pushroottable(vm);
        if (argument != nullptr) sq_pushinteger(vm, *argument);
        const SQBool wantResult = result != nullptr ? SQTrue : SQFalse;
        // The count includes `this`: 2 with an argument, 1 without. A result is pushed only when
        // asked for.
        const bool ran = SQ_SUCCEEDED(sq_call(vm, argument != nullptr ? 2 : 1, wantResult, SQTrue));
        // Must be read before the stack is restored below, which removes the result. A non-number
        // becomes 0.
        if (ran && result != nullptr) *result = SqObjectToInt(Sqrat::ObjectAt(vm, -1), 0);
        if (called != nullptr) *called = ran;
        sq_settop(vm, top);
    }
    return 1;
}

int CSqScriptHandle::CallTableFunction(const char* table, const char* function)
{
    return CallTable(table, function, nullptr, nullptr);
}

int32_t CSqScriptHandle::CallTableFunctionInt(const char* table, const char* function)
{
    int32_t result = 0;
    CallTable(table, function, nullptr, &result);
    return result;
}

bool CSqScriptHandle::TryCallTableFunctionInt(const char* table, const char* function, int32_t& result)
{
    bool called = false;
    CallTable(table, function, nullptr, &result, &called);
    return called;
}

int CSqScriptHandle::CallTableFunctionWith(const char* table, const char* function, int32_t argument)
{
    return CallTable(table, function, &argument, nullptr);
}
