// The uploads after a one-to-one match: the self-info and side-pair leaderboard records, the
// profile with the room's temporary entry, and the data upload of the after-battle screens. Each
// runs on the game thread; the result words tell the menus how each request ended.
#include <vector>

#include "network/profile/cloudstorage.h"
#include "network/profile/leaderboardtable.h"
#include "network/match/matchflowrecords.h"
#include "network/match/matchsession.h"
#include "network/profile/networkprofile.h"

namespace {

// Each group owns its own run of requestResults words: self-info 2 to 6, the side pairs 7 to 9,
// the screens' side pairs 15 to 17. Words 0 and 1 belong to the counters and the profile.
constexpr int32_t kSelfInfoFirstWord = 2;
constexpr int32_t kSelfInfoUploads = 5;
constexpr int32_t kSidePairFirstWord = 7;
constexpr int32_t kScreenSidePairFirstWord = 15;
constexpr int32_t kSidePairUploads = 3;
// Both state machines below use this one cloud slot, which also pairs with word 0, so it has to be
// released before the next request takes it.
constexpr int32_t kDataSlot = 0;

// One kind of request slot: the cloud storage's or the leaderboards'.
struct UploadSlots {
    bool (*poll)(int32_t slot);
    int32_t (*result)(int32_t slot);
    void (*release)(int32_t slot);
};
constexpr UploadSlots kCloudUploadSlots{PollCloudStorageRequest, GetCloudSlotResult, ReleaseCloudSlot};
constexpr UploadSlots kBoardSlots{PollLeaderboardRequest, GetLeaderboardResult, ReleaseLeaderboardSlot};

// Words first..first+count-1 pair with slots 0..count-1. A started request (word 1) that has
// ended is released and its word becomes 2, or -1 when it failed. True while one still runs.
bool PollUploadWords(const UploadSlots& slots, int32_t first, int32_t count)
{
    bool running = false;
    for (int32_t slot = 0; slot < count; ++slot) {
        // Slots count from 0 in each group while words do not: self-info row 3 is board slot 3 but
        // word 2 + 3 = 5.
        int32_t& word = GetMatchSession().requestResults[first + slot];
        // Words that are 0, 2 or -1 have nothing to wait for. Skipping them also keeps repeated
        // polls from releasing an ended slot twice.
        if (word != 1) continue;
        if (slots.poll(slot)) {
            running = true;
            // The loop goes on after a running request, so later slots are still polled and
            // released in the same call.
            continue;
        }
        // The result is read before the release gives the slot up.
        word = slots.result(slot) < 0 ? -1 : 2;
        slots.release(slot);
    }
    return running;
}

bool PollBoardWords(int32_t first, int32_t count)
{
    return PollUploadWords(kBoardSlots, first, count);
}

// Polls the data slot: true while its request runs.
bool DataSlotRunning()
{
    return PollCloudStorageRequest(kDataSlot);
}

// Only the slot is freed here. The stored arguments are cleared on the next step, in the
// kDataUploadCleanUp case, which then reaches the done state.
void CleanUpDataUpload()
{
    ReleaseCloudSlot(kDataSlot);
    GetMatchSession().dataUploadState = kDataUploadCleanUp;
}

}  // namespace

bool PollCounterAndProfileUploads()
{
    return PollUploadWords(kCloudUploadSlots, 0, 2);
}

void StartSelfInfoUploads()
{
    const CMatchSelfInfo& info = GetMatchSelfInfo();
    // Without a valid record the words keep their values, so polling finds nothing of this group
    // to wait for.
    if (info.valid == 0) return;
    for (int32_t row = 0; row < kSelfInfoUploads; ++row) {
        // A request that cannot start gets -1 at once, the same word as one that ran and failed,
        // so PickSelfInfoFailure finds both.
        GetMatchSession().requestResults[kSelfInfoFirstWord + row] = StartSelfInfoRequest(row, info) ? 1 : -1;
    }
}

bool PollSelfInfoUploads()
{
    return PollBoardWords(kSelfInfoFirstWord, kSelfInfoUploads);
}

bool PollSidePairUploads()
{
    return PollBoardWords(kSidePairFirstWord, kSidePairUploads);
}

// Uses the same board slots 0 to 2 as PollSidePairUploads; only the words differ, so the two sets
// must not run at the same time.
bool PollScreenSidePairUploads()
{
    return PollBoardWords(kScreenSidePairFirstWord, kSidePairUploads);
}

void PickSelfInfoFailure()
{
    MatchSession& s = GetMatchSession();
    // An earlier failure numbered 1 to 5 stays the summary.
    if (s.failureIndex >= 1 && s.failureIndex <= 5) return;
    for (int32_t row = 0; row < kSelfInfoUploads; ++row) {
        if (s.requestResults[kSelfInfoFirstWord + row] >= 0) continue;
        // The lowest failed row wins: with rows 1 and 2 failed (words 3 and 4), the index is 3 + 1
        // = 4 and the detail is board slot 1's result.
        SetMatchFailureSummary(3 + row, GetLeaderboardResult(row));
        return;
    }
}

