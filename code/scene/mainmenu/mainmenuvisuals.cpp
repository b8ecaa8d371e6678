// The main menu's pictures, animations and voices: loading on the loader thread, the layout of
// rows, cursors and arrows, their steps around cursor changes, and the drawing.
#include "code/scene/mainmenu/mainmenu.h"

#include <cstdio>

#include "code/savedata/saveloadflow.h"
#include "code/scene/optioncs/optioncs.h"
#include "code/sceneproc/system/startupwords.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/scene_sub/syswindow.h"
#include "code/sceneproc/loading/nowloading.h"
#include "code/sceneproc/framework/screentables.h"
#include "code/toolfunc/csvrowlist.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

namespace {

constexpr float kMainMenuVisualTick = 1.0f / 60.0f;
constexpr int32_t kMainMenuVisualMenuMusic = 40;
constexpr int32_t kRowLayer = 25, kCursorLayer = 13, kMovingCursorLayer = 14, kMainMenuVisualTextLayer = 30;
// A sub-item's cursor starts at 396 and slides 2 pixels in each of five frames, which brings it to
// 406, the x of the moving cursor, so these values and the slide step have to agree.
constexpr int32_t kTopX = 130, kSubX = 426, kTopCursorX = 0, kSubCursorX = 396, kMovingCursorX = 406, kArrowX = 330;
constexpr int32_t kRowY = 96, kCursorY = 112, kRowPitch = 40;
constexpr int32_t kArrowItemA = 1, kArrowItemB = 3;
constexpr int32_t kLastArrowItem = 14;

// Slot 3 gives 96 + 40 x 3 = 216 here and 232 in CursorY; the 16 pixels between them are half the
// 32-pixel height of a label cell.
int32_t RowY(int32_t slot) { return kRowY + kRowPitch * slot; }
int32_t CursorY(int32_t slot) { return kCursorY + kRowPitch * slot; }

void AddFrames(CPaniData_Anime& anime, const char* pattern, int32_t first, int32_t count, int32_t duration)
{
    for (int32_t i = 0; i < count; ++i) {
        char name[96];
        std::snprintf(name, sizeof name, pattern, first + i);
        anime.AddFrame(name, float(duration) * kMainMenuVisualTick);
    }
}

CPaniData_Anime* MainMenuVisualAddLooping(CPaniData_AnimeManager& manager, CPaniData& data, const char* name, const char* pattern,
                            int32_t count, int32_t duration, int32_t layer)
{
    CPaniData_Anime* anime = manager.Add(&data, name);
    AddFrames(*anime, pattern, 0, count, duration);
    anime->AddJump(0);
    anime->priority = layer;
    return anime;
}

// The range tests come before the array access, so a cursor inside a submenu, such as 302, gives
// false instead of reading past subCount.
bool HasSubItems(const MainMenuWork& work, int32_t item)
{
    return item >= 0 && item <= kLastArrowItem && item < kMainMenuTopSlots && work.items.subCount[size_t(item)] > 0;
}

// The row of the top-level item at a position; -1 when none.
int32_t TopRow(const MainMenuWork& work, int32_t item)
{
    return item >= 0 && item < kMainMenuTopSlots ? work.items.topRow[size_t(item)] : -1;
}

// Calls fn with the table row and the slot within the group. subCount is the highest sub-index
// plus one: with sub-items 0 and 2 it is 3, and slot 1 holds -1 and is skipped.
template <typename Fn>
void ForEachSubRow(const MainMenuWork& work, int32_t group, Fn fn)
{
    if (group < 0 || group >= kMainMenuTopSlots) return;
    for (int32_t s = 0; s < work.items.subCount[size_t(group)]; ++s) {
        const int32_t row = work.items.subRow[size_t(group)][size_t(s)];
        if (row >= 0) fn(row, s);
    }
}

// Rebuilds the one sub-list animation with frames 000 to 002 for opening or 100 and 101 for
// closing. The old frames are cleared first, or the new ones would follow them.
void PlaySubListBackground(MainMenuWork& work, bool showing)
{
    CPaniData_Anime* anime = work.subListBackground;
    if (anime == nullptr) return;
    anime->ClearFrame();
    if (showing) AddFrames(*anime, "submenu_listbg%03d", 0, 3, 3);
    else AddFrames(*anime, "submenu_listbg%03d", 100, 2, 3);
    anime->AddEnd(true);
    anime->Reset();
    anime->SetPosition(640, 360);
    anime->priority = 10;
}

void SetArrowFor(MainMenuWork& work, int32_t item, int32_t state)
{
    for (size_t a = 0; a < work.arrows.size(); ++a)
        if (work.arrowItem[a] == item) work.arrows[a].SetState(state);
}

// Runs after the item table is read, since rowCount and rowVoice decide what is loaded. Voices are
// stored by table row; a row with voice -1 or a file that fails to load gets none.
void LoadNavigator(MainMenuWork& work)
{
    work.navigatorFolder = PickNavigatorFolder();
    for (int32_t row = 0; row < work.items.rowCount; ++row) {
        const int32_t voice = work.items.rowVoice[size_t(row)];
        if (voice < 0) continue;
        char path[160];
        std::snprintf(path, sizeof path, "se/mainmenu_se/%s/sys_010_s_07%02d", work.navigatorFolder.c_str(), voice);
        auto element = std::make_unique<CSoundEffect_Element>();
        if (element->LoadFile(path) != 0) work.voices[size_t(row)] = std::move(element);
    }
    char pat[160];
    std::snprintf(pat, sizeof pat, "./grpdat/MainMenuCS/menucha/menucha_%s.pat", work.navigatorFolder.c_str());
    work.navigatorSet.Load(pat);
    CPaniData_Anime* navi = MainMenuVisualAddLooping(work.navigator, work.navigatorSet, "NaviChar00", "menucha%03d", 6, 180, 6);
    navi->SetPosition(640, 360);
}

}  // namespace

