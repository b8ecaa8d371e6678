#include "librariesandsdks/gamelibrary/soundeffectlist.h"

#include <gtest/gtest.h>

#include "librariesandsdks/gamelibrary/sound.h"

namespace {

const std::vector<uint8_t> kSoundBytes = {'R', 'I', 'F', 'F', 1, 2, 3, 4};

// Saves the global manager and gives a fresh one for the test.
class SoundManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        saved_ = std::move(GetSoundEffectManagerState());
        GetSoundEffectManagerState() = SoundEffectManagerState{};
    }
    void TearDown() override { GetSoundEffectManagerState() = std::move(saved_); }

    static std::unique_ptr<CSoundEffect_Element> LoadedElement()
    {
        auto element = std::make_unique<CSoundEffect_Element>();
        element->LoadFromMemory(kSoundBytes);
        return element;
    }

private:
    SoundEffectManagerState saved_;
};

// A loader in the given state whose element holds a buffer and plays with a type and a category.
void PrepareLoader(CAsyncSoundLoader& loader, int32_t state)
{
    loader.Reset();
    loader.element.LoadFromMemory(kSoundBytes);
    loader.element.type = 1;
    loader.element.category = -1;
    loader.state = state;
}

}  // namespace

TEST_F(SoundManagerTest, PlayQueuesOnlyExistingElements)
{
    CSEff_ElementList* list = AddSeList("normal_se");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(AddSeList("normal_se"), nullptr);  // one list per name
    list->elements.resize(4);
    list->elements[1] = LoadedElement();
    list->elements[3] = LoadedElement();
    AddSeList("other")->elements.push_back(LoadedElement());

    struct Case {
        const char* name;
        const char* list;
        int32_t element;
        bool enabled;
        bool played;
    };
    const Case cases[] = {
        {"element of the list", "normal_se", 3, true, true},
        {"second list", "other", 0, true, true},
        {"empty number", "normal_se", 2, true, false},
        {"past the list", "normal_se", 4, true, false},
        {"negative number", "normal_se", -1, true, false},
        {"unknown list", "voices", 0, true, false},
        {"no list name", nullptr, 0, true, false},
        {"manager disabled", "normal_se", 1, false, false},
    };
    for (const Case& c : cases) {
        SoundEffectManagerState& manager = GetSoundEffectManagerState();
        manager.enabled = c.enabled;
        manager.playQueue.clear();
        EXPECT_EQ(CSoundEffect_Manager::Play(c.list, c.element), c.played) << c.name;
        ASSERT_EQ(manager.playQueue.size(), c.played ? 1u : 0u) << c.name;
        if (c.played) {
            EXPECT_EQ(manager.playQueue[0].listIndex, FindSeList(c.list)->index) << c.name;
            EXPECT_EQ(manager.playQueue[0].element, c.element) << c.name;
        }
    }
}

TEST_F(SoundManagerTest, PlayQueueKeepsTheNewestRequestsWhenFull)
{
    AddSeList("normal_se")->elements.push_back(LoadedElement());
    const std::size_t capacity = SoundEffectManagerState::kPlayQueueCapacity;
    for (std::size_t i = 0; i < capacity + 5; ++i) {
        ASSERT_TRUE(CSoundEffect_Manager::Play("normal_se", 0));
    }
    EXPECT_EQ(GetSoundEffectManagerState().playQueue.size(), capacity);
}

TEST_F(SoundManagerTest, NormalListIsMadeEmptyAndReloadLoadsNothingFromIt)
{
    EXPECT_TRUE(LoadNormalSeList());
    ASSERT_NE(FindSeList("normal_se"), nullptr);
    EXPECT_TRUE(FindSeList("normal_se")->elements.empty());
    EXPECT_TRUE(LoadNormalSeList());  // a second load keeps one list
    EXPECT_EQ(GetSoundEffectManagerState().lists.size(), 1u);
    EXPECT_EQ(ReloadSeList("normal_se"), 0);
    EXPECT_EQ(ReloadSeList("missing"), 0);
}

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

