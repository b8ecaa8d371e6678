/*
 * Runs the single-play course menu as a state machine, stepped and drawn once per scene call until
 * its done flag is set. States 0 to 2 load and fade in, 4 picks a course, 7 to 9 pick an opponent
 * or a starting route entry, 6 fades out and starts the course, and 5 fades out to the title.
 * Setup must come first, because it turns a requested play kind into a course that starts without
 * the menu. Choices collect in one menu record; starting a course copies them into the battle
 * status and the local side's record, which the following scenes use.
 */
#include "code/scene/coursemenu/coursemenu.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/world/creditline.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/savedata/savedata.h"
#include "code/scene/charaselect/charagrid.h"
#include "code/scene/frontend/frontend.h"
#include "code/scene/tutorial/tutoloadscreen.h"
#include "code/scene/tutorial/tutomanager.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/sysgrpfont/sysstring.h"
#include "code/talk/talkplayer.h"
#include "code/sceneproc/modes/gamemode.h"
#include "code/btlfunc/info/btlstatus.h"
#include "code/padinput/padstate.h"
#include "code/btlfunc/training/btltrainingdummy.h"
#include "code/replay/dummyrecorder.h"
#include "code/savedata/trainingsetting.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

namespace {

ARCADE_MENU_SCENE g_menu;
// False makes the next scene call run the setup even without an entry parameter.
bool g_setUp = false;

constexpr int32_t kMenuSeDecide = 151, kMenuSeMove = 152, kMenuSeCancel = 143;
// The fade runs between 10000 (black) and 0, so a full fade takes 31 frames: 30 steps cover 9990
// and the last one is clamped.
constexpr int32_t kFadeStep = 333;
constexpr int32_t kMenuBgm = 99;
// "AcTraining Start Time" 0-10 in seconds.
constexpr std::array<int32_t, 11> kStartSeconds = {0, 240, 360, 480, 600, 720, 900, 1200, 1500, 1800, 30};

void CourseMenuPlaySe(int32_t n)
{
    CSoundEffect_Manager::Play("normal_se", n);
}

// Looked up on each call, so it follows a change of the local side.
BATTLE_PC_INFO& LocalRecord()
{
    return GetPcInfo(GetBtlStatus().localSide);
}

void CourseMenuSetState(int32_t state)
{
    g_menu.state = state;
    // The update raises this before it looks at the state, so a new state sees 1 on its first
    // frame. The route lists rely on that to load once.
    g_menu.stateFrames = 0;
}

// List numbers 7, 8 and 9 double as state numbers. The list decides what is drawn and the state
// what is updated; they part when a choice is made, so the list stays visible while state 6 fades
// out. The option is cleared because it means a character in list 7 but a route index in 8 and 9.
void OpenList(int32_t list)
{
    g_menu.list = list;
    g_menu.listFrames = 0;
    g_menu.cursor = 0;
    g_menu.option = 0;
    g_menu.lastDirection = 0;
    CourseMenuSetState(list);
}

// The route list of a course for the local side: the kind decides which table is read.
void LoadRouteList(int32_t playKind)
{
    // Set before the load, which takes no argument and goes by the play kind.
    GetBtlStatus().playKind = playKind;
    LocalRecord().LoadRouteForKind();
}

// While this dialog exists, ReadInput returns no input, so the page behind it stands still.
// ArcadeMenuUpdate steps the dialog, frees it once it has a result, and leaves for the title on
// result 2.
void OpenLeaveDialog()
{
    g_menu.leaveDialog = std::make_unique<CSceneMessageDlg>();
    g_menu.leaveDialog->Setup(0, 0);
    g_menu.leaveDialog->SetMessageText(GetSysString(14), 0);
    for (int32_t player = 0; player < 2; ++player) g_menu.leaveDialog->SetInputOption(0, player);
    g_menu.leaveDialog->Open();
}

struct MenuInput {
    int32_t direction = 0;
    bool decide = false;
    bool cancel = false;
};

MenuInput ReadInput()
{
    MenuInput in;
    if (g_menu.leaveDialog != nullptr) return in;
    CPadState pad;
    pad.ReadPlayer(GetBtlStatus().localSide, 0);
    // The direction byte is compared like a numeric keypad: 8 and 2 move through the courses, 4
    // and 6 through a strip.
    in.direction = int32_t((pad.Direction() >> 8) & 0xFF);
    in.decide = pad.IsConfirm(1);
    in.cancel = pad.IsCancelPressed();
    return in;
}

// Turns the chosen course into a play kind: 0, 6 and 7 give 0, 1 gives 2, 2 gives 3, 3 gives 1 and
// 5 gives 4. The two numberings differ, so neither may be used in place of the other.
void StartCourse()
{
    BATTLE_PC_INFO& r = LocalRecord();
    BTL_STATUS& status = GetBtlStatus();
    CSceneControl::RequestVersusLoad(0, 0);
    GetSceneState().entryParameter = 1;
    int32_t playKind = 255;
    switch (g_menu.course) {
    case 0:
        playKind = 0;
        // Cannot wait for the common assignment at the end: the route load below already depends
        // on the play kind.
        status.playKind = 0;
        r.ResetForStage(false);
        r.LoadRouteForKind();
        StartArcadeRun();
        break;
    case 1:
    case 2:
        playKind = g_menu.course + 1;
        // The route was loaded earlier, when its list opened or in the setup for a requested run;
        // just the chosen starting index is applied here.
        r.RotateRoute(g_menu.option);
        break;
    case 3: {
        r.InitAcTrainingClock(AcTrainingStartSeconds());
        auto& w = r.acTraining.words;
        // Both word pairs, 2-3 and 6-7, take the local player's own character and colour. Words 4
        // and 5 take the opponent and its stage, with stage 0 when the character table has no
        // valid entry for it.
        w[2] = w[6] = r.chara;
        w[3] = w[7] = r.color;
        w[4] = g_menu.option;
        const BTL_CHARA_ENTRY* e = g_menu.option >= 0 ? GetBtlCharaTable().GetValid(uint32_t(g_menu.option)) : nullptr;
        w[5] = e != nullptr ? e->stage : 0;
        // Training starts clean: the training settings at their defaults (the menu's cursor with
        // them), the recorder's state afresh and its ten recorded slots emptied.
        TRAINING_SETTING::ResetAll();
        DummyRecorderInit();
        EraseAllDummySlots();
        playKind = 1;
        break;
    }
    case 5:
        // A route without entries is left alone. Otherwise the first entry is replaced as a whole,
        // so nothing but the random opponent differs from a default entry.
        if (r.route.count > 0) {
            STAGE_TABLE_ENTRY fresh;
            fresh.enemy = PickRandomChara(-1);
            r.route.entries[0] = fresh;
        }
        playKind = 4;
        break;
    case 6:
    case 7:
        // Course 6 does not turn on the boss rush when the special arcade flag is already set.
        if (g_menu.course == 6 && status.specialArcade == 0) status.bossRush = 1;
        if (g_menu.course == 7) status.specialArcade = 1;
        // These runs fight their computer opponents at the fixed level of the special runs.
        status.specialComLevel = 4;
        playKind = 0;
        status.playKind = 0;
        r.ResetForStage(false);
        r.LoadRouteForKind();
        StartArcadeRun();
        break;
    default: break;
    }
    status.playKind = playKind;
    r.playKindCopy = playKind;
    // Clears the request, so the next setup opens the menu instead of starting the same course
    // again.
    status.requestedKind = -1;
    g_menu.done = 1;
}

// On a choice page: decide goes on to the start, cancel asks whether to leave the menu.
void DecideOrAskToLeave(const MenuInput& in)
{
    // State 6 fades to black first and calls StartCourse at the end of the fade. Decide wins when
    // both buttons are pressed.
    if (in.decide) {
        CourseMenuSetState(6);
        CourseMenuPlaySe(kMenuSeDecide);
    } else if (in.cancel) {
        CourseMenuPlaySe(kMenuSeCancel);
        OpenLeaveDialog();
    }
}

void UpdateHighlights()
{
    for (int32_t j = 0; j < 4; ++j) {
        int32_t& h = g_menu.highlight[size_t(j)];
        // Course 0 is also the value before anything is chosen, so the highlights then follow the
        // cursor, one step a frame and 16 frames to full. Once course 1, 2 or 3 is chosen, its row
        // jumps to 16 and the others to 0.
        if (g_menu.course != 0)
            h = j == g_menu.course ? 16 : 0;
        else
            h = std::clamp(h + (j == g_menu.cursor ? 1 : -1), 0, 16);
    }
}

// The challenge of a score attack (-2), time attack (-3) or survival (-4) run; true once loaded.
bool StepChallengeLoad()
{
    CTutorialLoadScreen& screen = GetTutorialLoadScreen();
    // Called every frame from state 0. The two blocks are not exclusive: the call that begins the
    // load also polls it for the first time.
    if (g_menu.loadScreenState == 0) {
        const int32_t kind = GetBtlStatus().playKind;
        screen.Begin(kind == 3 ? -3 : kind == 4 ? -4 : -2, kCourseArcade, 999, 0, true);
        g_menu.loadScreenState = 1;
    }
    if (g_menu.loadScreenState == 1) {
        if (screen.UpdateAndTakeResult() == 0) return false;
        screen.End(false);
        // Leaving 1 matters to ArcadeMenuRelease, which ends a load still marked as running.
        g_menu.loadScreenState = 2;
    }
    return true;
}

}  // namespace

