/*
 * Runs the single-player menu as a scene, one frame per SingleMenuProc call. A loader job first
 * reads the text tables and the grid into the menu object; SingleMenuUpdate then joins it, builds
 * the animations on its own side, fades in and steps the current page. The page picks the input
 * handler, while the transition counter slides between grid and mode list and holds input back in
 * those two pages until it rests at 6. A handler's -1 starts the fade-out, after which
 * SingleMenuProc reads the page still set to decide where to go. g_selection outlives the menu
 * object, so a later visit can reopen where the last one ended.
 */
#include "code/scene/single/singlemenu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/playerresult/unlockavail.h"
#include "code/scene/charaselect/charaselectlite.h"
#include "code/scene/ending/endingbook.h"
#include "code/scene/frontend/frontend.h"
#include "code/scene/optioncs/optioncs.h"
#include "code/scene/optioncs/optionhostpages.h"
#include "code/scene/optioncs/padsetcs.h"
#include "code/scene/tutorial/tutoloadscreen.h"
#include "code/scene/tutorial/tutomanager.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/scenehelpers.h"
#include "code/scene_sub/padselect.h"
#include "code/scene_sub/sysmessage.h"
#include "code/sysgrpfont/sysstring.h"
#include "code/scene_sub/syswindow.h"
#include "code/savedata/systemsavedata.h"
#include "code/sceneproc/modes/gamemode.h"
#include "code/sceneproc/loading/nowloading.h"
#include "code/padinput/padstate.h"
#include "code/sceneproc/interrupt/sceneinterrupt.h"
#include "code/sceneproc/loading/sceneloader.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sceneproc/framework/screentables.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/dxtools/files/inifile.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"
#include "platform/devices/input.h"

// Declared ahead because ModePage plays the label on its way back to the grid, well before the
// definition.
static void PlaySingleProfileLabel(CSingleMenuCS& menu, int32_t chara, const char* label);

namespace {

constexpr int32_t kSingleMenuMoveSe = 150, kOpenSe = 151, kSingleMenuDecideSe = 156, kSingleMenuCancelSe = 143;
// Used for the built-in grid alone; a grid read from the ini file brings its own positions and
// neighbours.
constexpr int32_t kGridColumns = 7;
constexpr uint32_t kKeyI = 0x49;
constexpr int32_t kSingleMenuFadeFrames = 12;
// Base layer of the plain rectangles that stand in for missing art; markers and mode bands go one
// and two above it.
constexpr int32_t kLayer = 20;

// Owns the running menu. SingleMenuProc creates it on entry and SingleMenuRelease frees it, so
// null means that no menu is running.
std::unique_ptr<CSingleMenuCS> g_singleMenuMenu;
// The job function takes no argument, so the menu to fill is handed over here. It must be set
// before the job starts and stay valid until the job is joined.
CSingleMenuCS* g_singleMenuLoading = nullptr;
CSceneJobThread g_singleMenuLoader;
// Written when the fade-out of a visit ends and read when the menu is entered again on the mode or
// episode page.
SingleMenuSelection g_selection;
// 1 after leaving with a chosen mission, 0 after cancelling from the grid; read through
// SkillTrainingStartFlag.
uint8_t g_skillTrainingStart = 0;

// The three balloon functions are defined further down, after the builder they depend on, but
// SingleMenuUpdate already calls them.
void ShowSinglePointBalloon(CSingleMenuCS& menu, int64_t amount);
void HideSinglePointBalloon(CSingleMenuCS& menu);
void StepSinglePointBalloon(CSingleMenuCS& menu);

void SingleMenuPlaySe(int32_t element)
{
    CSoundEffect_Manager::PlaySystemSe(element);
}

// The tables the menu reads. A table that cannot be read is left empty (and logged): the
// menu still finishes loading instead of waiting for ever.
void ReadTable(const char* path, std::vector<uint8_t>& out)
{
    const std::optional<WholeFile> file = ReadWholeFile(path);
    if (!file) {
        LogDataError("SingleMenuLoaderRun", __LINE__, "cannot read %s; the table stays empty", path);
        out.clear();
        return;
    }
    // The bytes are stored without a terminating zero, so code that parses them as a C string has
    // to append one first.
    out.assign(file->bytes().begin(), file->bytes().end());
}

// Runs on the loader thread, or directly inside SingleMenuUpdate when the thread does not start.
// It fills tables and the grid and builds no animation; that waits until the job has been joined.
int32_t SingleMenuLoaderRun()
{
    CSingleMenuCS& menu = *g_singleMenuLoading;
    ReadTable("System/str_jp/SingleModeText.csv", menu.modeText);
    ReadTable("System/str_jp/SingleModeMemoryEpisode.csv", menu.episodeText);
    ReadTable("System/str_jp/CharaUnlockCondition.csv", menu.unlockText);
    if (!menu.modeText.empty()) {
        // The zero ends the text for the parser, and the size passed on leaves it out. An empty
        // table is not parsed at all, which is why readers of modeRows check for a null cell.
        menu.modeText.push_back(0);
        menu.modeRows.Parse(reinterpret_cast<char*>(menu.modeText.data()), menu.modeText.size() - 1);
    }
    menu.episodes = ParseMemoryEpisodeTable(menu.episodeText);
    menu.unlockTable = ParseCharaUnlockTable(menu.unlockText);
    // Needs the unlock table parsed on the line before; the result also depends on the clear
    // counts at this moment, so it is not refreshed while the menu is open.
    menu.unlockMarkers = UnlockMarkerEntries(menu.unlockTable);
    menu.grid = BuildSingleGrid();
    std::vector<uint8_t> listText;
    ReadTable("System/str_jp/SingleMenuCSText.csv", listText);
    menu.modeList.table = ParseSingleModeListTable(listText);
    // A negative value means no current track, so music that is already chosen is left alone.
    if (GetCurrentBgm() < 0) OpenBgmStream(40);
    // Must stay the last write: state 1 of SingleMenuUpdate takes it as the sign that every table
    // above is complete.
    menu.loaded = 1;
    return 1;
}

bool IsAliveChara(int32_t chara)
{
    // The sign test comes first because -1 cast to unsigned would turn into a huge index.
    return chara >= 0 && IsCharaAvailable(uint32_t(chara));
}

// The grid cursor of an entry shown (its "in" loop from the start) or hidden.
void ShowGridCursor(CSingleMenuCS& menu, int32_t entry, bool shown)
{
    // The cursor list is empty when the icon file could not be read, so this test also turns the
    // call into a no-op on the plain grid.
    if (entry < 0 || entry >= int32_t(menu.cursors.size())) return;
    CPaniData_Anime* a = menu.cursors[size_t(entry)];
    if (shown) {
        a->Reset();
        a->SetFrameByTag("in");
    }
    a->SetView(shown ? 1 : 0);
}

// Reads the pad that the pad select lists for side 0, whichever side is the local one. With a
// negative number nothing is read and the state is returned as constructed.
CPadState ReadSidePad()
{
    CPadState pad;
    const int32_t number = CPadSelect::Instance().padOfSide[0];
    if (number >= 0) pad.ReadPad(number, 0);
    return pad;
}

// The labels at their table places, left of the screen, opaque; a sub-item's label is clear until
// its group fades it in.
void PlaceModeListLabels(SingleModeListAnims& list)
{
    for (int32_t i = 0; i < list.labelCount; ++i) {
        const SingleModeListRow& row = list.table.rows[size_t(i)];
        MenuListButton& label = list.labels[size_t(i)];
        // A position of 0 or more marks a top item and indexes table.top without a check here.
        // ParseSingleModeListTable has already removed the rows whose position has no top item.
        if (row.position >= 0) {
            const int32_t strip = list.table.top[size_t(row.position)].first;
            // Strip numbers turn into offsets in steps of 32, so strip 3 gives 96.
            label.Init(kSingleModeLabelX, SingleModeLabelY(row.position), 0, 32 * strip, 255, 2, 25, 0);
        } else {
            // A sub-item has no list position of its own, so its height comes from its index in
            // the rows. It starts with alpha 0 where a top item starts with 255.
            label.Init(kSingleModeSubLabelX, SingleModeLabelY(i), 256, 32 * row.strip, 0, 2, 25, 1);
        }
        label.counter = 0;
    }
}

// The item cursors come in at their rest frame, the highlighted one lit, all shown.
void ShowModeListCursors(CSingleMenuCS& menu)
{
    // The cursors are given their animation only after the cursor set has loaded; without this
    // test Anime() below would be dereferenced while null.
    if (menu.modeList.cursorSet.fileData == nullptr) return;
    for (int32_t i = 0; i < kSingleModeItems; ++i) {
        MenuListCursor& c = menu.modeList.cursors[size_t(i)];
        if (i == menu.modeIndex) c.Select();
        else c.PlayFrames(203, 1, 1);
        c.Anime()->SetView(1);
    }
}

// The item cursors and labels move together.
void MoveModeListCursors(CSingleMenuCS& menu, int32_t dx)
{
    for (MenuListCursor& c : menu.modeList.cursors) c.SetPosition(c.x + dx, c.y);
    for (MenuListButton& label : menu.modeList.labels) label.x += dx;
}

// The decide effect plays once over the item's cursor.
// The local side plays with the pad the pad select gave it (side 0's when it has none); the other
// side is the computer's and takes no pad.
void AssignChoosingPad()
{
    const int32_t side = GetBtlStatus().localSide == 1 ? 1 : 0;
    const CPadSelect& pads = CPadSelect::Instance();
    // With local side 1 and pads {0, -1}, side 1 has no pad of its own, so it gets pad 0.
    const int32_t pad = pads.padOfSide[side] >= 0 ? pads.padOfSide[side] : pads.padOfSide[0];
    AssignPlayerPad(side, pad, GetPadConnectionCheck().assignmentMode);
    AssignPlayerPad(1 - side, -1, GetPadConnectionCheck().assignmentMode);
}

// The effect's frames are rebuilt on each decision and placed at the cursor's current position,
// not its home, because the cursors have slid in by then.
void PlayModeDecideEffect(CSingleMenuCS& menu)
{
    SingleModeListAnims& list = menu.modeList;
    if (list.cursorSet.fileData == nullptr) return;
    const MenuListCursor& c = list.cursors[size_t(menu.modeIndex)];
    list.effect.ClearFrame();
    AddNumberedFrames("Lcursor_ketteief_%03d", list.effect, 0, 4, 20);
    // False makes the effect vanish after its last frame instead of staying on it.
    list.effect.AddEnd(false);
    list.effect.Reset();
    list.effect.SetPosition(c.x, c.y);
    list.effect.SetView(1);
}

// Clamps first, so the fades may step past either end. Alpha goes into the top byte and the colour
// below it is kept: alpha 128 turns 0xFFFFFFFF into 0x80FFFFFF. At 0 the icons are also hidden.
void SetGridIconAlpha(CSingleMenuCS& menu, int32_t alpha)
{
    menu.iconAlpha = std::clamp(alpha, 0, 255);
    for (CPaniData_Anime* icon : menu.icons) {
        icon->colour = uint32_t(menu.iconAlpha) << 24 | (icon->colour & 0x00FFFFFFu);
        icon->SetView(menu.iconAlpha > 0 ? 1 : 0);
    }
}

void SetSingleInfoAlpha(CSingleMenuCS& menu, int32_t alpha)
{
    // Null until BuildSingleScreenAnims has created the animation.
    if (menu.info == nullptr) return;
    alpha = std::clamp(alpha, 0, 255);
    menu.info->colour = uint32_t(alpha) << 24 | (menu.info->colour & 0x00FFFFFFu);
    menu.info->SetView(alpha > 0 ? 1 : 0);
}

// Reads the alpha back from the animation, which is where the fade keeps its progress. A hidden or
// missing animation counts as 0, so a fade-in starts from nothing.
int32_t SingleInfoAlpha(const CSingleMenuCS& menu)
{
    return menu.info != nullptr && menu.info->GetView() != 0 ? int32_t(menu.info->colour >> 24) : 0;
}

}  // namespace

