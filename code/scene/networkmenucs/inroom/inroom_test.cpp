// The in-room windows: the extra menu's slots and cursor, the member list's seats and kick, the
// room's rules as the setting window and the change list read them, the training wait's requests
// to the owner, the message picker's pages and the hold that opens the menu.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "code/padinput/controllingpad.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene/networkmenucs/inroom/entrydialog.h"
#include "code/scene/networkmenucs/inroom/extramenu.h"
#include "code/scene/networkmenucs/inroom/inroomwindows.h"
#include "code/scene/networkmenucs/inroom/memberlist.h"
#include "code/scene/networkmenucs/inroom/memberprofile.h"
#include "code/scene/networkmenucs/inroom/messagepicker.h"
#include "code/scene/networkmenucs/inroom/roomsettinglist.h"
#include "code/scene/networkmenucs/inroom/roomsettingwindow.h"
#include "code/scene/networkmenucs/inroom/trainingwait.h"
#include "code/scene/networkmenucs/matching/matchingdialog.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene/networkmenucs/resources/tables/netmessagetable.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/netwidgets/nethelpicon.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/scene_sub/screenwidget_testfixture.h"
#include "code/sceneproc/framework/padlayer_testfixture.h"
#include "network/match/matchrecords.h"
#include "network/match/netmatchwords.h"
#include "network/room/sessionclientcontext.h"
#include "network/testing/roomloopback.h"
#include "network/transport/netframe.h"
#include "platform/storefront/npaccount.h"

namespace {

using Codes = std::vector<int32_t>;

// The codes the program's room queued for itself (the owner's own row).
Codes TakeOwnQueue()
{
    Codes codes;
    uint8_t buffer[600];
    for (int32_t n; (n = GetNetworkRoom().Row(0).ReadMessage(buffer, sizeof buffer)) >= 0;) codes.push_back(buffer[0] << 8 | buffer[1]);
    return codes;
}

class InRoom : public ::testing::Test {
protected:
    // Member 0 owns the room; members 0 and 1 fight, member 2 watches.
    void Enter(int32_t local, std::array<int32_t, kRoomRows> order = {0, 1, 2, -1, -1, -1, -1, -1, -1})
    {
        RoomLoopback::Install(0, local, order);
        GetNetworkRoom().SetMatchKind(0);
    }
    void TearDown() override
    {
        CloseNetworkDialog();
        GetRoomInRoomWindows().Reset();
        RoomLoopback::Uninstall();
        GetNetworkLayerStatus().battleEndCode = 0;
    }
    CNetworkRoom& Room() { return GetNetworkRoom(); }
};

// ---------------------------------------------------------------------------------------------
// Extra menu

TEST_F(InRoom, FourHiddenSlotsMakeA256PixelMenuCentredOn360AndTheCursorSkipsThemBothWays)
{
    Enter(1);
    CPlayerMatchExtraMenu menu;
    for (int32_t item : {1, 10, 6, 7}) menu.HideItem(item);  // slots 1, 2, 3, 4
    menu.Open(0);
    EXPECT_EQ(menu.Window().targetSize, 256);
    EXPECT_EQ(menu.Window().y + menu.Window().targetSize / 2, 360);
    // The cursor on slot 0, which is then hidden too: down walks past 1-4 to 5.
    menu.HideItem(0);
    menu.SkipHiddenSlots(1);
    EXPECT_EQ(menu.SelectedSlot(), 5);
    // Upwards from a hidden slot 0 the walk wraps past the hidden 11 and 10 to 9.
    CPlayerMatchExtraMenu up;
    up.Open(0);
    for (int32_t item : {0, 4, 3}) up.HideItem(item);  // slots 0, 11, 10
    up.SkipHiddenSlots(-1);
    EXPECT_EQ(up.SelectedSlot(), 9);
}

// The strip of the system window sheet over the menu's band rises with the band: its top is 319
// less half the band's grown height, and it fades in with it.
TEST_F(InRoom, TheMenusTopStripRisesWithItsBand)
{
    Enter(1);
    RecordingQuadSink sink;
    ScopedScreenPartSink scoped{sink};
    D3DTEX_ST* const saved = GetSystemSheet(kSheetWindowA);
    D3DTEX_ST* const sheet = reinterpret_cast<D3DTEX_ST*>(uintptr_t(0x7700));
    SetSystemSheet(kSheetWindowA, sheet);
    const auto strips = [&] {
        std::vector<std::pair<int, uint32_t>> found;
        for (const BMGlyphQuad& q : sink.quads)
            if (q.texture == sheet && q.x == 512 && q.width == 256 && q.height == 32 && q.srcX == 768 && q.srcY == 800)
                found.emplace_back(q.y, q.color >> 24);
        sink.quads.clear();
        return found;
    };
    CPlayerMatchExtraMenu menu;
    for (int32_t item : {1, 10, 6, 7}) menu.HideItem(item);
    menu.Draw(Room());
    EXPECT_TRUE(strips().empty()) << "nothing while the menu is closed";
    menu.Open(0);
    menu.Draw(Room());
    EXPECT_EQ(strips(), (std::vector<std::pair<int, uint32_t>>{{319, 0u}})) << "opening: no height yet";
    for (int32_t frame = 0; frame < 12 && menu.Window().state != 2; ++frame)
        menu.Update(Room(), GetRoomInRoomWindows().training, 0);
    ASSERT_EQ(menu.Window().state, 2);
    menu.Draw(Room());
    EXPECT_EQ(strips(), (std::vector<std::pair<int, uint32_t>>{{319 - 128, 255u}})) << "open: 256 pixels high";
    SetSystemSheet(kSheetWindowA, saved);
}

TEST_F(InRoom, AWalkOverHiddenSlotsEndsEvenWhenEverySlotIsHidden)
{
    Enter(1);
    CPlayerMatchExtraMenu menu;
    for (int32_t item = 0; item < kExtraMenuSlots; ++item) menu.HideItem(item);
    menu.Open(0);
    EXPECT_EQ(menu.Window().targetSize, 0);
    menu.SkipHiddenSlots(1);
    menu.SkipHiddenSlots(-1);
    EXPECT_EQ(menu.SelectedSlot(), 0) << "the walk stops after one lap";
    menu.Choose(menu.SelectedSlot(), Room(), GetRoomInRoomWindows().training);
    EXPECT_EQ(menu.GetResult(), -1) << "confirm on a hidden slot does nothing";
    EXPECT_FALSE(menu.HasSubWindow());
}

TEST_F(InRoom, TrainingIsGreyOutsideRoomState19AndStartsTheWaitInside)
{
    Enter(1);
    CPlayerMatchExtraMenu menu;
    CPlayerMatchStartTrainingWait training;
    menu.Open(0);
    Room().SetState(RoomState::kMatchConnection);
    menu.Choose(2, Room(), training);
    EXPECT_EQ(training.state, CPlayerMatchStartTrainingWait::kIdle);
    EXPECT_EQ(menu.GetResult(), -1);
    Room().SetState(RoomState::kInRoom);
    menu.Choose(2, Room(), training);
    EXPECT_EQ(training.state, CPlayerMatchStartTrainingWait::kBegin);
    EXPECT_EQ(training.kind, CPlayerMatchStartTrainingWait::Kind::kFromExtraMenu);
    EXPECT_EQ(Room().Flags().trainingRequested, 1);
    EXPECT_TRUE(menu.ClosingForTraining());
    EXPECT_EQ(menu.GetResult(), 10);
}

TEST_F(InRoom, ItemIdsAndSlotsMapBothWays)
{
    for (int32_t slot = 0; slot < kExtraMenuSlots; ++slot) EXPECT_EQ(ExtraMenuSlotOfItem(ExtraMenuItemOfSlot(slot)), slot);
    EXPECT_EQ(ExtraMenuSlotOfItem(10), 2);
    EXPECT_EQ(ExtraMenuSlotOfItem(3), 10);
    EXPECT_EQ(ExtraMenuSlotOfItem(12), -1);
}

TEST_F(InRoom, ExitParametersKeepTheRoomOnlyForAViewingOwner)
{
    Enter(0);
    EXPECT_EQ(ExtraMenuExitParams(Room()), (std::array<uint8_t, 12>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}));
    Enter(1);
    EXPECT_EQ(ExtraMenuExitParams(Room()), (std::array<uint8_t, 12>{1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 0}));
}

