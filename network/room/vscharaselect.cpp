/*
 * Stores the two players' entry records by match serial on the receiving side and sends them out
 * on the owner's side. SetPage fills one slot of a page and moves the page to the front of the
 * order, and FindPage returns a page only once both slots are valid. CPlayerEntryBroadcast waits
 * for both members' entries, copies them into the room and sends them to the other connections in
 * a single pass.
 */
#include "network/room/vscharaselect.h"

#include "librariesandsdks/ggpo/kitlog.h"
#include "network/room/networkroom.h"
#include "network/transport/ratelimitedlog.h"

namespace {

CRateLimitedLog g_entryPageLog("VsCharaSelectData::SetPage");

}  // namespace

void VsCharaSelectData::Page::Reset()
{
    used = 0;
    serial = 0;
    for (CNetworkEntryRecord& entry : entries) entry.Reset();
}

void VsCharaSelectData::Reset()
{
    for (size_t i = 0; i < pages_.size(); ++i) {
        pages_[i].Reset();
        // order_ points into this object's own pages_; sorting moves these pointers and never the
        // records.
        order_[i] = &pages_[i];
    }
}

void VsCharaSelectData::LogPageLines(const char* what, int32_t position)
{
    KitLog("\n");
    KitLog("$$$$$$$$$$$$$$$$$$$$$$$$$$$\n");
    KitLog("VsCharaSelectData->%s:%u\n", what, unsigned(position));
    KitLog("$$$$$$$$$$$$$$$$$$$$$$$$$$$\n");
}

// Shifts the pages in front back by one: position 2 turns A B C D into C A B D.
void VsCharaSelectData::MoveToFront(int32_t position)
{
    Page* page = order_[size_t(position)];
    for (int32_t i = position; i > 0; --i) order_[size_t(i)] = order_[size_t(i - 1)];
    order_[0] = page;
}

int32_t VsCharaSelectData::SetPage(uint32_t serial, int32_t slot, bytes::ByteReader& reader)
{
    // A page holds the two players' records: a slot beyond them is dropped, as is a record that
    // does not read whole.
    if (slot != 0 && slot != 1) {
        g_entryPageLog.Write(__LINE__, "player entry for slot %d dropped", slot);
        return -1;
    }
    // Read into a local record first, so a message that is cut short leaves the stored pages
    // untouched.
    CNetworkEntryRecord record;
    record.Read(reader, true);
    if (!reader.ok()) {
        g_entryPageLog.Write(__LINE__, "player entry for serial %u cut short, dropped", serial);
        return -1;
    }
    int32_t position = kPages - 1;
    bool found = false;
    for (int32_t k = 0; k < kPages; ++k) {
        const Page& page = *order_[size_t(k)];
        // Stopping at the first unused page cannot miss a match further on: every page set moves
        // to the front, so the used ones always come before the unused ones.
        if (!page.used || page.serial == serial) {
            position = k;
            found = true;
            break;
        }
    }
    LogPageLines("SetPage", position);
    MoveToFront(position);
    Page& page = *order_[0];
    // A page with the same serial is kept, so the second player's record joins the first. A reused
    // or fresh page is cleared, or an old opponent's record could make it look complete.
    if (!found || !page.used) page.Reset();
    page.serial = serial;
    page.used = 1;
    page.entries[size_t(slot)].CopyFrom(record, true);
    return position;
}

// Leaves the order as it is. The pointer refers to a stored page that a later SetPage may
// overwrite; the other overload hands out copies.
const VsCharaSelectData::Page* VsCharaSelectData::FindPage(uint32_t serial) const
{
    for (int32_t k = 0; k < kPages; ++k) {
        const Page& page = *order_[size_t(k)];
        if (page.serial == serial && page.Complete()) {
            LogPageLines("FindPage", k);
            return &page;
        }
    }
    return nullptr;
}

bool VsCharaSelectData::FindPage(uint32_t serial, std::array<CNetworkEntryRecord, 2>& out) const
{
    const Page* page = FindPage(serial);
    if (!page) return false;
    for (size_t k = 0; k < 2; ++k) out[k].CopyFrom(page->entries[k], true);
    return true;
}

void CPlayerEntryBroadcast::Start(int32_t member0, int32_t member1)
{
    if (!room_.IsOwner()) return;
    members_ = {member0, member1};
    started_ = 1;
    state_ = kWaiting;
}

void CPlayerEntryBroadcast::Reset()
{
    state_ = kIdle;
    started_ = 0;
    members_ = {-1, -1};
}

bool CPlayerEntryBroadcast::Update()
{
    if (state_ == kWaiting) {
        for (int32_t member : members_) {
            if (member < 0 || member >= kRoomRows) return true;
            const CNetworkEntryRecord& entry = room_.MemberEntry(member);
            // Both entries must be valid and no longer dirty before either is sent.
            if (!entry.valid || entry.dirty) return true;
        }
        // Falls into the sending below within the same call.
        state_ = kSending;
    }
    if (state_ == kSending) {
        for (int32_t k = 0; k < 2; ++k) room_.PlayerEntry(k).CopyFrom(room_.MemberEntry(members_[size_t(k)]), true);
        // Ownership is tested again, as it may have changed since Start; without it the entries
        // are still copied and the state still ends in kDone.
        if (room_.IsOwner())
            for (int32_t r = 0; r < kRoomRows; ++r) {
                CRoomMemberConnection& row = room_.Row(r);
                // A row skipped here gets no later attempt, because the state becomes kDone after
                // this one pass.
                if (!row.InUse() || r == room_.LocalIndex() || row.IsBusy()) continue;
                for (int32_t k = 0; k < 2; ++k) room_.SendPlayerEntryTo(row, k);
            }
        state_ = kDone;
    }
    return state_ != kDone && state_ != kIdle;
}
