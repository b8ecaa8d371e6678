/*
 * Runs the pause menu of a battle and turns the player's choice into an action number.
 * OpenBattlePauseMenu puts a menu into g_slot and starts a worker thread that builds the rows from
 * an ini text. UpdatePauseMenuAndMapResult then steps the menu each frame through opening, open,
 * closing and fading. While open, input goes to one place at a time: the lesson select, a
 * sub-screen, a confirmation or the row list. Close records the chosen kind, DecideResult makes a
 * result of it after the fade, and PauseMenuActionOf maps that to the action. The rows belong to
 * the worker until loaderFinished is set, so Update and Draw test it before reading them.
 */
#include "code/scene/battle/pausemenu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "code/btlfunc/replay/btlreplayseek.h"
#include "code/btlfunc/world/btltables.h"
#include "code/btlfunc/info/playerselect.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene/optioncs/optionvaluepages.h"
#include "code/scene/optioncs/padsetcs.h"
#include "code/scene/tutorial/guidetext.h"
#include "code/scene/tutorial/tutomanager.h"
#include "code/scene/tutorial/tutomenu.h"
#include "code/scene/tutorial/tutooverlay.h"
#include "code/scene_sub/commandview.h"
#include "code/scene_sub/padselect.h"
#include "code/scene_sub/syswindow.h"
#include "code/sceneproc/battle/commandlist.h"
#include "code/sceneproc/sound/volumes.h"
#include "code/sysgrpfont/sysstring.h"
#include "code/padinput/padinput.h"
#include "code/padinput/padstate.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/files/inifile.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

