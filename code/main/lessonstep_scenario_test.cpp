// The sample common course's steps judged on a battle of two sample fighters whose moves run in
// the battle VM: the punch step and the punch-flag step hold while fighter 0 punches, not before
// or after.
#include <gtest/gtest.h>

#include <cstring>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/world/btltables.h"
#include "code/btlfunc/world/btlupdate.h"
#include "code/scene/tutorial/tutodefine.h"
#include "code/sqfunccpp/battlescript.h"
#include "code/sqfunccpp/btlmovelist.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/sample_battlescript.h"
#include "tools/sample_tutorial.h"
#include "tools/sampledata.h"
#include "code/btlfunc/objects/btlscriptevent.h"

TEST(LessonSteps, SamplePunchAndFlagStepsHoldDuringAScriptedPunch)
{
    TempDataFolder folder;
    CSampleDataBuilder data(folder.path().string());
    AddBattleScriptSampleData(data);
    AddTutorialSampleData(data);
    std::string problem;
    // The loads below read what Finish leaves in the temporary folder, so a failed build stops the
    // test here and prints its reason.
    ASSERT_TRUE(data.Finish(&problem)) << problem;
    ASSERT_TRUE(LoadExStringFile());
    ASSERT_TRUE(LoadBattleScript());
    RegisterBattleConstants();
    BattleScriptHost& host = GetBattleScriptHost();

    CTutorialChara course;
    course.LoadDefinitionFiles("./grpdat/tutorial/", "./grpdat/tutorial/_tutorial/", false);
    ASSERT_EQ(course.Load(), 1);
    ASSERT_GE(course.GetItemCount(), 1);
    const CTutorialInfo_SkillItem* punchStep = course.definition->items[0]->GetStep(0);
    ASSERT_NE(punchStep, nullptr);
    const CTutorialInfo_SkillItem* flagStep = course.definition->items[1]->GetStep(0);
    ASSERT_NE(flagStep, nullptr);

    battletest::SyntheticBattle b;
    std::strcpy(b.data->patterns[0]->name, "stand");
    std::strcpy(b.data->patterns[1]->name, "punch");
    CBtlMoveList list;
    ASSERT_TRUE(list.Load(host.GetSquirrel(), "data/sample/sample_mv.txt", "sample_MoveTable"));
    CBattleMoveScripts scripts;
    // Both fighters share one move list, registered under each fighter's id. The list and the
    // scripts are locals that the world and the scripts refer to by pointer, so they must outlive
    // every update.
    for (int i = 0; i < 2; ++i) scripts.SetMoveList(b.P(i).id, &list);
    b.world.SetScriptHost(&scripts);
    for (int i = 0; i < 2; ++i) {
        CMvRequest r;
        r.name = "Mv_Neutral";
        b.P(i).pendingMove.AssignIfPriority(r, true);
        // Applying the request here puts both fighters in neutral before the first frame is
        // updated.
        chara::ApplyMoveRequest(b.P(i), true);
    }
    for (int frame = 0; frame < 5; ++frame) {
        UpdateBattleCharacters();
        EXPECT_FALSE(punchStep->CheckCharacter(b.P(0))) << frame;
        EXPECT_FALSE(flagStep->CheckCharacter(b.P(0))) << frame;
    }
    // The punch's script raises the course's punch flag (3) while it runs and lowers it at its end.
    CMvRequest punch;
    punch.name = "Mv_Punch";
    // Unlike the neutral request, this one is only queued: UpdateBattleCharacters has to take it
    // up, as it would in play.
    b.P(0).pendingMove.AssignIfPriority(punch, true);
    // Counting the frames on which each step holds avoids fixing the punch's exact timing. One
    // frame is enough, but the punch must start and end within the 30 updates, or the name check
    // below fails.
    int held = 0, flagged = 0;
    for (int frame = 0; frame < 30; ++frame) {
        UpdateBattleCharacters();
        held += punchStep->CheckCharacter(b.P(0)) ? 1 : 0;
        flagged += flagStep->CheckCharacter(b.P(0)) ? 1 : 0;
    }
    EXPECT_GT(held, 0);
    EXPECT_GT(flagged, 0);
    // Fighter 1 was never asked to punch, so this shows that the steps judge the fighter they are
    // given.
    EXPECT_FALSE(punchStep->CheckCharacter(b.P(1)));
    EXPECT_FALSE(flagStep->CheckCharacter(b.P(1)));
    EXPECT_EQ(b.P(0).currentMove.name, "Mv_Neutral") << "the punch is over";
    EXPECT_FALSE(flagStep->CheckCharacter(b.P(0))) << "the flag goes down with the punch";

    // The world lets go of the scripts before the script host that loaded their move list is
    // destroyed.
    b.world.SetScriptHost(nullptr);
    host.Destroy();
    SetSqDefaultPrintFunction(nullptr);
    // Reloading from an emptied file replaces the sample strings, and must happen while the
    // temporary folder still exists.
    folder.Write("System/stringfile.csv", "");
    LoadExStringFile();
}