TEST_F(InRoom, SettingsMayChangeOnlyWhileEveryRowIsInTheRoom)
{
    Enter(0);
    EXPECT_TRUE(RoomSettingsMayChange(Room()));
    Room().Row(2).phase = 1;
    EXPECT_FALSE(RoomSettingsMayChange(Room()));
    Room().Row(2).phase = 3;
    Room().SetMatchKind(2);
    EXPECT_FALSE(RoomSettingsMayChange(Room()));
}

// ---------------------------------------------------------------------------------------------
// Member list

TEST(MemberList, TheCursorWrapsOverTheSeatsInUse)
{
    const struct {
        int32_t seats, from, step, expected;
        bool moved;
    } cases[] = {
        {9, 8, 1, 0, true},   // nine seats: down from the last row wraps to 0
        {3, 2, 1, 0, true},   // three seats: down from row 2 skips rows 3-8
        {3, 0, -1, 2, true},  // up from row 0 lands on the last seat in use
        {1, 0, 1, 0, false},  // one seat: nowhere to go
        {0, 0, 1, 0, false},  // no seat in use: the row stays 0
    };
    for (const auto& c : cases) {
        CPlayerMatchMemberList list;
        list.row = c.from;
        EXPECT_EQ(list.MoveCursor(0, c.step, c.seats), c.moved) << c.seats << " seats from " << c.from;
        EXPECT_EQ(list.row, c.expected) << c.seats << " seats from " << c.from;
    }
}

TEST(MemberList, OpeningInViewModeShowsNoCursor)
{
    CPlayerMatchMemberList list;
    list.Open(CPlayerMatchMemberList::kModeView);
    EXPECT_EQ(list.selectable, 0);
    EXPECT_EQ(list.window.targetSize, 306);
    list.Close();
    list.Reset();
    list.Open(CPlayerMatchMemberList::kModeKick);
    EXPECT_EQ(list.selectable, 1);
    EXPECT_EQ(list.cursor.baseWidth, 384) << "the cursor animation, not a text mark";
    EXPECT_EQ(list.cursor.visible, 1);
}

TEST_F(InRoom, KickingOnesOwnSeatGivesDialog75AndNoQuestion)
{
    Enter(0);
    CPlayerMatchKickDialog kick;
    kick.Open(Room(), 0, 520);
    EXPECT_EQ(kick.state, CPlayerMatchKickDialog::kRefusal);
    EXPECT_EQ(GetNetworkCommonDialog().messageNumber, CPlayerMatchKickDialog::kOwnSeatDialog);
    EXPECT_EQ(kick.dialog, nullptr);
}

// The member information panel shows a member of the play order; once that member has left it
// the panel closes.
TEST_F(InRoom, TheMemberInformationPanelClosesOnceItsMemberLeavesThePlayOrder)
{
    Enter(0);
    CNetworkRoom& room = Room();
    room.Profile(2).infoState = CRoomMemberProfile::kInfoKnown;
    CRoomMemberProfileDialog& window = GetRoomInRoomWindows().memberProfile;
    EXPECT_FALSE(UpdateMemberInfoWindow()) << "nothing open, nothing to step";
    ASSERT_TRUE(window.OpenPanel(room, 2));
    EXPECT_TRUE(room.IsAccountInPlayOrder(window.account.id));
    EXPECT_TRUE(UpdateMemberInfoWindow());
    EXPECT_TRUE(window.PanelOpen());
    (void)room.Order().RemoveFromPlayOrder(2);
    EXPECT_FALSE(room.IsAccountInPlayOrder(window.account.id));
    EXPECT_TRUE(UpdateMemberInfoWindow());
    EXPECT_FALSE(window.IsRunning());
    EXPECT_FALSE(UpdateMemberInfoWindow());
}

// The question is answered with the controlling pad; with none chosen every pad answers it, as
// every pad operates the menus then (no pad at all could never close it).
TEST_F(InRoom, TheKickQuestionTakesTheControllingPadOrEveryPad)
{
    Enter(0);
    const struct {
        int32_t pad, mask;
    } cases[] = {{1, 0x2}, {-1, 0xF}};
    for (const auto& c : cases) {
        OnlineMenuControllingPad() = c.pad;
        CPlayerMatchKickDialog kick;
        kick.Open(Room(), 2, 520);
        ASSERT_EQ(kick.state, CPlayerMatchKickDialog::kConfirming);
        EXPECT_EQ(kick.dialog->playerMask, c.mask) << "pad " << c.pad;
    }
    OnlineMenuControllingPad() = -1;
}

TEST_F(InRoom, AKickQuestionClosesWithoutSendingWhenItsMemberLeft)
{
    Enter(0);
    CPlayerMatchKickDialog kick;
    kick.Open(Room(), 2, 520);
    ASSERT_EQ(kick.state, CPlayerMatchKickDialog::kConfirming);
    EXPECT_EQ(kick.member, 2);
    EXPECT_NE(kick.checkSerial, 0);
    // The member leaves the session: its record no longer matches the one the question names.
    CSessionAccountEntry entry;
    entry.accountId = RoomLoopback::kFirstAccount + 2;
    ASSERT_TRUE(MatchMembers().RemoveMember(entry));
    EXPECT_FALSE(kick.Update(Room()));
    EXPECT_EQ(kick.state, CPlayerMatchKickDialog::kFinished);
    EXPECT_EQ(kick.answeredYes, 0);
}

TEST_F(InRoom, ProfileModeOpensTheInformationPanelOnTheChosenMember)
{
    Enter(0);
    CPlayerMatchMemberList list;
    list.Open(CPlayerMatchMemberList::kModeProfile);
    list.row = 2;
    // The member's record has arrived (its information state 3).
    Room().Profile(2).infoState = 3;
    ASSERT_TRUE(list.SelectMember(Room()));
    EXPECT_TRUE(list.ProfilePanelOpen());
    EXPECT_EQ(list.profile.account.id, Room().GetRoomMemberAccountId(2).id);
    EXPECT_EQ(list.profile.overlayOpen, 0) << "the storefront page waits for the panel's profile button";
    list.Close();
    EXPECT_FALSE(list.ProfilePanelOpen());
    // Leaving the room under the panel closes the list at once, without a fade.
    list.Reset();
    list.Open(CPlayerMatchMemberList::kModeProfile);
    list.row = 2;
    ASSERT_TRUE(list.SelectMember(Room()));
    list.CloseNow();
    EXPECT_FALSE(list.IsOpen());
    EXPECT_FALSE(list.ProfilePanelOpen());
}

