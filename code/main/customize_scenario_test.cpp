// The customise scene from the first frame, through the real scene switch with scripted pads: boot,
// title, main menu, "Customise": black with the now-loading indicator, then the top menu fades in
// with the preview card of the record's parts, the wallet and the help line; the cursor moves with
// wrap, the sub-menu opens and closes, a choice made just after a move comes out four frames after
// it, and cancel at the top fades back to the main menu, which keeps the cursor for the next visit.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "code/main/arcadeclear_scenario_fixture.h"
#include "code/main/drawntexts_fixture.h"
#include "code/main/playerrecordsources.h"
#include "code/playerresult/playerresult.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/playerresult/announcechara.h"
#include "code/playerresult/customcolours.h"
#include "code/scene/charaselect/charaselect.h"
#include "code/scene/customize/colorpreview.h"
#include "code/scene/customize/customizecardmenus.h"
#include "code/scene/customize/customizecoloreditor.h"
#include "code/scene/customize/customizecolorlist.h"
#include "code/scene/customize/customizedefaultcolor.h"
#include "code/scene/customize/customizemenucharacter.h"
#include "code/scene/customize/customizepartshop.h"
#include "code/scene/customize/customizeplayerinfo.h"
#include "code/scene/customize/customizescene.h"
#include "code/scene/customize/customizetitle.h"
#include "code/scene/customize/customizetop.h"
#include "code/scene_sub/playercard/boardresources.h"
#include "code/scene_sub/playercard/customizeitems.h"
#include "code/scene_sub/playercard/infoitems.h"
#include "code/sceneproc/loading/nowloading.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"
#include "tools/sample_customize.h"

namespace {

// The customise scenarios spend points a cleared arcade course pays, so they carry its sample data.
class CustomizeScenario : public ArcadeClearScenario {
protected:
    void AddScenarioSampleData(CSampleDataBuilder& data) override
    {
        ArcadeClearScenario::AddScenarioSampleData(data);
        AddCustomizeSampleData(data);
    }
    void TearDown() override
    {
        ReleaseCustomizeScene();
        TopMenuCursors() = TopMenuCursorState{};
        CardPlateMenuCursor() = 0;
        CardInfoMenuCursor() = 0;
        DefaultColorCursor() = DefaultColorCursorState{};
        DefaultColorChara() = 0;
        ColorPageReturnFlag() = 0;
        SetPointWallet(0);
        ArcadeClearScenario::TearDown();
    }
    static CCustomizeScene* Scene() { return GetCustomizeScene(); }
    static CCustomizeMenuTop& Top() { return static_cast<CCustomizeMenuTop&>(*Scene()->page); }
    void FrameDrawn() override
    {
        if (Scene() != nullptr) states.push_back(Scene()->state);
    }
    // From the main menu's "Customise" until the top page takes input.
    void EnterCustomize()
    {
        for (int i = 0; i < 4; ++i) {
            Press(host::kPadDown);
            for (int f = 0; f < 8; ++f) Step();
        }
        Press(host::kPadA);
        ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kCustomizeSceneId; }, 200));
        states.clear();
        ASSERT_TRUE(RunUntilLoaded([] { return Scene() != nullptr && Scene()->state == 3; }));
    }
    // Until the page of a kind takes input.
    void WaitForPage(int32_t kind)
    {
        ASSERT_TRUE(RunUntilLoaded([kind] { return Scene()->state == 3 && Scene()->currentKind == kind; })) << kind;
    }
    // The open question shown in full, a button pressed, the dialog closed.
    void AnswerDialog(uint16_t button)
    {
        ASSERT_TRUE(CustomizeDialogRunning());
        ASSERT_TRUE(RunUntil([] { return CustomizeMessageDlg().textAlpha == 255; }, 200));
        Press(button);
        ASSERT_TRUE(RunUntil([] { return !CustomizeDialogRunning(); }, 200));
    }
    // Cancel from the top page with its sub-menu open, back on the main menu, which saves the
    // system data.
    void LeaveForTheMainMenuAndSave()
    {
        Press(host::kPadB);  // closes the sub-menu
        Press(host::kPadB);
        ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneMainMenu; }, 40));
        ASSERT_TRUE(RunUntilLoaded([] { return !IsSaveLoadBusy() && GetSystemDataChanged() == 0; })) << "the main menu saves";
    }
    std::vector<int32_t> states;
    // A device that keeps the textures the screens create, so the card's pictures exist.
};

