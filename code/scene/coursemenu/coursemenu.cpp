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
#include "code/sceneproc/modes/gamemode.h"
#include "code/btlfunc/info/btlstatus.h"
#include "code/padinput/padstate.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

namespace {

ARCADE_MENU_SCENE g_menu;
bool g_setUp = false;

constexpr int32_t kMenuSeDecide = 151, kMenuSeMove = 152, kMenuSeCancel = 143;
constexpr int32_t kFadeStep = 333;
constexpr int32_t kMenuBgm = 99;
// "AcTraining Start Time" 0-10 in seconds.
constexpr std::array<int32_t, 11> kStartSeconds = {0, 240, 360, 480, 600, 720, 900, 1200, 1500, 1800, 30};

void CourseMenuPlaySe(int32_t n)
{
    CSoundEffect_Manager::Play("normal_se", n);
}

BATTLE_PC_INFO& LocalRecord()
{
    return GetPcInfo(GetBtlStatus().localSide);
}

void CourseMenuSetState(int32_t state)
{
    g_menu.state = state;
    g_menu.stateFrames = 0;
}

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
    GetBtlStatus().playKind = playKind;
    LocalRecord().LoadRouteForKind();
}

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
    in.direction = int32_t((pad.Direction() >> 8) & 0xFF);
    in.decide = pad.IsConfirm(1);
    in.cancel = pad.IsCancelPressed();
    return in;
}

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
        status.playKind = 0;
        r.ResetForStage(false);
        r.LoadRouteForKind();
        StartArcadeRun();
        break;
    case 1:
    case 2:
        playKind = g_menu.course + 1;
        r.RotateRoute(g_menu.option);
        break;
    case 3: {
        r.InitAcTrainingClock(AcTrainingStartSeconds());
        auto& w = r.acTraining.words;
        w[2] = w[6] = r.chara;
        w[3] = w[7] = r.color;
        w[4] = g_menu.option;
        const BTL_CHARA_ENTRY* e = g_menu.option >= 0 ? GetBtlCharaTable().GetValid(uint32_t(g_menu.option)) : nullptr;
        w[5] = e != nullptr ? e->stage : 0;
        playKind = 1;
        break;
    }
    case 5:
        if (r.route.count > 0) {
            STAGE_TABLE_ENTRY fresh;
            fresh.enemy = PickRandomChara(-1);
            r.route.entries[0] = fresh;
        }
        playKind = 4;
        break;
    case 6:
    case 7:
        if (g_menu.course == 6 && status.specialArcade == 0) status.bossRush = 1;
        if (g_menu.course == 7) status.specialArcade = 1;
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
    status.requestedKind = -1;
    g_menu.done = 1;
}

