/*
 * Checks how a match's fighters, files, stage and colours are chosen and loaded, using a small
 * character table written to a temporary data folder. The loading tests follow one path: player
 * selections go through FillMatchSetup into a MATCH_SETUP, LoadMatchCharacterData reads the slots'
 * files and marks them loaded, and PrepareMatchCharacters turns marked slots into fighters of the
 * battle world. Much of the state is global (selections, match slots, the abort request, sound
 * lists, save flags), so the fixture resets the common part and each test puts back what else it
 * changed. Tables of cases pin the rules for file names, computer scripts and training lists.
 */
#include "code/scene/matchprep/matchprep.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "code/btlfunc/rounds/btlannounce.h"
#include "code/btlbg/stagelist.h"
#include "code/btlfunc/gauge/cockpit.h"
#include "code/btlfunc/objects/battlefinishlist.h"
#include "code/btlfunc/objects/battleplayerse.h"
#include "code/btlfunc/effects/btleffect.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/objects/btlside.h"
#include "code/btlfunc/objects/btltalk.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/com/btlcom.h"
#include "code/btlfunc/com/btlcomdata.h"
#include "code/btlfunc/training/trainingcmdlist.h"
#include "code/scene/battle/battleobjectdraw.h"
#include "code/scene/tutorial/tutodefine.h"
#include "code/scene/tutorial/tutomanager.h"
#include "code/sqfunccpp/battlescript.h"
#include "code/btlfunc/replay/btlreplaylink.h"
#include "code/replay/replaycontrol.h"
#include "code/scene_sub/coloredit.h"
#include "code/sceneproc/battle/battlesetup.h"
#include "code/sceneproc/replays/replaysetup.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/savedata/systemsavedata.h"
#include "librariesandsdks/gamelibrary/soundproc.h"
#include "code/squirrelfunc/sqsquirrel.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/sqfunccpp/scenestatus.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "tools/sample_effects.h"
#include "tools/sample_stage.h"
#include "tools/sampledata.h"

namespace {

// The assertion here is fatal, but it only leaves this helper: SetUp carries on after it.
// GoogleTest then skips the test body, so no test runs against a table that failed to load.
void WriteTable(TempDataFolder& folder)
{
    // A character's number is its position in Status, and the tests use these numbers directly: 0
    // is "kai", 1 is "bo" and 2 is the tag character "kaibo", whose halves are 0 and 1. Reordering
    // the entries would change the meaning of nearly every expectation below.
    folder.Write("System/BtlCharaTbl.txt",
                 "Chara_Table <- {\n"
                 "  Status = [\n"
                 "    { name_short = \"kai\", name_long = \"Kai\", name_str = \"Kai\" },\n"
                 "    { name_short = \"bo\", name_long = \"Bo\", name_str = \"Bo\" },\n"
                 "    { name_short = \"kaibo\", name_long = \"KB\", name_str = \"KB\", tag = 1, tag_chara_no0 = 0, tag_chara_no1 = 1 },\n"
                 "  ],\n"
                 "  SelectTable = [ [0, 1, 2] ],\n"
                 "};\n");
    ASSERT_TRUE(LoadBtlCharaTable());
}

// Gives each test its own data folder and battle world, and clears the global match state both
// before and after the test body, so a test that stops early on a fatal assertion leaves no slots
// or abort request to the next one.
class MatchPreparation : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table comes first because character numbers are looked up in it. The folder member
        // already exists at this point, since members are built before SetUp runs.
        WriteTable(folder);
        for (int side = 0; side < 2; ++side) {
            GetPcInfo(side).setupWords = {0, 0};
            GetPcInfo(side).pairWord = 0;
            ResetPlayerSelect(side);
        }
        ReleaseMatchSlots();
        // A request left set would make LoadMatchCharacterData answer 0, as the abort test shows.
        ClearMatchLoadAbort();
    }
    void TearDown() override
    {
        for (int side = 0; side < 2; ++side) {
            GetPcInfo(side).setupWords = {0, 0};
            GetPcInfo(side).pairWord = 0;
        }
        ReleaseMatchSlots();
        ClearMatchLoadAbort();
        PlayerSE_ClearListTmp();
        CSoundEffect_Manager::RemoveAllLists();
    }
    // The order of these three members matters. They are destroyed in reverse, so the scope ends
    // while its world still exists, and both go before the data folder. TearDown runs ahead of all
    // three and can still use the battle.
    TempDataFolder folder;
    CBattleWorld world;
    CBattleScope scope{world};
};