namespace {

constexpr const char* kDefinitionPath = "./System/str_jp/pausemenu.ini";
constexpr int32_t kOpenLayer = 920;
constexpr int32_t kSeDecideElement = 156, kSeCursorElement = 150, kSeCancelElement = 143;
// Limits in bytes, applied by Cut to the labels and help lines read from the definition.
constexpr size_t kLabelLength = 63, kHelpLength = 127;
// The sound page's input and layout mode in a battle menu.
constexpr int32_t kBattleSoundPageMode = 4;

// A row of the definition: its section key, kind, the modes that offer it (bit per mode), whether
// it needs resume allowed, and the flag bit that shows it disabled.
struct RowDef {
    const char* key;
    int32_t kind;
    uint32_t modes;
    bool needsResume;
    // Zero means that no flag can disable the row.
    int32_t disableFlag;
};
// Sets one bit per listed mode, so M({5, 6}) is 0x60.
constexpr uint32_t M(std::initializer_list<int> modes)
{
    uint32_t bits = 0;
    for (int m : modes) bits |= 1u << m;
    return bits;
}
// The order here is the order on screen, as BuildRows adds rows while walking the table. A row
// with a mode mask of 0 is offered in no mode.
const RowDef kRows[] = {
    {"ID_CONTINUE", kPauseContinue, M({0, 1, 2, 3, 4, 5, 6, 7, 8}), true, 0},
    {"ID_NEXTCHALLENGE", kPauseNextChallenge, M({5, 6}), false, 0x1},
    {"ID_RETRY", kPauseRetry, M({5, 6}), false, 0x20},
    {"ID_CHALLENGRESTART", kPauseChallengeRestart, M({6}), false, 0},
    {"ID_VIEWDEMO", kPauseViewDemo, M({5, 6}), true, 0x2},
    {"ID_MISSIONASSIST_ON", kPauseAssistOn, M({5, 6}), true, 0x8},
    {"ID_MISSIONASSIST_OFF", kPauseAssistOff, M({5, 6}), true, 0x10},
    {"ID_CHALLENGEHINT", kPauseChallengeHint, 0, false, 0},
    {"ID_CHALLENGESELECT", kPauseChallengeSelect, M({4, 5, 6}), false, 0},
    {"ID_TOTRAINING", kPauseToTraining, 0, false, 0},
    {"ID_BATTLESPEED", kPauseBattleSpeed, M({5, 6}), true, 0},
    {"ID_INPUTDISP", kPauseInputDisplay, M({5, 6}), false, 0},
    {"ID_REPLAY_PREVROUND", kPausePrevRound, M({2, 3}), false, 0},
    {"ID_REPLAY_NEXTROUND", kPauseNextRound, M({2, 3}), false, 0x40},
    {"ID_TOREPLAYASSIST", kPauseToReplayAssist, M({2, 3}), false, 0x80},
    {"ID_REPLAYASSIST_END", kPauseReplayAssistEnd, M({7, 8}), false, 0},
    {"ID_REPLAYASSIST_RETRY", kPauseReplayAssistRetry, M({7, 8}), false, 0},
    {"ID_COMMAND_LIST", kPauseCommandList, M({0, 1, 4, 5, 6}), false, 0},
    {"ID_SOUND_SETTING", kPauseSound, M({0, 1, 4, 5, 6}), false, 0},
    {"ID_BUTTON_SETTING", kPauseButtons, M({0, 1, 4, 5, 6, 7, 8}), false, 0},
    {"ID_TOTRAININGMODE", kPauseToTrainingMode, M({6}), false, 0},
    {"ID_KEYBOARD_SETTING", kPauseKeyboard, M({0, 1, 4, 5, 6}), false, 0},
    {"ID_CHARACTERSELECT", kPauseCharaSelect, M({0, 4, 6}), false, 0},
    {"ID_SINGLE_PLAY_MENU", kPauseSinglePlayMenu, M({1, 6}), false, 0},
    {"ID_EXIT", kPauseExit, M({0, 1, 4, 5, 6}), false, 0},
    {"ID_REPMENU", kPauseRepMenu, M({2, 7}), false, 0},
    {"ID_NETEXIT", kPauseNetExit, M({3, 8}), false, 0},
};

// The automatic closes, in the order their flags are tried.
constexpr std::pair<int32_t, int32_t> kAutomatic[] = {
    {0x100, kPauseReplayAssistRetry}, {0x800000, kPauseBackToLesson}, {0x1000000, kPauseNextChallenge},
    {0x4000000, kPauseRetry}, {0x8000000, kPauseViewDemo}};

// Kinds without a case of their own, kPauseContinue among them, give 1, the plain return to
// battle. No kind may give 0, because a result of 0 means the menu is still running.
int32_t ResultOfKind(int32_t kind)
{
    switch (kind) {
    case kPauseNextChallenge: return 102;
    case kPauseRetry: return 101;
    case kPauseViewDemo: return 104;
    case kPauseAssistOn: return 105;
    case kPauseAssistOff: return 106;
    case kPauseChallengeSelect: return 103;
    case kPausePrevRound: return 206;
    case kPauseNextRound: return 205;
    case kPauseToReplayAssist: return 210;
    case kPauseReplayAssistEnd: return 211;
    case kPauseReplayAssistRetry: return 212;
    case kPauseToTrainingMode: return 203;
    case kPauseCharaSelect: return 3;
    case kPauseSinglePlayMenu: return 4;
    case kPauseExit: return 2;
    case kPauseBackToLesson: return 110;
    default: return 1;
    }
}

// Decides whether Close fades to black. The last test is a range over the kinds' values, so a kind
// inserted between its two ends joins it.
bool LeavesTheBattle(int32_t kind)
{
    return kind == kPauseToTrainingMode || kind == kPauseRetry || kind == kPauseNextChallenge ||
           kind == kPauseViewDemo || kind == kPauseAssistOn || kind == kPauseAssistOff || kind == kPauseChallengeSelect ||
           (kind >= kPauseBackToLesson && kind <= kPauseReplayAssistRetry);
}

// The character of the lesson's player (the main player's side).
int32_t MainPlayerCharacter() { return GetPlayerSelect(GetTutorialManager().PlayerSide()).chara; }

void PauseMenuPlaySe(int32_t element) { CSoundEffect_Manager::Play("normal_se", element); }

void ReadPads(int32_t player, PauseMenuInput& input)
{
    CPadState state;
    if (player < 0) state.ReadAll();
    else state.ReadPlayer(player, 0);
    // Returns with the input untouched, so the caller must pass a fresh PauseMenuInput.
    if (state.IsEmpty()) return;
    const uint8_t entered = DirectionByte(state.Direction(), 1);
    input.direction = entered == kNoDirectionEdge ? 0 : entered;
    input.confirm = state.IsConfirm(1);
    // Start, the button that can open a pause, also closes it as a cancel.
    input.cancel = state.IsCancelPressed() || state.TestStart(1);
}

PauseMenuInputReader g_reader = ReadPads;

// Holds the one open menu and the answer it gave. Closing resets the menu pointer alone, so action
// and ready can still be read until the next pause opens.
struct PauseSlot {
    int32_t action = -1;
    std::unique_ptr<CBtlPauseMenu> menu;
    int32_t ready = 0;
} g_slot;

std::string Cut(std::string text, size_t length)
{
    if (text.size() > length) text.resize(length);
    return text;
}

}  // namespace

// A null reader brings back the pad reader.
void SetPauseMenuInputReader(PauseMenuInputReader reader) { g_reader = reader ? reader : ReadPads; }

// Second half of the mapping: kPauseExit becomes result 2 in ResultOfKind and action 4 here. An
// unknown result gives -1, the same value g_slot.action has before any answer.
int32_t PauseMenuActionOf(int32_t result)
{
    switch (result) {
    case 1: return 0;
    case 2: return 4;
    case 3: return 3;
    case 4: return 5;
    case 101: return 6;
    case 102: return 7;
    case 103: return 8;
    case 104: return 9;
    case 105: return 10;
    case 106: return 11;
    case 110: return 13;
    case 200: return 21;
    case 201: return 22;
    case 202: return 14;
    case 203: return 12;
    case 204: return 15;
    case 205: return 16;
    case 206: return 17;
    case 210: return 18;
    case 211: return 19;
    case 212: return 20;
    default: return -1;
    }
}

CBtlPauseMenu::~CBtlPauseMenu() { Release(); }

