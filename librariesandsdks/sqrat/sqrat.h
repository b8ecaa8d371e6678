// The binding kit: how native functions, native records and integer constants become visible to
// scripts, and how values cross the boundary.
//
//  - Object: a held script value (VM, object, whether this holder owns a reference).
//  - Table / RootTable / ConstTable: script tables that take bound functions, classes, values and
//    constants. The VM's one constant table can be bound into other tables under several names;
//    every name refers to the same table.
//  - Class<T>: a script class for the native type T. Its instances own a T (made by "constructor",
//    deleted by the release hook) or refer to one the engine owns. Member variables are reached
//    through the "_get"/"_set" metamethods and the "__getTable"/"__setTable" accessor tables.
//
// Each VM keeps its own class objects in its registry table, so a class bound in one VM lives and
// dies with that VM. Thunks read missing arguments as 0, false, null or an empty string, and an
// instance argument of the wrong class as null; they never read past the caller's arguments.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "librariesandsdks/squirrel/squirrel.h"

namespace Sqrat {

// ---- Object --------------------------------------------------------------------------------------

class Object {
public:
    Object() { sq_resetobject(&obj_); }
    // Holds `o` with a reference of its own.
    Object(HSQOBJECT o, HSQUIRRELVM vm) : vm_(vm), obj_(o), release_(vm != nullptr)
    {
        if (release_) sq_addref(vm_, &obj_);
    }
    Object(const Object& other) : Object(other.obj_, other.vm_) {}
    Object(Object&& other) noexcept : vm_(other.vm_), obj_(other.obj_), release_(other.release_)
    {
        other.release_ = false;
        sq_resetobject(&other.obj_);
    }
    Object& operator=(const Object& other)
    {
        if (this != &other) {
            Object copy(other);
            Swap(copy);
        }
        return *this;
    }
    Object& operator=(Object&& other) noexcept
    {
        Object moved(std::move(other));
        Swap(moved);
        return *this;
    }
    virtual ~Object() { Release(); }

    // Drops the reference; the object reads as null afterwards.
    void Release()
    {
        if (release_ && vm_) sq_release(vm_, &obj_);
        release_ = false;
        sq_resetobject(&obj_);
    }

    [[nodiscard]] HSQUIRRELVM GetVM() const { return vm_; }
    [[nodiscard]] HSQOBJECT& GetObject() { return obj_; }
    [[nodiscard]] const HSQOBJECT& GetObject() const { return obj_; }
    [[nodiscard]] SQObjectType GetType() const { return obj_._type; }
    [[nodiscard]] bool IsNull() const { return obj_._type == OT_NULL; }

    // The slot `name` with ordinary get semantics (delegates count); null when absent or when
    // this object cannot be indexed.
    [[nodiscard]] Object GetSlot(const char* name) const;
    // The element with integer key `index` of an array or table; null when absent.
    [[nodiscard]] Object GetSlot(SQInteger index) const;

    // The held value converted like a script argument (see Var below).
    template <class T>
    [[nodiscard]] T Cast() const;

protected:
    void Swap(Object& other) noexcept
    {
        std::swap(vm_, other.vm_);
        std::swap(obj_, other.obj_);
        std::swap(release_, other.release_);
    }

