// The option page framework and the value pages with scripted pads: cursor wrap, values without
// wrap, locked rows, the fixed command rows, Start, the opening frames; each page's storage in
// the settings bytes, its defaults and highlights, a damaged byte; the text tables.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <string>

#include "code/savedata/savedata.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene/frontend/frontendtables.h"
#include "code/scene/optioncs/optioncs.h"
#include "code/scene/optioncs/optiondisplay.h"
#include "code/scene/optioncs/optionlicense.h"
#include "code/scene/optioncs/optionsavewords.h"
#include "code/scene/optioncs/optiontexts.h"
#include "code/scene/optioncs/optionvaluepages.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/scene_sub/sysmessage.h"
#include "code/sceneproc/system/debugview.h"
#include "code/sceneproc/sound/menusample.h"
#include "code/padinput/padinput.h"
#include "code/sceneproc/framework/padlayer_testfixture.h"
#include "code/sceneproc/sound/volumes.h"
#include "librariesandsdks/dxtools/sound/directsoundapp.h"
#include "librariesandsdks/dxtools/testing/soundwriter.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {

// A page of hand-made rows: "Level" (3 values), a locked "Fixed" row, then the command rows given.
class TestPage : public COptionCSComponent {
public:
    // The commands are option text rows, not captions: Build places command i at page row 2 + i,
    // after the two value rows. With the reset and back rows given, reset is row 2 and back is row
    // 3, and the tests select rows by these numbers.
    explicit TestPage(std::vector<int32_t> commandTextRows) : commands_(std::move(commandTextRows)) {}
    void ResetToDefaults() override
    {
        // The count lets a test tell that the page ran its reset. Index 1 differs from the index 0
        // a freshly built row starts with.
        ++resets;
        SetRowValueIndex(0, 1);
    }
    void StoreToSettings() override {}
    void LoadFromSettings() override {}
    void Build() override
    {
        // The row count has to be set before anything else, because the row setters ignore an
        // index beyond the current count.
        SetRowCount(2 + int32_t(commands_.size()));
        SetRowLabel(0, "Level");
        for (const char* v : {"Low", "Mid", "High"}) AddRowValue(0, v);
        SetRowLabel(1, "Fixed");
        for (const char* v : {"A", "B"}) AddRowValue(1, v);
        SetRowLocked(1, true);
        // Command captions are read from the loaded text table, so LoadOptionTexts must have run
        // before Build. The base class knows the accept row by its caption, so a literal string
        // that differed from the table would not mark it.
        for (size_t i = 0; i < commands_.size(); ++i) SetRowLabel(2 + int32_t(i), GetOptionText(commands_[i], 0));
    }
    // Only the common step runs here, so the results the tests see are those of the base class
    // alone, without any page's special input.
    int32_t Update() override { return UpdateRows(); }
    void Draw() override { DrawRows(); }
    uint32_t GetRowColour(int32_t, int32_t, uint32_t colour) override { return colour; }
    const CSceneDlgCursor& Cursor() const { return cursor_; }
    int resets = 0;

private:
    std::vector<int32_t> commands_;
};

