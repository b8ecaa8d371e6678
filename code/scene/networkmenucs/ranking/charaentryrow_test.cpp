// The matchup page's character selector: the tokens only with two characters, the fixed gaps.
#include "code/scene/networkmenucs/ranking/charaentryrow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "code/scene/networkmenucs/ranking/battleactivitypanel.h"
#include "code/scene_sub/keyguidetext.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "librariesandsdks/gamelibrary/fontmanage.h"
#include "tools/fntwriter.h"

namespace {

TEST(CharaEntryRow, TokensOnlyWithTwoCharactersAndTheGapsStay)
{
    CNetworkCharaRecordList list;
    list.Append(0, 0, CNetworkCharaRecord{});
    CNetworkCharaEntryRow row(&list);
    // One character means no tokens, and layer -1 draws nothing but still sets figureX.
    const int32_t plain = row.Draw(200, 300, 0, CNetworkCharaRecord{}, -1);
    EXPECT_EQ(row.figureX, 300) << "the figure starts 100 px after the row";
    // From the left: gap, figure, name gap, name column, gap.
    EXPECT_EQ(plain, 100 + 48 + 8 + GetWidestCharacterNameWidth() + 100);

    list.Append(1, 1, CNetworkCharaRecord{});
    const int32_t l1 = MeasureKeyGuideText(100, "%L1%", 100, -1);
    // The second character brings in both tokens, each counted with the L1 width.
    EXPECT_EQ(row.Measure(0, CNetworkCharaRecord{}), plain + 2 * l1);
    // Measure has just left figureX counted from 0, so the row is laid out again at 200 before the
    // check.
    row.Draw(200, 300, 0, CNetworkCharaRecord{}, -1);
    EXPECT_EQ(row.figureX, 300 + l1);
}

// The watcher lambda below captures nothing, so the texts it records need static storage.
std::vector<std::string>& RankingTokenTexts()
{
    static std::vector<std::string> texts;
    return texts;
}

// With a font loaded, the button tokens of the ranking screens are drawn in it (each an icon): the
// character selector's page tokens and the activity panel's jump buttons.
TEST(RankingKeyGuideTokens, AreDrawnInTheKeyGuideFont)
{
    TempDataFolder folder;
    folder.WriteBytes("grid.fnt", WriteFnt(MakeGridFntDesc(20, {}, "page.png")));
    LoadBMFontSlot("grid.fnt", 0, 0, 0);
    InitGlyphDrawList();
    SetDrawnTextWatcher([](const char* text) { RankingTokenTexts().emplace_back(text); });
    // A drawn button token reaches the watcher as "[#]", so counting that text counts the icons.
    const auto icons = [] { return std::count(RankingTokenTexts().begin(), RankingTokenTexts().end(), "[#]"); };

    RankingTokenTexts().clear();
    CNetworkCharaRecordList list;
    list.Append(0, 0, CNetworkCharaRecord{});
    list.Append(1, 1, CNetworkCharaRecord{});
    CNetworkCharaEntryRow row(&list);
    row.Draw(200, 300, 0, CNetworkCharaRecord{}, 10);
    EXPECT_EQ(icons(), 2) << "the selector's two page tokens";

    // Emptied again so that the selector's two icons are not counted for the panel.
    RankingTokenTexts().clear();
    CNetworkActivityStatistics statistics;
    // A year other than 0 keeps Draw from stopping at the no-data caption, before the jump buttons
    // are drawn.
    statistics.fields[0].slots[0] = 2026;  // one recorded match
    CNetworkBattleActivityPanel panel;
    panel.statistics = &statistics;
    panel.Draw(0, 0, 0, 10);
    EXPECT_EQ(icons(), 2) << "the activity panel's top and bottom jump buttons";

    // The watcher, the glyph list and the font slots outlive the test body unless they are
    // released here.
    SetDrawnTextWatcher(nullptr);
    ReleaseGlyphDrawList();
    ReleaseAllBMFontSlots();
}

}  // namespace
