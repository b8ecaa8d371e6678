/*
 * Checks which help text the information window picks, using small CSV files in a temporary data
 * folder. The fixture loads them into the global menu texts before each test and releases them
 * afterwards, so the tests depend on that shared state. The tests then open a window, move it
 * between items and options and compare the text pointer's content.
 */
#include "code/scene/networkmenucs/resources/widgets/netinfowindow.h"

#include <gtest/gtest.h>

#include <string>

#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

class NetworkMenuInfoWindowTest : public ::testing::Test {
protected:
    // The files have to be in place before Load, which reads them into the shared resource data.
    void SetUp() override
    {
        std::string root;
        for (int row = 0; row < 8; ++row) root += "root " + std::to_string(row) + "\r\n";
        folder.Write("grpdat/Network/csv/root_menu_info.csv", root);
        // Rows 0-8: an own text; options behind a comment; row 3 a comment option and an empty
        // one; row 8 is item 7's.
        folder.Write("grpdat/Network/csv/rank_match_setting_menu_info.csv",
                     "Own text,ignored\r\n//,First,Second\r\nr2\r\n//,//hidden,,Third\r\nr4\r\nr5\r\nr6\r\nr7\r\nr8\r\n");
        GetNetworkMenuResourceData().texts.Load();
    }
    void TearDown() override { GetNetworkMenuResourceData().texts.ReleaseAll(false); }

    TempDataFolder folder;
    CNetworkMenuInfoWindow window;
};

// Gives null a visible marker, because null and an empty string mean different things to the
// window.
std::string Shown(const CNetworkMenuInfoWindow& window)
{
    return window.text != nullptr ? window.text : "(none)";
}

}  // namespace

TEST_F(NetworkMenuInfoWindowTest, OwnTextOrTheOptionsColumn)
{
    window.Open(NetworkMenuInfoSource::kRankMatchSettings, 0, 1);
    EXPECT_TRUE(window.windowLoaded);
    EXPECT_EQ(window.layoutY, 504);
    EXPECT_EQ(Shown(window), "Own text") << "an own text stands for every option";
    const struct {
        int32_t item, option;
        const char* text;
    } kCases[] = {
        {1, 0, "First"}, {1, 1, "Second"}, {3, 0, "(none)"}, {3, 1, ""}, {3, 2, "Third"}, {7, 0, "r8"}, {8, 0, ""},
    };
    for (const auto& c : kCases) {
        window.SetItem(c.item, c.option);
        EXPECT_EQ(Shown(window), c.text) << "item " << c.item << " option " << c.option;
    }
    EXPECT_EQ(window.itemRow, 0) << "SetItem keeps the stored row";
}

TEST_F(NetworkMenuInfoWindowTest, RootMenuSwapsItemsFiveAndSixAndCloseForgets)
{
    window.Open(NetworkMenuInfoSource::kRootMenu, 5, 0);
    EXPECT_EQ(Shown(window), "root 6");
    // The root menu has one text per item, so option 3 changes nothing here.
    window.SetItem(6, 3);
    EXPECT_EQ(Shown(window), "root 5");
    // Item 8 is just past the last of eight items; the absent cell is shown as an empty string,
    // not as null.
    window.SetItem(8, 0);
    EXPECT_EQ(Shown(window), "");
    // Opens again without a Close in between, which works because Open releases the previous
    // window itself.
    window.Open(static_cast<NetworkMenuInfoSource>(9), 0, 0);
    EXPECT_EQ(Shown(window), "(none)") << "an unknown source has no text";
    window.Close();
    EXPECT_FALSE(window.windowLoaded);
    EXPECT_EQ(window.source.source, NetworkMenuInfoSource::kRootMenu);
}
