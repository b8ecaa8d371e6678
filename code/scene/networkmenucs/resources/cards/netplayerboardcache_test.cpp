// The online menus' card cache: requests served at once or by the loader thread, the stop and
// release, the bulk load of the listed cards and the card holders.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "code/scene/networkmenucs/resources/cards/netplayerboardcache.h"
#include "code/scene_sub/playercard/boardresources.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/fntbuilder.h"

namespace {

int32_t SlotState(int32_t slot)
{
    return GetNetworkPlayerBoardCache().states[size_t(slot)].load();
}

// Steps the cache until the slot is done or two seconds pass.
bool StepUntilDone(int32_t slot)
{
    for (int frame = 0; frame < 2000; ++frame) {
        StepNetworkPlayerBoardCache();
        if (SlotState(slot) == kBoardDone) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

class PlayerBoardCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetNetworkPlayerBoardCache();
        InitNetworkPlayerBoardSlots();
    }
    void TearDown() override
    {
        StopNetworkPlayerBoardLoader();
        for (int frame = 0; frame < 5000 && !IsNetworkPlayerBoardCacheReleased(); ++frame) {
            StepNetworkPlayerBoardCache();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

TEST_F(PlayerBoardCacheTest, RequestsAreServedAtOnceOrByTheLoader)
{
    CNetworkPlayerBoardCache& cache = GetNetworkPlayerBoardCache();
    EXPECT_EQ(cache.slotCount, 144);
    EXPECT_EQ(cache.cards[150].layout, PlayerCardLayout::kListRow);
    EXPECT_EQ(cache.cards[277].layout, PlayerCardLayout::kDialog);

    RequestNetworkPlayerBoard(150);
    RequestNetworkPlayerBoard(288);
    EXPECT_EQ(SlotState(150), kBoardNone) << "a listed slot ignores requests";
    EXPECT_TRUE(cache.pending.empty());

    // A list-row card needs no pictures: done at once, nothing queued.
    cache.cards[10].layout = PlayerCardLayout::kListRow;
    RequestNetworkPlayerBoard(10);
    EXPECT_EQ(SlotState(10), kBoardDone);
    EXPECT_TRUE(cache.pending.empty());

    // A picture card whose parts are in no shared table goes to the loader, which reads the part
    // files (missing here: the parts fall back to id 0 and stay empty) and marks it done anyway.
    cache.cards[11].layout = PlayerCardLayout::kProfileBoard;
    cache.cards[11].frameId = 5;
    cache.cards[11].baseId = 9;
    RequestNetworkPlayerBoard(11);
    RequestNetworkPlayerBoard(11);
    EXPECT_EQ(cache.pending.size(), 2u);
    EXPECT_EQ(SlotState(11), kBoardNone);
    StepNetworkPlayerBoardCache();
    EXPECT_TRUE(cache.pending.empty());
    EXPECT_NE(SlotState(11), kBoardNone) << "handed to the loader: queued, loading or done";
    ASSERT_TRUE(StepUntilDone(11));
    EXPECT_EQ(cache.cards[11].frameId, 0);
    EXPECT_EQ(cache.cards[11].baseId, 0);
    EXPECT_EQ(cache.cards[11].ownFrame, 1) << "the card read its parts itself";
    EXPECT_FALSE(IsNetworkPlayerBoardCacheReleased()) << "a running loader keeps the cache active";

    // Stopping: the steps stay busy until the loader has ended, then every card lets go of its
    // own textures and the cache is released; a request not handed over is dropped.
    cache.cards[12].layout = PlayerCardLayout::kProfileBoard;
    RequestNetworkPlayerBoard(12);
    StopNetworkPlayerBoardLoader();
    StepNetworkPlayerBoardCache();
    EXPECT_FALSE(IsNetworkPlayerBoardCacheReleased());
    for (int frame = 0; frame < 2000 && !IsNetworkPlayerBoardCacheReleased(); ++frame) {
        StepNetworkPlayerBoardCache();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(IsNetworkPlayerBoardCacheReleased());
    EXPECT_FALSE(IsNetworkPlayerBoardLoaderRunning());
    EXPECT_EQ(SlotState(12), kBoardNone);
    EXPECT_TRUE(cache.pending.empty());
    EXPECT_EQ(cache.cards[11].ownFrame, 0);

    // A released cache (and one never set up) ignores the step.
    cache.cards[13].layout = PlayerCardLayout::kProfileBoard;
    RequestNetworkPlayerBoard(13);
    StepNetworkPlayerBoardCache();
    EXPECT_EQ(cache.pending.size(), 1u);
    EXPECT_EQ(SlotState(13), kBoardNone);
}

// A card whose part the shared tables lack keeps the part's id through the game thread's
// tables-only try, so the loader reads the player's own part file, not id 0's shared picture.
TEST_F(PlayerBoardCacheTest, APartMissingFromTheTablesIsReadFromItsOwnFile)
{
    RecordingGraphics graphics;
    TempDataFolder folder;
    const auto writePart = [&folder](const char* name) {
        folder.WriteBytes(std::string("grpdat/Customize/plate/") + name + ".tga", WriteTga32(8, 8, std::vector<uint32_t>(64, ~0u)));
    };
    folder.Write("System/str_jp/FrameData.csv", "id\r\n0\r\n3\r\n");
    folder.Write("System/str_jp/PanelData.csv", "id\r\n0\r\n");
    folder.Write("System/str_jp/CharaData.csv", "id\r\n0\r\n");
    folder.Write("System/str_jp/BaseData.csv", "id\r\n0\r\n");
    for (const char* part : {"fr_0000", "fr_0003", "fr_0005", "pa_0000", "ch_0000", "ba_0000"}) writePart(part);
    // The shared tables go with the test, also when it stops early.
    struct SharedTables {
        ~SharedTables()
        {
            for (CPlayerBoard& card : GetNetworkPlayerBoardCache().cards) card.ReleasePartTextures(true);
            ReleasePlayerBoardResourceTables();
        }
    } sharedTables;
    ASSERT_TRUE(LoadPlayerBoardResourceTables());
    CNetworkPlayerBoardCache& cache = GetNetworkPlayerBoardCache();
    const D3DTEX_ST* sharedFrame3 = FindPlayerBoardResourceTexture(PlayerBoardTableOf(PlayerBoardLayer::Frame), 3);
    ASSERT_NE(sharedFrame3, nullptr);

    // Every part listed: done at once with the shared pictures.
    CPlayerBoard& listed = cache.cards[20];
    listed.layout = PlayerCardLayout::kProfileBoard;
    listed.frameId = 3;
    RequestNetworkPlayerBoard(20);
    EXPECT_EQ(SlotState(20), kBoardDone);
    EXPECT_EQ(listed.frameTexture, sharedFrame3);

    // Frame 5 is in no table but has its file: the request goes to the loader with the id kept.
    CPlayerBoard& own = cache.cards[21];
    own.layout = PlayerCardLayout::kProfileBoard;
    own.frameId = 5;
    RequestNetworkPlayerBoard(21);
    EXPECT_EQ(own.frameId, 5) << "the tables-only try forgets no part";
    ASSERT_EQ(cache.pending.size(), 1u);
    ASSERT_TRUE(StepUntilDone(21));
    EXPECT_EQ(own.frameId, 5);
    EXPECT_EQ(own.ownFrame, 1) << "read from the part's own file";
    EXPECT_EQ(own.ownPanel, 0) << "the listed parts stay shared";

    // A holder the same way.
    CNetworkPlayerBoardHolder holder;
    holder.board.layout = PlayerCardLayout::kProfileBoard;
    holder.board.frameId = 5;
    holder.Request();
    EXPECT_EQ(holder.board.frameId, 5);
    for (int frame = 0; frame < 2000 && holder.state.load() != kBoardDone; ++frame) {
        StepNetworkPlayerBoardCache();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(holder.state.load(), kBoardDone);
    EXPECT_EQ(holder.board.ownFrame, 1);
    holder.board.ReleasePartTextures(false);
}

TEST_F(PlayerBoardCacheTest, TheBulkLoadFillsListedSlotsAndHolders)
{
    CNetworkPlayerBoardCache& cache = GetNetworkPlayerBoardCache();
    CNetworkPlayerBoardHolder holder;
    holder.board.layout = PlayerCardLayout::kRankMatchPopup;
    AddNetworkPlayerBoardHolder(&holder);
    LoadAllNetworkPlayerBoards();
    for (int32_t slot = 0; slot < kNetworkPlayerBoardCount; ++slot)
        EXPECT_EQ(SlotState(slot), IsNetworkPlayerBoardSlot(slot) ? kBoardDone : kBoardNone) << slot;
    EXPECT_EQ(holder.state.load(), kBoardDone);
    EXPECT_EQ(holder.board.ownChara, 1);

    ReleaseAllNetworkPlayerBoards();
    EXPECT_EQ(SlotState(4), kBoardNone);
    EXPECT_EQ(holder.state.load(), kBoardNone);
    EXPECT_EQ(holder.board.ownChara, 0);
    cache.holders.fill(nullptr);
    cache.holderCount = 0;

    // The lists take 256 slots and 64 holders; further ones are not recorded.
    for (int32_t n = 0; n < 200; ++n) AddNetworkPlayerBoardSlot(0);
    EXPECT_EQ(cache.slotCount, kNetworkPlayerBoardSlotListSize);
    for (int32_t n = 0; n < 70; ++n) AddNetworkPlayerBoardHolder(&holder);
    EXPECT_EQ(cache.holderCount, kNetworkPlayerBoardHolderCount);
    cache.holders.fill(nullptr);
    cache.holderCount = 0;
}

TEST_F(PlayerBoardCacheTest, HoldersAndPairs)
{
    // A holder's row card is done at once; asking again releases it first and marks it done again.
    CNetworkPlayerBoardPair pair;
    pair.first.board.layout = PlayerCardLayout::kListRow;
    pair.first.Request();
    EXPECT_EQ(pair.first.state.load(), kBoardDone);
    pair.first.Request();
    EXPECT_EQ(pair.first.state.load(), kBoardDone);

    // A picture card goes through the loader as a holder request.
    pair.second.board.layout = PlayerCardLayout::kPlayerMatchPopup;
    pair.second.Request();
    for (int frame = 0; frame < 2000 && pair.second.state.load() != kBoardDone; ++frame) {
        StepNetworkPlayerBoardCache();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(pair.second.state.load(), kBoardDone);
    EXPECT_EQ(pair.second.board.ownFrame, 1);

    // The pair draws the first card when it is done, else the second.
    pair.DrawAt(30, 40, 200, 7);
    EXPECT_EQ(pair.first.board.x, 30);
    EXPECT_EQ(pair.second.board.x, 0);
    pair.Release(true);
    EXPECT_EQ(pair.first.state.load(), kBoardNone);
    EXPECT_EQ(pair.second.state.load(), kBoardDone) << "kept";
    pair.DrawAt(50, 60, 255, 7);
    EXPECT_EQ(pair.second.board.x, 50);
    pair.Release(false);
    EXPECT_EQ(pair.second.state.load(), kBoardNone);
    EXPECT_EQ(pair.second.board.ownFrame, 0);
}

// A card whose owner may be reset while it loads: the loader fills a hand-over of its own, the
// owner's card changes only when it takes the finished pictures, and a hand-over the owner let go
// of is still finished by the loader without touching anything of the owner's.
TEST_F(PlayerBoardCacheTest, AHandOverCardIsFilledByTheLoaderAndTakenByItsOwner)
{
    CNetworkPlayerBoardCache& cache = GetNetworkPlayerBoardCache();
    CPlayerBoard rowCard;
    rowCard.layout = PlayerCardLayout::kListRow;
    EXPECT_EQ(RequestNetworkPlayerBoardHandOver(rowCard), nullptr) << "a card without pictures is ready at once";

    CPlayerBoard owned;
    owned.layout = PlayerCardLayout::kProfileBoard;
    owned.frameId = 5;
    std::shared_ptr<CNetworkPlayerBoardHandOver> handOver = RequestNetworkPlayerBoardHandOver(owned);
    ASSERT_NE(handOver, nullptr);
    EXPECT_EQ(handOver->card.frameId, 5);
    EXPECT_EQ(handOver->card.layout, PlayerCardLayout::kProfileBoard);
    EXPECT_TRUE(IsNetworkPlayerBoardHandOverPending(*handOver)) << "queued while the loader runs";
    EXPECT_FALSE(TakeNetworkPlayerBoardHandOver(*handOver, owned)) << "nothing to take before the loader ran";

    // A second owner lets go of its hand-over before the loader reads it.
    CPlayerBoard dropped;
    dropped.layout = PlayerCardLayout::kProfileBoard;
    std::weak_ptr<CNetworkPlayerBoardHandOver> orphan = RequestNetworkPlayerBoardHandOver(dropped);
    EXPECT_FALSE(orphan.expired()) << "the queued request keeps it";

    StepNetworkPlayerBoardCache();
    cache.thread.Join();
    EXPECT_EQ(owned.ownFrame, 0) << "the loader never writes the owner's card";
    EXPECT_TRUE(orphan.expired()) << "the loader let go of the orphan once done";
    EXPECT_EQ(dropped.ownFrame, 0);
    ASSERT_EQ(handOver->state.load(), kBoardDone);
    EXPECT_FALSE(IsNetworkPlayerBoardHandOverPending(*handOver));
    ASSERT_TRUE(TakeNetworkPlayerBoardHandOver(*handOver, owned));
    EXPECT_EQ(owned.ownFrame, 1) << "the owner holds the pictures the loader read";
    EXPECT_EQ(handOver->card.ownFrame, 0);
    EXPECT_EQ(handOver->card.frameTexture, nullptr);
    owned.ReleasePartTextures(false);

    // A stopped loader takes no more hand-overs: the card keeps the tables' pictures.
    StopNetworkPlayerBoardLoader();
    StepNetworkPlayerBoardCache();
    CPlayerBoard late;
    late.layout = PlayerCardLayout::kProfileBoard;
    EXPECT_EQ(RequestNetworkPlayerBoardHandOver(late), nullptr);
}

}  // namespace
