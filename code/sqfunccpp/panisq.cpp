/*
 * Builds the script table `tPAni`: each native class is wrapped as a Sqrat class, filled with its
 * methods and bound into the table, which goes into the root table at the end. Methods whose
 * native signature already suits scripts are bound directly. The others pass through a small free
 * function and AdaptedThunk, which finds the native object behind the instance and converts the
 * arguments. The mode wrappers also protect the one empty track that all managers share.
 */
#include "code/sqfunccpp/panisq.h"

#include <utility>

#include "code/panimanager/pani_frame.h"
#include "code/sqfunccpp/charadatsq_sc.h"
#include "librariesandsdks/sqrat/sqrat.h"

namespace {

// A script method whose native form differs from the runtime's (argument order, int for bool):
// `Fn` takes the instance's native object first, then the script arguments.
template <class C, auto Fn, class R, class... A>
SQInteger AdaptedThunk(HSQUIRRELVM vm)
{
    // Squirrel pushes a native closure's free variables after the arguments. For `A.SetMode(5)`
    // the stack is instance, 5, tag, so the top is 3 and the last argument is at 2.
    const SQInteger argTop = sq_gettop(vm) - 1;  // the one free variable is on top
    C* self = static_cast<C*>(Sqrat::detail::SelfObject(vm, Sqrat::ClassTag<C>::Get()));
    // With no native object behind the instance there is nothing to pass to Fn, so the script call
    // fails instead.
    if (self == nullptr) return SQ_ERROR;
    // Capturing self leaves a callable that takes the script arguments alone, so Invoke's type
    // list A... need not mention the object.
    auto call = [self](A... args) -> R { return Fn(*self, std::move(args)...); };
    return Sqrat::detail::Invoke<R, A...>(vm, argTop, call, std::index_sequence_for<A...>{});
}

template <class C, auto Fn, class R, class... A>
void AddAdapted(Sqrat::Class<C>& cls, const char* name)
{
    HSQUIRRELVM vm = cls.GetVM();
    if (vm == nullptr) return;
    const SQInteger top = sq_gettop(vm);
    sq_pushobject(vm, cls.GetObject());
    const void* tag = Sqrat::ClassTag<C>::Get();
    // The class object was just pushed, so the current top is the index of the class that receives
    // the slot.
    Sqrat::detail::NewClosureSlot(vm, sq_gettop(vm), name, &AdaptedThunk<C, Fn, R, A...>, &tag, sizeof tag);
    sq_settop(vm, top);
}

// The track a manager hands out for a name it does not hold: shared by every manager, so scripts
// may not change its mode (that would leak into every other script that gets it).
bool IsSharedEmptyTrack(const CPaniData_Anime& anime)
{
    static CPaniData_AnimeManager none;
    // Nothing is ever added to this manager, so the lookup misses and yields the shared track.
    // Identity is decided by address, not by content.
    return &anime == none.GetCAnime("");
}
void SetAnimeMode(CPaniData_Anime& anime, int32_t mode)
{
    // On the shared track the call is silently dropped; the script gets no error.
    if (!IsSharedEmptyTrack(anime)) anime.SetMode(mode);
}
void AddAnimeMode(CPaniData_Anime& anime, int32_t delta)
{
    if (!IsSharedEmptyTrack(anime)) anime.AddMode(delta);
}

int LoadDat(CPaniData& dat, const char* path) { return dat.Load(path) ? 1 : 0; }
int AnimeIsNull(CPaniData_Anime& anime) { return anime.IsNull() ? 1 : 0; }
// Scripts give (target, value, condition); the runtime takes (target, condition, value).
void AddModeJump(CPaniData_Anime& anime, int32_t target, int32_t value, int32_t condition)
{
    // All three are int32_t, so the compiler would not notice a wrong order. A script's (0, 4, c)
    // arrives as (0, c, 4).
    anime.AddModeJump(target, condition, value);
}
void AddModeTagJump(CPaniData_Anime& anime, const char* label, int32_t value, int32_t condition)
{
    anime.AddModeTagJump(label, condition, value);
}

}  // namespace

// Does nothing for a null vm. The constants are registered last, through a separate function.
void RegisterPAniScriptApi(HSQUIRRELVM vm)
{
    if (vm == nullptr) return;
    Sqrat::Table t(vm);

    Sqrat::Class<CPaniData> dat(vm);
    // The types after the wrapper are its return type and its parameters without the leading
    // object; they must match the wrapper's signature.
    AddAdapted<CPaniData, &LoadDat, int, const char*>(dat, "Load");
    dat.Func("SetPosition", &CPaniData::SetPosition);
    t.Bind("CDat", dat);

    Sqrat::Class<CPaniData_Anime> anime(vm);
    anime.Func("SetCDat", &CPaniData_Anime::SetCDat)
        .Func("AddFrame", &CPaniData_Anime::AddFrame)
        .Func("AddFrameEx", &CPaniData_Anime::AddFrameEx)
        .Func("AddJump", &CPaniData_Anime::AddJump);
    AddAdapted<CPaniData_Anime, &AddModeJump, void, int32_t, int32_t, int32_t>(anime, "AddModeJump");
    anime.Func("AddTagJump", &CPaniData_Anime::AddTagJump);
    AddAdapted<CPaniData_Anime, &AddModeTagJump, void, const char*, int32_t, int32_t>(anime, "AddModeTagJump");
    anime.Func("AddTag", &CPaniData_Anime::AddTag)
        .Func("AddSe", &CPaniData_Anime::AddSe)
        .Func("AddModeTag", &CPaniData_Anime::AddModeTag)
        .Func("SetPrio", &CPaniData_Anime::SetPrio);
    AddAdapted<CPaniData_Anime, &SetAnimeMode, void, int32_t>(anime, "SetMode");
    anime.Func("GetMode", &CPaniData_Anime::GetMode);
    AddAdapted<CPaniData_Anime, &AddAnimeMode, void, int32_t>(anime, "AddMode");
    AddAdapted<CPaniData_Anime, &AnimeIsNull, int>(anime, "IsNull");
    anime.Func("SetView", &CPaniData_Anime::SetView)
        .Func("GetView", &CPaniData_Anime::GetView)
        .Func("ClearFrame", &CPaniData_Anime::ClearFrame)
        .Func("SetStartWait", &CPaniData_Anime::SetStartWait);
    t.Bind("CAnime", anime);

    Sqrat::Class<CPaniData_AnimeManager> manager(vm);
    manager.Func("Add", &CPaniData_AnimeManager::Add)
        .Func("Render", &CPaniData_AnimeManager::Render)
        .Func("Update", &CPaniData_AnimeManager::Update)
        .Func("Reset", &CPaniData_AnimeManager::Reset)
        .Func("Finalize", &CPaniData_AnimeManager::Finalize)
        .Func("SetMode", &CPaniData_AnimeManager::SetMode)
        .Func("GetCAnime", &CPaniData_AnimeManager::GetCAnime);
    t.Bind("CAniManager", manager);

    Sqrat::RootTable(vm).Bind("tPAni", t);
    RegisterPAniConstants(vm);
}