// The records panel and "Single_Info" come in over the 10 frames of the mode list's slide-in and
// go over the 5 of its slide-out.
void StepSinglePageAlphas(CSingleMenuCS& menu)
{
    const int32_t f = menu.transitionFrames;
    if (menu.transition == 2) {
        // Nine steps of 25 reach 225, and the tenth sets 255 outright because ten steps would stop
        // at 250.
        menu.recordsAlpha = f + 1 >= 10 ? 255 : std::min(menu.recordsAlpha + 25, 255);
        SetSingleInfoAlpha(menu, f + 1 >= 10 ? 255 : SingleInfoAlpha(menu) + 0x19);
    } else if (menu.transition == 4) {
        // Five steps of 51 make exactly 255; the last step still sets 0, so the panel ends clear
        // from any starting alpha.
        menu.recordsAlpha = f + 1 >= 5 ? 0 : std::max(menu.recordsAlpha - 51, 0);
        SetSingleInfoAlpha(menu, f + 1 >= 5 ? 0 : SingleInfoAlpha(menu) - 0x33);
    }
}

namespace {

// Opening the mode list runs 1, 2, 6 and going back to the grid runs 4, 5, 6. At 6 nothing moves,
// and CharaPage and ModePage accept input at that value alone.
void StepTransition(CSingleMenuCS& menu)
{
    switch (menu.transition) {
    case 1:
        // 36 frames, then the grid's icons fade out over 10 and are hidden; then the mode list
        // slides in.
        if (menu.transitionFrames >= 36) SetGridIconAlpha(menu, menu.transitionFrames >= 45 ? 0 : menu.iconAlpha - 0x19);
        if (++menu.transitionFrames >= 46) {
            // The page changes only now. Until this frame CharaPage is still the handler, but it
            // returns early because the transition is not at rest.
            menu.page = kSinglePageMode;
            PlaySingleNameLine(menu, "ChangeModeSelect");
            ShowModeListCursors(menu);
            menu.transition = 2;
            menu.transitionFrames = 0;
        }
        break;
    case 2:
        // The item cursors slide in from the left.
        MoveModeListCursors(menu, kSingleModeSlideX);
        if (++menu.transitionFrames >= 10) {
            menu.transitionFrames = 0;
            menu.transition = 6;
        }
        break;
    case 4:
        // The item cursors fade out, then wait hidden at their places left of the screen.
        for (MenuListCursor& c : menu.modeList.cursors) c.SetAlpha(std::max(c.alpha - kMenuListAlphaStep, 0));
        for (MenuListButton& label : menu.modeList.labels) label.alpha = std::max(label.alpha - kMenuListAlphaStep, 0);
        if (++menu.transitionFrames >= 5) {
            // The slide moved the cursors away from home, so they go back there for the next
            // opening. Alpha returns to 255 while they are hidden, which lets ShowModeListCursors
            // simply switch them on.
            for (MenuListCursor& c : menu.modeList.cursors) {
                c.SetPosition(c.homeX, c.homeY);
                c.SetAlpha(255);
                // Without the cursor set the cursors exist but have no animation.
                if (c.Anime() != nullptr) c.Anime()->SetView(0);
            }
            PlaceModeListLabels(menu.modeList);
            menu.transitionFrames = 0;
            menu.transition = 5;
        }
        break;
    case 5:
        // The icons fade back in over 10 frames; the grid cursor starts its loop again.
        SetGridIconAlpha(menu, menu.transitionFrames >= 9 ? 255 : menu.iconAlpha + 0x19);
        if (++menu.transitionFrames >= 10) {
            // The flash played on opening ends with the cursor hidden, so it has to be shown again
            // here.
            ShowGridCursor(menu, menu.gridCursor, true);
            menu.transitionFrames = 0;
            menu.transition = 6;
        }
        break;
    default: break;
    }
}

// One frame of the character grid. A direction is handled first, then the keyboard and pad
// settings, the colour page, confirm and cancel, in that order; -1 comes back on cancel alone.
int32_t CharaPage(CSingleMenuCS& menu)
{
    const CPadState pad = ReadSidePad();
    if (menu.transition != 6) return 0;
    // The second byte of the direction word holds the direction in number-pad notation: 4 left, 6
    // right, 8 up, 2 down.
    const uint32_t direction = (pad.Direction() >> 8) & 0xFF;
    // The index order left, right, up, down is the one in which both grid builders fill the
    // neighbour array. Diagonals match none of the four and do not move the cursor.
    const int32_t neighbour = direction == 4 ? 0 : direction == 6 ? 1 : direction == 8 ? 2 : direction == 2 ? 3 : -1;
    if (neighbour >= 0 && menu.gridCursor >= 0 && menu.gridCursor < int32_t(menu.grid.size())) {
        const int32_t next = menu.grid[size_t(menu.gridCursor)].neighbour[size_t(neighbour)];
        // A neighbour outside the grid does not move the cursor.
        if (next >= 0 && next < int32_t(menu.grid.size())) {
            ShowGridCursor(menu, menu.gridCursor, false);
            menu.gridCursor = next;
            ShowGridCursor(menu, menu.gridCursor, true);
        }
        // Every character's face, name and profile start again from their first frame.
        for (auto& m : menu.profiles)
            if (m != nullptr) m->Reset();
        // From here to the move sound the code also runs when the neighbour was refused, so the
        // profile restarts and the voice is cued although the cursor stayed.
        menu.cursorChara = menu.gridCursor;
        // The markers hide once their flashes are over, so they are restarted for the secret
        // character's cell.
        for (CPaniData_Anime* marker : menu.markers) {
            marker->Reset();
            marker->SetFrameByTag("appear");
        }
        menu.voice.Cue(menu.gridCursor);
        SingleMenuPlaySe(kSingleMenuMoveSe);
    }
    bool keyboardOpenedNow = false;
    if (plx::IsKeyboardKeyPressed(kKeyI)) {
        // The settings window is created once and lives until SingleMenuStepPage sees it finished
        // and frees it.
        if (menu.keyboardSet == nullptr) {
            menu.keyboardSet = std::make_unique<CKeyboardSetCS>();
            menu.keyboardSet->layer = 800;
            menu.keyboardSet->SetPlayerColumns();
            menu.keyboardSet->Open();
            SingleMenuPlaySe(kOpenSe);
            keyboardOpenedNow = true;
        }
        menu.keyboardOpen = 1;
        menu.page = kSinglePageButtons;
    }
    if (pad.Test(1u << 1, 1) && menu.keyboardOpen == 0 && !keyboardOpenedNow) {
        if (menu.padSet == nullptr) {
            menu.padSet = std::make_unique<CPadSetCS>();
            menu.padSet->layer = 800;
            menu.padSet->SetColumnPad(0, CPadSelect::Instance().padOfSide[0]);
            menu.padSet->Open();
            SingleMenuPlaySe(kOpenSe);
        }
        menu.page = kSinglePageButtons;
        return 0;
    }
    // The key settings may have opened just above; leaving here keeps another button of the same
    // frame from also opening the colour page or confirming.
    if (menu.page == kSinglePageButtons) return 0;
    if (pad.Test(1u << 8, 1)) {
        const int32_t chara = menu.gridCursor;
        if (!IsAliveChara(chara) || menu.colour == nullptr) return 0;
        menu.colour->SetFavouriteColor(chara);
        // Remembers whose colour was picked by hand, so that confirming this character below does
        // not put the favourite colour back.
        menu.lastColorChara = chara;
        menu.colour->OpenColorPage(chara);
        menu.page = kSinglePageColour;
        SingleMenuPlaySe(kOpenSe);
        menu.requestStatus = 4;
        return 0;
    }
    if (pad.IsConfirm(1) && menu.previewReady == 1) {
        const int32_t chara = menu.gridCursor;
        // A character that is not available answers with the cancel sound and the grid stays open.
        if (!IsAliveChara(chara)) {
            SingleMenuPlaySe(kSingleMenuCancelSe);
            return 0;
        }
        menu.chosenChara = chara;
        if (menu.colour != nullptr) {
            // If the colour page was used for character 5, confirming 5 keeps that colour, while
            // confirming 7 loads the favourite of 7.
            if (chara != menu.lastColorChara) menu.colour->SetFavouriteColor(chara);
            menu.colour->chara = chara;
            // StartSingleBattleSetup later takes the colour from this same side selection, so the
            // character is recorded beside it.
            GetSideSelection(menu.colour->side).chara = chara;
        }
        // Starts the transition with the first item highlighted. The page itself stays on the grid
        // until the icons have faded.
        OpenSingleModePage(menu, 0, chara);
        SingleMenuPlaySe(kSingleMenuDecideSe);
        menu.voice.Decide(chara);
        return 0;
    }
    if (pad.IsCancelPressed()) {
        menu.voice.Stop();
        SingleMenuPlaySe(kSingleMenuCancelSe);
        // The page is still the grid, which SingleMenuProc takes as a return to the main menu.
        return -1;
    }
    return 0;
}

// One frame of the mode list. Every path returns 0: the menu is left through the option page or
// the mission loader. Cancel, and a decided item without a case of its own, reach the block at the
// end that goes back to the grid.
int32_t ModePage(CSingleMenuCS& menu)
{
    const CPadState pad = ReadSidePad();
    if (menu.transition != 6) return 0;
    const uint32_t direction = (pad.Direction() >> 8) & 0xFF;
    if (direction == 8 || direction == 2) {
        // False when the cursor set could not be read; the highlight is then drawn as a plain band
        // from modeIndex.
        const bool animated = menu.modeList.cursorSet.fileData != nullptr;
        if (animated) menu.modeList.cursors[size_t(menu.modeIndex)].Deselect();
        // Moving up adds the item count minus one instead of subtracting one, so the value never
        // goes negative before the remainder: up from item 0 gives the last item.
        menu.modeIndex = (menu.modeIndex + (direction == 8 ? kSingleModeItems - 1 : 1)) % kSingleModeItems;
        if (animated) menu.modeList.cursors[size_t(menu.modeIndex)].Select();
        SingleMenuPlaySe(kSingleMenuMoveSe);
        return 0;
    }
    const bool cancel = pad.IsCancelPressed();
    // If both buttons come in the same frame, cancel wins.
    if (pad.IsConfirm(1) && !cancel) {
        switch (menu.modeIndex) {
        case 0:
            PlayModeDecideEffect(menu);
            // The effect has already played, but a character that is still hidden stops here with
            // the cancel sound and no option page opens.
            if (!IsCharaUnhidden(uint32_t(menu.chosenChara))) {
                SingleMenuPlaySe(kSingleMenuCancelSe);
                return 0;
            }
            OpenOptionPage(13, 50);
            menu.page = kSinglePageOption;
            SingleMenuPlaySe(kSingleMenuDecideSe);
            return 0;
        // These three items share one option page; modeIndex alone tells them apart when
        // StartSingleBattleSetup receives it.
        case 1:
        case 2:
        case 3:
            PlayModeDecideEffect(menu);
            OpenOptionPage(14, 50);
            menu.page = kSinglePageOption;
            SingleMenuPlaySe(kSingleMenuDecideSe);
            return 0;
        case 4: {
            // The character's missions load behind their lesson menu over the dimmed screen; the
            // lesson menu answers the player's pad, the one that chose here.
            PlayModeDecideEffect(menu);
            AssignChoosingPad();
            GetTutorialLoadScreen().Begin(menu.chosenChara, kCourseMission, 999, 2, false);
            menu.page = kSinglePageSkillLoad;
            SingleMenuPlaySe(kSingleMenuDecideSe);
            return 0;
        }
        default: SingleMenuPlaySe(kSingleMenuDecideSe); break;
        }
    } else if (!cancel) {
        return 0;
    } else {
        SingleMenuPlaySe(kSingleMenuCancelSe);
        // Forgets the hand-picked colour, so the next confirm on the grid loads the character's
        // favourite again.
        menu.lastColorChara = -1;
    }
    // Unlike the way in, the page changes at once. CharaPage then ignores input until transitions
    // 4 and 5 have brought the icons back.
    menu.page = kSinglePageChara;
    menu.transition = 4;
    PlaySingleNameLine(menu, "ChangeCharaSelect");
    PlaySingleProfileLabel(menu, menu.gridCursor, "ChangeCharaSelect");
    menu.transitionFrames = 0;
    return 0;
}

void OpenEpisodeList(CSingleMenuCS& menu, int32_t returnPage)
{
    menu.episodeList.Open(menu.chosenChara, returnPage, menu.episodes, menu.modeRows.GetCell(0, 15));
}

// The memory-episode list over the arcade option page: -1 leaves for scene 48.
int32_t MemoryEpisodePage(CSingleMenuCS& menu)
{
    if (IsOptionCSLoading()) {
        // The option page underneath must finish loading before the list takes input. The request
        // flag is kept raised meanwhile.
        OptionCS_Update();
        MemoryEpisodeRequestFlag() = 1;
        return 0;
    }
    CMemoryEpisodeList& list = menu.episodeList;
    // Input is taken in state 2 alone. A decision or a cancel moves the list to state 3, and the
    // page acts on it further down once the list has reached state 4.
    if (list.state == 2) {
        const CPadState pad = ReadSidePad();
        const uint32_t direction = (pad.Direction() >> 8) & 0xFF;
        if (direction == 8) {
            list.MoveUp();
            SingleMenuPlaySe(kSingleMenuMoveSe);
        } else if (direction == 2) {
            list.MoveDown();
            SingleMenuPlaySe(kSingleMenuMoveSe);
        } else if (pad.IsConfirm(1)) {
            const int32_t row = list.CurrentRow();
            // The last row is the way back, so choosing it ends the list just as cancel does.
            if (list.IsLastRow(row)) {
                list.chosen = 0;
                list.state = 3;
            } else if (row >= 0 && row < int32_t(list.rows.size()) && list.rows[size_t(row)].unlocked) {
                // The list may show its rows under other numbers than the table, so the row is
                // first turned into the episode's index.
                const MEMORY_EPISODE_ENTRY& entry = menu.episodes[size_t(list.episodeOfRow[size_t(row)])];
                // Path and talk variant are stored outside the menu object, because SingleMenuProc
                // frees the menu before the talk scene begins.
                GetMemoryEpisode().path = BuildMemoryEpisodePath(list.chara, entry.suffix);
                EpisodeTalkVariant() = entry.talkVariant;
                menu.episodeChosen = 1;
                list.chosen = 1;
                list.state = 3;
            }
            SingleMenuPlaySe(kSingleMenuDecideSe);
        } else if (pad.IsCancelPressed()) {
            list.chosen = 0;
            list.state = 3;
            SingleMenuPlaySe(kSingleMenuCancelSe);
        }
    }
    if (list.state == 4) {
        if (list.chosen != 0) {
            menu.episodeChosen = 0;
            OptionCS_Finalize();
            SetSingleMenuReturnMode(5);
            return -1;
        }
        // Has to be cleared before going back: SingleMenuStepPage opens the list whenever it finds
        // the flag raised on the option page.
        MemoryEpisodeRequestFlag() = 0;
        menu.page = kSinglePageOption;
    }
    return 0;
}

// Sends the frame to the handler of the current page. When it returns -1 the page is left as it
// stands, since SingleMenuProc reads it as the reason for leaving.
int32_t SingleMenuStepPage(CSingleMenuCS& menu)
{
    switch (menu.page) {
    case kSinglePageChara: return CharaPage(menu);
    case kSinglePageMode: return ModePage(menu);
    case kSinglePageButtons:
        if (menu.keyboardSet != nullptr) {
            menu.keyboardSet->Update();
            if (menu.keyboardSet->finished != 0) {
                menu.keyboardSet.reset();
                menu.keyboardOpen = 0;
                menu.page = kSinglePageChara;
            }
        } else if (menu.padSet != nullptr) {
            menu.padSet->Update();
            if (menu.padSet->finished != 0) {
                menu.padSet.reset();
                menu.page = kSinglePageChara;
            }
        } else {
            // With neither settings window open there is nothing to wait for, so the grid takes
            // over again.
            menu.page = kSinglePageChara;
        }
        return 0;
    case kSinglePageColour:
        if (menu.colour == nullptr) menu.page = kSinglePageChara;
        else menu.colour->ColorPageStep(menu.page, menu.requestStatus);
        return 0;
    case kSinglePageOption:
        OptionCS_Update();
        OptionCS_ApplySettings();
        // The option page raises this flag to ask for the episode list, which is then opened on
        // top of it without finalizing the page.
        if (MemoryEpisodeRequestFlag() != 0) {
            OpenEpisodeList(menu, kSinglePageOption);
            menu.page = kSinglePageEpisodes;
            return 0;
        }
        if (IsOptionPageDone()) {
            // Read before OptionCS_Finalize closes the page the answer belongs to.
            const bool accepted = IsOptionPageAccepted();
            // Serves both outcomes: a refused page falls back to the mode list, and an accepted
            // one leaves with the mode page set, for which SingleMenuProc prepares the battle.
            menu.page = kSinglePageMode;
            OptionCS_Finalize();
            return accepted ? -1 : 0;
        }
        return 0;
    case kSinglePageEpisodes: return MemoryEpisodePage(menu);
    case kSinglePageSkillLoad: {
        // A chosen mission leaves for the match; leaving the lesson menu returns to the modes.
        CTutorialLoadScreen& screen = GetTutorialLoadScreen();
        const int32_t result = screen.UpdateAndTakeResult();
        if (result == 0) return 0;
        // The page stays on the mission loader here, and SingleMenuProc uses that to start the
        // mission; any other nonzero result goes back to the mode list below.
        if (result == 1) {
            screen.End(false);
            return -1;
        }
        menu.page = kSinglePageMode;
        screen.End(true);
        return 0;
    }
    default: menu.page = kSinglePageChara; return 0;
    }
}

// Advances the menu by one frame: state 0 starts the loader, 1 waits and builds, 2 fades in, 3
// steps the pages, 4 fades out and 5 shows the points notice before 3. It returns -1 once, when
// the fade-out is over.
int32_t SingleMenuUpdate(CSingleMenuCS& menu)
{
    int32_t result = 0;
    // The animations are built at the end of state 1, and until then the loader may still be
    // writing to the menu.
    if (menu.state >= 2) {
        menu.iconManager.Update();
        menu.screenManager.Update();
        // The markers advance only while the cursor is on the secret cell, the same condition
        // under which they are drawn.
        if (menu.gridCursor == kSecretCharaEntry) menu.markerManager.Update();
        menu.modeList.bands.Update();
        for (MenuListCursor& cursor : menu.modeList.cursors) {
            cursor.Update();
            if (cursor.Anime() != nullptr) cursor.Anime()->Update();
        }
        menu.modeList.effect.Update();
        const int32_t c = menu.gridCursor;
        if (c >= 0 && c < int32_t(menu.profiles.size()) && menu.profiles[size_t(c)] != nullptr) menu.profiles[size_t(c)]->Update();
    }
    switch (menu.state) {
    case 0:
        menu.state = 1;
        g_singleMenuLoading = &menu;
        g_singleMenuLoader.SetJob(&SingleMenuLoaderRun);
        // If no thread could be started the job runs here and now; the frame takes longer, but
        // loading still completes.
        if (g_singleMenuLoader.Start() == 0) SingleMenuLoaderRun();
        break;
    case 1:
        if (menu.loaded == 0) break;
        // The flag shows that the tables are ready; joining makes sure the thread has also
        // finished with the menu before the builders use it.
        g_singleMenuLoader.Join();
        // Has to come first, because it loads the icon data from which the screen and mode list
        // builders also take their frames.
        BuildSingleGridIcons(menu);
        BuildSingleScreenAnims(menu);
        BuildSingleModeListAnims(menu);
        menu.episodeList.BuildLevelLight(menu.iconData.fileData != nullptr ? &menu.iconData : nullptr);
        if (menu.colour != nullptr) menu.colour->StartPreloader();
        if (GetBgmState().musicState != 1) StartBgm();
        StartScreenFadeIn(kSingleMenuFadeFrames);
        menu.state = 2;
        if (menu.page == kSinglePageMode || menu.page == kSinglePageEpisodes) {
            // Back on the mode page of the last visit, the grid already hidden.
            const SingleMenuSelection& saved = g_selection;
            // On a return visit the saved cursor is clamped so that it is a usable grid index
            // whatever was stored.
            menu.gridCursor = std::clamp(saved.gridCursor, 0, kSingleGridEntries - 1);
            menu.chosenChara = saved.chosenChara;
            OpenSingleModePage(menu, std::clamp(saved.modeIndex, 0, kSingleModeItems - 1), saved.chosenChara);
            // OpenSingleModePage has just started transition 1. Setting 6 skips the animation, and
            // the lines below put icons, panel and cursors straight into the state it would have
            // reached.
            menu.transition = 6;
            SetGridIconAlpha(menu, 0);
            menu.recordsAlpha = 255;
            SetSingleInfoAlpha(menu, 255);
            ShowModeListCursors(menu);
            // Ten steps in one call, the distance transition 2 covers in its ten frames.
            MoveModeListCursors(menu, 10 * kSingleModeSlideX);
        }
        if (menu.page == kSinglePageEpisodes) {
            // Back from an episode: the arcade page with the list on top, its cursor where it was.
            OpenOptionPage(13, 50);
            // Runs thirty updates of the option page inside this one frame, so they are not seen
            // on screen.
            for (int32_t i = 0; i < 30; ++i) OptionCS_Update();
            OptionCS_ApplySettings();
            ReopenOptionPage();
            OpenEpisodeList(menu, kSinglePageOption);
            // Set after the list has been opened, so that opening cannot overwrite the restored
            // position.
            menu.episodeList.cursor = g_selection.episodeCursor;
            menu.episodeList.scroll = g_selection.episodeScroll;
            MemoryEpisodePage(menu);
        }
        menu.cursorChara = menu.gridCursor;
        menu.previewChara = menu.gridCursor;
        // CharaPage refuses a confirm until this is 1.
        menu.previewReady = 1;
        if (menu.page == kSinglePageChara) menu.voice.Cue(menu.gridCursor);
        break;
    case 2:
        if (IsScreenFading()) break;
        menu.state = 3;
        // Points gained since the last visit, unless a secret character's unlock is still to show.
        if (!GetSystemSaveData().AnyHiddenNew() && PendingPoints() > 0) {
            // The balloon takes the pending amount first; the notice is raised after it.
            ShowSinglePointBalloon(menu, PendingPoints());
            ShowPointGainNotice();
            menu.state = 5;
        }
        break;
    case 5:
        GetPointGainDialog().Update();
        StepSinglePointBalloon(menu);
        // State 0 means that the dialog has closed; the balloon goes with it and the pages start
        // taking input.
        if (GetPointGainDialog().state == 0) {
            HideSinglePointBalloon(menu);
            menu.state = 3;
        }
        break;
    case 3:
        if (SingleMenuStepPage(menu) == -1) {
            StartScreenFade(kSingleMenuFadeFrames);
            menu.state = 4;
        }
        // Stepped after the page, so a state that MemoryEpisodePage set in this frame is already
        // seen here.
        menu.episodeList.Fade();
        menu.episodeList.StepCursor();
        break;
    case 4:
        if (!IsScreenFading()) {
            // Copied once the screen is dark and before SingleMenuProc frees the menu; after that
            // these values could no longer be read.
            g_selection.modeIndex = menu.modeIndex;
            g_selection.chosenChara = menu.chosenChara;
            g_selection.side = GetBtlStatus().localSide;
            g_selection.gridCursor = menu.gridCursor;
            g_selection.pad = CPadSelect::Instance().padOfSide[0];
            g_selection.episodeCursor = menu.episodeList.cursor;
            g_selection.episodeScroll = menu.episodeList.scroll;
            result = -1;
        }
        break;
    default: break;
    }
    if (menu.state >= 2) {
        // The order matters: the alphas are worked out from the counter as it was this frame, and
        // StepTransition then raises it or starts the next phase.
        StepSinglePageAlphas(menu);
        StepTransition(menu);
        if (IsAliveChara(menu.cursorChara)) menu.voice.Step();
    }
    // Holds scene interrupts back while the loader thread is running, since an interrupt releases
    // the menu that the thread writes to.
    ScreenInterruptibleFlag() = g_singleMenuLoader.IsRunning() != 0 ? 0 : 1;
    StepScreenFade();
    return result;
}

// The key guide of the grid, the mode list and the colour page: each key with its word from
// SingleModeText.csv rows 17 onwards.
const char* SingleModeRow(const CSingleMenuCS& menu, size_t n)
{
    const char* cell = menu.modeRows.GetCell(0, n);
    return cell != nullptr ? cell : "";
}

void DrawSingleKeyGuide(const CSingleMenuCS& menu)
{
    auto row = [&menu](size_t n) { return SingleModeRow(menu, n); };
    char guide[512];
    switch (menu.page) {
    case kSinglePageChara:
        // The key tokens are passed as arguments and not written into the format, so their percent
        // signs come out unchanged. A text too long for the buffer is cut off, not written past
        // its end.
        std::snprintf(guide, sizeof guide, "%s%s %s%s %s%s %s%s %s%s", "%DPAD_ON%", row(17), "%OK%", row(18), "%CANCEL%", row(19),
                      "%TRIANGLE%", row(20), "%START%", row(21));
        break;
    case kSinglePageMode:
        std::snprintf(guide, sizeof guide, "%s%s %s%s %s%s", "%DPAD_V%", row(17), "%OK%", row(18), "%CANCEL%", row(19));
        break;
    case kSinglePageColour:
        std::snprintf(guide, sizeof guide, "%s%s %s%s %s%s", "%DPAD_H%", row(17), "%OK%", row(18), "%CANCEL%", row(19));
        break;
    default: return;
    }
    DrawKeyGuideBar(640, 688, 2, guide, 0xFFFFFFFFu, 900, menu.transitionFrames);
}

void SingleMenuDraw(const CSingleMenuCS& menu)
{
    // While loading, nothing in the menu's tables is read, because the loader may be filling them
    // at the same time.
    if (menu.state <= 1) {
        DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF000000, 1, true);
        GetNowLoading().Draw();
        return;
    }
    menu.screenManager.Render();
    menu.balloon.manager.Render();
    menu.modeList.bands.Render();
    if (menu.gridCursor >= 0 && menu.gridCursor < int32_t(menu.profiles.size()) && menu.profiles[size_t(menu.gridCursor)] != nullptr)
        menu.profiles[size_t(menu.gridCursor)]->Render();
    if (!menu.icons.empty()) {
        menu.iconManager.Render();
    } else {
        // Fallback without icons: each cell is an 80 by 80 square centred on its grid position,
        // dark when the character is not available and yellow under the cursor.
        for (int32_t i = 0; i < int32_t(menu.grid.size()); ++i) {
            const SingleGridEntry& e = menu.grid[size_t(i)];
            const uint32_t colour = !IsAliveChara(i) ? 0xFF303030 : i == menu.gridCursor ? 0xFFFFE800 : 0xFF6080A0;
            DrawColorRectSolid(nullptr, e.x - 40, e.y - 40, 80, 80, colour, kLayer, true);
        }
    }
    // The secret character's unlock conditions, shown while the cursor rests on its cell.
    if (menu.page == kSinglePageChara && menu.gridCursor == kSecretCharaEntry && !menu.markers.empty()) {
        menu.markerManager.Render();
    } else if (menu.page == kSinglePageChara && menu.gridCursor == kSecretCharaEntry) {
        // Without marker animations each condition character gets a small red square in the upper
        // right corner of its cell.
        for (int32_t entry : menu.unlockMarkers) {
            if (entry < 0 || entry >= int32_t(menu.grid.size())) continue;
            const SingleGridEntry& e = menu.grid[size_t(entry)];
            DrawColorRectSolid(nullptr, e.x + 20, e.y - 40, 20, 20, 0xFFFF4040, kLayer + 1, true);
        }
    }
    for (int32_t i = 0; i < menu.modeList.labelCount; ++i) menu.modeList.labels[size_t(i)].Draw(menu.modeList.labelStrip);
    if (menu.modeList.cursorSet.fileData != nullptr) {
        for (MenuListCursor& cursor : menu.modeList.cursors) cursor.Render();
        menu.modeList.effect.Render();
    }
    if (menu.page == kSinglePageMode || menu.page == kSinglePageOption) {
        // Without the cursor set the items are plain bands.
        for (int32_t item = 0; item < kSingleModeItems && menu.modeList.cursorSet.fileData == nullptr; ++item) {
            const uint32_t colour = item == menu.modeIndex ? 0xFFFFE800 : 0xFFFFFFFF;
            // The mask brings the opaque alpha down to 0x60, so the band is see-through and keeps
            // its yellow or white.
            DrawColorRectSolid(nullptr, 0, 152 + 48 * item, 480, 40, colour & 0x60FFFFFF, kLayer + 2, true);
        }
        // Row 0 is not a description, so item 0 takes row 1, item 1 takes row 2 and so on.
        if (const char* description = menu.modeRows.GetCell(0, size_t(menu.modeIndex + 1)))
            DrawFontText(620, 190, description, nullptr, 0xFFFFFFFF, kLayer + 2, 0, 100, 100, 0);
    }
    // The records panel, at the alpha it has as the page changes (it fades out behind the grid's
    // return). Its lines are 14 pixels high whatever the font, so that the labels and the records
    // keep to their rows beside the mode description.
    if (menu.page != kSinglePageEpisodes && menu.recordsAlpha > 0) {
        const CBMFont* font = GetKeyGuideFont(-1);
        // The scale is a percentage in whole numbers: a font 28 pixels high gives 1400 / 28 = 50.
        // A missing font, or one without a height, falls back to 100 and avoids a division by
        // zero.
        const int scale = font != nullptr && font->lineHeight > 0 ? 14 * 100 / font->lineHeight : 100;
        const uint32_t alpha = uint32_t(std::clamp(menu.recordsAlpha, 0, 255)) << 24;
        for (size_t line = 0; line < menu.records.size(); ++line) {
            if (const char* label = menu.modeRows.GetCell(0, 39 + line))
                DrawFontText(962, 286 + 45 * int32_t(line), label, nullptr, alpha | 0xFFE800, 23, 0, scale, scale, -1);
            DrawFontText(995, 309 + 45 * int32_t(line), menu.records[line].c_str(), nullptr, alpha | 0xFFFFFF, 23, 0, scale,
                         scale, -1);
        }
    }
    if (menu.page == kSinglePageButtons) {
        if (menu.keyboardSet != nullptr) menu.keyboardSet->Draw();
        else if (menu.padSet != nullptr) menu.padSet->Draw();
    }
    if (menu.page == kSinglePageColour && menu.colour != nullptr) menu.colour->Draw();
    if (menu.page == kSinglePageSkillLoad) GetTutorialLoadScreen().Draw();
    DrawSingleKeyGuide(menu);
    if (menu.state == 5) GetPointGainDialog().Draw();
    if (menu.page == kSinglePageOption || menu.page == kSinglePageEpisodes) OptionCS_Render();
    if (menu.page == kSinglePageEpisodes) {
        const int32_t chara = menu.gridCursor;
        char guide[256];
        std::snprintf(guide, sizeof guide, "%s%s %s%s %s%s", "%DPAD_V%", SingleModeRow(menu, 17), "%OK%",
                      SingleModeRow(menu, 18), "%CANCEL%", SingleModeRow(menu, 19));
        menu.episodeList.Draw(chara >= 0 ? GetCharaDisplayName(uint32_t(chara)) : "", "<GR_MD_StoryMode>", guide);
    }
    // Plain backdrop for when the select art could not be read. Layer 0 puts it behind the rest
    // although it is issued near the end.
    if (menu.cselData.fileData == nullptr) DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF102030, 0, true);
    DrawScreenFade();
}

}  // namespace

