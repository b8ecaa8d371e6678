// The pad button page and the two keyboard pages with scripted pads and keys: joining and leaving
// panels, assignment with swaps, clearing by holding a direction, the button and key tests, key
// capture with its refusals, and what lands in the settings bytes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "code/savedata/systemsavedata.h"
#include "code/scene/frontend/frontendtables.h"
#include "code/scene/optioncs/optioncontroller.h"
#include "code/scene/optioncs/optioncs.h"
#include "code/scene/optioncs/optionhostpages.h"
#include "code/scene/optioncs/optionkeyboard.h"
#include "code/scene/optioncs/optionsavewords.h"
#include "code/scene/optioncs/optiontexts.h"
#include "code/sceneproc/framework/padlayer_testfixture.h"
#include "code/padinput/padsetting.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {

using host::ControllerState;

class ButtonPages : public PadLayerTest {
protected:
    void SetUp() override
    {
        for (auto& c : fake->controllers) c = ControllerState{};
        Start();
        std::string text = "Reset\r\nBack\r\nAccept\r\n";
        for (int row = 3; row < 26; ++row) text += "-\r\n";
        text += "B1,B2,B3,B4,S5,S6,S7,S8,S9,S10,(none),Defaults,Exit,S11,S12,Test\r\n";
        folder_.Write(kOptionTextFile, text);
        LoadOptionTexts();
        std::string help;
        for (int n = 0; n < 71; ++n) help += "help " + std::to_string(n) + "\r\n";
        folder_.Write(kOptionHelpFile, help);
        LoadOptionHelpTexts();
        CSEff_ElementList* list = CSoundEffect_Manager::AddList(CSoundEffect_Manager::kSystemList);
        for (int n : {143, 150, 156}) list->Set(n, std::make_unique<CSoundEffect_Element>());
        OptionSettingsChangedFlag() = 0;
        MemoryEpisodeRequestFlag() = 0;
    }
    void TearDown() override
    {
        CSoundEffect_Manager::RemoveList(CSoundEffect_Manager::kSystemList);
        ReleaseOptionTexts();
        OptionCS_Finalize();
        ResetDrawList(nullptr);
    }
    // One frame with the pads' buttons and the keys held; the page's result.
    int32_t Step(COptionCSComponent& page, std::vector<uint16_t> pads = {})
    {
        for (int pad = 0; pad < 4; ++pad)
            fake->controllers[pad] = ControllerState{.buttons = pad < int(pads.size()) ? pads[size_t(pad)] : uint16_t(0)};
        Frame();
        GetSoundEffectManagerState().soundFrame = ++stamp_;
        const int32_t result = page.Update();
        page.Draw();
        ResetDrawList(nullptr);
        return result;
    }
    int32_t Press(COptionCSComponent& page, uint16_t button, int pad = 0)
    {
        std::vector<uint16_t> pads(4, 0);
        pads[size_t(pad)] = button;
        const int32_t result = Step(page, pads);
        if (result == 0) Step(page);
        return result;
    }
    // A key press (and its release) with nothing on the pads; the result of the pressing frame.
    int32_t PressKey(COptionCSComponent& page, uint8_t vk)
    {
        Key(vk, true);
        const int32_t result = Step(page);
        Key(vk, false);
        Step(page);
        return result;
    }
    bool Played(int n) const
    {
        const CSoundEffect_Element* e = CSoundEffect_Manager::GetElement(CSoundEffect_Manager::kSystemList, n);
        return e != nullptr && e->requestFrame >= stamp_ - 1;
    }
    static int8_t PadByte(int pad, int slot) { return int8_t(GetSystemSettingData().PadButtons(pad)[slot]); }
    static uint8_t Byte(int n) { return GetSystemSettingData().Bytes()[size_t(n)]; }

    TempDataFolder folder_;
    int32_t stamp_ = 7000;
};

// Raw buttons of the scripted controller: X 0, Y 1, B 2, A 3 (confirm), Start 8.
constexpr uint16_t kRawX = host::kPadX, kRawY = host::kPadY, kRawB = host::kPadB, kConfirm = host::kPadA;

