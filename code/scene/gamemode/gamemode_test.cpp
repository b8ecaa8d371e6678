// The game-mode queries, the mode talk table, the tag split, the state buffer pair and the
// selection screens' input and colour-window helpers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/info/playerselect.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/scene/gamemode/charaqueries.h"
#include "code/scene/gamemode/modequeries.h"
#include "code/scene/gamemode/presetselections.h"
#include "code/scene/charaselect/charaselect.h"
#include "code/scene_sub/bgselect.h"
#include "code/btlbg/stagelist.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/scene/gamemode/selecthelpers.h"
#include "code/scene/gamemode/statebuffer.h"
#include "code/scene/charaselect/cselanim.h"
#include "code/padinput/padstate.h"
#include "code/scene/frontend/frontend.h"
#include "code/sceneproc/modes/gamemode.h"
#include "code/sqfunccpp/scenestatus.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

// Runs the index lookup over mode and kind pairs under different boss rush and special arcade
// flags, then follows one index through the current-mode query and the talk table.
TEST(GameModeHelpers, ModeTableIndexByModeAndKind)
{
    struct Case {
        int32_t mode, kind, bossRush, special, expected;
    };
    // Modes 1 to 5 give 0 whatever the kind, as {5, 9} shows. With both flags set the boss rush
    // wins (6), but for kind 2 its flag is ignored (1). A flag counts only when it is exactly 1,
    // so a boss rush value of 2 falls through to 0.
    const Case cases[] = {
        {1, 0, 0, 0, 0},  {5, 9, 0, 0, 0},  {0, 0, 0, 0, 0},  {0, 0, 1, 1, 6}, {0, 0, 0, 1, 7},
        {0, 2, 1, 0, 1},  {0, 3, 0, 0, 2},  {0, 4, 0, 0, 4},  {0, 5, 0, 0, 5}, {0, -1, 0, 0, 0},
        {0, 1, 0, 0, -1}, {0, 8, 0, 0, -1}, {6, 0, 0, 0, -1}, {0, 0, 2, 0, 0},
    };
    for (const Case& c : cases) {
        GetBtlStatus().bossRush = c.bossRush;
        GetBtlStatus().specialArcade = c.special;
        EXPECT_EQ(GetModeTableIndex(c.mode, c.kind), c.expected) << c.mode << " " << c.kind;
    }
    GetGameModeWords() = GameModeWords{};
    GetBtlStatus().battleMode = 0;
    // The last case left bossRush at 2; play kind 5 does not look at it.
    GetBtlStatus().playKind = 5;
    EXPECT_EQ(GetCurrentModeTableIndex(), 5);
    EXPECT_TRUE(IsStoryPlay());
    const char* prefix = nullptr;
    EXPECT_EQ(GetModeTalkInfo(5, &prefix), 0);
    EXPECT_STREQ(prefix, "cs_st_");
    EXPECT_EQ(GetModeTalkInfo(6, &prefix), 1);
    EXPECT_STREQ(prefix, "br_");
    // A null prefix pointer is allowed when only the flag is wanted.
    EXPECT_EQ(GetModeTalkInfo(0, nullptr), 1);
    // Index 8 is one past the table, so the prefix must be overwritten with an empty string and
    // not keep "br_" from the call before.
    EXPECT_EQ(GetModeTalkInfo(8, &prefix), 0);
    EXPECT_STREQ(prefix, "");
    GetGameModeWords() = GameModeWords{};
    GetBtlStatus().Reset();
}

