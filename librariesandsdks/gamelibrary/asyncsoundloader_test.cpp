#include "librariesandsdks/gamelibrary/asyncsoundloader.h"

#include <gtest/gtest.h>

#include "librariesandsdks/gamelibrary/testing/soundtest.h"

namespace {

// A loader in the given state whose element holds a buffer and plays with a type and a category.
void PrepareLoader(CAsyncSoundLoader& loader, int32_t state)
{
    loader.Reset();
    loader.element.LoadFromMemory(tools::WriteWav(1, 44100, 16, std::vector<uint8_t>(16)));
    loader.element.type = 1;
    loader.element.category = -1;
    loader.state = state;
}

}  // namespace

TEST(AsyncSoundLoader, IsActiveByState)
{
    const struct {
        int32_t state;
        bool active;
    } cases[] = {{0, false}, {1, true}, {2, true}, {3, true}, {4, true},
                 {5, false}, {6, true}, {7, false}, {-1, false}};
    CAsyncSoundLoader loader;
    for (const auto& c : cases) {
        loader.state = c.state;
        EXPECT_EQ(loader.IsActive(), c.active) << "state " << c.state;
    }
}
TEST(AsyncSoundLoader, IsReadDoneWhenClosedOrTheBufferIsThere)
{
    const struct {
        const char* name;
        int32_t handle, memory;
        bool buffer;
        bool done;
    } cases[] = {
        {"closed", 0, 0, false, true},
        {"handle, read running", 1, 0, false, false},
        {"memory block, read running", 0, 1, false, false},
        {"handle, buffer read", 1, 0, true, true},
        {"memory block, buffer read", 0, 1, true, true},
    };
    CAsyncSoundLoader loader;
    for (const auto& c : cases) {
        loader.file.Close();
        loader.file.handleOpen = c.handle;
        loader.file.memoryOpen = c.memory;
        loader.file.hasReadBuffer = c.buffer;
        EXPECT_EQ(loader.IsReadDone(), c.done) << c.name;
    }
}
TEST_F(SoundManagerTest, LoaderCancelAndResetFreeEverything)
{
    std::vector<uint8_t> target;
    for (int32_t state = 0; state <= 6; ++state) {
        CAsyncSoundLoader loader;
        PrepareLoader(loader, state);
        loader.SetTarget(&target);
        loader.file.handleOpen = 1;
        loader.Cancel();
        EXPECT_EQ(loader.state, 0) << "state " << state;
        EXPECT_FALSE(loader.element.IsLoaded()) << "state " << state;
        EXPECT_EQ(loader.element.category, -1) << "state " << state;
        EXPECT_FALSE(loader.file.IsOpen()) << "state " << state;
        EXPECT_EQ(loader.GetTarget(), &target) << "cancel keeps the target";
        loader.Cancel();  // nothing left to cancel
        EXPECT_EQ(loader.state, 0);

        PrepareLoader(loader, state);
        loader.SetTarget(&target);
        loader.cancel = 1;
        loader.Reset();
        EXPECT_EQ(loader.state, 0);
        EXPECT_EQ(loader.cancel, 0);
        EXPECT_FALSE(loader.element.IsLoaded());
        EXPECT_EQ(loader.GetTarget(), nullptr);
    }
}
