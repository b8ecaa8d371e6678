/*
 * Runs leaderboard requests as state machines that a caller steps until they report 0 or -1. The
 * caller reserves a slot, fills one of its rows and calls ProcessLeaderboardSlot repeatedly; each
 * call advances the row by at most one state and never waits for an answer. Answers reach the
 * shared Holder through callbacks, and a later step picks them up by its done flags. One Holder
 * serves all slots, so only the lowest busy slot moves, and a finished slot has to be freed before
 * the next gets its turn. CreateSteamLeaderboards has to run first.
 */
#include "platform/cloud/leaderboards.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "host/storefront_client.h"
#include "platform/cloud/cloudslots.h"
#include "platform/storefront/onlinecontext.h"
#include "platform/storefront/storefront.h"

namespace {

using host::store::CallHandle;
using host::store::Client;
using host::store::Event;

// Step states of a slot row.
enum : int32_t {
    // A cleared row holds 0 and so begins here. The numbers also order the steps: the Step
    // functions compare with < to tell whether the board lookup is still running, so kStart,
    // kFindIssued and kWaitBoard must stay below kUpload, kAttachWrite and kDownload.
    kStart = 0,
    kFindIssued = 1,
    kWaitBoard = 2,
    kUpload = 3,
    kWaitUpload = 4,
    kAttachWrite = 5,
    kAttachShare = 7,
    kWaitShare = 8,
    kAttachIssue = 9,
    kWaitAttach = 10,
    kContentDownload = 11,
    kWaitContent = 12,
    kContentRead = 13,
    kDownload = 15,
    kWaitEntries = 16,
    kFinished = 17,
};

enum Call { kFind, kUploaded, kDownloaded, kShared, kAttached, kContent, kCalls };

// The call-result holder: what the storefront's answers left for the active slot. The answers
// arrive on the thread that runs the storefront callbacks, the steps run on request workers, so
// everything here is read and written under its mutex.
struct Holder {
    std::mutex mutex;
    bool done[kCalls] = {};
    bool shareOk = false;
    bool attachOk = false;
    bool contentOk = false;
    uint64_t board = 0;
    std::vector<host::store::LeaderboardEntry> entries;
    uint64_t sharedContent = ~uint64_t(0);
    std::vector<uint8_t> content;
    // The pending call of each kind and the client it was made on.
    CallHandle pending[kCalls] = {};
    Client* pendingClient[kCalls] = {};