// ---------------------------------------------------------------------------------------------
// Room rules

TEST(RoomSettingWindow, RuleWordsPickTheirOptionCells)
{
    CPlayerMatchRoomSettings settings;
    const struct {
        int32_t line, word, value, cell;
        NetworkTextTableId table;
    } cases[] = {
        {1, 1, 3, 4, NetworkTextTableId::PlayerMatchCreateSetting},
        {1, 1, 9, 1, NetworkTextTableId::PlayerMatchCreateSetting},
        {2, 6, 1, 5, NetworkTextTableId::PlayerMatchCreateSetting},
        {2, 6, 4, 2, NetworkTextTableId::PlayerMatchCreateSetting},
        {2, 6, 7, 1, NetworkTextTableId::PlayerMatchCreateSetting},
        {5, 14, 3, 4, NetworkTextTableId::PlayerMatchSearchSetting},
        {5, 14, -1, 2, NetworkTextTableId::PlayerMatchSearchSetting},
        {8, 12, 5, 3, NetworkTextTableId::PlayerMatchSearchSetting},
        {11, 9, 8, 9, NetworkTextTableId::PlayerMatchCreateSetting},
        {11, 9, 9, 5, NetworkTextTableId::PlayerMatchCreateSetting},
    };
    for (const auto& c : cases) {
        settings.rules[c.word - 1] = c.value;
        const RoomSettingValueCell v = RoomSettingLineValue(c.line, settings);
        EXPECT_EQ(v.cell, c.cell) << "line " << c.line << " value " << c.value;
        EXPECT_EQ(v.table, c.table) << "line " << c.line;
        settings.rules[c.word - 1] = 0;
    }
}

TEST(RoomSettingWindow, NoStoredJoinTimeShowsNothing)
{
    RoomLoopback::Uninstall();
    EXPECT_EQ(RoomSettingJoinTimeText(), "");
}

TEST(RoomSettingList, RuleWordsMapToOptionsAndBack)
{
    CPlayerMatchRoomSettings settings;
    settings.rules[5] = 2;  // rule word 6
    EXPECT_EQ(RoomSettingOptionFromRule(0, settings), 3);
    EXPECT_EQ(RoomSettingRuleFromOption(0, 1), 4);
    settings.rules[13] = 0;  // rule word 14
    EXPECT_EQ(RoomSettingOptionFromRule(4, settings), 1) << "outside 1-3: the default";
    EXPECT_EQ(RoomSettingRuleFromOption(4, 1), 2);
    EXPECT_EQ(RoomSettingRuleFromOption(6, 0), 1);
    EXPECT_EQ(RoomSettingRuleFromOption(6, 2), 3);
    settings.rules[8] = 12;  // rule word 9
    EXPECT_EQ(RoomSettingOptionFromRule(9, settings), 4);
}

TEST(RoomSettingList, TheNoSeriesOptionLeavesWhenTheRoomHasSpectatorSeats)
{
    CPlayerMatchRoomSettings settings;
    settings.rules[10] = 10;  // rule word 11
    settings.rules[0] = 0;  // rule word 1
    CNetworkRoomSettingList list;
    list.Open(10, settings);
    EXPECT_EQ(list.GetItemValue(5), 10);
    settings.rules[0] = 2;
    list.Update(settings);
    EXPECT_EQ(list.GetItemValue(5), 9);
    EXPECT_EQ(RoomSettingOptionCount(5, settings), 10);
}

// ---------------------------------------------------------------------------------------------
// Training wait

TEST_F(InRoom, TheOwnersTrainingRequestGoesThroughItsOwnQueueAndIsAcknowledgedTheSameWay)
{
    Enter(0, {1, 2, 0, -1, -1, -1, -1, -1, -1});
    (void)TakeOwnQueue();
    CPlayerMatchStartTrainingWait wait;
    wait.Start(CPlayerMatchStartTrainingWait::Kind::kWithoutQuestion);
    EXPECT_TRUE(wait.Update(Room()));
    EXPECT_EQ(wait.state, CPlayerMatchStartTrainingWait::kSending);
    // The seat request went to the owner's own queue; its answer clears the pending flag.
    UpdateRoom();
    Room().Flags().pendingReadyRequest = 0;
    EXPECT_TRUE(wait.Update(Room()));
    EXPECT_EQ(wait.state, CPlayerMatchStartTrainingWait::kWaitingOwner);
    EXPECT_EQ(Room().Flags().awayRequestSent, 1);
    UpdateRoom();  // the owner reads its own 118 and answers 120 into its own queue
    UpdateRoom();
    EXPECT_FALSE(wait.Update(Room()));
    EXPECT_EQ(wait.acknowledged, 1);
}

TEST_F(InRoom, AMembersTrainingItemSends119AndASecondStartWaitsForTheFirst)
{
    Enter(2);
    CPlayerMatchStartTrainingWait wait;
    wait.Start(CPlayerMatchStartTrainingWait::Kind::kFromExtraMenu);
    (void)wait.Update(Room());
    Room().Flags().pendingReadyRequest = 0;
    (void)wait.Update(Room());
    Codes sent = RoomLoopback::TakeSentNumbers(0);
    std::erase(sent, 11);
    EXPECT_EQ(sent, (Codes{5, 119}));
    // A new start while the first request is still out stays at its beginning.
    CPlayerMatchStartTrainingWait second;
    second.Start(CPlayerMatchStartTrainingWait::Kind::kWithoutQuestion);
    (void)second.Update(Room());
    EXPECT_EQ(second.state, CPlayerMatchStartTrainingWait::kBegin);
    RoomLoopback::Deliver(0, RoomTestMessage(120));
    UpdateRoom();
    (void)second.Update(Room());
    EXPECT_EQ(second.state, CPlayerMatchStartTrainingWait::kSending);
}

// The extra menu's training, once the owner has acknowledged it, takes the member into training of
// kind 1; back in the room the return preparation runs and 122 carries the member's profile
// words and entry to the owner. A training while waiting returns with 121 and mode 0.
TEST_F(InRoom, AnAcknowledgedTrainingAndItsReturnToTheRoom)
{
    Enter(2);
    CRoomInRoomWindows& w = GetRoomInRoomWindows();
    w.training.Start(CPlayerMatchStartTrainingWait::Kind::kFromExtraMenu);
    for (int32_t f = 0; f < 3; ++f) {
        StepRoomInRoomWindows(Room());
        Room().Flags().pendingReadyRequest = 0;
    }
    ASSERT_EQ(w.training.state, CPlayerMatchStartTrainingWait::kWaitingOwner);
    RoomLoopback::Deliver(0, RoomTestMessage(120));
    UpdateRoom();
    StepRoomInRoomWindows(Room());
    RoomMatchFlags& flags = Room().Flags();
    ASSERT_EQ(flags.inTraining, 1);
    EXPECT_EQ(flags.trainingKind, RoomTrainingKind::kFromExtraMenu);
    EXPECT_EQ(Room().ViewFlags()[0], 0) << "the training's view";
    (void)RoomLoopback::TakeSent(0);

    Room().TemporaryEntry().valid = 1;
    Room().TemporaryEntry().charaIndex = 5;
    Room().SendMemberReturnProfile();
    EXPECT_EQ(flags.inTraining, 0);
    EXPECT_EQ(Room().ViewFlags()[0], 1) << "the room's view again";
    EXPECT_EQ(Room().Profile(0).refresh, 1);
    EXPECT_EQ(Room().MemberEntry(2).charaIndex, 5);
    std::vector<std::vector<uint8_t>> sent = RoomLoopback::TakeSentWithoutProfiles(0);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_GE(sent[0].size(), 4u + 36u);
    EXPECT_EQ((std::vector<uint8_t>(sent[0].begin(), sent[0].begin() + 4)), (std::vector<uint8_t>{0, 122, 0, 36}));

    flags.inTraining = 1;
    Room().SendMemberReturn(0);
    EXPECT_EQ(flags.inTraining, 0);
    sent = RoomLoopback::TakeSentWithoutProfiles(0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (std::vector<uint8_t>{0, 121, 0, 0}));
}