TEST_F(CustomizeScenario, TheTopMenuFadesInWithThePreviewCardAndLeavesForTheMainMenu)
{
    CDrawnTextRecorder texts;
    texts.SetScreen("customise");
    EnterMainMenuFromBoot();
    // The record's card: frame 2, panel 1, a base that no list names (its id falls back to 0).
    CPlayerResult& record = GetLocalPlayerResult();
    record.SetProfileSlot(0, 2);
    record.SetProfileSlot(1, 1);
    record.SetProfileSlot(3, 44);
    SetPointWallet(12345);
    ASSERT_EQ(PlayerBoardTableOf(PlayerBoardLayer::Frame).count, 3u) << "the part lists load with the game data";

    ASSERT_NO_FATAL_FAILURE(EnterCustomize());
    // Black while loading, then a fade-in of 12 frames.
    ASSERT_FALSE(states.empty());
    EXPECT_LE(states.front(), 1);
    const auto fading = std::count(states.begin(), states.end(), 2);
    EXPECT_GE(fading, 11);
    EXPECT_LE(fading, 12);

    CCustomizeMenuTop& top = Top();
    EXPECT_EQ(CustomizeText(53) != nullptr && std::strcmp(CustomizeText(53), "Choose") == 0, true);
    EXPECT_EQ(top.subItemCount[0], 2);
    EXPECT_EQ(top.subItemCount[1], 2);
    EXPECT_EQ(top.subItemCount[2], 0);
    // The preview card: the labels layout at (744, 144) with the record's parts, pictures from the shared tables.
    EXPECT_EQ(top.previewCard.layout, PlayerCardLayout::kFullCardLabels);
    EXPECT_EQ(top.previewCard.frameId, 2);
    EXPECT_EQ(top.previewCard.panelId, 1);
    EXPECT_EQ(top.previewCard.baseId, 0);
    EXPECT_EQ(top.previewCard.frameTexture, FindPlayerBoardResourceTexture(PlayerBoardTableOf(PlayerBoardLayer::Frame), 2));
    EXPECT_EQ(top.previewCard.ownFrame, 0);
    EXPECT_EQ(top.previewCard.matchCount, -1);
    EXPECT_STREQ(top.HelpLine(), "Decorate your player card.");

    // Up from item 0 wraps to item 3, down wraps back.
    Press(host::kPadUp);
    EXPECT_EQ(TopMenuCursors().item, 3);
    EXPECT_STREQ(top.HelpLine(), "Back to the main menu.");
    for (int f = 0; f < 8; ++f) Step();
    Press(host::kPadDown);
    EXPECT_EQ(TopMenuCursors().item, 0);
    for (int f = 0; f < 8; ++f) Step();

    // Confirm on item 0 opens its sub-menu; its help lines go by code; cancel closes it.
    Press(host::kPadA);
    EXPECT_EQ(top.subMenuOpen, 1);
    EXPECT_STREQ(top.HelpLine(), "Choose the plate parts of your card.");
    Press(host::kPadDown);
    EXPECT_EQ(TopMenuCursors().subItem, 1);
    EXPECT_STREQ(top.HelpLine(), "Choose the info lines and title of your card.");
    Press(host::kPadDown);
    EXPECT_EQ(TopMenuCursors().subItem, 0) << "the sub-menu wraps within its two items";
    Press(host::kPadB);
    EXPECT_EQ(top.subMenuOpen, 0);
    EXPECT_EQ(Scene()->state, 3) << "cancel in the sub-menu stays on the page";

    // Down twice onto item 2, confirm two frames after the move: kind 12 comes out four frames
    // after the move.
    Press(host::kPadDown);
    for (int f = 0; f < 8; ++f) Step();
    Step({host::kPadDown});  // the move, frame 0
    Step();                  // frame 1
    Step({host::kPadA});     // frame 2: held
    EXPECT_EQ(top.pendingResult, 12);
    Step();                  // frame 3
    EXPECT_EQ(Scene()->state, 3);
    Step();                  // frame 4: the kind comes out, the fade-out starts
    EXPECT_EQ(Scene()->state, 4);
    EXPECT_EQ(Scene()->nextKind, 12);
    ASSERT_NO_FATAL_FAILURE(WaitForPage(12));
    // The menu character page takes input from its 60th frame; cancel goes back to the top page.
    for (int f = 0; f < 60; ++f) Step();
    Press(host::kPadB);
    ASSERT_NO_FATAL_FAILURE(WaitForPage(0));
    EXPECT_EQ(TopMenuCursors().item, 2) << "the new top page keeps the cursor";

    // Cancel at the top: the scene fades out and the main menu runs next.
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneMainMenu; }, 40));
    EXPECT_EQ(Scene(), nullptr);

    // Entering again restores the cursor.
    ASSERT_TRUE(RunUntilLoaded([] { return CMainMenuCS::Instance().state == 3; }));
    Press(host::kPadA);
    ASSERT_TRUE(RunUntilLoaded([] { return Scene() != nullptr && Scene()->state == 3; }));
    EXPECT_EQ(TopMenuCursors().item, 2);
    // Every text drawn on the way reads as words of the game's own.
    for (const std::string& text : texts.Unreadable()) ADD_FAILURE() << "unreadable text on " << text;
    for (const std::string& pair : texts.Overlapping()) ADD_FAILURE() << "texts over each other on " << pair;
}

}  // namespace

