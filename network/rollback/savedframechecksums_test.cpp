// The saved frames' checksums of a session that reads none at save time: each save is summed only
// when its checksum is asked for, from the bytes the session holds, and gives the value a sum taken
// while writing gives.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <vector>

#include "network/rollback/rollbackglue.h"

namespace {

// Bytes that differ from frame to frame, longer than a few 32-byte blocks and off their stride.
std::vector<uint8_t> FrameBytes(int32_t frame)
{
    std::vector<uint8_t> bytes(203);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 31 + size_t(frame) * 7 + (i >> 4));
    return bytes;
}

int32_t g_savingFrame = 0;
// The checksum a wrapper of the save finishes from the sum it is handed, by frame.
std::map<int32_t, int32_t> g_finishedBySaver;

// Writes the frame's bytes: the first half written in place and handed over, the rest copied in
// as a block made elsewhere, as the battle's save does.
size_t SaveFrame(std::span<uint8_t> out, CRollbackChecksum& sum)
{
    const std::vector<uint8_t> bytes = FrameBytes(g_savingFrame);
    const size_t half = bytes.size() / 2;
    std::memcpy(out.data(), bytes.data(), half);
    sum.Through(out.data() + half);
    sum.CopyThrough(out.data() + half, bytes.data() + half, bytes.size() - half);
    g_finishedBySaver[g_savingFrame] = CRollbackChecksum(sum).Finish(out.data() + bytes.size());
    return bytes.size();
}

// A session that keeps its last three saved frames and reads no checksum, as a two-peer session
// keeps its window.
struct ThreeFrameSession : GGPOSession {
    explicit ThreeFrameSession(const GGPOSessionCallbacks& c) : callbacks(c) {}
    ~ThreeFrameSession() override
    {
        for (unsigned char* b : held) {
            if (b) callbacks.free_buffer(b);
        }
    }
    GGPOErrorCode DoPoll(int) override { return GGPO_OK; }
    GGPOErrorCode AddPlayer(GGPOPlayer*, GGPOPlayerHandle*) override { return GGPO_OK; }
    GGPOErrorCode AddLocalInput(GGPOPlayerHandle, void*, int) override { return GGPO_OK; }
    GGPOErrorCode SyncInput(void*, int, int*) override { return GGPO_OK; }
    GGPOErrorCode IncrementFrame() override
    {
        ++frame;
        unsigned char*& slot = held[size_t(frame) % held.size()];
        if (slot) callbacks.free_buffer(slot);
        slot = nullptr;
        int length = 0, checksum = 0;
        g_savingFrame = frame;
        callbacks.save_game_state(&slot, &length, &checksum, frame);
        return GGPO_OK;
    }

    GGPOSessionCallbacks callbacks;
    std::array<unsigned char*, 3> held{};
    int32_t frame = 0;
};

TEST(SavedFrameChecksums, ATwoPeerSessionsFrameIsSummedWhenAskedWhileTheSessionHoldsIt)
{
    ROLLBACK_BATTLE_HOOKS hooks;
    hooks.saveSnapshot = SaveFrame;
    SetRollbackBattleHooks(hooks);
    g_finishedBySaver.clear();
    AdoptRollbackSession(std::make_unique<ThreeFrameSession>(MakeRollbackCallbacks()));
    GGPOSession& session = *GetRollbackSession();
    for (int i = 0; i < 5; ++i) session.IncrementFrame();

    int32_t checksum = 0;
    // Frames 3 and 5 of the three held are asked for; frame 4 is not.
    for (int32_t frame : {3, 5}) {
        ASSERT_TRUE(RollbackSavedChecksum(frame, checksum)) << frame;
        EXPECT_EQ(checksum, RollbackChecksum(FrameBytes(frame))) << frame;
        EXPECT_EQ(checksum, g_finishedBySaver.at(frame)) << "the saver's own finished sum, frame " << frame;
    }
    EXPECT_FALSE(RollbackSavedChecksum(2, checksum)) << "handed back before anyone asked";
    EXPECT_FALSE(RollbackSavedChecksum(6, checksum)) << "not saved yet";

    // A frame summed while it was held stays known after the session hands it back.
    session.IncrementFrame();
    session.IncrementFrame();
    session.IncrementFrame();
    for (int32_t frame : {3, 5}) {
        ASSERT_TRUE(RollbackSavedChecksum(frame, checksum)) << frame;
        EXPECT_EQ(checksum, RollbackChecksum(FrameBytes(frame))) << frame;
    }
    EXPECT_FALSE(RollbackSavedChecksum(4, checksum)) << "handed back unsummed";
    ASSERT_TRUE(RollbackSavedChecksum(8, checksum));
    EXPECT_EQ(checksum, RollbackChecksum(FrameBytes(8)));

    CloseRollbackSession();
    EXPECT_EQ(RollbackBuffersInUse(), 0u) << "every saved frame went back to the pool";
    SetRollbackBattleHooks({});
}

// A deferred sum leaves the writer's hand-overs alone and copies a block in exactly; finished, it
// is the sum of the whole.
TEST(SavedFrameChecksums, ADeferredSumFinishedIsTheSumOfTheWhole)
{
    std::vector<uint8_t> block(300);
    for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 53 + 1);
    const struct {
        size_t before;  // bytes written before the block
        size_t length;  // the block's length
    } cases[] = {{0, 0}, {0, 64}, {5, 27}, {33, 200}, {64, 300}};
    for (const auto& c : cases) {
        std::vector<uint8_t> expected(c.before + c.length);
        for (size_t i = 0; i < c.before; ++i) expected[i] = uint8_t(i * 29 + 7);
        std::copy_n(block.begin(), c.length, expected.begin() + std::ptrdiff_t(c.before));

        std::vector<uint8_t> frame(expected.size(), 0);
        std::copy_n(expected.begin(), c.before, frame.begin());
        CRollbackChecksum sum = CRollbackChecksum::Deferred(frame.data());
        sum.Through(frame.data() + c.before);
        sum.CopyThrough(frame.data() + c.before, block.data(), c.length);
        EXPECT_EQ(frame, expected) << c.before << "+" << c.length;
        EXPECT_EQ(sum.Finish(frame.data() + frame.size()), RollbackChecksum(expected)) << c.before << "+" << c.length;
    }
}

}  // namespace
