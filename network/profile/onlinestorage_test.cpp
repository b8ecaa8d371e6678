// Two users on the local storefront service: A records a score with its details and an attached
// replay and puts its profile and counters in the cloud; the service restarts; B reads the ranking,
// A's row and details, and downloads the replay; A's profile and counters come back unchanged.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "host/storefront_service.h"
#include "network/profile/cloudstorage.h"
#include "network/profile/leaderboardtable.h"
#include "network/profile/networkprofile.h"
#include "platform/cloud/leaderboardrequests.h"
#include "platform/storefront/onlinecontext.h"

namespace {

// Drives one web-API request to its end on the given user's behalf. The loop allows 3000 polls
// about a millisecond apart, so a dead service ends the test instead of hanging it. The ASSERT
// macros return from this helper alone, so callers still check Result() before they use the data.
void RunAs(OnlineContext& user, CNpCppWebApiBase& request)
{
    OnlineContextBinding binding(user);
    ASSERT_TRUE(request.Start(1));
    for (int i = 0; i < 3000 && request.Poll(); ++i) {
        user.client->RunCallbacks();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The loop also ends when the tries run out; polling once more tells a finished request from a
    // timed-out one.
    ASSERT_FALSE(request.Poll());
}

// Unlike RunAs this neither binds the user nor reports a timeout: the caller must hold a binding
// for the same user, and reads the slot's result afterwards to learn how the request ended.
template <class Poll>
void Wait(OnlineContext& user, Poll poll)
{
    for (int i = 0; i < 3000 && poll(); ++i) {
        user.client->RunCallbacks();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(OnlineStorage, ScoresReplaysAndProfilesSurviveAServiceRestart)
{
    // The clock's tick count in the name keeps one run from finding the files of another.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("zvonline_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(folder);
    host::store::ServiceOptions options;
    // Both service instances get this folder, and it is what carries data across the restart.
    options.folder = folder.string();
    std::string why;
    OnlineContext a, b;

    CMatchSideSlots pair;
    pair.SetName(0, "alpha");
    pair.SetName(1, "beta");
    pair.words[1] = 500;  // the score's low word
    const std::vector<uint8_t> details = BuildSidePairBlock(pair);
    std::vector<uint8_t> replay(2000);
    // Multiplying by 13 and cutting to a byte gives a pattern that takes 256 bytes to repeat (i =
    // 20 gives 260, stored as 4), so lost or shifted bytes show up in the comparison.
    for (size_t i = 0; i < replay.size(); ++i) replay[i] = uint8_t(i * 13);
    std::vector<uint8_t> profile(CNetworkPlayerProfile::kCloudBufferBytes);
    {
        host::store::Service service(options);
        ASSERT_TRUE(service.Start());
        a.client = host::store::ConnectToService(service.Port(), options.folder, "a", &why);
        ASSERT_TRUE(a.client) << why;
        // Requests started in this block run as A; RunAs makes its own binding for each call.
        OnlineContextBinding binding(a);
        ASSERT_EQ(StartLeaderboardLayer(), 0);
        SetLeaderboardStartUser(1);
        ASSERT_TRUE(StartLeaderboardRequest(0, 211, pair, replay));
        Wait(a, [] { return PollLeaderboardRequest(0); });
        EXPECT_EQ(GetLeaderboardResult(0), 0);

        SetCloudStorageStartUser(1);
        GetLocalProfile().Clear();
        GetLocalProfile().stored.rank = 7;
        // Starting from 41, the single CountMatch below must lead to the 42 read back after the
        // restart.
        GetLocalProfile().matchCount = 41;
        ASSERT_TRUE(UploadProfileToCloud(0));
        Wait(a, [] { return PollCloudStorageRequest(0); });
        ASSERT_EQ(GetCloudSlotResult(0), 0);
        // Taken after the upload and before CountMatch, so these bytes describe the profile as it
        // was uploaded.
        GetLocalProfile().Serialize(profile.data());
        ASSERT_TRUE(CountMatch());
        Wait(a, [] { return PollCloudStorageRequest(0); });
        ASSERT_EQ(GetCloudSlotResult(0), 0);
        // Tear-down runs from the users of the connection to its provider: requests and cloud
        // state first, then the client, then the service.
        AbortAllLeaderboardRequests();
        ResetCloudStorage();
        a.client.reset();
        service.Stop();
    }

    // A fresh service object, so whatever it answers must come from the folder and not from the
    // first one's memory.
    host::store::Service service(options);
    ASSERT_TRUE(service.Start());
    a.client = host::store::ConnectToService(service.Port(), options.folder, "a", &why);
    b.client = host::store::ConnectToService(service.Port(), options.folder, "b", &why);
    ASSERT_TRUE(a.client && b.client) << why;
    CreateSteamLeaderboards();

    CNpCppWebApiLeaderboardsGetRanking ranking;
    ranking.SetBoard(211);
    ranking.SetFirstRank(0);
    // Ten rows are asked for though one score exists, so RowsFilled must report the rows found and
    // not the rows requested.
    ranking.SetRowCount(10);
    RunAs(b, ranking);
    ASSERT_EQ(ranking.Result(), 0);
    ASSERT_EQ(ranking.RowsFilled(), 1);
    const CNpMemberParam row = ranking.GetRow(0);
    EXPECT_EQ(row.account.id, a.client->GetSteamID());
    EXPECT_EQ(row.score, 500);
    // The length is checked before the comparison so that it stays inside the row's data. The row
    // may hold more than was sent; just the leading bytes must match.
    ASSERT_GE(row.data.largeLength, details.size());
    EXPECT_TRUE(std::equal(details.begin(), details.end(), row.data.large.begin()));

    CNpCppWebApiLeaderboardsGetLargeDataByObjectId download;
    // The row's object id is B's sole link to the replay, so this also proves that the score and
    // its attachment stayed connected.
    download.SetObjectId(row.objectId);
    // Larger than the 2000-byte replay, so one request fetches it whole.
    download.SetBuffer(4096);
    RunAs(b, download);
    ASSERT_EQ(download.Result(), 0);
    ASSERT_EQ(download.Total(), int64_t(replay.size()));
    EXPECT_TRUE(std::equal(replay.begin(), replay.end(), download.Data().begin()));

    {
        OnlineContextBinding binding(a);
        ASSERT_TRUE(RequestProfileDownload());
        Wait(a, [] { return PollCloudStorageRequest(0); });
        // Loading into a separate object keeps values still held by the local profile from making
        // the comparison pass.
        CNetworkPlayerProfile back;
        ASSERT_TRUE(LoadDownloadedProfileInto(back));
        std::vector<uint8_t> again(profile.size());
        back.Serialize(again.data());
        EXPECT_EQ(again, profile);
        ASSERT_TRUE(RequestCloudVariables());
        Wait(a, [] { return PollCloudStorageRequest(0); });
        int64_t counters[2];
        GetCloudCounters(counters);
        EXPECT_EQ(counters[1], 42);
        ResetCloudStorage();
    }
    DestroySteamLeaderboards();
    // The local profile is shared by the whole process, so it is emptied for tests that run later.
    GetLocalProfile().Clear();
    a.client.reset();
    b.client.reset();
    service.Stop();
    std::filesystem::remove_all(folder);
}

}  // namespace
