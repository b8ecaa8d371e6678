/*
 * Keeps saved replay records as fixed-size slots in one flat buffer and turns them into a
 * browsable list and a running playback. The small readers at the top decode fields straight from
 * a slot's bytes. The filtered list holds pointers into the buffer, not copies, so it has to be
 * rebuilt when records move and dropped when the buffer goes. Filter, selection and top row live
 * in one shared static object and survive freeing the buffer. Playback first loads and checks a
 * record into a local replay, and touches shared state only once that has succeeded.
 */
#include "code/scene/replayviewer/replayrecords.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/playerresult/playerresult.h"
#include "code/playerresult/playerunlocks.h"
#include "code/btlfunc/replay/btlreplaylink.h"
#include "code/replay/replaycontrol.h"
#include "code/sceneproc/replays/replaysetup.h"
#include "code/sceneproc/replays/sideprofile.h"
#include "base/bytestream.h"

namespace replayrecord {

uint32_t Version(const uint8_t* record) { return bytes::LoadU32LE(record + kVersionAt); }
uint8_t Kind(const uint8_t* record) { return record[kKindAt]; }
// A field number outside 0 to 7 reads as 0 instead of touching neighbouring bytes.
uint16_t DateField(const uint8_t* record, int n)
{
    return n >= 0 && n < 8 ? bytes::LoadU16LE(record + kDateAt + 2 * size_t(n)) : uint16_t(0);
}
uint32_t DataLength(const uint8_t* record) { return bytes::LoadU32LE(record + kLengthAt); }
bool IsProtected(const uint8_t* record) { return record[kProtectedAt] != 0; }
int32_t Winner(const uint8_t* record) { return int32_t(bytes::LoadU32LE(record + kWinnerAt)); }
// Any side other than 0 reads the second side's block; the value comes back unchecked.
int32_t SideChara(const uint8_t* record, int side)
{
    return int32_t(bytes::LoadU32LE(record + (side == 0 ? kSide1At : kSide2At) + kSideCharaAt));
}
uint32_t SideRankValue(const uint8_t* record, int side)
{
    return bytes::LoadU32LE(record + (side == 0 ? kSide1At : kSide2At) + kSideRankAt);
}
// Only the year decides, so zeroing a slot is enough to make it count as empty.
bool IsEmpty(const uint8_t* record) { return DateField(record, 0) == 0; }
bool IsOnlineKind(uint8_t kind) { return kind == kKindOnline || kind == kKindOnlineA || kind == kKindOnlineB; }

}  // namespace replayrecord

namespace rr = replayrecord;

namespace {

std::vector<int32_t> DisplayOrder()
{
    return GetBtlCharaTable().BuildDisplayOrder();
}

bool PassesFilter(const uint8_t* record, int32_t filter, const std::vector<int32_t>& order)
{
    // Filters from 2 up index the display order: with order {4, 0, 7}, filter 3 gives position 1,
    // so records where either side played character 0 pass.
    if (filter == 0) return true;
    if (filter == 1) return rr::IsProtected(record);
    const size_t position = size_t(filter - 2);
    // A filter below 0 wraps to a huge position in the cast above, and is refused here before the
    // order is indexed.
    if (filter < 2 || position >= order.size()) return false;
    const int32_t chara = order[position];
    return rr::SideChara(record, 0) == chara || rr::SideChara(record, 1) == chara;
}

// Keeps the selection in the list and, for more than seven entries, eight rows filled.
void ClampSelectionAndTop(ReplayViewerGlobals& g)
{
    // Moves the top row back by at most one, which is enough when one entry has gone. With 10
    // entries, selection 9 and top row 2, losing one gives count 9 and selection 8; 9 - 2 = 7 rows
    // would show, so the top row becomes 1 and eight rows are filled again. An empty list ends
    // with both at 0.
    const int32_t count = int32_t(g.filtered.size());
    if (g.selection >= count) g.selection = std::max(count - 1, 0);
    if (g.selection < g.topRow) g.topRow = g.selection;
    if (count > 7 && count - g.topRow < 8) g.topRow = std::max(g.topRow - 1, 0);
    if (g.selection - g.topRow > 7) g.topRow = g.selection - 7;
}

void LogRefusal(const char* why)
{
    std::fprintf(stderr, "replay record not played: %s\n", why);
}

}  // namespace

ReplayViewerGlobals& GetReplayViewerGlobals()
{
    static ReplayViewerGlobals globals;
    return globals;
}

uint8_t* AllocReplayRecordBuffer()
{
    ReplayViewerGlobals& g = GetReplayViewerGlobals();
    // An existing buffer is returned with its contents untouched, so calling this again loses no
    // records and keeps the list's pointers valid.
    if (g.buffer.empty()) g.buffer.assign(rr::kSize * rr::kCount, 0);
    return g.buffer.data();
}

void FreeReplayRecordBuffer()
{
    ReplayViewerGlobals& g = GetReplayViewerGlobals();
    // The list's pointers lead into the buffer, so they go first. Swapping with an empty vector
    // gives the memory back, which clear() would not do.
    g.filtered.clear();
    std::vector<uint8_t>().swap(g.buffer);
}

