/*
 * Builds the title-cloud requests of the online profile, starts them in the slots of
 * CloudStorageSlots() and turns finished answers into profile data. Downloads, variable reads and
 * variable writes share slot 0, so an answer has to be read before the next of them starts; only a
 * profile upload lets the caller choose its slot. The order is request, PollCloudStorageRequest
 * until it answers false, then the readers. The readers go through Finished, which gives nothing
 * unless slot 0 holds a completed request of the expected kind with result 0. The counters live in
 * the local profile and are sent from there.
 */
#include "network/profile/cloudstorage.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "network/match/matchrecords.h"
#include "network/profile/networkprofile.h"
#include "network/profile/shownrecords.h"
#include "platform/cloud/cloudrequests.h"
#include "platform/storefront/accountcache.h"
#include "platform/storefront/webapislots.h"

namespace {

constexpr size_t kProfileBytes = CNetworkPlayerProfile::kCloudBufferBytes;
constexpr size_t kSmallDataBytes = 31744;
constexpr int32_t kProfileDataId = kCloudProfileDataId;
constexpr int32_t kSmallDataId = 2;


CNpAccountId LocalTarget()
{
    CNpAccountId account;
    account.valid = 1;
    account.id = LocalUserId();
    return account;
}

using Download = CNpCppWebApiTitleCloudStorageGetMultiDataStatusesByUserThenDownloadData;
using VariablesRead = CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser;

// Slot 0's request when it is of the kind and finished with result 0.
template <class Request>
Request* Finished(int32_t kind)
{
    // The kind is compared before the cast because the slot only hands out a base pointer; a wrong
    // kind would make the static_cast below invalid.
    if (CloudStorageSlots().Kind(0) != kind) return nullptr;
    auto* request = static_cast<Request*>(CloudStorageSlots().Request(0));
    if (request == nullptr || request->Poll() || request->Result() != 0) return nullptr;
    return request;
}

// A non-null entry only says that the download succeeded. Whether a file was stored is told by its
// present flag, which callers test separately.
const CloudDataEntry* DownloadedEntry()
{
    Download* d = Finished<Download>(kCloudSlotDownload);
    return d ? d->Entry(0) : nullptr;
}

// The index is the position in the list of requested ids, not the variable id: after a read of {1,
// 2, 3}, index 0 is the reset marker, 1 the disconnect counter and 2 the match counter.
const CloudVariableEntry* Variable(int32_t index)
{
    VariablesRead* v = Finished<VariablesRead>(kCloudSlotVariablesRead);
    if (!v || index < 0 || size_t(index) >= v->Entries().size()) return nullptr;
    return &v->Entries()[size_t(index)];
}

// A counter variable: 0 when absent or negative.
int64_t Counter(int32_t index)
{
    const CloudVariableEntry* e = Variable(index);
    return e && e->present && e->value > 0 ? e->value : 0;
}

bool StartDownload(const CNpAccountId& target, int32_t dataId, size_t capacity)
{
    auto request = std::make_unique<Download>();
    request->Allocate();
    request->SetData(dataId, capacity);
    request->SetCloudTargetAccount(&target);
    return CloudStorageSlots().Start(0, kCloudSlotDownload, std::move(request));
}

bool StartVariablesRead(const CNpAccountId& target, const std::vector<int32_t>& ids)
{
    auto request = std::make_unique<VariablesRead>();
    request->SetIds(ids);
    request->SetCloudTargetAccount(&target);
    return CloudStorageSlots().Start(0, kCloudSlotVariablesRead, std::move(request));
}

// Each pair is a variable id and its new value. Writes go to the signed-in player's own storage;
// there is no target parameter as the reads have.
bool StartVariablesWrite(const std::vector<std::pair<int32_t, int64_t>>& pairs)
{
    auto request = std::make_unique<CNpCppWebApiTitleCloudStorageSetMultiVariablesByUser>();
    request->SetCount(int32_t(pairs.size()));
    for (size_t i = 0; i < pairs.size(); ++i) request->SetEntry(int32_t(i), pairs[i].first, pairs[i].second);
    const CNpAccountId target = LocalTarget();
    request->SetCloudTargetAccount(&target);
    return CloudStorageSlots().Start(0, kCloudSlotVariablesWrite, std::move(request));
}

bool StartUpload(int32_t slot, int32_t dataId, const uint8_t* data, size_t length)
{
    auto request = std::make_unique<CNpCppWebApiTitleCloudStorageSetDataInfoThenUploadData>();
    request->SetData(length);
    // SetSlotId takes the cloud data id here, not the request slot, which is only used by Start
    // below.
    request->SetSlotId(dataId);
    request->SetDataBytes(data, length);
    request->SetInfo("");
    const CNpAccountId target = LocalTarget();
    request->SetCloudTargetAccount(&target);
    return CloudStorageSlots().Start(slot, kCloudSlotUpload, std::move(request));
}

// Adding 1 to the largest int64_t would be undefined behaviour, so a full counter stays where it
// is.
int64_t SaturatingIncrement(int64_t v)
{
    return v == std::numeric_limits<int64_t>::max() ? v : v + 1;
}

}  // namespace