// The worker is stopped first, as it may still be filling the rows. Mode, flags, player and
// resumeAllowed are not touched, so the opener sets them after this call.
void CBtlPauseMenu::Reset()
{
    Release();
    fadeToBlack = dimAlpha = menuVisible = menuAlpha = inputActive = result = 0;
    state = kIdle;
    stateFrames = activeFrames = chosenKind = cursor = topRow = 0;
}

void CBtlPauseMenu::Release()
{
    // The worker writes into this object's rows, so it must have ended before they are deleted and
    // before the object is destroyed.
    if (loader_.joinable()) loader_.join();
    rows.DeleteAll();
    confirmation.reset();
    ReleaseSubScreens();
    // The lesson menu belongs to the tutorial manager and is closed here just when this menu
    // opened it.
    if (lessonSelect) {
        GetTutorialManager().CloseMenu();
        lessonSelect = 0;
    }
    loaded = 0;
    loaderFinished = 0;
    built_ = false;
}

// Runs on the worker thread. It returns false when the definition can't be read or parsed, which
// leaves loaded at 0 and makes Update fail the menu.
bool CBtlPauseMenu::BuildRows()
{
    // A second call returns the first one's outcome. A failed try counts as built too, until
    // Release or StartLoad clears the mark.
    if (built_) return loaded != 0;
    built_ = true;
    const char* cached = PauseMenuIniCache();
    std::optional<WholeFile> file;
    std::string text;
    if (cached != nullptr) {
        text = cached;
    } else if ((file = ReadWholeFile(kDefinitionPath))) {
        text.assign(file->text(), file->size);
    } else {
        return false;
    }
    CIniFile ini;
    if (!ini.LoadFromMemory(text.c_str())) return false;
    for (const RowDef& def : kRows) {
        // Without resume the continue row goes, and so do the command list, sound, button and
        // keyboard rows.
        const bool noResumeDrop = resumeAllowed == 0 && (def.kind == kPauseContinue || def.kind == kPauseCommandList ||
                                                         def.kind == kPauseSound || def.kind == kPauseButtons ||
                                                         def.kind == kPauseKeyboard);
        // The mask keeps the shift below 32 for an odd mode, and the range test then rejects it:
        // mode 37 reads bit 5 but still shows no row.
        const bool shown = (def.modes >> (mode & 31) & 1u) != 0 && !(def.needsResume && resumeAllowed == 0) && !noResumeDrop &&
                           mode >= 0 && mode <= 8;
        // The definition has the last word: a row whose section it lacks is left out.
        if (!shown || !ini.HasSection(def.key)) continue;
        CSceneDlgItem row;
        row.id = def.kind;
        // A disabled row stays in the list in grey, and the cursor can stand on it, but InputStep
        // ignores a confirm there.
        row.enabled = def.disableFlag != 0 && (flags & def.disableFlag) != 0 ? 0 : 1;
        row.SetText(Cut(ini.GetString(def.key, "word", ""), kLabelLength).c_str());
        row.SetSubText(Cut(ini.GetString(def.key, "info", ""), kHelpLength).c_str());
        row.valueKind = 0;
        if (ini.GetInt(def.key, "type", 0) == 1) {
            row.valueKind = 1;
            for (int n = 0; n < 32; ++n) {
                char section[64];
                // The values are sections named after the row with two digits, such as
                // ID_BATTLESPEED00 up to ID_BATTLESPEED31. Gaps in the numbering are skipped.
                std::snprintf(section, sizeof section, "%s%02d", def.key, n);
                if (!ini.HasSection(section) || ini.GetInt(section, "without_win", 0) != 0) continue;
                auto child = std::make_unique<CSceneDlgItem>();
                child->SetText(Cut(ini.GetString(section, "word", ""), kLabelLength).c_str());
                child->SetSubText(Cut(ini.GetString(section, "info", ""), kHelpLength).c_str());
                // The id holds the value itself, which Update compares with the lesson's setting
                // to preselect it.
                child->id = ini.GetInt(section, "value", -1);
                child->colour = row.colour;
                row.children.push_back(std::move(child));
            }
        }
        rows.Add(row);
    }
    // Set after the last row, so loaded is 1 for a complete list alone.
    loaded = 1;
    return true;
}

void CBtlPauseMenu::StartLoad()
{
    loaderFinished = 0;
    rows.DeleteAll();
    if (loader_.joinable()) loader_.join();
    built_ = false;
    loaded = 0;
    // The flag stands for an automatic replay-assist retry, which shows no rows. The worker is not
    // started, loaded stays 0, and Draw then paints no list.
    if (flags & 0x100) {
        state = kOpening;
        loaderFinished = 1;
    } else {
        state = kOpening;
        // std::thread throws when no thread can be started. The failed state makes the next Update
        // return to the battle with result 1.
        try {
            loader_ = std::thread([this] {
                BuildRows();
                // Must be the worker's last step, because Update and Draw read the rows once it is
                // set.
                loaderFinished = 1;
            });
        } catch (...) {
            state = kFailed;
        }
    }
    stateFrames = 0;
    inputActive = 1;
    rowCursor.SetStyle(3);
}