uint8_t* ReplayRecordAt(size_t n)
{
    ReplayViewerGlobals& g = GetReplayViewerGlobals();
    if (g.buffer.size() < rr::kSize * rr::kCount || n >= rr::kCount) return nullptr;
    return g.buffer.data() + n * rr::kSize;
}

int32_t ReplayFilterCount()
{
    // Never below 2, so StepReplayFilter can safely take a remainder by it.
    return int32_t(DisplayOrder().size()) + 2;
}

int32_t BuildReplayFilterList(int32_t filter)
{
    ReplayViewerGlobals& g = GetReplayViewerGlobals();
    g.filtered.clear();
    const std::vector<int32_t> order = DisplayOrder();
    for (size_t n = 0; n < rr::kCount; ++n) {
        uint8_t* record = ReplayRecordAt(n);
        if (record == nullptr) break;
        if (!rr::IsEmpty(record) && PassesFilter(record, filter, order)) g.filtered.push_back(record);
    }
    return int32_t(g.filtered.size());
}

int32_t StepReplayFilter(int32_t delta)
{
    ReplayViewerGlobals& g = GetReplayViewerGlobals();
    const int32_t count = ReplayFilterCount();
    // The kept filter may lie outside the present range, and the loop below ends only on meeting
    // this value again, so it must be one the loop can reach.
    const int32_t current = std::clamp(g.filter, 0, count - 1);
    g.selection = g.topRow = 0;
    int32_t filter = current;
    for (;;) {
        // Adding count - 1 steps back without a negative remainder: with 5 filters, going back
        // from 0 gives (0 + 4) % 5 = 4.
        filter = (filter + (delta < 0 ? count - 1 : 1)) % count;
        if (filter == current) {
            if (BuildReplayFilterList(filter) == 0) {
                filter = 0;
                BuildReplayFilterList(0);
            }
            break;
        }
        if (BuildReplayFilterList(filter) != 0) break;
    }
    g.filter = filter;
    return filter;
}

int32_t CountProtectedReplays()
{
    int32_t n = 0;
    for (size_t i = 0; i < rr::kCount; ++i) {
        const uint8_t* record = ReplayRecordAt(i);
        if (record != nullptr && rr::IsProtected(record)) ++n;
    }
    return n;
}

bool ToggleReplayProtection(uint8_t* record)
{
    if (record == nullptr) return false;
    if (rr::IsProtected(record)) {
        record[rr::kProtectedAt] = 0;
        return true;
    }
    // Only protecting is limited: with 98 protected records one more is accepted, with 99 it is
    // refused. The filtered list is not rebuilt here.
    if (CountProtectedReplays() >= kReplayProtectLimit) return false;
    record[rr::kProtectedAt] = 1;
    return true;
}

void DeleteReplayRecord(uint8_t* record)
{
    ReplayViewerGlobals& g = GetReplayViewerGlobals();
    if (record == nullptr || g.buffer.empty()) return;
    // The record must point at the start of a slot in the buffer, since a full slot is zeroed. The
    // empty year then makes the loop below skip it.
    std::memset(record, 0, rr::kSize);
    size_t kept = 0;
    for (size_t n = 0; n < rr::kCount; ++n) {
        uint8_t* from = ReplayRecordAt(n);
        if (rr::IsEmpty(from)) continue;
        // kept never passes n, so a copy only overwrites a slot already handled. Deleting slot 2
        // of 5 moves 3 to 2 and 4 to 3; the old slot 4 is cleared after the loop, or it would
        // remain as a duplicate. Record pointers held from before may now name a different record.
        if (n != kept) std::memcpy(ReplayRecordAt(kept), from, rr::kSize);
        ++kept;
    }
    if (kept < rr::kCount) std::memset(ReplayRecordAt(kept), 0, (rr::kCount - kept) * rr::kSize);
    BuildReplayFilterList(g.filter);
    ClampSelectionAndTop(g);
}

bool MoveReplaySelection(int32_t direction)
{
    ReplayViewerGlobals& g = GetReplayViewerGlobals();
    const int32_t count = int32_t(g.filtered.size());
    // Here 8 and 2 are direction codes, not step sizes; other values change nothing.
    if (count == 0 || (direction != 8 && direction != 2)) return false;
    const int32_t before = g.selection;
    if (direction == 8) {
        if (g.selection > 0) {
            --g.selection;
            if (g.selection < g.topRow) g.topRow = g.selection;
        } else {
            // Wrapping up from the first entry shows the last eight: with 20 entries the selection
            // becomes 19 and the top row 12.
            g.selection = count - 1;
            g.topRow = count > 8 ? count - 8 : 0;
        }
    } else {
        if (g.selection + 1 < count) {
            ++g.selection;
            if (g.selection - g.topRow > 7) g.topRow = g.selection - 7;
        } else {
            g.selection = 0;
            g.topRow = 0;
        }
    }
    // A list of one entry wraps onto itself and so reports no move.
    return g.selection != before;
}

uint8_t* GetSelectedReplayRecord()
{
    ReplayViewerGlobals& g = GetReplayViewerGlobals();
    if (g.selection < 0 || size_t(g.selection) >= g.filtered.size()) return nullptr;
    return g.filtered[size_t(g.selection)];
}

