#include "code/btlfunc/rounds/btlannounce.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The battle side of a round: the intro word and one announcer step per frame.
struct Round {
    int32_t intro = 0;
    explicit Round(int32_t tutorial = 0)
    {
        GetBtlAnnounceKo().finishFrame = GetBtlAnnounceKo().stopFrame = 0;
        InitAnnouncersForRound(tutorial, intro);
    }
    ~Round() { ReleaseBattleAnnouncers(); }
    void Step(int n = 1)
    {
        for (int i = 0; i < n; ++i) RunAnnouncerStep(true, false, intro);
    }
};

CPaniData_Anime* Track(CPaniData_AnimeManager& m, const char* name)
{
    const int32_t i = m.FindAnimeIndex(name);
    return i >= 0 && size_t(i) < m.animes.size() ? m.animes[size_t(i)].get() : nullptr;
}

std::vector<std::string> Patterns(CPaniData_AnimeManager& m, const char* track)
{
    std::vector<std::string> out;
    if (CPaniData_Anime* a = Track(m, track))
        for (const auto& t : a->tags)
            if (t->type == CPaniData_AniFrameTag::kFrame) out.push_back(t->GetPatternName());
    return out;
}

int32_t FirstSe(CPaniData_AnimeManager& m, const char* track)
{
    if (CPaniData_Anime* a = Track(m, track))
        for (const auto& t : a->tags)
            if (t->type == CPaniData_AniFrameTag::kSe) return t->GetSeNumber();
    return -1;
}

// A plain round call finishes after its first counted frame and stops after 80; the FIGHT call
// starts in that step, ends the intro when its counter reaches 40 and is drawn until 60.
TEST(Announcers, RoundCallThenFight)
{
    Round r;
    CBtlAnnounce& a = GetBtlAnnounce();
    EXPECT_EQ(r.intro, 2);
    a.round.roundKind = 1;
    a.round.Start();
    EXPECT_EQ(a.round.release, 100);
    EXPECT_EQ(FirstSe(a.round.animes, "ROUND_CALL"), 78);
    EXPECT_EQ(Patterns(a.round.animes, "ROUND_CALL").front(), "clause_r01_000");
    EXPECT_EQ(Patterns(a.round.animes, "ROUND_CALL_BACK").size(), 12u);
    r.Step();
    EXPECT_EQ(a.round.finished, 0);
    EXPECT_EQ(r.intro, 1);  // released at once
    EXPECT_TRUE(a.round.IsReady());
    r.Step();
    EXPECT_EQ(a.round.finished, 1);
    r.Step(78);
    EXPECT_EQ(a.round.active, 1);
    EXPECT_EQ(a.fight.active, 0);
    r.Step();  // the round call's counter reaches 80
    EXPECT_EQ(a.round.active, 0);
    EXPECT_EQ(a.fight.active, 1);
    EXPECT_EQ(a.fight.counter, 0);
    EXPECT_EQ(FirstSe(a.fight.animes, "FIGHT_CALL"), 164);
    r.Step(40);
    EXPECT_EQ(r.intro, 1);
    r.Step();  // FIGHT counter 40
    EXPECT_EQ(a.fight.finished, 1);
    EXPECT_EQ(r.intro, 0);
    r.Step(19);
    EXPECT_EQ(a.fight.Render(), 1);
    r.Step();  // FIGHT counter 60: no longer drawn
    EXPECT_EQ(a.fight.Render(), 0);
    EXPECT_EQ(r.intro, 0);
}

TEST(Announcers, RoundVoicesAndClauses)
{
    const struct {
        int32_t kind;
        int32_t voice;
        const char* clause;
    } cases[] = {{0, 77, "clause_r00_000"}, {4, 81, "clause_r04_000"}, {5, 82, "clause_r20_000"},
                 {8, 85, "clause_r20_000"}, {-1, 86, "clause_r10_000"}, {-2, 86, "clause_r10_000"},
                 {9, 86, "clause_r10_000"}};
    for (const auto& c : cases) {
        Round r;
        CBtlAnnounce& a = GetBtlAnnounce();
        a.round.roundKind = c.kind;
        a.round.roundVariant = 0;
        a.round.Start();
        EXPECT_EQ(FirstSe(a.round.animes, "ROUND_CALL"), c.voice) << c.kind;
        EXPECT_EQ(Patterns(a.round.animes, "ROUND_CALL").front(), c.clause) << c.kind;
        EXPECT_EQ(a.round.IsOpening(), c.kind == 0) << c.kind;
    }
}