// Moves with wrap-around and scrolls so that a neighbour of the cursor row stays visible. Update
// also calls it with a whole index to jump from row 0.
void CBtlPauseMenu::MoveCursor(int32_t delta)
{
    const int32_t n = rows.Count();
    if (n == 0) return;
    // Adding n keeps the sum from going negative: from row 0 of 5, a step of -1 gives (0 - 1 + 5)
    // % 5 = 4.
    cursor = (cursor + delta + n) % n;
    if (n <= kVisibleRows) {
        topRow = 0;
    } else if (cursor == 0) {
        topRow = 0;
    } else if (cursor == n - 1) {
        topRow = n - kVisibleRows;
    } else if (delta < 0 && cursor - 1 < topRow) {
        // Scrolls before the cursor reaches the edge: with topRow 3, going up from row 4 to row 3
        // makes topRow 2, so row 2 shows above the cursor.
        topRow = std::max(0, cursor - 1);
    } else if (delta > 0 && cursor + 1 > topRow + kVisibleRows - 1) {
        // The mirror case: the row after the cursor becomes the last visible one, and the limit
        // stops the list from scrolling past its end.
        topRow = std::min(n - kVisibleRows, cursor + 1 - (kVisibleRows - 1));
    }
}

// Starts the closing only. The result stays 0 until the fade is over, so the owner keeps updating
// and drawing the menu until then.
void CBtlPauseMenu::Close(int32_t kind)
{
    chosenKind = kind;
    state = kClosing;
    stateFrames = 0;
    menuVisible = 0;
    if (LeavesTheBattle(kind)) fadeToBlack = 1;
}

void CBtlPauseMenu::OpenConfirmation(int32_t kind)
{
    confirmation = std::make_unique<CSceneMessageDlg>();
    CSceneMessageDlg& w = *confirmation;
    w.Setup(0, 0);
    w.layer = w.secondLayer = layer + 3;
    // The questions start at system string 12 and follow the order of the kinds from
    // kPauseCharaSelect on. A kind inserted among them shifts the texts.
    w.SetMessageText(GetSysString(12 + (kind - kPauseCharaSelect)), 0);
    // Gives the window one blank line when the text produced none.
    if (w.lines.Count() == 0) w.AddLine("", 0);
    // The pausing player answers with their own pad; without one the replay menu's question takes
    // the first pad and the others any pad.
    if (player >= 0) {
        w.SetInputOption(1, player);
    } else if (kind == kPauseRepMenu) {
        w.SetInputOption(0, 0);
    } else {
        for (int pad = 0; pad < 4; ++pad) w.SetInputOption(0, pad);
    }
    w.SelectItemById(1);
    w.Open();
    // The kinds from kPauseExit up close as kPauseExit, so DecideResult gives 2 for them although
    // each asks its own question.
    confirmationKind = kind >= kPauseExit ? kPauseExit : kind;
    // Stops the list's own input and hides the key guide. InputStep serves the confirmation before
    // it looks at this field.
    inputActive = 0;
}

// Gives -1 when no single player paused, and otherwise the pad assigned to that player's side,
// which may be negative too. Callers test it before use.
int32_t CBtlPauseMenu::PausingPad() const
{
    if (player < 0) return -1;
    return CPadSelect::Instance().padOfSide[player & 1];
}

void CBtlPauseMenu::OpenSubScreen(int32_t kind)
{
    // One sub-screen at a time: Draw and UpdateSubScreen each serve just the first they find.
    if (SubScreenOpen()) return;
    const int32_t pad = PausingPad();
    switch (kind) {
    case kPauseCommandList:
        commandView = std::make_unique<CCommandView>();
        commandView->layer = layer + 3;
        // Without a pausing player the list opens for side 0.
        commandView->side = commandView->openingSide = std::max(player, 0) & 1;
        commandView->pad = std::max(pad, 0);
        GetSideCharacters(commandView->sideCharacters);
        commandView->Reset(0);
        break;
    case kPauseSound:
        soundPage = OpenBattleSoundPage(layer + 3);
        break;
    case kPauseButtons:
        padSet = std::make_unique<CPadSetCS>();
        padSet->layer = layer + 3;
        if (pad >= 0) padSet->SetColumnPad(0, pad);
        padSet->Open();
        break;
    case kPauseKeyboard:
        keyboardSet = std::make_unique<CKeyboardSetCS>();
        keyboardSet->layer = layer + 3;
        if (pad >= 0) keyboardSet->SetPlayerColumns();
        keyboardSet->Open();
        break;
    default: return;
    }
    // The row list fades out behind the sub-screen and returns when UpdateSubScreen finds it
    // finished.
    menuVisible = 0;
    inputActive = 0;
}

void CBtlPauseMenu::UpdateSubScreen()
{
    bool finished = false;
    if (commandView) {
        commandView->Update();
        finished = commandView->finished != 0;
    } else if (soundPage) {
        finished = UpdateBattleSoundPage(*soundPage);
    } else if (padSet) {
        padSet->Update();
        finished = padSet->finished != 0;
    } else if (keyboardSet) {
        keyboardSet->Update();
        finished = keyboardSet->finished != 0;
    }
    if (!finished) return;
    ReleaseSubScreens();
    menuVisible = 1;
    inputActive = 1;
}