ARCADE_MENU_SCENE& GetArcadeMenu()
{
    return g_menu;
}

int32_t AcTrainingStartSeconds()
{
    // Taken by reference, so the default is written back to the save data. Setting 0 becomes 4,
    // which gives 600 seconds; anything above 10 reads the last entry, 30 seconds.
    uint32_t& option = GetSaveDataSet().gameSettingEx.record.trainingStartIndex;
    if (option == 0) option = 4;
    return kStartSeconds[std::min<size_t>(option, kStartSeconds.size() - 1)];
}

int32_t NextSelectableCharacter(int32_t key, int32_t direction)
{
    const int32_t count = GetCharaOrderCount();
    if (count <= 0) return key;
    // A key whose order position is negative is searched from position 0.
    int32_t pos = std::max(0, GetCharaOrderPos(key));
    for (int32_t step = 0; step < count; ++step) {
        // Going back adds count - 1 instead of subtracting 1, which keeps the remainder from
        // turning negative: with 5 characters, position 0 goes to (0 + 4) % 5 = 4. The loop tries
        // the starting position last, so it ends even when no other character qualifies.
        pos = (pos + (direction < 0 ? count - 1 : 1)) % count;
        const int32_t chara = GetCharaAtOrderPos(pos);
        const BTL_CHARA_ENTRY* e = chara >= 0 ? GetBtlCharaTable().GetValid(uint32_t(chara)) : nullptr;
        if (e != nullptr && e->unselect == 0 && e->norandom == 0 && IsCharaSelectable(uint32_t(chara))) return chara;
    }
    return key;
}