    HSQUIRRELVM vm_ = nullptr;
    HSQOBJECT obj_;
    bool release_ = false;
};

// Pushes the object at `idx` into a new Object (with its own reference).
Object ObjectAt(HSQUIRRELVM vm, SQInteger idx);

// ---- Class registry ------------------------------------------------------------------------------

// A tag unique to T: its address is the class's type tag and names it in the VM's registry.
template <class T>
struct ClassTag {
    static inline const char tag = 0;
    static SQUserPointer Get() { return const_cast<char*>(&tag); }
};

// Pushes the class object registered for `tag` in this VM; false (and nothing pushed) when the
// class was never registered in this VM.
bool PushRegisteredClass(HSQUIRRELVM vm, SQUserPointer tag);
// Stores the class object at the top of the stack in the VM's registry under `tag` (leaves it).
void StoreRegisteredClass(HSQUIRRELVM vm, SQUserPointer tag);

// ---- Value conversion ----------------------------------------------------------------------------

namespace detail {

// Position `idx` (absolute) holds an argument of the current call: the free variables of the
// running native closure lie above the arguments.
inline bool HasArg(HSQUIRRELVM vm, SQInteger idx, SQInteger argTop) { return idx >= 1 && idx <= argTop; }

SQInteger ReadInt(HSQUIRRELVM vm, SQInteger idx);
SQFloat ReadFloat(HSQUIRRELVM vm, SQInteger idx);
bool ReadBool(HSQUIRRELVM vm, SQInteger idx);
// The text form of the value; pushes a converted string onto the stack when the value is not a
// string, so the pointer stays valid until the native call returns.
const SQChar* ReadText(HSQUIRRELVM vm, SQInteger idx);
// The native object of an instance of the class tagged `tag`; null for anything else.
void* ReadInstance(HSQUIRRELVM vm, SQInteger idx, SQUserPointer tag);

// Pushes a new instance of the class tagged `tag` whose object is `p`; with `hook` the instance
// owns `p` and the hook deletes it. Pushes null (and calls `hook` on `p`) when the class is not
// registered in this VM.
void PushInstance(HSQUIRRELVM vm, SQUserPointer tag, void* p, SQRELEASEHOOK hook);

template <class T>
SQInteger DeleteHook(SQUserPointer p, SQInteger)
{
    delete static_cast<T*>(p);
    return 1;
}

}  // namespace detail

// Var<T>::Get reads argument `idx` of the running call (argTop: the last argument position);
// Var<T>::Push pushes a result. The primary template handles bound classes by value.
template <class T, class Enable = void>
struct Var {
    static T Get(HSQUIRRELVM vm, SQInteger idx, SQInteger argTop)
    {
        if (detail::HasArg(vm, idx, argTop)) {
            if (auto* p = static_cast<T*>(detail::ReadInstance(vm, idx, ClassTag<T>::Get()))) return *p;
        }
        return T{};
    }
    static void Push(HSQUIRRELVM vm, const T& value)
    {
        if (!PushRegisteredClass(vm, ClassTag<T>::Get())) {
            sq_pushnull(vm);
            return;
        }
        sq_poptop(vm);
        detail::PushInstance(vm, ClassTag<T>::Get(), new T(value), &detail::DeleteHook<T>);
    }
};

// A bound class by pointer: the instance refers to the engine's object and does not own it.
template <class T>
struct Var<T*, std::enable_if_t<std::is_class_v<T> || std::is_enum_v<T>>> {
    static T* Get(HSQUIRRELVM vm, SQInteger idx, SQInteger argTop)
    {
        if (!detail::HasArg(vm, idx, argTop)) return nullptr;
        return static_cast<T*>(detail::ReadInstance(vm, idx, ClassTag<std::remove_cv_t<T>>::Get()));
    }
    static void Push(HSQUIRRELVM vm, T* value)
    {
        if (value == nullptr) {
            sq_pushnull(vm);
            return;
        }
        detail::PushInstance(vm, ClassTag<std::remove_cv_t<T>>::Get(), const_cast<std::remove_cv_t<T>*>(value), nullptr);
    }
};

template <class T>
struct Var<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static T Get(HSQUIRRELVM vm, SQInteger idx, SQInteger argTop)
    {
        return detail::HasArg(vm, idx, argTop) ? static_cast<T>(detail::ReadInt(vm, idx)) : T{};
    }
    // Narrow types widen with their sign: a 16-bit -1 reads as -1.
    static void Push(HSQUIRRELVM vm, T value) { sq_pushinteger(vm, static_cast<SQInteger>(value)); }
};

template <>
struct Var<bool> {
    static bool Get(HSQUIRRELVM vm, SQInteger idx, SQInteger argTop)
    {
        return detail::HasArg(vm, idx, argTop) && detail::ReadBool(vm, idx);
    }
    static void Push(HSQUIRRELVM vm, bool value) { sq_pushbool(vm, value ? SQTrue : SQFalse); }
};

