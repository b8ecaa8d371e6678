// The character select reached from the first frame the way a player goes: boot, title, main
// menu, the versus page and the pad selection, until both sides take input. The scenarios of the
// select screen and of the match loop derive from it.
#pragma once

#include "code/main/bootscenario_fixture.h"
#include "code/scene/charaselect/charaselect.h"
#include "code/scene/frontend/frontend.h"
#include "code/scene/optioncs/optioncs.h"
#include "code/scene/optioncs/optionpage.h"
#include "code/scene_sub/padselect.h"
#include "tools/sample_bgselect.h"
#include "tools/sample_charaselect.h"
#include "tools/sample_hud.h"

class CharaSelectScenario : public BootScenarioTest {
protected:
    void AddScenarioSampleData(CSampleDataBuilder& data) override
    {
        AddBgSelectSampleData(data);
        AddCharaSelectSampleData(data);
        AddHudSampleData(data);
    }
    void SetUp() override
    {
        BootScenarioTest::SetUp();
        // The pad selection is one object for the program: each run starts with no pad chosen.
        CPadSelect& select = CPadSelect::Instance();
        select.Close();
        for (int32_t& side : select.chosenSide) side = -1;
        select.padOfSide[0] = 0;
        select.padOfSide[1] = 1;
        select.sideDecided[0] = select.sideDecided[1] = 0;
    }
    void TearDown() override
    {
        ReleaseCharaSelectScreen();
        BootScenarioTest::TearDown();
    }

    // Boot, title and main menu; the versus item, its page accepted with start, pad 0 on the left
    // and pad 1 on the right; then the character select until both sides take input.
    void EnterVersusSelect(bool againstComputer = false)
    {
        EnterMainMenuFromBoot();
        EnterVersusSelectFromMainMenu(againstComputer);
    }
    // The same from the main menu on.
    void EnterVersusSelectFromMainMenu(bool againstComputer = false)
    {
        for (int i = 0; i < 6; ++i) Step();
        Press(host::kPadDown);
        for (int i = 0; i < 6; ++i) Step();
        Press(host::kPadA);
        ASSERT_EQ(CMainMenuCS::Instance().cursor, 100);
        for (int i = 0; i < 6; ++i) Step();
        if (againstComputer) {
            Press(host::kPadDown);
            for (int i = 0; i < 6; ++i) Step();
            ASSERT_EQ(CMainMenuCS::Instance().cursor, 101);
        }
        Press(host::kPadA);
        ASSERT_NO_FATAL_FAILURE(WaitForOpenRulesPage());
        Press(host::kPadStart);
        ASSERT_TRUE(RunUntilLoaded([] { return CPadSelect::Instance().state == CPadSelect::kSelecting; }));
        if (againstComputer) {
            Step({host::kPadLeft});
            Step();
            Step({host::kPadA});
        } else {
            Step({host::kPadLeft, host::kPadRight});
            Step();
            Step({host::kPadA, 0});
            Step();
            Step({0, host::kPadA});
        }
        ASSERT_TRUE(RunUntilLoaded([] { return GetSceneState().sceneId == kSceneCharaSelectId; }));
        ASSERT_EQ(GetBtlStatus().battleMode, againstComputer ? 2 : 1);
        ASSERT_TRUE(RunUntilLoaded([] { return IsCharaSelectSelecting() && GetCharaSelectWork().ready != 0; }));
        heard_.clear();
    }
    void PressOn(int pad, uint16_t button) { Press(button, pad); }
    // Once the side's control-type choice waits for it, the pad takes the type shown.
    void TakeControlType(int pad, int32_t side)
    {
        ASSERT_TRUE(RunUntil([side] { return GetCharaSelectSide(side).subState == 1; }, 100));
        Step();
        PressOn(pad, host::kPadA);
    }
    // The versus rules page is open at full size and reads its rows; the page's loader runs in
    // its own time.
    void WaitForOpenRulesPage()
    {
        ASSERT_TRUE(RunUntilLoaded([] {
            const COptionCSComponent* page = GetOpenOptionPage();
            return GetOptionCSState() == 4 && page != nullptr && page->GetScale() >= 1.0f;
        }));
    }
};