TEST_F(InRoom, AReadyFighterEndsTheWaitWithoutSending)
{
    Enter(1);
    (void)Room().Order().SetPlayerReady(0, true);
    (void)Room().Order().SetPlayerReady(1, true);
    CPlayerMatchStartTrainingWait wait;
    wait.Start(CPlayerMatchStartTrainingWait::Kind::kFromExtraMenu);
    (void)wait.Update(Room());
    Room().Flags().pendingReadyRequest = 0;
    (void)RoomLoopback::TakeSent(0);
    EXPECT_FALSE(wait.Update(Room()));
    EXPECT_EQ(wait.acknowledged, 0);
    Codes sent = RoomLoopback::TakeSentNumbers(0);
    std::erase(sent, 11);
    EXPECT_TRUE(sent.empty());
}

// ---------------------------------------------------------------------------------------------
// Message picker and log

TEST(MessagePicker, HeldPageButtonsStopAtTheEndsAndAFreshPressWraps)
{
    CRoomMessageSelectWindow picker;
    picker.page = 2;
    picker.StepPageButtons(true, false, 3);
    EXPECT_EQ(picker.page, 0) << "a fresh press past the last page wraps";
    picker.page = 1;
    picker.pageRepeat = 0;
    for (int32_t frame = 1; frame <= 40; ++frame) picker.StepPageButtons(true, false, 3);
    EXPECT_EQ(picker.page, 2) << "held: frame 1 and the repeats stop on the last page";
    picker.StepPageButtons(false, false, 3);
    EXPECT_EQ(picker.pageRepeat, 0);
    picker.StepPageButtons(false, true, 3);
    EXPECT_EQ(picker.page, 1);
}

// The picker in its open state over a table of three categories, the second of 13 messages.
class MessagePickerDraw : public ScreenWidgetTest {
protected:
    void SetUp() override
    {
        ScreenWidgetTest::SetUp();
        table.categoryCount = 3;
        table.categories[1].messageCount = 13;
        for (int32_t i = 0; i < 13; ++i)
            std::snprintf(table.categories[1].messages[size_t(i)].text, sizeof table.categories[1].messages[0].text, "m%d", i);
        table.categories[1].messages[0].sound = 4;
        savedIcons = GetNetworkMenuResourceData().textures[CNetworkMenuResourceData::kNewIcons0];
        GetNetworkMenuResourceData().textures[CNetworkMenuResourceData::kNewIcons0] = Sheet(99);
        picker.state = CRoomMessageSelectWindow::kOpen;
        picker.page = 1;
        picker.height.position = 572;
        picker.height.alpha = 255;
    }
    void TearDown() override
    {
        GetNetworkMenuResourceData().textures[CNetworkMenuResourceData::kNewIcons0] = savedIcons;
        ScreenWidgetTest::TearDown();
    }
    int Count(const std::function<bool(const BMGlyphQuad&)>& match) const
    {
        int n = 0;
        for (const BMGlyphQuad& q : sink.quads) n += match(q) ? 1 : 0;
        return n;
    }

    NetworkMessageTable table;
    CRoomMessageSelectWindow picker;
    D3DTEX_ST* savedIcons = nullptr;
};

TEST_F(MessagePickerDraw, PageDotsSoundMarksAndTheScrollBarFollowTheCategory)
{
    picker.Draw(table);
    // One dot per category, 28 apart and centred on 640; the shown one lit.
    std::vector<std::pair<int, int>> dots;
    for (const BMGlyphQuad& q : sink.quads)
        if (q.texture == Sheet(10 + kSheetWindowB) && q.width == 16 && q.height == 16 && q.srcY == 496)
            dots.emplace_back(q.x, q.srcX);
    EXPECT_EQ(dots, (std::vector<std::pair<int, int>>{{604, 480}, {632, 496}, {660, 480}}));
    EXPECT_EQ(Count([](const BMGlyphQuad& q) { return q.texture == Sheet(99) && q.width == 32 && q.y == 187; }), 1)
        << "only the first message has a sound";
    const auto scrollBar = [](const BMGlyphQuad& q) { return q.x == 1230 && q.width == 4; };
    EXPECT_GT(Count(scrollBar), 0) << "13 messages scroll";
    sink.quads.clear();
    table.categories[1].messageCount = 12;
    picker.Draw(table);
    EXPECT_EQ(Count(scrollBar), 0) << "12 fit";
}

TEST(MessagePicker, OnlyAMessageWithASoundHasTheSoundMarker)
{
    struct MarkerSink : IBMGlyphSink {
        void DrawGlyphQuad(const BMGlyphQuad& quad) override
        {
            if (quad.texture == icons) markers.push_back(quad);
        }
        D3DTEX_ST* icons = nullptr;
        std::vector<BMGlyphQuad> markers;
    } sink;
    // A stand-in handle only the recorder sees; it is taken back before anything could release it.
    sink.icons = reinterpret_cast<D3DTEX_ST*>(std::uintptr_t(0x7770));
    auto& textures = GetNetworkMenuResourceData().textures;
    D3DTEX_ST* const kept = textures[CNetworkMenuResourceData::kNewIcons0];
    textures[CNetworkMenuResourceData::kNewIcons0] = sink.icons;

    NetworkMessageTable table;
    table.categoryCount = 1;
    table.categories[0].messageCount = 3;
    table.categories[0].messages[0] = {"hello", -1};
    table.categories[0].messages[1] = {"cheer", 4};
    table.categories[0].messages[2] = {"quiet", -1};
    CRoomMessageSelectWindow picker;
    picker.state = CRoomMessageSelectWindow::kOpen;
    picker.page = 0;
    {
        ScopedScreenPartSink scoped(sink);
        picker.Draw(table);
    }
    textures[CNetworkMenuResourceData::kNewIcons0] = kept;

    // The status icons share the sheet; the marker is the one 32 x 32 cell at (192, 96).
    std::vector<BMGlyphQuad> found;
    for (const BMGlyphQuad& q : sink.markers)
        if (q.srcX == 192 && q.srcY == 96) found.push_back(q);
    ASSERT_EQ(found.size(), 1u) << "one marker, for the second message only";
    EXPECT_EQ(found[0].width, 32);
    EXPECT_EQ(found[0].height, 32);
    EXPECT_EQ(found[0].srcWidth, 32);
    EXPECT_GT(found[0].y, 192) << "on the second row, below the first";
    EXPECT_LT(found[0].y, 192 + 2 * 36);
    EXPECT_LT(found[0].x + 32, 640) << "left of the centred text";
}