TEST(GameModeHelpers, TagSplitEntriesAndGridCells)
{
    // The table has three characters: 0 is plain, 1 has the part flag, and 2 is a tag of 0 and 1.
    // The grid is two by two, and its last cell holds 99, which names no entry.
    TempDataFolder folder;
    folder.Write("System/BtlCharaTbl.txt",
                 "Chara_Table <- {\n"
                 "  Status = [\n"
                 "    { name_short = \"a\", name_long = \"A\", name_str = \"A\" },\n"
                 "    { name_short = \"b\", name_long = \"B\", name_str = \"B\", CPartFlag = 1 },\n"
                 "    { name_short = \"ab\", name_long = \"AB\", name_str = \"AB\", tag = 1, tag_chara_no0 = 0, tag_chara_no1 = 1 },\n"
                 "  ],\n"
                 "  SelectTable = [ [0, 1], [2, 99] ],\n"
                 "  SelectDefault = [1],\n"
                 "};\n");
    // Everything below reads the loaded table, so a failed load ends the test here.
    ASSERT_TRUE(LoadBtlCharaTable());
    // -5 is neither member, so an entry the split failed to write would show.
    int32_t out[2] = {-5, -5};
    EXPECT_TRUE(SplitTagCharacter(2, out));
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 1);
    EXPECT_FALSE(SplitTagCharacter(1, out));
    EXPECT_EQ(out[0], 1);
    ASSERT_NE(GetCharaEntry(1), nullptr);
    EXPECT_EQ(GetCharaEntry(1)->name_short, "b");
    EXPECT_EQ(GetCharaEntry(3), nullptr);
    EXPECT_EQ(GetCharaEntry(-1), nullptr);
    // The cell word comes back as stored, without a check that character 99 exists. Cell 3 is row
    // 1, column 1; cell 4 would start a third row.
    EXPECT_EQ(GetGridCell(3), 99);
    EXPECT_EQ(GetGridCell(4), -1);
    EXPECT_EQ(GetGridCell(-1), -1);
    // The local side's selected character and its part flag (kind 1 answers 2 whatever it is).
    const int32_t side = GetBtlStatus().localSide & 1;
    // A copy, not a reference, because the loop below overwrites the live record.
    const PLAYER_SELECT keep = GetPlayerSelect(side);
    struct PartCase {
        int32_t chara, kind, flag;
    };
    // Character 1 has the flag and gives 1, and character 0 lacks it and gives 0. Kind 1 answers 2
    // before any lookup. Characters -1 and 7 have no entry, so both give 0.
    for (const PartCase& k : {PartCase{1, 0, 1}, PartCase{0, 0, 0}, PartCase{0, 1, 2}, PartCase{-1, 0, 0}, PartCase{7, 0, 0}}) {
        GetPlayerSelect(side).chara = k.chara;
        EXPECT_EQ(GetSelectedCharaNo(), k.chara);
        EXPECT_EQ(GetSelectedCharaPartFlag(k.kind), k.flag) << k.chara << " " << k.kind;
    }
    GetPlayerSelect(side) = keep;
    // Preset selections: a side without a character takes its default; a side with one keeps it.
    PresetSelections& preset = GetPresetSelections();
    std::array<int32_t, 2>& presetColor = GetCharaSelectWork().presetColor;
    preset = PresetSelections{};
    // A colour other than 0, so that the reset for a defaulted side can be seen.
    presetColor[1] = 5;
    PresetDefaultSelections();
    EXPECT_TRUE(IsPresetActive());
    EXPECT_EQ(preset.chara[0], 1) << "side 0 takes the first default";
    EXPECT_EQ(preset.chara[1], 0) << "the list has no second entry";
    EXPECT_EQ(presetColor[1], 0) << "with colour 0";
    // Side 0 now counts as preset, so the second call must leave both its character and its colour
    // alone.
    preset.chara[0] = 2;
    presetColor[0] = 4;
    PresetDefaultSelections();
    EXPECT_EQ(preset.chara[0], 2) << "a preset character stays";
    EXPECT_EQ(presetColor[0], 4);
    // Applied: the side records take the characters and colours, the battle the stage, the local
    // side the music (a chosen track is the versus screen's selection).
    const int32_t keepStage = GetBattleStageIndex();
    preset.stage = 7;
    preset.bgm = 12;
    EXPECT_EQ(ApplyPresetSelections(), 12);
    EXPECT_EQ(GetCharaSelectSide(0).chara, 2);
    EXPECT_EQ(GetCharaSelectSide(0).color, 4);
    EXPECT_EQ(GetCharaSelectSide(1).chara, 0);
    EXPECT_EQ(GetCharaSelectSide(1).color, 0);
    EXPECT_EQ(GetBattleStageIndex(), 7);
    EXPECT_EQ(GetLocalPcInfo().selectedMusic, 12);
    EXPECT_EQ(CurrentBgmSelection(), 12);
    // The selection still holds 12 from the first apply, so reading 0 afterwards shows that -1
    // replaces it.
    preset.bgm = -1;
    ApplyPresetSelections();
    EXPECT_EQ(CurrentBgmSelection(), 0) << "-1: the stage's own music";
    ClearPresetActive();
    EXPECT_FALSE(IsPresetActive());
    EXPECT_EQ(GetCharaSelectWork().autoDecided, 0) << "the flag is the character select's";
    // The preset, the side records, the stage and the music are globals shared with other tests,
    // so each is put back before the test ends.
    GetPresetSelections() = PresetSelections{};
    GetCharaSelectWork().presetColor = {};
    for (int32_t side = 0; side < 2; ++side) GetCharaSelectSide(side) = CSelSideState{};
    SetBattleStageIndex(keepStage);
    CurrentBgmSelection() = 0;
    GetLocalPcInfo().selectedMusic = 0;
    // Releasing the table leaves it with no columns, so the lookup has to return before it divides
    // by the column count.
    GetBtlCharaTable().Release();
    EXPECT_EQ(GetGridCell(0), -1) << "no columns";
}

