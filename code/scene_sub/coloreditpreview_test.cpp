/*
 * Runs the colour-edit preview against a fake character loader, with its real worker thread, and
 * checks the guide lines through the quads left in the draw list. Requests are set on the
 * game-thread side and pushed through by repeated updates until the worker hands its result back.
 * The fixture swaps the loader in before a test; afterwards it stops the preview first and
 * restores the table's loader second. The fake's gate freezes a load, so a test can act while the
 * worker is busy.
 */
#include "code/scene_sub/coloreditpreview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "code/scene_sub/coloredit.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

// Characters 1-9 load (10 is a tag character of 3 and 4); a load can be held at a gate.
class FakeLoader : public IColorEditCharaLoader {
public:
    bool IsTagChara(int32_t chara) override { return chara == 10; }
    int32_t TagPartner(int32_t /*chara*/, int32_t i) override { return i == 0 ? 3 : 4; }
    // Waits at the gate before logging, so a held load does not show up in the lists until it is
    // released. Failed loads are logged too, since the entry is made before the range check.
    bool LoadChara(int32_t chara, int32_t kind, CCharaDataSet& /*set*/) override
    {
        while (hold.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::lock_guard lock(mutex);
        loaded.push_back(chara);
        kinds.push_back(kind);
        return chara >= 1 && chara <= 9;
    }
    bool LoadPalettes(int32_t /*chara*/, CCharaDataSet& /*set*/) override { return true; }

    // Atomic because the test thread flips it while the worker polls it.
    std::atomic<bool> hold{false};
    std::mutex mutex;
    std::vector<int32_t> loaded;
    std::vector<int32_t> kinds;
};

class ColorEditPreviewTest : public ::testing::Test {
protected:
    void SetUp() override { SetColorEditCharaLoader(&loader); }
    void TearDown() override
    {
        // The worker has to end before the loader is replaced, as it may still be inside a call to
        // the fake.
        preview.Stop();
        SetColorEditCharaLoader(nullptr);
    }
    // Updates until the worker has handed the holders back and they are set up.
    void UpdateUntilReady()
    {
        // The state may still be ready from the previous request. Without this first update the
        // loop would end at once and the test would look at the old character.
        preview.Update();
        // Gives up after 5000 rounds of at least 1 ms each, so a stuck worker fails the assertion
        // instead of hanging the run.
        for (int i = 0; i < 5000 && preview.GetState() != CColorEditPreview::kReady; ++i) {
            preview.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(preview.GetState(), CColorEditPreview::kReady);
    }

    // Declared before the preview, so it is destroyed after it.
    FakeLoader loader;
    CColorEditPreview preview;
};

TEST_F(ColorEditPreviewTest, RequestsGoThroughTheWorker)
{
    EXPECT_EQ(preview.GetState(), CColorEditPreview::kConstructed);
    preview.request = 5;
    preview.Update();
    EXPECT_EQ(preview.GetState(), CColorEditPreview::kConstructed) << "nothing before the start";

    preview.ColorEdit_StartLoad();
    EXPECT_TRUE(preview.IsWorkerRunning());
    EXPECT_EQ(preview.GetState(), CColorEditPreview::kIdle);
    // Starting clears the pending request, so the 5 set earlier is dropped and has to be set
    // again.
    EXPECT_EQ(preview.request, -1);
    preview.request = 5;
    UpdateUntilReady();
    EXPECT_EQ(preview.character, 5);
    EXPECT_EQ(preview.tag, 0);
    EXPECT_EQ(loader.kinds.back(), 1) << "the preview data of the character";
    preview.Update();
    EXPECT_EQ(preview.GetState(), CColorEditPreview::kIdle);

    // A tag character fills both holders with its partners.
    preview.request = 10;
    UpdateUntilReady();
    EXPECT_EQ(preview.character, 10);
    EXPECT_EQ(preview.tag, 1);
    EXPECT_EQ(preview.subCharas, (std::array<int32_t, 2>{3, 4}));

    // A character that cannot be loaded leaves both holders empty.
    preview.request = 40;
    UpdateUntilReady();
    EXPECT_EQ(preview.character, -1);
    EXPECT_EQ(preview.subCharas, (std::array<int32_t, 2>{-1, -1}));
    EXPECT_FALSE(preview.Draw(0, 100, 255, 10));

    preview.Stop();
    EXPECT_FALSE(preview.IsWorkerRunning());
    EXPECT_EQ(preview.started, 0);
    // A later start makes a new worker.
    preview.ColorEdit_StartLoad();
    preview.request = 2;
    UpdateUntilReady();
    EXPECT_EQ(preview.character, 2);
}

TEST_F(ColorEditPreviewTest, DuringALoadTheLastRequestWins)
{
    // The gate keeps the worker on character 1 while 2 and then 3 are requested. 3 overwrites 2
    // before the worker is free, so the log reads 1, 3.
    preview.ColorEdit_StartLoad();
    loader.hold = true;
    preview.request = 1;
    preview.Update();
    EXPECT_EQ(preview.GetState(), CColorEditPreview::kLoadRequested);
    preview.request = 2;
    preview.Update();
    preview.request = 3;
    preview.Update();
    loader.hold = false;
    UpdateUntilReady();
    EXPECT_EQ(preview.character, 3);
    std::lock_guard lock(loader.mutex);
    EXPECT_EQ(loader.loaded, (std::vector<int32_t>{1, 3}));
}

TEST_F(ColorEditPreviewTest, StopEndsAWorkerThatIsLoading)
{
    preview.ColorEdit_StartLoad();
    loader.hold = true;
    preview.request = 1;
    preview.Update();
    // The main thread is about to stop a worker that is held at the gate, so a second thread has
    // to open it.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        loader.hold = false;
    });
    preview.Stop();
    release.join();
    EXPECT_FALSE(preview.IsWorkerRunning());
    // The interrupted load is not taken over: the character keeps its initial -1.
    EXPECT_EQ(preview.character, -1);
}