TEST(MessagePicker, NoChoiceLeavesNoResult)
{
    CRoomMessageSelectWindow picker;
    int32_t page = 7, row = 7;
    EXPECT_EQ(picker.TakeResult(&page, &row), -1);
    EXPECT_EQ(page, 7);
    picker.resultReady = 1;
    picker.chosenPage = 2;
    picker.chosenRow = 5;
    EXPECT_EQ(picker.TakeResult(&page, &row), 0);
    EXPECT_EQ(page, 2);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(picker.TakeResult(&page, &row), -1) << "taken once";
}

TEST_F(InRoom, AMembersMessageBecomesALogLineAndAnUnknownOneNothing)
{
    Enter(0);
    const RoomScreenHooks saved = GetRoomScreenHooks();
    InstallInRoomWindowHooks();
    NetworkMessageTable& table = GetNetworkMessageTable();
    ClearNetworkMessageTable();
    table.categoryCount = 1;
    table.categories[0].messageCount = 1;
    std::snprintf(table.categories[0].messages[0].text, sizeof table.categories[0].messages[0].text, "hello");
    // Member 1's profile has arrived: its lines show at once.
    std::snprintf(Room().Profile(1).name, sizeof Room().Profile(1).name, "B");
    Room().Profile(1).infoState = 3;
    RoomLoopback::Deliver(1, RoomTestMessage(101, {{4, 0}, {4, 0}}));
    RoomLoopback::Deliver(1, RoomTestMessage(101, {{4, 3}, {4, 0}}));
    // The room's update moves one line of each member's ring a frame, with or without its screen.
    UpdateRoom();
    UpdateRoom();
    const auto& entries = GetRoomInRoomWindows().messageLog.Entries();
    EXPECT_EQ(entries[0].sender, "B");
    EXPECT_EQ(entries[0].text, "hello");
    EXPECT_EQ(entries[1].marker, -1) << "category 3 is not in the table";
    ClearNetworkMessageTable();
    GetRoomScreenHooks() = saved;
}

// A message with a sound asks for it in the sender's slot, with the category as the sound list; a
// message without one adds its line silently. Each line starts the newest line's highlight.
TEST_F(InRoom, AMessagesSoundIsRequestedInTheSendersSlot)
{
    Enter(0);
    NetworkMessageTable& table = GetNetworkMessageTable();
    ClearNetworkMessageTable();
    table.categoryCount = 2;
    table.categories[1].messageCount = 2;
    table.categories[1].messages[0].sound = 3;
    table.categories[1].messages[1].sound = -1;
    CRoomInRoomWindows& w = GetRoomInRoomWindows();
    AddRoomLogLine(Room(), 2, 1, 0);
    const CMemberChatSeSlot& slot = w.chatSounds.slots[2];
    EXPECT_EQ(slot.pending.flag, 1);
    EXPECT_EQ(slot.pending.list, 1);
    EXPECT_EQ(slot.pending.number, 3);
    EXPECT_EQ(int32_t(w.chatWindow.highlightMover.position), 255);
    AddRoomLogLine(Room(), 4, 1, 1);
    EXPECT_EQ(w.chatSounds.slots[4].pending.flag, 0) << "no sound for this message";
    EXPECT_EQ(w.messageLog.Count(), 2);
    // A message the table lacks plays nothing; the chat log shows the room's fixed text for it.
    const int32_t lines = GetChatLog().Count();
    AddRoomLogLine(Room(), 5, 99, 0);
    EXPECT_EQ(w.chatSounds.slots[5].pending.flag, 0);
    ASSERT_EQ(GetChatLog().Count(), lines + 1);
    EXPECT_EQ(GetChatLog().Line(lines).phraseList, -1);
    EXPECT_TRUE(GetChatLog().Line(lines).memberValid);
    EXPECT_EQ(w.messageLog.Count(), 2);
    ClearNetworkMessageTable();
}

// The owner's settings broadcast (flag 0) puts the local member's name and the time into the log;
// the answer to one member's own request (flag 1) does not.
TEST_F(InRoom, ASettingsBroadcastIsLoggedAndAnAnswerIsNot)
{
    Enter(1);
    const RoomScreenHooks saved = GetRoomScreenHooks();
    InstallInRoomWindowHooks();
    const auto settings = [](uint16_t flag) { return RoomTestMessage(114, {{2, flag}, {4, 1}, {4, 0}}); };
    RoomLoopback::Deliver(0, settings(1));
    UpdateRoom();
    const auto& entries = GetRoomInRoomWindows().messageLog.Entries();
    EXPECT_EQ(entries[0].marker, -1);
    RoomLoopback::Deliver(0, settings(0));
    UpdateRoom();
    EXPECT_EQ(entries[0].marker, 0);
    EXPECT_EQ(entries[0].sender, GetOwnPersonaName().substr(0, 255));
    EXPECT_EQ(entries[1].marker, -1);
    GetRoomScreenHooks() = saved;
}

TEST(MessageLog, ThirteenLinesAtMostTheOldestGoesFirst)
{
    CRoomMessageLog log;
    for (int32_t i = 0; i < 14; ++i) log.Add("m", std::to_string(i).c_str());
    EXPECT_EQ(log.Entries().front().text, "1");
    EXPECT_EQ(log.Entries().back().text, "13");
}

// ---------------------------------------------------------------------------------------------
// The hold that opens the menu

TEST(ExtraMenuHold, OpensOnlyAfterTheHoldFrames)
{
    constexpr uint8_t kPressed = 3, kHeld = 1, kReleased = 0;
    int32_t counter = 0;
    EXPECT_FALSE(StepExtraMenuHold(counter, kPressed, 3));
    EXPECT_FALSE(StepExtraMenuHold(counter, kHeld, 3));
    EXPECT_FALSE(StepExtraMenuHold(counter, kReleased, 3)) << "released after two frames";
    EXPECT_EQ(counter, 0);
    EXPECT_FALSE(StepExtraMenuHold(counter, kHeld, 3)) << "a hold without a fresh press starts nothing";
    EXPECT_FALSE(StepExtraMenuHold(counter, kPressed, 3));
    EXPECT_FALSE(StepExtraMenuHold(counter, kHeld, 3));
    EXPECT_TRUE(StepExtraMenuHold(counter, kHeld, 3));
    EXPECT_EQ(counter, 0);
    EXPECT_TRUE(StepExtraMenuHold(counter, kPressed, 1)) << "one hold frame: the press opens";
}

// The leave flow driven by the pad: the question's first choice marks the member leaving, fills
// the exit bytes and tells the owner with 155; its other choice only closes the question.
class InRoomPad : public PadLayerTest {
protected:
    void SetUp() override
    {
        fake->controllers[0] = host::ControllerState{};
        Start();
        OnlineMenuControllingPad() = 0;
        // The key guides of the menu's windows slide in with their icon.
        MarkNetworkHelpBarIconAnimeLoaded();
        RoomLoopback::Install(0, Local(), {0, 1, 2, -1, -1, -1, -1, -1, -1});
        GetNetworkRoom().SetMatchKind(0);
        (void)RoomLoopback::TakeSent(0);
        menu.Open(0);
        for (int32_t f = 0; f < 30 && menu.FadeState() != 2; ++f) Step(0);
        ASSERT_EQ(menu.FadeState(), 2);
    }
    void TearDown() override
    {
        CloseNetworkDialog();
        RoomLoopback::Uninstall();
        ReleaseNetworkHelpBarIconAnime();
        OnlineMenuControllingPad() = -1;
        GetNetworkLayerStatus().battleEndCode = 0;
    }
    virtual int32_t Local() const { return 2; }
    void Step(std::uint16_t buttons)
    {
        fake->controllers[0] = host::ControllerState{.buttons = buttons};
        Frame();
        menu.Update(GetNetworkRoom(), training, 0);
    }
    // Runs the open question until it has ended, answering with the button once it is up.
    void Answer(std::uint16_t button)
    {
        // The online menu lets its controlling pad answer the shared dialog; the cursor starts on
        // the first choice (id 2).
        if (CSceneMessageDlg* window = GetNetworkCommonDialog().wrapper.window.get()) {
            window->SetInputOption(0, 0);
            (void)window->SelectItemById(2);
        }
        for (int32_t f = 0; f < 40 && menu.LeaveDialogOpen(); ++f) {
            Step(f == 20 ? button : 0);
        }
    }
    CPlayerMatchExtraMenu menu;
    CPlayerMatchStartTrainingWait training;
};