// On a choice page: decide goes on to the start, cancel asks whether to leave the menu.
void DecideOrAskToLeave(const MenuInput& in)
{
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
    if (g_menu.loadScreenState == 0) {
        const int32_t kind = GetBtlStatus().playKind;
        screen.Begin(kind == 3 ? -3 : kind == 4 ? -4 : -2, kCourseArcade, 999, 0, true);
        g_menu.loadScreenState = 1;
    }
    if (g_menu.loadScreenState == 1) {
        if (screen.UpdateAndTakeResult() == 0) return false;
        screen.End(false);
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
    uint32_t& option = GetSaveDataSet().gameSettingEx.record.trainingStartIndex;
    if (option == 0) option = 4;
    return kStartSeconds[std::min<size_t>(option, kStartSeconds.size() - 1)];
}

int32_t NextSelectableCharacter(int32_t key, int32_t direction)
{
    const int32_t count = GetCharaOrderCount();
    if (count <= 0) return key;
    int32_t pos = std::max(0, GetCharaOrderPos(key));
    for (int32_t step = 0; step < count; ++step) {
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
}

namespace {

void ReleaseCourseSheets()
{
    for (D3DTEX_ST*& texture : g_menu.textures) {
        if (texture != nullptr) ReleaseTexture(texture);
        texture = nullptr;
    }
}

void LoadCourseSheets()
{
    for (size_t i = 0; i < std::size(kCourseSheetFiles); ++i) {
        if (g_menu.textures[i] != nullptr) continue;
        g_menu.textures[i] = LoadTextureFile(kCourseSheetFiles[i]);
        if (g_menu.textures[i] == nullptr)
            LogDataError("ArcadeMenuSetup", __LINE__, "cannot read %s; the menu draws without it", kCourseSheetFiles[i]);
    }
}

}  // namespace

void ArcadeMenuSetup()
{
    g_menu.leaveDialog.reset();
    ReleaseCourseSheets();
    const int32_t cursor = g_menu.cursor;
    g_menu = ARCADE_MENU_SCENE{};
    g_menu.cursor = std::clamp(cursor, 0, 3);
    BTL_STATUS& status = GetBtlStatus();
    const int32_t requested = status.requestedKind;
    if (requested >= 0) status.playKind = requested;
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
        LoadRouteList(requested);
        g_menu.showLoadScreen = g_menu.startAtOnce = 1;
        break;
    default:
        if (GetCurrentBgmNumber() != kMenuBgm) {
            OpenBgmStream(kMenuBgm);
            StartBgm();
        }
        LoadCourseSheets();
        break;
    }
}

void ArcadeMenuUpdate()
{
    if (g_menu.leaveDialog != nullptr) {
        g_menu.leaveDialog->Update();
        if (g_menu.leaveDialog->result != 0) {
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
        if (g_menu.startAtOnce != 0) {
            g_menu.done = 1;
            StartCourse();
            return;
        }
        break;
    case 1:
        CourseMenuSetState(2);
        SelectCreditTextKind();
        break;
    case 2:
        g_menu.fade = std::max(0, g_menu.fade - kFadeStep);
        if (g_menu.fade == 0) CourseMenuSetState(4);
        break;
    case 4:
        if (in.direction == 8 || in.direction == 2) {
            g_menu.cursor = (g_menu.cursor + (in.direction == 8 ? 3 : 1)) % 4;
            CourseMenuPlaySe(kMenuSeMove);
        } else if (in.decide) {
            g_menu.course = g_menu.cursor;
            CourseMenuPlaySe(kMenuSeDecide);
            if (g_menu.course == 3) {
                OpenList(7);
            } else if (g_menu.course == 1 || g_menu.course == 2) {
                OpenList(g_menu.course == 1 ? 8 : 9);
            } else {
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
            CourseMenuPlaySe(kMenuSeMove);
        } else {
            if (in.decide) g_menu.cursor = 1;
            DecideOrAskToLeave(in);
        }
        break;
    case 8:
    case 9: {
        if (g_menu.stateFrames == 1) LoadRouteList(g_menu.state == 8 ? 2 : 3);
        const int32_t count = LocalRecord().route.count;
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
}

void ArcadeMenuDraw()
{
    CDrawList* list = GetDefaultDrawList();
    if (g_menu.leaveDialog != nullptr) g_menu.leaveDialog->Draw();
    const float a = std::max(0.0f, 1.0f - float(g_menu.introFrames) / 30.0f);
    const uint32_t alpha = uint32_t(255 - a * 255);
    if (D3DTEX_ST* backdrop = g_menu.textures[kCourseSheetBackdrop])
        DrawTextureRect(list, backdrop, int32_t(a * a * -512), 0, 1280, 720, 0, 0, 320, 180, alpha << 24 | 0xFFFFFF, 0, 512, true);
    D3DTEX_ST* sheet = g_menu.textures[kCourseSheetList];
    D3DTEX_ST* side = g_menu.textures[kCourseSheetSide];
    if (g_menu.list == 4) {
        for (int32_t j = 0; j < 4; ++j) {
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
    } else if (CBMFont* font = GetBMFont(GetBMFontCurrentSlot()); font != nullptr && font->loaded()) {
        char text[96];
        if (g_menu.list == 7) {
            const char* name = GetCharaDisplayName(uint32_t(std::max(0, g_menu.option)));
            std::snprintf(text, sizeof text, "< %s >", name != nullptr ? name : "");
        } else {
            std::snprintf(text, sizeof text, "< ROUTE %d >", g_menu.option + 1);
        }
        font->DrawTextCentered(list, 820, 320, text, 0xFFFFFFFFu, 514);
    }
    if (g_menu.fade > 0) DrawColorRectSolid(list, 0, 0, 1280, 720, uint32_t(g_menu.fade * 255 / 10000) << 24, 522, true);
}

void ArcadeMenuRelease()
{
    // A challenge still loading goes with the menu.
    if (g_menu.loadScreenState == 1) GetTutorialLoadScreen().End(true);
    g_menu.loadScreenState = 0;
    g_menu.leaveDialog.reset();
    ReleaseCourseSheets();
    g_setUp = false;
}

int32_t ArcadeMenuSceneProc()
{
    SceneState& scene = GetSceneState();
    if (scene.entryParameter != 0 || !g_setUp) {
        scene.entryParameter = 0;
        ArcadeMenuSetup();
        g_setUp = true;
    }
    ArcadeMenuUpdate();
    if (g_menu.done == 0) ArcadeMenuDraw();
    if (g_menu.done != 0) {
        if (g_menu.done == 255) StopBgm();
        ArcadeMenuRelease();
    }
    return 1;
}