// Fixture that gives each test small text files of its own, a system sound list with unloaded
// elements, and helpers that drive a page frame by frame through pad 0.
class OptionPages : public PadLayerTest {
protected:
    void SetUp() override
    {
        for (auto& c : fake->controllers) c = host::ControllerState{};
        Start();
        // Each line is one text row counted from 0, and its comma-separated cells are the caption
        // followed by the value names. Three command captions and nine filler lines fill rows 0 to
        // 11, so "Difficulty" is row 12 and its cell 5 is "5". Adding or removing a line shifts
        // the captions of all rows after it.
        folder_.Write(kOptionTextFile,
                      "Reset\r\nBack\r\nAccept\r\n-\r\n-\r\n-\r\n-\r\n-\r\n-\r\n-\r\n-\r\n-\r\n"
                      "Difficulty,1,2,3,4,5\r\nRounds,1,2,3\r\nVersus rounds,1,2,3\r\nTimer,1,2,3,4,5\r\n"
                      "Versus timer,1,2,3,4,5\r\nSwap,Off,On\r\nSelect time,1,2,3,4,5\r\nNotices,Off,On\r\n"
                      "Handicap,0,1,2,3,4,5,6,7,8,9,10\r\n");
        std::string help;
        // Each help line carries its own number, so a test can see which help row a page picked
        // for one of its rows.
        for (int n = 0; n < 71; ++n) help += "help " + std::to_string(n) + "\r\n";
        folder_.Write(kOptionHelpFile, help);
        LoadOptionTexts();
        LoadOptionHelpTexts();
        CSEff_ElementList* list = CSoundEffect_Manager::AddList(CSoundEffect_Manager::kSystemList);
        // The elements hold no sound data; they only need to exist so that a request can leave its
        // frame number in them, which Played reads.
        for (int n : {143, 150, 156}) list->Set(n, std::make_unique<CSoundEffect_Element>());
        // Both flags live outside the fixture and would otherwise carry a value over from an
        // earlier test.
        OptionSettingsChangedFlag() = 0;
        NetworkSettingsFlagByte() = 0;
    }
    void TearDown() override
    {
        CSoundEffect_Manager::RemoveList(CSoundEffect_Manager::kSystemList);
        ReleaseOptionTexts();
    }
    // One frame of the page with pad 0 holding the buttons; returns the page's result.
    int32_t Step(COptionCSComponent& page, uint16_t buttons = 0)
    {
        // The order matters: the buttons are set, Frame lets the pad layer read them, the sound
        // frame number advances, and only then does the page update. A sound requested by the page
        // therefore belongs to this step's stamp.
        fake->controllers[0] = host::ControllerState{.buttons = buttons};
        Frame();
        GetSoundEffectManagerState().soundFrame = ++stamp_;
        return page.Update();
    }
    // A press and its release; the result of the pressing frame.
    int32_t Press(COptionCSComponent& page, uint16_t button)
    {
        const int32_t result = Step(page, button);
        // The release frame makes the next press of the same button a new one. It is skipped when
        // the page asked to close, so after a non-zero result the button is still held in the fake
        // pad.
        if (result == 0) Step(page);
        return result;
    }
    bool Played(int n) const
    {
        const CSoundEffect_Element* e = CSoundEffect_Manager::GetElement(CSoundEffect_Manager::kSystemList, n);
        // Two stamps are accepted because Press runs two frames and the sound is requested in the
        // first. If the press is step 3005 and the release 3006, a request from 3005 still counts,
        // while one from the press before, at 3003, does not.
        return e != nullptr && e->requestFrame >= stamp_ - 1;
    }
    void OpenFully(COptionCSComponent& page)
    {
        page.Build();
        page.Open(4, 1);
        // Four frames without buttons bring the animation count up to its length of 4, so the next
        // Step is the first one whose input the page handles.
        for (int i = 0; i < 4; ++i) Step(page);
    }

    TempDataFolder folder_;
    int32_t stamp_ = 3000;
};

TEST_F(OptionPages, CursorWrapsValuesDoNotAndLockedRowsIgnoreInput)
{
    TestPage page({kOptionBackTextRow});
    OpenFully(page);
    // The page has three rows: the two value rows and the back row at index 2. Up from row 0
    // therefore has to land on 2.
    Press(page, host::kPadUp);
    EXPECT_EQ(page.GetCursorRow(), 2) << "up on row 0 selects the last row";
    EXPECT_TRUE(Played(150));
    Press(page, host::kPadDown);
    EXPECT_EQ(page.GetCursorRow(), 0) << "down on the last row selects row 0";

    // The earlier cursor sounds cannot leak into this check. Opening ends at stamp 3004, up takes
    // 3005 and 3006, down 3007 and 3008, left 3009 and 3010, and Played looks no further back than
    // 3009.
    Press(page, host::kPadLeft);
    EXPECT_EQ(page.GetRowValueIndex(0), 0);
    EXPECT_FALSE(Played(150)) << "left on value 0 changes nothing and is silent";
    EXPECT_EQ(OptionSettingsChangedFlag(), 0);
    // From index 0 the three presses give 1, 2 and again 2, as the row has three values.
    for (int i = 0; i < 3; ++i) Press(page, host::kPadRight);
    EXPECT_EQ(page.GetRowValueIndex(0), 2) << "no wrap past the last value";
    EXPECT_EQ(OptionSettingsChangedFlag(), 1);

    Press(page, host::kPadDown);
    Press(page, host::kPadRight);
    EXPECT_EQ(page.GetRowValueIndex(1), 0) << "a locked row ignores right";
}