    // Called with the mutex held. Leaves entries, sharedContent and content alone, since each is
    // rewritten by the answer a row waits for before it reads them.
    void ClearFlags()
    {
        std::fill(std::begin(done), std::end(done), false);
        shareOk = attachOk = contentOk = false;
        board = 0;
    }
};

// Taken for the reservations, the Holder pointer, the connection query and the scan of busy marks.
// The storefront steps run after it is released, so they do not hold up reserving a slot.
std::mutex g_slotMutex;
std::unique_ptr<Holder> g_holder;
// -1 marks a free slot, a taken one holds its own index. All eight values are written out because
// an entry left out would be 0, which counts as taken.
int32_t g_reserved[kLeaderboardSlots] = {-1, -1, -1, -1, -1, -1, -1, -1};
LeaderboardSlotRows g_rows[kLeaderboardSlots];
std::function<bool()> g_connectionLost;

bool LeaderboardInRange(int32_t slot)
{
    return slot >= 0 && slot < kLeaderboardSlots;
}

bool AnyBusy(const LeaderboardSlotRows& r)
{
    return r.scoreUpload.busy || r.rangeDownload.busy || r.aroundDownload.busy || r.friendsDownload.busy ||
           r.fileAttach.busy || r.contentDownload.busy;
}

// Issues a call of one kind: a still-pending call of that kind is dropped first; the answer is
// kept in the holder by `keep`, which runs under the holder's mutex.
void Issue(Holder& h, Client& client, Call kind, CallHandle call, std::function<void(Holder&, const Event&)> keep)
{
    CallHandle previous = 0;
    Client* previousClient = nullptr;
    {
        // The new handle replaces the old one and done is lowered under one lock, so a step that
        // polls Done cannot take an earlier answer for the new call's.
        std::lock_guard lock(h.mutex);
        previous = h.pending[kind];
        previousClient = h.pendingClient[kind];
        h.pending[kind] = call;
        h.pendingClient[kind] = &client;
        h.done[kind] = false;
        if (call == 0) {
            // The storefront refused the call: it ends at once as failed instead of being awaited.
            Event refused;
            refused.result = host::store::kResultFail;
            keep(h, refused);
            h.done[kind] = true;
        }
    }
    // The client is called with the mutex released: the callback locks it too, and a std::mutex
    // must not be locked twice by one thread.
    if (previous != 0 && previousClient != nullptr) previousClient->CancelCallResult(previous);
    if (call == 0) return;
    Holder* holder = &h;
    // The callback holds a bare pointer to the Holder, so the Holder has to outlive it;
    // DestroySteamLeaderboards cancels the pending calls for that reason.
    client.SetCallResult(call, [holder, kind, keep = std::move(keep)](const Event& e) {
        std::lock_guard lock(holder->mutex);
        holder->pending[kind] = 0;
        keep(*holder, e);
        holder->done[kind] = true;
    });
}

bool Done(Holder& h, Call kind)
{
    std::lock_guard lock(h.mutex);
    return h.done[kind];
}

// The three steps every board-based row starts with; answers true once the board was looked up.
bool FindBoard(Holder& h, Client& client, LeaderboardSlotRows::Common& row)
{
    if (row.state == kStart) {
        row.state = kFindIssued;
        return false;
    }
    if (row.state == kFindIssued) {
        const std::string name = LeaderboardName(row.board, GetStorefrontEnvironment().IsBetaBranch());
        {
            std::lock_guard lock(h.mutex);
            // The board id has to be 0 before the lookup, because the answer writes it only on
            // success. A leftover id would send this row's work to an earlier row's board.
            h.ClearFlags();
        }
        // The stand-in's boards exist from the first time the program looks for them, as the
        // boards set up for the title do on the storefront: larger scores rank higher.
        Issue(h, client, kFind, client.FindOrCreateLeaderboard(name, 2, 1), [](Holder& k, const Event& e) {
            if (e.value[0] != 0) {
                k.board = e.id[0];
            } else {
                OutputDebugText("Leaderboard could not be found\n");
            }
        });
        row.state = kWaitBoard;
        return false;
    }
    // True says only that the answer came. A board that was not found leaves its id at 0, which
    // each caller checks in a later step.
    return row.state == kWaitBoard && Done(h, kFind);
}

// Copies what came for one entry into the caller's record and detail block.
void FillEntry(const host::store::LeaderboardEntry& in, LeaderboardEntryRecord& out, LeaderboardDetailBlock* details)
{
    out = LeaderboardEntryRecord();
    out.rank = in.rank;
    out.rank2 = in.rank;
    out.hasContent = in.ugc != ~uint64_t(0) ? 1 : 0;
    out.score = in.score;
    out.user = in.user;
    out.content = in.ugc;
    if (details == nullptr) return;
    *details = LeaderboardDetailBlock();
    const size_t words = std::min<size_t>(in.details.size(), LeaderboardDetailBlock::kWords);
    std::copy_n(in.details.begin(), words, details->words);
    // Whole words come back, so the count is a multiple of 4 until the cap: 2 words give 8 bytes,
    // and 48 words would be 192 but are reported as 189.
    details->byteCount = std::min<int32_t>(int32_t(words * 4), LeaderboardDetailBlock::kMaxBytes);
}

enum class Download { kRange, kAround, kFriends };

// Looks up the board, issues the download, then copies the entries out. A missing board or an
// empty answer also ends with 0, leaving written and the count as they were. The casts depend on
// kind matching the row type that ProcessLeaderboardSlot passes in.
int32_t StepDownload(Holder& h, Client& client, LeaderboardSlotRows::Common& row, Download kind, int32_t* callerCount)
{
    if (row.state == kFinished) return 0;
    if (row.state < kDownload) {
        if (FindBoard(h, client, row)) row.state = kDownload;
        return 1;
    }
    uint64_t board;
    {
        std::lock_guard lock(h.mutex);
        board = h.board;
    }
    if (row.state == kDownload) {
        if (board == 0) {
            row.state = kFinished;
            return 0;
        }
        CallHandle call = 0;
        if (kind == Download::kRange) {
            const auto& r = static_cast<LeaderboardSlotRows::RangeDownload&>(row);
            // With rankOffset 1, firstRank counts from 0: firstRank 10 with 10 rows asks for ranks
            // 11 to 20, both ends included.
            const int32_t first = r.firstRank + r.rankOffset;
            call = client.DownloadLeaderboardEntries(board, host::store::kGlobal, first, first + r.rows - 1);
        } else {
            call = client.DownloadLeaderboardEntries(
                board, kind == Download::kAround ? host::store::kAroundUser : host::store::kFriends, 0, 0);
        }
        Issue(h, client, kDownloaded, call, [](Holder& k, const Event& e) {
            k.entries = host::store::DecodeEntries(e.data);
        });
        row.state = kWaitEntries;
        return 1;
    }
    if (!Done(h, kDownloaded)) return 1;
    std::vector<host::store::LeaderboardEntry> entries;
    {
        std::lock_guard lock(h.mutex);
        entries.swap(h.entries);
    }
    row.state = kFinished;
    if (entries.empty()) return 0;
    // Other users' entries: at most the rows the caller gave are written.
    auto& d = static_cast<LeaderboardSlotRows::DownloadCommon&>(row);
    // A negative row count becomes 0 before the cast; cast as it is, it would turn into a huge
    // size_t.
    const size_t n = std::min(entries.size(), size_t(std::max(d.rows, 0)));
    for (size_t i = 0; i < n; ++i) {
        LeaderboardEntryRecord* record;
        if (kind == Download::kAround) {
            LeaderboardAroundRecord& around = static_cast<LeaderboardSlotRows::AroundDownload&>(row).records[i];
            around.valid = 1;
            record = &around.entry;
        } else if (kind == Download::kRange) {
            record = &static_cast<LeaderboardSlotRows::RangeDownload&>(row).entries[i];
        } else {
            record = &static_cast<LeaderboardSlotRows::FriendsDownload&>(row).entries[i];
        }
        FillEntry(entries[i], *record, d.details ? &d.details[i] : nullptr);
    }
    d.written = int32_t(n);
    // A range download reports the board's whole size, the others the entries that came.
    const int32_t reported = kind == Download::kRange ? client.GetLeaderboardEntryCount(board) : int32_t(entries.size());
    // Can be larger than written: an 11-entry board read into 10 rows reports 11 and writes 10, so
    // callers must bound their rows by written.
    if (d.count) *d.count = reported;
    if (kind == Download::kFriends && callerCount) *callerCount = reported;
    return 0;
}

// Looks up the board, sends the score and waits for the answer. A failed upload is logged and the
// row still ends with 0, so 0 means the attempt is over, not that the score was stored.
int32_t StepUpload(Holder& h, Client& client, LeaderboardSlotRows::ScoreUpload& row, bool connectionLost)
{
    if (connectionLost) {
        std::lock_guard lock(h.mutex);
        h.ClearFlags();
        return 0;
    }
    if (row.state == kFinished) return 0;
    if (row.state < kUpload) {
        if (FindBoard(h, client, row)) row.state = kUpload;
        return 1;
    }
    if (row.state == kUpload) {
        uint64_t board;
        {
            std::lock_guard lock(h.mutex);
            board = h.board;
        }
        if (board == 0) {
            row.state = kFinished;
            return 0;
        }
        std::vector<int32_t> words;
        if (row.details) {
            const int32_t bytes = std::clamp(row.details->byteCount, 0, LeaderboardDetailBlock::kMaxBytes);
            // Rounds up to whole words: 5 bytes send 2 words, and the cap of 189 sends 48, exactly
            // the room in the block.
            words.assign(row.details->words, row.details->words + (bytes + 3) / 4);
        }
        const CallHandle call = client.UploadLeaderboardScore(board, LeaderboardUploadMethod(row.board), row.score, words);
        Issue(h, client, kUploaded, call, [](Holder&, const Event& e) {
            if (e.result != host::store::kResultOk) OutputDebugText("Score could not be uploaded to Steam\n");
        });
        row.state = kWaitUpload;
        return 1;
    }
    if (!Done(h, kUploaded)) return 1;
    row.state = kFinished;
    return 0;
}

// Looks up the board, writes the file to cloud storage, shares it to get a content handle, then
// ties that handle to the user's entry. Each failure returns -1 without moving the state on, so
// the caller has to stop stepping there.
int32_t StepAttach(Holder& h, Client& client, LeaderboardSlotRows::FileAttach& row)
{
    if (row.state == kFinished) return 0;
    if (row.state == kStart && !client.IsCloudEnabled()) return -1;
    if (row.state < kAttachWrite) {
        if (FindBoard(h, client, row)) row.state = kAttachWrite;
        return 1;
    }
    const std::string name = LeaderboardFileName(row.board, GetStorefrontEnvironment().IsBetaBranch());
    switch (row.state) {
    case kAttachWrite:
        if (!client.FileWrite(name, row.data, row.size)) return -1;
        row.state = kAttachShare;
        return 1;
    case kAttachShare:
        Issue(h, client, kShared, client.FileShare(name), [](Holder& k, const Event& e) {
            k.shareOk = e.result == host::store::kResultOk;
            k.sharedContent = k.shareOk ? e.id[0] : ~uint64_t(0);
            if (!k.shareOk) OutputDebugText("OnFileShare .. IO failure\n");
        });
        row.state = kWaitShare;
        return 1;
    case kWaitShare: {
        // Done locks and unlocks the mutex itself, so it has to come before the lock_guard.
        if (!Done(h, kShared)) return 1;
        std::lock_guard lock(h.mutex);
        if (!h.shareOk) return -1;
        row.state = kAttachIssue;
        return 1;
    }
    case kAttachIssue: {
        uint64_t board, content;
        {
            std::lock_guard lock(h.mutex);
            board = h.board;
            content = h.sharedContent;
        }
        if (board == 0 || content == ~uint64_t(0)) return -1;
        Issue(h, client, kAttached, client.AttachLeaderboardUGC(board, content), [](Holder& k, const Event& e) {
            k.attachOk = e.result == host::store::kResultOk;
            if (!k.attachOk) OutputDebugText("OnAttachLeaderboardUGC .. IO failure\n");
        });
        row.state = kWaitAttach;
        return 1;
    }
    default: {
        if (!Done(h, kAttached)) return 1;
        std::lock_guard lock(h.mutex);
        if (!h.attachOk) return -1;
        row.state = kFinished;
        return 0;
    }
    }
}

// Needs no board. After a read that copied bytes the row goes back to kContentDownload, and it
// ends when a download has nothing past the offset. With 300 bytes and room for 1024, the first
// read copies 300, the second finds 0 left and reports 300.
int32_t StepContent(Holder& h, Client& client, LeaderboardSlotRows::ContentDownload& row)
{
    switch (row.state) {
    case kStart:
        if (!client.IsCloudEnabled()) {
            row.state = kFinished;
            return 0;
        }
        {
            std::lock_guard lock(h.mutex);
            h.ClearFlags();
        }
        row.offset = 0;
        row.state = kContentDownload;
        return 1;
    case kContentDownload:
        if (row.content == ~uint64_t(0)) return -1;
        Issue(h, client, kContent, client.UGCDownload(row.content), [](Holder& k, const Event& e) {
            k.contentOk = e.result == host::store::kResultOk;
            k.content = k.contentOk ? e.data : std::vector<uint8_t>();
            if (!k.contentOk) OutputDebugText("OnUGCDownload .. IO failure\n");
        });
        row.state = kWaitContent;
        return 1;
    case kWaitContent: {
        if (!Done(h, kContent)) return 1;
        std::lock_guard lock(h.mutex);
        if (!h.contentOk) return -1;
        row.state = kContentRead;
        return 1;
    }
    case kContentRead: {
        // Reads on from the running offset; content larger than the buffer fails.
        std::lock_guard lock(h.mutex);
        // Keeps the subtraction below from wrapping if a later download is shorter than what was
        // already read.
        if (row.offset > h.content.size()) return -1;
        const size_t rest = h.content.size() - row.offset;
        // The room left is capacity less offset, held at 0 or more. 300 bytes for a buffer of 100
        // fail here, before a byte is copied.
        if (rest > row.capacity - std::min(row.capacity, row.offset)) return -1;
        if (rest > 0) {
            std::memcpy(row.buffer + row.offset, h.content.data() + row.offset, rest);
            row.offset += rest;
            row.state = kContentDownload;
            return 1;
        }
        if (row.bytesRead) *row.bytesRead = int64_t(row.offset);
        row.state = kFinished;
        return 0;
    }
    default:
        return 0;
    }
}

}  // namespace