namespace {

// The top menu's first sub-menu leads to the plate and info menus; cancel brings the top menu back
// with its sub-menu open on the same sub-item.
TEST_F(CustomizeScenario, TheCardMenusOpenFromTheSubMenuAndReturnToIt)
{
    EnterMainMenuFromBoot();
    GetLocalPlayerResult().SetProfileSlot(0, 1);
    ASSERT_NO_FATAL_FAILURE(EnterCustomize());
    Press(host::kPadA);  // item 0 opens its sub-menu
    Press(host::kPadA);  // sub-item 0: the plate menu
    ASSERT_NO_FATAL_FAILURE(WaitForPage(1));
    auto& plate = static_cast<CCustomizePlayerCardPlateMenu&>(*Scene()->page);
    EXPECT_STREQ(plate.itemLabel[0], "Frame");
    EXPECT_STREQ(plate.valueText[0], "Silver frame") << "the name of the part set now";
    EXPECT_EQ(plate.previewCard.layout, PlayerCardLayout::kFullCardLabels);
    // Up wraps to "Back"; the highlight glides there in four steps and lands in the fifth frame.
    Step({host::kPadUp});
    EXPECT_EQ(plate.cursor, 4);
    for (int f = 0; f < 4; ++f) Step();
    EXPECT_EQ(plate.cursorY, 124 + 40 * 4);
    // Cancel: back to the top page, sub-menu open as it was, without its opening played again.
    Press(host::kPadB);
    ASSERT_NO_FATAL_FAILURE(WaitForPage(0));
    auto& top = static_cast<CCustomizeMenuTop&>(*Scene()->page);
    EXPECT_EQ(top.subMenuOpen, 1);
    EXPECT_EQ(TopMenuCursors().subItem, 0);

    // Sub-item 1: the info menu shows the entries the three lines show (choices 1, 10, 6).
    Press(host::kPadDown);
    Press(host::kPadA);
    ASSERT_NO_FATAL_FAILURE(WaitForPage(6));
    auto& info = static_cast<CCustomizePlayerCardInfoMenu&>(*Scene()->page);
    EXPECT_STREQ(info.valueText[0].data(), "Rank points");
    EXPECT_STREQ(info.valueText[1].data(), "Title");
    EXPECT_STREQ(info.valueText[2].data(), "Last results");
    // Confirm in the frame of a move comes out four frames later.
    Step({host::kPadDown});
    Step({host::kPadA});
    EXPECT_EQ(info.pendingResult, 7);
    EXPECT_EQ(CardInfoMenuCursor(), 1);
    Step();
    Step();
    EXPECT_EQ(Scene()->state, 3);
    Step();
    EXPECT_EQ(Scene()->state, 4);
    EXPECT_EQ(Scene()->nextKind, 7);

    // The player info page for line 1: entry 1 stands on line 0 and is refused; entry 2 is taken.
    ASSERT_NO_FATAL_FAILURE(WaitForPage(7));
    auto& page = static_cast<CCustomizeMenuPlayerInfo&>(*Scene()->page);
    ASSERT_EQ(page.entries.size(), 11u);
    Press(host::kPadDown);
    Press(host::kPadA);
    EXPECT_EQ(Scene()->state, 3) << "a refused entry keeps the page";
    EXPECT_EQ(GetInfoLineChoice(1), 10);
    for (int f = 0; f < 20; ++f) Step();
    Press(host::kPadDown);
    Press(host::kPadA);
    EXPECT_EQ(GetInfoLineChoice(1), 2);
    ASSERT_NO_FATAL_FAILURE(WaitForPage(6));
    auto& again = static_cast<CCustomizePlayerCardInfoMenu&>(*Scene()->page);
    EXPECT_STREQ(again.valueText[1].data(), "Win rate");
}

}  // namespace