TEST_F(ButtonPages, RawButtonCodesAndDamagedBytes)
{
    const int32_t codes[] = {7, 6, 4, 5, 11, 8, 12, 9, -1, 15, 13, 10};
    for (int32_t raw = 0; raw < 12; ++raw) {
        EXPECT_EQ(CodeOfRawButton(raw), codes[raw]) << raw;
        if (codes[raw] >= 0) EXPECT_EQ(RawButtonOfCode(codes[raw]), raw);
    }
    for (int32_t raw : {-1, 12, 127, -128}) EXPECT_EQ(CodeOfRawButton(raw), -1) << raw;
    for (int32_t code : {-1, 0, 1, 2, 3, 14, 16}) EXPECT_EQ(RawButtonOfCode(code), -1) << code;

    // A byte outside 0..11 (a damaged save) reads as an empty slot and is stored back as none.
    GetSystemSettingData().PadButtons(2)[4] = 40;
    COptionController page;
    page.SetPlayerPad(0, 2);
    page.Build();
    EXPECT_EQ(page.PlayerCodes(0)[4], -1);
    EXPECT_EQ(page.PlayerCodes(0)[0], 7);
    page.StoreToSettings();
    EXPECT_EQ(PadByte(2, 4), -1);
}

TEST_F(ButtonPages, AssignSwapsClearAfterSixteenFramesAndDefaultsForOnePlayer)
{
    COptionController page;
    page.SetPlayerPad(0, 2);
    page.Build();
    page.Open(4, 1);
    ASSERT_EQ(Press(page, host::kPadStart, 1), 0);
    ASSERT_EQ(page.GetPlayerPad(1), 1) << "Start on a free pad takes the second panel";
    EXPECT_EQ(page.PlayerRow(1), kControllerBackRow);

    // Slot 0 holds X (code 7), slot 1 holds Y (code 6): Y pressed on slot 0 swaps the two.
    page.SetPlayerRow(0, 0);
    Press(page, kRawY, 2);
    EXPECT_EQ(page.PlayerCodes(0)[0], 6);
    EXPECT_EQ(page.PlayerCodes(0)[1], 7);
    EXPECT_EQ(PadByte(2, 0), 1) << "stored at once as raw buttons";
    EXPECT_EQ(PadByte(2, 1), 0);
    EXPECT_EQ(OptionSettingsChangedFlag(), 1);
    EXPECT_TRUE(Played(156));

    // Confirm on a slot row assigns the confirm button itself.
    page.SetPlayerRow(0, 2);
    Press(page, kConfirm, 2);
    EXPECT_EQ(page.PlayerCodes(0)[2], 5);
    EXPECT_EQ(page.PlayerCodes(0)[3], 4) << "slot 3 had the confirm button and takes B";

    // Holding right empties the selected slot on the 16th frame.
    page.SetPlayerRow(0, 0);
    std::vector<uint16_t> right = {0, 0, host::kPadRight};
    for (int f = 1; f <= 15; ++f) {
        Step(page, right);
        EXPECT_EQ(page.PlayerCodes(0)[0], 6) << "frame " << f;
    }
    EXPECT_EQ(page.ClearHold(0), 15);
    Step(page, right);
    EXPECT_EQ(page.PlayerCodes(0)[0], -1);
    EXPECT_EQ(PadByte(2, 0), -1);
    // On an empty slot, holding left changes nothing and is silent.
    OptionSettingsChangedFlag() = 0;
    std::vector<uint16_t> left = {0, 0, host::kPadLeft};
    for (int f = 0; f < 20; ++f) Step(page, left);
    Step(page);
    EXPECT_EQ(page.PlayerCodes(0)[0], -1);
    EXPECT_EQ(OptionSettingsChangedFlag(), 0);
    EXPECT_FALSE(Played(156));

    // The defaults row restores this player's slots only.
    page.SetPlayerRow(1, 0);
    Press(page, kRawB, 1);
    ASSERT_EQ(page.PlayerCodes(1)[0], 4);
    page.SetPlayerRow(0, kControllerDefaultsRow);
    Press(page, kConfirm, 2);
    const COptionController::Codes defaults = {7, 6, 4, 5, 12, 8, 11, 9, -1, 15, 13, 10, -1, -1, -1};
    for (int s = 0; s < 12; ++s) EXPECT_EQ(page.PlayerCodes(0)[size_t(s)], defaults[size_t(s)]) << s;
    const int8_t rawDefaults[12] = {0, 1, 2, 3, 6, 5, 4, 7, -1, 9, 10, 11};
    for (int s = 0; s < 12; ++s) EXPECT_EQ(PadByte(2, s), rawDefaults[s]) << s;
    EXPECT_EQ(page.PlayerCodes(1)[0], 4) << "the other player keeps his mapping";
}