void CreateSteamLeaderboards()
{
    std::lock_guard lock(g_slotMutex);
    if (!g_holder) g_holder = std::make_unique<Holder>();
    for (int32_t i = 0; i < kLeaderboardSlots; ++i) {
        g_reserved[i] = -1;
        g_rows[i] = {};
    }
}

// ProcessLeaderboardSlot goes on using the Holder after it lets the slots' mutex go, so the
// request workers have to be finished before this runs.
void DestroySteamLeaderboards()
{
    std::lock_guard lock(g_slotMutex);
    if (!g_holder) return;
    for (int kind = kCalls - 1; kind >= 0; --kind) {
        if (g_holder->pending[kind] != 0 && g_holder->pendingClient[kind] != nullptr) {
            g_holder->pendingClient[kind]->CancelCallResult(g_holder->pending[kind]);
        }
    }
    g_holder.reset();
}

int32_t AllocLeaderboardSlot()
{
    std::lock_guard lock(g_slotMutex);
    for (int32_t i = 0; i < kLeaderboardSlots; ++i) {
        if (g_reserved[i] != -1) continue;
        g_reserved[i] = i;
        g_rows[i] = {};
        return i;
    }
    return -1;
}

// Clearing the rows drops the busy marks, which passes the turn to the next busy slot. A call
// still pending stays in the Holder until its answer comes or the next Issue of its kind cancels
// it.
int32_t FreeLeaderboardSlot(int32_t slot)
{
    if (!LeaderboardInRange(slot)) return -1;
    std::lock_guard lock(g_slotMutex);
    g_reserved[slot] = -1;
    g_rows[slot] = {};
    return 0;
}