MainMenuWork::MainMenuWork() = default;

MainMenuWork::~MainMenuWork()
{
    // The loader thread writes to this object, the two textures included, so it has to finish
    // before they are released and the members are destroyed.
    loader.Join();
    loader.Close();
    ReleaseTexture(labelStrip);
    ReleaseTexture(arrowPicture);
}

void MainMenuWork::Reset()
{
    visible = 0;
    frameCount = 0;
    decided = -1;
    pendingMove = 3;
    inSubmenu = 0;
    items.Clear();
    CMainMenuCS& menu = CMainMenuCS::Instance();
    // The menu reopens at the top level with inSubmenu at 0, so a cursor left on a sub-item is
    // folded back to its parent: 302 becomes 3.
    if (menu.cursor >= 100) menu.cursor /= 100;
    // currentVoice may refer to a sound that keptVoices owns, so it is stopped and cleared before
    // those are freed below.
    if (menu.currentVoice != nullptr) {
        menu.currentVoice->StopNow();
        menu.currentVoice->Reset();
        menu.currentVoice = nullptr;
    }
    for (auto& voice : menu.keptVoices) voice.reset();
    labelStrip = arrowPicture = nullptr;
}

int32_t MainMenuGateState(const MainMenuWork& work, int32_t cursor)
{
    const int32_t item = work.inSubmenu != 0 ? cursor % 100 : cursor;
    const int32_t row = TopRow(work, item);
    return row >= 0 ? work.rowButtons[size_t(row)].state : 2;
}

// Takes the item being left: its cursor plays the deselect frames, its label slides back and its
// sub-items fade out. Inside a submenu it does nothing, because the list stays open there.
void MainMenuHideGroup(MainMenuWork& work, int32_t cursor)
{
    if (work.inSubmenu != 0) return;
    const int32_t row = TopRow(work, cursor);
    if (row >= 0) {
        work.rowCursors[size_t(row)].Deselect();
        work.rowButtons[size_t(row)].SetState(1);
    }
    if (HasSubItems(work, cursor)) {
        if (cursor == kArrowItemA || cursor == kArrowItemB) SetArrowFor(work, cursor, 0);
        ForEachSubRow(work, cursor, [&work](int32_t sub, int32_t) {
            work.rowButtons[size_t(sub)].SetState(1);
            work.rowCursors[size_t(sub)].Hide();
        });
        PlaySubListBackground(work, false);
    }
}

