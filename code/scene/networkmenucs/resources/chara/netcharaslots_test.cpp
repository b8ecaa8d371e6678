// The online menus' character sprite slots over avatar graphics loaded by the menu resources: the
// menu motions a character offers, the motion choice, a character that is not loaded, where the
// two-character holder places its slots, and each slot drawing in its own look.
#include "code/scene/networkmenucs/resources/chara/netavatar.h"
#include "code/scene/networkmenucs/resources/chara/netcharaslots.h"

#include <gtest/gtest.h>

#include <vector>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/loadcharaset/charadataset.h"
#include "code/scene/charaselect/charaspritesurface.h"
#include "code/scene/networkmenucs/resources/chara/avatarresource.h"
#include "base/bytestream.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/graphics/jud6draw.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/charapalettewriter.h"
#include "tools/jud6writer.h"
#include "tools/picslcwriter.h"

namespace {

JudraPatternDesc MotionPattern(int number, int frames)
{
    JudraPatternDesc pattern;
    pattern.number = number;
    pattern.name = pattern.lookupName = "motion" + std::to_string(number);
    for (int i = 0; i < frames; ++i) {
        JudraFrameDesc frame;
        frame.graphics.layers[0].kind = 0;
        frame.graphics.layers[0].sprite = int16_t(i);
        frame.graphics.duration = 2;
        frame.graphics.endCode = i + 1 == frames ? 2 : 1;  // on to the next frame, the last loops
        pattern.frames.push_back(frame);
    }
    return pattern;
}

// One listed character "a" whose avatar graphics hold the menu patterns 0, 1 and 3.
class NetworkCharaSlotsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_.Write("System/BtlCharaTbl.txt",
                      "Chara_Table <- { Status = [ { name_short = \"a\", name_long = \"A\", name_str = \"A\" } ],"
                      " SelectTable = [ [0] ], SelectDefault = [0, 0] };\n");
        ASSERT_TRUE(LoadBtlCharaTable());
        folder_.WriteBytes("grpdat/Network/new/avater/ava_a.dat",
                           WriteJudraFile({MotionPattern(0, 2), MotionPattern(1, 2), MotionPattern(3, 3),
                                           MotionPattern(12, 1)}));
        folder_.Write("grpdat/Network/new/avater/ava_a.txt",
                      "[System]\r\nProjectName = ava_a\r\n[DataFile]\r\nFileNum = 1\r\nFile00 = ava_a.dat\r\n");
        GetNetworkAvatarResource().Prepare();
    }
    void TearDown() override
    {
        GetNetworkAvatarResource().Release();
        GetBtlCharaTable().Release();
    }
    // Sprites 0-2 (8 x 8, palette index 1) to the patterns' frames, loaded afresh.
    void WriteSprites()
    {
        CPicslcPacker packer(32);
        for (int i = 0; i < 3; ++i)
            packer.AddIndexedImage(i, "f" + std::to_string(i), 0, 0, 8, 8, std::vector<uint8_t>(64, 1));
        folder_.WriteBytes("grpdat/Network/new/avater/ava_a.pic", WritePicslcFile(packer.Desc()));
        folder_.Write("grpdat/Network/new/avater/ava_a.txt",
                      "[System]\r\nProjectName = ava_a\r\n[DataFile]\r\nFileNum = 1\r\nFile00 = ava_a.dat\r\n"
                      "[PicslcFile]\r\nFileNum = 1\r\nFile00 = ava_a.pic\r\n");
        GetNetworkAvatarResource().Release();
        GetNetworkAvatarResource().Prepare();
    }

    TempDataFolder folder_;
};

}  // namespace

TEST_F(NetworkCharaSlotsFixture, MotionsAreTheMenuPatternsAndAChosenOneStartsOnTheNextDraw)
{
    ASSERT_NE(GetNetworkAvatarResource().FindLoadedSlot(0, 0), nullptr) << "the avatar graphics load";
    CNetworkCharaSlots holder;
    CNetworkCharaRecord look;
    look.colourSlot = 3;
    holder.Set(0, look, 0);
    CNetworkCharaSpriteSlot& slot = holder.first;
    ASSERT_TRUE(slot.set);
    EXPECT_EQ(slot.motions, (std::vector<int32_t>{0, 1, 3})) << "patterns 0-9 only, ascending";
    EXPECT_EQ(slot.player.pattern, 0);

    holder.SetMotion(2, false);
    holder.SetMotion(3, false);  // past the list: ignored
    EXPECT_EQ(slot.currentMotion, 2);
    holder.Draw(300, 500, 0, 10);
    EXPECT_EQ(slot.player.pattern, 3) << "motion 2 shows pattern 3";
    EXPECT_EQ(slot.appliedMotion, 2);

    // The motion plays on through the frame step, and a restart begins it again.
    for (int i = 0; i < 3; ++i) holder.RefreshPending();
    EXPECT_GT(slot.player.frame, 0);
    holder.Draw(300, 500, 0, 10);
    EXPECT_GT(slot.player.frame, 0) << "the same motion is not started again";
    holder.SetMotion(2, true);
    holder.Draw(300, 500, 0, 10);
    EXPECT_EQ(slot.player.pattern, 3);
    EXPECT_EQ(slot.player.frame, 0);

    // The look is what the data wear; a look differing only in its valid flag changes nothing.
    CCharaDataSet* data = slot.DataSet();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->charaNo, 0);
    EXPECT_EQ(data->customFlag, 0);
    look.valid = 1;
    holder.Set(0, look, 0);
    EXPECT_EQ(slot.player.pattern, 3) << "nothing restarted";

    // Another look sets the slot up again.
    CNetworkCharaRecord custom;
    custom.colourSlot = 42;
    for (int i = 0; i < 6; ++i) custom.colourValues[i] = i + 1;
    holder.Set(0, custom, 0);
    EXPECT_EQ(slot.look.colourSlot, 42);
    EXPECT_EQ(slot.player.pattern, 0);
}

