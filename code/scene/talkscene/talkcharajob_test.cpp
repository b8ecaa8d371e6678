/*
 * Exercises the load job of a talk character from start to finish on data files written to a
 * temporary folder. It first checks how a kind and number become a folder name and path, then
 * takes one job through LoadOnThread, Finish and Release. After each step it looks at the shared
 * places the job fills: the match slot, the world's player, the sound list and the move list. Two
 * further jobs cover a character with no files and a slot that was never loaded.
 */
#include "code/scene/talkscene/talkcharajob.h"

#include <gtest/gtest.h>

#include "code/btlfunc/objects/battleplayerse.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/objects/btlobject.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/scene/matchprep/matchprep.h"
#include "code/btlfunc/input/btlskilllist.h"
#include "code/sqfunccpp/battlescript.h"
#include "code/sqfunccpp/btlmovelist.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "tools/sample_battlescript.h"
#include "tools/sample_character.h"
#include "tools/sampledata.h"

namespace {

TEST(TalkCharacters, NamesFoldersAndTheTwoHalvesOfALoad)
{
    TempDataFolder folder;
    // The table has a single row, so character 0 of kind 0 resolves to "kai" further down, while
    // number 5 lies past the end and gives an empty name.
    folder.Write("System/BtlCharaTbl.txt",
                 "Chara_Table <- { Status = [ { name_short = \"kai\", name_long = \"Kai\", name_str = \"Kai\" } ] };\n");
    ASSERT_TRUE(LoadBtlCharaTable());
    // The sample figure is talk character 0 ("npc000").
    CSampleDataBuilder figure(folder.path().string());
    AddCharacterSampleData(figure);
    ASSERT_TRUE(figure.Finish(nullptr));
    folder.Write("data/_talk/npc000/npc000_sc.txt", "CharaStatus <- { AttackRate = 120 };\n");
    folder.Write("data/_talk/npc000/npc000_se_list.txt", "SeList_Table <- { Status = [ { file = \"x\" } ] };\n");
    // Its command and move lists, their tables named after it in capitals.
    CSampleDataBuilder scripts(folder.path().string());
    AddBattleScriptSampleData(scripts);
    ASSERT_TRUE(scripts.Finish(nullptr));
    ASSERT_TRUE(LoadBattleScript());
    folder.Write("data/_talk/npc000/npc000_cmd.txt", "NPC000_CommandTable <- [ { num = 1, name = \"wave\", command = \"A\" } ];\n");
    folder.Write("data/_talk/npc000/npc000_mv.txt", "NPC000_MoveTable <- { Mv_Neutral = { function Init() {} } };\n");
    EXPECT_EQ(GetCharaFolderName(kTalkNpcKind, 7), "npc007");
    EXPECT_EQ(GetCharaDataFolder(kTalkNpcKind, "npc007"), "./data/_talk/npc007");
    EXPECT_EQ(GetCharaFolderName(0, 0), "kai");
    EXPECT_EQ(GetCharaDataFolder(0, "kai"), "./data/kai");
    EXPECT_EQ(GetCharaFolderName(0, 5), "");

    CBattleWorld world;
    CBattleScope scope(world);
    ReleaseMatchSlots();
    CTalkCharaLoadJob job;
    job.slot = 4;
    job.character = 0;
    job.colour = 45;
    job.kind = kTalkNpcKind;
    // Called directly here, so the loading half runs to its end before the next line and done can
    // be checked without waiting.
    job.LoadOnThread();
    EXPECT_EQ(job.done, 1);
    ASSERT_TRUE(job.statusScript.has_value());
    // At this point the sound list is only held temporarily for slot 4. After Finish it is found
    // in the manager under the slot number as text, "4".
    EXPECT_TRUE(PlayerSE_HasListTmp(4));
    EXPECT_EQ(GetMatchSlot(4).set.charaNo, 0);
    EXPECT_TRUE(job.Finish());
    // Finish uses up the parsed status script, so the job no longer holds it afterwards.
    EXPECT_FALSE(job.statusScript.has_value());
    EXPECT_EQ(GetMatchSlot(4).loaded.load(), 1);
    EXPECT_EQ(world.Player(4).inUse, 1);
    EXPECT_NE(CSoundEffect_Manager::GetList("4"), nullptr);
    ASSERT_NE(world.Player(4).skillState.commands, nullptr);
    EXPECT_EQ(world.Player(4).skillState.commands->entries.size(), 1u) << "the command list is loaded";
    const CBtlMoveList* moves = GetPlayerMoveList(world.Player(4));
    ASSERT_NE(moves, nullptr);
    EXPECT_EQ(moves->IsLoaded(), 1) << "the move table is found under the capital name";

    // The slot's effects go before the character they belong to, the same order RequestTalkNpc
    // keeps.
    ReleaseSlotEffects(4);
    job.Release();
    EXPECT_EQ(job.done, 0);
    EXPECT_EQ(GetMatchSlot(4).loaded.load(), 0);
    EXPECT_EQ(world.Player(4).inUse, 0);
    EXPECT_EQ(CSoundEffect_Manager::GetList("4"), nullptr);

    // A character without data files leaves its slot empty instead of taking the stage.
    CTalkCharaLoadJob missing;
    missing.slot = 5;
    missing.character = 99;
    missing.kind = kTalkNpcKind;
    // No npc099 folder was written, so the load finds nothing and Finish must report false.
    missing.LoadOnThread();
    EXPECT_FALSE(missing.Finish());
    EXPECT_EQ(world.Player(5).inUse, 0);
    EXPECT_EQ(GetMatchSlot(5).loaded.load(), 0);

    // A slot that was never loaded releases to empty.
    CTalkCharaLoadJob empty;
    empty.slot = 6;
    empty.Release();
    EXPECT_EQ(empty.done, 0);
    EXPECT_EQ(GetMatchSlot(6).loaded.load(), 0);
    // The slots, sound lists and script host are reached through global functions and would
    // otherwise carry over into later tests.
    ReleaseMatchSlots();
    CSoundEffect_Manager::RemoveAllLists();
    GetBattleScriptHost().Destroy();
}

}  // namespace