// The selection is marked by the wide animated dialog cursor, placed on the selected row as the
// page is drawn, at the page's layer and at full strength once the page is open.
TEST_F(OptionPages, TheAnimatedCursorFollowsTheSelectedRow)
{
    TestPage page({});
    page.SetWindow(640, 360, 1280, 400);
    // Taking the textures is also what builds the cursor, so this call is needed before Draw even
    // though the textures are null.
    page.SetResources(nullptr, nullptr, nullptr);
    page.SetLayer(50);
    OpenFully(page);
    // Positions can only be set after OpenFully, whose Build creates the rows; before that the row
    // index would be ignored.
    page.SetRowPosition(0, 0, 40);
    page.SetRowPosition(1, 24, 100);
    page.Draw();
    EXPECT_EQ(page.Cursor().baseWidth, 960);
    EXPECT_EQ(page.Cursor().x, 640);
    // The cursor's height is the window centre plus the row's own y, less half the window height
    // of 400, plus a fixed 96: 360 + 40 - 200 + 96 = 296. The second row, at y 100, gives 356.
    EXPECT_EQ(page.Cursor().y, 360 + 40 - 200 + 96);
    EXPECT_EQ(page.Cursor().alpha, 255);
    EXPECT_EQ(page.Cursor().visible, 1);
    EXPECT_EQ(page.Cursor().layer, 50);
    Press(page, host::kPadDown);
    page.Draw();
    EXPECT_EQ(page.Cursor().x, 640 + 24);
    EXPECT_EQ(page.Cursor().y, 360 + 100 - 200 + 96);
}

TEST_F(OptionPages, CommandRowsAndStart)
{
    struct Case {
        const char* name;
        std::vector<int32_t> commands;
        int32_t row;          // row selected before the button
        uint16_t button;
        int32_t result;
        bool accepted;
        int resets;
    };
    // Rows 2 and 3 are the first and second command. Only an accept row, or Start on a page that
    // has one, leaves the page accepted; the back row and cancel both return -1 without it, and
    // Start on a page without an accept row does nothing.
    const Case cases[] = {
        {"reset keeps the page open", {kOptionResetTextRow, kOptionBackTextRow}, 2, host::kPadA, 0, false, 1},
        {"back leaves without accepting", {kOptionResetTextRow, kOptionBackTextRow}, 3, host::kPadA, -1, false, 0},
        {"accept leaves accepted", {kOptionAcceptTextRow, kOptionBackTextRow}, 2, host::kPadA, -1, true, 0},
        {"cancel leaves from any row", {kOptionBackTextRow}, 0, host::kPadB, -1, false, 0},
        {"Start with an accept row", {kOptionAcceptTextRow}, 0, host::kPadStart, -1, true, 0},
        {"Start without an accept row", {kOptionBackTextRow}, 0, host::kPadStart, 0, false, 0},
        {"confirm on a value row", {kOptionBackTextRow}, 0, host::kPadA, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new page for every case starts with the accepted flag and the reset count at zero, so
        // no case depends on the one before.
        TestPage page(c.commands);
        OpenFully(page);
        page.SetCursorRow(c.row);
        EXPECT_EQ(Press(page, c.button), c.result);
        EXPECT_EQ(page.IsAccepted(), c.accepted);
        EXPECT_EQ(page.resets, c.resets);
    }
}

TEST_F(OptionPages, InputDuringTheOpeningFramesIsIgnored)
{
    TestPage page({kOptionBackTextRow});
    page.Build();
    page.Open(4, 1);
    // Cancel is pressed in frames 0 and 2 and released in 1 and 3. Each press is thus a fresh one
    // that would close the page if it were handled, and the button is up again before the fifth
    // frame presses it.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Step(page, i % 2 == 0 ? host::kPadB : 0), 0) << "opening frame " << i;
    EXPECT_FLOAT_EQ(page.GetScale(), 1.0f);
    EXPECT_EQ(Step(page, host::kPadB), -1) << "the first frame with the count at the length handles input";
    page.StartClose();
    // Closing takes as many frames as opening. IsClosed is checked before each step, at counts 0
    // to 3, and turns true only once the count has reached 4.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(page.IsClosed());
        Step(page, host::kPadB);
    }
    EXPECT_TRUE(page.IsClosed());
}