template <class T>
struct Var<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static T Get(HSQUIRRELVM vm, SQInteger idx, SQInteger argTop)
    {
        return detail::HasArg(vm, idx, argTop) ? static_cast<T>(detail::ReadFloat(vm, idx)) : T{};
    }
    static void Push(HSQUIRRELVM vm, T value) { sq_pushfloat(vm, static_cast<SQFloat>(value)); }
};

template <>
struct Var<const char*> {
    static const char* Get(HSQUIRRELVM vm, SQInteger idx, SQInteger argTop)
    {
        return detail::HasArg(vm, idx, argTop) ? detail::ReadText(vm, idx) : nullptr;
    }
    static void Push(HSQUIRRELVM vm, const char* value)
    {
        if (value == nullptr) sq_pushnull(vm);
        else sq_pushstring(vm, value, -1);
    }
};

template <>
struct Var<std::string> {
    static std::string Get(HSQUIRRELVM vm, SQInteger idx, SQInteger argTop);
    static void Push(HSQUIRRELVM vm, const std::string& value)
    {
        sq_pushstring(vm, value.data(), static_cast<SQInteger>(value.size()));
    }
};

template <>
struct Var<Object> {
    static Object Get(HSQUIRRELVM vm, SQInteger idx, SQInteger argTop)
    {
        return detail::HasArg(vm, idx, argTop) ? ObjectAt(vm, idx) : Object();
    }
    static void Push(HSQUIRRELVM vm, const Object& value) { sq_pushobject(vm, value.GetObject()); }
};

template <class T>
struct Var<const T&> : Var<T> {};
template <class T>
struct Var<T&> : Var<T> {};

template <class T>
T Object::Cast() const
{
    if (vm_ == nullptr) return Var<T>::Get(vm_, 0, 0);
    sq_pushobject(vm_, obj_);
    const SQInteger top = sq_gettop(vm_);
    T value = Var<T>::Get(vm_, top, top);
    sq_settop(vm_, top - 1);
    return value;
}

// ---- Thunks --------------------------------------------------------------------------------------