bool IsLeaderboardSlotBusy(int32_t slot)
{
    if (!LeaderboardInRange(slot)) return false;
    std::lock_guard lock(g_slotMutex);
    return AnyBusy(g_rows[slot]);
}

// The pointer stays valid as the table is static, but freeing or reserving the slot clears what it
// points to, so results have to be read first.
LeaderboardSlotRows* GetLeaderboardSlotRows(int32_t slot)
{
    return LeaderboardInRange(slot) ? &g_rows[slot] : nullptr;
}

void FillLeaderboardSlot(int32_t slot, const std::function<void(LeaderboardSlotRows&)>& fill)
{
    if (!LeaderboardInRange(slot)) return;
    std::lock_guard lock(g_slotMutex);
    // Runs with the slots' mutex held, so fill must not reserve, free, step or query a slot: each
    // of those locks the same mutex.
    fill(g_rows[slot]);
}

// With slots 1 and 3 busy, slot 3 gets 1 until slot 1 is freed. A slot with no busy row also gets
// 1, so a row has to be filled before stepping.
int32_t ProcessLeaderboardSlot(int32_t slot, int32_t* count)
{
    if (!LeaderboardInRange(slot)) return kSlotInvalidArgument;
    Holder* holder = nullptr;
    bool connectionLost = false;
    {
        // Only the lowest busy slot is served; a finished row blocks higher slots until freed.
        std::lock_guard lock(g_slotMutex);
        int32_t lowest = -1;
        for (int32_t i = 0; i < kLeaderboardSlots && lowest < 0; ++i) {
            if (AnyBusy(g_rows[i])) lowest = i;
        }
        if (lowest != slot) return 1;
        holder = g_holder.get();
        connectionLost = g_connectionLost && g_connectionLost();
    }
    Client* client = GetStorefrontClient();
    if (holder == nullptr || client == nullptr) return -1;
    LeaderboardSlotRows& r = g_rows[slot];
    if (r.scoreUpload.busy) return StepUpload(*holder, *client, r.scoreUpload, connectionLost);
    if (r.rangeDownload.busy) return StepDownload(*holder, *client, r.rangeDownload, Download::kRange, count);
    if (r.aroundDownload.busy) return StepDownload(*holder, *client, r.aroundDownload, Download::kAround, count);
    if (r.friendsDownload.busy) return StepDownload(*holder, *client, r.friendsDownload, Download::kFriends, count);
    if (r.fileAttach.busy) return StepAttach(*holder, *client, r.fileAttach);
    return StepContent(*holder, *client, r.contentDownload);
}

void SetLeaderboardConnectionLostQuery(std::function<bool()> query)
{
    std::lock_guard lock(g_slotMutex);
    g_connectionLost = std::move(query);
}

int32_t LeaderboardUploadMethod(int32_t board)
{
    // A negative board falls to keep best, like those from 31 up except 180.
    return (board >= 0 && board <= 30) || board == 180 ? host::store::kForceUpdate : host::store::kKeepBest;
}
