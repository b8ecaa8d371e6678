/*
 * Runs a screen of pages, one at a time, from a state machine stepped once per frame.
 * CustomizeSceneProc creates the scene on the entering frame, steps it with UpdatePages, then
 * either drops it or draws it. Slow work goes through the single worker in thread_: first the
 * scene's resources, then each page's Init, so a new job starts after the previous worker is done.
 * A page's answer from Update becomes nextKind, which the factory turns into the next page once
 * the fade-out has ended. The game thread and the worker meet at the page's atomic ready flag.
 */
#include "code/scene/customize/customizescene.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>

#include "code/playerresult/playerresult.h"
#include "code/playerresult/pointwallet.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene/charaselect/playerplate.h"
#include "code/scene/customize/customizecardmenus.h"
#include "code/scene/customize/customizecoloreditor.h"
#include "code/scene/customize/customizecolorlist.h"
#include "code/scene/customize/customizedefaultcolor.h"
#include "code/scene/customize/customizemenucharacter.h"
#include "code/scene/customize/customizepartshop.h"
#include "code/scene/customize/customizeplayerinfo.h"
#include "code/scene/customize/customizetitle.h"
#include "code/scene/customize/customizetop.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene_sub/playercard/playerboard.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/scene_sub/scenehelpers.h"
#include "code/sceneproc/loading/nowloading.h"
#include "code/sceneproc/interrupt/sceneinterrupt.h"
#include "code/sceneproc/loading/sceneloader.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sceneproc/framework/screentables.h"
#include "code/toolfunc/csvrowlist.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"

namespace {

std::unique_ptr<CCustomizeScene> g_customizeScene;

// A worker that runs one job: the scene's resource load or a page's Init.
class CCustomizeWorker : public CSceneResourceThread {
public:
    explicit CCustomizeWorker(std::function<void()> job) : job_(std::move(job)) {}
    // Joining must happen here, not in the base destructor: by then job_ would already be
    // destroyed while Run might still be calling it.
    ~CCustomizeWorker() override { Join(); }

protected:
    int Run() override
    {
        job_();
        SetResult(1);
        return 1;
    }

private:
    std::function<void()> job_;
};

constexpr int32_t kPlayerListPointLabelRow = 3;
constexpr int32_t kPlayerListFirstMarkRow = 12;

const char* PlayerListCell(int32_t row)
{
    return GetNetworkMenuResourceData().Table(NetworkTextTableId::PlayerList).Cell(row);
}

void RegisterCustomizeCardTextHooks()
{
    PlayerBoardTextHooks hooks;
    // The lambdas below look their text up at each call, so a player list loaded or released after
    // registration is taken into account.
    hooks.drawRankIcon = [](int32_t x, int32_t y, int32_t grade, int32_t step, uint32_t colour, int32_t layer) {
        DrawRankIcon(grade, step, x, y, colour, layer);
    };
    hooks.formatMatchRecord = &FormatRecordText;
    hooks.formatRankPoint = &FormatRankPointText;
    // The point label and the three result marks are texts of the online menus' player list.
    hooks.pointLabel = [] { return PlayerListCell(kPlayerListPointLabelRow); };
    hooks.resultMark = [](int32_t code) {
        // Codes 1, 2 and 3 map to rows 12, 13 and 14; for another code the null makes the card
        // leave the mark out.
        return code >= 1 && code <= 3 ? PlayerListCell(kPlayerListFirstMarkRow + code - 1) : nullptr;
    };
    SetPlayerBoardTextHooks(hooks);
}

}  // namespace


// The kinds are the numbers that pages return from Update, so an answer can be passed back here
// unchanged. Renumbering a case also means changing the pages that name it.
std::unique_ptr<CCustomizeMenuBase> CreateCustomizePage(int32_t kind)
{
    switch (kind) {
    case 1: return std::make_unique<CCustomizePlayerCardPlateMenu>();
    case 2: return std::make_unique<CCustomizeMenuFrame>();
    case 3: return std::make_unique<CCustomizeMenuPanel>();
    case 4: return std::make_unique<CCustomizeMenuChara>();
    case 5: return std::make_unique<CCustomizeMenuPlateBase>();
    case 6: return std::make_unique<CCustomizePlayerCardInfoMenu>();
    case 7: return std::make_unique<CCustomizeMenuPlayerInfo>();
    case 8: return std::make_unique<CCustomizeMenuTitle>();
    case 9: return std::make_unique<CCustomizeMenuDefaultColorCSel>();
    case 10: return std::make_unique<CCustomizeMenuColor>();
    case 11: return std::make_unique<CCustomizeMenuColorCSel>();
    case 12: return std::make_unique<CCustomizeMenuMenuCharacter>();
    case 0: return std::make_unique<CCustomizeMenuTop>();
    default: return nullptr;
    }
}

