/*
 * Tests the cloud names and slots against an in-process storefront hub with one connected client.
 * The tests fill a slot's rows directly, call ProcessCloudSlot, and check the return code, the out
 * value and the files the client then holds. They keep one rows reference for a whole test and
 * free the slot between requests, which clears the previous busy row while the reference stays
 * good, because the table is static.
 */
#include "platform/cloud/cloudslots.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/storefront_client.h"
#include "host/storefront_hub.h"
#include "platform/storefront/onlinecontext.h"
#include "platform/storefront/storefront.h"

namespace {

// Members are destroyed in reverse order, so the binding goes before the context it refers to, and
// the hub goes last. The slot table and the beta-branch mark outlive a test, hence the cleanup on
// the way out.
struct CloudFixture : ::testing::Test {
    CloudFixture() : binding(context) {
        context.client = hub.Connect("alice");
        ResetCloudSlots();
    }
    ~CloudFixture() override {
        GetStorefrontEnvironment().ClearBetaBranch();
        ResetCloudSlots();
    }
    host::store::Hub hub;
    OnlineContext context;
    OnlineContextBinding binding;
};

TEST(CloudNames, NormalAndBetaBranch) {
    struct Case {
        std::string got;
        const char* want;
    };
    // Board numbers are padded to three digits, while file names take the bare number.
    const Case cases[] = {
        {LeaderboardName(5, false), "board005"},
        {LeaderboardName(12, true), "debug_board012"},
        {LeaderboardName(180, false), "board180"},
        {LeaderboardFileName(7, false), "wGe5TrcuPmOaLjq27"},
        {LeaderboardFileName(7, true), "Zb91TuqKcLs7VeXm7"},
        {CloudDataFileName(3, false), "QowTzLe7rKvad3"},
        {CloudDataFileName(3, true), "hD8kWuYgTpLzm3"},
        {CloudVariableFileName(11, false), "Jr2pZnQo6w11"},
        {CloudVariableFileName(11, true), "kTy384NbLv11"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST_F(CloudFixture, ReservationsTakeTheLowestFreeSlot) {
    for (int32_t i = 0; i < kCloudSlots; ++i) EXPECT_EQ(AllocCloudSlot(), i);
    EXPECT_EQ(AllocCloudSlot(), -1);
    // Slot 5 is the only gap in a full table, so the next reservation has to return it.
    EXPECT_EQ(FreeCloudSlot(5), 0);
    EXPECT_EQ(AllocCloudSlot(), 5);
    // 16 and -1 are the nearest values outside the valid range 0 to 15.
    EXPECT_EQ(FreeCloudSlot(16), -1);
    EXPECT_EQ(FreeCloudSlot(-1), -1);
    int64_t out = 9;
    EXPECT_EQ(ProcessCloudSlot(16, &out), kSlotInvalidArgument);
}

TEST_F(CloudFixture, VariablesSetGetAndDelete) {
    const int32_t slot = AllocCloudSlot();
    CloudSlotRows& rows = *GetCloudSlotRows(slot);
    const int32_t ids[] = {2, 4};
    // Eight different bytes expose a truncated or reordered copy, and -3 checks that the sign
    // survives.
    const int64_t values[] = {0x1122334455667788, -3};
    rows.variablesSet = {};
    rows.variablesSet.busy = true;
    rows.variablesSet.ids = ids;
    rows.variablesSet.values = values;
    rows.variablesSet.count = 2;
    int64_t out = 0;
    ASSERT_EQ(ProcessCloudSlot(slot, &out), 0);
    EXPECT_TRUE(context.client->FileExists("Jr2pZnQo6w4"));

    // Without this the set row would still be busy and, being looked at first, would run again in
    // place of the get.
    FreeCloudSlot(slot);
    // The order differs from the one written, so values must be matched by id and not by position.
    // Variable 9 was never stored, and its record starts with 77 and 5 to show which field gets
    // touched.
    const int32_t readIds[] = {4, 2, 9};
    CloudVariableRecord records[3] = {{0, 0}, {0, 0}, {77, 5}};
    rows.variablesGet.busy = true;
    rows.variablesGet.ids = readIds;
    rows.variablesGet.records = records;
    rows.variablesGet.count = 3;
    ASSERT_EQ(ProcessCloudSlot(slot, &out), 0);
    EXPECT_EQ(records[0].value, -3);
    EXPECT_EQ(records[0].valid, 1);
    EXPECT_EQ(records[1].value, 0x1122334455667788);
    // A missing variable zeroes the value and leaves the valid word as it was.
    EXPECT_EQ(records[2].value, 0);
    EXPECT_EQ(records[2].valid, 5);

    FreeCloudSlot(slot);
    rows.variablesDelete.busy = true;
    rows.variablesDelete.ids = ids;
    // A count of 1 deletes only the first id, 2, so variable 4 must survive.
    rows.variablesDelete.count = 1;
    ASSERT_EQ(ProcessCloudSlot(slot, &out), 0);
    EXPECT_FALSE(context.client->FileExists("Jr2pZnQo6w2"));
    EXPECT_TRUE(context.client->FileExists("Jr2pZnQo6w4"));
}

TEST_F(CloudFixture, DataUploadDownloadAndDelete) {
    GetStorefrontEnvironment().SetBetaBranch();
    const int32_t slot = AllocCloudSlot();
    CloudSlotRows& rows = *GetCloudSlotRows(slot);
    std::vector<uint8_t> data(300);
    // Wraps modulo 256: index 37 gives 259, stored as 3. As 7 is odd, any 256 neighbouring bytes
    // all differ, so a shifted copy would show.
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
    rows.dataUpload.busy = true;
    rows.dataUpload.dataSlot = 1;
    rows.dataUpload.data = data.data();
    rows.dataUpload.length = data.size();
    int64_t out = 0;
    ASSERT_EQ(ProcessCloudSlot(slot, &out), 0);
    EXPECT_TRUE(context.client->FileExists("hD8kWuYgTpLzm1"));

    // Read into a larger buffer and into a smaller one: at most the capacity arrives.
    for (size_t capacity : {size_t(1024), size_t(100)}) {
        FreeCloudSlot(slot);
        std::vector<uint8_t> buffer(capacity, 0xEE);
        CloudDataRecord record;
        rows.dataDownload.busy = true;
        rows.dataDownload.dataSlot = 1;
        rows.dataDownload.record = &record;
        rows.dataDownload.buffer = buffer.data();
        rows.dataDownload.capacity = capacity;
        ASSERT_EQ(ProcessCloudSlot(slot, &out), 0);
        const size_t want = std::min(capacity, data.size());
        EXPECT_EQ(out, int64_t(want));
        EXPECT_EQ(record.bytes, int64_t(want));
        EXPECT_TRUE(std::equal(data.begin(), data.begin() + want, buffer.begin()));
        // With 1024 bytes of room, byte 300 is the first past the data and must keep its filler.
        if (capacity > want) EXPECT_EQ(buffer[want], 0xEE);
    }

    FreeCloudSlot(slot);
    rows.dataDelete.busy = true;
    rows.dataDelete.dataSlot = 1;
    ASSERT_EQ(ProcessCloudSlot(slot, &out), 0);
    EXPECT_FALSE(context.client->FileExists("hD8kWuYgTpLzm1"));

    // A missing file downloads as 0 bytes.
    FreeCloudSlot(slot);
    uint8_t buffer[4];
    rows.dataDownload.busy = true;
    rows.dataDownload.dataSlot = 1;
    // The record pointer stays null here, which a download accepts.
    rows.dataDownload.buffer = buffer;
    rows.dataDownload.capacity = sizeof buffer;
    // A stale value that the call has to overwrite with 0.
    out = 5;
    EXPECT_EQ(ProcessCloudSlot(slot, &out), 0);
    EXPECT_EQ(out, 0);
}

TEST_F(CloudFixture, CloudOffFailsAllButVariablesSet) {
    hub.SetCloudEnabled(false);
    const int32_t slot = AllocCloudSlot();
    CloudSlotRows& rows = *GetCloudSlotRows(slot);
    const int32_t ids[] = {1};
    const int64_t values[] = {1};
    int64_t out = 0;
    rows.variablesSet.busy = true;
    rows.variablesSet.ids = ids;
    rows.variablesSet.values = values;
    rows.variablesSet.count = 1;
    EXPECT_EQ(ProcessCloudSlot(slot, &out), 0);
    // The set reported success with cloud storage off, yet no file may appear.
    EXPECT_FALSE(context.client->FileExists("Jr2pZnQo6w1"));
    FreeCloudSlot(slot);
    rows.dataDelete.busy = true;
    EXPECT_EQ(ProcessCloudSlot(slot, &out), -1);
    FreeCloudSlot(slot);
    // An idle slot succeeds even with cloud storage off, because the busy check comes before the
    // cloud check.
    EXPECT_EQ(ProcessCloudSlot(slot, &out), 0);  // no busy row
}

}  // namespace