std::unique_ptr<COptionSound> OpenBattleSoundPage(int32_t layer)
{
    auto page = std::make_unique<COptionSound>(kBattleSoundPageMode);
    page->SetLayer(layer);
    page->SetResources(GetSystemSheet(kSheetWindowA), GetButtonIconTexture(), nullptr);
    page->Build();
    page->Open(kBattleSoundPageMode, 1);
    return page;
}

bool UpdateBattleSoundPage(COptionSound& page)
{
    if (page.Update() == -1) page.StartClose();
    // Applied in every frame the page is updated, so a volume change takes effect while the page
    // is still open.
    ApplyVolumeOptions();
    return page.IsClosed();
}

void CBtlPauseMenu::ReleaseSubScreens()
{
    if (commandView) {
        // The command view has a thread of its own, which is joined before the view is destroyed.
        commandView->JoinThread();
        commandView.reset();
    }
    soundPage.reset();
    padSet.reset();
    keyboardSet.reset();
}

void CBtlPauseMenu::OpenLessonSelect()
{
    CTutorialManager& manager = GetTutorialManager();
    TutorialSelectRequest request;
    // Mode 5 asks for the course of the main player's character. Any other mode passes owner kind
    // 1 and no character (-1).
    request.ownerKind = mode == 5 ? 0 : 1;
    request.courseChara = mode == 5 ? MainPlayerCharacter() : -1;
    request.filter = manager.filter;
    request.layer = layer + 3;
    request.askBeforeLeaving = 0;
    request.rowOffset = 1;
    // The lesson chosen here keeps the music of the running battle.
    if (const int32_t bgm = GetCurrentBgm(); bgm >= 0) manager.bgmNumber = bgm;
    manager.OpenMenu(request);
    lessonSelect = 1;
    menuVisible = 0;
    inputActive = 0;
}

void CBtlPauseMenu::UpdateLessonSelect()
{
    CTutorialMenu& menu = GetTutorialMenu();
    menu.courseChara = MainPlayerCharacter();
    menu.Update();
    if (!menu.closed) return;
    // Read before CloseMenu ends the lesson menu the result belongs to.
    const bool chosen = menu.result == 1;
    GetTutorialManager().CloseMenu();
    lessonSelect = 0;
    if (chosen) {
        Close(kPauseChallengeSelect);
        return;
    }
    // Leaving without a lesson goes back to the row list, and the pause stays open.
    chosenKind = kPauseContinue;
    menuVisible = 1;
    inputActive = 1;
}

void CBtlPauseMenu::InputStep()
{
    if (lessonSelect) {
        UpdateLessonSelect();
        return;
    }
    if (SubScreenOpen()) {
        UpdateSubScreen();
        return;
    }
    if (confirmation) {
        confirmation->Update();
        // An answer counts once the window has closed, with state 0 and a result set. Result 2
        // accepts, and any other just gives the list its input back.
        if (confirmation->state == 0 && confirmation->result != 0) {
            const bool accepted = confirmation->result == 2;
            confirmation.reset();
            inputActive = 1;
            if (accepted) {
                Close(confirmationKind);
                // Must follow Close, which may have set it. A confirmed choice fades the dimming
                // out and not to black.
                fadeToBlack = 0;
            }
        }
        return;
    }
    if (!inputActive) return;
    PauseMenuInput in;
    g_reader(player, in);
    CSceneDlgItem* row = rows.At(cursor);
    // With no row under the cursor a confirm still passes and closes as continue, so an empty list
    // can't trap the player.
    const bool confirm = in.confirm && (row == nullptr || row->enabled);
    // Without resume a cancel does nothing, and the player has to choose a row.
    const bool cancel = in.cancel && resumeAllowed != 0;
    if (confirm) {
        PauseMenuPlaySe(kSeDecideElement);
        const int32_t kind = row ? row->id : kPauseContinue;
        switch (kind) {
        case kPauseContinue: Close(kPauseContinue); break;
        case kPauseCharaSelect:
        case kPauseSinglePlayMenu:
        case kPauseExit:
        case kPauseRepMenu:
        case kPauseNetExit: OpenConfirmation(kind); break;
        case kPauseCommandList:
        case kPauseSound:
        case kPauseButtons:
        case kPauseKeyboard: OpenSubScreen(kind); break;
        // These rows are changed with left and right. A confirm plays the sound and leaves the
        // menu open, as DecideResult picks up their values.
        case kPauseChallengeRestart:
        case kPauseBattleSpeed:
        case kPauseInputDisplay: break;
        case kPauseChallengeSelect: OpenLessonSelect(); break;
        default: Close(kind); break;
        }
        return;
    }
    if (cancel) {
        PauseMenuPlaySe(kSeCancelElement);
        Close(kPauseContinue);
        return;
    }
    if (in.direction == 8 || in.direction == 2) {
        if (rows.Count() > 0) {
            MoveCursor(in.direction == 8 ? -1 : 1);
            PauseMenuPlaySe(kSeCursorElement);
        }
    } else if ((in.direction == 4 || in.direction == 6) && row != nullptr && row->valueKind == 1) {
        // A value row without values has nothing to step through.
        const int32_t count = int32_t(row->children.size());
        if (count > 0) {
            // Going left adds count - 1 in place of subtracting, which avoids a negative
            // remainder: with 3 values, 0 becomes (0 + 2) % 3 = 2.
            row->selection = (row->selection + (in.direction == 4 ? count - 1 : 1)) % count;
            PauseMenuPlaySe(kSeCursorElement);
        }
    }
}