void SetCloudStorageStartUser(uint32_t user)
{
    CloudStorageSlots().startUser = user;
}

void SetCloudStorageRequestValue(int32_t value)
{
    CloudStorageSlots().requestValue = value;
}

bool RequestProfileDownload()
{
    return StartDownload(LocalTarget(), kProfileDataId, kProfileBytes);
}

// The capacity is the profile's buffer size whatever data id is asked for.
bool RequestDataDownload(const CNpAccountId& target, int32_t dataId)
{
    return StartDownload(target, dataId, kProfileBytes);
}

bool RequestSmallDataDownload(const CNpAccountId& target, int32_t kind)
{
    // Kinds 0 to 4 all read data id 2. Another kind, such as 5, passes -1, with which the request
    // does not start and false is returned.
    return StartDownload(target, kind >= 0 && kind <= 4 ? kSmallDataId : -1, kSmallDataBytes);
}

int32_t IsDownloadPresent()
{
    const CloudDataEntry* e = DownloadedEntry();
    return e ? (e->present ? 1 : 0) : -1;
}

// 0 stands for an empty file as well as for no file or no finished download; IsDownloadPresent
// tells these apart.
size_t GetDownloadedSize()
{
    const CloudDataEntry* e = DownloadedEntry();
    return e && e->present ? e->length : 0;
}

bool CopyDownloadedData(uint8_t* destination, size_t length)
{
    const CloudDataEntry* e = DownloadedEntry();
    if (!e || !e->present) return false;
    // The smallest of the three lengths bounds the copy: a 3-byte file read into 8 bytes writes 3
    // and leaves the other 5 alone. A destination that is too short gets a truncated copy and
    // still true, so compare with GetDownloadedSize first.
    std::memcpy(destination, e->buffer.data(), std::min({length, e->length, e->buffer.size()}));
    return true;
}

bool LoadDownloadedProfile()
{
    const CloudDataEntry* e = DownloadedEntry();
    if (!e || !e->present) {
        // A download that failed or is still running ends here just like a missing file, and the
        // local stored section is cleared. Poll to the end and check the slot's result before
        // calling.
        LoadLocalProfile(nullptr, 0, 0);
        return false;
    }
    // The cast needs no further check: DownloadedEntry gave an entry, so slot 0 holds a Download.
    const auto* d = static_cast<Download*>(CloudStorageSlots().Request(0));
    return LoadLocalProfile(e->buffer.data(), e->length, d->Timestamp());
}

// Without a downloaded file the given profile is left untouched, unlike LoadDownloadedProfile,
// which clears the stored section of the local one.
bool LoadDownloadedProfileInto(CNetworkPlayerProfile& profile)
{
    const CloudDataEntry* e = DownloadedEntry();
    if (!e || !e->present) return false;
    profile.cloudTime = static_cast<Download*>(CloudStorageSlots().Request(0))->Timestamp();
    return profile.Deserialize(e->buffer.data(), e->length);
}

bool RequestCloudVariables()
{
    // The order of the ids matters: the counter functions below read the answer by position.
    return StartVariablesRead(LocalTarget(), {1, 2, 3});
}

bool RequestCloudVariablesFor(const CNpAccountId& target, int32_t kind)
{
    if (kind == 3) return StartVariablesRead(target, {21, 22, 23});
    // A kind above 4 is itself the variable id, repeated for all three places: 7 asks for {7, 7,
    // 7}. Kinds other than 3 up to and including 4 fall through to the profile's own variables.
    if (kind > 4) return StartVariablesRead(target, {kind, kind, kind});
    return StartVariablesRead(target, {1, 2, 3});
}

// Unlike Counter, this passes negative values through; 0 can mean a stored 0 or an absent
// variable.
int64_t GetCloudVariable(int32_t index)
{
    const CloudVariableEntry* e = Variable(index);
    return e && e->present ? e->value : 0;
}

// The answer is 1 even when no read has finished, with both counters 0; AreCloudCountersPresent is
// the one to ask whether they are real.
int32_t GetCloudCounters(int64_t out[2])
{
    out[0] = Counter(1);
    out[1] = Counter(2);
    return 1;
}

int32_t AreCloudCountersPresent()
{
    if (!Finished<VariablesRead>(kCloudSlotVariablesRead)) return -1;
    return Variable(1)->present && Variable(2)->present ? 1 : 0;
}

