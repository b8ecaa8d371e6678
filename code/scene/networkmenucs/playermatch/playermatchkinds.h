// The player match's kinds: how the online menu enters it (the way in and the root menu it
// opens) and how its list of found rooms starts over.
#pragma once

#include <cstdint>

// The way into the player match: the root choice's menu, the storefront lobby join that is
// pending, or a notice that the player match is not offered.
enum class PlayerMatchEntry : int32_t { kRootChoice = 0, kPendingLobbyJoin = 1, kNotOffered = 2 };

// The player match's root choice: the room search menu, the room creation menu, or the
// storefront overlay's lobby join (the top menu's player-match item).
enum class PlayerMatchRootChoice : int32_t { kSearch = 0, kCreate = 1, kStorefrontOverlay = 2 };

// How the found rooms' list starts over: after a new search (its rows are read again), or on the
// rooms of the same search.
enum class PlayerMatchRoomListRestart : int32_t { kAfterNewSearch = 1, kSameRooms = 2 };

// The flags the room is entered with: created by the local member, or joined; entered again after
// its battle (the room kept its members).
constexpr int32_t kRoomEntryCreated = 1;
constexpr int32_t kRoomEntryJoined = 2;
constexpr int32_t kRoomEntryAfterBattle = 16;
