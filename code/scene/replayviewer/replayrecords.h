// The replay viewer's records: the buffer of 100 saved replay records it reads from the replay save
// data, the filtered list shown on screen, the filter, selection and top row (kept between visits,
// so a return from playback finds the same place), and the list operations: filtering, protecting,
// deleting with compaction, moving the selection, and starting a record's playback.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "code/savedata/replaysavedata.h"
#include "code/scene/networkmenucs/replaymatchinfo.h"

class CReplayViewerList;

// A saved replay record: a slot of the replay save data, a 632-byte header with the players'
// information, then the replay data.
namespace replayrecord {
constexpr std::size_t kSize = kReplaySlotSize;
constexpr std::size_t kHeaderSize = kReplayPlayerInfoSize;
constexpr std::size_t kDataCapacity = kSize - kHeaderSize;
constexpr std::size_t kCount = kReplaySlotCount;
// The header is the match record's image: its fields stand where that image puts them; the saved
// record's protection is the image's flag byte.
constexpr std::size_t kVersionAt = replaymatch::kVersionAt, kKindAt = replaymatch::kKindAt,
                      kDateAt = replaymatch::kDateAt, kLengthAt = replaymatch::kLengthAt,
                      kProtectedAt = replaymatch::kFlagAt, kWinnerAt = replaymatch::kHighlightedSideAt,
                      kSide1At = replaymatch::kSide1At, kSide2At = replaymatch::kSide2At,
                      kSideRankAt = replaymatch::kPlayerCardWord0At, kSideCharaAt = replaymatch::kPlayerCharaAt;
constexpr uint32_t kCurrentVersion = replaymatch::kVersion;
constexpr uint8_t kKindLocal = 0, kKindOnline = 100, kKindOnlineA = 101, kKindOther = 102, kKindOnlineB = 103;

[[nodiscard]] uint32_t Version(const uint8_t* record);
[[nodiscard]] uint8_t Kind(const uint8_t* record);
// Date field n (0 year, 1 month, 2 weekday, 3 day, 4 hour, 5 minute, 6 second, 7 millisecond).
[[nodiscard]] uint16_t DateField(const uint8_t* record, int n);
[[nodiscard]] uint32_t DataLength(const uint8_t* record);
[[nodiscard]] bool IsProtected(const uint8_t* record);
[[nodiscard]] int32_t Winner(const uint8_t* record);
// The character index side 0 or 1 played, as stored.
[[nodiscard]] int32_t SideChara(const uint8_t* record, int side);
// The rank value of side 0 or 1 (the 32-bit word after its account id).
[[nodiscard]] uint32_t SideRankValue(const uint8_t* record, int side);
// An empty slot has year 0.
[[nodiscard]] bool IsEmpty(const uint8_t* record);
[[nodiscard]] bool IsOnlineKind(uint8_t kind);
}  // namespace replayrecord

// The viewer's state that outlives the list object.
struct ReplayViewerGlobals {
    std::vector<uint8_t> buffer;  // kCount records once allocated, else empty
    std::vector<uint8_t*> filtered;
    int32_t filter = 0;
    int32_t selection = 0;
    int32_t topRow = 0;
    CReplayViewerList* list = nullptr;
    int32_t embedded = 0;
    int32_t source = 0;
    int32_t onlineContext = 0;
    int32_t onlineContextLost = 0;
    std::array<uint8_t, replayrecord::kHeaderSize> playingHeader{};
};
ReplayViewerGlobals& GetReplayViewerGlobals();

// The buffer of 100 records, allocated (zeroed) when absent; its start.
uint8_t* AllocReplayRecordBuffer();
void FreeReplayRecordBuffer();
// Record n of the buffer (null without a buffer or outside 0..99).
uint8_t* ReplayRecordAt(std::size_t n);

// The number of filters: 0 all, 1 protected, then one per character of the display order list.
[[nodiscard]] int32_t ReplayFilterCount();
// Rebuilds the filtered list (non-empty records in buffer order passing the filter); its size.
int32_t BuildReplayFilterList(int32_t filter);
// The filter browsing moves to from the current one (delta +1 next, -1 previous): the first in
// that direction whose list is not empty; when the search comes back, the current filter when its
// list is not empty, else filter 0. The list is left built for the result; selection and top row
// become 0.
int32_t StepReplayFilter(int32_t delta);
[[nodiscard]] int32_t CountProtectedReplays();
// Protecting stops at this many protected records.
constexpr int32_t kReplayProtectLimit = 99;
// Toggles the protection of a record: false (nothing changed) when protecting it would pass the
// limit.
bool ToggleReplayProtection(uint8_t* record);
// Clears the record, moves every non-empty record to the front keeping their order, rebuilds the
// filtered list and keeps the selection inside it with eight rows filled.
void DeleteReplayRecord(uint8_t* record);
// Moves the selection one up (8) or down (2), wrapping, with the top row keeping the selection in
// the first eight rows shown. False when nothing moved.
bool MoveReplaySelection(int32_t direction);
// The record at the selection, or null.
uint8_t* GetSelectedReplayRecord();

// Why a record cannot be played: empty when it can. Its data must fit in the record, load as a
// replay and name characters, colours, stage and music the game has.
std::string CheckReplayRecordPlayable(const uint8_t* record);
// Loads the record into the replay control, sets the battle up from it (the versus screen is
// entered), prepares both sides' player records and unlocks achievement 17. Returns 1; 0 (logged,
// nothing started) for a record that cannot be played.
int32_t StartReplayPlayback(int32_t source, const uint8_t* record);
[[nodiscard]] int32_t GetReplaySource();
[[nodiscard]] bool IsReplayFromViewer();
[[nodiscard]] bool IsViewerReplayPlaying();
// Where the end of the playing replay returns through the title: the viewer's list (0 or 1) or
// the online lists (2) it was started from; -1 for a replay started elsewhere.
[[nodiscard]] int32_t ReplayReturnView();
// The copied header while the replay control plays, else null.
[[nodiscard]] const uint8_t* GetPlayingReplayHeader();