TEST(ColorEditGuideLines, ColoursByDistanceAndTheLinesOfAPart)
{
    EXPECT_EQ(GuideLineColour(40, 40), 0xFFFFFFFFu);
    // 46 and 34 are both 6 steps from the phase, outside the lit range.
    EXPECT_EQ(GuideLineColour(40, 46), 0xFFFFE800u);
    EXPECT_EQ(GuideLineColour(40, 34), 0xFFFFE800u);
    EXPECT_EQ(GuideLineColour(40, 45), 0xFFFFE800u) << "at distance 5 only the base share is left";
    // The amber base has a blue byte of 0, so at distance 1 that byte alone shows how far the
    // colour has moved to white.
    const uint32_t near = GuideLineColour(40, 41);
    EXPECT_EQ(near >> 24, 0xFFu);
    EXPECT_GT(near & 0xFF, 0xC0u) << "blue rises toward white";

    TempDataFolder folder;
    // Four numbers make two points; the empty second set leaves the position count at 1.
    folder.Write("grpdat/coloredit/coloreditinfo.txt",
                 "coloreditinfo <- { chara02 = [ { Position0 = [10, -20, 30, 40], Position1 = [] } ] }\n");
    ASSERT_TRUE(LoadColorEditInfoFile());
    LoadColorEditInfo();
    FreeColorEditInfoFile();

    FakeLoader loader;
    SetColorEditCharaLoader(&loader);
    CColorEditPreview preview;
    EXPECT_FALSE(DrawPartGuideLines(preview, 0, 0, 300, 0)) << "no character shown";
    preview.LoadNow(2);
    ASSERT_EQ(preview.character, 2);
    EXPECT_EQ(preview.GetPointCount(0, 0), 2);
    EXPECT_EQ(preview.GetPositionCount(), 1);
    EXPECT_FALSE(DrawPartGuideLines(preview, 0, 1, 300, 0)) << "a set without points draws nothing";

    if (GetDefaultDrawList()->layerCount == 0) InitDefaultDrawList();
    CDrawList* list = GetDefaultDrawList();
    ResetDrawList(list);
    ASSERT_TRUE(DrawPartGuideLines(preview, 0, 0, 300, 0));
    // Within a layer the last queued quad is drawn first: back to queuing order.
    std::vector<const DRAW_PRIM*> drawn = CollectDrawPrims(list);
    std::reverse(drawn.begin(), drawn.end());
    // Stem: 100 px = 13 steps; per point a 100 x 264 (or 124) diagonal and a run to x 996 / 1016.
    ASSERT_GT(drawn.size(), 13u);
    EXPECT_EQ(drawn[0]->screen[0].diffuse, 0xFFFFFFFFu) << "step 0 at phase 0 is lit";
    // Step 6 is 6 away from phase 0, so it is plain amber again.
    EXPECT_EQ(drawn[6]->screen[0].diffuse, 0xFFFFE800u);
    EXPECT_FLOAT_EQ(drawn[0]->screen[0].x, 668.0f);
    EXPECT_FLOAT_EQ(drawn[0]->screen[0].y, 301.0f);
    // Twelve steps of 8 cover 96 of the 100 pixels from x 668, and the thirteenth covers the last
    // 4.
    EXPECT_FLOAT_EQ(drawn[12]->screen[1].x, 768.0f) << "the last step covers the remainder";
    // The last quad ends at the second point: (30 + 986, 40 + 584).
    EXPECT_FLOAT_EQ(drawn.back()->screen[1].x, 1016.0f);
    // 40 + 584 is 624; the line lies one pixel lower, just as the stem for y 300 lies at 301.
    EXPECT_FLOAT_EQ(drawn.back()->screen[1].y, 625.0f);
    ResetDrawList(list);
    preview.Stop();
    SetColorEditCharaLoader(nullptr);
    // The info is shared by the whole process, so it is emptied for the tests that follow.
    GetColorEditInfo() = CColorEditInfo{};
}

}  // namespace