TEST_F(OptionPages, GamePageStoresLoadsResetsAndHighlights)
{
    CSystemSettingData& settings = GetSystemSettingData();
    auto bytes = settings.MutableBytes();
    // This byte counts from 1, so a stored 1 is index 0 and a stored 3 is index 2. Bytes 9 and 10
    // hold the index itself, for rows 3 and 4.
    bytes[6] = 1;   // index 0
    bytes[9] = 4;
    bytes[10] = 200;  // a damaged save: beyond the five values
    bytes[12] = 7;
    COptionGame page;
    OpenFully(page);
    EXPECT_EQ(page.GetRowValueIndex(0), 0);
    EXPECT_EQ(page.GetRowValueIndex(3), 4);
    EXPECT_EQ(page.GetRowValueIndex(4), 4) << "clamped to the last value";
    EXPECT_EQ(page.GetRowColour(0, 0, kOptionRowWhite), kOptionRowChanged);
    EXPECT_EQ(page.GetRowColour(1, 1, kOptionRowWhite), kOptionRowWhite) << "the default is not highlighted";
    EXPECT_STREQ(page.Row(9)->help, "help 31");

    // Store every frame: row 0 at index 0 is byte 6 = 1, and the battle rules get 0.
    Step(page);
    EXPECT_EQ(bytes[6], 1);
    EXPECT_EQ(bytes[10], 4) << "the clamped value is written back";
    OptionCS_ApplySettings();
    EXPECT_EQ(GetSaveDataSet().gameSetting.record.difficulty, 0u);

    page.SetCursorRow(8);
    // The flag is raised first so that the zero checked below can only come from the reset.
    NetworkSettingsFlagByte() = 1;
    EXPECT_EQ(Press(page, host::kPadA), 0);
    // Defaults for bytes 6 to 13. Byte 6 is 3 because it stores index 2 plus one. The 7 at byte 12
    // is no default but the value set at the start of the test, which this page's reset must leave
    // alone.
    const uint8_t expected[] = {3, 2, 2, 2, 2, 0, 7, 2};
    for (int b = 6; b <= 13; ++b) EXPECT_EQ(bytes[size_t(b)], expected[b - 6]) << "byte " << b;
    EXPECT_EQ(NetworkSettingsFlagByte(), 0);

    // Cancel keeps the changed values.
    page.SetCursorRow(0);
    // Right moves row 0 from the default index 2 to 3, which is stored as 4. That value has to
    // survive the cancel that follows.
    Press(page, host::kPadRight);
    EXPECT_EQ(Press(page, host::kPadB), -1);
    EXPECT_EQ(bytes[6], 4);
}

TEST_F(OptionPages, VersusPagesShowTheirOptionsAndTheAcceptRow)
{
    auto bytes = GetSystemSettingData().MutableBytes();
    bytes[6] = 3;
    bytes[12] = 5;
    COptionVersusCpu cpu;
    OpenFully(cpu);
    EXPECT_TRUE(cpu.HasAcceptRow());
    EXPECT_STREQ(cpu.Row(0)->label, "Accept");
    // The accept row takes row 0 on the versus pages, so the option stored in byte 6 sits on row 1
    // here, not on row 0 as on the game page.
    EXPECT_EQ(cpu.GetRowValueIndex(1), 2) << "byte 6 of 3 is option A's third value";
    EXPECT_EQ(cpu.Row(5)->ValueCount(), 11);
    EXPECT_EQ(cpu.GetRowValueIndex(5), 5);

    COptionVersusPlayer player;
    OpenFully(player);
    EXPECT_STREQ(player.Row(1)->label, "Versus rounds") << "no option A on the player page";
    // The byte is changed after the page has opened, so it would be overwritten if the page stored
    // or reset it in the frames that follow. Byte 12, set to 5 above, shows that the reset did
    // run, as it becomes 0.
    bytes[6] = 5;
    player.SetCursorRow(5);
    Press(player, host::kPadA);  // reset
    EXPECT_EQ(bytes[6], 5) << "the player page leaves byte 6 alone";
    EXPECT_EQ(bytes[12], 0);
    EXPECT_EQ(Press(player, host::kPadStart), -1);
    EXPECT_TRUE(player.IsAccepted());

    COptionWatch watch;
    OpenFully(watch);
    EXPECT_EQ(watch.GetRowCount(), 7);
    EXPECT_EQ(watch.GetRowColour(1, 4, kOptionRowWhite), kOptionRowChanged);
}

TEST_F(OptionPages, MessageAndReplayPagesResetTheirWords)
{
    // Both words start at the opposite of their defaults, one as 0 and one as 1, so the reset has
    // to change each of them.
    TalkMessageOptionWord(0) = 0;
    TalkMessageOptionWord(1) = 1;
    COptionMessage message;
    OpenFully(message);
    message.SetCursorRow(2);
    Press(message, host::kPadA);
    EXPECT_EQ(TalkMessageOptionWord(0), 1);
    EXPECT_EQ(TalkMessageOptionWord(1), 0);

    GetSystemSaveData().SetReplayOption(3, 1);
    COptionReplay replay;
    OpenFully(replay);
    EXPECT_EQ(replay.GetRowValueIndex(3), 1);
    replay.SetCursorRow(5);
    Press(replay, host::kPadA);
    EXPECT_EQ(GetSystemSaveData().GetReplayOption(3), 0);
}

