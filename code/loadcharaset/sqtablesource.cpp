/*
 * Runs table scripts in a private VM and copies root slots out as plain value trees. A script is
 * loaded first and leaves its tables in the root table; GetRootSlot then pushes the named slot and
 * ReadTop walks it recursively. The depth limit and the shared counter valuesLeft_ bound that
 * walk.
 */
#include "code/loadcharaset/sqtablesource.h"

#include <algorithm>

#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/files/eventlog.h"

CSqTableSource::CSqTableSource() : squirrel_(kStackSize), vm_(squirrel_.GetVM()) {}

bool CSqTableSource::RunText(const std::string& text, const char* scriptName)
{
    return squirrel_.LoadBuffer(text.data(), static_cast<int32_t>(text.size()), scriptName) != 0;
}

bool CSqTableSource::LoadFile(const char* path, const char* scriptName)
{
    // A missing file fails without a log entry; a script that does not compile or run is logged.
    if (!path || !FileExists(path)) return false;
    if (!squirrel_.LoadFile(path, scriptName)) {
        LogDataError(__func__, __LINE__, "script file does not compile or run: %s", path);
        return false;
    }
    return true;
}

// Converts the value on top of the stack and leaves it there, so the caller pops it.
CTableValue CSqTableSource::ReadTop(int depth)
{
    if (valuesLeft_ <= 0) {
        // A slot of exactly kMaxValues values ends at 0 and is not reported; -1 means at least one
        // more was asked for.
        valuesLeft_ = -1;  // marks the read as cut short
        return {};
    }
    --valuesLeft_;
    switch (sq_gettype(vm_, -1)) {
    case OT_INTEGER: {
        SQInteger i = 0;
        sq_getinteger(vm_, -1, &i);
        return CTableValue::Int(i);
    }
    case OT_FLOAT: {
        SQFloat f = 0;
        sq_getfloat(vm_, -1, &f);
        return CTableValue::Float(f);
    }
    case OT_BOOL: {
        SQBool b = SQFalse;
        sq_getbool(vm_, -1, &b);
        return CTableValue::Bool(b != SQFalse);
    }
    case OT_STRING: {
        const SQChar* s = nullptr;
        sq_getstring(vm_, -1, &s);
        return CTableValue::Str(std::string(s ? s : "", static_cast<size_t>(std::max<SQInteger>(0, sq_getsize(vm_, -1)))));
    }
    case OT_ARRAY: {
        if (depth >= kMaxDepth) return {};
        std::vector<CTableValue> items;
        const SQInteger n = sq_getsize(vm_, -1);
        items.reserve(static_cast<size_t>(std::max<SQInteger>(0, n)));
        for (SQInteger i = 0; i < n; ++i) {
            sq_pushinteger(vm_, i);
            if (SQ_FAILED(sq_get(vm_, -2))) {
                // A failed sq_get pushes no value, so there is nothing to pop. The null item keeps
                // later items at their own index.
                items.emplace_back();
                continue;
            }
            items.push_back(ReadTop(depth + 1));
            sq_poptop(vm_);
        }
        return CTableValue::Array(std::move(items));
    }
    case OT_TABLE: {
        if (depth >= kMaxDepth) return {};
        std::vector<std::pair<std::string, CTableValue>> slots;
        // sq_next needs an iterator below the key and value it pushes, and a null starts it at the
        // first slot.
        sq_pushnull(vm_);
        while (SQ_SUCCEEDED(sq_next(vm_, -2))) {
            // key at -2, value at -1; only string keys name slots the loaders read
            if (sq_gettype(vm_, -2) == OT_STRING) {
                const SQChar* key = nullptr;
                sq_getstring(vm_, -2, &key);
                std::string name(key ? key : "");
                slots.emplace_back(std::move(name), ReadTop(depth + 1));
            }
            // Key and value must both go, for skipped keys too, or the next sq_next would not find
            // its iterator on top.
            sq_pop(vm_, 2);
        }
        sq_poptop(vm_);  // the iterator
        return CTableValue::Table(std::move(slots));
    }
    default:
        return {};
    }
}

CTableValue CSqTableSource::GetRootSlot(std::string_view name)
{
    if (!vm_) return {};
    const SQInteger top = sq_gettop(vm_);
    sq_pushroottable(vm_);
    sq_pushstring(vm_, name.data(), static_cast<SQInteger>(name.size()));
    CTableValue value;
    valuesLeft_ = kMaxValues;
    if (SQ_SUCCEEDED(sq_get(vm_, -2))) value = ReadTop(0);
    if (valuesLeft_ < 0)
        LogDataError(__func__, __LINE__, "table %.*s holds more than %d values; the rest read as null",
                     static_cast<int>(name.size()), name.data(), kMaxValues);
    // Drops the root table and, if the slot was found, its value.
    sq_settop(vm_, top);
    return value;
}

void CSqTableSource::RemoveScripts(const char* scriptName)
{
    squirrel_.RemoveScripts(scriptName);
}

void CSqTableSource::ClearLastError()
{
    if (vm_) sq_reseterror(vm_);
}