namespace {

// Loads the record's replay data into a replay; the reason when it cannot be.
std::string LoadRecordReplay(const uint8_t* record, CReplayFile& out)
{
    if (record == nullptr) return "no record";
    const uint32_t length = rr::DataLength(record);
    // The stored length is outside input: data that would pass the record's end is not read.
    if (length > rr::kDataCapacity) {
        return "its data length " + std::to_string(length) + " passes the record's " +
               std::to_string(rr::kDataCapacity) + " bytes";
    }
    bytes::ByteReader in(record + rr::kHeaderSize, length);
    // An empty string means success to the callers, so a failed load without its own text needs
    // this fallback to count as a refusal.
    if (out.LoadFromBuffer(in) != 1) return out.errorText.empty() ? "its replay data is damaged" : out.errorText;
    return CheckReplayHeaderTables(out.header);
}

}  // namespace

namespace {

// The card a saved player information shows: its four card key words as the profile values, its
// three decorations, the character's play count (the word after the account id) and its two entry
// values (the two words after the name), and the avatar's colour.
SIDE_PROFILE_SUMMARY ReplayPlayerSummary(const CReplayPlayerInfo& player)
{
    SIDE_PROFILE_SUMMARY summary;
    summary.chara = int32_t(player.chara);
    for (size_t k = 0; k < 4; ++k) summary.profile[k] = int32_t(player.cardKey[k]);
    for (size_t k = 0; k < 3; ++k) {
        summary.decorationKinds[k] = player.cardPartFlags[k];
        for (size_t w = 0; w < 3; ++w) summary.decorationWords[k][w] = int32_t(player.cardPartIds[3 * k + w]);
    }
    summary.entryValues = {uint16_t(player.cardWord1), uint16_t(player.carried112)};
    summary.playCount = int32_t(player.cardWord0);
    const CNetworkCharaRecord look = player.AvatarLook();
    summary.colorNumber = look.colourSlot;
    std::copy(std::begin(look.colourValues), std::end(look.colourValues), summary.colorWords.begin());
    return summary;
}

}  // namespace

std::string CheckReplayRecordPlayable(const uint8_t* record)
{
    // The replay is loaded into a local object and discarded, so the replay control is left alone.
    CReplayFile replay;
    return LoadRecordReplay(record, replay);
}

int32_t StartReplayPlayback(int32_t source, const uint8_t* record)
{
    CReplayFile loaded;
    if (const std::string why = LoadRecordReplay(record, loaded); !why.empty()) {
        LogRefusal(why.c_str());
        return 0;
    }
    ReplayViewerGlobals& g = GetReplayViewerGlobals();
    // The header is copied so that it stays readable during playback whatever happens to the
    // record buffer.
    std::memcpy(g.playingHeader.data(), record, rr::kHeaderSize);
    BattleReplayControl().replay = std::move(loaded);
    g.source = source;
    SetupBattleFromReplay();
    // The viewer's own lists bring back the input and guide displays chosen in the last replay
    // played from them.
    if (source == 0 || source == 1) BattleReplayControl().RestoreDisplays();
    const bool local = rr::Kind(record) == rr::kKindLocal;
    // The record is read again here, after the battle setup, so it must stay valid for the whole
    // call.
    const CReplayMatchInfo info = ReadReplayMatchImage(std::span<const uint8_t, rr::kHeaderSize>(record, rr::kHeaderSize));
    for (int32_t side = 0; side < 2; ++side) {
        const CReplayPlayerInfo& player = info.players[size_t(side)];
        ResetSideProfile(side);
        ApplyProfileSummary(side, ReplayPlayerSummary(player));
        // Every kind but the local one gets these fixed names in place of any stored in the
        // record.
        SetSideName(side, local ? "" : side == 0 ? "ReplayPlayer1" : "ReplayPlayer2");
        SetSideAccount(side, player.accountId, 0);
        if (local) {
            // This name hides the function's parameter inside the block: the writes go to the
            // side's player result, not to the replay record.
            CPlayerResult& record = GetSidePlayerResult(side);
            record.guest = 1;
            record.inUse = 0;
        }
    }
    UnlockAchievement(17);
    return 1;
}

int32_t GetReplaySource() { return GetReplayViewerGlobals().source; }
// The source starts at 0 and is not reset when playback ends, so this alone does not show that a
// replay is running.
bool IsReplayFromViewer()
{
    const int32_t source = GetReplaySource();
    return source == 0 || source == 1;
}
bool IsViewerReplayPlaying() { return IsReplayFromViewer() && BattleReplayControl().IsPlaying(); }
int32_t ReplayReturnView()
{
    const int32_t source = GetReplaySource();
    return IsReplayFromViewer() || source == 2 ? source : -1;
}
const uint8_t* GetPlayingReplayHeader()
{
    // The copied header stays in place after playback, so the playing check keeps an old one from
    // being handed out.
    return BattleReplayControl().IsPlaying() ? GetReplayViewerGlobals().playingHeader.data() : nullptr;
}

