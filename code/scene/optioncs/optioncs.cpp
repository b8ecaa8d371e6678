/*
 * Runs the options from one state machine in two modes: a full scene with a category list, or a
 * single page without the list, opened by OpenOptionPage. State 0 starts the loader, 1 waits for
 * it, 2 fades in, 3 is the list, 4 runs a page, 8 shows a refusal, 6 fades out and leaves, and 7
 * is where single-page mode comes to rest. The shared state is in g_cs, whose scene object owns
 * the page, textures and animations. OptionCS_Update steps it, OptionCS_Render draws the result,
 * and OptionCS_Finalize frees it in both modes.
 */
#include "code/scene/optioncs/optioncs.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <string>

#include "code/savedata/savedata.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene/mainmenu/menulistwidgets.h"
#include "code/scene/optioncs/optioncontroller.h"
#include "code/scene/optioncs/optiondisplay.h"
#include "code/scene/optioncs/optionhostpages.h"
#include "code/scene/optioncs/optionkeyboard.h"
#include "code/scene/optioncs/optionlicense.h"
#include "code/scene/optioncs/optionsavewords.h"
#include "code/scene/optioncs/optiontexts.h"
#include "code/scene/optioncs/optionvaluepages.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/scenehelpers.h"
#include "code/scene_sub/syswindow.h"
#include "code/sceneproc/system/debugview.h"
#include "code/sceneproc/loading/nowloading.h"
#include "code/padinput/padinput.h"
#include "code/padinput/padsetting.h"
#include "code/padinput/padstate.h"
#include "code/sceneproc/interrupt/sceneinterrupt.h"
#include "code/sceneproc/loading/sceneloader.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sceneproc/framework/screentables.h"
#include "code/sceneproc/sound/volumes.h"
#include "code/toolfunc/csvrowlist.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

namespace {

constexpr int32_t kOptionMoveSe = 150, kOptionDecideSe = 156, kOptionCancelSe = 143;
constexpr int32_t kOptionFadeFrames = 12;
constexpr int32_t kSceneBaseLayer = 20;
// Row of each category's picture in the button strip. LoadOptionScene multiplies it by 32 to get
// the offset, so category 2 with picture 10 starts at 320.
constexpr int32_t kButtonImages[kOptionCategoryCount] = {0, 2, 10, 4, 1, 8, 9, 5, 6, 7};
// The list's rows and cursors: one every 40 pixels, the buttons at x 80 and the cursors at x 0.
constexpr int32_t kListLayer = 10;
constexpr int32_t kButtonX = 80, kButtonTop = 96, kCursorTop = 112, kRowPitch = 40;
constexpr const char* kCursorBase = "Lcursor352_ac";

struct CategoryEntry {
    uint8_t enabled = 0;
    int32_t x = 0, y = 0;
    int32_t kind = 0;
};

// The scene object: created on entry (or by OpenOptionPage), freed by OptionCS_Finalize.
struct COptionCS {
    // The loading job sets this as its last step. Until then the game thread must leave the
    // buttons, cursors and animations alone, because the job may still be filling them.
    std::atomic<uint8_t> loaded{0};
    int32_t loadFrames = 0;
    CSceneJobThread loader;
    D3DTEX_ST* categoryStrip = nullptr;
    D3DTEX_ST* buttonStrip = nullptr;
    int32_t categoryCount = 0;
    std::array<CategoryEntry, kOptionCategoryCount> categories{};
    int32_t currentKind = -1;
    int32_t selected = 0;
    std::unique_ptr<COptionCSComponent> page;
    std::array<MenuListButton, kOptionCategoryCount> buttons{};
    // The list cursors, cut from the shared cursor set, and the background set behind the list:
    // the menu backdrop, its light band and the list's panel.
    CPaniData cursorSet;
    // Declared after cursorSet so that it is destroyed before it: the cursors' animations are
    // built on a pointer to that set. backgroundSet and background stand in the same order for the
    // same reason.
    std::array<MenuListCursor, kOptionCategoryCount> cursors{};
    CPaniData backgroundSet;
    CPaniData_AnimeManager background;
    std::array<std::string, kOptionCategoryCount> categoryHelp{};
    // Keeps the last direction pressed while the list is still moving; CategoryMenu uses it once
    // the selected button has settled.
    int32_t bufferedDirection = 3;  // 0 up, 1 down, 3 none
    // Set when the object was made by scene entry, not by OpenOptionPage. Only then is the licence
    // text loaded, and OptionCS_Finalize reads this to know whether to free it.
    uint8_t fullScene = 0;
    int32_t frames = 0;

