/*
 * Runs one script against the animation API in a real VM and checks the outcome from both sides.
 * The script stores its results in root slots, which the test reads back as integers; it then
 * fetches the native objects behind other slots and inspects their fields. That shows whether
 * calls reached the right object with their arguments in the right places.
 */
#include "code/sqfunccpp/panisq.h"

#include <gtest/gtest.h>

#include <string>

#include "code/panimanager/pani_frame.h"
#include "code/squirrelfunc/sqslotread.h"
#include "code/squirrelfunc/sqsquirrel.h"
#include "librariesandsdks/sqrat/sqrat.h"

namespace {

// A fresh VM with the API registered. The member initializer creates the VM before the constructor
// body registers into it.
struct PAniVm {
    CSquirrel squirrel{1024};
    PAniVm() { RegisterPAniScriptApi(squirrel.GetVM()); }

    bool Run(const std::string& text) { return squirrel.LoadBuffer(text.data(), int32_t(text.size()), "test") == 1; }
    // A missing slot reads as -999, which no check here expects, so a result that was never stored
    // cannot pass as 0.
    int Int(const char* name) { return SqGetIntSlot(Sqrat::RootTable(squirrel.GetVM()), name, -999); }
    // The native object behind a root slot holding an instance of T.
    template <class T>
    T* Native(const char* name)
    {
        // The stack is put back before returning, so the pointer is only borrowed: it is usable
        // while the script side keeps the object alive.
        HSQUIRRELVM vm = squirrel.GetVM();
        const SQInteger top = sq_gettop(vm);
        Sqrat::Object o = Sqrat::RootTable(vm).GetSlot(name);
        sq_pushobject(vm, o.GetObject());
        T* p = static_cast<T*>(Sqrat::detail::ReadInstance(vm, sq_gettop(vm), Sqrat::ClassTag<T>::Get()));
        sq_settop(vm, top);
        return p;
    }
};

TEST(AnimationScripts, TracksOfAManagerAndTheSharedEmptyTrack)
{
    PAniVm v;
    // Results are stored with `<-` so that they become slots the test can look up; `e` is a local
    // because only its mode matters.
    ASSERT_TRUE(v.Run("Dat <- tPAni.CDat(); Mgr <- tPAni.CAniManager();\n"
                      "Loaded <- Dat.Load(\"no/such/file.pat\");\n"
                      "A <- Mgr.Add(Dat, \"a\"); A.SetMode(5); A.AddMode(-3); ModeA <- A.GetMode();\n"
                      "NullA <- Mgr.GetCAnime(\"a\").IsNull(); NullMissing <- Mgr.GetCAnime(\"b\").IsNull();\n"
                      "local e = Mgr.GetCAnime(\"b\"); e.SetMode(9); e.AddMode(2); EmptyMode <- e.GetMode();\n"
                      "ModeAfter <- A.GetMode();\n"
                      "Own <- tPAni.CAnime(); OwnNull <- Own.IsNull(); Own.SetCDat(Dat); OwnSet <- Own.IsNull();\n"
                      "Own.AddTag(\"top\"); Own.AddFrameEx(\"p0\", 2.0, tPAniConst._PAniFrame_IpDecel);\n"
                      "Own.AddModeJump(0, 4, tPAniConst._PAniFlag_JpGrater);\n"
                      "Own.AddModeTagJump(\"top\", 6, tPAniConst._PAniFlag_JpLess);\n"
                      "Own.SetView(0); View <- Own.GetView(); Mgr.SetMode(11); ModeAll <- A.GetMode();"));
    EXPECT_EQ(v.Int("Loaded"), 0);
    // 5 set, then -3 added, gives 2.
    EXPECT_EQ(v.Int("ModeA"), 2);
    EXPECT_EQ(v.Int("NullA"), 0);
    EXPECT_EQ(v.Int("NullMissing"), 1);
    EXPECT_EQ(v.Int("EmptyMode"), 0) << "the shared empty track keeps its mode";
    EXPECT_EQ(v.Int("ModeAfter"), 2);
    EXPECT_EQ(v.Int("OwnNull"), 1);
    // Setting a data object is enough to make the track non-null, even though loading that object
    // failed above.
    EXPECT_EQ(v.Int("OwnSet"), 0);
    EXPECT_EQ(v.Int("View"), 0);
    EXPECT_EQ(v.Int("ModeAll"), 11);

    // The tracks are the manager's; the script's own track holds its tags in order, the mode
    // jumps with the scripts' (target, value, condition) turned into the runtime's fields.
    CPaniData_AnimeManager* manager = v.Native<CPaniData_AnimeManager>("Mgr");
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->animes.size(), 1u);
    // Equal addresses show that Add gave the script the manager's own track and not a copy.
    EXPECT_EQ(v.Native<CPaniData_Anime>("A"), manager->animes[0].get());
    EXPECT_EQ(manager->animes[0]->data, v.Native<CPaniData>("Dat"));
    CPaniData_Anime* own = v.Native<CPaniData_Anime>("Own");
    ASSERT_NE(own, nullptr);
    // One tag each from AddTag, AddFrameEx, AddModeJump and AddModeTagJump, so the two mode jumps
    // are at indices 2 and 3.
    ASSERT_EQ(own->tags.size(), 4u);
    EXPECT_EQ(own->tags[2]->GetJumpIndex(), 0);
    EXPECT_EQ(own->tags[2]->GetJumpValue(), 4);
    // The script passed 4 before the condition. Without the reordering, value and condition would
    // come out as 2 and 4.
    EXPECT_EQ(own->tags[2]->GetJumpCondition(), 2);
    EXPECT_EQ(own->tags[3]->GetJumpLabel(), "top");
    EXPECT_EQ(own->tags[3]->GetJumpValue(), 6);
    EXPECT_EQ(own->tags[3]->GetJumpCondition(), 3);
    ASSERT_TRUE(v.Run("U <- Mgr.Update(); R <- Mgr.Reset(); Mgr.Finalize();"));
    EXPECT_EQ(v.Int("U"), 1);
    EXPECT_TRUE(manager->animes.empty());
}

}  // namespace