TEST(GameModeHelpers, StateBufferPairKeepsTheCurrentAndThePreviousBlock)
{
    // The pair holds two blocks of 6,144 bytes, so it is put on the heap to keep over 12 KB off
    // the stack.
    auto pair = std::make_unique<STATE_BUFFER_PAIR>();
    // 100 bytes longer than a block, to exercise the cut in the copy.
    std::vector<uint8_t> big(STATE_BUFFER::kSize + 100, 0xAB);
    std::vector<uint8_t> out(8, 0);
    EXPECT_FALSE(pair->GetPrevious(out.data(), out.size())) << "nothing pushed yet";
    pair->Push(big.data(), big.size());
    EXPECT_EQ(pair->current.block.back(), 0xAB) << "only the first 6,144 bytes are kept";
    const uint8_t small[3] = {1, 2, 3};
    // The second push moves the 0xAB block to previous; the three new bytes replace it as current.
    pair->Push(small, sizeof(small));
    EXPECT_EQ(pair->current.block[2], 3);
    EXPECT_EQ(pair->current.block[3], 0) << "set clears the rest";
    ASSERT_TRUE(pair->GetPrevious(out.data(), 2));
    EXPECT_EQ(out, (std::vector<uint8_t>{0xAB, 0xAB, 0, 0, 0, 0, 0, 0})) << "a shorter length copies only that many";
    // Both halves were valid up to here, so the two failed reads below come from the clearing.
    pair->ClearBoth();
    EXPECT_FALSE(pair->current.Get(out.data(), out.size()));
    EXPECT_FALSE(pair->GetPrevious(out.data(), out.size()));
}

TEST(GameModeHelpers, WinDemoStatusStartsWithoutWinnerOrQuoteTypes)
{
    // The one status record the win demo and the arcade result share with their scripts: a fresh
    // record has no winner, no quote types or switch frames, and an empty winner text.
    CSceneWinDemo_St status;
    for (int32_t v : {status.WinnerNum, status.WinnerNumType, status.WinnerNumTypeSub0, status.WinnerNumTypeSub1,
                      status.WinnerNumTypeSub2, status.WinnerSwitchFrame0, status.WinnerSwitchFrame1,
                      status.WinnerSwitchFrame2})
        EXPECT_EQ(v, -1);
    EXPECT_TRUE(status.Winner.empty());
    EXPECT_EQ(status.WinStreak, 0);
}

// Steps the stage index through a three-entry route and past its end, comparing the stage number,
// the current opponent and the opponents already met.
TEST(GameModeHelpers, RouteQueriesOnTheLocalSide)
{
    // Side 1 is made local so that the queries have to follow localSide and not fall back on side
    // 0.
    GetBtlStatus().localSide = 1;
    BATTLE_PC_INFO& info = GetPcInfo(1);
    info.route.Reset();
    info.stageIndex = 0;
    EXPECT_EQ(GetCurrentRouteEnemy(), -1) << "no route: no entry is read";
    info.route.loaded = 1;
    info.route.count = 3;
    for (int32_t i = 0; i < 3; ++i) info.route.entries[i].enemy = 10 + i;
    // The opponents are now 10, 10, 12; the repeat lets one opponent be both the current one and
    // an earlier one.
    info.route.entries[1].enemy = 10;
    struct Case {
        int32_t stage, stageNumber, enemy;
        bool tenBefore, twelveBefore;
    };
    // The current stage does not count as before: at stage 0 opponent 10 is not yet met, and at
    // stage 2 neither is 12. Stage 3 equals the count, so there is no current opponent, yet all
    // three entries lie behind it and the stage number still reads 4.
    const Case cases[] = {
        {0, 1, 10, false, false}, {1, 2, 10, true, false}, {2, 3, 12, true, false}, {3, 4, -1, true, true},
    };
    for (const Case& c : cases) {
        info.stageIndex = c.stage;
        EXPECT_EQ(GetRouteStageNumber(), c.stageNumber) << c.stage;
        EXPECT_EQ(GetCurrentRouteEnemy(), c.enemy) << c.stage;
        EXPECT_EQ(IsEnemyInRouteSoFar(10), c.tenBefore) << c.stage;
        EXPECT_EQ(IsEnemyInRouteSoFar(12), c.twelveBefore) << c.stage;
    }
    // A negative index must neither read an entry nor let the search loop run, although the route
    // is loaded.
    info.stageIndex = -2;
    EXPECT_EQ(GetCurrentRouteEnemy(), -1);
    EXPECT_FALSE(IsEnemyInRouteSoFar(10));
    info.route.Reset();
    info.stageIndex = 0;
    GetBtlStatus().Reset();
}