    ~COptionCS()
    {
        // The join has to come first: the job writes both texture pointers and other members, so
        // releasing them while it runs would leave it working on a dying object.
        loader.Join();
        ReleaseTexture(categoryStrip);
        ReleaseTexture(buttonStrip);
    }
};

struct OptionCSGlobals {
    std::unique_ptr<COptionCS> scene;
    int32_t state = 0;
    // Nonzero in single-page mode, where there is no category list to return to and closing the
    // page ends the run.
    uint8_t directMode = 0;
    uint8_t done = 0;
    uint8_t accepted = 0;
    int32_t openPageKind = -1;
    int32_t baseLayer = kSceneBaseLayer;
    // Compared with the current language on the way out to choose between the main menu and a
    // language reload.
    int32_t languageAtEntry = 0;
    // Shown while a keyboard page was chosen with a pad the keyboard players do not use.
    std::unique_ptr<CSceneMessageDlg> refusal;
};

OptionCSGlobals g_cs;
// The job function takes no argument and finds its object here, so this must be set before the
// loader starts and stay valid until it has been joined.
COptionCS* g_loading = nullptr;  // the object the loader works on

int32_t CurrentLanguage()
{
    return GetSystemSettingData().GetLanguage();
}

// A looping animation centred on the screen: `count` frames of the pattern from 0, each shown
// `frames` frames.
void AddBackgroundLoop(COptionCS& cs, const char* name, const char* pattern, int32_t count, int32_t frames,
                       int32_t priority)
{
    CPaniData_Anime* anime = cs.background.Add(&cs.backgroundSet, name);
    if (anime == nullptr) return;
    AddNumberedFrames(pattern, *anime, 0, count, frames);
    anime->AddJump(0);
    anime->SetPosition(640, 360);
    anime->SetPrio(priority);
}

// A missing set leaves the scene without that picture; it still runs.
void LoadBackground(COptionCS& cs)
{
    if (!cs.backgroundSet.Load("./grpdat/MainMenuCS/mainmenu_bg00.pat")) return;
    // Twelve pictures of 240 frames each make a loop of 2880 frames; the other two layers are
    // single pictures.
    AddBackgroundLoop(cs, "Menu_BG", "menu_bg%03d", 12, 240, 1);
    AddBackgroundLoop(cs, "BG_Effect", "option_bgef%03d", 1, 1, 2);
    AddBackgroundLoop(cs, "List_BG", "option_listbg%03d", 1, 1, 3);
}

void LoadCursors(COptionCS& cs)
{
    // If the set is missing the cursors still get their places but no animation, which is why
    // OptionCS_Update tests Anime() before using it.
    const bool loaded = cs.cursorSet.Load("./grpdat/System/cursor_ef00.pat");
    for (int32_t i = 0; i < kOptionCategoryCount; ++i) {
        MenuListCursor& cursor = cs.cursors[size_t(i)];
        cursor.Create();
        cursor.shown = 1;
        cursor.alpha = 255;
        cursor.layer = kListLayer;
        cursor.SetPosition(0, kCursorTop + kRowPitch * i);
        cursor.SetHome(0, kCursorTop + kRowPitch * i);
        if (loaded) cursor.SetAnime(std::make_unique<CPaniData_Anime>(&cs.cursorSet), kCursorBase);
    }
    // Matches the initial value of selected and the first button's state set in LoadOptionScene;
    // the three must agree, because CategoryMenu deselects whatever selected names.
    cs.cursors[0].Select();
}

// Normally runs on the loader's thread, but on the game thread when that cannot start.
int32_t LoadOptionScene()
{
    COptionCS& cs = *g_loading;
    cs.categoryStrip = LoadTextureFile("./grpdat/OptionCS/option_menu00");
    cs.buttonStrip = LoadTextureFile("./grpdat/MainMenuCS/option_list00");
    for (int32_t i = 0; i < kOptionCategoryCount; ++i)
        cs.buttons[size_t(i)].Init(kButtonX, kButtonTop + kRowPitch * i, 0, kButtonImages[i] * 32, 255, 2, kListLayer, 0);
    cs.buttons[0].SetState(0);
    LoadBackground(cs);
    LoadCursors(cs);
    CCsvTable help;
    if (help.Open("System/str_jp/OptionCSHelpText.csv")) {
        for (int32_t i = 0; i < kOptionCategoryCount; ++i) {
            const char* text = help.GetCell(0, size_t(i));
            // The first missing cell ends the reading. The categories after it keep an empty help
            // text, which OptionCS_Render skips.
            if (text == nullptr) break;
            cs.categoryHelp[size_t(i)] = text;
        }
    }
    if (cs.fullScene != 0) LoadLicenseText();
    // Must stay last, since it lets the game thread start stepping what was filled in above.
    cs.loaded = 1;
    return 1;
}

void BuildCategories(COptionCS& cs)
{
    cs.categoryCount = kOptionCategoryCount;
    for (int32_t i = 0; i < kOptionCategoryCount; ++i)
        cs.categories[size_t(i)] = CategoryEntry{1, 0, 48 * i, i};
}

D3DTEX_ST* IconTexture()
{
    return GetKeyGuideButtonSheet();
}

// The icon sheet of the pages: the alternative button sheet when the button-icon style is set.
D3DTEX_ST* PageIconTexture()
{
    return GetSystemSettingData().GetWord131() != 0 ? GetSystemSheet(kSheetButtonType2) : IconTexture();
}

// What a page's Build reads has to be set before this call: COptionController loads the mappings
// of the pads it has been given, so SetPlayerPad comes first.
void PreparePage(COptionCSComponent& page, int32_t titleTexture)
{
    page.SetResources(GetSystemSheet(0), PageIconTexture(), GetTitleSheet(titleTexture));
    page.Build();
    page.Open(4, 1);
}

// Replaces the scene object and notes the language, but leaves the state, mode and result fields
// of g_cs to the callers, which set them afterwards.
void CreateSceneObject(bool fullScene)
{
    g_cs.scene = std::make_unique<COptionCS>();
    g_cs.scene->fullScene = fullScene ? 1 : 0;
    CNowLoading& loading = GetNowLoading();
    loading.Restart(loading.animationLayer, loading.blackScreen);
    g_cs.languageAtEntry = CurrentLanguage();
}

// An unchanged language leads to the main menu and leaves the changed flag as it is. A changed one
// asks for a language reload instead and clears the flag.
void LeaveForLanguageOrMenu()
{
    if (CurrentLanguage() == g_cs.languageAtEntry) {
        CSceneControl::RequestMainMenu();
    } else {
        CSceneControl::RequestLanguageReload(0);
        OptionSettingsChangedFlag() = 0;
    }
}

// The refusal line in the current language; the other languages get no line.
const char* ControllerRefusalText(int32_t language)
{
    switch (language) {
    case 0: return "そのコントローラーでは入れません";
    case 1: return "Unable to access current controller";
    case 2: return "不能使用此游戲手柄";
    case 3: return "不能使用此戏游手柄";
    default: return nullptr;
    }
}

void OpenControllerRefusal()
{
    CSoundEffect_Manager::PlaySystemSe(kOptionCancelSe);
    g_cs.refusal = std::make_unique<CSceneMessageDlg>();
    CSceneMessageDlg& dialog = *g_cs.refusal;
    dialog.Setup(2, 1);
    dialog.windowStyle = 1;
    for (int32_t pad = 1; pad <= 3; ++pad) dialog.SetInputOption(0, pad);
    if (const char* text = ControllerRefusalText(CurrentLanguage())) dialog.AddLine(text, 0);
    dialog.Open();
    // The page already made for the choice stays in place until StepControllerRefusal drops it.
    g_cs.state = 8;
}

// State 8: the refusal runs until it is answered, then it and the page made for the refused choice
// go and the category menu returns.
void StepControllerRefusal(COptionCS& cs)
{
    if (g_cs.refusal == nullptr) {
        g_cs.state = 3;
        return;
    }
    g_cs.refusal->Update();
    // A result of zero means the dialog has not been answered yet.
    if (g_cs.refusal->result == 0) return;
    g_cs.refusal.reset();
    // This page was created but not passed to PreparePage. Left in place, it would be drawn over
    // the list once the refusal is gone.
    cs.page.reset();
    g_cs.state = 3;
}

void CategoryMenu(COptionCS& cs)
{
    if (g_cs.directMode != 0) {
        g_cs.state = 4;
        return;
    }
    CPadState pad;
    pad.ReadAll();
    const uint32_t direction = (pad.Direction() >> 8) & 0xFF;
    MenuListButton& current = cs.buttons[size_t(cs.selected)];
    // A button accepts a move only in state 2. Until it gets there a new direction is just
    // remembered, and a later one replaces it.
    if (current.state != 2) {
        if (direction == 8) cs.bufferedDirection = 0;
        else if (direction == 2) cs.bufferedDirection = 1;
    } else if (direction == 8 || direction == 2 || cs.bufferedDirection != 3) {
        // A direction pressed in this frame outranks the remembered one: with up stored and down
        // pressed now, the list goes down.
        const bool up = direction == 8 || (direction != 2 && cs.bufferedDirection == 0);
        current.SetState(1);
        cs.cursors[size_t(cs.selected)].Deselect();
        // Adding the count minus one steps back without going negative, so up from the first
        // category lands on the last.
        cs.selected = (cs.selected + (up ? kOptionCategoryCount - 1 : 1)) % kOptionCategoryCount;
        cs.buttons[size_t(cs.selected)].SetState(0);
        cs.cursors[size_t(cs.selected)].Select();
        CSoundEffect_Manager::PlaySystemSe(kOptionMoveSe);
        cs.bufferedDirection = 3;
    }
    // Decide and cancel are tested on every frame, a moving one included.
    if (pad.IsConfirm(1)) {
        // The move above has already been applied, so a confirm in the same frame opens the newly
        // selected category.
        const int32_t kind = cs.categories[size_t(cs.selected)].kind;
        if (kind == kOptionExitKind) {
            cs.currentKind = kOptionExitKind;
            StartScreenFade(kOptionFadeFrames);
            g_cs.state = 6;
        } else {
            // The keyboard pages answer only the pads the keyboard players use.
            const int32_t confirmingPad = FindConfirmingPad(kind == 5 || kind == 6 ? 1 : 3);
            cs.page = CreateOptionPage(kind);
            if ((kind == 5 || kind == 6) && confirmingPad < 0) {
                OpenControllerRefusal();
                // Returning here skips the decide sound, leaving just the cancel sound of the
                // refusal.
                return;
            }
            // This cast and the next are unchecked. They rely on CreateOptionPage giving a
            // COptionController for kind 3 and pages derived from COptionKeyPage for kinds 5 and
            // 6.
            if (kind == 3 && cs.page != nullptr)
                static_cast<COptionController&>(*cs.page).SetPlayerPad(0, confirmingPad);
            if ((kind == 5 || kind == 6) && cs.page != nullptr)
                static_cast<COptionKeyPage&>(*cs.page).SetPanelPlayers();
            // Without a page the state stays 3 and the list keeps running.
            if (cs.page != nullptr) {
                PreparePage(*cs.page, kind == 2 ? 3 : kind == 7 ? 1 : 0);
                cs.currentKind = kind;
                g_cs.state = 4;
            }
        }
        CSoundEffect_Manager::PlaySystemSe(kOptionDecideSe);
    } else if (pad.IsCancelPressed()) {
        cs.currentKind = kOptionExitKind;
        StartScreenFade(kOptionFadeFrames);
        g_cs.state = 6;
        CSoundEffect_Manager::PlaySystemSe(kOptionCancelSe);
    }
}

// Updates the page once and acts on its answer: -1 starts its closing animation, -2 fades out the
// whole scene. The answer is also returned, so a caller of OptionCS_Update sees -1 when a page
// begins to close as well as when the scene is left.
int32_t StepPage(COptionCS& cs)
{
    int32_t result = 0;
    if (cs.page == nullptr) {
        g_cs.state = g_cs.directMode != 0 ? 7 : 3;
        return 0;
    }
    result = cs.page->Update();
    if (result == -1) cs.page->StartClose();
    if (result == -2) {
        StartScreenFade(kOptionFadeFrames);
        g_cs.state = 6;
    }
    // A closing page still gets its Update in the frames after StartClose and is freed once it
    // reports closed. Its accepted mark has to be copied out before the reset destroys it.
    if (cs.page != nullptr && cs.page->IsClosed()) {
        if (cs.page->IsAccepted()) g_cs.accepted = 1;
        cs.page.reset();
        if (g_cs.directMode != 0) {
            g_cs.done = 1;
            g_cs.state = 7;
        } else {
            g_cs.state = 3;
        }
    }
    return result;
}

}  // namespace

