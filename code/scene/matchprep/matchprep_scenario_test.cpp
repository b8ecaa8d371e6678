// Match preparation and the first round on the sample data: two sample fighters (side 1 the
// computer) are loaded by both passes on loader threads, the battle's round is created, the intro
// fades in, calls the round and FIGHT and shows the cockpit; the decided match's command 2 leads to
// the win demo.
#include <gtest/gtest.h>

#include <thread>

#include "code/btlfunc/rounds/btlannounce.h"
#include "code/btlfunc/input/btlskillcheck.h"
#include "code/btlfunc/com/btlcom.h"
#include "code/btlfunc/gauge/cockpit.h"
#include "code/btlfunc/objects/battlefinishlist.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/scene/battle/battleintro.h"
#include "code/scene/battle/battlesequencer.h"
#include "code/scene/matchprep/matchprep.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sqfunccpp/battlescript.h"
#include "code/sqfunccpp/btlmovelist.h"
#include "code/squirrelfunc/sqsquirrel.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "tools/sample_announce.h"
#include "tools/sample_battledata.h"
#include "tools/sample_battlescript.h"
#include "tools/sample_character.h"
#include "tools/sample_matchprep.h"
#include "tools/sampledata.h"
#include "code/btlfunc/objects/battleplayerse.h"

namespace {

struct ScriptHostScope {
    ~ScriptHostScope()
    {
        GetBattleScriptHost().Destroy();
        SetSqDefaultPrintFunction(nullptr);
    }
};

TEST(MatchScenario, SampleFightersArePreparedOnThreadsAndTheFirstRoundOpens)
{
    TempDataFolder folder;
    CSampleDataBuilder data(folder.path().string());
    AddBattleDataSampleData(data);
    AddCharacterSampleData(data);
    AddBattleScriptSampleData(data);
    AddAnnounceSampleData(data);
    AddMatchPrepSampleData(data);
    std::string problem;
    ASSERT_TRUE(data.Finish(&problem)) << problem;

    CBattleWorld world;
    CBattleScope scope(world);
    ScriptHostScope host;
    ASSERT_TRUE(LoadBtlCharaTable());
    ASSERT_TRUE(LoadBattleScript());
    RegisterBattleConstants();
    GetBtlAnnounce().LoadRoundData();
    ConnectBattleSequencer(world);
    GetSceneState() = SceneState{};
    GetSceneState().sceneId = kSceneBattle;

    const int32_t sample = FindCharaByShortName("sample");
    ASSERT_GE(sample, 0);
    GetPlayerSelect(0) = PLAYER_SELECT{0, 0, sample, 0, 0, -1, 0};
    GetPlayerSelect(1) = PLAYER_SELECT{1, 0, sample, 0, 1, -1, 0};
    ReleaseMatchSlots();
    ClearMatchLoadAbort();
    MATCH_SETUP setup;
    FillMatchSetup(setup, false);
    CreateBattleCockpit();
    MakeTempPlayerSeLists(setup);
    BuildMatchSoundLists(setup);
    EXPECT_EQ(GetMatchSlot(0).seListResult, sample);  // the list's result word: the opponent
    int first = -1;
    // The loader threads work on the battle of the thread that starts them, as the scene's do.
    std::thread loader(OnStartersBattle([&] { first = LoadMatchCharacterData(setup); }));
    loader.join();
    ASSERT_EQ(first, 1);
    std::thread preparer(OnStartersBattle([&] { PrepareMatchCharacters(setup); }));
    preparer.join();

    for (int s = 0; s < 2; ++s) {
        PLAYER_DATA& p = world.Player(s);
        ASSERT_EQ(p.inUse, 1) << s;
        ASSERT_NE(p.player.data, nullptr) << s;
        ASSERT_NE(GetPlayerMoveList(p), nullptr) << s;
        EXPECT_EQ(GetPlayerMoveList(p)->GetName(), "SAMPLE_MoveTable");
        EXPECT_EQ(p.definition->attackRate, 105);  // the status script under its built name
        ASSERT_NE(p.finishList, nullptr);
        EXPECT_EQ(p.finishList->Find("Mv_Parry", 0).noAnnounce, 1);  // the sample's silent finish
        EXPECT_NE(CSoundEffect_Manager::GetList(std::to_string(s).c_str()), nullptr) << s;
        // The command list of the sample's command table, and the computer script in the slot's
        // controller.
        ASSERT_NE(p.skillState.commands, nullptr) << s;
        EXPECT_EQ(p.skillState.commands->entries.size(), 6u) << s;
        EXPECT_EQ(GetBtlCom(s)->loaded, 1) << s;
    }
    EXPECT_EQ(GetMatchSlot(1).computer, 1);

    // The round: the intro fades in from black, calls the round, FIGHT, and shows the cockpit.
    world.g.BattleStartRequest = 1;
    InitAnnouncersForRound(0, RoundIntroState());
    GetBattleIntro().Reset();
    RunBattleFrame(1, 0, 1);
    EXPECT_LT(GetBattleIntro().fadeValue, 10000);
    int frames = 1;
    bool roundCalled = false;
    while (GetBattleIntro().state != BATTLE_INTRO::kOver && frames < 2000) {
        RunBattleFrame(1, 0, 1);
        roundCalled = roundCalled || GetBtlAnnounce().round.active;
        ++frames;
    }
    EXPECT_EQ(GetBattleIntro().state, BATTLE_INTRO::kOver);
    EXPECT_TRUE(roundCalled);
    EXPECT_EQ(GetBtlAnnounce().round.roundKind, 0);  // "ROUND 1"
    EXPECT_NE(GetBattleCockpit()->fadeState, 2) << "the cockpit is no longer hidden";
    while (RoundIntroState() != 0 && frames < 4000) {
        RunBattleFrame(1, 0, 1);
        ++frames;
    }
    EXPECT_EQ(RoundIntroState(), 0);  // FIGHT played

    // The round flow decides the match: command 2 goes to the win demo and releases the battle.
    world.g.BattleEndCommand = 2;
    RunBattleFrame(1, 0, 1);
    EXPECT_EQ(GetSceneState().sceneId, kSceneWinDemo);
    EXPECT_EQ(world.g.BattleEndCommand, 0);

    ReleaseMatchSlots();
    PlayerSE_ClearListTmp();
    CSoundEffect_Manager::RemoveAllLists();
    GetSceneState() = SceneState{};
}

}  // namespace