namespace {

// "Plate", "Frame": the frame shop lists the three sample frames; a priced one is bought after the
// question and set on both cards; Square asks for the total of the rest; cancel returns to the
// plate menu on its "Frame" item.
TEST_F(CustomizeScenario, TheFrameShopSellsAFrameAndAsksForTheRest)
{
    CDrawnTextRecorder texts;
    texts.SetScreen("frame shop");
    EnterMainMenuFromBoot();
    CPlayerResult& record = GetLocalPlayerResult();
    record.SetProfileSlot(0, 0);
    SetPointWallet(5000);
    const uint32_t ownedBefore = OwnedPartCount(PlayerBoardLayer::Frame);
    ASSERT_NO_FATAL_FAILURE(EnterCustomize());
    Press(host::kPadA);  // item 0 opens its sub-menu
    Press(host::kPadA);  // the plate menu
    ASSERT_NO_FATAL_FAILURE(WaitForPage(1));
    Press(host::kPadA);  // "Frame"
    ASSERT_NO_FATAL_FAILURE(WaitForPage(2));
    auto& shop = static_cast<CCustomizeMenuFrame&>(*Scene()->page);
    ASSERT_EQ(shop.rows.size(), 3u);
    EXPECT_TRUE(shop.IsOwned(0));
    EXPECT_FALSE(shop.IsOwned(1));

    Press(host::kPadDown);  // "Silver frame", 300
    ASSERT_EQ(shop.Highlighted()->id, 1);
    EXPECT_EQ(shop.candidateCard.frameId, 1);
    Press(host::kPadA);
    ASSERT_EQ(shop.pendingItem, shop.rows[1]);
    ASSERT_NO_FATAL_FAILURE(AnswerDialog(host::kPadA));  // YES
    EXPECT_EQ(GetWalletPoints(), 4700u);
    EXPECT_EQ(record.GetProfileSlot(0), 1);
    EXPECT_EQ(shop.currentCard.frameId, 1);
    EXPECT_EQ(OwnedPartCount(PlayerBoardLayer::Frame), ownedBefore + 1);
    EXPECT_TRUE(shop.IsOwned(1));

    for (int f = 0; f < 4; ++f) Step();
    Press(host::kPadX);  // Square: buy the rest
    EXPECT_EQ(shop.buyAllTotal, 1200u);
    ASSERT_NO_FATAL_FAILURE(AnswerDialog(host::kPadB));  // NO
    EXPECT_EQ(shop.buyAllTotal, 0u);
    EXPECT_EQ(GetWalletPoints(), 4700u);

    for (int f = 0; f < 4; ++f) Step();
    Press(host::kPadB);
    ASSERT_NO_FATAL_FAILURE(WaitForPage(1));
    auto& plate = static_cast<CCustomizePlayerCardPlateMenu&>(*Scene()->page);
    EXPECT_EQ(plate.cursor, 0);
    EXPECT_STREQ(plate.valueText[0], "Silver frame");
    // Every text drawn on the way reads as words of the game's own.
    for (const std::string& text : texts.Unreadable()) ADD_FAILURE() << "unreadable text on " << text;
    for (const std::string& pair : texts.Overlapping()) ADD_FAILURE() << "texts over each other on " << pair;
}

}  // namespace

namespace {

// "Info", "Title": the title page opens on its first group; R1 pages to the "B" words, two are
// bought one after the other and composed; cancel drops the last word and confirm on the owned
// word appends it again; START, YES sets "BraveBold" on the card and returns to
// the top menu.
TEST_F(CustomizeScenario, TheTitlePageSellsTwoWordsAndSetsThemAsTheTitle)
{
    CDrawnTextRecorder texts;
    texts.SetScreen("title page");
    EnterMainMenuFromBoot();
    for (uint32_t id = 0; id < 8; ++id) GetSystemSaveData().SetFlag(CSystemSaveData::FlagTable::T8192, id, 0);
    SetPointWallet(500);
    ASSERT_NO_FATAL_FAILURE(EnterCustomize());
    Press(host::kPadA);  // item 0 opens its sub-menu
    Press(host::kPadDown);
    Press(host::kPadA);  // the info menu
    ASSERT_NO_FATAL_FAILURE(WaitForPage(6));
    for (int i = 0; i < 3; ++i) {
        Press(host::kPadDown);
        for (int f = 0; f < 4; ++f) Step();
    }
    Press(host::kPadA);  // "Title"
    ASSERT_NO_FATAL_FAILURE(WaitForPage(8));
    auto& page = static_cast<CCustomizeMenuTitle&>(*Scene()->page);
    EXPECT_EQ(page.group, 0);
    EXPECT_STREQ(page.PageText(0), "a row");
    for (int i = 0; i < 11; ++i) Press(host::kPadRightShoulder);
    ASSERT_EQ(page.group, 11);
    ASSERT_EQ(page.visibleLists[11].size(), 2u);

    const auto buyHighlighted = [&] {
        Press(host::kPadA);
        ASSERT_NE(page.pendingWord, nullptr);
        ASSERT_NO_FATAL_FAILURE(AnswerDialog(host::kPadA));  // YES
        for (int f = 0; f < 4; ++f) Step();
    };
    ASSERT_STREQ(page.Highlighted()->text, "Brave");
    ASSERT_NO_FATAL_FAILURE(buyHighlighted());
    EXPECT_EQ(GetWalletPoints(), 450u);
    Press(host::kPadDown);
    ASSERT_STREQ(page.Highlighted()->text, "Bold");
    ASSERT_NO_FATAL_FAILURE(buyHighlighted());
    EXPECT_EQ(GetWalletPoints(), 400u);
    EXPECT_STREQ(page.composition, "BraveBold");
    // Cancel drops the last word; the owned word is appended again without a question.
    Press(host::kPadB);
    EXPECT_EQ(page.wordCount, 1u);
    EXPECT_EQ(Scene()->currentKind, 8);
    Press(host::kPadA);
    EXPECT_FALSE(CustomizeDialogRunning());
    EXPECT_STREQ(page.composition, "BraveBold");
    EXPECT_EQ(GetWalletPoints(), 400u);

    Press(host::kPadStart);
    ASSERT_EQ(page.askingSetTitle, 1);
    ASSERT_TRUE(RunUntil([] { return CustomizeMessageDlg().textAlpha == 255; }, 200));
    Press(host::kPadA);  // YES
    ASSERT_NO_FATAL_FAILURE(WaitForPage(0));
    EXPECT_STREQ(GetLocalPlayerResult().GetTitle(), "BraveBold");
    EXPECT_EQ(GetSystemSaveData().GetSelectionText(0), "Brave");
    EXPECT_EQ(GetSystemSaveData().GetSelectionText(1), "Bold");

    // Back to the main menu, which writes the system data; a restart reads the title, the wallet
    // and the owned words back.
    std::vector<uint32_t> owned;
    for (uint32_t id = 0; id < 8192; ++id)
        if (GetSystemSaveData().GetFlag(CSystemSaveData::FlagTable::T8192, id) != 0) owned.push_back(id);
    EXPECT_GE(owned.size(), 2u);
    ASSERT_NO_FATAL_FAILURE(LeaveForTheMainMenuAndSave());
    GetLocalPlayerResult().SetTitle("");
    SetPointWallet(0);
    for (uint32_t id : owned) GetSystemSaveData().SetFlag(CSystemSaveData::FlagTable::T8192, id, 0);
    ASSERT_NO_FATAL_FAILURE(ReloadSystemData());
    EXPECT_STREQ(GetLocalPlayerResult().GetTitle(), "BraveBold") << "kept over a restart";
    EXPECT_EQ(GetWalletPoints(), 400u);
    for (uint32_t id : owned) EXPECT_EQ(GetSystemSaveData().GetFlag(CSystemSaveData::FlagTable::T8192, id), 1) << id;
    // Every text drawn on the way reads as words of the game's own.
    for (const std::string& text : texts.Unreadable()) ADD_FAILURE() << "unreadable text on " << text;
    for (const std::string& pair : texts.Overlapping()) ADD_FAILURE() << "texts over each other on " << pair;
}

}  // namespace