// Returns a new page owned by the caller, or null for 9 and for numbers outside the list. Both
// callers here test for null. A new kind that needs values before Build also needs a step in
// CategoryMenu.
std::unique_ptr<COptionCSComponent> CreateOptionPage(int32_t kind)
{
    switch (kind) {
    case 0: return std::make_unique<COptionSystem>();
    case 1: return std::make_unique<COptionSound>(1);
    case 2: return std::make_unique<COptionDisplay>();
    case 4: {
        auto page = std::make_unique<COptionGame>();
        page->SetInputSource(1);
        return page;
    }
    case 7: return std::make_unique<COptionReplay>();
    case 8: return std::make_unique<COptionLicense>();
    case 10: return std::make_unique<COptionVersusPlayer>();
    case 11: return std::make_unique<COptionVersusCpu>();
    case 12: return std::make_unique<COptionWatch>();
    case 15: return std::make_unique<COptionMessage>();
    case 3: return std::make_unique<COptionController>();
    case 5: return std::make_unique<COptionKeyboard>();
    case 6: return std::make_unique<COptionKeyboardMenu>();
    case 13: return std::make_unique<COptionArcade>();
    case 14: return std::make_unique<COptionSingle>();
    default: return nullptr;
    }
}

int32_t OptionCSSceneProc()
{
    SceneState& scene = GetSceneState();
    // A nonzero entry parameter asks for a fresh start. It is cleared at once so that the next
    // frame carries on with the scene instead of building it again.
    if (scene.entryParameter != 0) {
        scene.entryParameter = 0;
        OptionCS_Finalize();
        CreateSceneObject(true);
        g_cs.state = 0;
        g_cs.directMode = 0;
        g_cs.done = 0;
        g_cs.accepted = 0;
        g_cs.openPageKind = -1;
        g_cs.baseLayer = kSceneBaseLayer;
    }
    // The update comes first so that the frame drawn and the settings applied reflect this frame's
    // input. It may free the scene on an interrupt; the two calls after it cope with that.
    const int32_t result = OptionCS_Update();
    OptionCS_Render();
    OptionCS_ApplySettings();
    // Frees the scene as soon as another one has been requested, or when this one is to be entered
    // again.
    if (scene.sceneId != kSceneOptions || scene.entryParameter != 0) OptionCS_Finalize();
    return result;
}