TEST_F(ButtonPages, ButtonTestShowsHeldButtonsAndOnlyStartEndsIt)
{
    COptionController page;
    page.SetPlayerPad(0, 0);
    page.Build();
    page.Open(4, 1);
    page.SetPlayerRow(0, kControllerTestRow);
    Press(page, kConfirm);
    EXPECT_EQ(page.PlayerTest(0).state, 1);
    for (int f = 0; f < 8; ++f) Step(page);
    ASSERT_EQ(page.PlayerTest(0).state, 10);
    EXPECT_EQ(page.PlayerTest(0).alpha, 255);

    // X is slot 0 (bit 1), B slot 2 (bit 4); up is shown in bits 16..23.
    Step(page, {uint16_t(kRawX | kRawB | host::kPadUp)});
    EXPECT_EQ(page.PlayerTest(0).held, 5u | 8u << 16);
    EXPECT_EQ(page.PlayerRow(0), kControllerTestRow) << "the cursor stays during the test";
    Press(page, host::kPadDown);
    Press(page, kConfirm);
    EXPECT_EQ(page.PlayerRow(0), kControllerTestRow);
    EXPECT_EQ(page.PlayerTest(0).state, 10) << "confirm does nothing in the test";
    EXPECT_EQ(page.GetPlayerPad(0), 0);

    Press(page, host::kPadStart);
    EXPECT_EQ(page.PlayerTest(0).state, 255);
    EXPECT_EQ(page.GetPlayerPad(0), 0) << "Start ends the test, not the player's turn";
    for (int f = 0; f < 8; ++f) Step(page);
    EXPECT_EQ(page.PlayerTest(0).state, 0);
}

TEST_F(ButtonPages, PlayersLeaveWithStartOrBackAndTheLeavingPadJoinsNothing)
{
    COptionController page;
    page.SetPlayerPad(0, 0);
    page.Build();
    page.Open(4, 1);
    // Player 1 is free: the pad that leaves player 0 with Start is not taken in the same frame.
    EXPECT_EQ(Step(page, {host::kPadStart}), -1);
    EXPECT_EQ(page.GetPlayerPad(0), -1);
    EXPECT_EQ(page.GetPlayerPad(1), -1);

    COptionController second;
    second.SetPlayerPad(0, 0);
    second.Build();
    second.Open(4, 1);
    Press(second, host::kPadStart, 3);
    ASSERT_EQ(second.GetPlayerPad(1), 3);
    // Back row (the cursor starts there) with confirm: player 0 leaves, player 1 stays.
    EXPECT_EQ(Press(second, kConfirm, 0), 0);
    EXPECT_EQ(second.GetPlayerPad(0), -1);
    // While an input lock holds the pads, Start does not take a panel.
    PushInputLockLevel(5);
    Press(second, host::kPadStart, 1);
    EXPECT_EQ(second.GetPlayerPad(0), -1);
    PopInputLockLevel(5);
    EXPECT_EQ(Press(second, host::kPadStart, 3), -1) << "both panels empty: the page asks to close";
}

TEST_F(ButtonPages, MappingBackupIsRestoredOnlyAfterItWasTaken)
{
    COptionController page;
    page.SetPlayerPad(0, 1);
    page.Build();
    page.RestoreMappingBackup();
    EXPECT_EQ(PadByte(1, 0), 0) << "no backup: nothing written";
    page.SaveMappingBackup();
    GetSystemSettingData().PadButtons(1)[0] = 5;
    GetSystemSettingData().PadButtons(1)[1] = 0xFF;
    page.RestoreMappingBackup();
    EXPECT_EQ(PadByte(1, 0), 0);
    EXPECT_EQ(PadByte(1, 1), 1);
}

// ---- keyboard pages ----------------------------------------------------------------------------