namespace {

// The card customised with points earned in play: the cleared sample course pays 900 points; the
// frame shop sells the silver frame for 300 and asks 1,200 for the rest; the title page sells two
// words for 50 each and sets them as the title; the player info page gives line 1 another entry.
// The main menu saves all of it, and a new start finds the card, the wallet, the owned parts and
// the words as they were left.
TEST_F(CustomizeScenario, PointsFromAnArcadeClearBuyAFrameAndATitleThatOutlastARestart)
{
    EnterMainMenuFromBoot();
    CPlayerResult& record = GetLocalPlayerResult();
    record.SetProfileSlot(0, 0);
    for (uint32_t id = 0; id < 8; ++id) GetSystemSaveData().SetFlag(CSystemSaveData::FlagTable::T8192, id, 0);
    ASSERT_NO_FATAL_FAILURE(ClearArcadeCourse());
    const uint32_t earned = GetWalletPoints();
    ASSERT_GE(earned, 900u);
    ASSERT_TRUE(RunUntilLoaded([] { return !IsSaveLoadBusy(); }));

    // "Customise", "Player card", "Plate", "Frame": the silver frame for 300.
    ASSERT_NO_FATAL_FAILURE(EnterCustomize());
    Press(host::kPadA);
    Press(host::kPadA);
    ASSERT_NO_FATAL_FAILURE(WaitForPage(1));
    Press(host::kPadA);
    ASSERT_NO_FATAL_FAILURE(WaitForPage(2));
    auto& shop = static_cast<CCustomizeMenuFrame&>(*Scene()->page);
    Press(host::kPadDown);
    ASSERT_EQ(shop.Highlighted()->id, 1);
    Press(host::kPadA);
    ASSERT_NO_FATAL_FAILURE(AnswerDialog(host::kPadA));  // YES
    EXPECT_EQ(GetWalletPoints(), earned - 300) << "less the frame's 300";
    EXPECT_TRUE(shop.IsOwned(1));
    EXPECT_EQ(shop.currentCard.frameId, 1);
    EXPECT_EQ(shop.candidateCard.frameId, 1);
    for (int f = 0; f < 4; ++f) Step();
    Press(host::kPadX);  // Square: the rest
    EXPECT_EQ(shop.buyAllTotal, 1200u);
    ASSERT_NO_FATAL_FAILURE(AnswerDialog(host::kPadB));  // NO
    for (int f = 0; f < 4; ++f) Step();

    // Back to the sub-menu, "Info", "Title": two "B" words, START, YES.
    Press(host::kPadB);
    ASSERT_NO_FATAL_FAILURE(WaitForPage(1));
    Press(host::kPadB);
    ASSERT_NO_FATAL_FAILURE(WaitForPage(0));
    Press(host::kPadDown);
    Press(host::kPadA);
    ASSERT_NO_FATAL_FAILURE(WaitForPage(6));
    for (int i = 0; i < 3; ++i) {
        Press(host::kPadDown);
        for (int f = 0; f < 4; ++f) Step();
    }
    Press(host::kPadA);
    ASSERT_NO_FATAL_FAILURE(WaitForPage(8));
    auto& title = static_cast<CCustomizeMenuTitle&>(*Scene()->page);
    for (int i = 0; i < 11; ++i) Press(host::kPadRightShoulder);
    for (const char* word : {"Brave", "Bold"}) {
        ASSERT_STREQ(title.Highlighted()->text, word);
        Press(host::kPadA);
        ASSERT_NO_FATAL_FAILURE(AnswerDialog(host::kPadA));  // YES
        for (int f = 0; f < 4; ++f) Step();
        Press(host::kPadDown);
    }
    EXPECT_EQ(GetWalletPoints(), earned - 400);
    Press(host::kPadStart);
    ASSERT_EQ(title.askingSetTitle, 1);
    ASSERT_TRUE(RunUntil([] { return CustomizeMessageDlg().textAlpha == 255; }, 200));
    Press(host::kPadA);  // YES
    ASSERT_NO_FATAL_FAILURE(WaitForPage(0));
    EXPECT_STREQ(Top().previewCard.title, "BraveBold") << "the card shows the title";

    // "Info" again, line 1: the player info page gives it entry 2.
    Press(host::kPadA);
    ASSERT_NO_FATAL_FAILURE(WaitForPage(6));
    while (CardInfoMenuCursor() != 1) {
        Press(host::kPadUp);
        for (int f = 0; f < 4; ++f) Step();
    }
    Press(host::kPadA);
    ASSERT_NO_FATAL_FAILURE(WaitForPage(7));
    Press(host::kPadDown);
    Press(host::kPadDown);
    Press(host::kPadA);
    EXPECT_EQ(GetInfoLineChoice(1), 2);
    ASSERT_NO_FATAL_FAILURE(WaitForPage(6));
    Press(host::kPadB);
    ASSERT_NO_FATAL_FAILURE(WaitForPage(0));

    // The main menu saves; a new start reads everything back.
    ASSERT_NO_FATAL_FAILURE(LeaveForTheMainMenuAndSave());
    std::vector<uint32_t> words;
    for (uint32_t id = 0; id < 8192; ++id)
        if (GetSystemSaveData().GetFlag(CSystemSaveData::FlagTable::T8192, id) != 0) words.push_back(id);
    ASSERT_EQ(words.size(), 2u);
    record.SetProfileSlot(0, 0);
    record.SetTitle("");
    SetPointWallet(0);
    ASSERT_NO_FATAL_FAILURE(ReloadSystemData());
    EXPECT_EQ(record.GetProfileSlot(0), 1);
    EXPECT_STREQ(record.GetTitle(), "BraveBold");
    EXPECT_EQ(GetWalletPoints(), earned - 400);
    EXPECT_EQ(GetInfoLineChoice(1), 2);
    bool frameOwned = false;
    for (uint32_t n = 0; n < OwnedPartCount(PlayerBoardLayer::Frame); ++n) frameOwned = frameOwned || OwnedPartId(PlayerBoardLayer::Frame, n) == 1;
    EXPECT_TRUE(frameOwned);
    for (uint32_t id : words) EXPECT_EQ(GetSystemSaveData().GetFlag(CSystemSaveData::FlagTable::T8192, id), 1) << id;
}

}  // namespace

