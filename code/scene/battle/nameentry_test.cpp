// The name entry driven frame by frame as a player would: directions, buttons, start and time-out.
#include "code/scene/battle/nameentry.h"

#include <gtest/gtest.h>

#include <string>

#include "code/btlfunc/world/btlframe.h"
#include "code/savedata/savedata.h"

namespace {

std::string Name(int side)
{
    char out[4];
    BuildEntryName(side, out);
    return out;
}

// Starts side 0 and runs its intro until it takes letters.
void StartEntering(int side = 0)
{
    ResetNameEntries();
    StartNameEntry(side, 3, 5, 7, 9, 11, 123456789012LL);
    while (GetNameEntryState(side) == kNameEntryIntro) NameEntryStep(side, 0, 0);
}

void Press(int side = 0) { NameEntryStep(side, 0, kNameEntryInputButton); }

void RunClosing(int side = 0)
{
    for (int i = 0; i < 200 && GetNameEntryState(side) == kNameEntryClosing; ++i)
        NameEntryStep(side, 0, 0);
}

TEST(NameEntry, IntroTakesNinetyTwoFramesThenEnters)
{
    ResetNameEntries();
    StartNameEntry(0, 1, 0, 0, 0, 0, 0);
    int frames = 0;
    while (GetNameEntryState(0) == kNameEntryIntro) {
        NameEntryStep(0, 0, 0);
        ++frames;
    }
    EXPECT_EQ(frames, 92);
    EXPECT_EQ(GetNameEntry(0).timer, kNameEntryStartTimer - 92);
    EXPECT_FALSE(IsNameEntryDone(0));
    EXPECT_TRUE(IsNameEntryDone(1));  // the other side rests in the done state
}

TEST(NameEntry, ThreeLettersConfirmedFinishOnTheNextFrame)
{
    StartEntering();
    NameEntryStep(0, 6, 0);  // B
    Press();
    NameEntryStep(0, 6, 0);  // C
    Press();
    NameEntryStep(0, 4, 0);  // B
    Press();
    EXPECT_EQ(GetNameEntry(0).cursor, 3);
    EXPECT_EQ(GetNameEntryState(0), kNameEntryEntering);
    NameEntryStep(0, 0, 0);  // a complete name counts as a start press
    EXPECT_EQ(GetNameEntryState(0), kNameEntryClosing);
    EXPECT_EQ(Name(0), "BCB");
    EXPECT_EQ(GetNameEntry(0).timer, kNameEntryStartTimer - 99);  // 92 intro frames and 7 entry frames
    RunClosing();
    EXPECT_EQ(GetNameEntryState(0), kNameEntryReady);
    EXPECT_EQ(GetNameEntry(0).timer, -1);
    AcknowledgeNameEntry(0);
    EXPECT_TRUE(IsNameEntryDone(0));
}

TEST(NameEntry, FinishingOnTheFirstSlotAndRefusedNamesGiveTheDefault)
{
    StartEntering();
    NameEntryStep(0, 0, kNameEntryInputStart);
    EXPECT_EQ(Name(0), "ZVH");

    for (int letter : {0, kNameEntryBack}) {  // "AAA" and three spaces
        StartEntering();
        GetNameEntry(0).letters = {letter, letter, letter, kNameEntryEnd};
        GetNameEntry(0).cursor = 3;
        NameEntryStep(0, 0, 0);
        EXPECT_EQ(Name(0), "ZVH") << letter;
    }

    StartEntering();
    NameEntryStep(0, 4, 0);  // back from A to the end symbol
    NameEntryStep(0, 4, 0);  // the back symbol
    Press();                 // on slot 0 it stays the back symbol
    EXPECT_EQ(GetNameEntry(0).cursor, 0);
    EXPECT_TRUE(IsCursorOnBack(GetNameEntry(0)));
    NameEntryStep(0, 6, 0);  // the end symbol
    Press();
    EXPECT_EQ(Name(0), "ZVH");
}

TEST(NameEntry, BackSymbolClearsTheSlotAndStepsBack)
{
    StartEntering();
    NameEntryStep(0, 6, 0);  // B
    Press();
    EXPECT_EQ(GetNameEntry(0).letters[1], 1);  // the new slot takes the confirmed letter
    NameEntryStep(0, 4, 0);
    NameEntryStep(0, 4, 0);
    NameEntryStep(0, 4, 0);  // B -> A -> end -> back
    Press();
    EXPECT_EQ(GetNameEntry(0).cursor, 0);
    EXPECT_EQ(GetNameEntry(0).letters[0], kNameEntryBack);
    EXPECT_EQ(GetNameEntry(0).letters[1], -1);
}

TEST(NameEntry, TimeOutKeepsTwoLettersAndTheThirdSlotsLetter)
{
    StartEntering();
    NameEntryStep(0, 6, 0);  // B
    Press();
    Press();                 // B B, the third slot shows B
    NameEntryStep(0, 6, 0);  // C on the third slot
    GetNameEntry(0).timer = 1;
    NameEntryStep(0, 0, 0);
    EXPECT_EQ(GetNameEntryState(0), kNameEntryClosing);
    EXPECT_EQ(Name(0), "BBC");

    StartEntering();
    GetNameEntry(0).timer = 1;
    NameEntryStep(0, 0, 0);  // nothing chosen: the default name
    EXPECT_EQ(Name(0), "ZVH");
}

TEST(NameEntry, LetterHelpersWrapAndMapTheAlphabet)
{
    NameEntryRecord r;
    r.cursor = 0;
    r.letters[0] = 0;
    NameEntryCycle(r, -1);
    EXPECT_EQ(r.letters[0], kNameEntryEnd);
    EXPECT_TRUE(IsCursorOnEnd(r));
    NameEntryCycle(r, 1);
    EXPECT_EQ(r.letters[0], 0);
    r.cursor = 3;
    NameEntryCycle(r, 1);
    EXPECT_EQ(r.letters[3], kNameEntryEnd);

    EXPECT_EQ(NameEntryChar(39), ' ');
    EXPECT_EQ(NameEntryIndex('&'), 38);
    EXPECT_EQ(NameEntryIndex('@'), -1);
    EXPECT_EQ(NameEntryIndex('a'), 0);
    EXPECT_TRUE(IsRefusedName("X_X"));
    EXPECT_TRUE(IsRefusedName(""));
    EXPECT_FALSE(IsRefusedName("XYZ"));
}

TEST(NameEntry, InactiveRecordsDoNotStep)
{
    ResetNameEntriesInactive();
    NameEntryStep(1, 6, kNameEntryInputButton);
    EXPECT_EQ(GetNameEntry(1).timer, kNameEntryStartTimer);
    EXPECT_TRUE(IsNameEntryDone(1));
}

// Runs a side's entry to the ready state with the default letters confirmed at once.
void ReadyWithName(int side, int32_t flags, int64_t score, int32_t wins)
{
    StartNameEntry(side, flags, 4, 7, wins, 11, score);
    while (GetNameEntryState(side) == kNameEntryIntro) NameEntryStep(side, 0, 0);
    for (int i = 0; i < 3; ++i) Press(side);
    NameEntryStep(side, 0, 0);
    RunClosing(side);
}

TEST(NameEntry, StoringInsertsIntoBothRankingsAndTracksEachSidesNewestPosition)
{
    ResetNameEntries();
    CSaveDataSet& save = GetSaveDataSet();
    save.scoreRank.record.Reset();
    save.vsWinRank.record.Reset();
    ClearNewestRankPositions(-1);
    GetAppCredit().Side(0).state = 4;

    // Side 0: the top score; its three confirmed letters are "AAA", refused, so "ZVH" is stored.
    ReadyWithName(0, 3, 2000000, 50);
    ASSERT_EQ(GetNameEntryState(0), kNameEntryReady);
    EXPECT_EQ(UpdateNameEntry(0), 120);
    EXPECT_EQ(GetNameEntryState(0), kNameEntryDone);
    EXPECT_EQ(GetAppCredit().Side(0).state, 0);
    EXPECT_EQ(GetNewestRankPositions(0).score, 0);
    EXPECT_EQ(save.scoreRank.record.rows[0].score, 2000000);
    EXPECT_STREQ(save.scoreRank.record.rows[0].name, "ZVH");
    EXPECT_EQ(save.scoreRank.record.rows[0].chara, 4u);
    EXPECT_EQ(save.scoreRank.record.rows[0].value, 7u);
    const int32_t versus0 = GetNewestRankPositions(0).versus;
    ASSERT_GE(versus0, 0);
    EXPECT_EQ(save.vsWinRank.record.rows[versus0].wins, 50);
    EXPECT_EQ(save.vsWinRank.record.rows[versus0].chara, 11u);

    // Side 1 goes in above side 0's score: side 0's position moves down; a score below every row
    // leaves the other side alone and gives -1.
    struct Case {
        int64_t score;
        int32_t side1, side0;
    };
    const Case cases[] = {{3000000, 0, 1}, {1, -1, 1}, {1500000, 2, 1}};
    for (const Case& c : cases) {
        ReadyWithName(1, 1, c.score, 0);
        EXPECT_EQ(UpdateNameEntry(1), 120) << c.score;
        EXPECT_EQ(GetNewestRankPositions(1).score, c.side1) << c.score;
        EXPECT_EQ(GetNewestRankPositions(0).score, c.side0) << c.score;
        EXPECT_EQ(GetNewestRankPositions(1).versus, -1) << "no versus entry asked for";
    }
    EXPECT_EQ(UpdateNameEntry(1), 0) << "done: nothing stored again";

    // The credit overlay runs a side's entry while the side's state is 4 and frees it once stored.
    SetCreditNameEntryStep(&UpdateNameEntry);
    ReadyWithName(0, 1, 10, 0);
    GetAppCredit().Side(0).state = CAppCredit::kNameEntryState;
    CAppCredit::Update();
    EXPECT_EQ(GetNameEntryState(0), kNameEntryDone);
    EXPECT_EQ(GetAppCredit().Side(0).state, 0);
    SetCreditNameEntryStep(nullptr);
    save.scoreRank.record.Reset();
    save.vsWinRank.record.Reset();
    ClearNewestRankPositions(-1);
    ResetNameEntriesInactive();
}

}  // namespace

TEST(NameEntry, DisplayBlinksTheCursorSlotAndTheClosingName)
{
    NameEntryRecord record;
    record.state = kNameEntryEntering;
    record.cursor = 1;
    struct Case {
        int32_t state, idle;
        bool shown, cursorShown, otherShown;
    };
    const Case cases[] = {
        {kNameEntryEntering, 14, true, true, true},  {kNameEntryEntering, 15, true, false, true},
        {kNameEntryIntro, 45, true, false, true},     {kNameEntryClosing, 9, true, true, true},
        {kNameEntryClosing, 10, false, true, true},  {kNameEntryReady, 15, true, true, true},
    };
    for (const Case& c : cases) {
        record.state = c.state;
        record.idleFrames = c.idle;
        EXPECT_EQ(IsNameEntryShown(record), c.shown) << c.state << " " << c.idle;
        EXPECT_EQ(IsNameEntrySlotShown(record, 1), c.cursorShown) << c.state << " " << c.idle;
        EXPECT_EQ(IsNameEntrySlotShown(record, 2), c.otherShown) << c.state << " " << c.idle;
    }
    EXPECT_EQ(GetNameEntryWidth(), 314);
}