// Turns the text into a square table of 0 and 1, with one row per character and its condition
// characters as columns. Empty text, missing cells and cells that do not start with a nonzero
// number all give 0.
std::array<std::array<uint8_t, kSingleGridEntries>, kSingleGridEntries> ParseCharaUnlockTable(const std::vector<uint8_t>& text)
{
    std::array<std::array<uint8_t, kSingleGridEntries>, kSingleGridEntries> table{};
    if (text.empty()) return table;
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    CCsvRowList rows(buffer.data(), buffer.size() - 1);
    for (int32_t r = 0; r < kSingleGridEntries; ++r) {
        for (int32_t c = 0; c < kSingleGridEntries; ++c) {
            // The first row and the first column hold headings, so entry (0, 0) comes from cell
            // (1, 1).
            const char* cell = rows.GetCell(size_t(c + 1), size_t(r + 1));
            table[size_t(r)][size_t(c)] = cell != nullptr && std::atoi(cell) != 0 ? 1 : 0;
        }
    }
    return table;
}

std::vector<int32_t> UnlockMarkerEntries(const std::array<std::array<uint8_t, kSingleGridEntries>, kSingleGridEntries>& table)
{
    std::vector<int32_t> entries;
    // Once every condition character has cleared a run the secret character may be played and no
    // condition is left to mark.
    if (IsSecretCharaPlayUnlocked()) return entries;
    for (int32_t i = 0; i < kSingleGridEntries; ++i)
        if (table[size_t(kSecretCharaEntry)][size_t(i)] != 0 && GetCharaClearCount(i) == 0) entries.push_back(i);
    return entries;
}