TEST_F(OptionPages, TextTablesCutLongTextsAndStopAtAnEmptyHelpLine)
{
    // A caption of 70 bytes ending in three-byte characters is cut before a character's middle.
    std::string caption(61, 'a');
    // The text is 61 + 9 = 70 bytes and the field holds 63 plus the terminator. The first
    // three-byte character would take bytes 61 to 63 and leave no room for the terminator, so the
    // cut falls at 61.
    caption += "\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82";
    char field[64];
    CopyOptionText(field, sizeof field, caption.c_str());
    EXPECT_EQ(std::strlen(field), 61u) << "the character at bytes 61-63 would not fit whole";
    CopyOptionText(field, sizeof field, nullptr);
    EXPECT_STREQ(field, "");

    std::string help;
    // These lines fill help rows 0 to 9. The empty line at 10 ends the table, so the text at 11 is
    // not reachable either.
    for (int n = 0; n < 10; ++n) help += "h\r\n";
    help += "\r\nafter\r\n";
    folder_.Write(kOptionHelpFile, help);
    LoadOptionHelpTexts();
    EXPECT_STREQ(GetOptionHelpText(9), "h");
    EXPECT_EQ(GetOptionHelpText(10), nullptr);
    EXPECT_EQ(GetOptionHelpText(11), nullptr);
    EXPECT_EQ(GetOptionText(12, 6), nullptr) << "beyond the row's cells";
    EXPECT_STREQ(GetOptionText(12, 5), "5");

    // With an empty file the captions have no text, yet the value rows keep their number of
    // values, so the stored settings can still be mapped to them.
    folder_.Write(kOptionTextFile, "");
    LoadOptionTexts();
    COptionGame page;
    page.Build();
    EXPECT_STREQ(page.Row(0)->label, "") << "a missing table leaves empty captions";
    EXPECT_EQ(page.Row(0)->ValueCount(), 5);
}

TEST_F(OptionPages, FactoryKinds)
{
    for (int kind = -1; kind <= 16; ++kind) {
        // Kinds run from 0 to 15 with a gap at 9; the loop also tries one number on either side of
        // the range.
        const bool expected = kind >= 0 && kind <= 15 && kind != 9;
        EXPECT_EQ(CreateOptionPage(kind) != nullptr, expected) << "kind " << kind;
    }
}

TEST_F(OptionPages, DirectModeCancelClosesWithoutAccepting)
{
    OpenOptionPage(11, 50);
    EXPECT_EQ(GetOpenOptionPageKind(), 11);
    // Frames while the loader thread runs.
    for (int i = 0; i < 5000 && GetOptionCSState() != 4; ++i) {
        Frame();
        OptionCS_Update();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_EQ(GetOptionCSState(), 4);
    fake->controllers[0] = host::ControllerState{};
    // Frames with no button held let the opening animation finish, as a cancel pressed during it
    // would be ignored.
    for (int i = 0; i < 5; ++i) {
        Frame();
        OptionCS_Update();
    }
    fake->controllers[0] = host::ControllerState{.buttons = host::kPadB};
    Frame();
    OptionCS_Update();
    fake->controllers[0] = host::ControllerState{};
    for (int i = 0; i < 6 && !IsOptionPageDone(); ++i) {
        Frame();
        OptionCS_Update();
    }
    EXPECT_TRUE(IsOptionPageDone());
    EXPECT_FALSE(IsOptionPageAccepted());
    EXPECT_EQ(GetOptionCSState(), 7);
    OptionCS_Finalize();
    EXPECT_EQ(GetOpenOptionPageKind(), -1);
}

// The hook's lambda captures nothing, so it records its calls in these globals. The test clears
// the count before it opens the page.
int g_languageWrites = 0;
int32_t g_writtenLanguage = -1;

TEST_F(OptionPages, SystemPageStoresItsRowsAndWritesTheLanguageOnlyOnAChange)
{
    SetOptionLanguageChangedHook([](int32_t language) {
        ++g_languageWrites;
        g_writtenLanguage = language;
    });
    g_languageWrites = 0;
    CSystemSettingData& settings = GetSystemSettingData();
    auto bytes = settings.MutableBytes();
    bytes[1] = 0;
    bytes[127] = 9;  // a key-guide mode past the three values loads as 0
    bytes[135] = 1;
    settings.SetLanguage(0);
    COptionSystem page;
    OpenFully(page);
    EXPECT_EQ(page.GetRowValueIndex(0), 0);
    EXPECT_EQ(page.GetRowValueIndex(1), 0);
    EXPECT_EQ(page.GetRowValueIndex(3), 1);
    EXPECT_EQ(page.GetRowColour(0, 0, kOptionRowWhite), kOptionRowChanged) << "row 0's default is index 1";
    EXPECT_EQ(g_languageWrites, 0) << "storing an unchanged language writes nothing";

    // Row 8 holds the language. The page stores its rows again in later frames, so the five extra
    // steps check that the hook is called on a change of value and not on each store.
    page.SetCursorRow(8);
    Press(page, host::kPadRight);
    EXPECT_EQ(settings.GetLanguage(), 1);
    for (int i = 0; i < 5; ++i) Step(page);
    EXPECT_EQ(g_languageWrites, 1) << "one write for one change, however many frames follow";
    EXPECT_EQ(g_writtenLanguage, 1);

    page.SetCursorRow(5);
    Press(page, host::kPadRight);
    EXPECT_EQ(bytes[2], 1);
    page.SetCursorRow(9);
    Press(page, host::kPadA);  // reset
    EXPECT_EQ(bytes[1], 1);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[127], 0);
    // The default language is asked from the storefront, not fixed, so the expected value is
    // computed the same way.
    EXPECT_EQ(settings.GetLanguage(), uint32_t(LanguageIndexFromStorefront()));
    // The hook is registered outside the fixture and would stay in place for later tests.
    SetOptionLanguageChangedHook(nullptr);
}

