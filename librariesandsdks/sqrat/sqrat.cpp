/*
 * Moves values between the Squirrel stack and C++, and builds the script classes and tables that
 * hold native functions. PushClassForSetup makes a class once per VM and stores it in that VM's
 * registry table under a key built from its type tag, where PushInstance later finds it. A bound
 * function is a closure with one free variable, a userdata block holding the native pointer.
 * Member variables take a detour: the class's "_get" and "_set" look up such a closure in an
 * accessor table and call it on the instance.
 */
#include "librariesandsdks/sqrat/sqrat.h"

namespace Sqrat {

namespace {

// The registry key under which a VM keeps the class object of one native type.
void PushRegistryKey(HSQUIRRELVM vm, SQUserPointer tag)
{
    char key[48];
    std::snprintf(key, sizeof key, "sqrat.class.%p", tag);
    sq_pushstring(vm, key, -1);
}

// Pushes slot `name` of the class at `classPos`; false (nothing pushed) when absent.
bool PushClassSlot(HSQUIRRELVM vm, SQInteger classPos, const char* name)
{
    // classPos must be absolute: once the name is pushed, -1 would mean the name. sq_get pops the
    // key even when it fails, so nothing has to be removed.
    sq_pushstring(vm, name, -1);
    if (SQ_FAILED(sq_get(vm, classPos))) {
        sq_reseterror(vm);
        return false;
    }
    return true;
}

// "_get" and "_set": look the member name up in the accessor table (the free variable) and call
// the accessor with the instance (and, for "_set", the value).
SQInteger AccessorDispatch(HSQUIRRELVM vm, bool setting)
{
    // Squirrel places a native closure's free variables above its arguments, so the accessor table
    // is the top slot on entry.
    const SQInteger table = sq_gettop(vm);
    sq_push(vm, 2);
    // The raw get sees only registered accessors, so a member name such as "len" cannot resolve to
    // a table's built-in method.
    if (SQ_FAILED(sq_rawget(vm, table)) || sq_gettype(vm, -1) == OT_NULL) {
        return sq_throwerror(vm, "Member Variable not found");
    }
    sq_push(vm, 1);
    if (setting) sq_push(vm, 3);
    // The argument count includes the instance: 1 for a get, 2 for a set. The accessor thus finds
    // the instance at position 1 and the value at 2, where GetterThunk and SetterThunk read them.
    if (SQ_FAILED(sq_call(vm, setting ? 2 : 1, setting ? SQFalse : SQTrue, SQTrue))) return SQ_ERROR;
    return setting ? 0 : 1;
}

SQInteger GetMetamethod(HSQUIRRELVM vm) { return AccessorDispatch(vm, false); }
SQInteger SetMetamethod(HSQUIRRELVM vm) { return AccessorDispatch(vm, true); }

SQInteger WeakrefMethod(HSQUIRRELVM vm)
{
    sq_weakref(vm, 1);
    return 1;
}

}  // namespace

// ---- Object --------------------------------------------------------------------------------------

Object ObjectAt(HSQUIRRELVM vm, SQInteger idx)
{
    HSQOBJECT o;
    sq_resetobject(&o);
    sq_getstackobj(vm, idx, &o);
    // The handle taken from the stack is borrowed; Object adds its own reference, so the result
    // survives popping the slot.
    return Object(o, vm);
}

namespace {

template <class PushKey>
Object GetSlotWith(HSQUIRRELVM vm, const HSQOBJECT& obj, PushKey&& pushKey)
{
    if (vm == nullptr) return {};
    const SQObjectType type = obj._type;
    if (type != OT_TABLE && type != OT_ARRAY && type != OT_STRING && type != OT_INSTANCE && type != OT_CLASS &&
        type != OT_USERDATA) {
        return {};
    }
    const SQInteger top = sq_gettop(vm);
    sq_pushobject(vm, obj);
    pushKey();
    Object result;
    if (SQ_SUCCEEDED(sq_get(vm, -2))) result = ObjectAt(vm, -1);
    else sq_reseterror(vm);
    // Drops the container and any fetched value; the result already holds its own reference.
    sq_settop(vm, top);
    return result;
}

}  // namespace

Object Object::GetSlot(const char* name) const
{
    if (name == nullptr) return {};
    return GetSlotWith(vm_, obj_, [&] { sq_pushstring(vm_, name, -1); });
}

Object Object::GetSlot(SQInteger index) const
{
    return GetSlotWith(vm_, obj_, [&] { sq_pushinteger(vm_, index); });
}

// ---- Class registry ------------------------------------------------------------------------------

bool PushRegisteredClass(HSQUIRRELVM vm, SQUserPointer tag)
{
    const SQInteger top = sq_gettop(vm);
    sq_pushregistrytable(vm);
    PushRegistryKey(vm, tag);
    if (SQ_SUCCEEDED(sq_rawget(vm, -2)) && sq_gettype(vm, -1) == OT_CLASS) {
        sq_remove(vm, -2);
        return true;
    }
    sq_settop(vm, top);
    return false;
}

void StoreRegisteredClass(HSQUIRRELVM vm, SQUserPointer tag)
{
    const SQInteger top = sq_gettop(vm);
    sq_pushregistrytable(vm);
    PushRegistryKey(vm, tag);
    // The class sits at absolute position top. The copy pushed here is consumed by sq_newslot,
    // leaving the original for the caller.
    sq_push(vm, top);
    sq_newslot(vm, -3, SQFalse);
    sq_settop(vm, top);
}

// ---- Value conversion ----------------------------------------------------------------------------

namespace detail {

SQInteger ReadInt(HSQUIRRELVM vm, SQInteger idx)
{
    // Only numbers convert: a bool, string or null reads as 0. Floats lose their fraction, so 2.9
    // gives 2 and -2.9 gives -2.
    switch (sq_gettype(vm, idx)) {
    case OT_INTEGER: {
        SQInteger i = 0;
        sq_getinteger(vm, idx, &i);
        return i;
    }
    case OT_FLOAT: {
        SQFloat f = 0;
        sq_getfloat(vm, idx, &f);
        // Truncation toward zero; values beyond the integer range clamp instead of being undefined.
        if (!(f == f)) return 0;
        // The bound is 2^31 because a single-precision float cannot hold INT32_MAX exactly;
        // 2147483648.0 itself already clamps to 2147483647.
        if (f >= 2147483648.0f) return INT32_MAX;
        if (f <= -2147483648.0f) return INT32_MIN;
        return static_cast<SQInteger>(f);
    }
    default: return 0;
    }
}

SQFloat ReadFloat(HSQUIRRELVM vm, SQInteger idx)
{
    switch (sq_gettype(vm, idx)) {
    case OT_INTEGER: {
        SQInteger i = 0;
        sq_getinteger(vm, idx, &i);
        return static_cast<SQFloat>(i);
    }
    case OT_FLOAT: {
        SQFloat f = 0;
        sq_getfloat(vm, idx, &f);
        return f;
    }
    default: return 0;
    }
}

bool ReadBool(HSQUIRRELVM vm, SQInteger idx)
{
    SQBool b = SQFalse;
    // Follows script truth rather than ReadInt: null, false, 0 and 0.0 are false, while a string
    // or table is true.
    sq_tobool(vm, idx, &b);
    return b != SQFalse;
}

const SQChar* ReadText(HSQUIRRELVM vm, SQInteger idx)
{
    const SQChar* text = nullptr;
    if (sq_gettype(vm, idx) == OT_STRING) {
        sq_getstring(vm, idx, &text);
        return text;
    }
    // This push moves the stack top while arguments are being read, which is why thunks fix argTop
    // and fetch their pointer block first.
    sq_tostring(vm, idx);
    if (SQ_FAILED(sq_getstring(vm, -1, &text))) return "";
    return text;
}

void* ReadInstance(HSQUIRRELVM vm, SQInteger idx, SQUserPointer tag)
{
    HSQOBJECT o;
    if (SQ_FAILED(sq_getstackobj(vm, idx, &o)) || o._type != OT_INSTANCE) return nullptr;
    SQUserPointer instanceTag = nullptr;
    // Callers cast the result straight to the native type, so this tag comparison is what keeps an
    // instance of another class from being misread.
    if (SQ_FAILED(sq_getobjtypetag(&o, &instanceTag)) || instanceTag != tag) return nullptr;
    SQUserPointer p = nullptr;
    if (SQ_FAILED(sq_getinstanceup(vm, idx, &p, nullptr))) return nullptr;
    return p;
}

void PushInstance(HSQUIRRELVM vm, SQUserPointer tag, void* p, SQRELEASEHOOK hook)
{
    if (!PushRegisteredClass(vm, tag) || SQ_FAILED(sq_createinstance(vm, -1))) {
        // Ownership passes in with the hook, so on failure the object is deleted here and the
        // caller must not use it again.
        if (hook != nullptr) hook(p, 0);
        sq_pushnull(vm);
        return;
    }
    sq_remove(vm, -2);  // the class
    // sq_createinstance does not run the script constructor, so there is no earlier native object
    // to replace.
    sq_setinstanceup(vm, -1, p);
    if (hook != nullptr) sq_setreleasehook(vm, -1, hook);
}

void* SelfObject(HSQUIRRELVM vm, SQUserPointer tag)
{
    void* self = ReadInstance(vm, 1, tag);
    // This only records the error; the calling thunk must still return SQ_ERROR to raise it.
    if (self == nullptr) sq_throwerror(vm, "method called on a non-instance of its class");
    return self;
}

bool NewClosureSlot(HSQUIRRELVM vm, SQInteger target, const char* name, SQFUNCTION thunk, const void* block,
                    std::size_t size, bool isStatic)
{
    const SQInteger top = sq_gettop(vm);
    sq_pushstring(vm, name, -1);
    // The pointer's bytes are copied, so callers may pass the address of a local or parameter.
    // sq_newclosure then takes this userdata off the stack as the free variable.
    std::memcpy(sq_newuserdata(vm, static_cast<SQUnsignedInteger>(size)), block, size);
    sq_newclosure(vm, thunk, 1);
    sq_setnativeclosurename(vm, -1, name);
    const bool ok = SQ_SUCCEEDED(sq_newslot(vm, target, isStatic ? SQTrue : SQFalse));
    if (!ok) sq_reseterror(vm);
    sq_settop(vm, top);
    return ok;
}

bool PushClassForSetup(HSQUIRRELVM vm, SQUserPointer tag, SQFUNCTION constructor)
{
    // An existing class is returned untouched, keeping its members and accessor tables.
    if (PushRegisteredClass(vm, tag)) return true;
    const SQInteger top = sq_gettop(vm);
    if (SQ_FAILED(sq_newclass(vm, SQFalse))) {
        sq_settop(vm, top);
        return false;
    }
    const SQInteger cls = sq_gettop(vm);
    sq_settypetag(vm, cls, tag);

    sq_pushstring(vm, "constructor", -1);
    sq_newclosure(vm, constructor, 0);
    sq_newslot(vm, cls, SQFalse);

    // These tables must exist before the metamethods below, which capture them. Tables are held by
    // reference, so accessors that AddAccessor stores later are visible too.
    const char* tables[] = {"__setTable", "__getTable"};
    for (const char* name : tables) {
        sq_pushstring(vm, name, -1);
        sq_newtable(vm);
        sq_newslot(vm, cls, SQTrue);
    }
    const struct {
        const char* name;
        const char* table;
        SQFUNCTION fn;
    } metamethods[] = {{"_set", "__setTable", &SetMetamethod}, {"_get", "__getTable", &GetMetamethod}};
    for (const auto& m : metamethods) {
        sq_pushstring(vm, m.name, -1);
        PushClassSlot(vm, cls, m.table);
        sq_newclosure(vm, m.fn, 1);
        sq_newslot(vm, cls, SQFalse);
    }
    sq_pushstring(vm, "weakref", -1);
    sq_newclosure(vm, &WeakrefMethod, 0);
    sq_newslot(vm, cls, SQFalse);

    // Registered only after setup, so PushRegisteredClass does not find a half-built class.
    StoreRegisteredClass(vm, tag);
    sq_settop(vm, cls);
    return true;
}

void AddAccessor(HSQUIRRELVM vm, SQInteger classPos, const char* table, const char* name, SQFUNCTION thunk,
                 const void* block, std::size_t size)
{
    const SQInteger top = sq_gettop(vm);
    if (PushClassSlot(vm, classPos, table) && sq_gettype(vm, -1) == OT_TABLE) {
        NewClosureSlot(vm, sq_gettop(vm), name, thunk, block, size);
    }
    sq_settop(vm, top);
}

}  // namespace detail

std::string Var<std::string>::Get(HSQUIRRELVM vm, SQInteger idx, SQInteger argTop)
{
    if (!detail::HasArg(vm, idx, argTop)) return {};
    const SQInteger top = sq_gettop(vm);
    const SQChar* text = detail::ReadText(vm, idx);
    // A raised top means ReadText pushed a converted string: for the integer 42 the length is that
    // of "42", taken from -1. The explicit length keeps embedded zero characters.
    const SQInteger size = sq_getsize(vm, sq_gettop(vm) > top ? -1 : idx);
    std::string value(text, static_cast<std::size_t>(size > 0 ? size : 0));
    // The copy above must come first, since this can free the converted text.
    sq_settop(vm, top);
    return value;
}

// ---- Tables --------------------------------------------------------------------------------------

Table::Table(HSQUIRRELVM vm)
{
    if (vm == nullptr) return;
    sq_newtable(vm);
    // The reference must be taken before the pop, or the new table would be freed.
    Object held = ObjectAt(vm, -1);
    sq_poptop(vm);
    Swap(held);
}

void Table::BindPointer(const char* name, SQFUNCTION thunk, const void* block, std::size_t size)
{
    if (vm_ == nullptr) return;
    const SQInteger top = sq_gettop(vm_);
    sq_pushobject(vm_, obj_);
    detail::NewClosureSlot(vm_, sq_gettop(vm_), name, thunk, block, size);
    sq_settop(vm_, top);
}

Table& Table::SquirrelFunc(const char* name, SQFUNCTION fn)
{
    return SetSlot(name, [fn, name](HSQUIRRELVM vm) {
        // With no free variables, the raw function sees only its arguments, and sq_gettop gives
        // their count directly.
        sq_newclosure(vm, fn, 0);
        sq_setnativeclosurename(vm, -1, name);
    });
}

Table& Table::Bind(const char* name, const Object& object)
{
    // Stores a reference to the same object, so later changes show under every name it is bound
    // to.
    return SetSlot(name, [&object](HSQUIRRELVM vm) { sq_pushobject(vm, object.GetObject()); });
}

RootTable::RootTable(HSQUIRRELVM vm)
{
    if (vm == nullptr) return;
    sq_pushroottable(vm);
    Object held = ObjectAt(vm, -1);
    sq_poptop(vm);
    Swap(held);
}

ConstTable::ConstTable(HSQUIRRELVM vm)
{
    if (vm == nullptr) return;
    sq_pushconsttable(vm);
    Object held = ObjectAt(vm, -1);
    sq_poptop(vm);
    Swap(held);
}

ConstTable& ConstTable::Const(const char* name, SQInteger value)
{
    SetValue(name, value);
    // SetValue returns a plain Table, so returning this object keeps Const calls chainable.
    return *this;
}

}  // namespace Sqrat
