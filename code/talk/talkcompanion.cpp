#include "code/talk/talkcompanion.h"

#include "code/squirrelfunc/sqslotread.h"
#include "code/talk/talkrecorder.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/dxtools/system/memallocator.h"

namespace {

constexpr const char* kCompanionTable = "Talk";

// The table slot `key` of the table at stack index `table`, left on the stack; false (nothing
// pushed) when it is absent.
bool PushTableSlot(HSQUIRRELVM vm, SQInteger table, const char* key)
{
    sq_pushstring(vm, key, -1);
    if (SQ_SUCCEEDED(sq_get(vm, table < 0 ? table - 1 : table))) return true;
    return false;
}

}  // namespace

std::string TalkCompanionPath(const std::string& scriptPath)
{
    const size_t slash = scriptPath.find_last_of("/\\");
    const size_t dot = scriptPath.find_last_of('.');
    const size_t stem =
        dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : scriptPath.size();
    return scriptPath.substr(0, stem) + "_sq.txt";
}

bool CTalkCompanionScript::Load(const char* path)
{
    Unload();
    if (path == nullptr || !CFileAllocMemoyData::FileExists(path)) return false;
    RecordTalkCompanion(path);
    CSquirrel* vm = GetBattleScriptVM();
    // A script of the same name is replaced: the table of an earlier talk does not linger.
    if (vm != nullptr) vm->DeleteRootSlot(kCompanionTable);
    if (handle_.Load(vm, path, kCompanionTable) == 0) {
        LogDataError(__func__, __LINE__, "talk: the companion script %s did not load; the talk runs without it", path);
        return false;
    }
    vm_ = vm;
    CallWith("Initialize", nullptr, 0);
    return true;
}

void CTalkCompanionScript::Unload()
{
    if (!IsLoaded()) return;
    if (VmAlive()) {
        CallWith("Finalize", nullptr, 0);
        handle_.Unload();
    } else {
        // The VM went away with the battle scripts (a reload or the exit): nothing is left to call.
        handle_ = CSqScriptHandle{};
    }
    vm_ = nullptr;
}

void CTalkCompanionScript::Update() { CallWith("Update", nullptr, 0); }

void CTalkCompanionScript::Render(int32_t x, int32_t y)
{
    const int32_t offsets[2] = {x, y};
    CallWith("Render", offsets, 2);
}

int32_t CTalkCompanionScript::Wait(int32_t n) { return IsLoaded() ? CallWith("Wait", &n, 1) : 0; }

void CTalkCompanionScript::Call(int32_t n) { CallWith("Call", &n, 1); }

int32_t CTalkCompanionScript::CallWith(const char* function, const int32_t* arguments, int32_t count)
{
    if (!IsLoaded() || !VmAlive()) return 0;
    const Sqrat::Object table = handle_.GetRootSlot(kCompanionTable);
    if (table.IsNull()) return 0;
    const Sqrat::Object fn = table.GetSlot(function);
    if (fn.IsNull()) return 0;
    HSQUIRRELVM vm = vm_->GetVM();
    const SQInteger top = sq_gettop(vm);
    sq_pushobject(vm, fn.GetObject());
    sq_pushroottable(vm);
    for (int32_t i = 0; i < count; ++i) sq_pushinteger(vm, arguments[i]);
    int32_t result = 0;
    if (SQ_SUCCEEDED(sq_call(vm, count + 1, SQTrue, SQTrue))) result = SqObjectToInt(Sqrat::ObjectAt(vm, -1), 0);
    sq_settop(vm, top);
    return result;
}

// TalkSqCallback.UseFileInSquirrel(info): a script declares a file it loads itself, so that a
// collection run lists it with the talk's files.
static SQInteger UseFileInSquirrelCall(HSQUIRRELVM vm)
{
    if (sq_gettop(vm) < 2 || sq_gettype(vm, 2) != OT_TABLE) return 0;
    SQInteger type = 0;
    if (PushTableSlot(vm, 2, "type")) {
        if (sq_gettype(vm, -1) == OT_INTEGER) sq_getinteger(vm, -1, &type);
        sq_pop(vm, 1);
    }
    std::string name;
    if (PushTableSlot(vm, 2, "file_name")) {
        const SQChar* text = nullptr;
        if (sq_gettype(vm, -1) == OT_STRING && SQ_SUCCEEDED(sq_getstring(vm, -1, &text)) && text != nullptr) name = text;
        sq_pop(vm, 1);
    }
    if (type == 0) RecordTalkFile(TalkFiles_Companion, name.c_str());
    return 0;
}

bool RegisterTalkSqCallback()
{
    CSquirrel* vm = GetBattleScriptVM();
    if (vm == nullptr || vm->GetVM() == nullptr) return false;
    Sqrat::RootTable(vm->GetVM())
        .Bind("TalkSqCallback", Sqrat::Table(vm->GetVM()).SquirrelFunc("UseFileInSquirrel", UseFileInSquirrelCall));
    return true;
}
