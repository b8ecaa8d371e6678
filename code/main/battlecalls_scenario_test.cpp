// What the running game's battle asks of its neighbours, played from the first frame: the stage
// and music select lists the sample stages, the punch's sound command reaches the sound layer, and
// a knock-out plays the finish call with its voice, then the winner call with the new win mark,
// and the next round starts once both calls are over.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "code/btlfunc/gauge/cockpit.h"
#include "code/btlfunc/rounds/btlannounce.h"
#include "code/btlfunc/rounds/btlroundflow.h"
#include "code/main/match_scenario_fixture.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "tools/sample_sound.h"

namespace {

// The frame a "normal_se" element was last asked to play (-1 before any request).
int32_t RequestFrameOf(int32_t element)
{
    const CSoundEffect_Element* e = CSoundEffect_Manager::GetElement(CSoundEffect_Manager::kSystemList, element);
    return e != nullptr ? e->requestFrame : -1;
}

TEST_F(MatchScenario, TheStageSelectListsTheSampleStagesWithTheirNamesAndPictures)
{
    EnterVersusSelect(true);
    DecideFighterAndColour(0);
    TakeControlType(0, 0);
    ASSERT_TRUE(RunUntil([] { return GetCharaSelectSide(0).subState == 7; }, 100));
    ASSERT_TRUE(RunUntil([] { return GetCharaSelectSide(1).subState == 0; }, 20));
    DecideFighterAndColour(0);
    TakeControlType(0, 1);
    ASSERT_TRUE(RunUntil([] { return GetBgSelect().state == 3; }, 200));

    // The random stage first, then the stage list's one selectable stage; its night version is
    // kept off the panel (the battle picks it by itself).
    const std::vector<BgSelectStageEntry>& stages = GetBgSelect().StageEntries();
    ASSERT_EQ(stages.size(), 2u);
    EXPECT_EQ(stages[0].stageId, 0);
    EXPECT_EQ(stages[0].thumbnail, -1) << "the random stage has the random picture";
    char randomName[128] = {};
    GetStageDisplayName(randomName, 0);
    EXPECT_EQ(stages[0].name, randomName);
    EXPECT_FALSE(stages[0].name.empty());
    EXPECT_EQ(stages[1].stageId, 1);
    EXPECT_EQ(stages[1].name, "Courtyard");
    EXPECT_EQ(stages[1].thumbnail, 0) << "its picture is the first cell of the thumbnail sheet";
}

// Side 0 walks up to the computer's fighter and punches until the round is decided. Every punch's
// first frame asks for its swing; the knock-out's finish call starts with its voice on the decided
// frame, the winner call starts once the finish call is over and shows the new win mark, and the
// next round starts only after the winner call has ended.
TEST_F(MatchScenario, AKnockOutPlaysTheFinishCallThenTheWinnerCallBeforeTheNextRound)
{
    PickVersusTheComputer();
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneVersusLoad; }, 20000));
    ASSERT_EQ(GetSceneState().sceneId, kSceneBattle);
    CBattleWorld& w = Battle();
    ASSERT_TRUE(RunUntil([&] { return w.g.BattleCreated != 0 && RoundIntroState() == 0; }, 3000));

    const CBtlAnnounce_Ko& ko = GetBtlAnnounceKo();
    const CBtlAnnounce_Winner& winner = GetBtlAnnounceWinner();
    const int32_t swingBefore = RequestFrameOf(kSampleSwingSound);
    const int32_t koVoiceBefore = RequestFrameOf(90), matchPointVoiceBefore = RequestFrameOf(93);
    int frame = 0, decided = -1, koStarted = -1, koVoice = -1, koDone = -1, winnerStarted = -1, markShown = -1,
        winnerDone = -1, nextRound = -1;
    bool swung = false;
    for (; GetSceneState().sceneId == kSceneBattle && nextRound < 0 && frame < 20000; ++frame) {
        const PLAYER_DATA& me = w.Player(0);
        const PLAYER_DATA& them = w.Player(1);
        const int32_t gap = chara::WorldX(them) - chara::WorldX(me);
        uint16_t pad = 0;
        if (decided < 0) {
            if (std::abs(gap) > 64 * 128) pad = gap > 0 ? host::kPadRight : host::kPadLeft;
            else if (frame % 12 == 0) pad = host::kPadX;
        }
        Step({pad});
        swung = swung || RequestFrameOf(kSampleSwingSound) != swingBefore;
        if (decided < 0 && w.roundFlow.state != 0) decided = frame;
        if (koStarted < 0 && ko.active != 0) koStarted = frame;
        if (koVoice < 0 && (RequestFrameOf(90) != koVoiceBefore || RequestFrameOf(93) != matchPointVoiceBefore)) koVoice = frame;
        if (koStarted >= 0 && koDone < 0 && ko.finished != 0) koDone = frame;
        if (winnerStarted < 0 && winner.active != 0) winnerStarted = frame;
        CBattleCockpit* cockpit = GetBattleCockpit();
        if (markShown < 0 && cockpit != nullptr && cockpit->WinCount().records.side[0].shownCount == 1) markShown = frame;
        if (winnerStarted >= 0 && winnerDone < 0 && winner.finished != 0) winnerDone = frame;
        if (decided >= 0 && w.roundWins.roundIndex == 1) nextRound = frame;
    }
    EXPECT_TRUE(swung) << "the punch's sound command asked the sound layer for the swing";
    ASSERT_GE(decided, 0) << "side 0 knocked the computer out in " << frame << " frames";
    EXPECT_EQ(w.roundWins.side[0].count, 1) << "the round's win mark";
    EXPECT_EQ(koStarted, decided) << "the finish call starts on the decided frame";
    EXPECT_EQ(koVoice, decided) << "with its voice";
    EXPECT_EQ(ko.finishKind, 0) << "a plain knock-out";
    ASSERT_GE(koDone, 0);
    ASSERT_GT(winnerStarted, koDone) << "the winner call follows the finish call";
    EXPECT_EQ(winner.winnerKind, 1);
    EXPECT_EQ(winner.winnerSide, 0);
    EXPECT_GE(markShown, winnerStarted) << "the new win mark shows with the winner call";
    ASSERT_GE(winnerDone, 0);
    ASSERT_GT(nextRound, winnerDone) << "the next round starts after the winner call";
}