// Reads the values from the rows, so it must run before Release deletes them. The values are
// stored whichever row closed the menu, a cancel included.
void CBtlPauseMenu::DecideResult()
{
    result = ResultOfKind(chosenKind);
    // The lesson options are the lesson manager's own: edited here, used by the running lesson.
    CTutorialManager& lesson = GetTutorialManager();
    if (CSceneDlgItem* speed = rows.FindById(kPauseBattleSpeed); speed && !speed->children.empty()) {
        const int32_t value = speed->GetValue();
        if (value != lesson.speedLevel) {
            lesson.speedLevel = value;
            // 101 is the result of a retry, so continuing with a changed speed restarts the
            // lesson. Any other choice keeps its own result.
            if (result == 1) result = 101;
        }
    }
    if (CSceneDlgItem* restart = rows.FindById(kPauseChallengeRestart); restart && !restart->children.empty()) {
        lesson.autoRestart = restart->GetValue();
    }
    if (CSceneDlgItem* history = rows.FindById(kPauseInputDisplay); history && !history->children.empty()) {
        lesson.inputHistoryOption = history->GetValue();
    }
    if (CSceneDlgItem* assist = rows.FindById(kPauseToReplayAssist); assist && !assist->children.empty()) {
        GetReplayTakeover().side = assist->GetValue();
    }
}

// One frame of the menu. The result becomes non-zero in the last fading frame or in the failed
// state, and the state is idle from then on.
void CBtlPauseMenu::Update()
{
    ++stateFrames;
    ++activeFrames;
    // Appears in 9 frames and vanishes in 17 (255 / 15). That equals the one closing and sixteen
    // fading frames, so the list is gone just as the menu ends.
    menuAlpha = menuVisible ? std::min(255, menuAlpha + 30) : std::max(0, menuAlpha - 15);
    switch (state) {
    case kOpening: {
        const bool immediate = (flags & 0x100) != 0;
        dimAlpha = immediate ? 255 : std::min(255, stateFrames * 255 / 8);
        if (!immediate) {
            // The dimming goes on while the worker runs, and then holds at full until the rows are
            // there.
            if (!loaderFinished.load()) return;
            if (loader_.joinable()) loader_.join();
            if (!loaded) {
                state = kFailed;
                return;
            }
        }
        // Even a quick load waits for 8 frames, so the dimming is complete before the list
        // appears.
        if (!immediate && stateFrames < 8) return;
        state = kOpen;
        stateFrames = 0;
        menuVisible = 1;
        // The first flag set in table order wins. The menu closes in the frame it would have
        // opened, without taking input, and fades to black.
        for (const auto& [bit, kind] : kAutomatic) {
            if (flags & bit) {
                chosenKind = kind;
                fadeToBlack = 1;
                state = kClosing;
                menuVisible = 0;
                return;
            }
        }
        if (flags & 0x400000) {
            const int32_t index = rows.FindIndexById(initialCursorId);
            if (index >= 0) {
                // From row 0 a move by index lands on that row, and MoveCursor sets the scroll
                // position with it.
                cursor = 0;
                MoveCursor(index);
            }
        }
        // Directions held when the menu opened start their repeat anew.
        if (const int32_t pad = PausingPad(); player < 0 || pad >= 0) ResetPadRepeatState(pad);
        const CTutorialManager& lesson = GetTutorialManager();
        const std::pair<int32_t, int32_t> lessonRows[] = {{kPauseBattleSpeed, lesson.speedLevel},
                                                          {kPauseChallengeRestart, lesson.autoRestart},
                                                          {kPauseInputDisplay, lesson.inputHistoryOption}};
        // Puts each value row on the lesson's current setting. DecideResult compares and writes
        // these back, so a speed row left on another value would turn a plain continue into a
        // restart.
        for (const auto& [id, value] : lessonRows) {
            CSceneDlgItem* row = rows.FindById(id);
            for (size_t i = 0; row != nullptr && i < row->children.size(); ++i) {
                if (row->children[i]->id == value) row->selection = int32_t(i);
            }
        }
        break;
    }
    case kOpen: InputStep(); break;
    case kClosing:
        state = kFading;
        stateFrames = 0;
        break;
    case kFading:
        // Falls to zero in 16 frames; frame 8 gives 255 - 127 = 128.
        dimAlpha = std::max(0, 255 - stateFrames * 255 / 16);
        if (stateFrames >= 16) {
            DecideResult();
            Release();
            state = kIdle;
        }
        break;
    case kFailed:
        // The same result as continue, so a menu that could not load sends the player back to the
        // battle.
        result = 1;
        Release();
        state = kIdle;
        break;
    default: break;
    }
}