namespace detail {

// Copies a callable pointer into the user data of a new closure's free variable. The block is
// sized for the pointer (member-function pointers are wider than a data pointer).
template <class P>
void PushPointerBlock(HSQUIRRELVM vm, P pointer)
{
    void* block = sq_newuserdata(vm, sizeof(P));
    std::memcpy(block, &pointer, sizeof(P));
}

// The pointer held in the free variable at the top of the stack.
template <class P>
P ReadPointerBlock(HSQUIRRELVM vm)
{
    P pointer{};
    SQUserPointer block = nullptr;
    if (SQ_SUCCEEDED(sq_getuserdata(vm, -1, &block, nullptr)) && block != nullptr) std::memcpy(&pointer, block, sizeof(P));
    return pointer;
}

template <class T>
using Plain = std::remove_cv_t<std::remove_reference_t<T>>;

// Calls `call` with the arguments read from positions 2.. and pushes its result.
template <class R, class... A, class Call, std::size_t... I>
SQInteger Invoke(HSQUIRRELVM vm, [[maybe_unused]] SQInteger argTop, Call&& call, std::index_sequence<I...>)
{
    // Every argument is read, left to right, before the call.
    auto args = std::tuple<Plain<A>...>{Var<Plain<A>>::Get(vm, static_cast<SQInteger>(I) + 2, argTop)...};
    if constexpr (std::is_void_v<R>) {
        call(std::get<I>(args)...);
        return 0;
    } else {
        R result = call(std::get<I>(args)...);
        Var<Plain<R>>::Push(vm, result);
        return 1;
    }
}

template <class R, class... A>
SQInteger FunctionThunk(HSQUIRRELVM vm)
{
    using Fn = R (*)(A...);
    const SQInteger argTop = sq_gettop(vm) - 1;  // the one free variable is on top
    Fn fn = ReadPointerBlock<Fn>(vm);
    if (fn == nullptr) return 0;
    return Invoke<R, A...>(vm, argTop, fn, std::index_sequence_for<A...>{});
}

// The native object of the instance at position 1, or null after raising a script error.
void* SelfObject(HSQUIRRELVM vm, SQUserPointer tag);

template <class C, class M, class R, class... A>
SQInteger MemberThunk(HSQUIRRELVM vm)
{
    const SQInteger argTop = sq_gettop(vm) - 1;
    M method = ReadPointerBlock<M>(vm);
    C* self = static_cast<C*>(SelfObject(vm, ClassTag<C>::Get()));
    if (self == nullptr || method == nullptr) return SQ_ERROR;
    auto call = [self, method](auto&&... args) -> R { return (self->*method)(std::forward<decltype(args)>(args)...); };
    return Invoke<R, A...>(vm, argTop, call, std::index_sequence_for<A...>{});
}

template <class C, class V>
SQInteger GetterThunk(HSQUIRRELVM vm)
{
    using P = V C::*;
    P member = ReadPointerBlock<P>(vm);
    C* self = static_cast<C*>(SelfObject(vm, ClassTag<C>::Get()));
    if (self == nullptr) return SQ_ERROR;
    Var<V>::Push(vm, self->*member);
    return 1;
}

template <class C, class V>
SQInteger SetterThunk(HSQUIRRELVM vm)
{
    using P = V C::*;
    const SQInteger argTop = sq_gettop(vm) - 1;
    P member = ReadPointerBlock<P>(vm);
    C* self = static_cast<C*>(SelfObject(vm, ClassTag<C>::Get()));
    if (self == nullptr) return SQ_ERROR;
    if constexpr (std::is_integral_v<V> && !std::is_same_v<V, bool> && sizeof(V) < sizeof(SQInteger)) {
        // A narrow member keeps the low bits of the integer: 70000 stored in 16 bits reads 4464.
        self->*member = static_cast<V>(static_cast<uint32_t>(Var<SQInteger>::Get(vm, 2, argTop)));
    } else {
        self->*member = Var<V>::Get(vm, 2, argTop);
    }
    return 0;
}

// Stores a native closure with the pointer block as its free variable in the table or class at
// `target` (absolute position). False when the slot could not be made (a class that has been
// instantiated refuses new members); the stack is as before either way.
bool NewClosureSlot(HSQUIRRELVM vm, SQInteger target, const char* name, SQFUNCTION thunk, const void* block,
                    std::size_t size, bool isStatic = false);

}  // namespace detail

// ---- Tables --------------------------------------------------------------------------------------

class Table : public Object {
public:
    Table() = default;
    // A new, empty table of `vm`.
    explicit Table(HSQUIRRELVM vm);
    // Wraps an existing table object.
    Table(HSQOBJECT o, HSQUIRRELVM vm) : Object(o, vm) {}

    // Binds a native function under `name`.
    template <class R, class... A>
    Table& Func(const char* name, R (*fn)(A...))
    {
        BindPointer(name, &detail::FunctionThunk<R, A...>, &fn, sizeof fn);
        return *this;
    }
    // Binds a raw native closure (for functions that read the stack themselves).
    Table& SquirrelFunc(const char* name, SQFUNCTION fn);
    // Stores a table, class or the constant table under `name`.
    Table& Bind(const char* name, const Object& object);
    template <class T>
    Table& SetValue(const char* name, const T& value)
    {
        return SetSlot(name, [&](HSQUIRRELVM vm) { Var<T>::Push(vm, value); });
    }

private:
    template <class PushValue>
    Table& SetSlot(const char* name, PushValue&& push)
    {
        if (vm_ == nullptr) return *this;
        const SQInteger top = sq_gettop(vm_);
        sq_pushobject(vm_, obj_);
        sq_pushstring(vm_, name, -1);
        push(vm_);
        sq_newslot(vm_, -3, SQFalse);
        sq_settop(vm_, top);
        return *this;
    }
    void BindPointer(const char* name, SQFUNCTION thunk, const void* block, std::size_t size);
};

