#include "code/scene/networkmenucs/networkmenuexit.h"

#include <algorithm>
#include <cstdio>

#include "code/btlfunc/world/btlframe.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/info/btlstatus.h"
#include "code/padinput/controllingpad.h"
#include "code/padinput/padstate.h"
#include "code/playerresult/playerresult.h"
#include "code/scene/networkmenucs/inroom/roomsettingchange.h"
#include "code/scene/roombattle/onlinematchsetup.h"
#include "code/sceneproc/modes/gamemode.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/scene/replayviewer/replayrecords.h"
#include "code/scene_sub/bgselect.h"
#include "code/sceneproc/sound/volumes.h"
#include "network/match/matchsession.h"
#include "network/match/onlineflags.h"
#include "network/profile/networkprofile.h"
#include "network/room/networkroom.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"

namespace {

constexpr int32_t kSceneCharaSelect = 24, kOnlineTrainingMode = 3;

CNetworkMenuExitRequest g_request;
OnlineMenuReturnRecord g_return;

void LeaveForTitle()
{
    GetSceneState().titleEntryMode = 1;
    ChangeScene(kSceneTitle);
    GetOnlineReturnFlags().onlineReturn = 0;
}

// What every leave for play does first: the credit overlay's side texts go and the music, voice
// and effect volumes come back from the player's settings (the menus may have faded them).
void CommonLeaveSteps()
{
    GetSceneRequestWords().bgmDeferred = 0;
    ClearCreditSideTexts();
    ReapplyAllVolumes();
}

// The online menu is entered again afterwards through the return record.
void ArmOnlineMenuReturn()
{
    OnlineMenuReturnRecord& back = g_return;
    back = OnlineMenuReturnRecord{};
    back.active = 1;
    back.flag = g_request.flag;
    back.word = 1;
}

// Character select in free mode, with the way back armed.
void LeaveForFreeCharacterSelect()
{
    CommonLeaveSteps();
    constexpr int32_t kFreePlay = 8;
    StartGameMode(0, 0, -1, kFreePlay, true, -1);
    ArmOnlineMenuReturn();
}

// One side of a battle from a player's entry record: its character and colour slot.
std::array<int32_t, 3> SideOfEntry(const CNetworkEntryRecord& entry) { return {entry.charaIndex, entry.colourSlot, 0}; }

// The battle's stage and music from the entry whose choice is fought; a random music choice is
// none. A random stage (stage 0 is the random choice too) is drawn here from the battle's
// generator, which every peer has seeded alike, so that all of them fight on the same stage.
std::array<int32_t, 3> StageOfEntry(const CNetworkEntryRecord& entry)
{
    const int32_t stage = entry.stageRandom ? 0 : entry.stageIndex;
    return {stage == 0 ? DrawOnlineRandomStage(Battle().random) : stage, entry.bgmFlag ? 0 : entry.bgmIndex, 0};
}

// The peers' records are outside input: what this machine cannot fight is repaired alike on both.
void RepairAndLog(ONLINE_MATCH_RECORD& record, const char* what)
{
    if (!RepairOnlineMatchRecord(record)) std::fprintf(stderr, "online menu: %s names a character, stage or music outside the tables; repaired\n", what);
}

void EnterOnlineVersus(int32_t word1, int32_t word2)
{
    GetVsScreenEntryWords() = VsScreenEntryWords{word1, word2};
    ChangeScene(kSceneVersusLoad);
}

// Each side of an online battle: its player record is prepared from the side's online profile
// (the player who fights it) and carries that player's edited colour, and its battle information
// starts afresh. A room battle also counts the record as set up, in use and no guest's, so the
// sides show the players' names and records.
void PrepareSideRecords(const ONLINE_MATCH_RECORD& record, const std::array<const CNetworkEntryRecord*, 2>& entries,
                        bool roomBattle)
{
    for (int32_t side = 0; side < 2; ++side) {
        CPlayerResult& player = GetSidePlayerResult(side);
        player.Setup();
        if (roomBattle) {
            ++player.setupCount;
            player.inUse = 1;
            player.guest = 0;
        }
        // The record holds no play graphics, so a kept and a released list clear alike.
        GetPcInfo(side).Clear();
        StoreEntryColourInRecord(record[size_t(side)][0], *entries[size_t(side)], player);
    }
}

// The matched one-to-one battle. Each side fights with the entry of its side's profile (the
// opponent's came with its profile); both peers fight on side 0's stage and music.
void LeaveForMatchedBattle()
{
    CommonLeaveSteps();
    PrepareOnlineBattleSides(OnlineMenuControllingPad());
    ONLINE_MATCH_RECORD record{};
    record[0] = SideOfEntry(GetSideProfile(0).entry);
    record[1] = SideOfEntry(GetSideProfile(1).entry);
    record[2] = StageOfEntry(GetSideProfile(0).entry);
    RepairAndLog(record, "the matched battle");
    PrepareSideRecords(record, {&GetSideProfile(0).entry, &GetSideProfile(1).entry}, false);
    ApplyRankMatchSetup(record);
    EnterOnlineVersus(0, 0);
}

// Before a room battle each side's online profile shows the room member who plays it: the account
// of its session record, then its card, shown records and name as the room received them, with
// the counters and the character bytes cleared. A side whose member is gone from the session shows
// nobody (an all-zero identity).
void FillRoomSideIdentities(const CNetworkRoom& room)
{
    static const CRoomMemberProfile kNobody;
    for (int32_t side = 0; side < 2; ++side) {
        CNetworkPlayerProfile& profile = GetSideProfile(side);
        const uint16_t member = room.Order().MemberAt(side);
        CConnectSessionMember record;
        const bool current = member < kRoomRows && room.CopyRoomMemberSessionRecord(member, &record);
        const CRoomMemberProfile& from = current ? room.Profile(member) : kNobody;
        profile.accountId = current ? record.accountId : 0;
        for (size_t k = 0; k < 4; ++k) profile.cardValues[k] = int16_t(from.cardWords[k]);
        std::copy(std::begin(from.shownKinds), std::end(from.shownKinds), std::begin(profile.shownKinds));
        for (size_t k = 0; k < 9; ++k) profile.shownValues[k / 3][k % 3] = from.profileWords[k];
        std::copy(std::begin(from.name), std::end(from.name), std::begin(profile.name));
        profile.name[sizeof profile.name - 1] = '\0';
        profile.disconnectCount = profile.matchCount = 0;
        std::fill(std::begin(profile.charaBytes), std::end(profile.charaBytes), uint8_t(0));
        profile.stored.memberWords[0] = int32_t(uint32_t(from.memberWords));
        profile.stored.memberWords[1] = int32_t(uint32_t(from.memberWords >> 32));
    }
}

// The room's battle. The two players' entries as the room agreed them for this pairing;
// the battle's generator starts from the room's match number and its first draw names the player
// whose stage and music are fought, so every peer of the room chooses the same.
void LeaveForRoomBattle()
{
    CommonLeaveSteps();
    PrepareOnlineBattleSides(OnlineMenuControllingPad());
    CNetworkRoom& room = GetNetworkRoom();
    FillRoomSideIdentities(room);
    ONLINE_MATCH_RECORD record{};
    record[0] = SideOfEntry(room.PlayerEntry(0));
    record[1] = SideOfEntry(room.PlayerEntry(1));
    Battle().random.Seed(int32_t(room.Order().Serial()));
    const CNetworkEntryRecord& chosen = room.PlayerEntry(Battle().random.Next() & 1);
    record[2] = StageOfEntry(chosen);
    // A random music is drawn by the music list from its online generator, which each machine
    // seeded from its own clock at start-up (a battle's rounds bring it in step only later): it
    // starts from the room's draw, so that every peer fights to the same track as on the same stage.
    GetPurposeRandom(CBgSelect::kOnlineMusicGenerator).Seed(Battle().random.Next());
    BuildNetworkSelectFlagTables(chosen.availMask1, chosen.availMask2, GetNetworkSelectFlagTables());
    RepairAndLog(record, "the room battle");
    // Every peer fights under the room's current rounds and time, not only an owner that changed
    // them: both sides of a rollback battle must run the same rules.
    CopyRoomRulesToBattle(GetCurrentRoomSettings());
    PrepareSideRecords(record, {&room.PlayerEntry(0), &room.PlayerEntry(1)}, true);
    ApplyRoomMatchSetup(record);
    EnterOnlineVersus(g_request.value1, g_request.value2);
}

// Training while the online menus wait (the search goes on behind it, or the room's member trains):
// the local player trains on side 0 with the online menus' pad, on fresh rules of the training mode.
void PrepareOnlineTraining()
{
    CommonLeaveSteps();
    BTL_STATUS& play = GetBtlStatus();
    play.battleMode = kOnlineTrainingMode;
    play.localSide = 0;
    GetBtlRules().SetFromMode();
    const int32_t pad = OnlineMenuControllingPad();
    AssignPlayerPad(0, pad >= 0 ? pad : 0, 0);
    AssignPlayerPad(1, -1, 0);
    GetSceneState().sceneFlag = 0;
}

// The training starts on character select; the music is chosen there. A member
// that left its room for the room's own training comes back into the room afterwards: the way
// back is armed as for the free play.
void LeaveForTrainingSelect()
{
    GetBtlStatus().battleBgm = 0;
    PrepareOnlineTraining();
    GetSceneRequestWords().bgmDeferred = 1;
    ChangeScene(kSceneCharaSelect);
    CNetworkRoom& room = GetNetworkRoom();
    if (g_request.Kind() == NetworkMenuExitKind::kRoomTrainingSelect && IsRoomOpenState(room.State()) && room.Flags().inTraining) ArmOnlineMenuReturn();
}

// The training goes on at once with the fighters, colours and music it had (the battle
// set-up keeps them from the last training), through the versus screen's quick load.
void LeaveForTrainingAgain()
{
    PrepareOnlineTraining();
    EnterOnlineVersus(1, 0);
}

}  // namespace

