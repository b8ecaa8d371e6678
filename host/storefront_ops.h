// Request codes of the storefront backends. A request frame is its code (32 bits) followed by the
// call's arguments; the reply holds the call's answers, or the new call handle for an asynchronous
// call. The codes are part of the local service's protocol: append, never renumber.
#pragma once

#include <cstdint>

namespace host::store {

enum class Op : uint32_t {
    LoggedOn = 1,
    FriendPersonaName,
    ServerRealTime,
    IPCountry,
    CurrentBetaName,
    InviteUserToLobby,
    RequestCurrentStats,
    GetAchievement,
    SetAchievement,
    StoreStats,
    NumAchievements,
    AchievementName,
    FindLeaderboard,
    UploadLeaderboardScore,
    DownloadLeaderboardEntries,
    DownloadLeaderboardEntriesForUsers,
    AttachLeaderboardUGC,
    LeaderboardEntryCount,
    CloudEnabled,
    FileWrite,
    FileRead,
    FileExists,
    FileDelete,
    FileShare,
    UGCDownload,
    CreateLobby,
    JoinLobby,
    LeaveLobby,
    RequestLobbyList,
    RequestLobbyData,
    GetLobbyData,
    SetLobbyData,
    SetLobbyMemberData,
    GetLobbyMemberData,
    LobbyMembers,
    LobbyOwner,
    SetLobbyOwner,
    SetLobbyJoinable,
    LobbyMemberLimit,
    SetLobbyMemberLimit,
    SendLobbyChat,
    SendP2P,
    P2PAvailable,
    ReadP2P,
    SendMessage,
    ReceiveMessages,
    LocalPingLocation,
    EstimatePing,
    CloudEnabledForAccount,
};

}  // namespace host::store
