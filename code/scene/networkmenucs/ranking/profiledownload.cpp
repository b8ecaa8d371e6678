/*
 * Runs one profile request in a shared cloud slot and turns its outcome into the published
 * summary. Start issues the request, Update polls it once per call, and Finish decodes the data
 * after polling reports the end. Finish and Abort both give the slot back.
 */
#include "code/scene/networkmenucs/ranking/profiledownload.h"

#include <memory>

#include "code/scene/networkmenucs/ranking/profilesummary.h"
#include "code/scene/networkmenucs/ranking/rankingpagedata.h"
#include "network/profile/cloudstorage.h"
#include "network/profile/networkprofile.h"

namespace {

// The cloud storage's download requests run in its slot 0.
constexpr int32_t kDownloadSlot = 0;

void PublishProfileState(int32_t state)
{
    CNetworkProfileSummary summary;
    summary.downloadState = state;
    GetRankingPageData().CopyProfileIn(summary);
}

}  // namespace

CNetworkProfileDownload::~CNetworkProfileDownload()
{
    Abort();
}

bool CNetworkProfileDownload::Start(const CNpAccountId& target)
{
    // An own request still running would otherwise make the slot look busy below.
    Abort();
    // Another download (a replay) holds the slot: the profile cannot be fetched now.
    if (IsCloudSlotIssued(kDownloadSlot) || !RequestDataDownload(target, kCloudProfileDataId)) {
        PublishProfileState(kProfileRefused);
        return false;
    }
    running_ = true;
    PublishProfileState(kProfileDownloading);
    return true;
}

void CNetworkProfileDownload::Update()
{
    if (!running_ || PollCloudStorageRequest(kDownloadSlot)) return;
    Finish();
}

void CNetworkProfileDownload::Finish()
{
    running_ = false;
    auto profile = std::make_unique<CNetworkPlayerProfile>();
    const bool loaded = GetCloudSlotResult(kDownloadSlot) >= 0 && IsDownloadPresent() == 1 &&
                        LoadDownloadedProfileInto(*profile);
    // The slot is held until decoding is over, and released before the check so that a failure
    // frees it too.
    ReleaseCloudSlot(kDownloadSlot);
    if (!loaded) {
        PublishProfileState(kProfileFailed);
        return;
    }
    CNetworkProfileSummary summary;
    summary.BuildFrom(*profile, kProfileReady);
    GetRankingPageData().CopyProfileIn(summary);
}

void CNetworkProfileDownload::Abort()
{
    // Without this guard, a download that was refused would release a slot held by someone else.
    if (!running_) return;
    running_ = false;
    ReleaseCloudSlot(kDownloadSlot);
}
