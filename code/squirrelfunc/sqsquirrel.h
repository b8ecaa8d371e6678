// The script VM host. CSquirrel opens one script VM with the standard libraries (blob, io, the
// restricted system library, math, string), the error handlers and two root functions
// ("SQ_LoadString", "__dofile__"), and keeps the list of scripts it loaded by name. Around it:
// running script files and texts with a balanced stack, CSqScriptHandle (one named script of a
// scripted screen, with calls into its tables), and the print function every new VM installs.
//
// Scripts are data: io reads through the file layer only and never writes; no path a script gives
// leaves the data folder; commands, file removal and renaming do not exist.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "librariesandsdks/sqrat/sqrat.h"
#include "librariesandsdks/squirrel/squirrel.h"

// One loaded script of a CSquirrel.
class CSq_Script {
public:
    explicit CSq_Script(HSQUIRRELVM vm) : vm_(vm), valid_(vm != nullptr ? 1 : 0) {}
    virtual ~CSq_Script() = default;

    [[nodiscard]] HSQUIRRELVM GetVM() const { return vm_; }
    [[nodiscard]] const std::string& GetName() const { return name_; }
    [[nodiscard]] int IsValid() const { return valid_; }
    [[nodiscard]] int IsLoaded() const { return loaded_; }

private:
    friend class CSquirrel;
    HSQUIRRELVM vm_ = nullptr;
    std::string name_;
    int valid_ = 0;
    int loaded_ = 0;
};

class CSquirrel {
public:
    // Opens a VM with `stackSize` slots (2048 for the battle VM, 1024 for table files).
    explicit CSquirrel(int32_t stackSize);
    virtual ~CSquirrel();
    CSquirrel(const CSquirrel&) = delete;
    CSquirrel& operator=(const CSquirrel&) = delete;

    [[nodiscard]] HSQUIRRELVM GetVM() const { return vm_; }

    // Index of the first script named `name`; -1 when none is, -2 for a null name.
    [[nodiscard]] int FindScript(const char* name) const;
    // Takes `script`: it replaces the entry of the same name at that entry's index, or is
    // appended (always for a null name). Returns 1.
    int AddScript(std::unique_ptr<CSq_Script> script, const char* name);
    // Removes every entry named `name`; returns the final FindScript result.
    int RemoveScripts(const char* name);
    // Runs a script file or text and keeps it under `name`; 1 on success. A failure keeps any
    // entry of that name loaded before.
    int LoadFile(const char* path, const char* name);
    int LoadBuffer(const char* text, int32_t length, const char* name);
    // Deletes the root table's slot `name` when it exists; 0 for an empty name or no VM.
    int DeleteRootSlot(const char* name);

    [[nodiscard]] std::size_t GetScriptCount() const { return scripts_.size(); }
    [[nodiscard]] const CSq_Script* GetScript(std::size_t i) const
    {
        return i < scripts_.size() ? scripts_[i].get() : nullptr;
    }

private:
    template <class Run>
    int LoadWith(Run&& run, const char* name);

    HSQUIRRELVM vm_ = nullptr;
    std::vector<std::unique_ptr<CSq_Script>> scripts_;
};

// Compiles and runs a file of the data folder in the root table; 1 on success, 0 for a null VM, a
// missing or unreadable file, or a compile or run-time error (reported through the VM's print
// function with the file's name as the source).
int RunScriptFile(HSQUIRRELVM vm, const char* path);
// Compiles `length` bytes of `text` and runs them with the root table as `this`; the stack is as
// before in every case.
int RunScriptText(HSQUIRRELVM vm, const char* text, int32_t length, const char* source = "");

// The process-wide battle VM (null until the battle script host made it). Character select, the
// scripted screens, talk and the battle engine read it from here.
CSquirrel* GetBattleScriptVM();
void SetBattleScriptVM(CSquirrel* squirrel);

// ---- Print output --------------------------------------------------------------------------------

// The print function every CSquirrel constructed from now on installs. It starts as one that
// prints nothing; the battle script host installs SqLogPrint when it creates the battle VM.
void SetSqDefaultPrintFunction(SQPRINTFUNCTION print);
SQPRINTFUNCTION GetSqDefaultPrintFunction();
// Prints nothing.
void SqNoPrint(HSQUIRRELVM vm, const SQChar* format, ...);
// Sends script print output and error reports to the script log sink.
void SqLogPrint(HSQUIRRELVM vm, const SQChar* format, ...);
void SqLogVPrint(const SQChar* format, va_list args);
// Where SqLogPrint's text goes; the default writes it to the event log. Null restores it.
using SqLogSinkFn = void (*)(const char* text);
void SetSqLogSink(SqLogSinkFn sink);

// ---- CSqScriptHandle -----------------------------------------------------------------------------

// One named script of a scripted screen or talk scene, loaded into a CSquirrel it does not own.
class CSqScriptHandle {
public:
    // Unloads, then loads `path` under `name`; 1 on success (the handle stays unloaded on failure).
    int Load(CSquirrel* squirrel, const char* path, const char* name);
    // Removes the script's entries from the VM's list; the root tables it made stay.
    void Unload();
    // The root table's slot `name`; null when absent or nothing is loaded.
    [[nodiscard]] Sqrat::Object GetRootSlot(const char* name) const;
    // Calls `table.function()` with no arguments. 0 when nothing is loaded or the table is absent
    // or null; otherwise 1, also when the function is absent or fails (its error is reported).
    int CallTableFunction(const char* table, const char* function);
    // Calls `table.function()` and returns its result as an integer (a float truncated); 0 when
    // nothing is loaded, the table or function is absent, the call fails or the result is no number.
    int32_t CallTableFunctionInt(const char* table, const char* function);
    // As CallTableFunctionInt, but tells a call that did not run: false when nothing is loaded, the
    // table or function is absent or the call fails (result then 0).
    bool TryCallTableFunctionInt(const char* table, const char* function, int32_t& result);
    // Calls `table.function(argument)`; results as CallTableFunction.
    int CallTableFunctionWith(const char* table, const char* function, int32_t argument);

    [[nodiscard]] int IsLoaded() const { return loaded_; }
    [[nodiscard]] const std::string& GetName() const { return name_; }

private:
    // `called` (when given) tells whether the function ran without error.
    int CallTable(const char* table, const char* function, const int32_t* argument, int32_t* result,
                  bool* called = nullptr);

    int loaded_ = 0;
    std::string name_;
    CSquirrel* squirrel_ = nullptr;
};