SingleCharaRecord LookUpSingleCharaRecord(int32_t)
{
    return SingleCharaRecord{};
}

// The character's face, name plate and profile panel play the label of a page change: the mode
// page takes the profile panel's place with the records panel, the grid page gives it back.
static void PlaySingleProfileLabel(CSingleMenuCS& menu, int32_t chara, const char* label)
{
    // Characters that are not available have a null entry, and the list is empty when the icon
    // file could not be read.
    if (chara < 0 || chara >= int32_t(menu.profiles.size()) || menu.profiles[size_t(chara)] == nullptr) return;
    for (const char* name : {"Sinface", "CharaName", "CharaInfo"}) {
        if (CPaniData_Anime* a = menu.profiles[size_t(chara)]->GetCAnime(name)) a->SetFrameByTag(label);
    }
}

// Fills in the mode page for a character and starts transition 1, but leaves the page number
// alone. Called from the grid, StepTransition completes the change; on a return visit
// SingleMenuUpdate sets the final state itself.
void OpenSingleModePage(CSingleMenuCS& menu, int32_t item, int32_t chara)
{
    menu.modeIndex = item;
    if (chara >= 0 && chara < int32_t(menu.cursors.size())) menu.cursors[size_t(chara)]->SetFrameByTag("flash");
    PlaySingleProfileLabel(menu, chara, "ChangeModeSelect");
    auto text = [&menu](int32_t row) {
        const char* cell = menu.modeRows.GetCell(0, size_t(row));
        return std::string(cell != nullptr ? cell : "");
    };
    auto sys = [](int32_t id) {
        const char* word = GetSysStringOrNull(id);
        return std::string(word != nullptr ? word : "");
    };
    const SingleRecordTexts texts{text(35), text(36), text(37), sys(129), sys(130)};
    menu.records = BuildSingleRecordLines(LookUpSingleCharaRecord(chara), texts);
    // The band comes up under the item the page opens on.
    if (CPaniData_Anime* band = menu.modeList.band) {
        // The band is rebuilt from scratch, since the frame it was created with is meant for the
        // time before the page opens.
        band->ClearFrame();
        for (const char* frame : {"mode_cursor100", "mode_cursor101", "mode_cursor110"}) band->AddFrame(frame, 0.05f);
        band->AddEnd(true);
        band->Reset();
        band->SetPrio(20);
        // Items lie 48 pixels apart, so item 2 puts the band at 152 + 96 = 248.
        band->SetPosition(0, 152 + 48 * item);
    }
    menu.transition = 1;
    menu.transitionFrames = 0;
}