bool StartSidePairUploads(const uint8_t* data, size_t length)
{
    CMatchSideSlots& record = GetMatchSideSlots();
    if (record.valid == 0) return false;
    // The record carries the attached data's length; the bytes travel beside it.
    record.words[4] = int32_t(length);
    std::vector<uint8_t> attached;
    // Null data gives an empty attachment.
    if (data != nullptr) attached.assign(data, data + length);
    const int32_t chosenSide = GetMatchSession().stream.localSide;
    bool started = false;
    for (int32_t index = 0; index < kSidePairUploads; ++index) {
        started = StartSidePairUpload(index, chosenSide, record, attached);
        GetMatchSession().requestResults[kSidePairFirstWord + index] = started ? 1 : -1;
    }
    // This is the outcome of the last start; words 7 to 9 hold the outcome of each.
    return started;
}

void StartProfileEntryUpload()
{
    MatchSession& s = GetMatchSession();
    if (s.profileEntryState == kEntryUploadIdle) s.profileEntryState = kEntryUploadStart;
}

// Going straight from idle to done lets waiters pass without an upload. A started upload keeps its
// state.
void SkipProfileEntryUpload()
{
    std::lock_guard lock(MatchMutex());
    MatchSession& s = GetMatchSession();
    if (s.profileEntryState == kEntryUploadIdle) s.profileEntryState = kEntryUploadDone;
}

void StepProfileEntryUpload()
{
    MatchSession& s = GetMatchSession();
    switch (s.profileEntryState) {
    case kEntryUploadStart:
        // The temporary entry must be in the profile before the upload is started, and
        // PutBackSavedMatchEntry may undo that only once the request has ended.
        RestoreSavedMatchEntry();
        if (UploadProfileToCloud(kDataSlot)) {
            s.profileEntryState = kEntryUploading;
        } else {
            // Nothing went up: the profile's own entry is not put back.
            ReleaseCloudSlot(kDataSlot);
            s.profileEntryState = kEntryUploadDone;
        }
        break;
    case kEntryUploading:
        if (DataSlotRunning()) break;
        ReleaseCloudSlot(kDataSlot);
        PutBackSavedMatchEntry();
        s.profileEntryState = kEntryUploadDone;
        break;
    default: break;
    }
}

bool IsProfileEntryUploadDone()
{
    // The comparison needs kEntryUploadDone to be ordered after the idle, start and uploading
    // states.
    return GetMatchSession().profileEntryState >= kEntryUploadDone;
}

void StartMatchDataUpload(int32_t kind, const uint8_t* data, size_t length, int32_t value)
{
    MatchSession& s = GetMatchSession();
    if (s.dataUploadState != kDataUploadIdle) return;
    s.dataUploadKind = kind;
    // Only the pointer is kept, so the caller's buffer must live on while the upload uses it.
    s.dataUploadData = data;
    s.dataUploadLength = length;
    s.dataUploadValue = value;
    s.dataUploadState = kDataUploadStart;
}

void SkipMatchDataUpload()
{
    std::lock_guard lock(MatchMutex());
    MatchSession& s = GetMatchSession();
    if (s.dataUploadState == kDataUploadIdle) s.dataUploadState = kDataUploadDone;
}

// Makes at most one move per call: data upload, then profile upload, then clean-up, then done. A
// request that cannot start jumps to the clean-up.
void StepMatchDataUpload()
{
    MatchSession& s = GetMatchSession();
    switch (s.dataUploadState) {
    case kDataUploadStart:
        if (UploadData(s.dataUploadKind, s.dataUploadData, s.dataUploadLength)) s.dataUploadState = kDataUploading;
        else CleanUpDataUpload();
        break;
    case kDataUploading: {
        if (DataSlotRunning()) break;
        // The value enters the profile only after the data arrived, and before the profile upload
        // that carries it. After a failed data upload the profile still goes up, without the new
        // value.
        if (GetCloudSlotResult(kDataSlot) == 0) {
            CNetworkPlayerProfile& profile = GetLocalProfile();
            profile.stored.matchFlag = 1;
            profile.stored.matchValue = s.dataUploadValue;
        }
        // The profile upload reuses this slot on the next step.
        ReleaseCloudSlot(kDataSlot);
        s.dataUploadState = kDataProfileStart;
        break;
    }
    case kDataProfileStart:
        if (UploadProfileToCloud(kDataSlot)) s.dataUploadState = kDataProfileUploading;
        else CleanUpDataUpload();
        break;
    case kDataProfileUploading:
        if (!DataSlotRunning()) CleanUpDataUpload();
        break;
    case kDataUploadCleanUp:
        s.dataUploadKind = -1;
        s.dataUploadData = nullptr;
        s.dataUploadLength = 0;
        s.dataUploadValue = 0;
        s.dataUploadState = kDataUploadDone;
        break;
    default: break;
    }
}

bool IsMatchDataUploadDone()
{
    return GetMatchSession().dataUploadState >= kDataUploadDone;
}