// The page is built and opened before the loader has run; state 0 then starts the load, and the
// page gets its first Update in state 4. The finalize at the top ends an earlier scene or page, so
// its pointer from GetOpenOptionPage is no longer valid.
int32_t OpenOptionPage(int32_t pageKind, int32_t layer)
{
    OptionCS_Finalize();
    CreateSceneObject(false);
    COptionCS& cs = *g_cs.scene;
    cs.page = CreateOptionPage(pageKind);
    if (cs.page != nullptr) PreparePage(*cs.page, 0);
    cs.currentKind = pageKind;
    g_cs.baseLayer = layer;
    g_cs.state = 0;
    g_cs.directMode = 1;
    g_cs.done = 0;
    g_cs.accepted = 0;
    g_cs.openPageKind = pageKind;
    return 0;
}

// Opens the existing page again without running Build, and does nothing when there is no scene or
// page.
void ReopenOptionPage()
{
    if (g_cs.scene == nullptr || g_cs.scene->page == nullptr) return;
    COptionCSComponent& page = *g_cs.scene->page;
    page.SetCursorRow(7);
    page.Open(1, 1);
    page.Update();
}

int32_t OptionCS_Update()
{
    ScreenInterruptibleFlag() = 1;
    if (g_cs.scene == nullptr) return 0;
    COptionCS& cs = *g_cs.scene;
    int32_t result = 0;
    switch (g_cs.state) {
    case 0:
        g_loading = &cs;
        cs.loader.SetJob(&LoadOptionScene);
        // A loader that cannot start loads on the game thread instead.
        if (cs.loader.Start() == 0) LoadOptionScene();
        g_cs.state = 1;
        break;
    case 1:
        // Leaving the state waits for the thread to end, not for the loaded flag, so the join that
        // follows does not hold up the frame. After a load on the game thread nothing is running
        // and this falls straight through.
        if (cs.loader.IsRunning() != 0) {
            ++cs.loadFrames;
            break;
        }
        cs.loader.Join();
        BuildCategories(cs);
        if (g_cs.directMode != 0) {
            g_cs.state = 4;
        } else {
            StartScreenFadeIn(kOptionFadeFrames);
            g_cs.state = 2;
        }
        break;
    case 2:
        // The list takes no input until the fade-in is over.
        if (!IsScreenFading()) g_cs.state = 3;
        break;
    case 3: CategoryMenu(cs); break;
    case 4: result = StepPage(cs); break;
    case 8: StepControllerRefusal(cs); break;
    case 6:
        if (!IsScreenFading()) {
            LeaveForLanguageOrMenu();
            g_cs.done = 1;
            result = -1;
        }
        break;
    default: break;
    }
    // cs refers into the scene object, so its owner is checked again after the state step before
    // cs is used.
    if (g_cs.scene == nullptr) return result;
    if (cs.loaded != 0) {
        ++cs.frames;
        cs.background.Update();
        for (MenuListCursor& cursor : cs.cursors)
            if (cursor.Anime() != nullptr) cursor.Anime()->Update();
        for (MenuListButton& button : cs.buttons) button.Step();
        for (MenuListCursor& cursor : cs.cursors) cursor.Update();
    }
    StepScreenFade();
    if (CheckSceneInterrupt()) {
        // An interrupt bypasses state 6, so a changed language has to be handed on here as well.
        // Finalize destroys the object behind cs, and nothing after it may use that reference.
        const bool languageChanged = CurrentLanguage() != g_cs.languageAtEntry;
        OptionCS_Finalize();
        LeaveSceneForInterrupt();
        if (languageChanged) {
            CSceneControl::RequestLanguageReload(0);
            OptionSettingsChangedFlag() = 0;
        }
    }
    return result;
}