void StartArcadeRun()
{
    CSceneControl::RequestVersusLoad(0, 0);
    GetSceneState().entryParameter = 1;
    // Cleared before the early return below, so a leftover talk is not carried into a run whose
    // opening talk was already heard.
    TalkPending() = 0;
    TalkFollowUpCode() = 0;
    // The run opens with its talk, once per run: the versus screen follows the talk (quick-loading
    // after the talk of a boss rush or special arcade run).
    if (LocalRecord().talkDone != 0) return;
    const BTL_STATUS& status = GetBtlStatus();
    const int32_t mode = TalkModeFromScene(GetSceneState().sceneId);
    // The follow-up is entered when the talk reports that it started; otherwise the versus request
    // made above stands.
    if (status.bossRush != 0 || status.specialArcade != 0) {
        if (StartTalk40(mode) != 0) EnterVersusFromTalk256();
    } else if (StartTalk00(mode) != 0) {
        EnterVersusFromTalk255();
    }
}

namespace {

void ReleaseCourseSheets()
{
    for (D3DTEX_ST*& texture : g_menu.textures) {
        if (texture != nullptr) ReleaseTexture(texture);
        // Emptied slots make a second release harmless and let LoadCourseSheets fill them again,
        // since it skips slots that are in use.
        texture = nullptr;
    }
}

void LoadCourseSheets()
{
    for (size_t i = 0; i < std::size(kCourseSheetFiles); ++i) {
        if (g_menu.textures[i] != nullptr) continue;
        g_menu.textures[i] = LoadTextureFile(kCourseSheetFiles[i]);
        // A failed sheet stays null, and the drawing tests its sheet pointers before using them.
        if (g_menu.textures[i] == nullptr)
            LogDataError("ArcadeMenuSetup", __LINE__, "cannot read %s; the menu draws without it", kCourseSheetFiles[i]);
    }
}

}  // namespace

