#include "code/scene/onlinemenu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <array>
#include <map>
#include <memory>
#include <utility>

#include "code/btlbg/stagelist.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/info/playerselect.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/scene/charaselect/charaselect.h"
#include "code/scene/frontend.h"
#include "code/scene/onlinematchsetup.h"
#include "code/scene_sub/onlineconnectflow.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/sceneproc/battleonline.h"
#include "code/padinput/padinput.h"
#include "code/padinput/padstate.h"
#include "code/playerresult/playerunlocks.h"
#include "code/sceneproc/sceneproc.h"
#include "network/match/matchsession.h"
#include "network/room/sessionclientcontext.h"
#include "network/transport/netframe.h"
#include "network/rollback/rollbackglue.h"
#include "platform/sessions/gamesession.h"
#include "platform/storefront/networkhub.h"
#include "platform/storefront/steamsession.h"

namespace {

ONLINE_TEST_MATCH g_test;

// Frames the test match may spend on each way to the battle before it gives up.
constexpr int32_t kSessionFrames = 1800;
constexpr int32_t kMatchFrames = 3600;
constexpr int32_t kBattleFrames = 9000;
constexpr int32_t kCloseFrames = 1200;

void Log(const std::string& line)
{
    if (g_test.folder.empty()) return;
    // One stream for the whole test match: a line is logged for every confirmed battle frame.
    static std::ofstream out;
    static std::string openPath;
    const std::string path = g_test.folder + "/rankmatch.log";
    if (path != openPath) {
        out.close();
        out.clear();
        out.open(path, std::ios::app);
        openPath = path;
    }
    out << line << '\n';
    out.flush();
}

void SetState(int32_t state)
{
    g_test.state = state;
    g_test.frames = 0;
}

void Fail(const std::string& why)
{
    Log("failed " + why);
    SetState(8);
}

// Each rollback save is followed by the shared image of the same frame: the battle's state image
// without what belongs to this peer alone (the match layer's seeds and profiles, the HUD that
// shows the local player's side) and with the local-side word written as side 0, so that the two
// peers' images of a frame agree when their battles do. The session names a saved frame by the checksum of its rollback image, so the shared
// image is kept under that checksum: its own checksum always, the image itself for the latest saves.
ROLLBACK_BATTLE_HOOKS g_battleHooks;
std::map<int32_t, int32_t> g_sharedChecksums;
constexpr size_t kKeptImages = 64;
std::array<std::pair<int32_t, std::vector<uint8_t>>, kKeptImages> g_sharedImages;
size_t g_nextKept = 0;
std::vector<uint8_t> g_sharedScratch;

size_t SaveAndKeepSharedImage(std::span<uint8_t> out, CRollbackChecksum& sum)
{
    const size_t written = g_battleHooks.saveSnapshot ? g_battleHooks.saveSnapshot(out, sum) : 0;
    if (written == 0) return written;
    g_sharedScratch.resize(kRollbackSnapshotBytes);
    CBattleWorld& battle = Battle();
    int32_t& localSide = battle.status.localSide;
    const int32_t kept = localSide;
    localSide = 0;
    bytes::SpanWriter writer(g_sharedScratch);
    const size_t hud = CBattleWorld::ImageSectionIndex("battle HUD");
    for (size_t section = 0; section < CBattleWorld::ImageSectionCount(); ++section) {
        if (section != hud) battle.SaveImageSection(section, writer);
    }
    localSide = kept;
    const std::span<const uint8_t> image(g_sharedScratch.data(), writer.ok() ? writer.position() : 0);
    // The session's checksum of the saved frame: the glue finishes the same sum.
    const int32_t key = CRollbackChecksum(sum).Finish(out.data() + written);
    g_sharedChecksums[key] = RollbackChecksum(image);
    // The ring's buffers are reused: after the first round of saves nothing is allocated.
    auto& slot = g_sharedImages[g_nextKept];
    slot.first = key;
    slot.second.assign(image.begin(), image.end());
    g_nextKept = (g_nextKept + 1) % kKeptImages;
    return written;
}

void KeepFinalImageCandidates()
{
    g_battleHooks = GetRollbackBattleHooks();
    ROLLBACK_BATTLE_HOOKS hooks = g_battleHooks;
    hooks.saveSnapshot = &SaveAndKeepSharedImage;
    SetRollbackBattleHooks(hooks);
    g_sharedChecksums.clear();
    g_sharedImages = {};
    g_test.finalImage.clear();
}

void RestoreBattleHooks()
{
    if (g_battleHooks.saveSnapshot) SetRollbackBattleHooks(g_battleHooks);
    g_battleHooks = ROLLBACK_BATTLE_HOOKS{};
    g_sharedChecksums.clear();
    g_sharedImages = {};
    g_sharedScratch = {};
}

int32_t FirstLivingCharacter()
{
    const CBtlCharaTable& table = GetBtlCharaTable();
    for (uint32_t i = 0; i < table.GetEntryCount(); ++i) {
        if (table.GetLiving(i) != nullptr) return int32_t(i);
    }
    return 0;
}

// The decided rank match into the battle set-up, as the rank-match menu leaves it for the versus
// screen: both sides on the same character and stage, the local side from the match session, the
// battle's generator from the match seed so both peers draw the same numbers.
void EnterVersusForTheMatch()
{
    MatchStream& stream = GetMatchSession().stream;
    const int32_t local = stream.localSide;
    PrepareOnlineBattleSides(0);
    // Both sides fight the first living character (colours 0 and 1) on the first versus stage to
    // that character's stage music.
    const int32_t chara = FirstLivingCharacter();
    ApplyRankMatchSetup({{{chara, 0, 0}, {chara, 1, 0}, {FirstVersusStage(), GetCharaStageBgm(chara), 0}, {0, 0, 0}}});
    KeepFinalImageCandidates();
    // The menu's match goes straight to loading: the now-loading animation, no presentation.
    GetVsScreenEntryWords() = VsScreenEntryWords{1, 0};
    ChangeScene(kSceneVersusLoad);
    Log("side " + std::to_string(local) + " seed " + std::to_string(stream.matchSeed));
}

// The rank-match menu's session: the creator makes its own game session through the session
// sequence; the second copy joins the session named on its command line directly.
void StartSessionRequest()
{
    const uint64_t lobby = GetLobbyJoinRequest() ? PendingLobbyId() : 0;
    g_test.creator = lobby == 0;
    GetMatchSession().onlineMode = 1;
    CSessionSequence& sequence = SessionClient().sequence;
    if (g_test.creator) {
        sequence.StartCreate();
    } else {
        // The joined lobby is this menu's from now on: the pending join is taken.
        DropLobbyJoinRequest();
        GetNetwork().Session().SetTargetSessionId(std::to_string(lobby).c_str());
        sequence.StartJoin(2);
    }
    OnlineMenuSessionOpenFlag() = 1;
    SetState(3);
}

void StartRankMatchSession()
{
    MatchSession& s = GetMatchSession();
    s.onlineMode = 1;
    s.matchKind = 1;
    // The creator waits for the joiner's request for as long as the session lasts.
    s.owner = g_test.creator ? 1 : 0;
    s.endlessWait = g_test.creator ? 1 : 0;
    StartMatchWait();
    SetState(4);
}

void StepRankMatchSession()
{
    MatchSession& s = GetMatchSession();
    GetNetwork().RefreshMemberRoundTrips();
    // The menu's answer to the opponent found: accept.
    if (s.state == kMatchSetup && s.subState == 9 && s.confirmationStep == 0 && s.localStatus == 1 && s.decision == 1) s.decision = 2;
    // The joiner searches again until the creator's ping is known.
    if (s.state == kMatchFailed && s.failureKind == kMatchFailNoOpponent && !g_test.creator && !s.stream.IsLinkUp()) {
        StartMatchWait();
    }
    if (s.state == kMatchRunning) {
        Log("match running");
        EnterVersusForTheMatch();
        SetState(5);
        return;
    }
    if (s.state == kMatchError) return Fail("match error " + std::to_string(s.errorCode));
    if (s.state == kMatchFailed && (g_test.creator || s.failureKind != kMatchFailNoOpponent)) {
        return Fail("match failure " + std::to_string(s.failureKind));
    }
    if (g_test.frames > kMatchFrames) Fail("no match");
}

void StartLeaving()
{
    EndOnlineSession();
    g_test.leaving = true;
    g_test.frames = 0;
}

// The battle under the session: the scripted pad, then the log of newly confirmed frames.
void StepTestBattle()
{
    GGPOSession* session = GetRollbackSession();
    if (session == nullptr || GetSceneState().sceneId != kSceneBattle) {
        if (g_test.frames > kBattleFrames) Fail("no battle");
        return;
    }
    const int32_t side = GetMatchStream().localSide;
    int32_t direction = 5;
    uint8_t buttons[4] = {};
    OnlineTestPad(side, g_test.played++, direction, buttons);
    PadBlock& pad = GetSecondaryPadInput().Block(GetPlayerPad(side));
    pad.direction = DirectionWordOf(uint8_t(direction));
    for (int32_t j = 0; j < 4; ++j) pad.buttons[j] = buttons[j];

    const int32_t confirmed = session->LastConfirmedFrame();
    for (; g_test.nextConfirmed <= confirmed && g_test.nextConfirmed <= kTestMatchFrames; ++g_test.nextConfirmed) {
        // A frame confirmed before this process ran it has no save yet.
        int32_t key = 0;
        if (!RollbackSavedChecksum(g_test.nextConfirmed, key)) break;
        const auto saved = g_sharedChecksums.find(key);
        if (saved == g_sharedChecksums.end()) return Fail("no shared image of frame " + std::to_string(g_test.nextConfirmed));
        if (g_test.nextConfirmed == kTestMatchFrames) {
            for (const auto& [imageKey, image] : g_sharedImages) {
                if (imageKey == key && !image.empty()) g_test.finalImage = image;
            }
        }
        char line[48];
        std::snprintf(line, sizeof line, "frame %d %08x", g_test.nextConfirmed, uint32_t(saved->second));
        Log(line);
    }
    if (g_test.nextConfirmed <= kTestMatchFrames) {
        if (g_test.frames > kBattleFrames) Fail("confirmed only " + std::to_string(g_test.nextConfirmed));
        return;
    }
    if (g_test.finalImage.empty()) return Fail("no final image");
    std::ofstream image(g_test.folder + "/final.img", std::ios::binary | std::ios::trunc);
    image.write(reinterpret_cast<const char*>(g_test.finalImage.data()), std::streamsize(g_test.finalImage.size()));
    Log("image " + std::to_string(g_test.finalImage.size()));
    // The rank match's start asked for its achievement (the versus screen's battle-start check).
    Log(std::string("rank match achievement ") + (IsAchievementDone(24) ? "unlocked" : "missing"));
    RestoreBattleHooks();
    StartMatchClosing();
    SetState(6);
}

}  // namespace