CSingleMenuCS::CSingleMenuCS() = default;
CSingleMenuCS::~CSingleMenuCS()
{
    // The label strip is a plain texture handle loaded by BuildSingleModeListAnims, so it has to
    // be released by hand.
    ReleaseTexture(modeList.labelStrip);
}

// Reads up to 12 rows below the heading and stops at the first one that lacks a needed cell. Rows
// with position 0 or more are top items and rows with -1 belong to the top item before them; rows
// out of range are logged and skipped.
SingleModeListTable ParseSingleModeListTable(const std::vector<uint8_t>& text)
{
    SingleModeListTable table;
    if (text.empty()) return table;
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    CCsvRowList rows(buffer.data(), buffer.size() - 1);
    for (int32_t r = 1; r <= 12; ++r) {
        const char* first = rows.GetCell(0, size_t(r));
        const char* position = rows.GetCell(1, size_t(r));
        const char* strip = rows.GetCell(3, size_t(r));
        const char* value = rows.GetCell(4, size_t(r));
        if (first == nullptr || position == nullptr || strip == nullptr || value == nullptr) break;
        SingleModeListRow row{std::atoi(position), std::atoi(strip), std::atoi(value)};
        const bool top = row.position != -1;
        if (row.position < -1 || row.position >= kSingleModeItems || row.strip < 0 ||
            (top && table.top.size() >= size_t(kSingleModeItems))) {
            LogDataError("SingleMenuLoaderRun", __LINE__,
                         "SingleMenuCSText.csv row %d: position %d or strip %d is out of range; the row is skipped", r,
                         row.position, row.strip);
            continue;
        }
        if (top) {
            table.top.emplace_back(row.strip, r);
        } else {
            // The number of top items read so far picks the group: in the order top, sub, sub,
            // top, both sub-items land in group 1.
            auto& group = table.groups[table.top.size()];
            if (group.size() < size_t(kSingleModeItems)) group.emplace_back(row.strip, r);
        }
        table.rows.push_back(row);
    }
    // A top item names its label by list position: a position without its top item has no label.
    for (SingleModeListRow& row : table.rows) {
        if (row.position >= int32_t(table.top.size())) {
            LogDataError("SingleMenuLoaderRun", __LINE__,
                         "SingleMenuCSText.csv: list position %d has no top item; its label is left out", row.position);
            // The value -2 cannot come from the file, as the range check refuses it, so it can
            // mark the rows to erase. PlaceModeListLabels relies on this clean-up.
            row.position = -2;
        }
    }
    std::erase_if(table.rows, [](const SingleModeListRow& row) { return row.position == -2; });
    return table;
}