D3DTEX_ST* GetButtonIconTexture()
{
    return GetSystemSettingData().GetWord131() != 0 ? GetSystemSheet(kSheetButtonType2) : GetKeyGuideButtonSheet();
}

namespace {

constexpr int32_t kPauseSysRetBattle = 21;
constexpr int32_t kPauseValueX = 712, kPauseValueWidth = 200;

// The row's help line: the current value's when it has one, else the row's own.
const char* PauseHelpLineOf(const CSceneDlgItem& row)
{
    if (row.valueKind == 1 && row.selection >= 0 && row.selection < int32_t(row.children.size())) {
        const CSceneDlgItem& value = *row.children[size_t(row.selection)];
        if (value.subText && *value.subText.get()) return value.subText.get();
    }
    return row.subText ? row.subText.get() : "";
}

// The title strip's sheet and source row: the lesson titles in lessons and missions.
std::pair<int32_t, int32_t> PauseTitleStripOf(int32_t mode)
{
    if (mode == 5) return {kSheetTitle2, 32};
    if (mode == 6) return {kSheetTitle2, 64};
    return {kSheetTitle0, 32};
}

}  // namespace

// Scales a row's distance from the centre by how far the window has opened. Five rows give a
// height of 268: the first row is at -58 + 360 - 12 = 290 when open, and at -29 + 360 - 12 = 319
// when half open.
int32_t CBtlPauseMenu::RowY(int32_t visibleIndex, int32_t listHeight, int32_t openHeight, int32_t centre)
{
    return (76 - listHeight / 2 + 28 * visibleIndex) * openHeight / listHeight + centre - 12;
}

void CBtlPauseMenu::Draw()
{
    if (commandView) commandView->Draw();
    else if (soundPage) soundPage->Draw();
    else if (padSet) padSet->Draw();
    else if (keyboardSet) keyboardSet->Draw();
    if (confirmation) confirmation->Draw();
    if (lessonSelect) GetTutorialMenu().Draw();
    // While closing, dimAlpha falls from 255 to 0. Fading to black takes the dimming from 128 up
    // to 255, and otherwise it goes from 128 down to 0.
    const int32_t dim = fadeToBlack ? std::min(255, (255 - dimAlpha) * 127 / 255 + 128) : dimAlpha * 128 / 255;
    if (loaderFinished.load() && loaded) {
        const int32_t total = rows.Count();
        const int32_t n = std::min(total, kVisibleRows);
        // 28 pixels for each row plus 128 for the title above and the help line below.
        const int32_t h = 28 * n + 128;
        // Keeps the lower edge at or above 641. A half height of 281 still fits around 360, while
        // a height of 576 moves the centre to 353.
        const int32_t centre = h / 2 >= 282 ? 641 - h / 2 : 360;
        const float u = 1.0f - float(menuAlpha) / 255.0f;
        // The window opens fast and slows down: at menuAlpha 120 a height of 268 has already
        // reached 192.
        const int32_t v = int32_t(float(h) * (1.0f - u * u));
        const uint32_t alpha = uint32_t(menuAlpha) << 24;
        if (CBMFont* font = GetBMFont(GetBMFontCurrentSlot()); font != nullptr) {
            for (int32_t i = 0; i < n; ++i) {
                const CSceneDlgItem* row = rows.At(topRow + i);
                if (row == nullptr) continue;
                const int32_t y = RowY(i, h, v, centre);
                const uint32_t colour = (row->enabled ? 0x00FFFFFFu : 0x009E9E9Eu) | alpha;
                font->DrawText(nullptr, 200, y, row->text ? row->text.get() : "", colour, layer + 1);
                const int32_t values = int32_t(row->children.size());
                if (row->valueKind == 1 && row->selection >= 0 && row->selection < values) {
                    const CSceneDlgItem& value = *row->children[size_t(row->selection)];
                    font->DrawTextCentered(nullptr, kPauseValueX, y, value.text ? value.text.get() : "", colour, layer + 1);
                    // The arrows point where the value can still go: right from the first, left from
                    // the last, both in between.
                    const int32_t limit = row->selection == 0 ? -1 : row->selection == values - 1 ? 1 : 0;
                    if (values > 1 && menuAlpha > 0)
                        DrawValueArrows(kPauseValueX - kPauseValueWidth / 2, y, kPauseValueWidth, limit, 0x00FFFFFFu | alpha, layer + 1);
                }
            }
        }
        // The cursor stands on the selected row.
        if (cursor >= topRow && cursor < topRow + n) {
            // The cursor takes its position from RowY like the text, so it moves along while the
            // window opens.
            rowCursor.x = 640;
            rowCursor.y = RowY(cursor - topRow, h, v, centre) + 10;
            rowCursor.layer = layer + 1;
            rowCursor.alpha = menuAlpha;
            rowCursor.visible = menuAlpha > 0 ? 1 : 0;
            rowCursor.Update();
            rowCursor.Render();
        }
        if (menuAlpha > 0) {
            DrawMenuBandWindow(640, centre, 1280, v, 0x00FFFFFFu | alpha, layer);
            if (total > kVisibleRows)
                DrawScrollBar(1180, centre - v / 2 + 64, topRow, kVisibleRows, total, std::max(0, v - 128), uint32_t(menuAlpha),
                              activeFrames, layer + 1);
            const auto [sheet, sourceRow] = PauseTitleStripOf(mode);
            if (D3DTEX_ST* titles = GetSystemSheet(sheet))
                DrawTextureRect(nullptr, titles, 512, centre - v / 2 + 16, 256, 32, 0, sourceRow, 256, 32,
                                0x00FFFFFFu | alpha, 0, layer + 1, false);
            // Lessons and missions name the current item above the list.
            if (mode == 5 || mode == 6) {
                const CTutorialManager& lesson = GetTutorialManager();
                DrawTutorialItemTitleBox(lesson.course, lesson.itemIndex, std::max(0, centre - v / 2 - 56), 0x00FFFFFFu | alpha, layer + 1);
            }
            if (const CSceneDlgItem* row = rows.At(cursor))
                DrawGuideTextFitted(190, centre + v / 2 - 32, 1068, 1100, PauseHelpLineOf(*row), 0x00FFFFFFu | alpha, layer + 1);
        }
    }
    // The guide shows only while the list itself takes input, so not under a sub-screen, a
    // confirmation or a closing menu.
    if (inputActive && state == kOpen && menuAlpha > 0) {
        char guide[256];
        if (resumeAllowed != 0) {
            // Each doubled percent sign prints as one, so the guide bar receives marks such as
            // %OK% in front of the texts. The cancel hint appears under the same condition as the
            // cancel itself.
            std::snprintf(guide, sizeof guide, "%%DPAD_V%%%s %%OK%%%s %%CANCEL%%or%%START%%%s", GetSysString(SYSSTR_SELECT),
                          GetSysString(SYSSTR_ACCEPT), GetSysString(kPauseSysRetBattle));
        } else {
            std::snprintf(guide, sizeof guide, "%%DPAD_V%%%s %%OK%%%s", GetSysString(SYSSTR_SELECT), GetSysString(SYSSTR_ACCEPT));
        }
        DrawKeyGuideBar(640, 688, 2, guide, 0x00FFFFFFu | uint32_t(menuAlpha) << 24, layer + 1, activeFrames);
    }
    DrawColorRectSolid(nullptr, 0, 0, 1280, 720, uint32_t(dim) << 24, layer, false);
}