void ArcadeMenuSetup()
{
    g_menu.leaveDialog.reset();
    // The sheets are raw pointers, so they must be released before the record is overwritten
    // below, or they would be lost. The cursor alone is carried over, so the menu reopens on the
    // same course.
    ReleaseCourseSheets();
    g_menu.plate.ReleaseLayers();
    const int32_t cursor = g_menu.cursor;
    g_menu = ARCADE_MENU_SCENE{};
    g_menu.cursor = std::clamp(cursor, 0, 3);
    BTL_STATUS& status = GetBtlStatus();
    const int32_t requested = status.requestedKind;
    if (requested >= 0) status.playKind = requested;
    // Kinds 0, 1, 4, 6 and 7 return at once, without sheets or plate, because they go straight to
    // their battle. Kinds 2 and 3 also skip the sheets but still prepare the plate.
    switch (requested) {
    case 0: g_menu.course = 0, g_menu.startAtOnce = 1; return;
    case 1: g_menu.course = 3, g_menu.startAtOnce = 1; return;
    case 6: g_menu.course = 6, g_menu.startAtOnce = 1; return;
    case 7: g_menu.course = 7, g_menu.startAtOnce = 1; return;
    case 4:
        g_menu.course = 5;
        g_menu.showLoadScreen = g_menu.startAtOnce = 1;
        return;
    case 2:
    case 3:
        g_menu.course = requested - 1;
        g_menu.list = requested == 2 ? 8 : 9;
        // Loaded already here, because the run starts from state 0 and never reaches the list
        // state that would load it.
        LoadRouteList(requested);
        g_menu.showLoadScreen = g_menu.startAtOnce = 1;
        break;
    default:
        // Music that is already playing is left to run on instead of starting over.
        if (GetCurrentBgmNumber() != kMenuBgm) {
            OpenBgmStream(kMenuBgm);
            StartBgm();
        }
        LoadCourseSheets();
        break;
    }
    // The local side's plate, its four layers read once.
    const int32_t side = status.localSide == 1 ? 1 : 0;
    g_menu.plate.side = side;
    g_menu.plate.owner = side;
    g_menu.plate.LoadLayers(GetPcInfo(side).chara);
}

