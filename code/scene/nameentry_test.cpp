// The name entry driven frame by frame as a player would: directions, buttons, start and time-out.
#include "code/scene/nameentry.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
