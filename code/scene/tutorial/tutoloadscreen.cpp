/*
 * Runs the course load as a state machine that Update steps once per call: state 1 starts the
 * first loader phase, 2 waits for it and runs the course script, 3 waits for the second phase and
 * binds the course to the manager, and 100 runs the menu. The loader thread fills the record and
 * the background while the game thread polls done_. The game thread joins the loader before it
 * uses or releases what was loaded. TutorialSceneProc takes the result and either starts the
 * lesson's match or leaves for the main menu.
 */
#include "code/scene/tutorial/tutoloadscreen.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "code/btlbg/stagelist.h"
#include "code/btlfunc/world/btlframe.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/panimanager/pani_frame.h"
#include "code/scene/frontend/frontend.h"
#include "code/scene/tutorial/tutodefine.h"
#include "code/scene/tutorial/tutomanager.h"
#include "code/scene/tutorial/tutomenu.h"
#include "code/scene_sub/bgselect.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"

namespace {

constexpr int32_t kLessonStage = 90;

}  // namespace

CTutorialLoadScreen& GetTutorialLoadScreen()
{
    static CTutorialLoadScreen screen;
    return screen;
}

CTutorialLoadScreen::~CTutorialLoadScreen()
{
    // Joining comes first: destroying a std::thread that is still joinable ends the program, and
    // the loader may still be writing the background that is released next.
    JoinLoader();
    ReleaseBackground();
}

void CTutorialLoadScreen::LoadBackground()
{
    background = std::make_unique<CPaniData>();
    backgroundAnime = std::make_unique<CPaniData_AnimeManager>();
    // On a failed load the animation manager stays empty, and the menu is then shown without a
    // moving background.
    if (!background->Load("./grpdat/tutorial/tutorial_bg00.pat")) return;
    background->SetPosition(640, 653);
    CPaniData_Anime* anime = backgroundAnime->Add(background.get(), "bg00");
    anime->AddTag("Loop");
    char name[16];
    for (int32_t i = 0; i < 8; ++i) {
        std::snprintf(name, sizeof name, "menu_bg%03d", i);
        anime->AddFrame(name, 3.0000002f);
    }
    anime->AddTagJump("Loop");
    anime->SetPrio(std::max(layer - 1, 0));
}

void CTutorialLoadScreen::ReleaseBackground()
{
    // The animation was built on a plain pointer to background, so it is finished and freed before
    // the data it points to.
    if (backgroundAnime) backgroundAnime->Finalize();
    backgroundAnime.reset();
    background.reset();
}

void CTutorialLoadScreen::JoinLoader()
{
    if (loader_.joinable()) loader_.join();
}

void CTutorialLoadScreen::Begin()
{
    JoinLoader();
    record = GetTutorialCourseRecord(course);
    if (record != nullptr) record->Clear(true);
    result = 0;
    state = 1;
    frames = 0;
    GetTutorialManager().courseKind = kind;
}

void CTutorialLoadScreen::Begin(int32_t courseNumber, int32_t courseKind, int32_t drawLayer, int32_t drawStyle,
                                bool skipLessonMenu)
{
    course = courseNumber;
    kind = courseKind;
    layer = drawLayer;
    style = drawStyle;
    skipMenu = skipLessonMenu ? 1 : 0;
    Begin();
}

void CTutorialLoadScreen::StartPhase(int32_t phase)
{
    // Assigning to a joinable std::thread would terminate the program, so the previous phase is
    // joined first. done_ must also fall before the new thread starts; a leftover true would make
    // PhaseRunning report the phase as finished at once.
    JoinLoader();
    done_ = false;
    // The loader gets its own copies of the record pointer and course number, so it does not read
    // those members while it runs.
    CTutorialChara* target = record;
    const int32_t number = course;
    loader_ = std::thread([this, phase, target, number] {
        if (phase == 0 && style == 1) LoadBackground();
        std::string folder;
        if (target != nullptr && BuildTutorialCoursePath(number, folder)) {
            if (phase == 0) {
                CBgSelect& panel = GetBgSelect();
                panel.layerBase = 999;
                panel.LoadResources();
                target->LoadDefinitionFiles("./grpdat/tutorial/", folder, number <= -2 && number >= -4);
            } else {
                target->LoadItemRecordings(folder);
                target->LoadItemCpuScripts(folder);
            }
        }
        done_ = true;
    });
}

