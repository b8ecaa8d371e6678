// A replay from the first frame to its playback, the way a player goes: a versus match (two
// players, or one against the computer) played with scripted pads, its replay saved from the end
// menu into the replay collection of the save folder, the replay viewer reached from the main
// menu, the replay chosen and watched in the battle (paused, stepped back and forward, slow and
// fast), and the way back to the viewer. Every fight frame of the playback shows the recorded
// match's inputs, places and health, and the checksum of its whole battle image, also while the
// playback runs fast.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <tuple>
#include <vector>
#include <utility>

#include "code/btlfunc/effects/btlafterimage.h"
#include "code/btlfunc/input/btlinputdist.h"
#include "code/btlfunc/replay/btlreplaylink.h"
#include "code/btlfunc/replay/btlreplayseek.h"
#include "code/btlfunc/world/btlframe.h"
#include "code/main/match_scenario_fixture.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/replay/replaycontrol.h"
#include "code/replay/replayfile.h"
#include "code/replay/replayname.h"
#include "code/savedata/replaysavedata.h"
#include "code/scene_sub/savemessagedlg.h"
#include "code/scene/battle/battlesystemframe.h"
#include "code/scene/battle/pausemenu.h"
#include "code/scene/replayviewer/replayrecord_fixture.h"
#include "code/scene/replayviewer/replayviewer.h"
#include "network/match/onlineflags.h"
#include "platform/cloud/saveio.h"
#include "host/file.h"
#include "tools/sample_replayview.h"
#include "tools/sample_replayviewer.h"

namespace {

class ReplayScenario : public MatchScenario {
protected:
    void AddScenarioSampleData(CSampleDataBuilder& data) override
    {
        MatchScenario::AddScenarioSampleData(data);
        AddReplayViewerSampleData(data);
    }
    void SetUp() override
    {
        MatchScenario::SetUp();
        GetReplayViewerGlobals() = ReplayViewerGlobals{};
        BattleReplayControl().Init();
    }
    void TearDown() override
    {
        ReleaseReplayViewerList();
        GetReplayViewerGlobals() = ReplayViewerGlobals{};
        GetReplaySeekControl().Reset();
        BattleReplayControl().Init();
        GetOnlineReturnFlags().pendingView = -1;
        MatchScenario::TearDown();
    }

