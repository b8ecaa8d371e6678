/*
 * Runs the cloud requests against an in-memory storefront hub, from start through polling to the
 * result. The fixture puts a client of that hub into the program's online context, which the
 * requests' workers use, and puts the former client back afterwards. The tests write, read and
 * delete variables and data slots, refuse requests that have nothing to do, and switch cloud
 * storage off to compare the failure codes. Since slots and the wake-up flag outlive a single
 * test, they are reset around it.
 */
#include "platform/cloud/cloudrequests.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "host/storefront_client.h"
#include "host/storefront_hub.h"
#include "platform/storefront/onlinecontext.h"

namespace {

// The requests' workers reach the storefront through the program's own context here.
struct CloudRequestFixture : ::testing::Test {
    CloudRequestFixture() {
        // The context belongs to the whole program, so its client is set aside here rather than
        // lost.
        saved = std::move(GetOnlineContext().client);
        GetOnlineContext().client = hub.Connect("alice");
        ResetCloudSlots();
    }
    // Assigning in the destructor's body drops the test client while the hub it is connected to
    // still exists; members are destroyed only after the body.
    ~CloudRequestFixture() override { GetOnlineContext().client = std::move(saved); }
    host::store::Hub hub;
    std::unique_ptr<host::store::Client> saved;
};

void RunToEnd(CNpCppWebApiBase& r) {
    // A failed assertion leaves only this helper, and the calling test goes on to its own checks.
    ASSERT_TRUE(r.Start(1));
    // Polls up to 500 times with 2 ms between, so a request that hangs gives up after about a
    // second and shows in the result check.
    for (int i = 0; i < 500 && r.Poll(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

TEST_F(CloudRequestFixture, SetThenGetVariables) {
    CNpCppWebApiTitleCloudStorageSetMultiVariablesByUser set;
    // Two entries but only one filled: the second keeps id -1 and must not be sent.
    set.SetCount(2);
    set.SetEntry(0, 2, 10);
    RunToEnd(set);
    EXPECT_EQ(set.Result(), kNpResultSuccess);
    set.Finish();

    // Only variable 2 exists: its entry is filled, the others stay absent.
    CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser get;
    get.SetIds({1, 2, 3});
    RunToEnd(get);
    ASSERT_EQ(get.Result(), kNpResultSuccess);
    ASSERT_EQ(get.Entries().size(), 3u);
    EXPECT_FALSE(get.Entries()[0].present);
    EXPECT_TRUE(get.Entries()[1].present);
    EXPECT_EQ(get.Entries()[1].value, 10);
    EXPECT_FALSE(get.Entries()[2].present);
    get.Finish();

    // The same request object runs again after Finish, which frees it for another start. No
    // wake-up scene runs here, so the plain failure code is expected.
    hub.SetCloudEnabled(false);
    RunToEnd(get);
    EXPECT_EQ(get.Result(), kNpResultNoJobSlot);
    get.Finish();

    CNpCppWebApiTitleCloudStorageSetMultiVariablesByUser empty;
    // Without SetCount there are no entries, so Prepare refuses and the worker has nothing to run.
    EXPECT_FALSE(empty.Start(1));
    EXPECT_EQ(empty.Result(), kNpResultNotStarted);
}

// While the start-up's wake-up scene runs, a variables get refused for want of cloud storage says
// which switch is off: the account's first, then the application's. Elsewhere it is a plain
// failure.
TEST_F(CloudRequestFixture, AVariablesGetDuringTheWakeUpSceneSaysWhichCloudSwitchIsOff) {
    struct Case {
        bool forApp, forAccount, wakeup;
        int32_t result;
    };
    // With both switches off, as in the third case, the account's reason wins. The fourth and
    // fifth repeat the first two without the scene and lose the reason.
    const Case cases[] = {
        {true, false, true, kNpResultCloudOffAccount},
        {false, true, true, kNpResultCloudOffApp},
        {false, false, true, kNpResultCloudOffAccount},
        {true, false, false, kNpResultNoJobSlot},
        {false, true, false, kNpResultNoJobSlot},
        {true, true, true, kNpResultSuccess},
    };
    const host::store::StoreId alice = GetOnlineContext().client->GetSteamID();
    for (const Case& c : cases) {
        hub.SetCloudEnabled(c.forApp);
        hub.SetCloudEnabledForAccount(alice, c.forAccount);
        SetCloudWakeupSceneRunning(c.wakeup);
        CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser get;
        get.SetIds({1});
        RunToEnd(get);
        EXPECT_EQ(get.Result(), c.result) << c.forApp << c.forAccount << c.wakeup;
        get.Finish();
    }
    // The flag is set for the whole program and the fixture does not reset it, so leaving it on
    // would change the failure codes in later tests.
    SetCloudWakeupSceneRunning(false);
}

// Uploads `bytes` bytes (value i for byte i) to a data slot.
int32_t Upload(int32_t dataSlot, size_t bytes) {
    CNpCppWebApiTitleCloudStorageSetDataInfoThenUploadData up;
    // Comes first, because it sizes the buffer and resets the slot id, length and info.
    up.SetData(bytes);
    up.SetSlotId(dataSlot);
    std::vector<uint8_t> data(bytes);
    for (size_t i = 0; i < bytes; ++i) data[i] = uint8_t(i);
    up.SetDataBytes(data.data(), data.size());
    // The empty text still stores its terminator; without this call Prepare would refuse the
    // upload.
    up.SetInfo("");
    RunToEnd(up);
    return up.Result();
}

TEST_F(CloudRequestFixture, DataUploadDownloadAndDelete) {
    ASSERT_EQ(Upload(5, 150), kNpResultSuccess);
    ASSERT_EQ(Upload(7, 20), kNpResultSuccess);

    // A capacity of 100 reads the first 100 bytes of the 150.
    CNpCppWebApiTitleCloudStorageGetMultiDataStatusesByUserThenDownloadData get;
    get.Allocate();
    get.SetData(5, 100);
    RunToEnd(get);
    ASSERT_EQ(get.Result(), kNpResultSuccess);
    ASSERT_TRUE(get.Entry(0)->present);
    EXPECT_EQ(get.Entry(0)->length, 100u);
    // Byte i was uploaded with value i, so the last byte that fits, at index 99, must be 99.
    EXPECT_EQ(get.Entry(0)->buffer[99], 99);
    get.Finish();

    // Deleting [5, 7] deletes data slot 5 only.
    CNpCppWebApiTitleCloudStorageDeleteMultiDataByUser del;
    del.SetIds({5, 7});
    RunToEnd(del);
    EXPECT_EQ(del.Result(), kNpResultSuccess);
    // Reading the deleted slot 5 still succeeds; only present tells that nothing was there.
    for (const auto& [slot, present] : {std::pair{5, false}, {7, true}}) {
        CNpCppWebApiTitleCloudStorageGetMultiDataStatusesByUserThenDownloadData read;
        read.Allocate();
        read.SetData(slot, 1024);
        RunToEnd(read);
        EXPECT_EQ(read.Result(), kNpResultSuccess);
        EXPECT_EQ(read.Entry(0)->present, present) << slot;
    }

    // Refusals: nothing to upload, no id to read, no ids to delete.
    CNpCppWebApiTitleCloudStorageSetDataInfoThenUploadData empty;
    // The info is set but no bytes are, so it is the length of 0 that refuses this upload.
    empty.SetData(10);
    empty.SetInfo("");
    EXPECT_FALSE(empty.Start(1));
    EXPECT_EQ(empty.Result(), kNpResultNotStarted);
    CNpCppWebApiTitleCloudStorageGetMultiDataStatusesByUserThenDownloadData none;
    none.Allocate();
    EXPECT_FALSE(none.Start(1));
    CNpCppWebApiTitleCloudStorageDeleteMultiVariablesByUser noIds;
    EXPECT_FALSE(noIds.Start(1));

    // Cloud off: the download and the upload fail with their own codes, a delete reports 0.
    hub.SetCloudEnabled(false);
    CNpCppWebApiTitleCloudStorageGetMultiDataStatusesByUserThenDownloadData off;
    off.Allocate();
    off.SetData(7, 1024);
    RunToEnd(off);
    EXPECT_EQ(off.Result(), kNpResultNoJobSlot);
    // The slot and size would be fine with the cloud on; the upload's code differs from the
    // download's above.
    EXPECT_EQ(Upload(7, 4), kNpResultNoCloudSlot);
}

TEST_F(CloudRequestFixture, DeleteVariablesAndAccountIds) {
    CNpCppWebApiTitleCloudStorageSetMultiVariablesByUser set;
    set.SetCount(2);
    set.SetEntry(0, 3, 10);
    set.SetEntry(1, 4, 11);
    RunToEnd(set);
    CNpCppWebApiTitleCloudStorageDeleteMultiVariablesByUser del;
    // The -1 is skipped, so only variable 3 goes and variable 4 must survive.
    del.SetIds({3, -1});
    RunToEnd(del);
    EXPECT_EQ(del.Result(), kNpResultSuccess);
    CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser get;
    get.SetIds({3, 4});
    RunToEnd(get);
    EXPECT_FALSE(get.Entries()[0].present);
    EXPECT_TRUE(get.Entries()[1].present);

    CNpAccountId account;
    // Left uninitialised on purpose of the check: the call itself has to clear all 44 bytes for
    // the text to end.
    char field[44];
    SetAccountIdFromUserId(123, "an online id that is longer than forty characters", &account, field);
    EXPECT_EQ(account.valid, 1);
    EXPECT_STREQ(account.text, "123");
    EXPECT_EQ(std::string(field, strnlen(field, 44)).size(), 40u);
    // User 0 clears both outputs, even though an online id is given.
    SetAccountIdFromUserId(0, "x", &account, field);
    EXPECT_EQ(account.valid, 0);
    EXPECT_EQ(field[0], 0);
}

}  // namespace
