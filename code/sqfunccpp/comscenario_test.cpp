// The computer opponent in the battle VM with the sample data: the sample fighter against itself,
// side 1 played from its com file through the battle's input step.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/input/btlinputdist.h"
#include "code/btlfunc/world/btlupdate.h"
#include "code/btlfunc/com/btlcom.h"
#include "code/btlfunc/com/btlcomengine.h"
#include "code/sqfunccpp/battlescript.h"
#include "code/sqfunccpp/btlmovelist.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/sample_battlescript.h"
#include "tools/sampledata.h"

namespace {

using namespace battletest;

struct ComScenarioHostScope {
    BattleScriptHost& host = GetBattleScriptHost();
    ~ComScenarioHostScope()
    {
        host.Destroy();
        SetSqDefaultPrintFunction(nullptr);
    }
};

// One frame of side 1's input as the battle received it.
struct FrameInput {
    uint32_t direction = 0, buttons = 0;
    int32_t command = -1;
    int32_t skill = 0;
    bool operator==(const FrameInput&) const = default;
};

struct SampleComBattle {
    TempDataFolder folder;
    ComScenarioHostScope scope;
    std::unique_ptr<SyntheticBattle> b;
    CBtlMoveList list;
    CBattleMoveScripts scripts;

    explicit SampleComBattle(int32_t seed, int32_t comLevel)
    {
        CSampleDataBuilder data(folder.path().string());
        AddBattleScriptSampleData(data);
        std::string problem;
        EXPECT_TRUE(data.Finish(&problem)) << problem;
        EXPECT_TRUE(LoadBattleScript());
        RegisterBattleConstants();
        b = std::make_unique<SyntheticBattle>();
        b->world.random.Seed(seed);
        std::strcpy(b->data->patterns[0]->name, "stand");
        std::strcpy(b->data->patterns[1]->name, "punch");
        EXPECT_TRUE(list.Load(scope.host.GetSquirrel(), "data/sample/sample_mv.txt", "sample_MoveTable"));
        for (int i = 0; i < 2; ++i) scripts.SetMoveList(b->P(i).id, &list);
        b->world.SetScriptHost(&scripts);
        for (int i = 0; i < 2; ++i) {
            CMvRequest r;
            r.name = "Mv_Neutral";
            b->P(i).pendingMove.AssignIfPriority(r, true);
            chara::ApplyMoveRequest(b->P(i), true);
        }
        b->P(1).controlByte = 1;
        comengine::SetRulesComLevel(comLevel);
        EXPECT_EQ(GetBtlCom(1)->LoadComFile("./data/sample/sample_com_0.txt", "_com_1"), 1);
        SetupBtlComForRound();
    }
    ~SampleComBattle()
    {
        ReleaseAllBtlCom();
        comengine::SetRulesComLevel(2);
        b->world.SetScriptHost(nullptr);
    }

    CBtlComDat_Reader& R() { return *GetBtlCom(1)->reader; }

    FrameInput Frame()
    {
        UpdateBattleCharacters();
        const CHARA_DATA& p = b->P(1);
        return {CHARA_INPUT::Direction(p.input.current), CHARA_INPUT::Buttons(p.input.current),
                BattleInput().ComputerChosenSkill(1), R().skillIndex};
    }

    // 3,600 frames: the first half far apart, the second up close (the fighters are put back in
    // place each frame, as the computer's walk would close in); an attack against the computer is
    // noted every 20 frames, as the hit resolution does.
    std::vector<FrameInput> Run(int& guards)
    {
        std::vector<FrameInput> out;
        guards = 0;
        for (int frame = 0; frame < 3600; ++frame) {
            const int32_t apart = frame < 1800 ? 20000 : 6000;
            b->P(0).posX = -apart;
            b->P(1).posX = apart;
            if (frame % 20 == 0) NoteComAttackSuffered(b->P(1), false, false);
            out.push_back(Frame());
            guards += R().guardDecision != 0;
        }
        return out;
    }
};

}  // namespace

TEST(ComScenario, SampleFighterPlaysItsComFile)
{
    int guards4 = 0;
    std::vector<FrameInput> first;
    std::map<int32_t, int> skills;
    {
        SampleComBattle s(77, 4);
        first = s.Run(guards4);
        EXPECT_EQ(s.scope.host.GetSquirrel()->FindScript("_com_1"), -1);
        EXPECT_NE(s.scope.host.GetSquirrel()->FindScript("_com_base_"), -1);
    }
    std::set<uint32_t> directions, buttons;
    std::set<int32_t> commands;
    for (size_t i = 0; i < first.size(); ++i) {
        directions.insert(first[i].direction);
        buttons.insert(first[i].buttons);
        commands.insert(first[i].command);
        ++skills[first[i].skill];
    }
    // Far away it walks (6), jumps in (9), throws the projectile (the special, command 10 of its command list) and pauses; up close
    // it pokes (A) and starts its combo; the idle skill fills the gaps.
    for (uint32_t d : {0u, 6u, 9u}) EXPECT_TRUE(directions.count(d)) << d;
    for (uint32_t bt : {1u, 2u}) EXPECT_TRUE(buttons.count(bt)) << bt;
    EXPECT_TRUE(commands.count(10));
    for (int32_t skill : {0, 1, 2, 3, 5, 6, 8}) EXPECT_GT(skills[skill], 0) << skill;

    // The same seed gives the same inputs; the level changes how often it guards.
    int again = 0, guards0 = 0;
    {
        SampleComBattle s(77, 4);
        EXPECT_EQ(s.Run(again), first);
    }
    {
        SampleComBattle s(77, 0);
        s.Run(guards0);
    }
    EXPECT_EQ(again, guards4);
    EXPECT_GT(guards4, guards0);
}

TEST(ComScenario, RollbackReplaysTheSameComputerInputs)
{
    // Every 90 frames: save the battle, the input state and the controller, play 30 frames,
    // load them back and play the 30 frames again; both plays must match.
    SampleComBattle s(5, 3);
    int mismatches = 0;
    for (int frame = 0; frame < 1800;) {
        if (frame == 900) {
            s.b->P(0).posX = -6000;
            s.b->P(1).posX = 6000;
        }
        if (frame % 90 == 0) {
            const std::vector<uint8_t> world = s.b->world.SaveState();
            bytes::ByteWriter input;
            BattleInput().Save(input);
            std::vector<uint8_t> com(GetBtlCom(1)->StateSize());
            ASSERT_EQ(GetBtlCom(1)->SaveState(com), com.size());
            std::vector<FrameInput> played;
            for (int i = 0; i < 30; ++i) played.push_back(s.Frame());
            ASSERT_TRUE(s.b->world.LoadState(world));
            bytes::ByteReader in(input.data());
            ASSERT_GT(BattleInput().Load(in), 0u);
            ASSERT_EQ(GetBtlCom(1)->LoadState(com), com.size());
            for (int i = 0; i < 30; ++i) mismatches += s.Frame() == played[size_t(i)] ? 0 : 1;
            frame += 30;
        } else {
            s.Frame();
            ++frame;
        }
    }
    EXPECT_EQ(mismatches, 0);
}