    // The whole battle's image section by section, as a playback must reproduce it: the battle's
    // own sections, those before the form word (the records kept beside the battle follow it: the
    // replay, recorded in one pass and played in the other, the sound fades and the sides' player
    // records). Left out: the handles of the loaded pattern data (a playback
    // loads the same files under new handles); the side this machine's player sits on and the
    // pads' own bytes of this frame in the input distribution, both the viewer's during a playback
    // (the inputs the pads gave the fighters are in the image); the battle mode, which tells a
    // match against the computer from one of two players and which a playback sets to the latter;
    // the cockpit's drawing state, whose animation clocks follow the drawn frames; the range and
    // colour of an after-image trail that is off, which the fighter's record keeps from the last
    // trail of an earlier match until the next trail sets both.
    static int64_t ImageChecksum()
    {
        static std::vector<uint8_t> buffer(kSnapshotBlockSize);
        CBattleWorld& w = Battle();
        std::vector<std::pair<CHARA_DATA*, std::pair<const CJudraData*, const CJudraData*>>> handles;
        const auto hide = [&](CHARA_DATA& o) {
            handles.push_back({&o, {o.patternTable, o.player.data}});
            o.patternTable = nullptr;
            o.player.data = nullptr;
        };
        std::vector<std::tuple<AFTERIMAGE_RECORDER*, int16_t, int32_t>> trails;
        for (int slot = 0; slot < kFighterSlots; ++slot) {
            AFTERIMAGE_RECORDER& trail = w.Player(slot).afterImage;
            if (trail.mode != -1) continue;
            trails.emplace_back(&trail, trail.range, trail.colour);
            trail.range = 0;
            trail.colour = -1;
        }
        for (int slot = 0; slot < kFighterSlots; ++slot) hide(w.Player(slot));
        hide(w.CommonEffectPlayer());
        for (int i = 0; i < kEffectPoolSize; ++i) {
            if (w.Effect(i).inUse) hide(w.Effect(i));
        }
        const int32_t localSide = std::exchange(w.status.localSide, 0);
        const int32_t battleMode = std::exchange(w.status.battleMode, 1);
        const size_t inputs = CBattleWorld::ImageSectionIndex("input distribution");
        const size_t cockpit = CBattleWorld::ImageSectionIndex("battle HUD");
        constexpr size_t kDeviceBytes = 2 * kSideInputSlots * 13 + 4 + 4 * 4 + 2 * 4 + 2 * 2;
        uint64_t h = 1469598103934665603ull;  // FNV-1a
        for (size_t k = 0; k < CBattleWorld::ImageSectionIndex("image form"); ++k) {
            if (k == cockpit) continue;
            bytes::SpanWriter out(buffer);
            EXPECT_TRUE(w.SaveImageSection(k, out));
            const size_t skip = k == inputs ? std::min(kDeviceBytes, out.position()) : 0;
            for (size_t i = skip; i < out.position(); ++i) h = (h ^ buffer[i]) * 1099511628211ull;
        }
        w.status.localSide = localSide;
        w.status.battleMode = battleMode;
        for (const auto& [o, h] : handles) {
            o->patternTable = h.first;
            o->player.data = h.second;
        }
        for (const auto& [trail, range, colour] : trails) {
            trail->range = range;
            trail->colour = colour;
        }
        return int64_t(h);
    }
    // One pass over a match: what each frame the fight advanced shows, by round and fight frame
    // counted from the match's first frame: both fighters' input words, places and health, and
    // the checksum of the battle's image. Each round starts its fight-frame counter again: where
    // the counter falls (or on the first frame) the pass notes the value it starts from.
    struct MatchPass {
        bool started = false;
        uint32_t firstFrame = 0;
        uint32_t lastFight = 0;
        std::vector<uint32_t> countersAtStart;
        std::map<std::pair<int32_t, uint32_t>, std::array<int64_t, 9>> frames;