namespace {

// "Colour", default colour: the sample fighter on the icon grid, confirm; the list opens on its
// default colour; the fifth colour is confirmed; back to the chooser, which comes back without its
// intro, and back to the top menu. The change is kept in the system data.
TEST_F(CustomizeScenario, TheDefaultColourIsChosenOnTheColourList)
{
    EnterMainMenuFromBoot();
    SetCharaDefaultColor(0, 0);
    ColorPageReturnFlag() = 0;
    ASSERT_NO_FATAL_FAILURE(EnterCustomize());
    Press(host::kPadDown);  // "Colour"
    for (int f = 0; f < 8; ++f) Step();
    Press(host::kPadA);  // its sub-menu
    Press(host::kPadA);  // default colour
    ASSERT_NO_FATAL_FAILURE(WaitForPage(9));
    auto& chooser = static_cast<CCustomizeMenuDefaultColorCSel&>(*Scene()->page);
    EXPECT_EQ(chooser.listCount, 1);
    EXPECT_EQ(chooser.iconList.size(), 1u);
    EXPECT_LT(chooser.frameCount, 60) << "the icons play their intro first";
    Press(host::kPadA);
    EXPECT_EQ(Scene()->state, 3) << "no input before frame 60";
    while (chooser.frameCount < 60) Step();
    Press(host::kPadA);
    ASSERT_NO_FATAL_FAILURE(WaitForPage(10));
    auto& list = static_cast<CCustomizeMenuColor&>(*Scene()->page);
    EXPECT_EQ(list.entryCount, 47);
    EXPECT_EQ(list.items.GetSelection(), 0) << "on the default colour";
    EXPECT_NE(list.entries[16].thumbTexture, nullptr) << "thumbnails from the second sheet";
    EXPECT_EQ(list.entries[45].thumbTexture, nullptr);
    Press(host::kPadRight);
    Press(host::kPadRight);
    EXPECT_EQ(list.items.GetSelection(), 1) << "a direction while the cursor glides is ignored";
    for (int i = 0; i < 3; ++i) {
        for (int f = 0; f < 4; ++f) Step();
        Press(host::kPadRight);
    }
    ASSERT_EQ(list.items.GetSelection(), 4);
    for (int f = 0; f < 4; ++f) Step();
    SetSystemDataChanged(0);
    Press(host::kPadA);
    EXPECT_EQ(GetCharaDefaultColor(0), 4);
    EXPECT_EQ(GetSystemDataChanged(), 1);
    EXPECT_EQ(Scene()->currentKind, 10) << "confirm stays on the list";

    Press(host::kPadB);
    ASSERT_NO_FATAL_FAILURE(WaitForPage(9));
    auto& again = static_cast<CCustomizeMenuDefaultColorCSel&>(*Scene()->page);
    EXPECT_GE(again.frameCount, 60) << "back from the list: no intro, input at once";
    Press(host::kPadB);
    ASSERT_NO_FATAL_FAILURE(WaitForPage(0));
    EXPECT_EQ(ColorPageReturnFlag(), 0);

    Press(host::kPadB);  // closes the sub-menu
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneMainMenu; }, 40));
    EXPECT_EQ(GetNowLoading().animationLayer, 1000) << "the main menu restarts the loading animation with the chooser's number";
    ASSERT_TRUE(RunUntilLoaded([] { return !IsSaveLoadBusy() && GetSystemDataChanged() == 0; })) << "the main menu saves";
    GetLocalPlayerResult().block[record_block::kDefaultColour] = 0;
    ASSERT_NO_FATAL_FAILURE(ReloadSystemData());
    EXPECT_EQ(GetCharaDefaultColor(0), 4) << "kept over a restart";
}

