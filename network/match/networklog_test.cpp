/*
 * Takes one log from closed to open and back to closed, checking what it holds in memory and then
 * the bytes of the two files it leaves.
 */
#include "network/match/networklog.h"

#include <gtest/gtest.h>

#include "base/bytestream.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

// Lines and frame keys are kept only while the log is open; closing writes both files.
TEST(NetworkLog, KeepsLinesAndKeysWhileOpenAndWritesThemWhenClosed)
{
    TempDataFolder folder;
    CNetworkLog log;
    const int32_t keys[4] = {6, 4, 0x10, -1};
    // No log is open yet, so both calls must leave nothing behind.
    log.Write("before %d", 1);
    log.RecordKeys(keys);
    EXPECT_TRUE(log.GetLines().empty());
    EXPECT_EQ(log.GetKeyCount(), 0u);

    log.Open("net.txt");
    log.SetTimeStamps(false);
    log.Write(" %s [%d] vs %s [%d]", "Alpha", 0, "Beta", 2);
    log.RecordKeys(keys);
    log.RecordKeys(keys);
    ASSERT_EQ(log.GetLines().size(), 1u);
    EXPECT_EQ(log.GetLines()[0], " Alpha [0] vs Beta [2]");
    EXPECT_EQ(log.GetKeyCount(), 2u);
    log.SetTimeStamps(true);
    log.Write("stamped");
    // Copied before Close empties the lines; the time is not known in advance, so the file is
    // compared with this very line.
    const std::string stamped = log.GetLines()[1];
    ASSERT_EQ(stamped.size(), 19u + 7u) << stamped;  // "[yy.mm.dd hh:mm:ss]stamped"
    EXPECT_EQ(stamped[0], '[');
    EXPECT_EQ(stamped[3], '.');
    EXPECT_EQ(stamped[18], ']');

    log.Close();
    // Close only queues the writes, so the files can be read back only after this wait.
    log.WaitWritten();
    EXPECT_FALSE(log.IsOpen());
    EXPECT_TRUE(log.GetLines().empty());
    EXPECT_EQ(folder.Read("net.txt"), " Alpha [0] vs Beta [2]\r\n" + stamped + "\r\n");
    const std::string keyFile = folder.Read("net.txt.keys");
    // Two records of four 32-bit words make 2 * 4 * 4 = 32 bytes. Offset 8 is word 2 of the first
    // record, and offset 28 is 16 + 12, word 3 of the second, where -1 appears as all bits set.
    ASSERT_EQ(keyFile.size(), 32u);
    const auto* bytes = reinterpret_cast<const uint8_t*>(keyFile.data());
    EXPECT_EQ(bytes::LoadU32LE(bytes + 8), 0x10u);
    EXPECT_EQ(bytes::LoadU32LE(bytes + 28), 0xFFFFFFFFu);
}

}  // namespace