        void Keep()
        {
            CBattleWorld& w = Battle();
            if (GetSceneState().sceneId != kSceneBattle) return;
            if (!BattleReplayControl().IsFightRunning() || w.status.frameAdvanced == 0) return;
            if (!started) {
                firstFrame = w.status.fightFrames;
                started = true;
            }
            if (countersAtStart.empty() || w.status.fightFrames < lastFight) countersAtStart.push_back(w.status.fightFrames);
            lastFight = w.status.fightFrames;
            std::array<int64_t, 9> shown{};
            for (int side = 0; side < 2; ++side) {
                const PLAYER_DATA& p = w.Player(side);
                shown[size_t(4 * side)] = p.input.current;
                shown[size_t(4 * side + 1)] = p.posX;
                shown[size_t(4 * side + 2)] = p.posY;
                shown[size_t(4 * side + 3)] = p.health;
            }
            shown[8] = ImageChecksum();
            frames.insert_or_assign({w.roundWins.roundIndex, w.status.fightFrames - firstFrame}, shown);
        }
    };
    // The collection's flow: questions answered yes, notices closed, until it ends.
    void AnswerCollectionFlow()
    {
        CSaveDataReplay& collection = GetSaveDataReplay();
        for (int i = 0; i < 2000 && collection.State() == 1; ++i) {
            CSceneMessageDlg& w = SceneDialogOf(collection.Window());
            if (w.state == 2 && w.choices.Count() > 0) {
                if (w.choices.Count() > 1) Press(host::kPadUp);
                Press(host::kPadA);
            } else {
                Step();
            }
        }
        ASSERT_NE(collection.State(), 1);
    }
    void PickVersusTwoPlayers();
    // The match with scripted pads, its replay saved from the end menu, the viewer from the main
    // menu, the playback with its controls compared with the match, and the way back.
    void PlaySaveAndWatch();
    bool Browsing() const
    {
        const ReplayViewerGlobals& g = GetReplayViewerGlobals();
        return GetSceneState().sceneId == kSceneReplayViewerId && g.list != nullptr && g.list->state == 3;
    }
};

// Both sides' pads pick the sample fighter, pad 0 the stage.
void ReplayScenario::PickVersusTwoPlayers()
{
    EnterVersusSelect();
    for (int pad = 0; pad < 2; ++pad) {
        PressOn(pad, host::kPadA);
        for (int i = 0; i < 10; ++i) Step();
        PressOn(pad, host::kPadA);
        TakeControlType(pad, pad);
        for (int i = 0; i < 10; ++i) Step();
    }
    ASSERT_TRUE(RunUntil([] { return GetBgSelect().state == 3; }, 200));
    for (int tries = 0; tries < 10 && GetSceneState().sceneId == kSceneCharaSelectId; ++tries) {
        PressOn(tries % 2, host::kPadA);
        for (int i = 0; i < 30 && GetSceneState().sceneId == kSceneCharaSelectId; ++i) Step();
    }
    ASSERT_EQ(GetSceneState().sceneId, kSceneVersusLoad);
}

void ReplayScenario::PlaySaveAndWatch()
{
    ASSERT_TRUE(RunUntilLoaded([] { return GetSceneState().sceneId == kSceneBattle; }));
    // From the first round's opening on.
    ASSERT_TRUE(RunUntil([] { return GetBattleIntro().state >= 2; }, 3000));

    static constexpr uint16_t kPattern[] = {host::kPadRight, host::kPadRight, host::kPadA, host::kPadLeft,
                                            host::kPadX,     host::kPadUp,    0,           host::kPadB};
    // The match: pad 0 walks, jumps and attacks in a fixed pattern until the match is decided,
    // pressing on through the rounds' openings and the frames between rounds.
    MatchPass recorded;
    for (int i = 0; i < 40000 && GetSceneState().sceneId == kSceneBattle; ++i) {
        Step({kPattern[(i / 9 + 2) % 8], kPattern[(i / 7 + 3) % 8]});
        recorded.Keep();
    }
    ASSERT_EQ(GetSceneState().sceneId, kSceneWinDemo);
    ASSERT_GT(recorded.frames.size(), 1000u);
    const CReplayFile& replay = BattleReplayControl().replay;

    ASSERT_EQ(replay.BlockCount(), recorded.frames.rbegin()->first.first + 1) << "a block per round";
    ASSERT_GE(replay.BlockCount(), 2);
    // Every round's first fight frame is the first its counters count: the round start cleared them.
    EXPECT_EQ(recorded.countersAtStart, std::vector<uint32_t>(size_t(replay.BlockCount()), 1u));
    const int32_t matchStage = GetBattleStageIndex();
    EXPECT_EQ(replay.header.stage, matchStage) << "the header keeps the match's set-up";
    EXPECT_EQ(replay.header.sides[1].chara, GetPlayerSelect(1).chara);
    EXPECT_GT(replay.Blocks()[0].streams[0].elements.size(), 100u) << "the pad's changes are recorded";

    // The end menu: start saves the replay. The collection does not exist yet: it is created.
    ASSERT_TRUE(RunUntil(
        [] {
            const CVsEndMenu* menu = GetAfterBattleEndMenu().Menu();
            return menu != nullptr && menu->windows[0].state == 3 && menu->windows[0].frame > 30;
        },
        4000));
    Press(host::kPadStart);
    ASSERT_TRUE(RunUntil([] { return GetSaveDataReplay().State() == 1; }, 100)) << "start saves the replay";
    AnswerCollectionFlow();
    EXPECT_EQ(GetSaveDataReplay().State(), 0);
    {
        std::vector<uint8_t> image;
        ReadSaveFile(GetSaveDataReplay().FilePath().c_str(), image, kReplayCollectionSize);
        ASSERT_EQ(image.size(), kReplayCollectionSize) << "REP-DATA written";
        EXPECT_NE(image[kReplayInfoYearOffset] | image[kReplayInfoYearOffset + 1], 0) << "slot 0 holds the replay";
    }
    {
        // The same save writes the replay as a file of its own, named by the template from the
        // sides' characters and the time of the saving, which its header carries.
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(host::GetDataFolder() + "/Replay"))
            files.push_back(entry.path().filename().string());
        ASSERT_EQ(files.size(), 1u);
        const std::string side1 = GetCharaShortName(uint32_t(GetPlayerSelect(0).chara));
        const std::string side2 = GetCharaShortName(uint32_t(GetPlayerSelect(1).chara));
        EXPECT_EQ(files[0].rfind(side1 + "x" + side2 + "_", 0), 0u) << files[0];
        EXPECT_EQ(files[0].substr(files[0].size() - 4), ".rep");
        const std::string path = std::string(kReplayFolder) + "/" + files[0];
        EXPECT_EQ(CReplayFile::CheckFile(path), 1);
        EXPECT_EQ(BattleReplayControl().replay.header.date[0], host::GetLocalTime().year);
    }

