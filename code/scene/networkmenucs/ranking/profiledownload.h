// Fetches another player's public profile for the information panel: the serialised profile in
// the player's cloud data slot is downloaded, decoded through the profile's own range checks and
// published as the profile summary of the ranking page data. While the request runs the summary
// says downloading; a request that cannot start says refused; a failed download, a missing file
// or a profile the decoder refuses says failed. The panel waits on that state.
#pragma once

#include <cstdint>

#include "platform/storefront/npaccount.h"

class CNetworkProfileDownload {
public:
    CNetworkProfileDownload() = default;
    ~CNetworkProfileDownload();
    CNetworkProfileDownload(const CNetworkProfileDownload&) = delete;
    CNetworkProfileDownload& operator=(const CNetworkProfileDownload&) = delete;

    // Starts the download of the target's profile; false (summary refused) when the cloud's
    // download slot is busy or the request is refused.
    bool Start(const CNpAccountId& target);
    // One frame: when the request has ended, the summary becomes ready or failed.
    void Update();
    // Drops a running request; the summary keeps its last state.
    void Abort();
    [[nodiscard]] bool IsRunning() const { return running_; }

private:
    void Finish();
    bool running_ = false;
};