// ---- the pause slot ---------------------------------------------------------------------------------

int32_t OpenBattlePauseMenu(int32_t player, const PauseMenuRequest& request)
{
    // Cleared first, so the answer of the previous pause can't be read as this one's.
    g_slot.action = -1;
    g_slot.ready = 0;
    g_slot.menu = std::make_unique<CBtlPauseMenu>();
    CBtlPauseMenu& m = *g_slot.menu;
    m.Reset();
    m.layer = kOpenLayer;
    m.player = player;
    m.mode = request.mode;
    m.flags = request.flags;
    m.reserved[0] = request.reserved[0];
    m.reserved[1] = request.reserved[1];
    m.resumeAllowed = request.resumeAllowed;
    m.initialCursorId = request.initialCursorId;
    // Must come last: the worker reads mode, flags and resumeAllowed as soon as it starts.
    m.StartLoad();
    return 1;
}

void UpdateBattlePauseMenu()
{
    if (g_slot.menu) g_slot.menu->Update();
}

void UpdatePauseMenuAndMapResult()
{
    UpdateBattlePauseMenu();
    // Without a menu the result counts as 1 and the action becomes 0. A call after closing
    // therefore overwrites the stored action, which has to be read before that.
    const int32_t result = g_slot.menu ? g_slot.menu->result : 1;
    if (result != 0) {
        g_slot.action = PauseMenuActionOf(result);
        g_slot.ready = 1;
    }
}

void DrawBattlePauseMenu()
{
    if (g_slot.menu) g_slot.menu->Draw();
}

void CloseBattlePauseMenu()
{
    g_slot.menu.reset();
}

// Returns 1 in the call that closes the menu and 0 while it runs or when none is open.
// UpdatePauseMenuAndMapResult has to run first, because the result goes with the menu.
int32_t ClosePauseMenuIfResult()
{
    if (!g_slot.menu || g_slot.menu->result == 0) return 0;
    CloseBattlePauseMenu();
    return 1;
}

int32_t GetPauseMenuAction() { return g_slot.action; }
bool IsPauseMenuOpen() { return g_slot.menu != nullptr; }
bool IsPauseMenuActionReady() { return g_slot.ready != 0; }
CBtlPauseMenu* GetBattlePauseMenu() { return g_slot.menu.get(); }