// "Colour", custom colour: the fighter; L1 and R1 wrap through the five custom colours; a locked
// line refuses confirm; cancel in the list puts the colour back; the base line takes the fourth
// colour of its list, confirm, cancel: the record's custom colour block holds it, and it survives
// a restart.
TEST_F(CustomizeScenario, ACustomColourIsComposedAndStoredInTheRecord)
{
    EnterMainMenuFromBoot();
    GetCustomColorRecords().At(0, 0) = {};
    ASSERT_NO_FATAL_FAILURE(EnterCustomize());
    Press(host::kPadDown);  // "Colour"
    for (int f = 0; f < 8; ++f) Step();
    Press(host::kPadA);
    Press(host::kPadDown);
    Press(host::kPadA);  // custom colour
    ASSERT_NO_FATAL_FAILURE(WaitForPage(11));
    ColorEditorState& editor = GetColorEditorState();
    ASSERT_TRUE(RunUntil([&] { return editor.state == ColorEditorState::kGrid && editor.frameCount >= 60; }, 200));
    EXPECT_EQ(ColorEditorCursorChara(), 0);
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([&] { return editor.state == ColorEditorState::kParts && !IsScreenFading(); }, 200));
    EXPECT_EQ(editor.line, 0);
    EXPECT_EQ(editor.slot, 0);
    // L1 and R1 step through the five custom colours with wrap.
    Press(host::kPadLeftShoulder);
    EXPECT_EQ(editor.slot, 4);
    Press(host::kPadRightShoulder);
    EXPECT_EQ(editor.slot, 0);
    // Square locks the line: confirm is refused; Square again unlocks it.
    Press(host::kPadX);
    ASSERT_EQ(editor.lineLocked[0], 1);
    Press(host::kPadA);
    EXPECT_EQ(editor.state, ColorEditorState::kParts);
    Press(host::kPadX);
    // Cancel in the list puts the line's colour back.
    Press(host::kPadA);
    ASSERT_EQ(editor.state, ColorEditorState::kList);
    Press(host::kPadDown);
    EXPECT_EQ(ColorEditorWorkingColors()[0], 1);
    Press(host::kPadB);
    EXPECT_EQ(editor.state, ColorEditorState::kParts);
    EXPECT_EQ(ColorEditorWorkingColors()[0], 0);
    Press(host::kPadA);
    ASSERT_EQ(editor.state, ColorEditorState::kList);
    for (int i = 0; i < 3; ++i) {
        Press(host::kPadDown);
        Step();
    }
    EXPECT_EQ(ColorEditorWorkingColors()[0], 3) << "the fighter follows the list cursor";
    EXPECT_EQ(ColorEditor_ListPosition(), 3);
    SetSystemDataChanged(0);
    Press(host::kPadA);
    EXPECT_EQ(editor.state, ColorEditorState::kParts);
    EXPECT_EQ(GetCustomColorRecords().At(0, 0)[0], 3);
    EXPECT_EQ(GetSystemDataChanged(), 1);
    for (int f = 0; f < 4; ++f) Step();
    Press(host::kPadB);  // leaves the fighter: the block is written
    EXPECT_EQ(GetLocalPlayerResult().block[record_block::kCustomColours + 0], 3);
    // The character select builds a side's custom colour from that block.
    FillSideColorRecord(0, 0, 42);
    EXPECT_EQ(GetSideColorRecord(0)[0], 3) << "the character select offers the edited colour";
    ASSERT_TRUE(RunUntil([&] { return editor.state == ColorEditorState::kGrid && !IsScreenFading(); }, 200));
    for (int f = 0; f < 4; ++f) Step();
    Press(host::kPadB);
    ASSERT_NO_FATAL_FAILURE(WaitForPage(0));

    ASSERT_NO_FATAL_FAILURE(LeaveForTheMainMenuAndSave());
    GetCustomColorRecords().At(0, 0)[0] = 0;
    ASSERT_NO_FATAL_FAILURE(ReloadSystemData());
    EXPECT_EQ(GetCustomColorRecords().At(0, 0)[0], 3) << "kept over a restart";
}

