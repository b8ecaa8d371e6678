// The win demo on the sample data: which quote, voice and script each kind loads, the fallbacks,
// the seen-quote marks, the quote texture's line pictures, the reveal driven by the demo script
// and the end of the demo by a press or by the results counter.
#include "code/scene/windemo/windemo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/playerresult/charrecords.h"
#include "code/playerresult/playerresult.h"
#include "code/scene/charaselect/playerplate.h"
#include "code/replay/replaycontrol.h"
#include "code/savedata/replaysavekeep.h"
#include "code/scene/endmenu/replaysaveanswers_testing.h"
#include "code/scene/endmenu/vsendmenu.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene_sub/savemessagedlg.h"
#include "code/sceneproc/framework/padlayer_testfixture.h"
#include "code/sqfunccpp/battlescript.h"
#include "code/sqfunccpp/scenestatus.h"
#include "code/talk/talkconfig.h"
#include "librariesandsdks/dxtools/sound/directsoundapp.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "librariesandsdks/gamelibrary/fontmanage.h"
#include "tools/fntwriter.h"
#include "tools/sample_battledata.h"
#include "tools/sample_battlescript.h"
#include "tools/sample_stage.h"
#include "tools/sample_windemo.h"
#include "tools/sampledata.h"

namespace {

// Kinds 0, 3 and 4 add the index to their base number, so kind 3 with index 4 gives 1500 + 4 =
// 1504. Kinds 1 and 2 ignore it: index 2 under kind 1 still gives 1100. Kind 9 stands for an
// unlisted kind and gives 1000 whatever the index.
TEST(WinDemoVoice, VoiceNumbersPerKind)
{
    struct Case {
        int32_t kind, index;
        const char* path;
    } cases[] = {
        {0, 2, "se/winner_message/ava/ava_00_1002"}, {1, 2, "se/winner_message/ava/ava_00_1100"},
        {2, 0, "se/winner_message/ava/ava_00_1200"}, {3, 4, "se/winner_message/ava/ava_00_1504"},
        {4, 1, "se/winner_message/ava/ava_00_1601"}, {9, 5, "se/winner_message/ava/ava_00_1000"},
        {0, -1, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(WinQuoteVoicePath(c.kind, c.index, "ava"), c.path) << c.kind;
}

TEST(WinDemoVoice, SeenMarksOnlyForTheCharactersOfTheTable)
{
    // This is the shared save data, and the marks set here are not taken back, so later checks in
    // the same process can still find them.
    CSystemSaveData& save = GetSystemSaveData();
    MarkWinQuoteSeen(2, 5);
    EXPECT_TRUE(IsWinQuoteSeenBit(2, 5));
    EXPECT_EQ(save.GetWinDemoFlag(2, 5), 1);
    // Quote 70 fits the byte table but not the 64-quote bit field, so the two stores are expected
    // to disagree here.
    MarkWinQuoteSeen(3, 70);
    EXPECT_FALSE(IsWinQuoteSeenBit(3, 70)) << "the bit field holds quotes below 64 only";
    EXPECT_EQ(save.GetWinDemoFlag(3, 70), 1);
    MarkWinQuoteSeen(28, 1);
    EXPECT_FALSE(IsWinQuoteSeenBit(28, 1)) << "no row past character 27";
    // Winner 27 is a valid row whose quote 9 was not marked here, so this false means an unset
    // bit, unlike the one for winner 28.
    EXPECT_FALSE(IsWinQuoteSeenBit(27, 9));
}

// One context is changed step by step, so each check depends on the values left by the one before.
// The pair 121 and 120 fixes the limit: the counter ends the demo above 120, not at it.
TEST(WinDemoEnd, EndChecksInOrder)
{
    WIN_DEMO_END_CONTEXT c;
    c.resultCounter = 121;
    EXPECT_EQ(WinDemoEndTest(0, 0, 1, c), 1) << "the results counter ends the demo by itself";
    c.resultCounter = 120;
    EXPECT_EQ(WinDemoEndTest(0, 0, 1, c), 0);
    // The counter is still 120, which did not end the demo a moment ago, so the end seen now comes
    // from the demo kind alone.
    c.winDemoKind = 3;
    EXPECT_EQ(WinDemoEndTest(0, 0, 1, c), 1) << "still pictures end at once";
    // Back to kind 0, so that the next end can come from the counter and not from the
    // still-picture rule.
    c.winDemoKind = 0;
    c.resultCounter = 200;
    EXPECT_EQ(WinDemoEndTest(1, 0, 1, c), 1) << "an allowed skip without a press keeps the counter's end";
}

// A font of 20-pixel grid cells written to the folder and loaded into slot 0, with the glyph
// draw list ready.
void LoadGridFont(const TempDataFolder& folder)
{
    // The font is written through the folder but loaded by a relative name, so the caller's folder
    // must be the one that relative paths resolve to. Callers create their RecordingGraphics
    // first, and release the glyph draw list and the font slots when they are done.
    folder.WriteBytes("grid.fnt", WriteFnt(MakeGridFntDesc(20, {}, "page.png")));
    LoadBMFontSlot("grid.fnt", 0, 0, 0);
    InitGlyphDrawList();
}

// Sample data, the character table and the battle VM.
class WinDemoData : public PadLayerTest {
protected:
    // The order matters: the files must be on disk before the character table and the battle
    // script are loaded, and the sample's number can be looked up only in the loaded table. A
    // failed ASSERT here makes gtest skip the test body, but TearDown still runs.
    void SetUp() override
    {
        CSampleDataBuilder data(folder.path().string());
        AddBattleDataSampleData(data);
        AddBattleScriptSampleData(data);
        AddWinDemoSampleData(data);
        std::string problem;
        ASSERT_TRUE(data.Finish(&problem)) << problem;
        ASSERT_TRUE(LoadBtlCharaTable());
        ASSERT_TRUE(LoadBattleScript());
        sample = FindCharaByShortName("sample");
        ASSERT_GE(sample, 0);
        CSceneWinDemo_St& s = GetSceneWinDemoStatus();
        // The status record is shared between tests, so it is replaced whole before the winner is
        // set; a lot seed or spectator type left by an earlier test would change which quote or
        // script loads. Winner and loser are the same character.
        s = CSceneWinDemo_St{};
        s.Winner = "sample";
        s.WinnerNum = sample;
        s.LoserNum = sample;
        s.Player = 0;
        s.Stage = -1;
        // Pad 0 gets a neutral state before the pad layer starts, so a button set later by a test
        // counts as a new press.
        fake->controllers[0] = host::ControllerState{};
        PadLayerTest::Start();
    }
    void TearDown() override
    {
        // The demo is finalised first, while the script host and the character table it was loaded
        // with still exist.
        GetSceneWinDemo().Finalize(0);
        GetBattleScriptHost().Destroy();
        GetBtlCharaTable().Release();
    }
    // Loads on the test's own thread, without CWinDemoResourceThread, so the results can be read
    // at once. The demo is one shared object: a reference from an earlier Load shows the newest
    // load, which is why later calls can drop the return value.
    CScene_WinDemo& Load(int32_t voiceKind, int32_t withScript = 1)
    {
        CScene_WinDemo& demo = GetSceneWinDemo();
        demo.Finalize(0);
        // The scene clears the quote flags when it starts; a demo loaded here starts the same way.
        demo.ClearMessageFlags();
        // The request must be set before the load takes it. The kind really used ends up in
        // demo.voiceKind, which differs from the request when a fallback is taken.
        demo.requestedVoiceKind = voiceKind;
        loaded = demo.LoadWinDemo(withScript);
        return demo;
    }
    TempDataFolder folder;
    int32_t sample = -1;
    int loaded = 0;
};

TEST_F(WinDemoData, EachKindLoadsItsQuoteVoiceAndScript)
{
    CScene_WinDemo& demo = Load(0);
    EXPECT_EQ(loaded, 1);
    ASSERT_TRUE(demo.messageIndex == 0 || demo.messageIndex == 2) << "quote 1 weighs 0";
    EXPECT_FALSE(demo.message.lines.empty());
    EXPECT_TRUE(demo.script.IsLoaded());
    EXPECT_EQ(demo.voice.state.load(), CAsyncSoundLoader::kReady) << "the voice of the quote is read";
    EXPECT_EQ(GetSystemSaveData().GetWinDemoFlag(sample, uint32_t(demo.messageIndex)), 1);
    // The lot may draw quote 0 or quote 2, and these two numbers are checked for quote 0 alone, so
    // the test holds for either draw.
    if (demo.messageIndex == 0) {
        EXPECT_EQ(GetSceneWinDemoStatus().WinnerNumType, 1);
        EXPECT_EQ(GetSceneWinDemoStatus().WinnerNumTypeSub1, 2);
    }
    // The demo script sees the record; the short names are sub type 0 and switch frame 0.
    const std::string text = "local s = tSceneWinDemo.GetStatus(); s.WinnerNumTypeSub = 6; "
                             "assert(s.WinnerNumTypeSub0 == 6); s.WinnerSwitchFrame0 = 9; assert(s.WinnerSwitchFrame == 9);";
    // The buffer is run, not just compiled: its asserts check the names in both directions,
    // writing one and reading the other, and the 6 it writes must show up in the C++ record on the
    // next check.
    EXPECT_EQ(GetBattleScriptVM()->LoadBuffer(text.data(), int32_t(text.size()), "alias"), 1);
    EXPECT_EQ(GetSceneWinDemoStatus().WinnerNumTypeSub0, 6);

    Load(1);
    ASSERT_EQ(demo.message.lines.size(), 1u);
    EXPECT_EQ(demo.message.lines[0], "Three in a row. Who is next? ");
    EXPECT_EQ(demo.voiceKind, 1);

    // A fixed seed replaces the free lot, so the stage-clear quote can be compared word for word.
    GetSceneWinDemoStatus().LotSeed = 0;
    Load(3);
    ASSERT_EQ(demo.message.lines.size(), 1u);
    EXPECT_EQ(demo.message.lines[0], "One more stage cleared.");

    // No story quote: the normal kind is read instead, from a fresh lot.
    GetSceneWinDemoStatus().LotSeed = -1;
    Load(4);
    EXPECT_EQ(demo.voiceKind, 0);
    EXPECT_FALSE(demo.message.lines.empty());
}

TEST_F(WinDemoData, TheTalkConfigurationPlacesTheQuote)
{
    CScene_WinDemo& demo = Load(0);
    EXPECT_EQ(WinDemoLayout().x, 0) << "no configuration: all 0";
    EXPECT_EQ(demo.quote.LineCgTexture(), nullptr);
    ASSERT_TRUE(LoadTalkMessageConfig("BattleRes/talk/script/ArcadeTalkMessageConfig.ini"));
    // The recorder exists before the second load, the one expected to create the line picture's
    // texture.
    RecordingGraphics graphics;
    Load(0);
    EXPECT_EQ(demo.message.x, 180);
    EXPECT_EQ(demo.message.fontHeight, 28);
    EXPECT_EQ(WinDemoLayout().alignType, 1);
    EXPECT_EQ(demo.quote.PictureFont().cellHeight, 32);
    EXPECT_NE(demo.quote.LineCgTexture(), nullptr);
    // Finalised here and not left to TearDown, because the recorder is a local and would be gone
    // by then while the demo still held its texture.
    demo.Finalize(0);
    UnloadTalkMessageConfigs();
    // The layout is shared state, so it is put back to zeros by hand; the first check of this test
    // counts on finding it that way.
    WinDemoLayout() = WIN_DEMO_LAYOUT{};
}

TEST_F(WinDemoData, AFileWithoutTheTextHeaderIsReadAsAScript)
{
    // The second entry gives some of the chara keys and leaves others out, so one read covers both
    // given and missing values.
    folder.Write("BattleRes/win_mes/script/other/winmes.txt",
                 "WinMessage <- { fontname = \"Serif\", fontheight = 99, color0 = 0x11223344,\n"
                 "  message = [ { text = \"first\" },\n"
                 "              { text = \"one\\ntwo\\nthree\", chara_type = 4, chara_type_sub = 5,\n"
                 "                chara_switchframe = 6, chara_type_sub1 = 7, chara_switchframe1 = 8 } ] };\n");
    CScene_WinDemo& demo = GetSceneWinDemo();
    demo.result.fill(-9);
    WinMessageResult result;
    // The -9 fill shows which entries the read writes. None survives in the expected result: 4, 5,
    // 7, 6 and 8 come from the script's keys, and keys the entry leaves out come back as 0.
    result.fill(-9);
    EXPECT_EQ(ReadWinMessageScript(demo.message, GetBattleScriptVM(), "BattleRes/win_mes/script/other/winmes.txt", 1,
                                   result),
              2);
    // The doubled backslashes leave \n for Squirrel to turn into line breaks, and the reader
    // splits the text there, so one string becomes three lines.
    EXPECT_EQ(demo.message.lines, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(demo.message.fontName, "Serif");
    EXPECT_EQ(demo.message.fontHeight, 0) << "the layout defaults replace the script's height";
    EXPECT_EQ(demo.message.colour0, 0x11223344u);
    EXPECT_EQ(result, (WinMessageResult{1, 4, 5, 7, 0, 0, 6, 8, 0}));
    EXPECT_TRUE(GetBattleScriptVM() && Sqrat::RootTable(GetBattleScriptVM()->GetVM()).GetSlot("WinMessage").IsNull())
        << "the quotes do not stay in the VM";
    EXPECT_EQ(ReadWinMessageScript(demo.message, GetBattleScriptVM(), "BattleRes/win_mes/script/none/winmes.txt", 0,
                                   result),
              0);

    // The demo falls back to the script form when the text form is missing.
    GetSceneWinDemoStatus().Winner = "other";
    // Seed 0 picks the first of the two entries. The folder follows the Winner text: WinnerNum
    // still names the sample character.
    GetSceneWinDemoStatus().LotSeed = 0;
    Load(3);
    EXPECT_EQ(demo.message.lines, (std::vector<std::string>{"first"}));
}

TEST_F(WinDemoData, FallbacksDrawAndSpectator)
{
    // An empty winner text reads the "chr000" folder, whose companion holds the text.
    GetSceneWinDemoStatus().Winner.clear();
    CScene_WinDemo& demo = Load(0);
    // The load writes the fallback name back into the status, so code that reads Winner afterwards
    // sees the folder really used.
    EXPECT_EQ(GetSceneWinDemoStatus().Winner, "chr000");
    EXPECT_EQ(demo.message.lines, (std::vector<std::string>{"A winner without a name.", "Still a winner."}));

    // A draw: no quote, no voice, no script.
    GetSceneWinDemoStatus().WinnerNum = -1;
    // The demo held a quote just before, so the empty results also show that nothing of the
    // earlier load survives a draw.
    Load(0);
    EXPECT_EQ(loaded, 0);
    EXPECT_TRUE(demo.message.lines.empty());
    EXPECT_FALSE(demo.script.IsLoaded());
    EXPECT_EQ(demo.voice.state.load(), CAsyncSoundLoader::kIdle);

    // A room spectator runs the observe script, which never starts the quote.
    GetSceneWinDemoStatus().WinnerNum = sample;
    GetSceneWinDemoStatus().Winner = "sample";
    GetSceneWinDemoStatus().NetworkWinDemoType = WinDemoNetworkType::RoomSpectator;
    Load(0);
    ASSERT_TRUE(demo.script.IsLoaded());
    for (int i = 0; i < 100; ++i) demo.Update();
    EXPECT_EQ(demo.IsMessageStart(), 0);
    EXPECT_EQ(demo.voiceStarted, 0);
}

TEST_F(WinDemoData, TheStepRevealsTheQuoteAndAPressEndsTheDemo)
{
    RecordingGraphics graphics;
    LoadGridFont(folder);
    GetBtlStatus().battleMode = 1;

    // The voice plays on an offline sound device.
    CDSoundDevice device;
    device.InitOffline();
    SetSoundDeviceForTesting(&device);
    SoundEffectManagerState& sound = GetSoundEffectManagerState();
    // The manager's device is kept for the end of the test, because the replacement is a local
    // object that the shared sound state must not point to after the test returns.
    CDSoundDevice* savedDevice = sound.device;
    sound.device = &device;
    sound.volumes[0] = sound.volumes[1] = sound.volumes[2] = 10000;
    // The peak is kept across calls, so the loop below can stop at the first mix that holds any
    // sound.
    float loudest = 0.0f;
    auto render = [&] {
        std::vector<float> mix(2 * 800);
        device.GetMixer()->RenderFloat(mix);
        for (float v : mix) loudest = std::max(loudest, std::abs(v));
    };

    CWinDemoStep step;
    WIN_DEMO_END_CONTEXT context;
    context.versusPlay = true;
    // Set before Begin, because the loader thread takes the request while it runs.
    GetSceneWinDemo().requestedVoiceKind = 0;
    WIN_DEMO_LOAD load;
    load.plateCharas = {sample, -1};
    step.Begin(load, context);
    int32_t state = 0;
    // Loading runs on a real thread, so the number of frames it takes is not fixed. The loop polls
    // with a short sleep and gives up after 5000 tries, which leaves state at 0 for the ASSERT to
    // catch.
    for (int i = 0; i < 5000 && state == 0; ++i) {
        PadLayerTest::Frame();
        state = step.Frame();
        if (state == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(state, 1);
    CScene_WinDemo& demo = GetSceneWinDemo();
    const int32_t cells = demo.quote.texture().GetCharCellCount();
    ASSERT_GT(cells, 0) << "the quote was rendered";
    for (int i = 0; i < 61; ++i) step.Frame();
    // Each turn steps the demo, mixes a block and sleeps a little, so sound that depends on
    // another thread has time to arrive.
    for (int i = 0; i < 200 && loudest == 0.0f; ++i) {
        step.Frame();
        render();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GT(loudest, 0.01f) << "the quote's voice is heard";
    EXPECT_GT(demo.revealed, 0);
    EXPECT_EQ(demo.revealed, demo.IsMessageStart()) << "the script's count is revealed";
    EXPECT_EQ(demo.voiceStarted, 1) << "the voice starts with the quote";
    // The winner's record panel carries its portrait at the panel's corner; a plate without a
    // character has none. A player record is needed: a guest side shows no panel.
    ASSERT_NE(demo.plateIcons[0], nullptr);
    EXPECT_EQ(demo.plateIcons[1], nullptr);
    CPlayerResult& side0 = GetSidePlayerResult(0);
    const int32_t savedGuest = side0.guest;
    side0.guest = 0;
    // The after-battle scene hands the panels each side's character, as it does on entry.
    const int32_t panels[2][2] = {{0, sample}, {1, -1}};
    SetPanelCharas(panels);
    // Primitives from the frames stepped so far are dropped, so the count below covers this one
    // Render.
    ResetDrawList(nullptr);
    demo.Render();
    side0.guest = savedGuest;
    PanelChara(0) = PanelChara(1) = -1;
    // No frame runs between Render and this call, so the message count is the one the panel was
    // placed with and the positions can be compared exactly.
    const float panelX = float(WinDemoRecordPanelX(0, demo.IsMessageStart()));
    int icons = 0;
    for (const DRAW_PRIM* p : CollectDrawPrims(nullptr))
        if (p->kind == DPK_SCREEN_QUAD && p->screen[0].x == panelX && p->screen[0].y == 314.0f) ++icons;
    EXPECT_EQ(icons, 1);
    fake->controllers[0] = host::ControllerState{.buttons = host::kPadA};
    // The pad layer must take in the press before the step looks at it; the demo then ends in that
    // same frame.
    PadLayerTest::Frame();
    EXPECT_EQ(step.Frame(), 2);
    EXPECT_EQ(demo.revealed, cells) << "the end shows the whole quote";
    // Finish runs before the saved sound device is put back, so the music is stopped on the device
    // the demo played on.
    step.Finish(1);
    sound.device = savedDevice;
    SetSoundDeviceForTesting(nullptr);
    ReleaseGlyphDrawList();
    ReleaseAllBMFontSlots();
}

// Two visits of the after-battle screens of a versus between two players: the demo ends by a press,
// the end menu's rematch; the second demo says the streak quote, and Start in the end menu saves
// the replay record.
TEST_F(WinDemoData, TwoVisitsDemoThenEndMenu)
{
    RecordingGraphics graphics;
    LoadGridFont(folder);
    GetBtlStatus().battleMode = 1;
    fake->controllers[1] = host::ControllerState{};
    // The kept saves and the replay control are shared, so both are cleared first. Recording mode
    // then gives the end menu a record to save.
    KeptReplaySaves().clear();
    GetReplayControl().Reset();
    GetReplayControl().mode = CReplayControl::kModeRecording;

    // Each call sets both pads, and the defaults are 0, so a button passed once is released by the
    // next plain frame() and counts as one press.
    auto frame = [&](uint16_t pad0 = 0, uint16_t pad1 = 0) {
        fake->controllers[0] = host::ControllerState{.buttons = pad0};
        fake->controllers[1] = host::ControllerState{.buttons = pad1};
        PadLayerTest::Frame();
    };
    auto runDemo = [&](int32_t voiceKind) {
        CWinDemoStep step;
        WIN_DEMO_END_CONTEXT context;
        context.versusPlay = true;
        GetSceneWinDemo().requestedVoiceKind = voiceKind;
        step.Begin(WIN_DEMO_LOAD{}, context);
        int32_t state = 0;
        for (int i = 0; i < 5000 && state == 0; ++i) {
            frame();
            state = step.Frame();
            if (state == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(state, 1);
        // The lines are copied before Finish finalises the demo.
        std::vector<std::string> lines = GetSceneWinDemo().message.lines;
        for (int i = 0; i < 40 && state == 1; ++i) {
            frame();
            state = step.Frame();
        }
        EXPECT_EQ(state, 1) << "no end before a press";
        frame(host::kPadA);
        EXPECT_EQ(step.Frame(), 2);
        step.Finish(0);
        return lines;
    };
    END_MENU_MATCH match;
    match.winnerSide = 0;
    // One menu serves both visits, so Enter has to start it afresh each time.
    CEndMenuStep menu;
    auto runMenu = [&](bool save) {
        menu.Enter(match);
        int32_t leave = 0;
        for (int i = 0; i < 40; ++i) {
            frame();
            leave = menu.Update();
        }
        if (save) {
            InstallSaveMessageDialogs();
            // The reader answers the save windows in place of a player. It is removed once saving
            // is over, so the A presses that follow go to the end menu.
            SetSceneDlgInputReader(&AnswerReplaySaveWindows);
            frame(host::kPadStart);
            menu.Update();
            // The save menu may not be open during the first frames, so a null SaveMenu ends the
            // wait only after 40 of them. 400 frames is the upper limit.
            for (int i = 0; i < 400 && (i < 40 || menu.SaveMenu() != nullptr); ++i) {
                frame();
                menu.Update();
            }
            SetSceneDlgInputReader(nullptr);
        }
        // Both players confirm in the same frame. The menu may need some frames to leave, so the
        // loop below waits up to 12 for a non-zero answer.
        frame(host::kPadA, host::kPadA);
        menu.Update();
        for (int i = 0; i < 12 && leave == 0; ++i) {
            frame();
            leave = menu.Update();
        }
        return leave;
    };

    EXPECT_FALSE(runDemo(0).empty());
    EXPECT_EQ(runMenu(false), kLeaveRematch);
    EXPECT_TRUE(KeptReplaySaves().empty());
    EXPECT_EQ(runDemo(1), (std::vector<std::string>{"Three in a row. Who is next? "}));
    EXPECT_EQ(runMenu(true), kLeaveRematch);
    // The first visit kept nothing, so the single record must come from the Start press of the
    // second.
    ASSERT_EQ(KeptReplaySaves().size(), 1u);
    EXPECT_EQ(KeptReplaySaves()[0].information[0], 5);
    ReleaseGlyphDrawList();
    ReleaseAllBMFontSlots();
}

TEST(WinQuoteTexture, LinePicturesAppearWithTheirLine)
{
    TempDataFolder folder;
    RecordingGraphics graphics;
    folder.WriteBytes("BattleRes/win_mes/cg/message_line_cg.tga", WriteTga(64, 64, std::vector<uint32_t>(64 * 64, ~0u)));
    LoadGridFont(folder);

    CWinMessageTexture quote;
    ASSERT_TRUE(quote.LoadLineCg());
    CWinMessageScript message;
    message.x = 40;
    message.y = 300;
    message.drawX = 6;
    message.rubyHeight = 10;
    message.lineHeight = 40;
    message.lines = {"\\@LINE_CG@<2,1,100,8,64,32,0,32,64,32>AB", "CD"};
    quote.RenderWinMessage(message);
    const LINE_CG_RECORD& r = quote.LineCgs()[2];
    EXPECT_EQ(r.line, 1);
    EXPECT_EQ(r.sourceHeight, 32);

    auto pictureQuads = [] {
        int n = 0;
        for (const DRAW_PRIM* p : CollectDrawPrims(nullptr)) {
            if (p->kind == DPK_SCREEN_QUAD && p->screen[0].x == 40.0f + 6 + 100 && p->screen[0].y == 300.0f + 10 + 40 + 8)
                ++n;
        }
        return n;
    };
    ResetDrawList(nullptr);
    EXPECT_EQ(quote.Draw(1), 1);
    EXPECT_EQ(pictureQuads(), 0) << "line 1 is not revealed yet";
    ResetDrawList(nullptr);
    EXPECT_EQ(quote.Draw(-1), 2);
    EXPECT_EQ(pictureQuads(), 1);
    quote.Reset();
    ReleaseGlyphDrawList();
    ReleaseAllBMFontSlots();
}

TEST(WinQuoteTexture, SimplifiedChineseSpacesOnlyTheWinQuotes)
{
    // The language is a global setting, so it is saved here and restored after the loop.
    const int32_t saved = GetCurrentLanguage();
    CWinMessageScript message;
    message.lineHeight = 40;
    MESSAGE_TEXT_DESC desc;
    for (int32_t language : {1, 3}) {
        SetCurrentLanguage(language);
        // New textures for each language, so a line height from the previous turn cannot carry
        // over. Language 3 adds 5 to the win quote's 40, while the other texture stays at 40.
        CWinMessageTexture quote;
        CSecCharMessageTexture unlock;
        quote.DescribeWinMessage(message, desc);
        unlock.DescribeWinMessage(message, desc);
        EXPECT_EQ(quote.LineHeight(), language == 3 ? 45 : 40);
        EXPECT_EQ(unlock.LineHeight(), 40);
        EXPECT_EQ(quote.RenderMode(), 1);
        EXPECT_EQ(unlock.RenderMode(), 2);
    }
    SetCurrentLanguage(saved);
}

}  // namespace
