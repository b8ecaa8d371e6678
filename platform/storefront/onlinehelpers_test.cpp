/*
 * Tests the packet read, the thread and mutex holders and the file jobs through their public
 * functions. Each test that needs a context binds its own, so the helpers find that test's client
 * or file-job record. The file test also redirects the data folder to a temporary one and puts the
 * old folder back at the end.
 */
#include "platform/storefront/onlinehelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "host/file.h"
#include "host/storefront_client.h"
#include "host/storefront_hub.h"
#include "platform/storefront/onlinecontext.h"

TEST(RawPackets, ChannelZeroSendAndRead)
{
    host::store::Hub hub;
    OnlineContext senderContext, readerContext;
    senderContext.client = hub.Connect("a");
    readerContext.client = hub.Connect("b");
    const uint64_t to = readerContext.client->GetSteamID();
    const uint8_t empty = 0;
    senderContext.client->SendP2PPacket(to, &empty, 0, host::store::kUnreliable, 0);
    std::vector<uint8_t> big(1000, 5);
    senderContext.client->SendP2PPacket(to, big.data(), 1000, host::store::kUnreliable, 0);
    // From here on the helper reads through the receiving client; the sender's client is used
    // directly and needs no binding.
    OnlineContextBinding binding(readerContext);
    uint8_t buffer[64];
    uint64_t sender = 0;
    EXPECT_EQ(ReadP2PPacketRaw(buffer, sizeof buffer, &sender), 0u);  // the empty packet
    // The empty packet was really read: its 0 comes with a sender, which a failed read would not
    // store.
    EXPECT_EQ(sender, senderContext.client->GetSteamID());
    EXPECT_EQ(ReadP2PPacketRaw(buffer, sizeof buffer, &sender), 0u);  // too large: dropped
    EXPECT_EQ(ReadP2PPacketRaw(buffer, sizeof buffer, &sender), 0u);  // nothing left
}

TEST(ThreadHolder, EndsOnceAndWaits)
{
    CThreadHolder holder;
    // With detached at 0, End joins the worker, so the counter is final when it is checked.
    holder.detached = 0;
    std::atomic<int> runs{0};
    holder.Start([&] { ++runs; });
    holder.End();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(holder.done, 1);
    holder.End();  // nothing the second time
    int called = 0;
    // The callback adds its user value, so one End call brings the total from 0 to 3.
    holder.SetEndCallback([&](uintptr_t user) { called += int(user); }, 3);
    holder.Start([] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
    // Set after Start to show that End goes by the value at that moment. The sleeping routine
    // captures nothing, so it can outlive this test's locals.
    holder.detached = 1;
    holder.End();
    EXPECT_EQ(called, 3);
    CMutexHolder mutex;
    EXPECT_FALSE(mutex.Lock());
    EXPECT_TRUE(mutex.Create());
    EXPECT_TRUE(mutex.Lock());
    EXPECT_TRUE(mutex.Unlock());
    mutex.Destroy();
    mutex.Destroy();
}

TEST(FileJobs, StatesOfLoadSaveAndCheck)
{
    // The process id keeps test processes running side by side out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("zvfilejob_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "Save");
    const std::string previous = host::GetDataFolder();
    host::SetDataFolder(folder.string());
    OnlineContext context;
    OnlineContextBinding binding(context);

    uint8_t buffer[4] = {};
    CheckFileJob("Save/none.dat");
    EXPECT_EQ(GetFileExistenceState(), kFileMissing);
    LoadFileJob("Save/none.dat", buffer, 4);
    EXPECT_EQ(GetFileJobState(), kFileJobCannotOpen);
    EXPECT_EQ(GetFileExistenceState(), kFileMissing);  // untouched by the load

    const uint8_t data[4] = {1, 2, 3, 4};
    SaveFileJob(4, "Save/a.dat", data);
    EXPECT_EQ(GetFileJobState(), kFileJobDone);
    LoadFileJob("Save/a.dat", buffer, 4);
    EXPECT_EQ(GetFileJobState(), kFileJobDone);
    EXPECT_EQ(buffer[3], 4);

    // A file that cannot be created is a failed save.
    SaveFileJob(4, "Missing/folder/a.dat", data);
    EXPECT_EQ(GetFileJobState(), kFileJobFailed);
    SetIgnoreShortWrite();
    // The null buffer makes the write fail, and the flag set just before turns that failure into
    // kFileJobDone.
    SaveFileJob(4, "Save/b.dat", nullptr);
    EXPECT_EQ(GetFileJobState(), kFileJobDone);
    // The flag has no getter, so the record is read directly to show that one save used it up.
    EXPECT_EQ(context.fileJob.Find()->ignoreShortWrite, 0);
    host::SetDataFolder(previous);
    std::filesystem::remove_all(folder);
}
