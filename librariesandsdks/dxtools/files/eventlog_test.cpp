/*
 * Checks the logs and the base64 coder against fixed byte strings and against files in a temporary
 * data folder. The file tests close the log or wait for the write before they read the bytes back.
 * The write job runs three ways: called directly, on a thread that its own record names, and
 * through the queue.
 */
#include "librariesandsdks/dxtools/files/eventlog.h"

#include <gtest/gtest.h>

#include <regex>
#include <cstring>
#include <string>

#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

TEST(EventLogTest, LineFormat)
{
    // Every field after the year has one digit, so the expected text also proves the zero padding:
    // 4 ms must come out as 004.
    const host::LocalTime time{2026, 3, 2, 7, 5, 9, 4};
    EXPECT_EQ(FormatEventLogLine(time, "StartUpInit", 280, "failure hid initialized"),
              "[2026/03/02 07:05:09.004][StartUpInit:280]failure hid initialized\r\n");
}

TEST(EventLogTest, WritesOnlyWhileAFileIsOpen)
{
    TempDataFolder folder;
    EventLog log;
    log.Write("WinMain", 250, "start-up"); // no file: discarded
    ASSERT_TRUE(log.Open("event.log"));
    log.Write("CGameThread::Initialize", 12, "can not maked %s", "game thread");
    log.Write("plx::SteamAchievements::Unlock", 3, "UnlockAhievement");
    log.Close();
    log.Write("WinMain", 1, "after close");
    // regex_match has to cover the whole file, so a line from the calls before Open or after Close
    // would fail the test.
    const std::regex expected(
        R"(\[\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\.\d{3}\]\[CGameThread::Initialize:12\]can not maked game thread\r\n)"
        R"(\[\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\.\d{3}\]\[plx::SteamAchievements::Unlock:3\]UnlockAhievement\r\n)");
    EXPECT_TRUE(std::regex_match(folder.Read("event.log"), expected)) << folder.Read("event.log");
}

TEST(Base64Test, EncodeAndDecode)
{
    struct Case {
        std::string data, text;
    };
    // The last case gives its length because its data holds a NUL, where a plain C string would
    // end.
    const Case cases[] = {{"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"", ""}, {std::string("\xff\xfe\x00\x01", 4), "//4AAQ=="}};
    for (const Case& c : cases) {
        char text[64];
        // Starts at a wrong value so that the empty case proves the encoder stores 0.
        size_t length = 99;
        Base64Encode(reinterpret_cast<const uint8_t*>(c.data.data()), text, c.data.size(), &length);
        EXPECT_EQ(std::string(text), c.text);
        EXPECT_EQ(length, c.text.size());
    }
    uint8_t out[8];
    // Padding is not subtracted: one encoded byte comes back as 97, 0, 0, with the closing NUL in
    // out[3].
    EXPECT_EQ(Base64Decode("YQ==", out, sizeof out), 3u);
    EXPECT_EQ((std::vector<uint8_t>(out, out + 4)), (std::vector<uint8_t>{97, 0, 0, 0}));

    uint8_t data[33];
    // 33 bytes make 11 full groups, so the text is 44 characters without "=" and fills the 45-byte
    // array with its NUL.
    for (int i = 0; i < 33; ++i) data[i] = uint8_t(i * 7 + 1);
    char text[45];
    size_t length = 0;
    Base64Encode(data, text, 33, &length);
    EXPECT_EQ(length, 44u);
    EXPECT_EQ(std::string(text).find('='), std::string::npos);
    uint8_t back[40];
    EXPECT_EQ(Base64Decode(text, back, sizeof back), 33u);
    EXPECT_EQ(std::memcmp(back, data, 33), 0);
}

TEST(Base64Test, DecodeStaysInsideTextAndBuffer)
{
    uint8_t out[8] = {};
    EXPECT_EQ(Base64Decode("YWJjYW", out, sizeof out), 3u); // a group cut by the NUL is not read on
    // Two groups and the NUL take 7 of the 8 bytes; a third group would need 10.
    EXPECT_EQ(Base64Decode("YWJjYWJjYWJj", out, sizeof out), 6u); // a third group would not fit
    EXPECT_EQ(out[6], 0);
    EXPECT_EQ(Base64Decode("YWJj", out, 0), 0u);
}

TEST(AsyncWriteTest, JobWritesItsFileAndEndsItsRecord)
{
    TempDataFolder folder;
    AsyncWriteJobRecord record;
    auto* request = new AsyncWriteRequest{"async.bin", {1, 2, 3}, &record};
    AsyncWriteFileJob(request);
    EXPECT_TRUE(record.done);
    EXPECT_EQ(folder.Read("async.bin"), std::string("\1\2\3"));

    AsyncWriteJobRecord failed;
    AsyncWriteFileJob(new AsyncWriteRequest{"no/folder/x.bin", {1}, &failed});
    EXPECT_TRUE(failed.done); // skipped silently, still marked done

    // A job whose record names the thread running it lets that thread go instead of waiting.
    AsyncWriteJobRecord self;
    // Holds the new thread back until its handle is stored in self.thread, which the job looks at.
    std::atomic<bool> go{false};
    self.thread = std::thread([&self, &go] {
        while (!go) std::this_thread::yield();
        AsyncWriteFileJob(new AsyncWriteRequest{"self.bin", {7}, &self});
    });
    go = true;
    while (!self.done) std::this_thread::yield();
    EXPECT_FALSE(self.thread.joinable());
    EXPECT_EQ(folder.Read("self.bin"), std::string("\7"));

    // The queue runs each write on a thread of its own; its reset waits for all of them.
    CAsyncWriteLog queue;
    // For i = 0 the file holds two NUL bytes, hence the comparison with a counted string.
    for (uint8_t i = 0; i < 4; ++i) queue.Queue("queued" + std::to_string(i) + ".bin", {i, i});
    queue.Reset();
    EXPECT_EQ(queue.GetQueuedCount(), 0u);
    for (uint8_t i = 0; i < 4; ++i) EXPECT_EQ(folder.Read("queued" + std::to_string(i) + ".bin"), std::string(2, char(i)));

    CStackLog<int> stack;
    stack.Push(1);
    stack.Push(2);
    EXPECT_EQ(stack.Snapshot().size(), 2u);
    stack.ReleaseAndClear();
    EXPECT_TRUE(stack.Snapshot().empty());
}

} // namespace