CCustomizeScene* GetCustomizeScene() { return g_customizeScene.get(); }

D3DTEX_ST* CustomizeNaviTexture() { return g_customizeScene != nullptr ? g_customizeScene->naviTexture : nullptr; }

CCustomizeScene::CCustomizeScene() = default;

CCustomizeScene::~CCustomizeScene()
{
    // This comes first because a running job works on this object or on a raw pointer to the page;
    // nothing it touches may be released before it ends.
    thread_.reset();  // waits for a running worker
    if (naviTexture != nullptr) ReleaseTexture(naviTexture);
    naviTexture = nullptr;
    bgAnimes.Finalize();
    bgData.Free();
    ClearCustomizeTexts();
    textBuffer.reset();
    page.reset();
}

void CCustomizeScene::Start()
{
    thread_ = std::make_unique<CCustomizeWorker>([this] { LoadResources(); });
    // If the thread cannot start, the load runs here and thread_ stays null, which WorkerDone
    // reports as finished, so the state machine needs no special case.
    if (thread_->Start() == 0) {
        LogDataError("CCustomizeScene", __LINE__, "the customise resource thread did not start; loading on the game thread");
        thread_.reset();
        LoadResources();
    }
}

void CCustomizeScene::LoadResources()
{
    bgData.Free();
    char path[64];
    std::snprintf(path, sizeof path, "./grpdat/MenuCommon/menu_bg%02d.pat", int(CustomizeBackgroundNumber()));
    bgData.Load(path);
    CPaniData_Anime* background = AddNamedAnime(bgAnimes, &bgData, "CustomizeMenu_BG", 1);
    AddNumberedFrames("menu_bg%03d", *background, 100, 1, 1);
    background->AddEnd(true);
    // The centre of the 1280 by 720 screen.
    background->SetPosition(640, 360);
    background->SetPrio(10);
    naviTexture = LoadTextureFile("grpdat/Customize/customize_navi00");
    ClearCustomizeTexts();
    textBuffer = ReadWholeFile("System/str_jp/CustomizeText.csv");
    // A missing or empty text file ends the load with the background and texture already set up;
    // the text table then stays cleared.
    if (!textBuffer || textBuffer->size == 0) return;
    CCsvRowList rows(reinterpret_cast<char*>(textBuffer->data.get()), textBuffer->size);
    for (int32_t row = 0; row < kCustomizeTextRows; ++row) {
        const char* text = rows.GetRow(row);
        // Skipped rows keep their number: a blank row 5 leaves text 5 unset and row 6 is still
        // text 6.
        if (text == nullptr || rows.IsEmptyRow(row) || text[0] == '\0') continue;
        SetCustomizeText(row, text);
    }
}

bool CCustomizeScene::WorkerDone()
{
    if (thread_ == nullptr) return true;
    if (thread_->IsRunning() != 0) return false;
    thread_.reset();
    return true;
}

void CCustomizeScene::StartPageInit(int32_t kind)
{
    page = CreateCustomizePage(kind);
    if (page == nullptr) return;
    // The job gets a raw pointer while the scene keeps ownership. That holds because page is
    // replaced only after WorkerDone, and the destructor joins the worker before releasing the
    // page.
    CCustomizeMenuBase* initialising = page.get();
    thread_ = std::make_unique<CCustomizeWorker>([initialising] { initialising->Init(); });
    if (thread_->Start() == 0) {
        LogDataError("CCustomizeScene", __LINE__, "the page-init thread did not start; initialising on the game thread");
        thread_.reset();
        initialising->Init();
    }
}