void OptionCS_Render()
{
    if (g_cs.scene == nullptr) return;
    COptionCS& cs = *g_cs.scene;
    const bool sceneMode = g_cs.directMode == 0;
    // The state is tested along with the flag because the job may finish while state 1 is still in
    // force, before the categories are built.
    if (cs.loaded == 0 || g_cs.state <= 1) {
        DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF000000, 1, true);
        GetNowLoading().Draw();
        return;
    }
    if (g_cs.refusal != nullptr) {
        g_cs.refusal->Draw();
        DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xC0000000, 25, true);
    }
    if (sceneMode) {
        cs.background.Render();
        for (MenuListCursor& cursor : cs.cursors) cursor.Render();
        // The list's key guide gives way as soon as a page exists, the one kept during a refusal
        // included.
        if (cs.page == nullptr) {
            const char* guide = GetOptionText(43, 0);
            if (guide != nullptr) DrawKeyGuideBar(0, 688, 0, guide, 0xFFFFFFFF, g_cs.baseLayer, cs.frames);
        }
        for (const MenuListButton& button : cs.buttons) button.Draw(cs.buttonStrip);
        const std::string& help = cs.categoryHelp[size_t(cs.selected)];
        if (!help.empty())
            DrawFontText(190, 580, help.c_str(), IconTexture(), 0xFFFFFFFF, g_cs.baseLayer, 0, 100, 100, 0);
    }
    // During a refusal the page has no resources and has not been built, so it must not be drawn.
    if (cs.page != nullptr && g_cs.refusal == nullptr) {
        // Set on each drawn frame, because it depends on the base layer of the current mode: 20 in
        // the full scene gives 30.
        cs.page->SetLayer(g_cs.baseLayer + 10);
        cs.page->Draw();
    }
    if (sceneMode) DrawScreenFade();
}

