// What the player match sends before it asks the session layer for a room: the room's rule words
// and create request from the create menu's rows, the sixteen values of a room search from the
// search menu's result, and the experience flag a room shows of its owner.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class CPlayerMatchRoomSettings;
struct CNetworkEntryRecord;
struct CRoomSettingDraft;

// The local player's values that the requests copy: its profile's two values, its counters, its
// match entry record, the connection grade and the data version.
struct PlayerMatchLocalValues {
    int32_t profileA = 0;
    int32_t profileB = 0;
    int64_t counter1 = 0;
    int64_t counter2 = 0;
    std::array<int32_t, 8> entry{};
    uint64_t accountId = 0;
    int32_t connectionGrade = 0;
    int32_t networkVersion = -1;
    int32_t countryWord = 0;
    // The storefront's server time: the room's creation time.
    int64_t serverTime = 0;
};
// The program's values of the local player.
[[nodiscard]] PlayerMatchLocalValues CurrentPlayerMatchLocalValues();
// A match entry as the room's records keep it: the character, then its colour slot and colours.
[[nodiscard]] std::array<int32_t, 8> PlayerMatchEntryWords(const CNetworkEntryRecord& entry);

// A rank option of the menus (1 best to 4) the way the rule words count it (4 best to 1); 0 and
// anything else give 0.
[[nodiscard]] int32_t ReversedRankOption(int32_t option);

// The create menu's fourteen rows, each at its option index.
using PlayerMatchCreateRows = std::array<int32_t, 14>;
// The seventeen rule words of a room made from the create menu.
[[nodiscard]] std::array<int32_t, 17> CreateRuleWords(const PlayerMatchCreateRows& rows, const PlayerMatchLocalValues& local);
// Fills the room settings and the create request's setting record (both reset first); the
// comment goes out with the request's record.
void BuildRoomCreateRequest(const PlayerMatchCreateRows& rows, const char* roomName, const char* comment,
                            const PlayerMatchLocalValues& local, CPlayerMatchRoomSettings& settings,
                            CRoomSettingDraft& draft);

// The ten values of the search menu's result.
using PlayerMatchSearchValues = std::array<int32_t, 10>;
// The room search's sixteen values in the request's order; position 14 (index 13) stands for the
// keyword and holds 0.
[[nodiscard]] std::array<int32_t, 16> RoomSearchRequestValues(const PlayerMatchSearchValues& search,
                                                               const PlayerMatchLocalValues& local);
// Stores the search request: the values and the keyword (cut to 31 bytes of whole characters).
void BuildRoomSearchRequest(const PlayerMatchSearchValues& search, const char* keyword,
                            const PlayerMatchLocalValues& local, CRoomSettingDraft& draft);

// The profile copy a room is made again from after its battle: the owner's two profile values,
// counters, account, stored word, and the two match entries (each the character, then seven
// colour words) of its place.
struct PlayerMatchOwnerCopy {
    int32_t profileA = 0;
    int32_t profileB = 0;
    int64_t counter1 = 0;
    int64_t counter2 = 0;
    uint64_t accountId = 0;
    int32_t storedWord = 0;
    std::array<int32_t, 8> entry{};
    std::array<int32_t, 8> otherEntry{};
};
// The room after a room battle: its fixed rules around the copy's values, the match kind word
// (2 for a player match), no name or comment, the copy as owner, its two entries as the first two
// of the play order; the create request's setting record to match.
void BuildRoomAfterRoomBattle(const PlayerMatchOwnerCopy& copy, int32_t matchKind, const PlayerMatchLocalValues& local,
                              CPlayerMatchRoomSettings& settings, CRoomSettingDraft& draft);

// Copies a text of the system code page into a field of `capacity` bytes with its terminating
// zero: a text too long is cut after the last whole character that fits, so that a double-byte
// character is never split.
void CopyWholeCharacters(const char* text, char* out, size_t capacity);