int CTutorialLoadScreen::Update()
{
    const int32_t before = state;
    switch (state) {
    case 1: {
        if (record != nullptr) record->Clear(true);
        // The lesson menu's music panel lists the music only; its automatic entry is the course
        // character's music.
        CBgSelect& panel = GetBgSelect();
        panel.SetBgmOnly(1);
        panel.automaticChara = course;
        StartPhase(0);
        state = 2;
        break;
    }
    case 2:
        if (PhaseRunning()) break;
        JoinLoader();
        // The course script runs on the game thread: it uses the battle's script machine.
        if (record != nullptr) record->Load();
        StartPhase(1);
        state = 3;
        break;
    case 3: {
        if (PhaseRunning() || result != 0) break;
        JoinLoader();
        CTutorialManager& m = GetTutorialManager();
        m.SetCourse(record);
        TutorialSelectRequest request;
        request.ownerKind = kind;
        request.courseChara = std::max(course, 0);
        request.filter = -1;
        request.layer = layer;
        request.askBeforeLeaving = kind != 1 ? 1 : 0;
        m.OpenMenu(request);
        m.BindResultBlock(course);
        if (skipMenu) result = 1;
        else state = 100;
        break;
    }
    case 100: {
        if (backgroundAnime) backgroundAnime->Update();
        CTutorialMenu& menu = GetTutorialMenu();
        menu.Update();
        if (menu.closed) {
            // Every way of closing the menu other than a chosen lesson counts as leaving, so the
            // result is never 0 once the menu has closed.
            result = menu.result == 1 ? 1 : 2;
            GetTutorialManager().CloseMenu();
            state = 0;
        }
        break;
    }
    default: break;
    }
    // frames runs on through the loading states and restarts at 1 only on entering the menu or
    // going idle.
    if (state != before && (state == 100 || state == 0)) frames = 1;
    else ++frames;
    return 1;
}

int32_t CTutorialLoadScreen::UpdateAndTakeResult()
{
    Update();
    const int32_t taken = result;
    result = 0;
    return taken;
}

int CTutorialLoadScreen::Draw()
{
    int32_t a = 255;
    if (state >= 100) {
        CTutorialMenu& menu = GetTutorialMenu();
        // Scales 0 to 10000 down to an alpha of 0 to 255: an openFade of 5000 gives 127. Outside
        // the menu the alpha stays 255, so the black cover is full while loading and again after
        // the menu closes.
        a = menu.openFade * 255 / 10000;
        if (backgroundAnime) backgroundAnime->Render();
        menu.Draw();
        if (style == 2) {
            const int32_t dim = int32_t(float(std::clamp(menu.listAlpha * 255 / 10000, 0, 255)) * 0.7f);
            DrawColorRectSolid(nullptr, 0, 0, 1280, 720, uint32_t(dim) << 24, std::max(layer - 10, 0), false);
        }
    }
    if (style == 1) {
        // The cover fades with the menu's opening.
        if (a != 0) DrawColorRectSolid(nullptr, 0, 0, 1280, 720, uint32_t(a) << 24, std::min(layer + 10, 1000), false);
    }
    return 1;
}

void CTutorialLoadScreen::End(bool releaseCourses)
{
    JoinLoader();
    ReleaseBackground();
    // With style 0, Draw no longer puts its black cover over whatever comes next.
    style = 0;
    GetTutorialMenu().ReleaseResources();
    GetBgSelect().ReleaseResources();
    if (releaseCourses) ReleaseTutorialResources();
}

int32_t LessonStageIndex() { return StageListEntryExists(kLessonStage) ? kLessonStage : 0; }

void PrepareLessonMatch()
{
    SetBattleStageIndex(LessonStageIndex());
    StartTutorialItem();
    ApplyTutorialItemSettings(1);
}

int32_t TutorialSceneProc()
{
    SceneState& scene = GetSceneState();
    CTutorialLoadScreen& screen = GetTutorialLoadScreen();
    // The parameter is cleared as it is read, so the course load begins once per entry and not on
    // each frame.
    if (scene.entryParameter != 0) {
        scene.entryParameter = 0;
        // Back from a lesson: the battle goes before the course loads again.
        if (Battle().Player(0).inUse) ReleaseBattle(1, 0);
        screen.Begin(-1, kCourseTutorial, 10, 1, false);
    }
    const int32_t result = screen.UpdateAndTakeResult();
    screen.Draw();
    if (result == 1) {
        PrepareLessonMatch();
        // Both sides of the lesson take an empty custom credit line.
        for (int32_t side : {0, 1}) GetAppCredit().SetSideText(side);
        // The courses stay loaded, since the manager still points to the chosen one during the
        // match. Leaving for the main menu releases them instead.
        screen.End(false);
        CSceneControl::RequestVersusLoad(0, 0);
    } else if (result != 0) {
        screen.End(true);
        ChangeScene(kSceneMainMenu);
    }
    return 1;
}
