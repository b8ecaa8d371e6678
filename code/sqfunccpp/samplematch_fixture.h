// The sample folder's two fighters in a synthetic battle, driven by the program's battle VM: their
// move tables and skill command lists loaded from the sample scripts, and scripted pads per side.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/input/btlinputtestsources.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/input/btlskillcheck.h"
#include "code/btlfunc/world/btltables.h"
#include "code/btlfunc/motion/btlvectortable.h"
#include "code/sqfunccpp/battlescript.h"
#include "code/sqfunccpp/btlmovelist.h"
#include "code/sqfunccpp/btlskillcmdlist.h"
#include "code/squirrelfunc/sqsquirrel.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/sample_battledata.h"
#include "tools/sample_battlescript.h"
#include "tools/sample_character.h"
#include "tools/sampledata.h"
#include "code/btlfunc/objects/btlscriptevent.h"

namespace battletest {

struct SampleMatch {
    TempDataFolder folder;
    BattleScriptHost& host = GetBattleScriptHost();
    SyntheticBattle b;
    CJudraDataPtr sample{NewJudraData()};
    InputSourcesScope input;

    // `shared`, when given, is a loaded data set the fighters use instead of their own.
    explicit SampleMatch(int32_t x0 = -3000, int32_t x1 = 3000, const CJudraData* shared = nullptr)
    {
        CSampleDataBuilder data(folder.path().string());
        AddBattleScriptSampleData(data);
        AddCharacterSampleData(data);
        AddBattleDataSampleData(data);
        std::string problem;
        EXPECT_TRUE(data.Finish(&problem)) << problem;
        EXPECT_TRUE(LoadVectorTable());
        if (!shared) {
            EXPECT_TRUE(LoadJudraFile("data/sample/sample.dat", sample.get(), kJudraModeSeparate));
        }
        const CJudraData* set = shared ? shared : sample.get();
        SetupFighter(b.world, 0, set, 0, x0);
        SetupFighter(b.world, 1, set, 1, x1);
        EXPECT_TRUE(LoadBattleScript());
        RegisterBattleConstants();
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(BuildPlayerMoveList(b.P(i), "./data/sample/sample_mv.txt", "sample"));
            auto list = std::make_shared<CBtlSkillCommandList>();
            b.P(i).skillState.commands = list;
            EXPECT_EQ(LoadSkillCommandList(*list, GetBattleScriptVM(), "./data/sample/sample_cmd.txt", "SAMPLE_CommandTable"), 1);
            Request(i, "Mv_Neutral");
            chara::ApplyMoveRequest(b.P(i), true);
        }
        b.world.charaList.Build();
        b.world.charaList.Compact();
    }
    ~SampleMatch()
    {
        for (int i = 0; i < 2; ++i) b.P(i).ReleaseData();
        host.Destroy();
        SetSqDefaultPrintFunction(nullptr);
        ReleaseVectorTable();
    }
    void Request(int slot, const char* move)
    {
        CMvRequest r;
        r.name = move;
        b.P(slot).pendingMove.AssignIfPriority(r, true);
    }
    // One logic frame with the given pad on each side (direction on the number pad, buttons).
    void Frame(int dir0 = 5, uint32_t buttons0 = 0, int dir1 = 5, uint32_t buttons1 = 0)
    {
        input.sources.Hold(0, dir0, buttons0, 1);
        input.sources.Hold(1, dir1, buttons1, 1);
        BattleFrameStep({1, 0, 0});
    }
};

} // namespace battletest