CNetworkMenuExitRequest& GetNetworkMenuExitRequest() { return g_request; }

NetworkSelectFlagTables& GetNetworkSelectFlagTables()
{
    static NetworkSelectFlagTables tables;
    return tables;
}

void BuildNetworkSelectFlagTables(uint64_t firstMask, uint64_t secondMask, NetworkSelectFlagTables& out)
{
    out = NetworkSelectFlagTables{};
    for (size_t k = 0; k < 64; ++k) {
        out.first[k] = uint8_t(firstMask >> k & 1);
        out.second[k] = uint8_t(secondMask >> k & 1);
    }
    out.first[90] = uint8_t(firstMask >> 62 & 1);
    out.second[90] = uint8_t(secondMask >> 62 & 1);
    out.second[91] = uint8_t(secondMask >> 63 & 1);
}
OnlineMenuReturnRecord& GetOnlineMenuReturnRecord() { return g_return; }

void ApplyNetworkMenuExitRequest()
{
    using Kind = NetworkMenuExitKind;
    switch (g_request.Kind()) {
    case Kind::kStay:
    case Kind::kNoSceneChange2:
    case Kind::kNoSceneChange3:
    case Kind::kRoomResume:
    case Kind::kRoomRestart: return;
    case Kind::kFreeCharacterSelect: LeaveForFreeCharacterSelect(); return;
    case Kind::kMatchedBattle: LeaveForMatchedBattle(); return;
    case Kind::kTrainingSelect:
    case Kind::kRoomTrainingSelect: LeaveForTrainingSelect(); return;
    case Kind::kTrainingAgain: LeaveForTrainingAgain(); return;
    case Kind::kRoomBattle: LeaveForRoomBattle(); return;
    case Kind::kTitle: LeaveForTitle(); return;
    case Kind::kReplay:
        // A replay of the online lists: played through the versus screen (source 2); one that
        // cannot be played ends at the title.
        CommonLeaveSteps();
        if (g_request.argument != 0 &&
            StartReplayPlayback(2, reinterpret_cast<const uint8_t*>(g_request.argument)) == 1) {
            return;
        }
        LeaveForTitle();
        return;
    }
    // No other kind exists: such a request ends at the title instead of in a scene that was never
    // set up.
    std::fprintf(stderr, "online menu: exit kind %d is unknown, back to the title\n", g_request.kind);
    LeaveForTitle();
}