// Feeds one button at a time through a pad input into a snapshot and checks which ones decide with
// the confirm/cancel swap off and on.
TEST(GameModeHelpers, DecideOrListedCountsThePadInputsOwnConfirmUnderTheSwap)
{
    struct Case {
        int swap;
        int button;  // button byte of pad 0 (-1: none)
        uint8_t state;
        bool expected;
    };
    const uint8_t pressed = kPadButtonPressed | kPadButtonHeld;
    // Button 2 decides under both settings, button 3 only with the swap on, and button 0 under
    // neither. Held without pressed does not count, so keeping a button down cannot decide again
    // on later frames.
    const Case cases[] = {
        {0, 2, pressed, true},          {0, 3, pressed, false}, {0, 0, pressed, false},
        {1, 2, pressed, true},          {1, 3, pressed, true},  {1, 0, pressed, false},
        {0, 2, kPadButtonHeld, false},  {1, 3, kPadButtonHeld, false}, {1, -1, 0, false},
    };
    // The swap setting outlives the test, so the value found here is put back at the end.
    const int savedSwap = GetConfirmCancelSwap();
    for (const Case& c : cases) {
        SetConfirmCancelSwap(c.swap);
        // A new pad input for each case keeps an earlier case's button from leaking in.
        CPadInput input;
        if (c.button >= 0) input.Block(0).buttons[c.button] = c.state;
        CPadState state;
        // The merge has to succeed, because an empty snapshot also answers false and would let the
        // negative cases pass without testing a button.
        ASSERT_TRUE(state.MergePad(&input, 0, 1));
        EXPECT_EQ(IsDecideOrListedPressed(state), c.expected) << "swap " << c.swap << " button " << c.button;
    }
    EXPECT_FALSE(IsDecideOrListedPressed(CPadState{})) << "an empty snapshot";
    SetConfirmCancelSwap(savedSwap);
}

TEST(GameModeHelpers, ColourElementRaisesItsChangedFlag)
{
    struct Case {
        int32_t colour, value;
    };
    // One case stores the colour already shown and the other a new one; both must raise the flag.
    const Case cases[] = {{3, 3}, {3, 7}};
    for (const Case& c : cases) {
        // A new element for each case, so a flag raised by the first cannot satisfy the second.
        CSelSideAnimState element;
        element.colorIndex = c.colour;
        SetElementValue(element, c.value);
        EXPECT_EQ(element.colorIndex, c.value);
        EXPECT_EQ(element.windowFlag, 1) << c.colour << " -> " << c.value << ": raised also for the same colour";
    }
}

TEST(GameModeHelpers, StatusBitsZeroToTwentyEightDecide)
{
    // Bits 0, 3 and 28 sample the deciding range and its two ends. 0xE0000000 is bits 29 to 31
    // together, which do not decide; with all bits set the lower ones still do, so the upper three
    // do not block them.
    const struct {
        uint32_t buttons;
        bool decide;
    } cases[] = {
        {0u, false},        {1u, true},          {1u << 3, true},   {1u << 28, true},
        {1u << 29, false},  {1u << 30, false},   {1u << 31, false}, {0xE0000000u, false},
        {0xFFFFFFFFu, true},
    };
    for (const auto& c : cases) {
        CSelPadInput record;
        record.buttons = c.buttons;
        EXPECT_EQ(HasAnyStatusBit(record), c.decide) << std::hex << c.buttons;
    }
}