TEST_F(ButtonPages, KeyCaptureSwapsRefusesAndStoresVirtualKeyCodes)
{
    COptionKeyboard page;
    page.Build();
    page.Open(4, 1);
    page.SetPanelPlayers();
    EXPECT_FALSE(page.HasSecondPanel());
    // Settings bytes 67..80 hold player 1's battle keys, 81..94 player 2's.
    EXPECT_EQ(Byte(67), 'W');
    EXPECT_EQ(Byte(81), host::kVkUp);

    // Row 8 (a shortcut, empty) takes "L".
    page.SetRow(8);
    Press(page, kConfirm);
    ASSERT_EQ(page.GetCaptureColumn(), 0);
    PressKey(page, 'L');
    EXPECT_EQ(page.GetCaptureColumn(), kNoPanel);
    EXPECT_EQ(Byte(67 + 8), 'L');
    EXPECT_EQ(OptionSettingsChangedFlag(), 1);

    // "U" (button 1, slot 4) on the filled row 8: the two swap.
    Press(page, kConfirm);
    PressKey(page, 'U');
    EXPECT_EQ(Byte(67 + 8), 'U');
    EXPECT_EQ(Byte(67 + 4), 'L');

    // An empty cell may not take player 1's movement or button keys.
    page.SetRow(9);
    Press(page, kConfirm);
    PressKey(page, 'W');
    EXPECT_TRUE(Played(143));
    EXPECT_EQ(Byte(67 + 9), 0);
    EXPECT_EQ(Byte(67), 'W');
    // ... but a key of player 2 moves, leaving its cell empty.
    Press(page, kConfirm);
    PressKey(page, host::kVkNumpad4);
    EXPECT_EQ(Byte(67 + 9), host::kVkNumpad4);
    EXPECT_EQ(Byte(81 + 4), 0);

    // Escape and F9 have no name: refused, the capture ends, the binding stays.
    for (uint8_t vk : {uint8_t(host::kVkEscape), uint8_t(0x78)}) {
        Press(page, kConfirm);
        ASSERT_EQ(page.GetCaptureColumn(), 0);
        EXPECT_EQ(PressKey(page, vk), 0);
        EXPECT_TRUE(Played(143)) << int(vk);
        EXPECT_EQ(page.GetCaptureColumn(), kNoPanel);
        EXPECT_EQ(Byte(67 + 9), host::kVkNumpad4);
    }
    // The generic Shift code is never captured; the left Shift is.
    Press(page, kConfirm);
    PressKey(page, host::kVkShift);
    EXPECT_EQ(page.GetCaptureColumn(), 0) << "still waiting";
    PressKey(page, host::kVkLShift);
    EXPECT_EQ(Byte(67 + 9), host::kVkLShift);

    // Select clears a shortcut but not player 1's movement keys.
    Press(page, host::kPadBack);
    EXPECT_EQ(Byte(67 + 9), 0);
    page.SetRow(2);
    Press(page, host::kPadBack);
    EXPECT_TRUE(Played(143));
    EXPECT_EQ(Byte(67 + 2), 'S');

    // Defaults: both players, also with one panel shown; cancel does nothing; Start leaves.
    GetSystemSettingData().KeyTable1(1)[0] = 0;
    page.LoadFromSettings();
    page.SetRow(15);
    Press(page, kConfirm);
    EXPECT_EQ(Byte(67 + 4), 'U');
    EXPECT_EQ(Byte(67 + 8), 0);
    EXPECT_EQ(Byte(81), host::kVkUp);
    EXPECT_EQ(Byte(81 + 4), host::kVkNumpad4);
    EXPECT_EQ(Press(page, kRawB), 0);
    EXPECT_EQ(Step(page, {host::kPadStart}), -1);
}

TEST_F(ButtonPages, KeyTestShowsDiagonalsAndOppositeDirectionsShowNothing)
{
    GetSystemSettingData().SetSecondKeyboardPlayer(1);
    COptionKeyboard page;
    page.Build();
    page.Open(4, 1);
    ASSERT_EQ(page.SetPanelPlayers(), 1);
    page.SetRow(14);
    Press(page, kConfirm);
    EXPECT_EQ(page.GetKeyTest(0).state, 1);
    EXPECT_EQ(page.GetKeyTest(1).state, 1);
    for (int f = 0; f < 8; ++f) Step(page);
    ASSERT_EQ(page.GetKeyTest(0).state, 10);

    // Player 1: W (up) + D (right) + U (button 1) + K (button 3); player 2: numpad 5 (button 2).
    const uint8_t held[] = {'W', 'D', 'U', 'K', host::kVkNumpad5};
    for (uint8_t vk : held) Key(vk, true);
    Step(page);
    EXPECT_EQ(page.GetKeyTest(0).display, 5u | 9u << 16);
    EXPECT_EQ(page.GetKeyTest(1).display, 2u);
    // Player 2's left and right arrows: opposite directions clear his display and end the scan
    // (the arrow codes come before the letters, so player 1 shows nothing this frame either).
    Key(host::kVkLeft, true);
    Key(host::kVkRight, true);
    Step(page);
    EXPECT_EQ(page.GetKeyTest(1).display, 0u);
    for (uint8_t vk : held) Key(vk, false);
    Key(host::kVkLeft, false);
    Key(host::kVkRight, false);
    Press(page, host::kPadStart);
    EXPECT_EQ(page.GetKeyTest(0).state, 255);
    EXPECT_EQ(page.GetKeyTest(1).state, 255);
}