// An opening waits in its loop until the intro writes release 1; written early, it takes effect
// at the 91st counted frame; the clause tracks then restart and show, the title runs at 240.
TEST(Announcers, OpeningWaitsForItsRelease)
{
    Round r;
    CBtlAnnounce& a = GetBtlAnnounce();
    a.round.roundKind = -1;
    a.round.roundVariant = 1;
    ASSERT_TRUE(a.round.IsOpening());
    a.round.Start();
    EXPECT_EQ(a.round.finishFrame, 9999);
    EXPECT_EQ(FirstSe(a.round.animes, "REC_CALL"), 162);
    EXPECT_EQ(Track(a.round.animes, "ROUND_CALL")->GetView(), 0);
    r.Step(200);
    EXPECT_EQ(a.round.finished, 0);
    EXPECT_EQ(r.intro, 2);
    EXPECT_TRUE(a.round.IsReady());

    Round again;
    a.round.roundKind = 0;
    a.round.Start();
    again.Step(50);
    a.round.release = 1;
    again.Step(41);  // counted frames 0..90
    EXPECT_EQ(a.round.release, 1);
    again.Step();  // frame 91
    EXPECT_EQ(a.round.release, 100);
    EXPECT_EQ(a.round.finishFrame, 92);
    EXPECT_EQ(a.round.stopFrame, 171);
    EXPECT_EQ(Track(a.round.animes, "ROUND_CALL")->GetView(), 1);
    EXPECT_FLOAT_EQ(Track(a.round.animes, "REC_CALL_T")->speed, 240.0f);
    EXPECT_EQ(again.intro, 1);
    again.Step();
    EXPECT_EQ(a.round.finished, 1);
}

// Training: no round call, FIGHT preset finished: 2 -> 1 -> 0 in the first step, nothing drawn.
TEST(Announcers, TrainingSkipsBothCalls)
{
    Round r(1);
    CBtlAnnounce& a = GetBtlAnnounce();
    EXPECT_EQ(a.fight.tutorialFlag, 1);
    a.round.roundKind = -3;
    a.round.Start();
    a.fight.finished = 1;
    EXPECT_TRUE(a.round.animes.animes.empty());
    r.Step();
    EXPECT_EQ(r.intro, 0);
    EXPECT_EQ(a.round.Render(), 0);
    EXPECT_EQ(a.fight.active, 0);
}

TEST(Announcers, FinishCalls)
{
    const struct {
        int32_t kind, noCall;
        size_t tracks;
        int32_t frames;
        const char* first;
    } cases[] = {
        {0, 0, 2, 120, "dv_down000"},  {1, 0, 2, 120, "dv_break000"}, {3, 0, 2, 120, "dv_dko000"},
        {4, 0, 2, 120, "dv_timeup000"}, {8, 0, 1, 180, "SUCCESS_000"}, {9, 0, 1, 180, "FAILED_000"},
        {6, 0, 2, 120, "000"},          // unknown kind: nameless patterns, timed as a KO
        {0, 1, 0, 120, nullptr},        // not announced: no tracks, still 120 frames
    };
    for (const auto& c : cases) {
        Round r;
        CBtlAnnounce_Ko& ko = GetBtlAnnounceKo();
        // A lesson's 180 left by an earlier start does not decide a silent finish.
        ko.finishFrame = ko.stopFrame = 180;
        ko.finishKind = c.kind;
        ko.noCall = c.noCall;
        ko.StartFinishAnnouncement();
        EXPECT_EQ(ko.animes.animes.size(), c.tracks) << c.kind;
        if (c.first) EXPECT_EQ(Patterns(ko.animes, "KO_CALL").front(), c.first) << c.kind;
        EXPECT_EQ(FirstSe(ko.animes, "KO_CALL"), -1);  // the caller plays the finish voice
        r.Step(c.frames);
        EXPECT_EQ(ko.finished, 0) << c.kind;
        r.Step();
        EXPECT_EQ(ko.finished, 1) << c.kind;
        EXPECT_EQ(ko.active, 0) << c.kind;
    }
}