void MainMenuShowGroup(MainMenuWork& work, int32_t cursor)
{
    if (work.inSubmenu != 0) {
        // Sub-items start level with their parent and run downward, so the slot is group plus
        // index: cursor 302 goes to slot 3 + 2 = 5, at y 112 + 200 = 312.
        work.movingCursor.GlideTo(kMovingCursorX, CursorY(cursor / 100 + cursor % 100));
        return;
    }
    const int32_t row = TopRow(work, cursor);
    if (row >= 0) {
        work.rowCursors[size_t(row)].Select();
        work.rowButtons[size_t(row)].SetState(0);
    }
    if (HasSubItems(work, cursor)) {
        if (cursor == kArrowItemA || cursor == kArrowItemB) SetArrowFor(work, cursor, 1);
        ForEachSubRow(work, cursor, [&work](int32_t sub, int32_t) {
            work.rowButtons[size_t(sub)].SetState(0);
            work.rowCursors[size_t(sub)].Show();
        });
        PlaySubListBackground(work, true);
    }
}

// Hands over from the item's own cursor to the moving one. Item 3 becomes cursor 300, its sub-item
// 0, and the moving cursor starts on the item's own line because sub-index 0 shares it.
void MainMenuOpenSubmenu(MainMenuWork& work, int32_t& cursor)
{
    const int32_t item = cursor;
    const int32_t row = TopRow(work, item);
    if (row >= 0) {
        MenuListCursor& c = work.rowCursors[size_t(row)];
        c.SetBaseName("Lcursor384_na");
        c.Rest();
        c.Settle();
    }
    work.movingCursor.SetPosition(kMovingCursorX, CursorY(item));
    work.movingCursor.Select();
    work.inSubmenu = 1;
    cursor = item * 100;
}

// Reverses MainMenuOpenSubmenu: 302 / 100 gives item 3 again. The parent's cursor plays the
// closing frames of its present base and then loops those of Lcursor384_ac.
void MainMenuCloseSubmenu(MainMenuWork& work, int32_t& cursor)
{
    const int32_t item = cursor / 100;
    const int32_t row = TopRow(work, item);
    if (row >= 0) work.rowCursors[size_t(row)].PlayThenLoop("Lcursor384_ac");
    work.movingCursor.Deselect();
    work.inSubmenu = 0;
    cursor = item;
}