SingleMenuSelection& GetSingleMenuSelection()
{
    return g_selection;
}

uint8_t& SkillTrainingStartFlag()
{
    return g_skillTrainingStart;
}

// Null while no menu is running. The pointer ends with SingleMenuRelease, so it should not be kept
// across frames.
CSingleMenuCS* GetSingleMenu()
{
    return g_singleMenuMenu.get();
}

// Reads the sections 000, 001 and so on, which must follow one another: the first missing number
// ends the grid. The section number becomes the entry's index and so the character number.
std::vector<SingleGridEntry> ReadSingleAnimGrid(CIniFile& ini)
{
    std::vector<SingleGridEntry> grid;
    for (int32_t n = 0; n < 1000; ++n) {
        char section[8];
        std::snprintf(section, sizeof section, "%03d", n);
        if (ini.FindSection(section) == nullptr) break;
        // Sections past the number of characters are reported once and the reading ends there.
        if (n >= kSingleGridEntries) {
            LogDataError("CharaSelectAnimIni", __LINE__, "%s: section %s lies past the %d characters; ignored",
                         ini.GetFileName().c_str(), section, kSingleGridEntries);
            break;
        }
        SingleGridEntry e;
        char text[32] = {};
        ini.GetString(section, "icon", text, sizeof text);
        e.icon = text;
        e.frameCount = ini.GetInt(section, "icon_animation_allpattern", 5);
        // Positions in the file count from the centre of a 1280 by 720 screen, so position_x -100
        // becomes 540.
        e.x = 640 + ini.GetInt(section, "position_x", 0);
        e.y = 360 + ini.GetInt(section, "position_y", 0);
        e.duration = ini.GetInt(section, "delay", 0);
        // The order left, right, up, down must match the neighbour index that CharaPage works out.
        // A missing key gives 0, which is the first entry and not a blocked direction.
        const char* const keys[4] = {"cursor_left_icon", "cursor_right_icon", "cursor_up_icon", "cursor_down_icon"};
        for (size_t k = 0; k < 4; ++k) e.neighbour[k] = ini.GetInt(section, keys[k], 0);
        grid.push_back(std::move(e));
    }
    return grid;
}

std::string SingleIconPattern(const std::string& base, bool plain)
{
    std::string pattern;
    // The result is used as a format string, so a percent sign in the icon name is doubled: a%b
    // becomes a%%b_%03d.
    for (char c : base) pattern += c == '%' ? std::string("%%") : std::string(1, c);
    return pattern + (plain ? "_%03d" : "_%03dh");
}

namespace {

// One profile animation: the entry frames, then the labels the page changes play.
void AddProfileAnime(CPaniData_AnimeManager& m, CPaniData* data, const char* name, const std::string& pattern, int32_t layer)
{
    CPaniData_Anime* a = m.Add(data, name);
    AddNumberedFrames(pattern.c_str(), *a, 0, 4, 4);
    a->AddEnd(true);
    a->AddTag("ChangeModeSelect");
    // The first frame is held for 36, the same count StepTransition waits before it fades the
    // icons.
    AddNumberedFrames(pattern.c_str(), *a, 100, 1, 36);
    AddNumberedFrames(pattern.c_str(), *a, 100, 4, 4);
    a->AddEnd(true);
    a->AddTag("ChangeCharaSelect");
    AddNumberedFrames(pattern.c_str(), *a, 200, 4, 4);
    a->AddEnd(true);
    a->AddTag("End");
    // Frame 103 is the last one of the change to the mode page, so this label shows that end state
    // directly.
    AddNumberedFrames(pattern.c_str(), *a, 103, 1, 1);
    a->AddEnd(true);
    a->SetPosition(640, 360);
    a->SetPrio(layer);
}

}  // namespace

void BuildSingleProfiles(CSingleMenuCS& menu)
{
    // The animations go first because they use the face and profile data released on the following
    // lines.
    menu.profiles.clear();
    menu.faceData.clear();
    menu.profileData.Free();
    menu.profileData.Load("./grpdat/singleplay/sp_prof00.pat");
    menu.faceData.resize(kSingleGridEntries);
    // Kept at full size so that the character number is the index. Characters that are not
    // available stay null, and users of the list test for that.
    menu.profiles.resize(kSingleGridEntries);
    for (int32_t c = 0; c < kSingleGridEntries; ++c) {
        if (!IsAliveChara(c)) continue;
        char path[64], name[48], info[48];
        std::snprintf(path, sizeof path, "./grpdat/CSel/chara/cs_chr%03d.pat", c);
        // Held by pointer so that the address given to the animation stays the same when ownership
        // moves into faceData.
        auto face = std::make_unique<CPaniData>();
        face->Load(path);
        auto m = std::make_unique<CPaniData_AnimeManager>();
        // The doubled percent sign survives this call as a single one: character 5 gives
        // sp_name_chr005_%03d, which AddNumberedFrames then fills in.
        std::snprintf(name, sizeof name, "sp_name_chr%03d_%%03d", c);
        std::snprintf(info, sizeof info, "sp_prof_chr%03d_%%03d", c);
        AddProfileAnime(*m, face.get(), "Sinface", "face_sp%03d", 13);
        AddProfileAnime(*m, &menu.profileData, "CharaName", name, 15);
        AddProfileAnime(*m, &menu.profileData, "CharaInfo", info, 16);
        menu.faceData[size_t(c)] = std::move(face);
        menu.profiles[size_t(c)] = std::move(m);
    }
}

// Creates the icons, the cursors and the character profiles. If the file cannot be read it returns
// with the icon and cursor lists empty, and the drawing code takes that as the sign to use plain
// cells.
void BuildSingleGridIcons(CSingleMenuCS& menu)
{
    menu.iconManager.Finalize();
    // Both lists hold pointers to animations that belong to the manager, so they are emptied
    // together with it.
    menu.icons.clear();
    menu.cursors.clear();
    if (!menu.iconData.Load("./grpdat/singleplay/single00.pat")) {
        LogDataError("SingleMenuLoaderRun", __LINE__, "cannot read ./grpdat/singleplay/single00.pat; the grid shows plain cells");
        return;
    }
    for (int32_t i = 0; i < int32_t(menu.grid.size()); ++i) {
        const SingleGridEntry& e = menu.grid[size_t(i)];
        const BTL_CHARA_ENTRY* entry = GetBtlCharaTable().GetValid(uint32_t(i));
        // Chooses the normal picture; for the other characters the resting frames use the variant
        // whose name ends in h. The out and in labels use the normal pattern in both cases.
        const bool plain = IsAliveChara(i) && entry != nullptr && (entry->hide == -1 || entry->unselect == 0);
        char name[32];
        std::snprintf(name, sizeof name, "CharaIcon_%d", i);
        CPaniData_Anime* a = menu.iconManager.Add(&menu.iconData, name);
        const std::string shown = SingleIconPattern(e.icon, plain);
        const std::string plainPattern = SingleIconPattern(e.icon, true);
        // Keeps a bad count from the ini file between 1 and 100, so an icon has at least one
        // frame.
        const int32_t count = std::clamp(e.frameCount, 1, 100);
        AddNumberedFrames(shown.c_str(), *a, 0, count, 5);
        a->AddEnd(true);
        a->AddTag("out");
        for (int32_t f : {3, 2, 1, 0}) AddNumberedFrames(plainPattern.c_str(), *a, f, 1, 5);
        a->AddEnd(true);
        a->AddTag("in");
        for (int32_t k = 0; k < count; ++k) AddNumberedFrames(plainPattern.c_str(), *a, count - 1, 1, 3);
        a->AddEnd(true);
        a->SetPosition(e.x, e.y);
        a->SetPrio(18);
        a->speed = float(e.duration) / 60.0f;
        menu.icons.push_back(a);
    }
    // One cursor per cell, added in grid order so that the cell's index also finds its cursor.
    // Moving the cursor hides one and shows another.
    for (int32_t i = 0; i < int32_t(menu.grid.size()); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Single_Cursor_%d", i);
        CPaniData_Anime* c = menu.iconManager.Add(&menu.iconData, name);
        c->AddTag("in");
        AddNumberedFrames("cursor_0_1p_%03d", *c, 0, 2, 30);
        // Jumping back to the label makes the two frames loop for as long as the cursor rests on
        // the cell.
        c->AddTagJump("in");
        c->AddTag("flash");
        c->AddFrame("cursor_0_1p_002", 0.2667f);
        c->AddFrame("cursor_0_1p_000", 1.0f / 3.0f);
        c->AddFrame("cursor_0_1p_001", 1.0f / 3.0f);
        // After the flash the cursor hides itself; transition 5 shows it again on the way back to
        // the grid.
        c->AddEnd(false);
        c->SetPosition(menu.grid[size_t(i)].x, menu.grid[size_t(i)].y);
        c->SetPrio(19);
        c->SetView(0);
        menu.cursors.push_back(c);
    }
    ShowGridCursor(menu, menu.gridCursor, true);
    BuildSingleProfiles(menu);
}