TEST_F(InRoomPad, LeavingTheSeatsTellsTheOwnerOnlyOnTheFirstChoice)
{
    menu.Choose(10, GetNetworkRoom(), training);
    ASSERT_TRUE(menu.LeaveDialogOpen());
    Answer(host::kPadB);
    EXPECT_FALSE(menu.LeaveDialogOpen());
    EXPECT_EQ(menu.FadeState(), 2) << "the other choice closes only the question";
    Codes sent = RoomLoopback::TakeSentNumbers(0);
    std::erase(sent, 11);
    EXPECT_TRUE(sent.empty());

    menu.Choose(10, GetNetworkRoom(), training);
    Answer(host::kPadA);
    sent = RoomLoopback::TakeSentNumbers(0);
    std::erase(sent, 11);
    EXPECT_EQ(sent, (Codes{155}));
    EXPECT_EQ(GetNetworkRoom().Row(2).leaving, 1);
    EXPECT_EQ(GetNetworkLayerStatus().battleEndCode, 15);
    EXPECT_EQ(menu.GetResult(), CPlayerMatchExtraMenu::kItemLeaveSeats);
    // The room's return after the match waits for the owner's answer (156), which ends the wait.
    EXPECT_EQ(GetNetworkRoom().Flags().spectateRequest, 1);
    RoomLoopback::Deliver(0, RoomTestMessage(156));
    UpdateRoom();
    EXPECT_EQ(GetNetworkRoom().Flags().spectateRequest, 0);
}

// In the room, left and right move the menu number the help line prints; not in a room of the match
// kinds without a choice of players, and not while the leave question is open.
class InRoomMenuNumber : public PadLayerTest {
protected:
    void SetUp() override
    {
        fake->controllers[0] = host::ControllerState{};
        Start();
        OnlineMenuControllingPad() = 0;
        savedHooks_ = GetRoomScreenHooks();
        InstallInRoomWindowHooks();
        RoomLoopback::Install(0, 1, {0, 1, -1, -1, -1, -1, -1, -1, -1});
        savedNumber_ = GetSystemSettingData().GetOption13();
    }
    void TearDown() override
    {
        GetSystemSettingData().SetOption13(savedNumber_);
        GetRoomInRoomWindows().Reset();
        RoomLoopback::Uninstall();
        GetRoomScreenHooks() = savedHooks_;
        OnlineMenuControllingPad() = -1;
    }
    // One tap of the button with the room's update of each frame.
    void Tap(std::uint16_t button)
    {
        for (const std::uint16_t buttons : {button, std::uint16_t(0)}) {
            fake->controllers[0] = host::ControllerState{.buttons = buttons};
            Frame();
            UpdateRoom();
        }
    }
    RoomScreenHooks savedHooks_;
    uint8_t savedNumber_ = 0;
};

TEST_F(InRoomMenuNumber, LeftAndRightMoveItOnlyWhereTheRoomOffersAChoice)
{
    const struct {
        int32_t matchKind;
        bool questionOpen;
        int32_t expected;
    } cases[] = {{0, false, 3}, {1, false, 3}, {2, false, 2}, {3, false, 2}, {0, true, 2}};
    CSystemSettingData& settings = GetSystemSettingData();
    for (const auto& c : cases) {
        GetNetworkRoom().SetMatchKind(c.matchKind);
        if (c.questionOpen) GetNetworkRoom().StartAfterMatchWait(GetNetworkRoom().State(), RoomPrompt::kLeaveQuestion);
        settings.SetOption13(2);
        Tap(host::kPadLeft);
        Tap(host::kPadRight);
        Tap(host::kPadRight);
        EXPECT_EQ(settings.GetOption13(), c.expected) << "match kind " << c.matchKind << " question " << c.questionOpen;
    }
}

// The owner changes the room's rules: a change goes to every member with the next revision and
// into the room's own settings; applying the rules unchanged sends nothing.
class InRoomOwnerPad : public InRoomPad {
protected:
    static Codes SentWithoutProfiles(int32_t member)
    {
        Codes sent = RoomLoopback::TakeSentNumbers(member);
        std::erase(sent, 11);
        return sent;
    }
    int32_t Local() const override { return 0; }
    void ApplyRules(bool change)
    {
        ASSERT_NO_FATAL_FAILURE(OpenRuleList());
        if (change) {
            Step(host::kPadRight);
            Step(0);
        }
        Step(host::kPadStart);
        // A change goes on to the game session with its sending notice; none closes the list.
        for (int32_t f = 0; f < 20 && menu.SettingChangeOpen() && !Sending(); ++f) Step(0);
        ASSERT_EQ(menu.SettingChangeOpen(), change);
        ASSERT_EQ(Sending(), change);
    }
    // The rule list opened from the menu, once it takes input.
    void OpenRuleList()
    {
        menu.Choose(4, GetNetworkRoom(), training);
        ASSERT_TRUE(menu.SettingChangeOpen());
        const CNetworkRoomSettingList& list = menu.SettingList();
        for (int32_t f = 0; f < 30 && list.State() != CNetworkRoomSettingList::kActive; ++f) Step(0);
        ASSERT_EQ(list.State(), CNetworkRoomSettingList::kActive);
    }
    bool Sending() const { return menu.SettingChange().State() == CNetworkRoomSettingChangeDialog::kSending; }
    // Runs the change's error dialog until it has ended, answering with the button once it is up.
    void AnswerError(std::uint16_t button)
    {
        if (CSceneMessageDlg* window = GetNetworkCommonDialog().wrapper.window.get()) {
            window->SetInputOption(0, 0);
            (void)window->SelectItemById(2);
        }
        const auto inError = [&] { return menu.SettingChange().State() == CNetworkRoomSettingChangeDialog::kErrorDialog; };
        for (int32_t f = 0; f < 40 && inError(); ++f) Step(f == 20 ? button : 0);
    }
};