// Needs work.items filled and the menu cursor at the top level, as MainMenuWork::Reset leaves it.
// The item under the cursor is built already selected, with its sub-list opening.
void BuildMainMenuVisuals(MainMenuWork& work)
{
    const MainMenuItems& items = work.items;
    const int32_t current = CMainMenuCS::Instance().cursor;
    work.backgroundSet.Load("./grpdat/MainMenuCS/mainmenu_bg00.pat");
    MainMenuVisualAddLooping(work.background, work.backgroundSet, "Mainmenu_Bg", "menu_bg%03d", 12, 240, 5);
    MainMenuVisualAddLooping(work.background, work.backgroundSet, "BG_Effect", "mainmenu_bgef%03d", 1, 1, 11);
    MainMenuVisualAddLooping(work.background, work.backgroundSet, "List_BG", "mainmenu_listbg%03d", 1, 1, 12);
    work.subListBackground = work.background.Add(&work.backgroundSet, "List_BG_Sub");
    if (HasSubItems(work, current)) {
        PlaySubListBackground(work, true);
    } else {
        AddFrames(*work.subListBackground, "submenu_listbg%03d", 0, 1, 1);
        work.subListBackground->AddEnd(true);
        work.subListBackground->SetPosition(640, 360);
        work.subListBackground->priority = 10;
    }

    // Row buttons.
    for (int32_t p = 0; p < kMainMenuTopSlots; ++p) {
        const int32_t row = items.topRow[size_t(p)];
        if (row < 0) continue;
        MenuListButton& b = work.rowButtons[size_t(row)];
        // Label cells are 32 pixels high, so image 4 is read from y 128; sub-item labels come from
        // the column at x 256. With fade 0 a top-level label slides but keeps its alpha of 255.
        b.Init(kTopX, RowY(p), 0, items.topImage[size_t(p)] * 32, 255, 2, kRowLayer, 0);
        if (p == current) b.SetState(0);
        ForEachSubRow(work, p, [&](int32_t sub, int32_t s) {
            MenuListButton& sb = work.rowButtons[size_t(sub)];
            sb.Init(kSubX, RowY(p + s), 256, items.subImage[size_t(p)][size_t(s)] * 32, 0, 2, kRowLayer, 1);
            if (p == current) sb.SetState(0);
        });
    }

    // Cursors.
    work.cursorSet.Load("./grpdat/System/cursor_ef00.pat");
    for (int32_t p = 0; p < kMainMenuTopSlots; ++p) {
        const int32_t row = items.topRow[size_t(p)];
        if (row < 0) continue;
        MenuListCursor& c = work.rowCursors[size_t(row)];
        // Create resets mode, shown and alpha, so it comes before they are set; SetAnime comes
        // after position and layer and passes them on to the animation.
        c.Create();
        c.mode = 0;
        c.shown = 1;
        c.alpha = 255;
        c.layer = kCursorLayer;
        c.SetPosition(kTopCursorX, CursorY(p));
        c.SetHome(kTopCursorX, CursorY(p));
        c.SetAnime(std::make_unique<CPaniData_Anime>(&work.cursorSet), "Lcursor384_ac");
        if (p == current) c.Select();
        ForEachSubRow(work, p, [&](int32_t sub, int32_t s) {
            MenuListCursor& sc = work.rowCursors[size_t(sub)];
            sc.Create();
            sc.mode = 1;
            sc.shown = 0;
            sc.alpha = 0;
            sc.layer = kCursorLayer;
            sc.SetPosition(kSubCursorX, CursorY(p + s));
            // The home x is where the cursor is put back when its fade-out ends, so that the next
            // Show slides from 396 again.
            sc.SetHome(kSubCursorX, CursorY(p + s));
            sc.SetAnime(std::make_unique<CPaniData_Anime>(&work.cursorSet), "Rcursor288_na");
            if (p == current) sc.Show();
        });
    }
    MenuListCursor& moving = work.movingCursor;
    moving.Create();
    moving.mode = 2;
    moving.layer = kMovingCursorLayer;
    moving.SetPosition(kMovingCursorX, CursorY(current));
    moving.SetAnime(std::make_unique<CPaniData_Anime>(&work.cursorSet), "Rcursor288_ac");

    // Arrows beside the first two items that have sub-items.
    size_t arrow = 0;
    for (int32_t p = 0; p <= kLastArrowItem && arrow < work.arrows.size(); ++p) {
        if (!HasSubItems(work, p)) continue;
        // The negative step turns the slide round: state 1 moves the arrow right from 330 to 340
        // while its alpha falls to 0, and state 0 brings it back to 330 at 255.
        work.arrows[arrow].Init(kArrowX, RowY(p), 0, 0, 255, -2, kRowLayer, 1);
        work.arrowItem[arrow] = p;
        if (p == current) work.arrows[arrow].SetState(1);
        ++arrow;
    }
    LoadNavigator(work);
}

void LoadMainMenuResources(MainMenuWork& work)
{
    work.labelStrip = LoadTextureFile("./grpdat/MainMenuCS/mainmenu_list00");
    work.arrowPicture = LoadTextureFile("./grpdat/MainMenuCS/submenu_arrow");
    // If the table cannot be read, items stays cleared with the topRow entries at -1, and the
    // build below then makes no rows.
    LoadMainMenuItems(kMainMenuItemTable, work.items);
    work.helpText.clear();
    if (std::optional<WholeFile> help = ReadWholeFile(kMainMenuHelpTable)) {
        CCsvRowList rows(reinterpret_cast<char*>(help->data.get()), help->size);
        if (const char* text = rows.GetCell(0, 0)) work.helpText = text;
    }
    BuildMainMenuVisuals(work);
}

// The work passed in must outlive this thread, which is why both MainMenuRelease and the
// destructor join the loader before anything is freed.
uint32_t MainMenuLoaderThread(void* parameter)
{
    auto& work = *static_cast<MainMenuWork*>(parameter);
    LoadMainMenuResources(work);
    const BgmMusicState& music = GetBgmState();
    // Music 40 is opened unless it is already the current track, so coming back to the menu does
    // not restart it; a fileKind of 0 or 2 counts as not playing.
    const bool playing =
        GetCurrentBgm() != 0 && music.fileKind != 0 && music.fileKind != 2 && GetCurrentBgmNumber() == kMainMenuVisualMenuMusic;
    if (!playing) OpenBgmStream(kMainMenuVisualMenuMusic);
    LoadCommandDefinitions();
    return 0;
}