// The counters are copied before the marker is looked at, so they are taken over even when the
// answer is false. Without a finished read both become 0 and the answer is true.
bool ApplyCloudVariablesToProfile()
{
    CNetworkPlayerProfile& p = GetLocalProfile();
    p.disconnectCount = Counter(1);
    p.matchCount = Counter(2);
    const CloudVariableEntry* marker = Variable(0);
    return !(marker && marker->present && marker->value == 1);
}

// The marker is written as 0 together with the counters, so this also ends the state that
// MarkCloudReset began. If it never runs after a mark, the next ApplyCloudVariablesToProfile
// answers false.
bool UploadSessionCounters()
{
    const CNetworkPlayerProfile& p = GetLocalProfile();
    return StartVariablesWrite(
        {{kCloudMarkerVariable, 0}, {kCloudDisconnectVariable, p.disconnectCount}, {kCloudMatchCountVariable, p.matchCount}});
}

// Only the marker is written; the stored counters keep their values.
bool MarkCloudReset()
{
    return StartVariablesWrite({{kCloudMarkerVariable, 1}});
}

// The local count goes up before the upload starts and stays up when the upload fails, so a later
// upload carries it.
bool CountMatch()
{
    CNetworkPlayerProfile& p = GetLocalProfile();
    p.matchCount = SaturatingIncrement(p.matchCount);
    return UploadSessionCounters();
}

// A disconnected match counts in both totals: with 10 matches and 4 disconnects it leaves 11 and
// 5.
bool CountDisconnectedMatch()
{
    CNetworkPlayerProfile& p = GetLocalProfile();
    p.matchCount = SaturatingIncrement(p.matchCount);
    p.disconnectCount = SaturatingIncrement(p.disconnectCount);
    return UploadSessionCounters();
}

bool UploadProfileToCloud(int32_t slot)
{
    // This has to come before Serialize, which takes the profile as it stands at that moment.
    UpdateLocalShownRecords();
    // The whole zero-filled buffer is uploaded, so the stored file has the same size whatever the
    // profile holds.
    std::vector<uint8_t> blob(kProfileBytes);
    GetLocalProfile().Serialize(blob.data());
    return StartUpload(slot, kProfileDataId, blob.data(), blob.size());
}

bool UploadData(int32_t kind, const uint8_t* data, size_t length)
{
    // Kinds 0 to 4 share one file: data sent as kind 1 is what a small download of kind 0 brings
    // back.
    return StartUpload(0, kind >= 0 && kind <= 4 ? kSmallDataId : 255, data, length);
}

// False means ended or never issued, so success has to be read from GetCloudSlotResult. The
// completion step runs again on each further poll of an ended slot that is still issued.
bool PollCloudStorageRequest(int32_t slot)
{
    CWebApiSlotTable& slots = CloudStorageSlots();
    if (!slots.Issued(slot)) return false;
    if (slots.Poll(slot)) return true;
    ApplyCloudSlotResult(slot);
    return false;
}

void ApplyCloudSlotResult(int32_t slot)
{
    constexpr int64_t kCachedAccountSeconds = 14400;
    CWebApiSlotTable& slots = CloudStorageSlots();
    const int32_t kind = slots.Kind(slot);
    bool named = false;
    if (kind == kCloudSlotDownload) {
        // A pointer dynamic_cast of null gives null, so an empty slot simply names nobody. The
        // loop ends at the null that Entry gives past the last item.
        if (const auto* d = dynamic_cast<const Download*>(slots.Request(slot)))
            for (size_t i = 0; const CloudDataEntry* entry = d->Entry(i); ++i) named = named || entry->present;
    } else if (kind == kCloudSlotVariablesRead) {
        if (const auto* v = dynamic_cast<const VariablesRead*>(slots.Request(slot)))
            for (const CloudVariableEntry& entry : v->Entries()) named = named || entry.present;
    }
    // The storefront's cloud names one user per stored item: the account whose storage was read.
    const auto* request = dynamic_cast<const CTitleCloudRequest*>(slots.Request(slot));
    // Uploads and variable writes leave here because they never set named, and so does a read that
    // found nothing stored.
    if (!named || request == nullptr || request->Target().valid == 0 || request->Target().id == 0) return;
    CNpOnlineId onlineId;
    onlineId.Set(request->Target().text);
    GetAccountCache().SetEntry(request->Target().id, onlineId, kCachedAccountSeconds);
}

// The result outlives the request: it can still be read after ReleaseCloudSlot.
int32_t GetCloudSlotResult(int32_t slot)
{
    return CloudStorageSlots().Result(slot);
}

bool IsCloudSlotIssued(int32_t slot)
{
    return CloudStorageSlots().Issued(slot);
}

void ReleaseCloudSlot(int32_t slot)
{
    CloudStorageSlots().Release(slot);
}

void ReleaseAllCloudSlots()
{
    CloudStorageSlots().ReleaseAll();
}

void ResetCloudStorage()
{
    ReleaseAllCloudSlots();
    ResetCloudSlots();
}