TEST_F(InRoomOwnerPad, ARuleChangeReachesTheMembersWithTheNextRevision)
{
    CPlayerMatchRoomSettings& current = GetCurrentRoomSettings();
    const CPlayerMatchRoomSettings saved = current;
    // Every rule inside its row's values, so that applying the list unchanged changes nothing.
    for (int32_t& rule : current.rules) rule = 0;
    current.rules[13] = current.rules[11] = 1;  // rule words 14 and 12
    // Three rounds to win, the shortest time: the battle set-up takes them with the change.
    current.rules[kRoomRoundsRule - 1] = 3;
    current.rules[kRoomTimeRule - 1] = 0;
    GetNetMatchWords().roomRounds = GetNetMatchWords().roomTime = 2;
    const int32_t revision = GetNetworkRoom().PublishedRevision();
    for (int32_t m : {1, 2}) (void)RoomLoopback::TakeSent(m);
    ApplyRules(false);
    EXPECT_EQ(GetNetworkRoom().PublishedRevision(), revision) << "nothing changed: nothing sent";
    for (int32_t m : {1, 2}) EXPECT_EQ(SentWithoutProfiles(m), Codes{}) << m;
    ApplyRules(true);
    EXPECT_EQ(GetNetworkRoom().PublishedRevision(), revision + 1);
    EXPECT_EQ(current.rules[5], 4) << "row 0's first option after none is rule value 4";
    EXPECT_EQ(GetNetMatchWords().roomRounds, 3);
    EXPECT_EQ(GetNetMatchWords().roomTime, 0);
    for (int32_t m : {1, 2}) EXPECT_EQ(SentWithoutProfiles(m), (Codes{114})) << m;
    current.CopyFrom(saved);
}

// Only the apply and cancel buttons (rows 10 and 11) take a confirm; the cancel button closes the
// list with the rules as they were.
TEST_F(InRoomOwnerPad, TheRuleListTakesOnlyItsButtons)
{
    CPlayerMatchRoomSettings& current = GetCurrentRoomSettings();
    const CPlayerMatchRoomSettings saved = current;
    for (int32_t& rule : current.rules) rule = 0;
    current.rules[13] = current.rules[11] = 1;  // rule words 14 and 12
    const int32_t revision = GetNetworkRoom().PublishedRevision();
    ASSERT_NO_FATAL_FAILURE(OpenRuleList());
    const CNetworkRoomSettingList& list = menu.SettingList();
    Step(host::kPadRight);
    Step(0);
    Step(host::kPadA);
    Step(0);
    EXPECT_EQ(list.State(), CNetworkRoomSettingList::kActive) << "a rule row cannot be taken";
    for (int32_t row = 0; row < 11; ++row) {
        Step(host::kPadDown);
        Step(0);
    }
    ASSERT_EQ(list.CursorRow(), 11);
    Step(host::kPadA);
    EXPECT_EQ(list.State(), CNetworkRoomSettingList::kClosing);
    for (int32_t f = 0; f < 30 && menu.SettingChangeOpen(); ++f) Step(0);
    EXPECT_FALSE(menu.SettingChangeOpen());
    EXPECT_FALSE(Sending());
    EXPECT_EQ(GetNetworkRoom().PublishedRevision(), revision);
    EXPECT_EQ(current.rules[5], 0) << "row 0's change was not applied";
    current.CopyFrom(saved);
}

// The game session learns the change under the sending notice, shown at least 30 frames; this
// process has no session of its own, so the update fails: dialog 152, whose first answer sends
// again and whose other answer ends the change.
TEST_F(InRoomOwnerPad, ARuleChangeIsSentToTheSessionAndAFailureOffersARetry)
{
    CPlayerMatchRoomSettings& current = GetCurrentRoomSettings();
    const CPlayerMatchRoomSettings saved = current;
    for (int32_t& rule : current.rules) rule = 0;
    current.rules[13] = current.rules[11] = 1;  // rule words 14 and 12
    ApplyRules(true);
    EXPECT_EQ(GetNetworkCommonDialog().messageNumber, CNetworkRoomSettingChangeDialog::kSendingNotice);
    int32_t frames = 0;
    for (; frames < 100 && Sending(); ++frames) Step(0);
    EXPECT_GE(frames, CNetworkRoomSettingChangeDialog::kNoticeFrames - 1);
    ASSERT_EQ(menu.SettingChange().State(), CNetworkRoomSettingChangeDialog::kErrorDialog);
    EXPECT_EQ(GetNetworkCommonDialog().messageNumber, CNetworkRoomSettingChangeDialog::kErrorOther);
    AnswerError(host::kPadA);
    EXPECT_TRUE(Sending()) << "the first answer sends again";
    for (frames = 0; frames < 100 && Sending(); ++frames) Step(0);
    AnswerError(host::kPadB);
    EXPECT_FALSE(menu.SettingChangeOpen());
    current.CopyFrom(saved);
}