// Advances the widgets and animations by one frame. Each cursor moves first and places its
// animation, which is then stepped; rows without an item have no animation, hence the null test.
void StepMainMenuVisuals(MainMenuWork& work)
{
    for (MenuListButton& b : work.rowButtons) b.Step();
    for (MenuListButton& a : work.arrows) a.Step();
    for (MenuListCursor& c : work.rowCursors) c.Update();
    work.movingCursor.Update();
    work.navigator.Update();
    work.background.Update();
    for (MenuListCursor& c : work.rowCursors)
        if (c.Anime() != nullptr) c.Anime()->Update();
    if (work.movingCursor.Anime() != nullptr) work.movingCursor.Anime()->Update();
}

void MainMenuDraw()
{
    CMainMenuCS& menu = CMainMenuCS::Instance();
    if (!menu.work) return;
    MainMenuWork& work = *menu.work;
    // While visible is 0 the function returns here and touches neither items nor pictures, which
    // the loader thread may still be filling.
    if (work.visible == 0) {
        DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF000000, 1, true);
        GetNowLoading().Update();
        GetNowLoading().Draw();
        return;
    }
    menu.Message().Draw();
    work.navigator.Render();
    work.background.Render();
    const MainMenuItems& items = work.items;
    for (int32_t row = 0; row < items.rowCount && row < kMainMenuRows; ++row) {
        if (items.rowShown[size_t(row)] == 0) continue;
        work.rowCursors[size_t(row)].Render();
    }
    work.movingCursor.Render();
    for (int32_t row = 0; row < items.rowCount && row < kMainMenuRows; ++row) {
        if (items.rowShown[size_t(row)] == 0) continue;
        work.rowButtons[size_t(row)].Draw(work.labelStrip);
    }
    for (size_t a = 0; a < work.arrows.size(); ++a)
        if (work.arrowItem[a] >= 0) work.arrows[a].Draw(work.arrowPicture, 32, 32);
    // Inside a submenu the cursor is a placement id such as 302 and is looked up in the table; at
    // the top level it is a position. With no row found, no text is drawn.
    const int32_t row = work.inSubmenu != 0 ? items.FindRow(menu.cursor) : TopRow(work, menu.cursor);
    if (row >= 0 && row < items.rowCount)
        DrawFontText(190, 580, items.itemText[size_t(row)].c_str(), GetKeyGuideButtonSheet(), 0xFFFFFFFF, kMainMenuVisualTextLayer,
                     0, 100, 100, -1);
    if (menu.state != 6 && menu.state != 13 && !work.helpText.empty())
        DrawKeyGuideBar(0, 688, 0, work.helpText.c_str(), 0xFFFFFFFF, kMainMenuVisualTextLayer, work.frameCount);
    if (menu.state == 6) DrawSaveLoadDialog();
    if (menu.state == 13) OptionCS_Render();
    DrawScreenFade();
}

void MainMenuRelease()
{
    CMainMenuCS& menu = CMainMenuCS::Instance();
    if (!menu.work) return;
    MainMenuWork& work = *menu.work;
    // The loader fills work.voices, so it must have ended before they are moved out.
    work.loader.Join();
    work.loader.Close();
    // The navigator's voices stay until the next visit, so a voice line plays out.
    for (size_t i = 0; i < work.voices.size(); ++i) menu.keptVoices[i] = std::move(work.voices[i]);
    work.navigator.Finalize();
    work.background.Finalize();
    menu.work.reset();
    menu.Message().Reset();
}

// MainMenuRelease goes first because it moves the voices into keptVoices; the current one is then
// stopped before they are freed. If the work is already gone, the kept voices are still cleared.
void ReleaseMainMenuScene()
{
    MainMenuRelease();
    CMainMenuCS& menu = CMainMenuCS::Instance();
    if (menu.currentVoice != nullptr) menu.currentVoice->StopNow();
    menu.currentVoice = nullptr;
    for (auto& voice : menu.keptVoices) voice.reset();
}
