#include "code/scene_sub/netwidgets/netresulteffect.h"

#include <gtest/gtest.h>

#include "code/panimanager/pani_frame.h"

namespace {

struct ResultEffectSets {
    CPaniData data;
    ResultEffectSets()
    {
        LoadNetworkWinEffect(&data);
        LoadNetworkLoseEffect(&data);
    }
    ~ResultEffectSets()
    {
        ReleaseNetworkWinEffect();
        ReleaseNetworkLoseEffect();
    }
};

}  // namespace

TEST(NetworkResultEffect, StartBeforeTheSetsLoadLeavesTheRecordCleared)
{
    CNetworkResultEffect effect;
    effect.Start(CNetworkResultEffect::kWin, 0, 912);
    EXPECT_EQ(effect.kind, CNetworkResultEffect::kWin);
    EXPECT_EQ(effect.win.state, 0);
    EXPECT_EQ(effect.win.x, 0);
    effect.Update();
    effect.Draw();
    EXPECT_EQ(effect.win.state, 0) << "nothing steps without the set";
    EXPECT_FALSE(effect.IsDone());
}

TEST(NetworkResultEffect, FinishesOnTheEightiethUpdate)
{
    ResultEffectSets sets;
    for (const int32_t kind : {CNetworkResultEffect::kWin, CNetworkResultEffect::kLose}) {
        CNetworkResultEffect effect;
        effect.Start(kind, 1, 1012);
        CNetworkResultEffectPart& part = kind == CNetworkResultEffect::kWin ? effect.win : effect.lose;
        EXPECT_EQ(part.state, 1);
        EXPECT_EQ(part.x, 1012);
        EXPECT_EQ(part.y, 478);
        EXPECT_EQ(part.layer, 62);
        for (int i = 1; i < 80; ++i) effect.Update();
        EXPECT_EQ(part.state, 1) << kind;
        EXPECT_FALSE(effect.IsDone());
        effect.Update();
        EXPECT_EQ(part.state, 2) << kind;
        effect.Update();
        EXPECT_EQ(part.state, 2);
        EXPECT_TRUE(effect.IsDone());
        // The win mark goes on stepping its held frame; the lose mark stops.
        EXPECT_EQ(part.framesLeft, kind == CNetworkResultEffect::kWin ? -1 : 0);
    }
}

TEST(NetworkResultEffect, OtherKindsAndHiddenMarks)
{
    ResultEffectSets sets;
    CNetworkResultEffect effect;
    effect.Start(3, 0, 912);
    EXPECT_EQ(effect.win.state, 0);
    EXPECT_EQ(effect.lose.state, 0);
    EXPECT_TRUE(effect.IsDone()) << "only a started part is waited for";

    effect.Start(CNetworkResultEffect::kWin, 0, 912);
    CNetworkResultEffect::Hide(CNetworkResultEffect::kWin, 0);
    // A restart shows the mark again.
    effect.win.Restart(true);
    EXPECT_EQ(effect.win.state, 1);
    ReleaseNetworkWinEffect();
    EXPECT_FALSE(IsNetworkWinEffectLoaded());
    effect.Start(CNetworkResultEffect::kWin, 0, 912);
    EXPECT_EQ(effect.win.state, 0) << "released sets start nothing";
}