// Which request failed picks the error dialog: the searchable attributes first, then a data block.
TEST(RoomSettingChange, TheFailedRequestPicksTheErrorDialog)
{
    constexpr int32_t kFailed = CSessionAttributeUpdate::kSubFailed, kDone = CSessionAttributeUpdate::kSubDone;
    EXPECT_EQ(RoomSettingChangeErrorDialog({kFailed, kDone, kDone}), 154);
    EXPECT_EQ(RoomSettingChangeErrorDialog({kFailed, kFailed, kFailed}), 154);
    EXPECT_EQ(RoomSettingChangeErrorDialog({kDone, kFailed, kDone}), 153);
    EXPECT_EQ(RoomSettingChangeErrorDialog({kDone, kDone, kFailed}), 153);
    EXPECT_EQ(RoomSettingChangeErrorDialog({0, 0, 0}), 152) << "the update could not be prepared";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Fighter entry

class FighterEntry : public InRoom {
protected:
    void Enter(int32_t local)
    {
        InRoom::Enter(local);
        Room().Flags().entryPromptEnabled = 1;
        Room().Flags().entryRequired = 1;
        GetMatchingDialog().Reset();
        entry.Reset();
    }
    void TearDown() override
    {
        entry.Clear();
        GetMatchingDialog().Reset();
        InRoom::TearDown();
    }
    // The seat requests (message 5) that went to the owner, by their argument.
    Codes TakeSeatRequests()
    {
        Codes arguments;
        for (const std::vector<uint8_t>& m : RoomLoopback::TakeSent(0))
            if (m.size() == 3 && m[0] == 0 && m[1] == 5) arguments.push_back(m[2]);
        return arguments;
    }
    // The matching dialog ends with the result as if the player had answered.
    static void Answer(MatchingDialogResult result)
    {
        GetMatchingDialog().state = CNetworkMatchingDialog::kFinished;
        GetMatchingDialog().result = result;
    }
    CPlayerMatchEntryDialog entry;
};

TEST_F(FighterEntry, TheWindowOpensOnlyForAFighterWithBothSeatsFreeToPlay)
{
    struct Case {
        const char* what;
        int32_t local;
        void (*setUp)(CNetworkRoom&);
        int32_t state;
    };
    const Case cases[] = {
        {"a fighter", 1, [](CNetworkRoom&) {}, CPlayerMatchEntryDialog::kAsking},
        {"a spectator", 2, [](CNetworkRoom&) {}, CPlayerMatchEntryDialog::kIdle},
        {"a seat marker", 1, [](CNetworkRoom& r) { r.Order().ToggleSitOut(0); }, CPlayerMatchEntryDialog::kIdle},
        {"a pending seat request", 1, [](CNetworkRoom& r) { r.Flags().pendingReadyRequest = 1; }, CPlayerMatchEntryDialog::kIdle},
        {"no entry required", 1, [](CNetworkRoom& r) { r.Flags().entryRequired = 0; }, CPlayerMatchEntryDialog::kIdle},
        {"the entry already sent", 1, [](CNetworkRoom& r) { r.Flags().entrySent = 1; }, CPlayerMatchEntryDialog::kIdle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Enter(c.local);
        c.setUp(Room());
        for (int32_t f = 0; f < 3; ++f) EXPECT_TRUE(entry.Update(Room(), false));
        EXPECT_EQ(entry.state, c.state);
        if (c.state == CPlayerMatchEntryDialog::kAsking) EXPECT_EQ(entry.opponent, 0);
        TearDown();
    }
}

TEST_F(FighterEntry, TheExtraMenuPausesTheQuestionAndItStartsOverAfterwards)
{
    Enter(1);
    (void)entry.Update(Room(), false);
    ASSERT_EQ(entry.state, CPlayerMatchEntryDialog::kAsking);
    (void)entry.Update(Room(), true);
    EXPECT_EQ(entry.state, CPlayerMatchEntryDialog::kPaused);
    (void)entry.Update(Room(), true);
    EXPECT_EQ(entry.state, CPlayerMatchEntryDialog::kPaused);
    (void)entry.Update(Room(), false);
    EXPECT_EQ(entry.state, CPlayerMatchEntryDialog::kIdle);
}

TEST_F(FighterEntry, ADeclineShowsTheClosingNoticeOnlyAfterTheSeatAnswerAndForAtLeast30Frames)
{
    Enter(1);
    (void)entry.Update(Room(), false);
    entry.StartMatchup(Room());
    EXPECT_EQ(GetMatchingDialog().kind, MatchingDialogKind::kPlayerMatch);
    (void)TakeSeatRequests();
    Answer(CNetworkMatchingDialog::kResultSecond);
    (void)entry.Update(Room(), false);
    EXPECT_EQ(entry.state, CPlayerMatchEntryDialog::kClosing);
    EXPECT_EQ(TakeSeatRequests(), (Codes{2}));
    EXPECT_FALSE(GetMatchingDialog().IsOpen());
    // The owner has not answered for 200 frames: the notice stays.
    for (int32_t f = 0; f < 200; ++f) ASSERT_TRUE(entry.Update(Room(), false)) << f;
    EXPECT_TRUE(entry.window.active);
    EXPECT_FALSE(entry.window.closeRequest);
    Room().Flags().pendingReadyRequest = 0;
    int32_t frames = 0;
    while (entry.Update(Room(), false) && frames < 400) ++frames;
    EXPECT_EQ(entry.state, CPlayerMatchEntryDialog::kFinished);
    EXPECT_EQ(entry.battleStarted, 0);
    EXPECT_FALSE(entry.Update(Room(), false));
}

TEST_F(FighterEntry, BothFightersReadyFadeIntoTheBattleAfter300FramesWithoutTheirEffects)
{
    Enter(1);
    (void)entry.Update(Room(), false);
    entry.StartMatchup(Room());
    (void)Room().Order().SetPlayerReady(0, true);
    (void)Room().Order().SetPlayerReady(1, true);
    for (int32_t f = 0; f < 300; ++f) (void)entry.Update(Room(), false);
    EXPECT_EQ(entry.state, CPlayerMatchEntryDialog::kMatchup);
    (void)entry.Update(Room(), false);
    EXPECT_EQ(entry.state, CPlayerMatchEntryDialog::kFading);
    for (int32_t f = 0; f < 20 && entry.state == CPlayerMatchEntryDialog::kFading; ++f) (void)entry.Update(Room(), false);
    EXPECT_EQ(entry.state, CPlayerMatchEntryDialog::kLoading);
    EXPECT_FALSE(entry.Update(Room(), false));
    EXPECT_EQ(entry.battleStarted, 1);
    EXPECT_EQ(Room().Flags().entrySent, 1);
    EXPECT_EQ(Room().Flags().entryRequired, 0);
}

TEST_F(FighterEntry, AnOpponentWhoLeavesTheOrderAbandonsTheMatchupWithItsNotice)
{
    Enter(1);
    (void)entry.Update(Room(), false);
    entry.StartMatchup(Room());
    (void)TakeSeatRequests();
    (void)Room().Order().RemoveFromPlayOrder(0);
    (void)entry.Update(Room(), false);
    EXPECT_EQ(entry.state, CPlayerMatchEntryDialog::kOpponentLeft);
    EXPECT_EQ(TakeSeatRequests(), (Codes{0}));
    EXPECT_FALSE(GetMatchingDialog().IsOpen());
}

namespace {

// The room's keys come from the online menus' pad while no room window is open: confirm asks the
// owner to seat the player ready, cancel opens the leave question.
class RoomKeys : public InRoomPad {
protected:
    void SetUp() override
    {
        InRoomPad::SetUp();
        saved_ = GetRoomScreenHooks();
        InstallInRoomWindowHooks();
    }
    void TearDown() override
    {
        // The pads are released, so that no press outlives the test.
        RoomFrame(0);
        RoomFrame(0);
        GetRoomScreenHooks() = saved_;
        InRoomPad::TearDown();
    }
    int32_t Local() const override { return 1; }
    // One frame of the game: the pads, then the room's step.
    void RoomFrame(std::uint16_t buttons)
    {
        fake->controllers[0] = host::ControllerState{.buttons = buttons};
        Frame();
        UpdateRoom();
    }
    RoomScreenHooks saved_;
};

TEST_F(RoomKeys, ConfirmAsksForTheSeatAndCancelOpensTheLeaveQuestion)
{
    RoomFrame(host::kPadA);
    Codes sent = RoomLoopback::TakeSentNumbers(0);
    std::erase(sent, 11);
    EXPECT_EQ(sent, (Codes{5})) << "the player's ready request";
    EXPECT_EQ(GetNetworkRoom().Flags().pendingReadyRequest, 1);
    RoomFrame(0);
    RoomFrame(host::kPadB);
    EXPECT_EQ(GetNetworkRoom().AfterMatchPrompt(), RoomPrompt::kNone) << "a request waits for its answer first";
    GetNetworkRoom().Flags().pendingReadyRequest = 0;
    RoomFrame(0);
    RoomFrame(host::kPadB);
    EXPECT_EQ(GetNetworkRoom().AfterMatchPrompt(), RoomPrompt::kLeaveQuestion);
}

// While a window of the room is over the screen, the room's keys are not read: a confirm pressed
// then reaches the window, not the room.
TEST_F(InRoomPad, AWindowOfTheRoomKeepsTheRoomKeysUnread)
{
    menu.Close();
    for (int32_t f = 0; f < 30 && menu.FadeState() != 0; ++f) Step(0);
    ASSERT_EQ(menu.FadeState(), 0);
    CRoomInRoomWindows& w = GetRoomInRoomWindows();
    struct Case {
        const char* name;
        std::function<void(bool)> set;
    };
    const Case cases[] = {
        {"nothing open", [](bool) {}},
        {"message picker", [&](bool on) { w.messagePicker.open = on ? 1 : 0; }},
        {"training wait", [&](bool on) { w.training.active = on ? 1 : 0; }},
        {"owner's request", [&](bool on) { w.grantRequest.active = on ? 1 : 0; }},
        {"shared dialog", [](bool on) { on ? (void)ShowNetworkDialog(79, 0, 0) : CloseNetworkDialog(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(true);
        const bool open = std::string(c.name) != "nothing open";
        EXPECT_EQ(IsRoomOverlayOpen(), open);
        fake->controllers[0] = host::ControllerState{.buttons = host::kPadA};
        Frame();
        RoomKeyPress press;
        ReadRoomKeys(&press);
        EXPECT_EQ(press.confirm, !open);
        fake->controllers[0] = host::ControllerState{};
        Frame();
        c.set(false);
    }
    EXPECT_FALSE(IsRoomOverlayOpen());
}

}  // namespace
