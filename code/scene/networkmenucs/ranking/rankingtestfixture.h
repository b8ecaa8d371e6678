// Test fixture of the ranking screens' parts: the screen-part fixture's fixed-advance font and
// recorder, with "ranking.csv" loaded as one text per row naming its row ("r<row>").
#pragma once

#include <string>

#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/screenwidget_testfixture.h"

class RankingTextTest : public ScreenWidgetTest {
protected:
    void SetUp() override
    {
        ScreenWidgetTest::SetUp();
        std::string ranking;
        for (int r = 0; r < 104; ++r) ranking += "r" + std::to_string(r) + "\r\n";
        folder.Write("grpdat/Network/csv/ranking.csv", ranking);
        GetNetworkMenuResourceData().texts.Load();
    }
    void TearDown() override
    {
        GetNetworkMenuResourceData().texts.ReleaseAll(false);
        GetNetworkMenuResourceData().textures = {};
        GetNetworkMenuTextState() = NetworkMenuTextState();
        ScreenWidgetTest::TearDown();
    }
};