    // The end menu again: "main menu", and yes to the question. The versus pair's lines, which
    // have no timer, end on the title: neither side is in play any more.
    ASSERT_EQ(GetAppCredit().Side(0).state, CREDIT_SIDE_RECORD::kCustomTextState);
    ASSERT_NO_FATAL_FAILURE(LeaveEndMenuForTheMainMenu());
    EXPECT_FALSE(GetAppCredit().IsAnySideActive());
    // The won match paid points, so the main menu first shows the points notice: a press closes it
    // and the menu saves the changed data before it offers its items.
    ASSERT_TRUE(RunUntilLoaded([] { return CMainMenuCS::Instance().state == 3 || CMainMenuCS::Instance().state == 7; }));
    for (int i = 0; i < 20 && CMainMenuCS::Instance().state == 7; ++i) {
        PressOn(0, host::kPadA);
        for (int frame = 0; frame < 10; ++frame) Step();
    }
    ASSERT_TRUE(RunUntilLoaded([] { return CMainMenuCS::Instance().state == 3; }));

    // The main menu: versus, "Replays"; the viewer reads the collection and lists the replay.
    ASSERT_NO_FATAL_FAILURE(EnterReplayViewerFromMainMenu());
    AnswerCollectionFlow();
    ASSERT_TRUE(RunUntilLoaded([&] { return Browsing(); }));
    ReplayViewerGlobals& g = GetReplayViewerGlobals();
    ASSERT_EQ(g.filtered.size(), 1u);