int32_t CCustomizeScene::UpdatePages()
{
    int32_t result = 0;
    switch (state) {
    case 0:
        // No page is constructed until the load has ended, because pages use the shared texts and
        // the navigation texture.
        if (WorkerDone()) {
            state = 1;
            StartPageInit(nextKind);
        }
        break;
    case 1:
        // The acquire pairs with the release store at the end of a page's Init, so everything Init
        // wrote is visible here. The worker itself may still be returning; it is joined during the
        // fade-out.
        if (page != nullptr && page->ready.load(std::memory_order_acquire) == 1) {
            StartScreenFadeIn(kCustomizeFadeFrames);
            state = 2;
            currentKind = nextKind;
            nextKind = -1;
        }
        break;
    case 2:
        // While fading in, the page animates but its Update is not called, so it takes no input
        // yet.
        page->StepAnimation();
        if (!IsScreenFading()) state = 3;
        break;
    case 3: {
        page->StepAnimation();
        const int32_t chosen = page->Update();
        // The answer -1 means stay. Any other value in range starts the fade-out: 8 from the top
        // menu, for example, leads through state 4 to the title page in state 1.
        if (chosen == -1) break;
        if (chosen < 0 || chosen > kCustomizeLeave) {
            LogDataError("CCustomizeScene", __LINE__, "page %d answered %d, which names no page; it stays", int(currentKind), int(chosen));
            break;
        }
        StartScreenFade(kCustomizeFadeFrames);
        state = 4;
        nextKind = chosen;
        break;
    }
    default:
        if (page != nullptr) page->leaving.store(1, std::memory_order_release);
        if (!IsScreenFading() && WorkerDone()) {
            // The old page must go before the next is constructed. The title page, for one,
            // restores the default key repeat in its destructor, which would otherwise undo what
            // the new page's constructor has set.
            page.reset();
            if (nextKind == kCustomizeLeave) {
                result = -1;
                break;
            }
            state = 1;
            StartPageInit(nextKind);
        }
        break;
    }
    // Set to 0 while a worker runs, since dropping the scene then would hold up the frame until
    // the worker had finished.
    ScreenInterruptibleFlag() = (thread_ == nullptr || thread_->IsRunning() == 0) ? 1 : 0;
    // In state 0 the worker is still filling bgAnimes, so the game thread keeps away from it.
    if (state != 0) bgAnimes.Update();
    StepScreenFade();
    return result;
}

void CCustomizeScene::Draw()
{
    CNowLoading& loading = GetNowLoading();
    loading.Update();
    // Neither the background nor the page is touched here, as a worker may still be building them.
    if (state == 0 || state == 1) {
        DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF000000u, 1, true);
        loading.Draw();
        return;
    }
    if (state == 4) loading.Draw();
    bgAnimes.Render();
    if (page != nullptr) page->Draw(0xFFFFFFFFu, 4);
    DrawScreenFade();
}

int32_t CustomizeSceneProc()
{
    SceneState& scene = GetSceneState();
    // A non-zero parameter asks for a fresh scene once; clearing it keeps later frames from
    // recreating the scene.
    if (scene.entryParameter != 0) {
        scene.entryParameter = 0;
        g_customizeScene = std::make_unique<CCustomizeScene>();
        g_customizeScene->Start();
    }
    if (g_customizeScene == nullptr) {
        ChangeScene(kSceneMainMenu);
        return 1;
    }
    const int32_t result = g_customizeScene->UpdatePages();
    // An interruption is handled before the page's own wish to leave, so it decides the
    // destination when both fall in one frame.
    if (CheckSceneInterrupt()) {
        g_customizeScene.reset();
        // The pages' shared question window outlives the scene: it must not stay open over the
        // screen the interruption leads to.
        CustomizeMessageDlg().Close(1);
        LeaveSceneForInterrupt();
        return 1;
    }
    // Returns without drawing, because the scene no longer exists after the reset.
    if (result == -1) {
        g_customizeScene.reset();
        scene.sceneId = kSceneMainMenu;
        scene.entryParameter = 1;
        return 1;
    }
    g_customizeScene->Draw();
    return 1;
}

void ReleaseCustomizeScene()
{
    g_customizeScene.reset();
}

void RegisterCustomizeScene()
{
    SetSceneFrameFunction(kCustomizeSceneId, &CustomizeSceneProc);
    RegisterCustomizeCardTextHooks();
}