TEST(Announcers, WinnerCalls)
{
    Round r;
    CBtlAnnounce_Winner& w = GetBtlAnnounceWinner();
    w.winnerKind = 1;
    w.winnerSide = 0;
    w.perfect = 1;
    w.nameCall = 5;
    w.StartWinnerAnnouncement();
    EXPECT_EQ(Patterns(w.animes, "KOWINNER_CALL").front(), "perfect_1p_000");
    EXPECT_EQ(FirstSe(w.animes, "KOWINNERCHARA_CALL"), 105);
    EXPECT_EQ(Patterns(w.animes, "KOWINNERCHARA_CALL").front(), "rc_cname_1p_000");
    EXPECT_EQ(w.finishFrame, 120);
    const std::vector<std::string> line = Patterns(w.animes, "BACK_LINE");
    ASSERT_EQ(line.size(), 9u);
    EXPECT_EQ(line[3], "B_line100");
    EXPECT_EQ(line[4], "B_line100");
    const auto& tags = Track(w.animes, "BACK_LINE")->tags;
    EXPECT_FLOAT_EQ(tags[3]->GetDuration(), 1.6666667f);
    EXPECT_FLOAT_EQ(tags[4]->GetDuration(), 1.0f / 60.0f);

    w.Init();
    w.winnerKind = 4;
    w.perfect = 0;
    w.StartWinnerAnnouncement();
    EXPECT_EQ(FirstSe(w.animes, "KOWINNER_CALL"), 94);
    EXPECT_EQ(Patterns(w.animes, "KOWINNER_CALL").front(), "draw_000");
    EXPECT_EQ(Track(w.animes, "KOWINNERCHARA_CALL"), nullptr);

    w.Init();
    w.winnerKind = 1;
    w.winnerSide = 1;
    w.StartWinnerAnnouncement();
    EXPECT_EQ(Patterns(w.animes, "KOWINNER_CALL").front(), "winner_2p_000");

    w.Init();
    w.winnerKind = 0;
    w.StartWinnerAnnouncement();
    EXPECT_TRUE(w.animes.animes.empty());
    r.Step();
    EXPECT_EQ(w.finished, 1);
}

// A state saved in the middle of the calls and loaded later replays the same frames and flags.
TEST(Announcers, SaveAndLoadMidCall)
{
    Round r;
    CBtlAnnounce& a = GetBtlAnnounce();
    a.round.roundKind = 2;
    a.round.Start();
    r.Step(70);
    auto save = [&] {
        bytes::ByteWriter out;
        const size_t n = a.SaveState(out);
        EXPECT_EQ(n, out.size());
        EXPECT_GT(GetBtlAnnounceKo().SaveState(out), 32u);
        return out.take();
    };
    const std::vector<uint8_t> image = save();
    const int32_t intro = r.intro;
    r.Step(30);  // the FIGHT call starts meanwhile
    const std::vector<uint8_t> later = save();
    const int32_t introLater = r.intro;

    bytes::ByteReader in(image);
    EXPECT_EQ(a.LoadState(in) + GetBtlAnnounceKo().LoadState(in), image.size());
    EXPECT_EQ(a.round.counter, 70);
    EXPECT_EQ(a.fight.active, 0);
    r.intro = intro;
    r.Step(30);
    EXPECT_EQ(save(), later);
    EXPECT_EQ(r.intro, introLater);

    // A cut block is refused and changes nothing.
    bytes::ByteReader cut(std::span<const uint8_t>(image.data(), 40));
    EXPECT_EQ(a.LoadState(cut), 0u);
    EXPECT_EQ(save(), later);
}

}  // namespace

#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/sample_pat.h"
#include "tools/sampledata.h"

namespace {

// The sample data holds every frame the calls name: round call with opening, FIGHT, all finish
// kinds, winners, draw, lesson results and the sample character's name plate.
TEST(Announcers, SampleDataHoldsEveryCallPattern)
{
    TempDataFolder data;
    CSampleDataBuilder builder(data.path().string());
    AddPatSampleData(builder);
    std::string problem;
    ASSERT_TRUE(builder.Finish(&problem)) << problem;
    CBtlAnnounce& a = GetBtlAnnounce();
    a.LoadRoundData();
    ASSERT_EQ(a.LoadChara(1, "sample"), 1);
    EXPECT_EQ(a.LoadChara(2, "sample"), 0);
    std::vector<std::string> missing;
    auto check = [&missing](CPaniData_AnimeManager& m) {
        for (const auto& anime : m.animes)
            for (const auto& t : anime->tags)
                if (t->type == CPaniData_AniFrameTag::kFrame && anime->data->FindPattern(t->GetPatternName()) < 0)
                    missing.push_back(t->GetPatternName());
    };
    Round r;
    for (int32_t kind : {0, 1, 2, 3, 4, 5, -1}) {
        a.round.roundKind = kind;
        a.round.Start();
        check(a.round.animes);
    }
    a.fight.Start();
    check(a.fight.animes);
    CBtlAnnounce_Ko& ko = GetBtlAnnounceKo();
    for (int32_t kind : {0, 1, 2, 4, 8, 9}) {
        ko.finishKind = kind;
        ko.StartFinishAnnouncement();
        check(ko.animes);
    }
    CBtlAnnounce_Winner& w = GetBtlAnnounceWinner();
    for (int32_t kind : {1, 4})
        for (int32_t side : {0, 1})
            for (int32_t perfect : {0, 1}) {
                w.winnerKind = kind, w.winnerSide = side, w.perfect = perfect;
                w.StartWinnerAnnouncement();
                if (kind == 1 && side == 0) continue;  // only side 1's plate is loaded here
                check(w.animes);
            }
    EXPECT_TRUE(missing.empty()) << missing.size() << " missing, first " << missing.front();
    a.ReleaseAll();
}

}  // namespace
