// A player's profile fetched over the in-process storefront: an uploaded profile arrives as the
// shown summary; a player without a stored profile and a busy download slot end in the two error
// states the information panel shows. The in-process storefront serves every cloud read from the
// reading user's own files, so the profile shown is one the viewer uploaded.
#include "code/scene/networkmenucs/ranking/profiledownload.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "code/scene/networkmenucs/ranking/profilesummary.h"
#include "code/scene/networkmenucs/ranking/rankingpagedata.h"
#include "network/profile/cloudstorage.h"
#include "network/profile/networkprofile.h"
#include "platform/sessions/sessionusers_test.h"

namespace {

class ProfileDownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner_ = &world_.Add("owner");
        viewer_ = &world_.Add("viewer");
        SetCloudStorageStartUser(1);
        viewer_->As([] { ResetCloudStorage(); });
        GetLocalProfile().Clear();
        GetRankingPageData().ResetProfile();
    }
    void TearDown() override
    {
        viewer_->As([&] {
            download_.Abort();
            ResetCloudStorage();
        });
        GetLocalProfile().Clear();
        GetRankingPageData().ResetProfile();
    }

    static CNpAccountId Target(const SessionTestUser& user)
    {
        CNpAccountId target;
        target.valid = 1;
        target.id = user.Id();
        std::snprintf(target.text, sizeof target.text, "%llu", static_cast<unsigned long long>(target.id));
        return target;
    }
    // The local profile goes up to the user's cloud data slot; the local profile is cleared again.
    void UploadProfileOf(SessionTestUser& user)
    {
        user.As([&] {
            ASSERT_TRUE(UploadProfileToCloud(2));
            for (int i = 0; i < 2500 && PollCloudStorageRequest(2); ++i) {
                world_.Frame();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            ASSERT_EQ(GetCloudSlotResult(2), 0);
            ReleaseCloudSlot(2);
        });
        GetLocalProfile().Clear();
    }
    // Frames of the viewer's download until it has ended.
    bool RunDownload()
    {
        for (int i = 0; i < 2500 && download_.IsRunning(); ++i) {
            world_.Frame();
            viewer_->As([&] { download_.Update(); });
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return !download_.IsRunning();
    }
    static CNetworkProfileSummary Shown()
    {
        CNetworkProfileSummary shown;
        GetRankingPageData().CopyProfileOut(&shown);
        return shown;
    }

    SessionTestWorld world_;
    SessionTestUser* owner_ = nullptr;
    SessionTestUser* viewer_ = nullptr;
    CNetworkProfileDownload download_;
};

TEST_F(ProfileDownloadTest, TheStoredProfileArrivesAsTheShownSummary)
{
    viewer_->As([] {
        CNetworkPlayerProfile& local = GetLocalProfile();
        std::snprintf(local.stored.storedName, sizeof local.stored.storedName, "%s", "Rival");
        local.stored.rankPoints = 42;
        local.stored.versusStats[3].played[kProfileTotalIndex] = 12;
        local.stored.versusStats[3].won[kProfileTotalIndex] = 7;
    });
    UploadProfileOf(*viewer_);

    ASSERT_TRUE(viewer_->As([&] { return download_.Start(Target(*viewer_)); }));
    EXPECT_EQ(Shown().downloadState, kProfileDownloading) << "the panel waits while the request runs";
    ASSERT_TRUE(RunDownload());
    const CNetworkProfileSummary shown = Shown();
    EXPECT_EQ(shown.downloadState, kProfileReady);
    EXPECT_EQ(shown.name, "Rival");
    EXPECT_EQ(shown.points, 42);
    EXPECT_EQ(shown.blocks[3].totalPlayed, 12u);
    EXPECT_EQ(shown.blocks[3].totalWon, 7u);
    EXPECT_FALSE(viewer_->As([] { return IsCloudSlotIssued(0); })) << "the download slot is free again";
}

TEST_F(ProfileDownloadTest, NoStoredProfileFailsAndABusySlotRefuses)
{
    ASSERT_TRUE(viewer_->As([&] { return download_.Start(Target(*owner_)); }));
    ASSERT_TRUE(RunDownload());
    EXPECT_EQ(Shown().downloadState, kProfileFailed) << "nothing stored: the error view, nothing decoded";
    EXPECT_EQ(Shown().name, "");

    // A replay download holds the slot: the profile request is refused and the slot is left alone.
    viewer_->As([&] {
        ASSERT_TRUE(RequestDataDownload(Target(*owner_), 2));
        CNetworkProfileDownload second;
        EXPECT_FALSE(second.Start(Target(*owner_)));
        EXPECT_EQ(Shown().downloadState, kProfileRefused);
        EXPECT_TRUE(IsCloudSlotIssued(0));
        ReleaseCloudSlot(0);
    });
}

TEST_F(ProfileDownloadTest, AProfileTheDecoderRefusesFailsWithNothingShown)
{
    viewer_->As([] {
        CNetworkPlayerProfile& local = GetLocalProfile();
        std::snprintf(local.stored.storedName, sizeof local.stored.storedName, "%s", "Broken");
        local.stored.rankPoints = 4321;  // outside the profile's range
    });
    UploadProfileOf(*viewer_);
    ASSERT_TRUE(viewer_->As([&] { return download_.Start(Target(*viewer_)); }));
    ASSERT_TRUE(RunDownload());
    EXPECT_EQ(Shown().downloadState, kProfileFailed);
    EXPECT_EQ(Shown().name, "");
}

}  // namespace