TEST_F(NetworkCharaSlotsFixture, ACharacterNotLoadedOnThatSideLeavesTheSlotUnset)
{
    CNetworkCharaSlots holder;
    holder.Set(5, CNetworkCharaRecord{}, 0);
    EXPECT_TRUE(holder.set);
    EXPECT_FALSE(holder.first.set);
    EXPECT_EQ(holder.first.DataSet(), nullptr);
    holder.Draw(0, 0, 0, 0);  // draws nothing, touches nothing
    holder.RefreshPending();

    // A release of the menu resources takes the borrowed graphics away from a set slot too.
    holder.Set(0, CNetworkCharaRecord{}, 1);
    ASSERT_TRUE(holder.first.set);
    ASSERT_NE(holder.first.DataSet(), nullptr);
    GetNetworkAvatarResource().Release();
    EXPECT_EQ(holder.first.DataSet(), nullptr);
    holder.Draw(0, 0, 0, 0);
    holder.RefreshPending();
}

TEST(NetworkCharaSlotsPlacement, PairOffsetsBySideAndSlot)
{
    struct Case {
        int32_t side, slot, x, y;
    };
    const Case cases[] = {{0, 0, -14, 4}, {0, 1, 14, -4}, {1, 0, 14, 4}, {1, 1, -14, -4}, {2, 0, 0, 0}, {-1, 1, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(CNetworkCharaSlots::PairOffsetX(c.side, c.slot), c.x) << c.side << "/" << c.slot;
        EXPECT_EQ(CNetworkCharaSlots::PairOffsetY(c.side, c.slot), c.y) << c.side << "/" << c.slot;
    }
}

TEST_F(NetworkCharaSlotsFixture, AvatarSetsUpOncePerLookAndDrawsItsTwoPatternSets)
{
    CNetworkAvatar avatar;
    CNetworkCharaRecord look;
    look.colourSlot = 41;
    avatar.Setup(0, look);
    ASSERT_TRUE(avatar.figure.set);
    EXPECT_EQ(avatar.Draw(10, 20, 2, CNetworkAvatar::kWhite, 103), 0) << "only pattern sets 0 and 1";
    // The fixture's graphics have patterns but no sprites: the pattern starts, nothing is drawn.
    EXPECT_EQ(avatar.Draw(10, 20, 1, CNetworkAvatar::kWhite, 103), 0);
    EXPECT_EQ(avatar.figure.player.pattern, 1) << "pattern set 1 is the character's pattern 1";

    CNetworkCharaRecord sameColours = look;
    sameColours.valid = 1;
    avatar.Setup(0, sameColours);
    EXPECT_EQ(avatar.figure.player.pattern, 1) << "a changed valid flag alone sets up nothing";
    EXPECT_EQ(avatar.look.valid, 0);

    CNetworkCharaRecord custom;
    custom.colourSlot = 42;
    avatar.Setup(0, custom);
    EXPECT_EQ(avatar.figure.player.pattern, 0) << "another look sets the figure up again";
    EXPECT_EQ(avatar.figure.look.colourSlot, 42);

    CNetworkAvatar missing;
    missing.Setup(5, look);
    EXPECT_TRUE(missing.setUp);
    EXPECT_EQ(missing.Draw(0, 0, 0, CNetworkAvatar::kWhite, 103), 0) << "a character without avatar graphics draws nothing";
}

// With sprites to its patterns, a figure drawn onto a page (the online lists' 1024 x 2048 pages)
// queues into the page's own list and leaves the screen's list alone.
TEST_F(NetworkCharaSlotsFixture, AFigureDrawnOntoAPageGoesIntoThePageList)
{
    RecordingGraphics graphics;
    WriteSprites();
    CDrawList pageList;
    InitDrawList(&pageList, 2, 256);
    {
        CNetworkAvatar avatar;
        avatar.Setup(0, CNetworkCharaRecord{});
        const CharaSpriteSurface page{&pageList, 1024, 2048};
        EXPECT_EQ(avatar.Draw(5, 100, 0, CNetworkAvatar::kWhite, 0, &page), 1);
        EXPECT_FALSE(CollectDrawPrims(&pageList).empty()) << "the figure is in the page";
        EXPECT_TRUE(CollectDrawPrims(nullptr).empty()) << "and not on the screen";
        EXPECT_EQ(avatar.Draw(5, 100, 0, CNetworkAvatar::kWhite, 0), 1);
        EXPECT_FALSE(CollectDrawPrims(nullptr).empty()) << "without a page it goes to the screen";
    }
    ResetDrawList(&pageList);
    ReleaseDrawList(&pageList);
    ResetDrawList(nullptr);
    GetNetworkAvatarResource().Release();
}

namespace {

std::vector<D3DTEX_ST*>& DrawnPalettes()
{
    static std::vector<D3DTEX_ST*> palettes;
    return palettes;
}

// Palette index 1 of row 0 of a drawn palette texture, as 0xRRGGBB.
uint32_t PaletteColourOne(D3DTEX_ST* texture)
{
    const auto* pixels = static_cast<const uint8_t*>(LockTexture(texture, 0));
    if (pixels == nullptr) return 0;
    const uint32_t colour = bytes::LoadU32LE(pixels + 4) & 0xFFFFFF;
    UnlockTexture(texture);
    return colour;
}

}  // namespace

// Holders of one character in several looks, all drawn in one frame: each draw hands the drawer the
// palette of its own look, and no draw rebuilds the shared sprite pages or their palette.
TEST_F(NetworkCharaSlotsFixture, SlotsOfOneCharacterInTwoLooksEachDrawTheirOwnColours)
{
    RecordingGraphics graphics;
    // Palettes 0, 1 and 2 give index 1 red, green and blue.
    const uint32_t rgb[3] = {0xFF0000, 0x00FF00, 0x0000FF};
    std::vector<CharaPaletteColours> pages(3, CharaPaletteColours{});
    for (size_t n = 0; n < pages.size(); ++n) pages[n][1] = 0xFF000000u | rgb[n];
    folder_.WriteBytes("data/chr000/a.pal", WriteCharaPalettePages(pages));
    WriteSprites();

    struct Case {
        const char* what;
        int32_t colour;
        int32_t base;  // the first custom value
        uint32_t expected;
    };
    const Case cases[] = {
        {"stock colour 1", 1, 0, rgb[1]},
        {"stock colour 2", 2, 0, rgb[2]},
        {"a custom look on palette 2", 42, 2, rgb[2]},
        {"a custom look on palette 0", 42, 0, rgb[0]},
        {"stock colour 0", 0, 0, rgb[0]},
    };
    std::vector<CNetworkCharaSlots> holders(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        CNetworkCharaRecord look;
        look.colourSlot = cases[i].colour;
        look.colourValues[0] = cases[i].base;
        holders[i].Set(0, look, 0);
        ASSERT_TRUE(holders[i].first.set) << cases[i].what;
    }
    const CCharaDataSet* data = holders[0].first.DataSet();
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->spriteSet, nullptr);
    const uint32_t pagesBuilt = data->spriteSet->paletteVersion;

    SetCharaTechniqueObserver([](const CCharaTechniqueChoice& c) {
        if (D3DTEX_ST* palette = c.FindTexture("tex_Palette")) DrawnPalettes().push_back(palette);
    });
    // Two frames, the second in the other order. The palettes are read once the whole frame is
    // queued, as its flush sees them: each draw's own, whoever drew after it.
    for (int frame = 0; frame < 2; ++frame) {
        std::vector<std::pair<size_t, D3DTEX_ST*>> drawn;
        for (size_t k = 0; k < std::size(cases); ++k) {
            const size_t i = frame == 0 ? k : std::size(cases) - 1 - k;
            DrawnPalettes().clear();
            holders[i].Draw(100 + int32_t(i) * 50, 500, 0, 10);
            ASSERT_FALSE(DrawnPalettes().empty()) << cases[i].what;
            drawn.emplace_back(i, DrawnPalettes().back());
        }
        for (const auto& [i, palette] : drawn)
            EXPECT_EQ(PaletteColourOne(palette), cases[i].expected) << cases[i].what << ", frame " << frame;
        ResetDrawList(nullptr);
    }
    SetCharaTechniqueObserver(nullptr);
    DrawnPalettes().clear();
    EXPECT_EQ(data->spriteSet->paletteVersion, pagesBuilt) << "drawing rebuilt nothing of the shared data";
}
