// The gallery's grid moves on a category of 13 items (two full rows of six and one item below),
// the picture viewer's limits (zoom between the fit scale and 2.0, panning until an edge reaches
// the screen centre, the stick's dead zone) and the list caps of the grid and the sound test.
#include <gtest/gtest.h>

#include <string>

#include "code/savedata/systemsavedata.h"
#include "code/scene/gallery/galleryscene.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

CSelectTable ThirteenItems()
{
    CSelectTable table;
    table.Resize(kGalleryListCap);
    for (int32_t i = 0; i < 13; ++i) table.Add(i % 6 * 130, i / 6 * 260, i);
    table.SelectFirstFlagged();
    return table;
}

TEST(GalleryGrid, ThirteenItemsMoveAlongRowsAndToTheNearestRowAtOrLeftOfTheColumn)
{
    const struct {
        int32_t from, direction, to;
    } cases[] = {
        {0, CSelectTable::kRight, 1},  {5, CSelectTable::kRight, 0},   // wraps to the row's left end
        {0, CSelectTable::kLeft, 5},   {7, CSelectTable::kLeft, 6},
        {12, CSelectTable::kRight, 12}, {12, CSelectTable::kLeft, 12},  // alone on its row
        {3, CSelectTable::kDown, 9},   {9, CSelectTable::kDown, 12},    // to the third row's only item
        {12, CSelectTable::kDown, 0},  // wraps to the top row, the greatest x at or left of column 0
        {12, CSelectTable::kUp, 6},    {0, CSelectTable::kUp, 12},      // up from the top wraps to the bottom
        {4, CSelectTable::kUp, 12},
    };
    for (const auto& c : cases) {
        CSelectTable table = ThirteenItems();
        table.SetSelection(c.from);
        MoveGalleryGrid(table, c.direction);
        EXPECT_EQ(table.GetSelection(), c.to) << "from " << c.from << " direction " << c.direction;
    }
}

TEST(GalleryGrid, DisabledEntriesAreSkippedAndAnEmptyListDoesNothing)
{
    CSelectTable table = ThirteenItems();
    table.GetEntry(1)->enabled = 0;
    MoveGalleryGrid(table, CSelectTable::kRight);
    EXPECT_EQ(table.GetSelection(), 2);
    CSelectTable empty;
    empty.Resize(kGalleryListCap);
    MoveGalleryGrid(empty, CSelectTable::kDown);
    EXPECT_EQ(empty.GetSelection(), 0);
}

TEST(GalleryView, ZoomStaysBetweenTheFitScaleAndTwoAndPanningStopsAtTheCentre)
{
    // A picture smaller than the screen is shown at its fit scale, which enlarges it.
    GalleryView view;
    view.width = 640;
    view.height = 360;
    view.fitScale = view.scale = 2.0f;
    GalleryViewInput in;
    in.zoomIn = true;
    StepGalleryView(view, in);
    EXPECT_FLOAT_EQ(view.scale, 2.0f);
    in = {};
    in.zoomOut = true;
    StepGalleryView(view, in);
    EXPECT_FLOAT_EQ(view.scale, 2.0f);

    GalleryView big;
    big.width = 1600;
    big.height = 900;
    big.fitScale = big.scale = 0.8f;
    in = {};
    in.zoomIn = true;
    for (int i = 0; i < 100; ++i) StepGalleryView(big, in);
    EXPECT_FLOAT_EQ(big.scale, 2.0f);
    in = {};
    in.zoomStick = 128;  // the second stick pushed fully zooms out by 0.02 a frame
    StepGalleryView(big, in);
    EXPECT_NEAR(big.scale, 1.98f, 1e-5);
    // Held right: the picture moves until its left edge reaches the centre (half width 1,584).
    in = {};
    in.direction = 6;
    for (int i = 0; i < 500; ++i) StepGalleryView(big, in);
    EXPECT_NEAR(big.centreX, 640 + 800 * big.scale, 1.0);
    // A stick inside the dead zone does not move it.
    const float y = big.centreY;
    in = {};
    in.stickY = 39;
    StepGalleryView(big, in);
    EXPECT_FLOAT_EQ(big.centreY, y);
}

}  // namespace

namespace {

// Hand-written lists over the caps: 70 pictures in one category, 130 music rows in one list.
class GalleryCaps : public ::testing::Test {
protected:
    void SetUp() override { ResetSystemSaveData(); }
    // The unlocks raised the save data's changed flag: later screens must not see a save due.
    void TearDown() override
    {
        ResetSystemSaveData();
        SetSystemDataChanged(0);
    }
    TempDataFolder folder_;
};

TEST_F(GalleryCaps, ACategoryHoldsSixtyFourItemsAndAListOneHundredAndTwentyEightRows)
{
    std::string list = "header\r\n";
    for (int i = 0; i < 70; ++i) list += "main," + std::to_string(i) + ",0,Picture,1,0,0,0,0," + std::to_string(i + 1) + "\r\n";
    list += "sd,0,0,Figure,1,0,0,0,0,200\r\n";
    folder_.Write("System/str_jp/GalleryList.csv", list);
    std::string sounds = "h1\r\nh2\r\n";
    for (int i = 0; i < 130; ++i) sounds += "b,-1," + std::to_string(i) + ",,Tune,40,0,,0,0,,\r\n";
    folder_.Write("System/str_jp/SoundList.csv", sounds);
    folder_.Write("System/str_jp/GallerySoundText.csv", "pts\r\n");
    folder_.Write("System/str_jp/WinnerDemoList.csv", "h1\r\nh2\r\n");

    CGalleryScene scene;
    scene.LoadScene();
    EXPECT_EQ(scene.List(0).GetCount(), kGalleryListCap) << "rows past 64 are refused";
    EXPECT_EQ(scene.List(5).GetCount(), 1) << "the next category starts its own list";
    // The 64th item stands in the eleventh row's fourth column.
    EXPECT_EQ(scene.List(0).GetEntry(63)->x, 3 * 130);
    EXPECT_EQ(scene.List(0).GetEntry(63)->y, 10 * 260);

    CGallerySoundPlayer& sound = scene.sound;
    sound.mode = 1;
    sound.key = -1;
    sound.LoadList();
    EXPECT_EQ(sound.rowCount, kSoundTestRowCap) << "rows past 128 are refused";
    EXPECT_TRUE(sound.RowUnlocked(0)) << "kind 0 opens at once";
}

}  // namespace