TEST_F(ButtonPages, MenuKeyPageWaitsAfterACaptureAndProtectsSixKeys)
{
    COptionKeyboardMenu page;
    page.Build();
    page.Open(4, 1);
    page.SetPanelPlayers();
    EXPECT_EQ(Byte(95 + 5), 'J');
    EXPECT_EQ(Byte(95 + 10), host::kVkReturn);

    page.SetRow(6);
    Press(page, kConfirm);
    Key('Q', true);
    Step(page);
    EXPECT_EQ(Byte(95 + 6), 'Q');
    EXPECT_GT(page.GetCooldown(), 0);
    Key('Q', false);
    // While the cooldown runs, a move on the pad is ignored.
    Step(page, {host::kPadDown});
    EXPECT_EQ(page.GetRow(), 6);
    for (int f = 0; f < 6; ++f) Step(page);
    Press(page, host::kPadDown);
    EXPECT_EQ(page.GetRow(), 7) << "the page moves again";

    // Player 1's B and A (slots 4, 5) cannot be cleared; X (slot 6) can.
    page.SetRow(5);
    Press(page, host::kPadBack);
    EXPECT_EQ(Byte(95 + 5), 'J');
    page.SetRow(6);
    Press(page, host::kPadBack);
    EXPECT_EQ(Byte(95 + 6), 0);
    // An empty cell may not take the A key from slot 5.
    Press(page, kConfirm);
    Key('J', true);
    Step(page);
    Key('J', false);
    EXPECT_TRUE(Played(143));
    EXPECT_EQ(Byte(95 + 6), 0);
    EXPECT_EQ(Byte(95 + 5), 'J');
    // The bytes after each player's fourteen are left alone.
    GetSystemSettingData().KeyTable2(0)[14] = 0x55;
    Step(page);
    EXPECT_EQ(Byte(95 + 14), 0x55);
}

// ---- arcade and single-player pages -----------------------------------------------------------

