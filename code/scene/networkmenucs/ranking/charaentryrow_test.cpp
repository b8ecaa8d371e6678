// The matchup page's character selector: the tokens only with two characters, the fixed gaps.
#include "code/scene/networkmenucs/ranking/charaentryrow.h"

#include <gtest/gtest.h>

#include "code/scene_sub/keyguidetext.h"

namespace {

TEST(CharaEntryRow, TokensOnlyWithTwoCharactersAndTheGapsStay)
{
    CNetworkCharaRecordList list;
    list.Append(0, 0, CNetworkCharaRecord{});
    CNetworkCharaEntryRow row(&list);
    const int32_t plain = row.Draw(200, 300, 0, CNetworkCharaRecord{}, -1);
    EXPECT_EQ(row.figureX, 300) << "the figure starts 100 px after the row";
    EXPECT_EQ(plain, 100 + 48 + 8 + GetWidestCharacterNameWidth() + 100);

    list.Append(1, 1, CNetworkCharaRecord{});
    const int32_t l1 = MeasureKeyGuideText(100, "%L1%", 100, -1);
    EXPECT_EQ(row.Measure(0, CNetworkCharaRecord{}), plain + 2 * l1);
    row.Draw(200, 300, 0, CNetworkCharaRecord{}, -1);
    EXPECT_EQ(row.figureX, 300 + l1);
}

}  // namespace
