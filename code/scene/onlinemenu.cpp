#include "code/scene/onlinemenu.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "code/scene_sub/onlineconnectflow.h"
#include "network/match/matchsession.h"
#include "network/match/sessionsearch.h"
#include "network/room/networkroom.h"
#include "network/room/sessionclientcontext.h"
#include "network/transport/netframe.h"
#include "platform/sessions/gamesession.h"
#include "platform/storefront/networkhub.h"
#include "platform/storefront/steamsession.h"

namespace {

ONLINE_TEST_MATCH g_test;

// Frames the test may spend on the session and on leaving it before it gives up.
constexpr int32_t kSessionFrames = 1800;
constexpr int32_t kCloseFrames = 1200;

void Log(const std::string& line)
{
    if (g_test.folder.empty()) return;
    // One stream for the whole test.
    static std::ofstream out;
    static std::string openPath;
    const std::string path = g_test.folder + "/playermatch.log";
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

// The player-match menus' session: the creator makes its own game session through the session
// sequence; the other copies join the session named on their command line directly.
void StartSessionRequest()
{
    const uint64_t lobby = GetLobbyJoinRequest() ? PendingLobbyId() : 0;
    g_test.creator = lobby == 0;
    GetMatchSession().onlineMode = 2;
    CSessionSequence& sequence = SessionClient().sequence;
    if (g_test.creator) {
        // Two players and one spectator.
        GetCurrentRoomSettings().Reset();
        GetCurrentRoomSettings().SetRoomName("TEST ROOM");
        GetCurrentRoomSettings().rules[1] = 1;
        GetRoomSettingDraft().Reset();
        GetRoomSettingDraft().maxMembers = 3;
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

// The player-match menus' room: the creator opens it as owner, a joiner asks the owner for a row.
void OpenTestRoom()
{
    CNetworkRoom& room = GetNetworkRoom();
    std::lock_guard lock(room.Mutex());
    room.Open(g_test.creator ? CNetworkRoom::kOpenOwner : 0);
    SetState(9);
}

constexpr int32_t kRoomMembers = 3;
constexpr int32_t kRoomFrames = 3600;

void StartLeaving()
{
    EndOnlineSession();
    g_test.leaving = true;
    g_test.frames = 0;
}

// The room's states and members into the log. Once all three members have been in the room for
// a second the copy logs the full room; the owner keeps the room ten seconds longer and leaves,
// and a member leaves once the room is no longer full.
void StepTestRoom()
{
    const CNetworkRoom& room = GetNetworkRoom();
    if (room.State() != g_test.roomState) {
        g_test.roomState = room.State();
        Log("room state " + std::to_string(room.State()) + " error " + std::to_string(room.ErrorCode()));
    }
    int32_t members = 0;
    for (int32_t row = 0; row < kRoomRows; ++row) {
        if (room.Row(row).State() == CRoomMemberConnection::kConnected) ++members;
    }
    if (members != g_test.members) {
        g_test.members = members;
        Log("members " + std::to_string(members) + " local " + std::to_string(room.LocalIndex()) + " owner " +
            std::to_string(room.OwnerIndex()));
    }
    const bool full = g_test.together >= 60;
    if (members == kRoomMembers && ++g_test.together == 60) Log("room full");
    const bool done = g_test.creator ? g_test.together >= 660 : members < kRoomMembers || room.ErrorCode() != 0;
    if (full && done) {
        StartLeaving();
        SetState(6);
        return;
    }
    if (room.ErrorCode() != 0) return Fail("room error " + std::to_string(room.ErrorCode()));
    if (g_test.frames > kRoomFrames) Fail("room not full");
}

}  // namespace

ONLINE_TEST_MATCH& GetOnlineTestMatch() { return g_test; }

std::string OnlineTestMatchFolder()
{
    const char* value = std::getenv("ZV_TEST_PLAYER_MATCH");
    return value != nullptr ? std::string(value) : std::string();
}

int32_t OnlineTestMatchMenuRequest() { return OnlineTestMatchFolder().empty() ? 0 : 3; }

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
            if (g_test.creator) std::printf("player match session %s\n", id);
            std::fflush(stdout);
            OpenTestRoom();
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
    case 9: StepTestRoom(); break;
    case 6:
        // The copy leaves its game session, as every online screen does on its way out, and quits
        // once nothing of the session is busy any more.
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
        SetState(7);
        return true;
    default: break;
    }
    return false;
}