    // Confirm, the information, confirm: the versus screen, then the battle plays the replay.
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([&] { return g.list != nullptr && g.list->infoDialog.state == 2; }, 60));
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneVersusLoad; }, 200));
    ASSERT_TRUE(BattleReplayControl().IsPlaying());
    // Both sides show their line, which a played-back match leaves empty.
    for (int32_t side : {0, 1}) {
        EXPECT_EQ(GetAppCredit().Side(side).state, CREDIT_SIDE_RECORD::kCustomTextState) << side;
        EXPECT_EQ(GetAppCredit().Side(side).text, "") << side;
    }
    ASSERT_TRUE(RunUntilLoaded([] { return GetSceneState().sceneId == kSceneBattle; }));
    EXPECT_EQ(GetBattleStageIndex(), matchStage) << "the replay's stage";
    MatchPass played;
    // At frame 700 of the first round: decide pauses, left steps back to the mark at 600, right
    // steps one frame on, decide plays on. The frames played again equal the first pass.
    CReplaySeekControl& seek = GetReplaySeekControl();
    ASSERT_TRUE(RunUntil([&] {
        played.Keep();
        return seek.frameCounter >= 700;
    }, 3000));
    ASSERT_EQ(seek.frameCounter, 700);
    Press(host::kPadA);
    EXPECT_TRUE(seek.Paused());
    const int32_t pausedAt = seek.frameCounter;
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_EQ(seek.frameCounter, pausedAt) << "a pause holds the battle";
    Press(host::kPadLeft);
    Step();
    EXPECT_EQ(seek.frameCounter, 600) << "left steps back to the mark";
    Press(host::kPadRight);
    Step();
    EXPECT_EQ(seek.frameCounter, 601) << "right steps one frame";
    Press(host::kPadA);
    EXPECT_FALSE(seek.Paused());
    for (int i = 0; i < 5; ++i) Step();

    // L1: slow motion, a battle frame every second frame; R1: fast forward, four battle frames
    // for every frame shown.
    Press(host::kPadLeftShoulder);
    ASSERT_TRUE(seek.slowMotion);
    int32_t before = seek.frameCounter;
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_EQ(seek.frameCounter - before, 10);
    Step();  // R1 lands on the frame slow motion holds: the next battle frame takes it
    Press(host::kPadRightShoulder);
    EXPECT_FALSE(seek.slowMotion) << "slow and fast are never on together";
    ASSERT_TRUE(seek.fastForward);
    Step();
    before = seek.frameCounter;
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_EQ(seek.frameCounter - before, 80);
    Press(host::kPadRightShoulder);
    EXPECT_FALSE(seek.fastForward);
    for (int i = 0; i < 40000 && GetSceneState().sceneId == kSceneBattle; ++i) {
        Step();
        played.Keep();
    }
    ASSERT_NE(GetSceneState().sceneId, kSceneBattle) << "the replay ends with its last round";

    // Every fight frame both passes ran shows the same inputs, places, health and battle image.
    int compared = 0;
    for (const auto& [key, shown] : played.frames) {
        const auto it = recorded.frames.find(key);
        if (it == recorded.frames.end()) continue;
        ++compared;
        ASSERT_EQ(it->second, shown) << "round " << key.first << " fight frame " << key.second;
    }
    EXPECT_GT(compared, 1000);
    EXPECT_EQ(played.frames.rbegin()->first.first, recorded.frames.rbegin()->first.first) << "as many rounds";
    // The playback's round starts clear the counters too (a seek back to a mark is no round start).
    EXPECT_EQ(std::count(played.countersAtStart.begin(), played.countersAtStart.end(), 1u),
              std::ptrdiff_t(recorded.countersAtStart.size()));

    // The replay over: back through the title to the viewer, at the same place.
    ASSERT_TRUE(RunUntilLoaded([] { return GetSceneState().sceneId == kSceneReplayViewerId; }));
    EXPECT_FALSE(BattleReplayControl().IsPlaying()) << "the control rests in recording again";
    EXPECT_TRUE(BattleReplayControl().IsRecording());
    ASSERT_TRUE(RunUntilLoaded([] { return GetSaveDataReplay().State() == 1; }));
    AnswerCollectionFlow();
    ASSERT_TRUE(RunUntilLoaded([&] { return Browsing(); }));
    EXPECT_EQ(g.filtered.size(), 1u);
    EXPECT_EQ(g.selection, 0);
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([&] { return g.list != nullptr && g.list->dialog.state == 2; }, 60));
    Press(host::kPadUp);
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneTitle; }, 200));
}

TEST_F(ReplayScenario, AMatchOfTwoPlayersSavedFromTheEndMenuPlaysAgainFromTheViewerFrameForFrame)
{
    PickVersusTwoPlayers();
    PlaySaveAndWatch();
}

TEST_F(ReplayScenario, AMatchAgainstTheComputerPlaysAgainFrameForFrame)
{
    PickVersusTheComputer();
    PlaySaveAndWatch();
}