namespace {

// The animation belongs to screenManager, so the returned pointer is good until that manager is
// finalized.
CPaniData_Anime* ScreenAnim(CSingleMenuCS& menu, CPaniData* data, const char* name, int32_t layer)
{
    CPaniData_Anime* a = menu.screenManager.Add(data, name);
    a->SetPosition(640, 360);
    a->SetPrio(layer);
    return a;
}

// The balloon stands top right, its plus and digits in a row inside it; all hidden until a
// points notice shows.
void BuildSinglePointBalloon(CSingleMenuCS& menu)
{
    SinglePointBalloon& b = menu.balloon;
    b.manager.Finalize();
    CPaniData* single = &menu.iconData;
    const auto add = [&b, single](const char* name, int32_t layer, int32_t dx) {
        CPaniData_Anime* a = b.manager.Add(single, name);
        a->SetPosition(kSingleBalloonX + dx, kSingleBalloonY);
        a->SetPrio(layer);
        // Every part starts hidden and appears through ShowSinglePointBalloon.
        a->SetView(0);
        return a;
    };
    b.body = add("Gal_Bal", 25, 0);
    AddNumberedFrames("gal_bal%03d", *b.body, 0, 8, 15);
    b.body->AddJump(0);
    static constexpr const char* kDigitNames[3] = {"Gal_BalNumLeft", "Gal_BalNumCenter", "Gal_BalNumRight"};
    static constexpr const char* kDigitFrames[3] = {"gal_10_%d", "gal_00_%d", "gal_01_%d"};
    static constexpr int32_t kDigitLayers[3] = {27, 26, 28};
    for (size_t i = 0; i < 3; ++i) {
        b.digits[i] = add(kDigitNames[i], kDigitLayers[i], 0);
        // Each digit has ten frames, 0 to 9 in order, so a frame index is the digit it shows.
        // StepSinglePointBalloon depends on that when it stops the roll.
        AddNumberedFrames(kDigitFrames[i], *b.digits[i], 0, 10, 2);
        b.digits[i]->AddJump(0);
    }
    b.plus = add("Gal_BalPlus", 29, 0);
    b.plus->AddFrame("gal_plus00", 1.0f);
    b.plus->AddJump(0);
    b.shown = false;
}

void ShowSinglePointBalloon(CSingleMenuCS& menu, int64_t amount)
{
    SinglePointBalloon& b = menu.balloon;
    // The parts do not exist before BuildSinglePointBalloon has run.
    if (b.body == nullptr) return;
    b.amount = int32_t(std::min<int64_t>(amount, 999));
    b.frames = 0;
    b.shown = true;
    const SingleBalloonDigits d = SingleBalloonDigitsOf(amount);
    for (CPaniData_Anime* a : {b.body, b.plus}) {
        a->Reset();
        a->SetView(1);
    }
    for (size_t i = 0; i < 3; ++i) {
        b.digits[i]->Reset();
        // Leading zeros stay hidden: for 42 the hundreds digit is not shown.
        b.digits[i]->SetView(d.shown[i] ? 1 : 0);
    }
}

void HideSinglePointBalloon(CSingleMenuCS& menu)
{
    SinglePointBalloon& b = menu.balloon;
    b.shown = false;
    for (CPaniData_Anime* a : {b.body, b.plus, b.digits[0], b.digits[1], b.digits[2]})
        if (a != nullptr) a->SetView(0);
}

// The balloon bobs; its digits roll and then stand on the amount.
void StepSinglePointBalloon(CSingleMenuCS& menu)
{
    SinglePointBalloon& b = menu.balloon;
    if (!b.shown) return;
    ++b.frames;
    b.body->Update();
    b.plus->Update();
    const SingleBalloonDigits d = SingleBalloonDigitsOf(b.amount);
    for (size_t i = 0; i < 3; ++i) {
        // Until the roll time is over the digits run through their looping frames; from then on
        // each is set to its own value in every frame.
        if (b.frames < kSingleBalloonRollFrames) b.digits[i]->Update();
        else b.digits[i]->SetFrameIndex(d.value[i]);
    }
}

}  // namespace

SingleBalloonDigits SingleBalloonDigitsOf(int64_t amount)
{
    // Three digits are the limit: 1000 and above shows 999, and a negative amount shows 0.
    const int32_t n = int32_t(std::clamp<int64_t>(amount, 0, 999));
    SingleBalloonDigits d;
    d.value = {n / 100, n / 10 % 10, n % 10};
    // The amount 205 gives 2, 0, 5 with all three shown, 42 gives 0, 4, 2 with the first hidden,
    // and 0 still shows its last digit.
    d.shown = {n >= 100, n >= 10, true};
    return d;
}

// Builds the backdrop, the name line, the information panel, the points balloon and the unlock
// markers. It needs the icon data, so BuildSingleGridIcons has to run before it.
void BuildSingleScreenAnims(CSingleMenuCS& menu)
{
    // The managers are emptied first and the pointers into them cleared with them, before the
    // animations are added anew.
    menu.screenManager.Finalize();
    menu.markerManager.Finalize();
    menu.markers.clear();
    menu.nameLine = nullptr;
    if (!menu.cselData.Load("./grpdat/CSel/csel00.pat"))
        LogDataError("SingleMenuLoaderRun", __LINE__, "cannot read ./grpdat/CSel/csel00.pat; the backdrop stays plain");
    CPaniData* single = &menu.iconData;
    CPaniData_Anime* a = ScreenAnim(menu, &menu.cselData, "Single_Bg", 10);
    AddNumberedFrames("csel_bg%03d", *a, 100, 12, 300);
    a->AddJump(0);
    a = ScreenAnim(menu, &menu.cselData, "Single_Buiding", 11);
    AddNumberedFrames("csel_building%03d", *a, 10, 1, 1);
    a->AddJump(0);
    a = ScreenAnim(menu, single, "Single_BgEffect", 12);
    AddNumberedFrames("sp_bgef%03d", *a, 0, 6, 4);
    a->AddEnd(true);
    a = ScreenAnim(menu, single, "Single_Dust", 14);
    AddNumberedFrames("sp_dust%03d", *a, 0, 12, 60);
    a->AddJump(0);
    a = ScreenAnim(menu, single, "Single_Line", 17);
    AddNumberedFrames("sp_name_line%03d", *a, 0, 6, 4);
    a->AddEnd(true);
    // The same labels and timing as the character profiles, so the line moves in step with the
    // name plate.
    a->AddTag("ChangeModeSelect");
    AddNumberedFrames("sp_name_line%03d", *a, 100, 1, 36);
    AddNumberedFrames("sp_name_line%03d", *a, 100, 4, 4);
    a->AddEnd(true);
    a->AddTag("ChangeCharaSelect");
    AddNumberedFrames("sp_name_line%03d", *a, 200, 4, 4);
    a->AddEnd(true);
    a->AddTag("End");
    AddNumberedFrames("sp_name_line%03d", *a, 103, 1, 1);
    a->AddEnd(true);
    menu.nameLine = a;
    a = ScreenAnim(menu, single, "Single_Help", 23);
    AddNumberedFrames("single_help%03d", *a, 0, 1, 1);
    a->AddEnd(true);
    a = ScreenAnim(menu, single, "Single_Info", 23);
    AddNumberedFrames("sp_info%03d", *a, 0, 1, 1);
    a->AddEnd(true);
    // Starts clear and hidden, as the grid page comes first; StepSinglePageAlphas brings it in
    // with the mode list.
    a->colour &= 0x00FFFFFFu;
    a->SetView(0);
    menu.info = a;
    BuildSinglePointBalloon(menu);

    // A marker sits on each grid entry whose character is a condition of the secret character.
    for (int32_t entry : menu.unlockMarkers) {
        // The markers come from a table of fixed size, while a grid read from the ini file may
        // hold fewer entries.
        if (entry < 0 || entry >= int32_t(menu.grid.size())) continue;
        char name[48];
        std::snprintf(name, sizeof name, "UnlockConditionCharaIcon_%d", entry);
        CPaniData_Anime* m = menu.markerManager.Add(single, name);
        // CharaPage restarts the markers by this label on each direction input.
        m->AddTag("appear");
        AddNumberedFrames("cursor_sec_%03d", *m, 0, 4, 10);
        // After its flashes the marker hides until the next cursor move restarts it.
        m->AddEnd(false);
        m->SetPosition(menu.grid[size_t(entry)].x, menu.grid[size_t(entry)].y);
        m->SetPrio(19);
        m->SetFrameByTag("appear");
        menu.markers.push_back(m);
    }
}