ONLINE_TEST_MATCH& GetOnlineTestMatch() { return g_test; }

std::string OnlineTestMatchFolder()
{
    const char* value = std::getenv("ZV_TEST_RANK_MATCH");
    return value != nullptr ? std::string(value) : std::string();
}

int32_t OnlineTestMatchMenuRequest() { return OnlineTestMatchFolder().empty() ? 0 : 3; }

void OnlineTestPad(int32_t side, int32_t frame, int32_t& direction, uint8_t buttons[4])
{
    // A direction that changes every few frames and a button pattern, different on each side, so
    // the peer's input keeps changing and the session's predictions fail.
    const int32_t step = frame / (side == 0 ? 7 : 11);
    direction = 1 + (step * 3 + side) % 9;
    for (int32_t j = 0; j < 4; ++j) buttons[j] = uint8_t(((step + j + side) % 5) == 0 ? 1 : 0);
}

int32_t OnlineMenuSceneFrame()
{
    if (g_test.state == 0) {
        g_test = ONLINE_TEST_MATCH{};
        g_test.folder = OnlineTestMatchFolder();
        if (!GetNetwork().IsStarted()) {
            StartOnlineConnectFlow(200, 1);
            StartOnlineSignIn();
        }
        SetState(1);
    }
    if (g_test.state == 1) {
        if (UpdateOnlineConnectFlow()) return 0;
        if (!GetNetwork().IsStarted()) {
            Fail("sign-in " + std::to_string(GetOnlineConnectFlowOutcome()));
            return 0;
        }
        SetState(2);
        StartSessionRequest();
        return 0;
    }
    if (g_test.state == 3) {
        CSessionSequence& sequence = SessionClient().sequence;
        if (sequence.Update()) {
            if (g_test.frames > kSessionFrames) Fail("session wait");
            return 0;
        }
        if (sequence.state == CSessionSequence::kDone) {
            const char* id = GetNetwork().Session().GetJoinedRoomManager().SessionId();
            Log(std::string(g_test.creator ? "session " : "joined ") + id);
            if (g_test.creator) std::printf("rank match session %s\n", id);
            std::fflush(stdout);
            StartRankMatchSession();
        } else {
            Fail("session step " + std::to_string(sequence.GetFailedStep()) + " code " +
                 std::to_string(sequence.GetFailureCode()));
        }
    }
    return 0;
}