void ArcadeMenuUpdate()
{
    if (g_menu.leaveDialog != nullptr) {
        g_menu.leaveDialog->Update();
        if (g_menu.leaveDialog->result != 0) {
            // Copied first, because the reset frees the dialog that holds it.
            const int32_t result = g_menu.leaveDialog->result;
            g_menu.leaveDialog.reset();
            if (result == 2) CourseMenuSetState(5);
        }
    }
    const MenuInput in = ReadInput();
    ++g_menu.stateFrames;
    switch (g_menu.state) {
    case 0:
        // A challenge run loads its challenge course first (the menu is skipped: its items are
        // drawn at random in the battle).
        if (g_menu.showLoadScreen != 0 && !StepChallengeLoad()) break;
        CourseMenuSetState(1);
        // A requested course starts without the fade. The return skips the counters, and the scene
        // procedure sees the done flag in the same call.
        if (g_menu.startAtOnce != 0) {
            g_menu.done = 1;
            StartCourse();
            return;
        }
        break;
    case 1:
        // Lasts one frame, so the credit text is selected once before the fade-in begins.
        CourseMenuSetState(2);
        SelectCreditTextKind();
        break;
    case 2:
        g_menu.fade = std::max(0, g_menu.fade - kFadeStep);
        // A score or time attack asked for by the caller opens on its route list, not the courses.
        if (g_menu.fade == 0) CourseMenuSetState(g_menu.list == 8 || g_menu.list == 9 ? g_menu.list : 4);
        break;
    case 4:
        if (in.direction == 8 || in.direction == 2) {
            // Adding 3 modulo 4 steps back by one: from course 0, up goes to 3.
            g_menu.cursor = (g_menu.cursor + (in.direction == 8 ? 3 : 1)) % 4;
            CourseMenuPlaySe(kMenuSeMove);
        } else if (in.decide) {
            g_menu.course = g_menu.cursor;
            CourseMenuPlaySe(kMenuSeDecide);
            // The opponent strip opens still: it slides only when the player moves it.
            g_menu.slideFrames = 9999;
            if (g_menu.course == 3) {
                OpenList(7);
            } else if (g_menu.course == 1 || g_menu.course == 2) {
                OpenList(g_menu.course == 1 ? 8 : 9);
            } else {
                // Arcade has nothing more to choose and goes straight to the fade-out.
                CourseMenuSetState(6);
            }
        } else if (in.cancel) {
            CourseMenuPlaySe(kMenuSeCancel);
            OpenLeaveDialog();
        }
        break;
    case 7:
        if (in.direction == 4 || in.direction == 6) {
            const int32_t direction = in.direction == 4 ? -1 : 1;
            g_menu.option = NextSelectableCharacter(g_menu.option, direction);
            g_menu.lastDirection = direction;
            // Restarts the strip's slide, in the direction stored above.
            g_menu.slideFrames = 0;
            CourseMenuPlaySe(kMenuSeMove);
        } else {
            if (in.decide) g_menu.cursor = 1;
            DecideOrAskToLeave(in);
        }
        break;
    case 8:
    case 9: {
        // Loads on the state's first frame only; the kinds are one above the course numbers, 2 for
        // score and 3 for time attack.
        if (g_menu.stateFrames == 1) LoadRouteList(g_menu.state == 8 ? 2 : 3);
        const int32_t count = LocalRecord().route.count;
        // The option runs from 0 to count - 2, so the last entry cannot be the start. With 5
        // entries, left from 0 gives 3 and right from 3 gives 0. With two or fewer there is a
        // single choice, and a direction changes nothing.
        if ((in.direction == 4 || in.direction == 6) && count > 2) {
            int32_t value = g_menu.option + (in.direction == 4 ? -1 : 1);
            if (value < 0) value = count - 2;
            if (value >= count - 1) value = 0;
            g_menu.option = value;
            CourseMenuPlaySe(kMenuSeMove);
        } else {
            DecideOrAskToLeave(in);
        }
        break;
    }
    case 5:
        // The title is requested once the screen is black; 255 then tells the scene procedure to
        // stop the music too.
        g_menu.fade = std::min(10000, g_menu.fade + kFadeStep);
        if (g_menu.fade >= 10000) {
            GetSceneState().sceneFlag = 0;
            GetSceneState().attractFlag = 0;
            CSceneControl::ReturnToTitle(1);
            GetSceneState().titleEntryMode = 1;
            g_menu.done = 255;
        }
        break;
    case 6:
        g_menu.fade = std::min(10000, g_menu.fade + kFadeStep);
        if (g_menu.fade >= 10000) StartCourse();
        break;
    default: break;
    }
    UpdateHighlights();
    ++g_menu.listFrames;
    ++g_menu.introFrames;
    // Stops at 9999, the value that stands for no slide.
    if (g_menu.slideFrames < 9999) ++g_menu.slideFrames;
}