// Builds the bands, labels and item cursors of the mode list. Labels and cursors start at their
// places left of the screen, from which transition 2 slides them in.
void BuildSingleModeListAnims(CSingleMenuCS& menu)
{
    SingleModeListAnims& list = menu.modeList;
    list.bands.Finalize();
    CPaniData* single = &menu.iconData;
    auto add = [&list, single](const char* name, int32_t layer, int32_t x, int32_t y) {
        CPaniData_Anime* a = list.bands.Add(single, name);
        a->SetPosition(x, y);
        a->SetPrio(layer);
        return a;
    };
    list.band = add("Mode_CursorBand", 20, 640, 360);
    list.band->AddFrame("mode_cursor100", 1.0f / 12.0f);
    list.band->AddEnd(true);
    list.line = add("Single_Line", 17, 640, 360);
    for (const char* frame : {"single_line000", "single_line001", "single_line010"}) list.line->AddFrame(frame, 1.0f / 12.0f);
    list.line->AddEnd(true);
    list.line->SetView(0);
    list.cursorL = add("Single_ModeCursorL", 10, 1280, 110);
    AddNumberedFrames("mode_cursor_%03d", *list.cursorL, 0, 4, 20);
    list.cursorL->AddJump(0);
    list.cursorL->SetView(0);
    list.cursorS = add("Single_ModeCursorS", 11, 1280, 110);
    AddNumberedFrames("mode_cursor_%03d", *list.cursorS, 100, 4, 20);
    list.cursorS->AddJump(0);
    list.cursorS->SetView(0);

    // Never more than the number of rows or of items, which is what makes the indexing of rows and
    // labels by this count valid.
    list.labelCount = std::min(int32_t(list.table.rows.size()), kSingleModeItems);
    if (list.labelCount == 0) {
        LogDataError("SingleMenuLoaderRun", __LINE__, "SingleMenuCSText.csv gives no mode item; the list has no labels");
    } else if (list.labelStrip == nullptr) {
        list.labelStrip = LoadTextureFile("./grpdat/singleplay/single_list00");
        if (list.labelStrip == nullptr)
            LogDataError("SingleMenuLoaderRun", __LINE__, "cannot read ./grpdat/singleplay/single_list00; the labels stay empty");
    }
    PlaceModeListLabels(list);

    if (!list.cursorSet.Load("./grpdat/System/cursor_ef00.pat")) {
        LogDataError("SingleMenuLoaderRun", __LINE__, "cannot read ./grpdat/System/cursor_ef00.pat; the mode items stay plain");
        // The cursor set's file data stays null after a failed load, and the other functions test
        // it before they touch cursors or effect.
        return;
    }
    for (int32_t i = 0; i < kSingleModeItems; ++i) {
        MenuListCursor& c = list.cursors[size_t(i)];
        c.Create();
        c.mode = 0;
        c.layer = 15;
        // A top item's cursor stands on its list row; a sub-item's beside its label.
        const bool sub = i < list.labelCount && list.table.rows[size_t(i)].position < 0;
        // With position 2 a top item's cursor stands on row 2, wherever its line is in the table.
        // Sub-items, and items without a row, use their own index.
        const int32_t row = i < list.labelCount && !sub ? list.table.rows[size_t(i)].position : i;
        const int32_t x = sub ? kSingleModeSubLabelX - 10 : SingleModeCursorHomeX();
        // The home position is stored as well, because transition 4 returns the cursor there after
        // the slide has moved it.
        c.SetHome(x, SingleModeCursorY(row));
        c.SetPosition(x, SingleModeCursorY(row));
        c.SetAnime(std::make_unique<CPaniData_Anime>(&list.cursorSet), sub ? "Rcursor288_na" : "Lcursor480_ac");
        if (i == menu.modeIndex) c.Select();
        c.Anime()->SetView(0);
    }
    list.effect.SetCDat(&list.cursorSet);
    list.effect.ClearFrame();
    list.effect.SetPrio(16);
    list.effect.SetView(0);
}

void PlaySingleNameLine(CSingleMenuCS& menu, const char* label)
{
    if (menu.nameLine == nullptr) return;
    menu.nameLine->Reset();
    menu.nameLine->SetFrameByTag(label);
}

// Takes the grid from the ini file when that gives at least one entry; otherwise it builds a plain
// one of 7 columns, so the loader gets a usable grid either way.
std::vector<SingleGridEntry> BuildSingleGrid()
{
    CIniFile ini;
    if (ini.Load(kSingleAnimPath)) {
        std::vector<SingleGridEntry> read = ReadSingleAnimGrid(ini);
        if (!read.empty()) return read;
        LogDataError("CharaSelectAnimIni", __LINE__, "%s holds no grid entry; the built-in grid is used", kSingleAnimPath);
    } else {
        LogDataError("CharaSelectAnimIni", __LINE__, "cannot read %s; the built-in grid is used", kSingleAnimPath);
    }
    std::vector<SingleGridEntry> grid(kSingleGridEntries);
    // Rounds up, so a last row that is not full still counts: 31 entries would give (31 + 6) / 7 =
    // 5 rows.
    const int32_t rows = (kSingleGridEntries + kGridColumns - 1) / kGridColumns;
    for (int32_t i = 0; i < kSingleGridEntries; ++i) {
        const int32_t row = i / kGridColumns, column = i % kGridColumns;
        const int32_t rowStart = row * kGridColumns;
        // The last row may be short, and left and right have to wrap within its real length. In a
        // row of 3 that starts at 28, left from 28 gives 28 + (0 + 2) % 3 = 30.
        const int32_t rowLength = std::min(kGridColumns, kSingleGridEntries - rowStart);
        SingleGridEntry& e = grid[size_t(i)];
        // Columns are 96 pixels apart with column 3 in the middle of the screen at 640.
        e.x = 640 - 3 * 96 + column * 96;
        e.y = 200 + row * 96;
        e.neighbour[0] = rowStart + (column + rowLength - 1) % rowLength;
        e.neighbour[1] = rowStart + (column + 1) % rowLength;
        int32_t up = ((row + rows - 1) % rows) * kGridColumns + column;
        int32_t down = ((row + 1) % rows) * kGridColumns + column;
        // A step up or down into the empty part of the last row goes to the same column of the top
        // row instead.
        e.neighbour[2] = up < kSingleGridEntries ? up : column;
        e.neighbour[3] = down < kSingleGridEntries ? down : column;
    }
    return grid;
}

// Passes the character, colour, pad and mode on to the character select's light state and requests
// the battle setup. SingleMenuProc calls it before it frees the menu.
void StartSingleBattleSetup(int32_t chara, int32_t modeIndex)
{
    CCharaSelectLite& lite = GetCharaSelectLite();
    lite.Reset();
    const int32_t side = GetBtlStatus().localSide == 1 ? 1 : 0;
    const int32_t sidePad = CPadSelect::Instance().padOfSide[side];
    // A side without a pad of its own plays as side 0 with pad 0, while the colour is still taken
    // from the local side's selection.
    const int32_t target = sidePad >= 0 ? side : 0;
    lite.side = target;
    const SideSelection& chosen = GetSideSelection(side);
    lite.choice[size_t(target)] = CCharaSelectLite::Choice{chara, chosen.color, 0, chosen.colourPage};
    lite.pad[size_t(target)] = sidePad >= 0 ? sidePad : 0;
    lite.modeIndex = modeIndex;
    SceneState& scene = GetSceneState();
    CSceneControl::RequestSingleBattleSetup();
}

void SetSingleMenuReturnMode(int32_t mode)
{
    // Any mode outside 0 to 4 is stored as -1, which SingleMenuUpdate clamps to the first item
    // when the mode page is reopened.
    g_selection.modeIndex = mode >= 0 && mode <= 4 ? mode : -1;
}

// Frees the menu and does nothing when there is none, so it may be called twice.
void SingleMenuRelease()
{
    if (g_singleMenuMenu == nullptr) return;
    // The job writes into the menu object, so it has to end before the object is destroyed.
    g_singleMenuLoader.Join();
    // A mission course still loading or choosing goes with the menu.
    if (g_singleMenuMenu->page == kSinglePageSkillLoad && GetTutorialLoadScreen().state != 0) GetTutorialLoadScreen().End(true);
    if (g_singleMenuMenu->page == kSinglePageOption || g_singleMenuMenu->page == kSinglePageEpisodes) OptionCS_Finalize();
    g_singleMenuMenu.reset();
    g_singleMenuLoading = nullptr;
}

// The scene's frame function. A nonzero entry parameter builds a new menu; after that each call
// updates the menu and then either leaves for the next scene or draws it.
int32_t SingleMenuProc()
{
    SceneState& scene = GetSceneState();
    if (scene.entryParameter != 0) {
        SingleMenuRelease();
        g_singleMenuMenu = std::make_unique<CSingleMenuCS>();
        g_singleMenuMenu->voice.StartWorker();
        MemoryEpisodeRequestFlag() = 0;
        if ((scene.entryParameter & kSingleEntryModePage) != 0) {
            g_singleMenuMenu->page = kSinglePageMode;
            // The side has to be restored before the colour page is created below, because that
            // takes the local side when it is constructed.
            GetBtlStatus().localSide = g_selection.side != 0 ? 1 : 0;
        } else if ((scene.entryParameter & kSingleEntryEpisodes) != 0) {
            g_singleMenuMenu->page = kSinglePageEpisodes;
            GetBtlStatus().localSide = g_selection.side != 0 ? 1 : 0;
        } else {
            // A fresh entry starts the episode list at its top; a return through the mode or
            // episode entry keeps the saved place.
            g_selection.episodeCursor = g_selection.episodeScroll = 0;
        }
        g_singleMenuMenu->colour = std::make_unique<CSingleColorSelect>(GetBtlStatus().localSide);
        CNowLoading& loading = GetNowLoading();
        loading.Restart(loading.animationLayer, loading.blackScreen);
        // Cleared so that the next frame goes on with this menu instead of building another.
        scene.entryParameter = 0;
    }
    if (g_singleMenuMenu == nullptr) return 1;
    CSingleMenuCS& menu = *g_singleMenuMenu;
    const int32_t result = SingleMenuUpdate(menu);
    if (menu.state != 6 && CheckSceneInterrupt()) {
        SingleMenuRelease();
        LeaveSceneForInterrupt();
        // Returns at once because the menu reference points to an object that no longer exists.
        return 1;
    }
    if (result == -1) {
        switch (menu.page) {
        case kSinglePageChara:
            g_skillTrainingStart = 0;
            SingleMenuRelease();
            CSceneControl::RequestMainMenu();
            break;
        case kSinglePageMode: {
            const int32_t chara = menu.chosenChara, mode = menu.modeIndex;
            // Modes 0 to 3 set up a battle here. Missions, mode 4, leave through the mission
            // loader's case instead.
            if (mode >= 0 && mode <= 3) StartSingleBattleSetup(chara, mode);
            SingleMenuRelease();
            StopBgm();
            break;
        }
        case kSinglePageSkillLoad: {
            g_skillTrainingStart = 1;
            StopBgm();
            // Read before the release below, which destroys the menu that holds it.
            const int32_t chara = menu.chosenChara;
            StartSingleBattleSetup(chara, 4);
            SingleMenuRelease();
            break;
        }
        case kSinglePageEpisodes: {
            // The episode's talk answers the pad that chose it.
            AssignChoosingPad();
            GetBtlStatus().battleMode = 0;
            GameModeWords& words = GetGameModeWords();
            GetBtlStatus().requestedKind = 0;
            words.extraA = words.extraB = -1;
            SingleMenuRelease();
            StopBgm();
            CSceneControl::RequestSingleReturn();
            break;
        }
        default: SingleMenuRelease(); break;
        }
        // Each case above has freed the menu, so the drawing below must not be reached.
        return 1;
    }
    SingleMenuDraw(menu);
    return 1;
}
