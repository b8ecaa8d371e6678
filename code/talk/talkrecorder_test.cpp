/*
 * Checks the recorder hooks with no recorder, with an active one and with a paused one, and drives
 * the branch label store directly. The recorder is process-wide, so each test that needs one
 * installs it and the fixture frees it afterwards.
 */
#include "code/talk/talkrecorder.h"

#include <gtest/gtest.h>

#include "code/talk/talkplayer.h"

namespace {

class TalkRecorder : public ::testing::Test {
protected:
    // Runs after tests that installed nothing or have already freed the recorder, so the call has
    // to cope with there being none.
    void TearDown() override { FreeTalkResourceRecorder(); }
};

TEST_F(TalkRecorder, AbsentRecorderChangesNothing)
{
    EXPECT_FALSE(TalkRecorderExists());
    RecordTalkFile(TalkFiles_Voice, "se/talk/a.ogg");
    RecordTalkScriptPath("x.txt");
    EXPECT_EQ(ChooseTalkBranch(":\"A\"", ":\"B\""), -1) << "the caller decides";
    FreeTalkResourceRecorder();
    EXPECT_EQ(GetTalkResourceRecorder(), nullptr);
}

TEST_F(TalkRecorder, ListsEachFileOnceByKindUnlessPaused)
{
    InstallTalkResourceRecorder(std::make_unique<CTalkResourceRecorder>());
    // This reference points into the installed recorder and is valid only until TearDown frees it.
    CTalkUsedFileLists& lists = *GetTalkResourceRecorder()->GetFileLists();
    RecordTalkFile(TalkFiles_Voice, "se/talk/a.ogg");
    RecordTalkFile(TalkFiles_Voice, "se/talk/a.ogg");
    RecordTalkPattern("./BattleRes/talk/st_pat/x.png");
    RecordTalkPattern(".y.pat");
    EXPECT_EQ(lists.GetList(TalkFiles_Voice), std::vector<std::string>{"se/talk/a.ogg"});
    EXPECT_EQ(lists.GetList(TalkFiles_Pattern),
              (std::vector<std::string>{"BattleRes/talk/st_pat/x.pat", "y.pat"}));

    // Streams: the talk music by its folder, any other stream apart.
    RecordTalkSound("BattleRes/talk/st_bgm/theme.ogg");
    RecordTalkSound("bgm/battle01.ogg");
    RecordTalkSound("");
    EXPECT_EQ(lists.GetList(TalkFiles_Music), std::vector<std::string>{"BattleRes/talk/st_bgm/theme.ogg"});
    EXPECT_EQ(lists.GetList(TalkFiles_Stream), std::vector<std::string>{"bgm/battle01.ogg"});

    GetTalkResourceRecorder()->SetPaused(true);
    RecordTalkFile(TalkFiles_Face, "face.png");
    RecordTalkScriptPath("paused.txt");
    EXPECT_TRUE(lists.GetList(TalkFiles_Face).empty());
    EXPECT_EQ(lists.currentScriptPath, "");
}

TEST_F(TalkRecorder, EachBranchTakesItsFirstLabelThenItsSecondOnALaterRun)
{
    CTalkBranchLabelStore store;
    EXPECT_EQ(store.Choose("A", "B"), 0);
    EXPECT_EQ(store.GetPageCount(), 2) << "a page left for the second label";
    // Moves to page 1, which holds only B, and resets the cursor. The next Choose replays B, which
    // differs from the first label "A", and so returns 1.
    store.NextPage();
    EXPECT_EQ(store.Choose("A", "B"), 1);

    // A full page stores nothing more and takes the first label.
    CTalkBranchLabelStore full;
    // The first labels all differ, so none is found on the page. The first nine branches each add
    // a page, reaching the limit of ten; the other eleven only extend page 0 to its twenty labels.
    for (int32_t i = 0; i < CTalkBranchLabelStore::kLabelsPerPage; ++i) {
        const std::string first = "F" + std::to_string(i);
        EXPECT_EQ(full.Choose(first.c_str(), "S"), 0);
    }
    EXPECT_EQ(full.Choose("late", "other"), 0);
    EXPECT_EQ(full.GetPageCount(), CTalkBranchLabelStore::kPages);
}

TEST_F(TalkRecorder, PackNamesAndTheEnd)
{
    EXPECT_EQ(MakeTalkPackName("BattleRes/talk/script/ab/talk_ab_50_01.txt"), "PackFile/talk/talk_ab_50_01.pac");
    EXPECT_EQ(MakeTalkPackName("plain"), "PackFile/talk/plain.pac");
    InstallTalkResourceRecorder(std::make_unique<CTalkResourceRecorder>());
    // The new recorder starts with an empty label store, so the first label is taken.
    EXPECT_EQ(ChooseTalkBranch("A", "B"), 0);
    FreeTalkResourceRecorder();
    EXPECT_FALSE(TalkRecorderExists());
}

}  // namespace