namespace {

constexpr int32_t kPortraitWidth = 76, kPortraitHeight = 400, kPortraitColumns = 13;
constexpr int32_t kStripSlots = 9, kSlideFrames = 8;

// Slot k (0-8) of the opponent strip: the option value in the middle (slot 4), the characters
// before and after it in select order.
int32_t StripCharacter(int32_t k)
{
    // Walks outward from the middle: slot 2 is two steps back. Using the same search as the input
    // means the neighbours shown are the ones the next moves reach.
    int32_t chara = g_menu.option;
    for (int32_t step = 4; step > k; --step) chara = NextSelectableCharacter(chara, -1);
    for (int32_t step = 4; step < k; ++step) chara = NextSelectableCharacter(chara, 1);
    return chara;
}

// The opponent of route entry `index`, counted round the route; -1 without one.
int32_t RouteOpponent(int32_t index)
{
    const STAGE_TABLE& route = LocalRecord().route;
    if (route.loaded == 0 || route.count <= 0) return -1;
    // The index may be negative left of the middle, and C++ keeps the sign in a remainder. With 5
    // entries, -3 becomes (-3 + 5) % 5 = 2.
    const int32_t n = ((index % route.count) + route.count) % route.count;
    return route.entries[size_t(n)].enemy;
}

// Nine portraits 80 pixels apart from x 466, each slot 6 pixels higher than the one before,
// sliding in the last move's direction over 8 frames; the middle one at full brightness, the
// others at half, the one entering from the edge fading in; then the frame round the middle one
// and the arrows on both sides of it.
template <class CharaOfSlot>
void DrawOpponentStrip(CDrawList* list, CharaOfSlot charaOfSlot)
{
    D3DTEX_ST* sheet = g_menu.textures[kCourseSheetPortraits];
    if (sheet == nullptr) return;
    const int32_t slide = std::min(g_menu.slideFrames, kSlideFrames);
    // The strip starts one slot width off and closes in. Two frames after a move right it is 80 *
    // 6 / 8 = 60 pixels right of its place; from 8 frames on the offset is 0.
    const int32_t offset = g_menu.lastDirection * 80 * (kSlideFrames - slide) / kSlideFrames;
    const int32_t entering = g_menu.lastDirection > 0 ? kStripSlots - 1 : 0;
    for (int32_t k = 0; k < kStripSlots; ++k) {
        const int32_t chara = charaOfSlot(k);
        if (chara < 0) continue;
        const uint32_t grey = k == 4 ? 0xFFFFFFu : 0x808080u;
        uint32_t alpha = 255;
        if (g_menu.lastDirection != 0 && k == entering) alpha = uint32_t(255 * slide / kSlideFrames);
        // Character 15 is in column 2 of row 1, so its cut starts at u 152, v 400.
        const int32_t u = chara % kPortraitColumns * kPortraitWidth, v = chara / kPortraitColumns * kPortraitHeight;
        DrawTextureRect(list, sheet, 466 + 80 * k + offset, 88 - 6 * k, kPortraitWidth, kPortraitHeight, u, v, kPortraitWidth,
                        kPortraitHeight, alpha << 24 | grey, 0, 514, true);
    }
    // The middle portrait rests at x 786, y 64, so the frame leaves an 8 pixel border on every
    // side. It does not take the offset: the portraits slide behind it.
    DrawTextureRect(list, sheet, 778, 56, 92, 416, 988, 0, 92, 416, 0xFFFFFFFFu, 0, 515, true);
    DrawTextureRect(list, sheet, 738, 208, 48, 64, 1080, 0, 48, 64, 0xFFFFFFFFu, 0, 515, true);
    DrawTextureRect(list, sheet, 866, 208, 48, 64, 1080, 64, 48, 64, 0xFFFFFFFFu, 0, 515, true);
}

// The side panel of a list's course: its title cut, its line and its text cut taken at v.
void DrawSidePanelCuts(CDrawList* list, int32_t course, int32_t v, uint32_t alpha)
{
    D3DTEX_ST* side = g_menu.textures[kCourseSheetSide];
    if (side == nullptr) return;
    const uint32_t tint = alpha << 24 | 0xFFFFFF;
    DrawTextureRect(list, side, 688, 512, 208, 32, 0, 96 * course, 208, 32, tint, 0, 515, true);
    DrawTextureRect(list, side, 640, 532, 640, 16, 0, 96 * course + 32, 640, 16, tint, 0, 515, true);
    DrawTextureRect(list, side, 712, 548, 512, 64, 0, v, 512, 64, tint, 0, 515, true);
}

}  // namespace