bool StepOnlineTestMatch()
{
    ONLINE_TEST_MATCH& t = g_test;
    if (t.state == 0 || t.state == 7) return false;
    ++t.frames;
    switch (t.state) {
    case 4: StepRankMatchSession(); break;
    case 5: StepTestBattle(); break;
    case 6:
        // After the uploads the copy leaves its game session, as every online screen does on its
        // way out, and quits once nothing of the session is busy any more.
        if (!t.leaving && (IsMatchResultDone() || t.frames > kCloseFrames)) {
            const MatchSession& s = GetMatchSession();
            Log("uploads " + std::to_string(s.requestResults[0]) + " " + std::to_string(s.requestResults[1]) +
                " state " + std::to_string(s.resultState));
            StartLeaving();
        }
        if (t.leaving && (!IsOnlineSessionBusy() || t.frames > kCloseFrames)) {
            const CLeaveGameSessionRequest& leave = SessionClient().leaveGame;
            Log("left " + std::to_string(leave.result) + " joined " +
                std::to_string(GetNetwork().Session().HasJoinedSession() ? 1 : 0));
            Log("done");
            SetState(7);
            return true;
        }
        break;
    case 8:
        RestoreBattleHooks();
        SetState(7);
        return true;
    default: break;
    }
    return false;
}