TEST_F(OptionPages, SystemPageRowsWaitWhileASystemMessageShows)
{
    COptionSystem page;
    OpenFully(page);
    page.SetCursorRow(5);
    const int32_t before = page.GetRowValueIndex(5);
    GetSystemMessageQueue().busy = 1;
    EXPECT_EQ(Press(page, host::kPadRight), 0);
    EXPECT_EQ(page.GetRowValueIndex(5), before) << "the message holds the rows";
    EXPECT_EQ(Press(page, host::kPadB), 0) << "and the page cannot be left";
    // Both the queue and the dialog are put back to their initial state, so the same press that
    // was held back before now changes the row.
    GetSystemMessageQueue() = SystemMessageQueue{};
    GetSystemMessageDialog().Reset();
    Press(page, host::kPadRight);
    EXPECT_NE(page.GetRowValueIndex(5), before);
}

TEST_F(OptionPages, LicencePagesThroughItsLines)
{
    const auto WriteLines = [this](int count) {
        std::string text;
        for (int n = 0; n < count; ++n) text += "line " + std::to_string(n) + "\r\n";
        // No CR LF after the last line: a final CR LF would count as one more (empty) row.
        text.resize(text.size() - 2);
        folder_.Write(kLicenseTextFile, text);
        LoadLicenseText();
    };
    WriteLines(100);
    ASSERT_EQ(GetLicenseLineCount(), 100);
    COptionLicense page;
    OpenFully(page);
    // Right moves by 29 lines: 0, 29, 58, and then 87, which is cut to 71. That is the last top
    // line allowed, as 100 - 29 = 71 leaves the final 29 lines in view.
    for (int expected : {29, 58, 71}) {
        Press(page, host::kPadRight);
        EXPECT_EQ(page.GetTopLine(), expected);
    }
    EXPECT_EQ(Press(page, host::kPadDown), 0);
    EXPECT_EQ(page.GetTopLine(), 71);
    EXPECT_FALSE(Played(150)) << "no move, no sound";
    // Up moves one line per press, so 61 presses lead from 71 to 10. Left would then go to -19 and
    // stops at 0.
    for (int i = 0; i < 61; ++i) Press(page, host::kPadUp);
    EXPECT_EQ(page.GetTopLine(), 10);
    Press(page, host::kPadLeft);
    EXPECT_EQ(page.GetTopLine(), 0);
    EXPECT_EQ(Press(page, host::kPadStart), 0) << "Start does nothing";
    EXPECT_EQ(Press(page, host::kPadA), -1);
    EXPECT_TRUE(Played(143)) << "confirm leaves with the cancel sound";

    WriteLines(20);
    // With 20 lines the last top line would be 20 - 29 = -9, so the limit has to be held at 0 and
    // neither key may move the text.
    COptionLicense shortText;
    OpenFully(shortText);
    Press(shortText, host::kPadRight);
    Press(shortText, host::kPadDown);
    EXPECT_EQ(shortText.GetTopLine(), 0);

    FreeLicenseText();
    EXPECT_EQ(GetLicenseLineCount(), 0);
}