// None of the files named here exist in the folder, so the builders are shown to work from their
// arguments alone: a missing file does not lead to another name.
TEST_F(MatchPreparation, FileNamesFollowVariantAndNumberWithoutFallback)
{
    // Variant 9 takes the number when it is above zero, so 9 with 3 gives "_3", while 9 with 0 or
    // -1 keeps "_9". Variant 100 ignores the number and uses "_0", and 999 moves to the talk
    // folder with no number at all.
    struct Case { int32_t variant, number; const char *sc, *mv, *cmd; } cases[] = {
        {0, -1, "./data/kai/kai_sc_0.txt", "./data/kai/kai_mv_0.txt", "./data/kai/kai_cmd_0.txt"},
        {9, 3, "./data/kai/kai_sc_3.txt", "./data/kai/kai_mv_3.txt", "./data/kai/kai_cmd_3.txt"},
        {9, 0, "./data/kai/kai_sc_9.txt", "./data/kai/kai_mv_9.txt", "./data/kai/kai_cmd_9.txt"},
        {9, -1, "./data/kai/kai_sc_9.txt", "./data/kai/kai_mv_9.txt", "./data/kai/kai_cmd_9.txt"},
        {100, 4, "./data/kai/kai_sc_0.txt", "./data/kai/kai_mv_0.txt", "./data/kai/kai_cmd_0.txt"},
        {999, 4, "./data/_talk/kai/kai_sc.txt", "./data/_talk/kai/kai_mv.txt", "./data/_talk/kai/kai_cmd.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BuildStatusScriptPath("kai", c.variant, c.number), c.sc) << c.variant << " " << c.number;
        EXPECT_EQ(BuildMoveListPath("kai", c.variant, c.number), c.mv) << c.variant << " " << c.number;
        EXPECT_EQ(BuildCommandListPath("kai", c.variant, c.number), c.cmd) << c.variant << " " << c.number;
    }
    // Computer files differ from the other three kinds in two ways: variant 100 has its own
    // "ranking" name, and a variant without a rule, such as 1, gives an empty path.
    struct Com { int32_t variant, number; const char* path; } coms[] = {
        {0, 5, "./data/kai/kai_com_0.txt"}, {9, 3, "./data/kai/kai_com_3.txt"}, {9, 0, "./data/kai/kai_com_9.txt"},
        {100, -1, "./data/kai/kai_com_ranking_0.txt"}, {999, -1, "./data/_talk/kai/kai_com.txt"}, {1, 1, ""},
    };
    for (const Com& c : coms) EXPECT_EQ(BuildComFilePath("kai", c.variant, c.number), c.path) << c.variant;
    std::string folderOut;
    EXPECT_EQ(BuildCharaDataPath(0, 0, -1, &folderOut), "./data/kai/kai_0.txt");
    EXPECT_EQ(folderOut, "./data/kai");
    EXPECT_EQ(BuildCharaDataPath(1, 9, 3), "./data/bo/bo_3.txt");
    EXPECT_EQ(BuildCharaDataPath(1, 9, -1), "./data/bo/bo_9.txt");
    // Character 7 is outside the three-entry table, yet variant 999 still gives a path, built from
    // the number padded to three digits. Without that variant an unknown character, such as 40
    // below, gives an empty path.
    EXPECT_EQ(BuildCharaDataPath(7, 999, -1, &folderOut), "./data/_talk/npc007/npc007.txt");
    EXPECT_EQ(folderOut, "./data/_talk/npc007");
    // Variant 5 has no numbered form here, so the path ends at the bare short name without a
    // suffix or extension.
    EXPECT_EQ(BuildCharaDataPath(1, 5, 0), "./data/bo/bo");
    EXPECT_EQ(BuildCharaDataPath(40, 0, -1), "");
}

TEST_F(MatchPreparation, ComputerFileByBossFlagModeAndSlot)
{
    // A boss flag of 1 or 9 selects a boss file: the side's number names it when above zero (flag
    // 1 with 3 gives "_3"), otherwise the 9 stays (flag 9 with 0 gives "_9"). Flag 10 is past the
    // range and falls back to "_0". In mode 0, play kinds 2 and 4 use the ranking file, and kind 2
    // does so even with a boss flag set.
    struct Case { int32_t mode, kind, bossFlag, bossNumber; const char* path; } cases[] = {
        {1, 0, 0, 0, "./data/kai/kai_com_0.txt"},
        {1, 0, 1, 3, "./data/kai/kai_com_3.txt"},
        {1, 0, 9, 0, "./data/kai/kai_com_9.txt"},
        {1, 0, 10, 3, "./data/kai/kai_com_0.txt"},
        {0, 2, 1, 3, "./data/kai/kai_com_ranking_0.txt"},
        {0, 4, 0, 0, "./data/kai/kai_com_ranking_0.txt"},
        {0, 1, 1, 2, "./data/kai/kai_com_2.txt"},
    };
    for (const Case& c : cases) {
        world.status.battleMode = c.mode;
        world.status.playKind = c.kind;
        GetPcInfo(1).pairWord = c.bossNumber;
        // The arguments are slot 3, side 1, character 0 and the boss flag. The answer is 1
        // although no such file was written: it means the character is known, not that a script
        // was read.
        EXPECT_EQ(LoadComFileForPlayer(3, 1, 0, c.bossFlag), 1);
        EXPECT_EQ(GetMatchSlot(3).comFile, c.path) << c.mode << " " << c.kind << " " << c.bossFlag;
        EXPECT_EQ(GetMatchSlot(3).comTable, "_com_3");  // named by the slot, not the side
    }
    // Only a character number the table does not hold, above its end or negative, makes the call
    // answer 0.
    EXPECT_EQ(LoadComFileForPlayer(4, 0, 7, 0), 0);
    EXPECT_EQ(LoadComFileForPlayer(4, 0, -1, 0), 0);
}

TEST_F(MatchPreparation, SetupFillSplitsTagCharactersAndComputerVersusComputer)
{
    // Side 0 picks the tag character 2 in colour 43, side 1 picks the single character 1 under
    // computer control. A side's members sit two slots apart, so side 0 fills slots 0 and 2 with
    // the halves 0 and 1, and side 1 fills slot 1 and leaves slot 3 at -1.
    GetPlayerSelect(0) = PLAYER_SELECT{0, 43, 2, 0, 0, -1, 0};
    GetPlayerSelect(1) = PLAYER_SELECT{1, 5, 1, 0, 1, -1, 0};
    GetPcInfo(0).setupWords[0] = 77;
    MATCH_SETUP setup;
    FillMatchSetup(setup, false);
    EXPECT_EQ(setup.header, 10);
    EXPECT_EQ(setup.slots[0].chara, 0);
    EXPECT_EQ(setup.slots[2].chara, 1);
    // Both halves keep the number of the tag character they came from, and share the side's colour
    // and its first set-up word. A single character has -1 as its base instead.
    for (int s : {0, 2}) {
        EXPECT_EQ(setup.slots[size_t(s)].baseChara, 2);
        EXPECT_EQ(setup.slots[size_t(s)].color, 43);
        EXPECT_EQ(setup.slots[size_t(s)].param, 77);
    }
    EXPECT_EQ(setup.slots[1].chara, 1);
    EXPECT_EQ(setup.slots[1].baseChara, -1);
    EXPECT_EQ(setup.slots[1].control, 1);
    EXPECT_EQ(setup.slots[3].chara, -1);
    for (int s = 4; s < kMatchSlots; ++s) EXPECT_EQ(setup.slots[size_t(s)].chara, -1);
    // Empty slots still carry an owner, which follows the slot's parity.
    EXPECT_EQ(setup.slots[5].ownerSide, 1);

    // The selection now names side 1 as the owner of side 0. With the second argument true the
    // slot's own side wins, and both fighters go to the computer although side 0's selection has
    // control 0.
    GetPlayerSelect(0).ownerSide = 1;
    FillMatchSetup(setup, true);
    EXPECT_EQ(setup.slots[0].control, 1);
    EXPECT_EQ(setup.slots[1].control, 1);
    EXPECT_EQ(setup.slots[0].ownerSide, 0);
    EXPECT_STREQ(GetPlayerSelectCharaName(1), "bo");
    GetPlayerSelect(1).chara = 9;
    EXPECT_EQ(GetPlayerSelectCharaName(1), nullptr);
}

TEST_F(MatchPreparation, BothPassesLoadEverySlotAndMissingFilesStopNothing)
{
    folder.Write("data/kai/_finish_list.txt", "FinishList_Table <- [ { name = \"Mv_Finish\", noannounce = 1 } ];\n");
    // The script reads word 30, adds 100 and stores the sum in word 31, which becomes the slot's
    // seListResult. Slot 0 faces character 1, so the result is 1 + 100 = 101. "bo" has no such
    // script and its slot keeps -1.
    folder.Write("data/kai/kai_se_list.txt",
                 "SeFunc.SetParam(31, SeFunc.GetParam(30) + 100);\n"
                 "SeList_Table <- { Status = [ { file = \"se/none\" } ] };\n");
    // "bo" has no files at all.
    GetPlayerSelect(0) = PLAYER_SELECT{0, 0, 0, 0, 0, -1, 0};
    GetPlayerSelect(1) = PLAYER_SELECT{1, 42, 1, 0, 1, -1, 0};
    MATCH_SETUP setup;
    FillMatchSetup(setup, false);
    // The cockpit has to exist before the first pass, because that pass also fills in the front
    // slots' faces.
    CreateBattleCockpit();
    ASSERT_NE(GetBattleCockpit(), nullptr);
    MakeTempPlayerSeLists(setup);
    BuildMatchSoundLists(setup);
    EXPECT_EQ(GetMatchSlot(0).seListResult, 101);  // word 30: the opposing fighter (slot 1's chara)
    EXPECT_EQ(GetMatchSlot(1).seListResult, -1);
    ASSERT_EQ(LoadMatchCharacterData(setup), 1);
    EXPECT_EQ(GetMatchSlot(0).loaded.load(), 1);
    EXPECT_EQ(GetMatchSlot(1).loaded.load(), 1);
    // Slot 2 has no character, so it is never marked loaded, and the second pass leaves its
    // fighter out of use.
    EXPECT_EQ(GetMatchSlot(2).loaded.load(), 0);
    // Colour 42 is an edited colour, which sets the custom flag even though the character has no
    // palette files.
    EXPECT_EQ(GetMatchSlot(1).set.customFlag, 1);

    ASSERT_EQ(PrepareMatchCharacters(setup), 1);
    for (int s = 0; s < 2; ++s) {
        PLAYER_DATA& p = world.Player(s);
        EXPECT_EQ(p.inUse, 1) << s;
        EXPECT_EQ(p.side, s);
        ASSERT_NE(p.talk, nullptr);
        ASSERT_NE(p.strings, nullptr);
        ASSERT_NE(p.finishList, nullptr);
    }
    EXPECT_EQ(world.Player(0).finishList->Find("Mv_Finish", 0).noAnnounce, 1);
    // A fighter without a finish list file still gets a list object, an empty one, so callers need
    // no null check for it.
    EXPECT_TRUE(world.Player(1).finishList->entries.empty());
    EXPECT_EQ(GetMatchSlot(1).computer, 1);
    EXPECT_EQ(world.Player(0).controlByte, 0) << "the player's slot stays the player's";
    EXPECT_EQ(world.Player(1).controlByte, 1) << "the computer drives the computer slot's fighter";
    EXPECT_EQ(GetMatchSlot(1).comFile, "./data/bo/bo_com_0.txt");
    EXPECT_EQ(world.Player(2).inUse, 0);
    EXPECT_EQ(GetSceneVsCharaNo(), 1);
}

// The cockpit's two faces come with the front slots' loads: a colour edit shows its base
// character's face, and a face missing from the data leaves its gauge without one.
TEST_F(MatchPreparation, TheFrontSlotsLoadTheirCockpitFaces)
{
    RecordingGraphics graphics;
    folder.WriteBytes("grpdat/Cockpit/chara/gauge_chr000.tga", WriteTga(8, 8, std::vector<uint32_t>(64, 0xFF808080u)));
    // Side 0 plays "bo" (1) as a colour edit of "kai" (0); side 1 plays "bo", which has no face.
    GetPlayerSelect(0) = PLAYER_SELECT{0, 3, 1, 0, 0, -1, 0};
    GetPlayerSelect(1) = PLAYER_SELECT{1, 5, 1, 0, 1, -1, 0};
    MATCH_SETUP setup;
    FillMatchSetup(setup, false);
    // FillMatchSetup gives a single character a base of -1, so the base is set by hand. It makes
    // the loader look for the face of character 0, the one written above, instead of character 1.
    setup.slots[0].baseChara = 0;
    CreateBattleCockpit();
    ASSERT_NE(GetBattleCockpit(), nullptr);
    ASSERT_EQ(LoadMatchCharacterData(setup), 1);
    CBCockpit_CharaGrp& face0 = GetBattleCockpit()->CharaGrp(0);
    CBCockpit_CharaGrp& face1 = GetBattleCockpit()->CharaGrp(1);
    EXPECT_EQ(face0.chara, 0);
    EXPECT_NE(face0.CharaTexture(), nullptr);
    EXPECT_EQ(face0.colour, 3);
    // The gauge's colour is recorded even when its face could not be loaded.
    EXPECT_EQ(face1.chara, -1);
    EXPECT_EQ(face1.CharaTexture(), nullptr);
    EXPECT_EQ(face1.colour, 5);
    // A face that does not load leaves none; the texture goes before the test's graphics device.
    EXPECT_FALSE(face0.LoadCharaGraphic(2));
    EXPECT_EQ(face0.CharaTexture(), nullptr);
    EXPECT_EQ(face0.chara, -1);
}

TEST_F(MatchPreparation, AnAbortedLoadReturnsZeroAfterJoiningEveryThread)
{
    GetPlayerSelect(0) = PLAYER_SELECT{0, 0, 2, 0, 0, -1, 0};
    GetPlayerSelect(1) = PLAYER_SELECT{0, 0, 0, 0, 1, -1, 0};
    MATCH_SETUP setup;
    FillMatchSetup(setup, false);
    // The request is set before the threads start, so the outcome does not depend on timing.
    SetMatchLoadAbort();
    EXPECT_EQ(LoadMatchCharacterData(setup), 0);
    // Cleared before the second pass, so that pass can only be skipping the slots because of their
    // unset loaded marks. It still answers 1, as having nothing to prepare is not a failure.
    ClearMatchLoadAbort();
    // A slot whose thread ran into the abort keeps its mark clear: the second pass skips it.
    EXPECT_EQ(PrepareMatchCharacters(setup), 1);
    EXPECT_EQ(world.Player(0).inUse, 0);
}

TEST_F(MatchPreparation, RandomStageNeverPicksEntryZeroOrAnExcludedStage)
{
    EXPECT_EQ(GetStageListEntry(1), nullptr);
    // Starts from a number other than 1, so the expected 1 proves that the pick wrote the
    // fallback.
    SetBattleStageIndex(7);
    PickRandomStageOfKind(0);
    EXPECT_EQ(GetBattleStageIndex(), 1);  // no candidate: stage 1
    // With no stage list loaded all 100 numbers are excluded, and the -1 that ends the list lands
    // at index 100. That is why the array needs 101 places.
    std::array<int32_t, 101> list{};
    EXPECT_EQ(BuildStageExclusionList(list, 4), 100);
    EXPECT_EQ(list[100], -1);
}

// The saved lock bytes keep a stage out of the random picks, except for kind 4; online play picks
// from every stage alike on both peers and keeps the music the online menus agreed.
TEST_F(MatchPreparation, ALockedStageIsLeftOutOfTheRandomPicksButForKindFourAndOnline)
{
    for (const char* name : {"S1", "S2", "S3"}) folder.Write(std::string("bg/") + name + "/keep", "");
    folder.Write("bg/BgList.txt", "BgList <- { Bg_001 = { DataFile = \"S1\" }, Bg_002 = { DataFile = \"S2\" },\n"
                                  "  Bg_003 = { DataFile = \"S3\" } };\n");
    LoadStageList();
    CSystemSaveData& save = GetSystemSaveData();
    constexpr auto kLocks = CSystemSaveData::FlagTable::StageSelection;
    // Flags are indexed by stage number. Locking 1 and 3 leaves 2 as the sole candidate, which
    // makes the random pick below predictable.
    save.SetFlag(kLocks, 1, 1);
    save.SetFlag(kLocks, 3, 1);
    // Searches just the entries the builder counted, so neither the closing -1 nor the unused
    // zeros behind it can be taken for a stage.
    const auto excluded = [](int32_t kind, int32_t stage) {
        std::array<int32_t, 101> list{};
        const auto end = list.begin() + BuildStageExclusionList(list, kind);
        return std::find(list.begin(), end, stage) != end;
    };
    struct Case {
        const char* what;
        int32_t kind, onlinePlay;
        // These are the expected answers to "is this stage excluded". Stage 2 is not locked, so
        // free2 is false in each case.
        bool locked1, free2, locked3;
    };
    const Case cases[] = {
        {"random", 0, 0, true, false, true},
        {"random versus", 1, 0, true, false, true},
        {"kind 4 ignores the locks", 4, 0, false, false, false},
        {"online", 0, 1, false, false, false},
    };
    for (const Case& c : cases) {
        GetSceneRequestWords().onlinePlay = c.onlinePlay;
        EXPECT_EQ(excluded(c.kind, 1), c.locked1) << c.what;
        EXPECT_EQ(excluded(c.kind, 2), c.free2) << c.what;
        EXPECT_EQ(excluded(c.kind, 3), c.locked3) << c.what;
    }
    GetSceneRequestWords().onlinePlay = 0;
    // Repeated because the pick is random: a lock that was ignored could still give stage 2 by
    // luck once. The music is set to 7 each time to show that an offline pick resets it to 1.
    for (int i = 0; i < 8; ++i) {
        SetBattleBgmNumber(7);
        PickRandomStageOfKind(0);
        EXPECT_EQ(GetBattleStageIndex(), 2);
        EXPECT_EQ(GetBattleBgmNumber(), 1);
    }
    GetSceneRequestWords().onlinePlay = 1;
    SetBattleBgmNumber(7);
    PickRandomStageOfKind(0);
    EXPECT_EQ(GetBattleBgmNumber(), 7);
    GetSceneRequestWords().onlinePlay = 0;
    // The save data and stage list outlive the test. Locks left set would change later picks, and
    // a list left loaded would break the test that expects no stage entry 1.
    save.SetFlag(kLocks, 1, 0);
    save.SetFlag(kLocks, 3, 0);
    FreeStageList();
}

TEST_F(MatchPreparation, LessonOpponentPlaysTheLessonScriptAndTheLocalSideItsFile)
{
    CSquirrel sq{2048};
    SetBattleScriptVM(&sq);
    // Computer scripts store their table under one global name. This function removes that table
    // if it is there, and the check for its presence matters because deleting a missing key is an
    // error in Squirrel.
    const std::string base =
        "function ComBase_GlobalComTmp_Delete() { if (\"global_com_tmp\" in getroottable()) delete ::global_com_tmp; }\n";
    ASSERT_TRUE(sq.LoadBuffer(base.data(), int32_t(base.size()), "base"));
    // The guard value serves as a marker: reading it back from the controller tells which script
    // was loaded, 11 for the lesson's own and 22 for the course's.
    auto image = [](int guard) {
        const std::string text = "global_com_tmp <- { guardavg = " + std::to_string(guard) + ", skill_list = [] };";
        return TutorialFileImage(text.begin(), text.end());
    };
    CTutorialChara course;
    course.definition = std::make_unique<CTutorialInfo>();
    course.definition->items.push_back(std::make_unique<CTutorialInfo_Item>());
    course.definition->items.push_back(std::make_unique<CTutorialInfo_Item>());
    // Item 0 has an empty script and item 1 has its own, so the two items cover both the fallback
    // to the course script and the lesson script. The case with item 7 lies past the end and must
    // not index this list.
    course.itemCpuScripts = {TutorialFileImage(), image(11)};
    course.courseCpuScript = image(22);
    CTutorialManager& manager = GetTutorialManager();
    CTutorialChara* const oldCourse = manager.course;
    const int32_t oldItem = manager.itemIndex;
    manager.course = &course;
    world.status.localSide = 0;
    // Gives -1 when the controller, its file or the skill set is missing, a value no script here
    // uses.
    auto guardOfOpponent = [] {
        const CBtlCom* com = GetBtlCom(1);
        return com && com->file && com->file->SkillSet() ? com->file->SkillSet()->guardavg : -1;
    };

    // Cases: battle mode, current item, which script the opponent's controller plays (-1: a file).
    struct Case { int32_t mode, item, guard; } cases[] = {
        {4, 1, 11},  // the lesson's own script
        {5, 1, 11},  // skill training too
        {4, 0, 22},  // a lesson without one: the course's common script
        {4, 7, 22},  // no current lesson: the common script
        {1, 1, -1},  // an ordinary battle reads the file
    };
    for (const Case& c : cases) {
        // Without this the script of the previous case could still be in the controller and answer
        // for the current one.
        GetBtlCom(1)->Release();
        world.status.battleMode = c.mode;
        manager.itemIndex = c.item;
        EXPECT_EQ(LoadComFileForPlayer(1, 1, 1, 0), 1);
        if (c.guard >= 0) {
            EXPECT_EQ(guardOfOpponent(), c.guard) << c.mode << " " << c.item;
            EXPECT_EQ(GetMatchSlot(1).comFile, "") << "no file is read for the lesson's opponent";
        } else {
            EXPECT_EQ(GetMatchSlot(1).comFile, "./data/bo/bo_com_0.txt") << c.mode;
        }
    }
    // The local side reads its own file; a course without any script falls back to the file too.
    world.status.battleMode = 4;
    EXPECT_EQ(LoadComFileForPlayer(0, 0, 0, 0), 1);
    EXPECT_EQ(GetMatchSlot(0).comFile, "./data/kai/kai_com_0.txt");
    // With both the lesson scripts and the course script gone, the same call that used them above
    // reads the character's file.
    course.itemCpuScripts = {};
    course.courseCpuScript = {};
    EXPECT_EQ(LoadComFileForPlayer(1, 1, 1, 0), 1);
    EXPECT_EQ(GetMatchSlot(1).comFile, "./data/bo/bo_com_0.txt");

    // The manager pointed at a local course, so the old pointer must be back before this function
    // returns. The controllers are released ahead of unsetting the script machine, which is itself
    // a local and is destroyed at the end.
    manager.course = oldCourse;
    manager.itemIndex = oldItem;
    ReleaseAllBtlCom();
    SetBattleScriptVM(nullptr);
}

TEST_F(MatchPreparation, TrainingCommandListFollowsTheOpponentInTrainingTypePlay)
{
    // Side 1 is the tag character "kaibo" (halves kai and bo), side 0 plays "bo".
    GetPlayerSelect(0) = PLAYER_SELECT{0, 0, 1, 0, 0, -1, 0};
    GetPlayerSelect(1) = PLAYER_SELECT{1, 0, 2, 0, 1, -1, 0};
    MATCH_SETUP setup;
    FillMatchSetup(setup, false);
    // The expected value 2 is the tag character as a whole, while the set-up's slots 1 and 3 hold
    // its halves 0 and 1. In the fourth case the opponent is side 0, whose single character 1 is
    // used directly.
    struct Case { int32_t mode, kind, localSide, chara; } cases[] = {
        {3, 0, 0, 2},   // training: the opponent's list under the tag character's name
        {5, 0, 0, 2},   // skill training
        {0, 1, 0, 2},   // single play of play kind 1
        {3, 0, 1, 1},   // the local player on side 1 trains against "bo"
        {0, 0, 0, -1},  // arcade: no list
        {1, 0, 0, -1},  // versus: no list
    };
    for (const Case& c : cases) {
        GetTrainingCommandList() = {};
        world.status.battleMode = c.mode;
        world.status.playKind = c.kind;
        world.status.localSide = c.localSide;
        // The marks are set by hand so that the second pass runs without loading files first. They
        // are set again for each case.
        for (int s = 0; s < 4; ++s) GetMatchSlot(s).loaded.store(1);
        ASSERT_EQ(PrepareMatchCharacters(setup), 1);
        EXPECT_EQ(GetTrainingCommandList().chara, c.chara) << c.mode << " " << c.kind << " " << c.localSide;
    }
    GetTrainingCommandList() = {};
}

TEST_F(MatchPreparation, AnEditedColourIsRecordedInTheReplayAndPlayedBackFromIt)
{
    CReplayControl& control = BattleReplayControl();
    control.Init();
    control.mode = CReplayControl::kModeRecording;
    GetPlayerSelect(1) = PLAYER_SELECT{0, 42, 1, 0, 1, -1, 0};
    std::array<std::array<uint32_t, 8>, 2> edited{};
    edited[1] = {9, 8, 7, 6, 5, 4, 3, 2};
    // Variables rather than constants, because the call takes both by reference and can replace
    // them with a played replay's own stage and music.
    int32_t stage = 3, music = 4;
    SyncReplayMatchSetup(stage, music, &edited);
    EXPECT_EQ(control.replay.header.sides[1].customColor, edited[1]);

    // Playback: the slot takes the recorded definition, not this machine's colour slot.
    control.mode = CReplayControl::kModePlayback;
    MATCH_SLOT& record = GetMatchSlot(1);
    // Slot 1 now asks for edited colour 42 in playback. The eight values must match those recorded
    // above, which were never stored in a colour slot of this machine.
    LoadSlotPalettes(record, "./data/bo/bo", 1, 42, 1);
    EXPECT_EQ(record.set.customFlag, 1);
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(uint32_t(record.set.customColours[i]), edited[1][i]) << i;
    // A fixed colour is the same everywhere: it is looked up, not taken from the replay.
    ColorRecord fixed{};
    FillColorSlotRecord(1, 3, fixed);
    LoadSlotPalettes(record, "./data/bo/bo", 1, 3, 1);
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(record.set.customColours[i], fixed[i]) << i;
    control.Init();
}


// The common effect data set comes from its description "./data/effect.txt": a missing file
// leaves common effects out, the sample's description gives the system object its patterns, and
// the set is what common effects draw from.
TEST_F(MatchPreparation, CommonEffectDataLoadsFromItsDescription)
{
    // The data set is global and another test may have loaded it already. The missing-file case
    // can be checked only while it is still absent.
    if (GetCommonEffectDataSet() == nullptr) {
        SetCommonEffectData(nullptr);
        // The answer is 1 without a file as well, so callers must look at the data set itself to
        // learn whether common effects exist.
        EXPECT_EQ(LoadCommonEffectData(), 1);
        EXPECT_EQ(world.CommonEffectPlayer().player.data, nullptr);
        EXPECT_EQ(GetCommonEffectDataSet(), nullptr);
    }
    CSampleDataBuilder builder(folder.path().string());
    AddEffectSampleData(builder);
    std::string problem;
    ASSERT_TRUE(builder.Finish(&problem)) << problem;
    EXPECT_EQ(LoadCommonEffectData(), 1);
    CCharaDataSet* set = GetCommonEffectDataSet();
    ASSERT_NE(set, nullptr);
    const CJudraData* data = world.CommonEffectPlayer().player.data;
    ASSERT_NE(data, nullptr);
    // The system object points at the set's own data instead of a copy, and the lookup below finds
    // the set again from that pointer. The set must therefore outlive the object's use of it.
    EXPECT_EQ(data, set->data);
    ASSERT_NE(data->Pattern(32), nullptr);
    EXPECT_STREQ(data->Pattern(32)->name, "Eff_Sousai");
    EXPECT_EQ(FindObjectDataSet(data, 254), set);
}


// A lesson round sets both sides' members afresh: the order and flags, the first member in play,
// and a side playing a tag character fights as the team of its two slots.
TEST_F(MatchPreparation, MemberSetupTeamsATagSideAndLeavesASingleSideAlone)
{
    // The fixture's TearDown clears only the set-up words and the pair word, so everything else
    // this test overwrites is saved here and restored at the end.
    const BATTLE_PC_INFO saved0 = GetPcInfo(0), saved1 = GetPcInfo(1);
    const SIDE_TEAM_INFO team0 = SideTeamInfo(0), team1 = SideTeamInfo(1);
    GetPcInfo(0).chara = 2;  // the tag character
    GetPcInfo(1).chara = 0;
    for (int side = 0; side < 2; ++side) {
        // The nines reveal which words the reset writes. Words 1 to 3 become the member order 0,
        // 1, 2, word 4 becomes 0 and words 6 to 8 become 1, while words 0 and 5 keep their 9.
        GetPcInfo(side).memberConfig = {9, 9, 9, 9, 1, 9, 0, 0, 0};
        GetPcInfo(side).roundWord1 = 5;
        // Both sides start as teams with the second member active, so side 1 ending with team mode
        // 0 shows that the reset also undoes an old team.
        SideTeamInfo(side) = SIDE_TEAM_INFO{1, {7, 7}, 1};
    }
    ResetMatchPlayerInfo();
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(GetPcInfo(side).memberConfig, (std::array<int32_t, 9>{9, 0, 1, 2, 0, 9, 1, 1, 1})) << side;
        EXPECT_EQ(GetPcInfo(side).roundWord1, 0) << side;
        EXPECT_EQ(SideTeamInfo(side).activeMember, 0) << side;
    }
    EXPECT_EQ(SideTeamInfo(0).teamMode, 1);
    // Side 0's two members are in slots 0 and 2, the same spacing FillMatchSetup uses for the
    // halves of a tag character.
    EXPECT_EQ(SideTeamInfo(0).memberSlots, (std::array<int32_t, 2>{0, 2}));
    EXPECT_EQ(SideTeamInfo(1).teamMode, 0);
    GetPcInfo(0) = saved0;
    GetPcInfo(1) = saved1;
    SideTeamInfo(0) = team0;
    SideTeamInfo(1) = team1;
}

}  // namespace