class RootTable : public Table {
public:
    explicit RootTable(HSQUIRRELVM vm);
};

// The VM's one constant table. Scripts compiled after a constant was written read it as a bare
// name; bound into other tables it is the same table under every name.
class ConstTable : public Table {
public:
    explicit ConstTable(HSQUIRRELVM vm);
    ConstTable& Const(const char* name, SQInteger value);
};

// ---- Classes -------------------------------------------------------------------------------------

namespace detail {

// Creates the class for `tag` in the VM (constructor, accessor tables, metamethods, weakref) and
// stores it in the registry, or finds the one made before. Pushes it; false when it could not be
// made.
bool PushClassForSetup(HSQUIRRELVM vm, SQUserPointer tag, SQFUNCTION constructor);
// Stores an accessor closure (getter or setter) in the class's "__getTable" or "__setTable".
void AddAccessor(HSQUIRRELVM vm, SQInteger classPos, const char* table, const char* name, SQFUNCTION thunk,
                 const void* block, std::size_t size);

template <class T>
SQInteger ConstructThunk(HSQUIRRELVM vm)
{
    T* object = new T();
    if (SQ_FAILED(sq_setinstanceup(vm, 1, object))) {
        delete object;
        return sq_throwerror(vm, "constructor called on a non-instance");
    }
    sq_setreleasehook(vm, 1, &DeleteHook<T>);
    return 0;
}

}  // namespace detail

template <class T>
class Class : public Object {
public:
    // The class of T in `vm`: made and set up at its first registration in this VM, found again
    // afterwards (members added again replace their earlier closures).
    explicit Class(HSQUIRRELVM vm)
    {
        if (vm == nullptr) return;
        const SQInteger top = sq_gettop(vm);
        if (detail::PushClassForSetup(vm, ClassTag<T>::Get(), &detail::ConstructThunk<T>)) {
            HSQOBJECT o;
            sq_getstackobj(vm, -1, &o);
            Object held(o, vm);
            Swap(held);
        }
        sq_settop(vm, top);
    }

    template <class R, class... A>
    Class& Func(const char* name, R (T::*method)(A...))
    {
        return Method<R (T::*)(A...), R, A...>(name, method);
    }
    template <class R, class... A>
    Class& Func(const char* name, R (T::*method)(A...) const)
    {
        return Method<R (T::*)(A...) const, R, A...>(name, method);
    }
    // A static function of the class (no instance needed).
    template <class R, class... A>
    Class& StaticFunc(const char* name, R (*fn)(A...))
    {
        Slot(name, &detail::FunctionThunk<R, A...>, &fn, sizeof fn, true);
        return *this;
    }
    template <class V>
    Class& Var(const char* name, V T::*member)
    {
        if (vm_ == nullptr) return *this;
        const SQInteger top = sq_gettop(vm_);
        sq_pushobject(vm_, obj_);
        const SQInteger pos = sq_gettop(vm_);
        detail::AddAccessor(vm_, pos, "__getTable", name, &detail::GetterThunk<T, V>, &member, sizeof member);
        detail::AddAccessor(vm_, pos, "__setTable", name, &detail::SetterThunk<T, V>, &member, sizeof member);
        sq_settop(vm_, top);
        return *this;
    }

private:
    template <class M, class R, class... A>
    Class& Method(const char* name, M method)
    {
        Slot(name, &detail::MemberThunk<T, M, R, A...>, &method, sizeof method, false);
        return *this;
    }
    void Slot(const char* name, SQFUNCTION thunk, const void* block, std::size_t size, bool isStatic)
    {
        if (vm_ == nullptr) return;
        const SQInteger top = sq_gettop(vm_);
        sq_pushobject(vm_, obj_);
        // A class that has instances refuses new members: the earlier binding (if any) stays.
        detail::NewClosureSlot(vm_, sq_gettop(vm_), name, thunk, block, size, isStatic);
        sq_settop(vm_, top);
    }
};

}  // namespace Sqrat