TEST_F(OptionPages, SoundPageVolumesReachTheSoundSystemAtOnce)
{
    auto bytes = GetSystemSettingData().MutableBytes();
    bytes[14] = 100;
    bytes[16] = 150;  // damaged: beyond 100%
    COptionSound page(1);
    OpenFully(page);
    EXPECT_EQ(page.GetRowValueIndex(0), 100);
    EXPECT_EQ(page.GetRowValueIndex(2), 100);
    // The row has one value per percent from 0 up, so the value index and the stored byte are both
    // the percentage.
    EXPECT_STREQ(page.Row(0)->valueTexts[100], "100%");
    EXPECT_EQ(page.GetRowColour(1, 25, kOptionRowWhite), kOptionRowWhite);
    EXPECT_EQ(page.GetRowColour(0, 100, kOptionRowWhite), kOptionRowChanged);
    page.SetCursorRow(1);
    Press(page, host::kPadRight);
    // Byte 15 is not set by this test, so it starts at its default of 25 and one step right makes
    // it 26. Once applied, the category volume is a hundred times that, 2600.
    EXPECT_EQ(bytes[15], 26);
    OptionCS_ApplySettings();
    EXPECT_EQ(CSoundEffect_Manager::GetCategoryVolume(0), 2600);
    EXPECT_EQ(GetSaveDataSet().soundSetting.record.channelVolumes[0], 26u);
    page.SetCursorRow(3);
    Press(page, host::kPadA);
    EXPECT_EQ(bytes[14], 25);
    EXPECT_EQ(bytes[16], 25);
}

// The sound page's samples on an offline device: the effect repeats on its row, the voice line plays
// on its row (from the default voice folder when the navigator has none) and follows the volume
// while it plays; the pads repeat faster exactly as long as the page exists.
TEST_F(OptionPages, SoundPageSamplesAndKeyRepeat)
{
    CDSoundDevice device;
    ASSERT_EQ(device.InitOffline(), 1);
    // The manager's state outlives this test while the device is a local object, so the former
    // pointer is kept and put back at the end.
    CDSoundDevice* const previousDevice = GetSoundEffectManagerState().device;
    GetSoundEffectManagerState().device = &device;
    // 44100 samples at 44100 Hz last one second, long enough for a sample to be still playing when
    // the next few steps check it.
    const std::vector<uint8_t> oneSecond =
        soundfile::WriteWav(1, 44100, 16, soundfile::FloatToPcm(std::vector<float>(44100, 0.25f), 16));
    folder_.WriteBytes("se/mainmenu_se/chr100/sys_010_s_0600.wav", oneSecond);
    auto effect = std::make_unique<CSoundEffect_Element>();
    ASSERT_EQ(effect->LoadFromMemory(oneSecond), 1);
    // The list takes ownership in the next statement; this plain pointer stays valid until the
    // list is removed near the end of the test.
    CSoundEffect_Element* const effectSample = effect.get();
    CSoundEffect_Manager::GetList(CSoundEffect_Manager::kSystemList)->Set(6, std::move(effect));
    GetSystemSettingData().MutableBytes()[16] = 40;
    {
        // The inner block limits the page's life, since its destruction is what empties the sample
        // slot and restores the key repeat checked after the block.
        COptionSound page(1);
        EXPECT_EQ(GetMainPadInput().Block(2).repeatDelay[1], 60);
        EXPECT_EQ(GetMainPadInput().Block(2).repeatInterval[0], 1);
        OpenFully(page);
        ASSERT_TRUE(HasMenuSample());
        EXPECT_TRUE(GetMenuSampleElement()->IsLoaded()) << "the default voice folder's line";

        page.SetCursorRow(1);
        Step(page);
        // The page only requests the effect; the sound step starts it. The stop on the next row is
        // checked without such a step, which shows that it happens at once.
        StepSoundFrame();
        EXPECT_TRUE(effectSample->IsPlaying());
        EXPECT_FALSE(IsMenuSamplePlaying());

        page.SetCursorRow(2);
        Step(page);
        EXPECT_FALSE(effectSample->IsPlaying()) << "leaving the effect row stops the effect at once";
        EXPECT_TRUE(IsMenuSamplePlaying());
        EXPECT_TRUE(WasMenuSamplePlayed());
        OptionCS_ApplySettings();
        Press(page, host::kPadRight);
        // Applying moves the new byte, 41, into the category volume, and the following Step hands
        // that volume to the line already playing. Without both calls the line would keep its old
        // volume.
        OptionCS_ApplySettings();
        Step(page);
        EXPECT_EQ(GetSystemSettingData().MutableBytes()[16], 41);
        EXPECT_EQ(GetMenuSampleElement()->GetCurrentVolume(), CSoundEffect_Manager::GetCategoryVolume(1))
            << "the playing line takes the new volume";

        page.SetCursorRow(0);
        Step(page);
        EXPECT_FALSE(IsMenuSamplePlaying());
    }
    EXPECT_FALSE(HasMenuSample()) << "the page empties the slot";
    for (int pad = 0; pad < 4; ++pad)
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_EQ(GetMainPadInput().Block(pad).repeatDelay[channel], 20);
            EXPECT_EQ(GetMainPadInput().Block(pad).repeatInterval[channel], 4);
        }
    // Removing the list destroys the effect while the local device still exists. An empty list is
    // added back for TearDown to remove.
    CSoundEffect_Manager::RemoveList(CSoundEffect_Manager::kSystemList);
    CSoundEffect_Manager::AddList(CSoundEffect_Manager::kSystemList);
    GetSoundEffectManagerState().device = previousDevice;
}