// Works on the global records alone, so it can run after the scene has been freed.
// OptionCSSceneProc calls it after the update, which lets an edit made in that frame take effect
// in the same frame.
void OptionCS_ApplySettings()
{
    const std::span<const uint8_t, kSystemSettingSize> b = GetSystemSettingData().Bytes();
    // The battle rules read the game options from the game-setting block.
    GameSettingBlock& game = GetSaveDataSet().gameSetting.record;
    // The option is stored counting from 1 and used counting from 0: 3 becomes 2, while 0 and 1
    // both become 0.
    game.difficulty = b[6] == 0 ? 0 : uint32_t(b[6] - 1);
    game.winCount = b[7];
    game.winCountVs = b[8];
    game.timeSpeed = b[9];
    // Volumes: the sound-setting block, the music and the two sound-effect categories.
    ApplyVolumeOptions();
    ViewAdjustMode() = 0;
    // The pads' button maps follow the pad tables.
    RebuildPadConfigsFromSettings();
    SetSecondKeyboardPad(int(GetSystemSettingData().GetSecondKeyboardPlayer()));
}

void OptionCS_Finalize()
{
    // Read before the reset below destroys the object that holds it.
    const bool fullScene = g_cs.scene != nullptr && g_cs.scene->fullScene != 0;
    g_cs.refusal.reset();
    // Destroying the scene joins the loader. The licence text and g_loading are released after
    // that because the job may still be using both.
    g_cs.scene.reset();
    if (fullScene) FreeLicenseText();
    g_loading = nullptr;
    // state and accepted keep their values, so IsOptionPageAccepted can still be asked after the
    // page is gone. Calling this with no scene does no harm.
    g_cs.directMode = 0;
    g_cs.done = 0;
    g_cs.openPageKind = -1;
}

int32_t GetOpenOptionPageKind() { return g_cs.openPageKind; }
bool IsOptionPageAccepted() { return g_cs.accepted != 0; }
bool IsOptionPageDone() { return g_cs.done != 0; }
bool IsOptionCSLoading() { return g_cs.state == 1; }
int32_t GetOptionCSState() { return g_cs.state; }
int32_t GetOptionCSCategory() { return g_cs.scene != nullptr ? g_cs.scene->selected : 0; }

// The page stays owned by the scene; the pointer is good until the page has closed or
// OptionCS_Finalize runs.
COptionCSComponent* GetOpenOptionPage()
{
    return g_cs.scene != nullptr ? g_cs.scene->page.get() : nullptr;
}
