// For tests that run the game against the local storefront service: whether a player's uploads
// from the closing of a rank match reached the service.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "host/storefront_hub.h"
#include "network/profile/cloudstorage.h"
#include "platform/cloud/cloudslots.h"

// True when the service took, from the user of that name and after the match's start marker (the
// cloud marker variable set when the match began), the closing's uploads: the marker cleared
// again, both counters and the online profile. Otherwise false, and why names what is missing.
inline bool MatchUploadsReachedService(const host::store::Hub& hub, const std::string& userName, std::string* why = nullptr)
{
    const std::string marker = CloudVariableFileName(kCloudMarkerVariable, false);
    const std::vector<std::string> wanted = {marker, CloudVariableFileName(kCloudDisconnectVariable, false),
                                             CloudVariableFileName(kCloudMatchCountVariable, false),
                                             CloudDataFileName(kCloudProfileDataId, false)};
    const char* const what[] = {"marker cleared", "disconnect counter", "match counter", "profile"};
    std::vector<std::string> after;
    bool started = false;
    for (const host::store::Hub::Upload& upload : hub.ReceivedUploads()) {
        if (upload.userName != userName || upload.kind != host::store::Hub::Upload::Kind::kFile) continue;
        if (started) after.push_back(upload.name);
        else started = upload.name == marker;
    }
    std::string missing;
    if (!started) missing = "start marker";
    for (size_t i = 0; started && i < wanted.size(); ++i) {
        if (std::find(after.begin(), after.end(), wanted[i]) != after.end()) continue;
        missing += missing.empty() ? "" : ", ";
        missing += what[i];
    }
    if (why != nullptr) *why = missing.empty() ? std::string() : userName + ": no " + missing;
    return missing.empty();
}
