/*
 * Drives the create menu, the search menu and their holders frame by frame with a fake pad, and
 * checks their states, rows, answers and drawing. The menus read and write global save data and
 * the word filter, and their fade depends on the config window animations, so the fixture sets
 * these up before a test and restores them after it. Most tests open a menu, bring it to its input
 * state, press buttons or set a flag, and then run it until it finishes. Text entry is simulated
 * by writing the dialog's outcome straight into the menu.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "code/savedata/savedatanetwork.h"
#include "code/scene/networkmenucs/playermatch/playermatchcreatemenu.h"
#include "code/scene/networkmenucs/playermatch/playermatchholders.h"
#include "code/scene/networkmenucs/playermatch/playermatchsearchmenu.h"
#include "code/scene_sub/netwidgets/netconfigwindow.h"
#include "code/sceneproc/framework/padlayer_testfixture.h"
#include "code/toolfunc/wordfilter.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"

namespace {

using host::ControllerState;

class PlayerMatchMenus : public PadLayerTest {
protected:
    void SetUp() override
    {
        // Clears the pads first, so that no button held by an earlier test reaches this one.
        for (auto& c : fake->controllers) c = ControllerState{};
        Start();
        GetSaveDataNetwork().Reset();
        // Kept by value because a test may load its own banned words into the global filter.
        savedFilter_ = GetWordFilter();
        // The rows' fade runs once the menu resources are loaded.
        MarkConfigWindowAnimes();
    }
    void TearDown() override
    {
        // Undoes SetUp's marking, so a later test does not find the animations already loaded.
        ReleaseConfigWindowAnimes();
        GetSaveDataNetwork().Reset();
        GetWordFilter() = savedFilter_;
    }
    // One frame with the buttons held on the first pad, then the menu's frame.
    template <class Menu>
    void Step(Menu& menu, uint16_t buttons = 0)
    {
        // The pad state has to be in place before Frame() polls it, and the menu runs last so that
        // it sees this frame's input.
        fake->controllers[0] = ControllerState{.buttons = buttons};
        Frame();
        menu.Update();
    }
    template <class Menu>
    void Press(Menu& menu, uint16_t button)
    {
        // One frame held and one released: without the release, a second Press of the same button
        // would look like a button still held and not like a new press.
        Step(menu, button);
        Step(menu);
    }
    // An open menu at its input state, once its rows have slid in.
    template <class Menu>
    void ToInput(Menu& menu)
    {
        // The limit of 60 frames makes a menu that never opens fail the caller's next check
        // instead of hanging the test. The loop updates the menu without polling the pad.
        for (int i = 0; i < 60 && menu.State() == Menu::kOpening; ++i) menu.Update();
        menu.Show();
        menu.Update();
    }
    // Frames until the menu has closed its list and finished.
    template <class Menu>
    void ToFinish(Menu& menu)
    {
        // Bounded for the same reason as in ToInput; whether the menu really finished is left to
        // the caller's checks.
        for (int i = 0; i < 60 && !menu.IsFinished(); ++i) menu.Update();
    }

    CWordFilter savedFilter_;
};

TEST_F(PlayerMatchMenus, TheDefaultRoomNameIsTheDisplayNameCutAndMasked)
{
    CWordFilter& filter = GetWordFilter();
    filter.SetCodePageType(0);
    ASSERT_TRUE(filter.LoadBannedWordsFromText("BAD\r\n"));
    filter.NormalizeBannedWords();
    struct Case { std::string display; std::string name; };
    // Twenty letters are cut to the first 16. A character outside ASCII becomes one star however
    // many bytes it takes, here two and three. A banned word inside the name replaces the whole
    // name with a single space, and an empty name stays empty. The literal is split before the B
    // because B is a hex digit and would otherwise join the escape in front of it.
    const Case cases[] = {
        {"Player", "Player"},
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP"},
        {"A\xC3\xA9" "B\xE3\x81\x82", "A*B*"},
        {"xxBADxx", " "},
        {"", ""},
    };
    for (const Case& k : cases) EXPECT_EQ(CPlayerMatchRootCreateMenuProcess::MakeDefaultRoomName(k.display), k.name) << k.display;
}

TEST_F(PlayerMatchMenus, ModesOneAndTwoFinishInsideOpenWithTheRememberedRows)
{
    CPlayerMatchRootCreateMenuProcess create;
    // No Update follows: the menu has to be finished, answered and saved by the time Open returns.
    create.Open(PlayerMatchMenuOpen::kConfirmedAtOnce, false, "Host");
    EXPECT_TRUE(create.IsFinished());
    EXPECT_EQ(create.GetResult(), 1);
    EXPECT_EQ(create.Rows()[3], 7) << "first use: the defaults";
    EXPECT_FALSE(GetSaveDataNetwork().IsListNotStored(CSaveDataNetwork::kListA, 0));
    // Row 3 is kept in slot 0 of list A, so its default of 7 turns up there.
    EXPECT_EQ(GetSaveDataNetwork().GetListValue(CSaveDataNetwork::kListA, 0), 7);

    // The value is set and the slot marked as stored before the search menu opens. The 3 then
    // comes back as values[1] of the answer, while the other values are the defaults: 0, except
    // for a 1 at values[7].
    GetSaveDataNetwork().SetListValue(CSaveDataNetwork::kListB, 4, 3);
    GetSaveDataNetwork().MarkListStored(CSaveDataNetwork::kListB, 4);
    CPlayerMatchRootSearchMenuProcess search;
    search.Open(PlayerMatchMenuOpen::kConfirmedAtOnce, false);
    EXPECT_TRUE(search.IsFinished());
    EXPECT_EQ(search.GetResult(), 1);
    const CPlayerMatchSearchMenuResult& answer = GetPlayerMatchSearchMenuResult();
    EXPECT_EQ(answer.state, 2);
    EXPECT_EQ(answer.values, (PlayerMatchSearchValues{0, 3, 0, 0, 0, 0, 0, 1, 0, 0}));
}

TEST_F(PlayerMatchMenus, TheCreateMenuRemembersItsRowsAndTextsAcrossOpens)
{
    CPlayerMatchRootCreateMenuProcess create;
    create.Open(PlayerMatchMenuOpen::kShown, false, "Host");
    EXPECT_STREQ(create.RoomName(), "Host");
    ToInput(create);
    ASSERT_EQ(create.State(), CPlayerMatchRootCreateMenuProcess::kInput);
    // Down three rows to the room size (at its last option, 7), left once.
    for (int i = 0; i < 3; ++i) Press(create, host::kPadDown);
    // Left takes the option from 7 to 6, and confirming saves that 6 for the second Open below.
    Press(create, host::kPadLeft);
    EXPECT_EQ(create.Rows()[3], 6);
    // The start button confirms on any row.
    Press(create, host::kPadStart);
    EXPECT_EQ(create.State(), CPlayerMatchRootCreateMenuProcess::kConfirmed);
    EXPECT_EQ(create.GetResult(), 1);

    // The flag and the text are set together, since the typed name is offered in place of "Host"
    // once the flag is on. The length 7 is the six characters of the name and the closing zero.
    GetSaveDataNetwork().SetRoomNameEntered(true);
    GetSaveDataNetwork().SetCurrentText(1, "ROOM A", 7);
    // A saved slot outside its row's options keeps the row's default.
    GetSaveDataNetwork().SetListValue(CSaveDataNetwork::kListA, 2, 99);
    create.Open(PlayerMatchMenuOpen::kShown, false, "Host");
    // The 6 comes from the first confirm; row 4 falls back to 0 because the 99 in its slot is no
    // option of the row.
    EXPECT_EQ(create.Rows()[3], 6);
    EXPECT_EQ(create.Rows()[4], 0);
    EXPECT_STREQ(create.RoomName(), "ROOM A") << "a typed name is offered once entered";
}

TEST_F(PlayerMatchMenus, RowNineLosesItsLastOptionWhileTheRoomSizeIsNotZero)
{
    CPlayerMatchRootCreateMenuProcess create;
    create.Open(PlayerMatchMenuOpen::kShown, false, "Host");
    // Row 3 goes to 0 and gets a frame of its own first, because it opens at 7 and row 9 cannot
    // keep option 10 while row 3 is not zero.
    create.List().Item(3)->optionIndex = 0;
    create.Update();
    create.List().Item(9)->optionIndex = 10;
    create.Update();
    EXPECT_EQ(create.Rows()[9], 10);
    // Any room size but 0 takes the last option away, so the next Update has to pull row 9 down
    // from 10 to 9 by itself, without input on that row.
    create.List().Item(3)->optionIndex = 2;
    create.Update();
    EXPECT_EQ(create.Rows()[9], 9);
}

TEST_F(PlayerMatchMenus, ACancelledCreateMenuAnswersBackAndAnAbortedOneWithoutAnAnswer)
{
    CPlayerMatchRootCreateMenuProcess create;
    create.Open(PlayerMatchMenuOpen::kShown, false, "Host");
    ToInput(create);
    // The B button cancels, which answers 2.
    Press(create, host::kPadB);
    ToFinish(create);
    EXPECT_TRUE(create.IsFinished());
    EXPECT_EQ(create.GetResult(), 2);

    // The same object is opened again after answering 2, so the 0 checked below also shows that
    // the old answer does not survive a new Open.
    create.Open(PlayerMatchMenuOpen::kShown, false, "Host");
    ToInput(create);
    create.abortFlag = 1;
    ToFinish(create);
    EXPECT_EQ(create.GetResult(), 0);
}

TEST_F(PlayerMatchMenus, AConfirmedEmptyRoomNameClearsTheNameEnteredFlag)
{
    // Starts with the flag on, so that the check at the end can only pass if the empty name has
    // turned it off.
    GetSaveDataNetwork().SetRoomNameEntered(true);
    CPlayerMatchRootCreateMenuProcess create;
    create.Open(PlayerMatchMenuOpen::kShown, false, "Host");
    ToInput(create);
    // One row down is the room name, an action row that A decides instead of stepping.
    Press(create, host::kPadDown);
    Press(create, host::kPadA);
    ASSERT_EQ(create.State(), CPlayerMatchRootCreateMenuProcess::kNameEntry);
    // Stands for the player accepting an empty text: the state, result and text are all in place
    // before Update looks at the dialog.
    create.TextEntry().state = ImeDialogState::kFinished;
    create.TextEntry().result = CNetworkMenuImeDialog::kAccepted;
    create.TextEntry().resultText.clear();
    create.Update();
    EXPECT_EQ(create.State(), CPlayerMatchRootCreateMenuProcess::kInput);
    EXPECT_FALSE(GetSaveDataNetwork().IsRoomNameEntered());
    // The name stays empty and does not return to the default "Host" within this opening.
    EXPECT_STREQ(create.RoomName(), "");
}

TEST_F(PlayerMatchMenus, TheCreateMenuDrawsItsRowsWithTheRoomNameUntilItHasClosed)
{
    // Created before the menu so that it is there for every draw of the test.
    RecordingGraphics graphics;
    CPlayerMatchRootCreateMenuProcess create;
    create.DrawMenu();
    EXPECT_TRUE(CollectDrawPrims(nullptr).empty()) << "nothing before it opens";
    create.Open(PlayerMatchMenuOpen::kShown, false, "Host");
    ToInput(create);
    ASSERT_EQ(create.State(), CPlayerMatchRootCreateMenuProcess::kInput);
    EXPECT_EQ(create.Look().Fade(), 255) << "faded in";
    create.DrawMenu();
    EXPECT_FALSE(CollectDrawPrims(nullptr).empty());
    EXPECT_EQ(create.List().Item(1)->OptionText(), "Host") << "the name row shows the room name";
    // The DrawMenu call made before Open is not counted.
    EXPECT_EQ(create.Look().drawnFrames, 1);

    Press(create, host::kPadB);
    ToFinish(create);
    ASSERT_TRUE(create.IsFinished());
    // Empties the list first, or the primitives of the earlier draw could be taken for ones of the
    // closed menu.
    ResetDrawList(nullptr);
    create.DrawMenu();
    EXPECT_TRUE(CollectDrawPrims(nullptr).empty()) << "the closed list is gone";
    EXPECT_EQ(create.Look().Fade(), 0) << "faded out";
}

TEST_F(PlayerMatchMenus, OpeningWaitsForTheListPanelAndFadeAndClosingForAllThree)
{
    // Until the menu resources are loaded the rows' fade stands still, and the menu waits for it.
    ReleaseConfigWindowAnimes();
    CPlayerMatchRootSearchMenuProcess search;
    search.Open(PlayerMatchMenuOpen::kShown, false);
    // Thirty frames are far more than the fade needs, so a menu still opening here is held back by
    // the missing resources alone.
    for (int i = 0; i < 30; ++i) search.Update();
    EXPECT_EQ(search.State(), CPlayerMatchRootSearchMenuProcess::kOpening);
    EXPECT_EQ(search.Look().fadePart.state, CNetworkMenuFadePart::kFadingIn);
    MarkConfigWindowAnimes();
    int frames = 0;
    // The list and the panel had their time in the 30 frames above, so the count measures the fade
    // alone. The limit keeps a stuck menu from looping for ever.
    while (search.State() == CPlayerMatchRootSearchMenuProcess::kOpening && frames < 30) {
        search.Update();
        ++frames;
    }
    EXPECT_EQ(frames, CNetworkMenuFadePart::kFrames) << "the three-frame fade is the last to open";
    EXPECT_TRUE(search.Look().IsOpened());

    // An aborted creation menu hides its help panel at once; it finishes once all three closed.
    CPlayerMatchRootCreateMenuProcess create;
    create.Open(PlayerMatchMenuOpen::kShown, true, "Host");
    ToInput(create);
    ASSERT_EQ(create.State(), CPlayerMatchRootCreateMenuProcess::kInput);
    create.abortFlag = 1;
    // A single Update must be enough to close the panel after an abort; the list and the fade may
    // take longer.
    create.Update();
    EXPECT_EQ(create.Look().panel.state, MenuPanelState::kClosed) << "hidden at once";
    ToFinish(create);
    EXPECT_TRUE(create.IsFinished());
    EXPECT_TRUE(create.Look().IsClosed());

    // So does an aborted search menu, which finishes as left; a request to leave slides it out.
    ToInput(search);
    ASSERT_EQ(search.State(), CPlayerMatchRootSearchMenuProcess::kInput);
    search.abortFlag = 1;
    search.Update();
    EXPECT_EQ(search.Look().panel.state, MenuPanelState::kClosed) << "hidden at once";
    ToFinish(search);
    // An aborted search menu answers 3, where an aborted create menu answers 0.
    EXPECT_EQ(search.GetResult(), 3);
    EXPECT_EQ(GetPlayerMatchSearchMenuResult().state, CPlayerMatchSearchMenuResult::kLeft);
    search.Open(PlayerMatchMenuOpen::kShown, true);
    ToInput(search);
    // Leaves with the same answer 3 as the abort, but after one Update the panel must still be on
    // its way out.
    search.RequestExit();
    search.Update();
    EXPECT_NE(search.Look().panel.state, MenuPanelState::kClosed) << "slides out";
    ToFinish(search);
    EXPECT_EQ(search.GetResult(), 3);
}

TEST_F(PlayerMatchMenus, ACancelledKeywordEntryPutsTheKeywordBack)
{
    // Text 3 holds the search keyword; the length 5 is its four letters and the closing zero.
    GetSaveDataNetwork().SetCurrentText(3, "ROOM", 5);
    CPlayerMatchRootSearchMenuProcess search;
    search.Open(PlayerMatchMenuOpen::kShown, false);
    EXPECT_EQ(search.Keyword(), "ROOM");
    ToInput(search);
    // Two rows down is the keyword row, where A opens the text entry.
    Press(search, host::kPadDown);
    Press(search, host::kPadDown);
    Press(search, host::kPadA);
    ASSERT_EQ(search.State(), CPlayerMatchRootSearchMenuProcess::kKeywordEntry);
    // Puts a half-typed text into the row, so that the cancel has something to undo.
    search.List().Item(2)->options[0] = "RO_";
    search.TextEntry().state = ImeDialogState::kFinished;
    search.TextEntry().result = CNetworkMenuImeDialog::kCancelled;
    search.Update();
    EXPECT_EQ(search.State(), CPlayerMatchRootSearchMenuProcess::kInput);
    EXPECT_EQ(search.ShownKeyword(), "ROOM");
    // Row 1 at option 1 gives value 10; the start button searches from any row.
    Press(search, host::kPadUp);
    Press(search, host::kPadRight);
    Press(search, host::kPadStart);
    ToFinish(search);
    EXPECT_EQ(search.GetResult(), 1);
    // Values are numbered from 1 in the comment above, so value 10 is values[9].
    EXPECT_EQ(GetPlayerMatchSearchMenuResult().values[9], 1);
}

TEST_F(PlayerMatchMenus, HoldersLeaveTheirMenuForAJoinRequestOrTheExitRequest)
{
    // A join request while the create menu is open: the menu aborts and the holder ends with it.
    CPlayerMatchCreateHolder create;
    create.Start("Host");
    // The second argument is asked for a waiting join request; here it says yes on every frame,
    // while the first argument, the exit request, stays false.
    for (int i = 0; i < 60 && create.state != PlayerMatchHolderState::kFinished; ++i) create.Update(false, [] { return true; });
    EXPECT_EQ(create.result, PlayerMatchMenuAnswer::kLeftForJoin);
    // The exit request wins over a join request in the same frame.
    create.Start("Host");
    // Both requests are present from the first frame, so the result shows which one the holder
    // puts first.
    for (int i = 0; i < 60 && create.state != PlayerMatchHolderState::kFinished; ++i) create.Update(true, [] { return true; });
    EXPECT_EQ(create.result, PlayerMatchMenuAnswer::kLeftForExit);

    CPlayerMatchSearchHolder search;
    search.Start();
    for (int i = 0; i < 60 && search.state != PlayerMatchHolderState::kFinished; ++i) search.Update(false, [] { return true; });
    EXPECT_EQ(search.result, PlayerMatchMenuAnswer::kLeftForJoin);
    // The same holder is started again after finishing, so a Start must also clear the earlier
    // result.
    search.Start();
    for (int i = 0; i < 60 && search.state != PlayerMatchHolderState::kFinished; ++i) search.Update(true, [] { return true; });
    EXPECT_EQ(search.result, PlayerMatchMenuAnswer::kLeftForExit);
}

TEST_F(PlayerMatchMenus, TheSearchHolderKeepsTheAnsweredConditionsAndKeyword)
{
    GetSaveDataNetwork().SetCurrentText(3, "ROOM", 5);
    CPlayerMatchSearchHolder search;
    search.Start();
    search.Update(false, [] { return false; });
    search.Update(false, [] { return false; });
    // The start button is down for the loop's first Update only: it is polled just before the
    // loop, and each pass ends by polling a released pad.
    fake->controllers[0] = ControllerState{.buttons = host::kPadStart};
    Frame();
    for (int i = 0; i < 60 && search.state != PlayerMatchHolderState::kFinished; ++i) {
        search.Update(false, [] { return false; });
        fake->controllers[0] = ControllerState{};
        Frame();
    }
    EXPECT_EQ(search.result, PlayerMatchMenuAnswer::kConfirmed);
    EXPECT_EQ(search.keyword, "ROOM");
    // No row was touched, so this is the search menu's default, the same 1 at values[7] as when it
    // confirms at once.
    EXPECT_EQ(search.values[7], 1);
}

}  // namespace