void ArcadeMenuDraw()
{
    CDrawList* list = GetDefaultDrawList();
    if (g_menu.leaveDialog != nullptr) g_menu.leaveDialog->Draw();
    // Runs from 1 to 0 over 30 frames and is squared for the position, so the backdrop slows as it
    // arrives: at frame 15 it is at x -128 with alpha 127.
    const float a = std::max(0.0f, 1.0f - float(g_menu.introFrames) / 30.0f);
    const uint32_t alpha = uint32_t(255 - a * 255);
    if (D3DTEX_ST* backdrop = g_menu.textures[kCourseSheetBackdrop])
        DrawTextureRect(list, backdrop, int32_t(a * a * -512), 0, 1280, 720, 0, 0, 320, 180, alpha << 24 | 0xFFFFFF, 0, 512, true);
    D3DTEX_ST* sheet = g_menu.textures[kCourseSheetList];
    D3DTEX_ST* side = g_menu.textures[kCourseSheetSide];
    if (g_menu.list == 4) {
        for (int32_t j = 0; j < 4; ++j) {
            // Each row arrives 6 frames after the one above, the first at frame 16 and the last at
            // 34. Waiting rows have g above 1, which is why their alpha is clamped.
            const float g = float(std::max(0, 6 * j - g_menu.listFrames + 16)) / 16.0f;
            const int32_t slide = int32_t(g * g * 128);
            const int32_t x = 464 + 8 * j + slide;
            const uint32_t rowAlpha = uint32_t(std::clamp(1.0f - g, 0.0f, 1.0f) * 255);
            const int32_t y = 96 + 88 * j;
            if (sheet != nullptr) {
                if (j == g_menu.cursor) DrawTextureRect(list, sheet, x, y, 720, 80, 0, 464, 720, 80, rowAlpha << 24 | 0xFFFFFF, 0, 513, true);
                DrawTextureRect(list, sheet, x, y, 720, 80, 0, 544 + 80 * j, 720, 80, rowAlpha << 24 | 0xFFFFFF, 0, 514, true);
            }
            // The row's side panel comes up with its highlight, so the panel of the course under
            // the cursor (or chosen) is the one that shows.
            const uint32_t panelAlpha = uint32_t(std::clamp(g_menu.highlight[size_t(j)], 0, 16) * 255 / 16) * rowAlpha / 255;
            if (side != nullptr && panelAlpha > 0) {
                const uint32_t tint = panelAlpha << 24 | 0xFFFFFF;
                DrawTextureRect(list, side, 688 + slide, 512, 208, 32, 0, 96 * j, 208, 32, tint, 0, 515, true);
                DrawTextureRect(list, side, 640, 532, 640, 16, 0, 96 * j + 32, 640, 16, tint, 0, 515, true);
                DrawTextureRect(list, side, 712, 548, 512, 64, 0, 96 * j + 48, 512, 64, tint, 0, 515, true);
            }
        }
        if (side != nullptr) DrawTextureRect(list, side, 640, 352, 640, 36, 0, 400, 640, 36, alpha << 24 | 0xFFFFFF, 0, 515, true);
    } else if (g_menu.list == 7) {
        DrawOpponentStrip(list, [](int32_t k) { return StripCharacter(k); });
        DrawSidePanelCuts(list, 3, 96 * 3, alpha);
    } else {
        // A route list: the route's opponents, the chosen starting entry in the middle.
        DrawOpponentStrip(list, [](int32_t k) { return RouteOpponent(g_menu.option + k - 4); });
        DrawSidePanelCuts(list, g_menu.list == 8 ? 1 : 2, g_menu.list == 8 ? 240 : 272, alpha);
    }
    if (g_menu.plate.owner >= 0) g_menu.plate.Draw(64, 512, int32_t(alpha), 513);
    // The black cover uses the highest layer given here, 522; a fade of 5000 gives it alpha 127.
    if (g_menu.fade > 0) DrawColorRectSolid(list, 0, 0, 1280, 720, uint32_t(g_menu.fade * 255 / 10000) << 24, 522, true);
}

void ArcadeMenuRelease()
{
    // A challenge still loading goes with the menu.
    if (g_menu.loadScreenState == 1) GetTutorialLoadScreen().End(true);
    // Reset so that a second release does not end the load screen again.
    g_menu.loadScreenState = 0;
    g_menu.leaveDialog.reset();
    ReleaseCourseSheets();
    g_menu.plate.ReleaseLayers();
    g_setUp = false;
}

int32_t ArcadeMenuSceneProc()
{
    SceneState& scene = GetSceneState();
    if (scene.entryParameter != 0 || !g_setUp) {
        // Cleared before the update, because StartCourse can set it to 1 again within this same
        // call, and that value is meant for the scene that follows.
        scene.entryParameter = 0;
        ArcadeMenuSetup();
        g_setUp = true;
    }
    ArcadeMenuUpdate();
    // Tested after the update, so the frame that finishes the menu is not drawn and the sheets are
    // then released.
    if (g_menu.done == 0) ArcadeMenuDraw();
    if (g_menu.done != 0) {
        if (g_menu.done == 255) StopBgm();
        ArcadeMenuRelease();
    }
    return 1;
}