// Once the round is decided the fighters take no more input: side 0 holds forward and punches on
// after the knock-out, yet it stands where the finish left it until the next round starts, and
// the round ends well before the round flow's longest waits would run out.
TEST_F(MatchScenario, AfterTheKnockOutTheFightersStandStillUntilTheNextRound)
{
    PickVersusTheComputer();
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneVersusLoad; }, 20000));
    ASSERT_EQ(GetSceneState().sceneId, kSceneBattle);
    CBattleWorld& w = Battle();
    ASSERT_TRUE(RunUntil([&] { return w.g.BattleCreated != 0 && RoundIntroState() == 0; }, 3000));

    int frame = 0, decided = -1, nextRound = -1;
    int32_t settledX = 0;
    int movedAfterSettling = 0;
    for (; GetSceneState().sceneId == kSceneBattle && nextRound < 0 && frame < 20000; ++frame) {
        const PLAYER_DATA& me = w.Player(0);
        const int32_t gap = chara::WorldX(w.Player(1)) - chara::WorldX(me);
        uint16_t pad = 0;
        if (decided < 0 && std::abs(gap) > 64 * 128) pad = gap > 0 ? host::kPadRight : host::kPadLeft;
        else if (frame % 12 == 0) pad = host::kPadX;
        else pad = host::kPadRight;
        Step({pad});
        if (decided < 0 && w.roundFlow.state != 0) {
            decided = frame;
            EXPECT_EQ(w.Player(0).inputLock, 1) << "the winner's input is locked on the decided frame";
            EXPECT_EQ(w.Player(1).inputLock, 1);
        }
        // A punch or a step begun before the decision plays out within a second.
        if (decided >= 0 && frame == decided + 60) settledX = chara::WorldX(w.Player(0));
        if (decided >= 0 && frame > decided + 60 && w.roundWins.roundIndex == 0 && chara::WorldX(w.Player(0)) != settledX)
            ++movedAfterSettling;
        if (decided >= 0 && w.roundWins.roundIndex == 1) nextRound = frame;
    }
    ASSERT_GE(decided, 0) << "side 0 knocked the computer out in " << frame << " frames";
    ASSERT_GE(nextRound, 0);
    EXPECT_EQ(movedAfterSettling, 0) << "side 0 walked on after the knock-out";
    EXPECT_LT(nextRound - decided, 900) << "the finish waited for fighters that never settled";
    // The second round's intro plays, then the fighters fight again.
    ASSERT_TRUE(RunUntil([] { return RoundIntroState() != 0; }, 600));
    ASSERT_TRUE(RunUntil([] { return RoundIntroState() == 0; }, 3000));
    EXPECT_EQ(w.Player(0).inputLock + w.Player(1).inputLock, 0) << "the next round gives the input back";
}

}  // namespace