// A replay chosen in the viewer, paused from the battle: Start on a pad that plays no side pauses
// the playback (the sides' pads are the replay's), the replay menu holds the battle, and its
// "Replay menu" row, once the question is accepted, goes back through the title to the viewer.
class ReplayPauseScenario : public ReplayScenario {
protected:
    void AddScenarioSampleData(CSampleDataBuilder& data) override
    {
        ReplayScenario::AddScenarioSampleData(data);
        AddPauseMenuSampleData(data);
    }
    // The collection as the end menu's replay saving leaves it: one versus replay of the sample
    // fighter against itself in which both sides stand for a minute.
    static void WriteStandingReplay()
    {
        CReplayFile replay;
        replay.header.sides[0].chara = 0;
        replay.header.sides[1].chara = 0;
        replay.header.stage = 0;
        replay.header.music = 1;
        for (int i = 0; i < 3600; ++i) {
            replay.RecordInput(0, 0);
            replay.RecordInput(1, 0);
        }
        std::vector<uint8_t> image(kReplayCollectionSize, 0);
        const std::vector<uint8_t> record = HandReplayRecord{.day = 1, .chara1 = 0, .chara2 = 0, .data = replay.SerializeToBytes()}.Bytes();
        std::copy(record.begin(), record.end(), image.begin());
        WriteSaveFile(image.size(), GetSaveDataReplay().FilePath().c_str(), image.data());
    }
};

TEST_F(ReplayPauseScenario, StartOnAnyPadPausesThePlaybackAndTheReplayMenuLeavesForTheViewer)
{
    WriteStandingReplay();
    EnterMainMenuFromBoot();
    ASSERT_NO_FATAL_FAILURE(EnterReplayViewerFromMainMenu());
    AnswerCollectionFlow();
    ASSERT_TRUE(RunUntilLoaded([&] { return Browsing(); }));
    ReplayViewerGlobals& g = GetReplayViewerGlobals();
    ASSERT_EQ(g.filtered.size(), 1u);
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([&] { return g.list != nullptr && g.list->infoDialog.state == 2; }, 60));
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneVersusLoad; }, 200));
    ASSERT_TRUE(BattleReplayControl().IsPlaying());
    ASSERT_TRUE(RunUntilLoaded([] { return GetSceneState().sceneId == kSceneBattle; }));

    // Start on the third pad once the fight runs.
    for (int i = 0; i < 3000 && !IsPauseMenuOpen() && GetSceneState().sceneId == kSceneBattle; ++i) {
        if (IsFightInProgress() && IsPauseAllowedNow() != 0) Press(host::kPadStart, 2);
        else Step();
    }
    ASSERT_TRUE(RunUntil([] { return IsPauseMenuOpen() && GetBattlePauseMenu()->state == CBtlPauseMenu::kOpen; }, 200))
        << "scene " << GetSceneState().sceneId << " flow " << Battle().roundFlow.state << " fight " << IsFightInProgress()
        << " open " << IsPauseMenuOpen() << " state " << (IsPauseMenuOpen() ? GetBattlePauseMenu()->state : -1);
    CBtlPauseMenu& pause = *GetBattlePauseMenu();
    EXPECT_EQ(pause.mode, 2) << "the replay menu";
    const uint32_t frame = Battle().status.fightFrames;
    for (int f = 0; f < 60; ++f) Step();
    EXPECT_EQ(Battle().status.fightFrames, frame) << "the playback holds while paused";

    // Down to "Replay menu"; the question starts on "cancel", up takes it to "accept".
    for (int i = 0; i < 12 && pause.rows.At(pause.cursor)->id != kPauseRepMenu; ++i) Press(host::kPadDown);
    ASSERT_EQ(pause.rows.At(pause.cursor)->id, kPauseRepMenu);
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([&pause] { return pause.confirmation && pause.confirmation->state == 2; }, 60));
    Press(host::kPadUp);
    Press(host::kPadA);
    ASSERT_TRUE(RunUntilLoaded([] { return GetSceneState().sceneId == kSceneReplayViewerId; }));
    // The playback left early ends as one played through: the next battle records.
    EXPECT_FALSE(BattleReplayControl().IsPlaying());
    EXPECT_TRUE(BattleReplayControl().IsRecording()) << "the control rests in recording again";
    ASSERT_TRUE(RunUntilLoaded([] { return GetSaveDataReplay().State() == 1; }));
    AnswerCollectionFlow();
    ASSERT_TRUE(RunUntilLoaded([&] { return Browsing(); }));
    EXPECT_EQ(g.selection, 0);
}

}  // namespace