TEST_F(ButtonPages, ArcadePageOpensASubPagePerRowAndRaisesTheEpisodeRequest)
{
    COptionArcade page;
    page.Build();
    page.Open(4, 1);
    for (int f = 0; f < 4; ++f) Step(page);
    ASSERT_EQ(page.GetMode(), COptionSubPageHost::kList);

    // Row 4 confirmed on pad 3: the pad button page with pad 3 for its first player.
    page.SetCursorRow(4);
    Press(page, kConfirm, 3);
    ASSERT_EQ(page.GetMode(), COptionSubPageHost::kSubPage);
    auto* pads = dynamic_cast<COptionController*>(page.GetSubPage());
    ASSERT_NE(pads, nullptr);
    EXPECT_EQ(pads->GetPlayerPad(0), 3);
    EXPECT_EQ(page.GetSubPageRow(), 4);
    // The list ignores input under the sub-page; the sub-page closes when its player leaves.
    Press(page, host::kPadStart, 3);
    for (int f = 0; f < 6 && page.GetSubPage() != nullptr; ++f) Step(page);
    EXPECT_EQ(page.GetMode(), COptionSubPageHost::kList);
    EXPECT_EQ(page.GetCursorRow(), 4);
    EXPECT_FALSE(page.IsAccepted());

    // Rows 5, 6 and 7: keyboard (panels set from a pad's confirm), sound, message.
    const struct {
        int32_t row;
        bool keyboard, sound, message;
    } rows[] = {{5, true, false, false}, {6, false, true, false}, {7, false, false, true}};
    for (const auto& r : rows) {
        page.SetCursorRow(r.row);
        Press(page, kConfirm);
        ASSERT_NE(page.GetSubPage(), nullptr) << r.row;
        for (int f = 0; f < 4; ++f) Step(page);  // the sub-page's opening frames
        EXPECT_EQ(dynamic_cast<COptionKeyboard*>(page.GetSubPage()) != nullptr, r.keyboard);
        EXPECT_EQ(dynamic_cast<COptionSound*>(page.GetSubPage()) != nullptr, r.sound);
        EXPECT_EQ(dynamic_cast<COptionMessage*>(page.GetSubPage()) != nullptr, r.message);
        if (r.keyboard) EXPECT_EQ(static_cast<COptionKeyboard*>(page.GetSubPage())->GetPanelPlayer(0), 0);
        if (r.keyboard) Press(page, host::kPadStart);
        else Press(page, kRawB);  // cancel leaves the value pages
        for (int f = 0; f < 6 && page.GetSubPage() != nullptr; ++f) Step(page);
        EXPECT_EQ(page.GetSubPage(), nullptr) << r.row;
    }

    // Row 8 raises the episode request and keeps the page open.
    page.SetCursorRow(COptionArcade::kEpisodeRow);
    EXPECT_EQ(Press(page, kConfirm), 0);
    EXPECT_EQ(MemoryEpisodeRequestFlag(), 1);
    EXPECT_EQ(page.GetMode(), COptionSubPageHost::kList);

    // Reset: bytes 6, 7 and 9 to 3, 2 and 2; the changed rows are highlighted until then.
    GetSystemSettingData().MutableBytes()[6] = 5;
    page.LoadFromSettings();
    EXPECT_EQ(page.GetRowColour(1, page.GetRowValueIndex(1), kOptionRowWhite), kOptionRowChanged);
    page.SetCursorRow(9);
    Press(page, kConfirm);
    EXPECT_EQ(Byte(6), 3);
    EXPECT_EQ(Byte(7), 2);
    EXPECT_EQ(Byte(9), 2);

    // Start on the list accepts.
    EXPECT_EQ(Step(page, {host::kPadStart}), -1);
    EXPECT_TRUE(page.IsAccepted());
}

TEST_F(ButtonPages, SinglePageThroughTheDirectModeHost)
{
    // What the single-player menu does: open kind 14, run the scene's steps, read the flags.
    ASSERT_EQ(OpenOptionPage(14, 50), 0);
    auto run = [this](uint16_t button, int pad = 0) {
        for (uint16_t b : {button, uint16_t(0)}) {
            std::vector<uint16_t> pads(4, 0);
            pads[size_t(pad)] = b;
            for (int p = 0; p < 4; ++p) fake->controllers[p] = ControllerState{.buttons = pads[size_t(p)]};
            Frame();
            GetSoundEffectManagerState().soundFrame = ++stamp_;
            OptionCS_Update();
            OptionCS_Render();
            OptionCS_ApplySettings();
            ResetDrawList(nullptr);
        }
    };
    for (int f = 0; f < 2000 && GetOptionCSState() != 4; ++f) {
        run(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(GetOptionCSState(), 4);
    auto* page = dynamic_cast<COptionSingle*>(GetOpenOptionPage());
    ASSERT_NE(page, nullptr);
    for (int f = 0; f < 4; ++f) run(0);
    // Row 1 on pad 2: the pad button page for pad 2, whose mapping the pads follow at once.
    page->SetCursorRow(1);
    run(kConfirm, 2);
    auto* pads = dynamic_cast<COptionController*>(page->GetSubPage());
    ASSERT_NE(pads, nullptr);
    EXPECT_EQ(pads->GetPlayerPad(0), 2);
    pads->SetPlayerRow(0, 0);
    run(kRawY, 2);
    EXPECT_EQ(PadByte(2, 0), 1);
    EXPECT_EQ(GetPadConfig(2)->slots[0], 1) << "the apply step rebuilt the pad's button map";
    run(host::kPadStart, 2);
    for (int f = 0; f < 6 && page->GetSubPage() != nullptr; ++f) run(0);
    ASSERT_EQ(page->GetSubPage(), nullptr);
    EXPECT_FALSE(IsOptionPageDone());
    run(host::kPadStart);
    for (int f = 0; f < 6 && !IsOptionPageDone(); ++f) run(0);
    EXPECT_TRUE(IsOptionPageDone());
    EXPECT_TRUE(IsOptionPageAccepted());
    GetSystemSettingData().ResetPadButtons(2);
    RebuildPadConfigsFromSettings();
}

}  // namespace