// Applying the settings also turns the view adjustment off and hands the second keyboard player
// flag to the pads; a damaged flag changes nothing.
TEST_F(OptionPages, ApplyingSettingsResetsTheViewAdjustmentAndSetsTheKeyboardSide)
{
    CSystemSettingData& settings = GetSystemSettingData();
    // The flag is put back and applied again at the end, so that later tests find the keyboard
    // side as it was.
    const uint32_t saved = settings.GetSecondKeyboardPlayer();
    ViewAdjustMode() = 4;
    settings.SetSecondKeyboardPlayer(1);
    OptionCS_ApplySettings();
    EXPECT_EQ(ViewAdjustMode(), 0);
    EXPECT_TRUE(IsPadKeyboardBacked(1));
    settings.SetSecondKeyboardPlayer(0);
    OptionCS_ApplySettings();
    EXPECT_FALSE(IsPadKeyboardBacked(1));
    // The 7 follows a 0, so the side being kept is false. Treating each non-zero value as true
    // would fail here.
    settings.SetSecondKeyboardPlayer(7);
    OptionCS_ApplySettings();
    EXPECT_FALSE(IsPadKeyboardBacked(1)) << "an unknown value keeps the side";
    settings.SetSecondKeyboardPlayer(saved);
    OptionCS_ApplySettings();
}

// Stands in for the real display state: the read hook returns it and the apply hook overwrites it
// and counts the call.
OptionDisplayValues g_display;
int g_displayApplies = 0;

TEST_F(OptionPages, DisplayPageAppliesOnlyOnConfirm)
{
    // Full screen, vertical sync and brightness start as 1, 0 and 7, away from their defaults of
    // 0, 1 and 4, so the reset further down has to change each of them.
    g_display = {5, 1, 0, 2, 7, 3, 0};
    g_displayApplies = 0;
    SetOptionDisplayHooks({[] { return g_display; },
                           [](const OptionDisplayValues& v) {
                               ++g_displayApplies;
                               g_display = v;
                           }});
    COptionDisplay page;
    OpenFully(page);
    EXPECT_EQ(page.GetRowValueIndex(0), 5);
    EXPECT_EQ(page.GetRowValueIndex(4), 7);
    EXPECT_EQ(page.GetRowColour(2, 0, kOptionRowWhite), kOptionRowChanged) << "vertical sync defaults to on";
    EXPECT_EQ(page.GetRowColour(8, 0, kOptionRowWhite), kOptionRowWhite);

    // Browsing changes nothing outside the page.
    page.SetCursorRow(0);
    Press(page, host::kPadLeft);
    EXPECT_EQ(page.GetRowValueIndex(0), 4);
    EXPECT_EQ(g_displayApplies, 0);
    EXPECT_EQ(g_display.resolutionType, 5);

    // Confirm on a value row hands every value over.
    Press(page, host::kPadA);
    EXPECT_EQ(g_displayApplies, 1);
    EXPECT_EQ(g_display.resolutionType, 4);
    EXPECT_EQ(g_display.fullScreen, 1);
    EXPECT_EQ(g_display.brightness, 7);

    // Reset restores the defaults and applies them at once.
    page.SetCursorRow(7);
    Press(page, host::kPadA);
    EXPECT_EQ(g_displayApplies, 2);
    // The resolution default is taken from a default-constructed record and not written as a
    // number here, while the other defaults are spelled out.
    const OptionDisplayValues defaults;
    EXPECT_EQ(g_display.resolutionType, defaults.resolutionType);
    EXPECT_EQ(g_display.fullScreen, 0);
    EXPECT_EQ(g_display.vsync, 1);
    EXPECT_EQ(g_display.antialias, 0);
    EXPECT_EQ(g_display.brightness, 4);
    EXPECT_EQ(g_display.aspectRatio, 0);
    EXPECT_EQ(g_display.characterQualityUp, 1);

    // Back closes without applying.
    page.SetCursorRow(8);
    EXPECT_EQ(Press(page, host::kPadA), -1);
    EXPECT_EQ(g_displayApplies, 2);
    // Empty hooks replace the test's lambdas, so no later page reads or writes g_display.
    SetOptionDisplayHooks({});
}

}  // namespace