TEST_F(SoundManagerTest, StartPlaybackOnlyInStateThreeAtTheVoiceVolume)
{
    SoundEffectManagerState& manager = GetSoundEffectManagerState();
    manager.volumes[0] = 9000;  // sound effects: not the loader's volume
    manager.volumes[1] = 7000;  // voices
    const struct {
        int32_t state;
        int32_t mute;
        int32_t stateAfter;
        int32_t volume;
        int32_t plays;
    } cases[] = {
        {3, 0, 4, 7000, 1},
        {3, 1, 4, 0, 1},  // muted: volume 0, it still starts
        {0, 0, 0, 10000, 0}, {1, 0, 1, 10000, 0}, {2, 0, 2, 10000, 0},
        {4, 0, 4, 10000, 0}, {5, 0, 5, 10000, 0}, {6, 0, 6, 10000, 0},
    };
    CAsyncSoundLoader loader;
    for (const auto& c : cases) {
        PrepareLoader(loader, c.state);
        manager.mute = c.mute;
        loader.StartPlayback();
        EXPECT_EQ(loader.state, c.stateAfter) << "state " << c.state;
        EXPECT_EQ(loader.element.GetCurrentVolume(), c.volume) << "state " << c.state;
        EXPECT_EQ(loader.element.GetPlayCount(), c.plays) << "state " << c.state;
        const bool started = c.plays != 0;
        EXPECT_EQ(loader.element.type, started ? 0 : 1) << "state " << c.state;
        EXPECT_EQ(loader.element.category, started ? 0 : -1) << "state " << c.state;
    }
}

TEST_F(SoundManagerTest, PollReadsBuildsPlaysAndEnds)
{
    GetSoundEffectManagerState().volumes[1] = 5000;
    std::vector<uint8_t> target(kSoundBytes);
    target.resize(64);  // larger than the file: only the file's bytes are the sound
    CAsyncSoundLoader loader;
    loader.SetTarget(&target);
    loader.file.handleOpen = 1;
    loader.file.hasReadBuffer = true;
    loader.file.size = static_cast<uint32_t>(kSoundBytes.size());
    loader.state = CAsyncSoundLoader::kReading;

    loader.Poll();  // the read is done: the buffer is built from the target
    EXPECT_EQ(loader.state, CAsyncSoundLoader::kStart);
    EXPECT_TRUE(loader.element.IsLoaded());
    EXPECT_FALSE(loader.file.IsOpen());
    EXPECT_EQ(target.size(), 64u);  // the data stays with the owner

    loader.Poll();
    EXPECT_EQ(loader.state, CAsyncSoundLoader::kPlaying);
    EXPECT_EQ(loader.element.GetPlayCount(), 1);
    EXPECT_EQ(loader.element.GetCurrentVolume(), 5000);

    loader.Poll();
    EXPECT_EQ(loader.state, CAsyncSoundLoader::kEnded);
    EXPECT_TRUE(loader.element.IsLoaded());  // kept until the next cancel or reset
    loader.Poll();
    EXPECT_EQ(loader.state, CAsyncSoundLoader::kEnded);
}

TEST(AsyncSoundLoader, FailedOrShortReadPassesThroughStartWithoutSound)
{
    const struct {
        const char* name;
        int32_t error;
        uint32_t size;
        bool buffer;
    } cases[] = {
        {"read error", 1, 8, true},
        {"short read", 0, 100, true},
        {"empty file", 0, 0, true},
        {"no buffer", 0, 8, false},
    };
    for (const auto& c : cases) {
        CAsyncSoundLoader loader;
        loader.file.handleOpen = 1;
        loader.file.error = c.error;
        loader.file.size = c.size;
        loader.file.readBuffer = kSoundBytes;
        loader.file.hasReadBuffer = c.buffer;
        loader.state = CAsyncSoundLoader::kReading;
        loader.Poll();
        EXPECT_EQ(loader.state, CAsyncSoundLoader::kStart) << c.name;
        EXPECT_FALSE(loader.element.IsLoaded()) << c.name;
        loader.Poll();
        EXPECT_EQ(loader.element.GetPlayCount(), 0) << c.name;
        loader.Poll();
        EXPECT_EQ(loader.state, CAsyncSoundLoader::kEnded) << c.name;
    }
}

TEST(AsyncSoundLoader, CancelAndResetFreeEverything)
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