// "Menu characters": the 4,400 points earlier play left are too few for the second row; a cleared
// arcade course pays 900 more, and the row is bought for 5,000 and switched on, the first is
// switched off; the voice button plays the two clips in turn; the main menu's navigator then
// speaks with the bought row's folder.
TEST_F(CustomizeScenario, ABoughtMenuCharacterBecomesTheNavigator)
{
    EnterMainMenuFromBoot();
    SetPointWallet(4400);
    ASSERT_EQ(GetAnnounceCharaTable().count, 3);
    ASSERT_STREQ(PickNavigatorFolder(), "sample") << "slot 50 is the only one on";
    ASSERT_NO_FATAL_FAILURE(EnterCustomize());
    Press(host::kPadDown);
    for (int f = 0; f < 8; ++f) Step();
    Press(host::kPadDown);
    for (int f = 0; f < 8; ++f) Step();
    // "Menu characters", the cursor on the second row.
    const auto openPageOnRowOne = [this] {
        Press(host::kPadA);
        ASSERT_NO_FATAL_FAILURE(WaitForPage(12));
        auto& page = static_cast<CCustomizeMenuMenuCharacter&>(*Scene()->page);
        ASSERT_EQ(page.itemCount, 3);
        while (page.frameCount < 60) Step();
        if (page.CursorItem()->row != 1) Press(host::kPadRight);
        Step();
        ASSERT_EQ(page.CursorItem()->row, 1);
    };
    ASSERT_NO_FATAL_FAILURE(openPageOnRowOne());
    Press(host::kPadA);
    EXPECT_EQ(static_cast<CCustomizeMenuMenuCharacter&>(*Scene()->page).pendingPurchase, nullptr) << "the too-few-points notice";
    ASSERT_NO_FATAL_FAILURE(AnswerDialog(host::kPadA));
    EXPECT_FALSE(IsMenuCharaOwned(51));
    Press(host::kPadB);
    ASSERT_NO_FATAL_FAILURE(WaitForPage(0));
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneMainMenu; }, 40));
    ASSERT_TRUE(RunUntilLoaded([] { return CMainMenuCS::Instance().state == 3; }));

    ASSERT_NO_FATAL_FAILURE(ClearArcadeCourse());
    ASSERT_EQ(GetWalletPoints(), 4400 + pointsEarned_);
    ASSERT_NO_FATAL_FAILURE(EnterCustomize());
    EXPECT_EQ(TopMenuCursors().item, 2);
    ASSERT_NO_FATAL_FAILURE(openPageOnRowOne());
    auto& page = static_cast<CCustomizeMenuMenuCharacter&>(*Scene()->page);
    Press(host::kPadA);
    ASSERT_EQ(page.pendingPurchase, page.CursorItem());
    ASSERT_NO_FATAL_FAILURE(AnswerDialog(host::kPadA));  // YES
    EXPECT_EQ(GetWalletPoints(), 4400 + pointsEarned_ - 5000);
    EXPECT_TRUE(IsMenuCharaOwned(51));
    EXPECT_TRUE(IsMenuCharaOn(51));

    for (int f = 0; f < 2; ++f) Step();
    Press(host::kPadLeft);
    Step();
    Press(host::kPadA);
    EXPECT_FALSE(IsMenuCharaOn(50)) << "two were on: the first goes off";
    std::vector<int32_t> clips;
    for (int i = 0; i < 3; ++i) {
        Press(host::kPadY);
        clips.push_back(page.lastClip);
    }
    EXPECT_EQ(clips, (std::vector<int32_t>{1, 0, 1})) << "0900, 0600, 0900";

    Press(host::kPadB);
    ASSERT_NO_FATAL_FAILURE(WaitForPage(0));
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneMainMenu; }, 40));
    EXPECT_STREQ(PickNavigatorFolder(), "chr100") << "the bought row's voice folder";
}

}  // namespace
