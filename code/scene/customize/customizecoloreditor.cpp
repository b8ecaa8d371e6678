/*
 * Runs the colour editor as a small state machine: a character grid, a column of part lines with
 * colour slots, and a list of colours for one line. One shared ColorEditorState holds the screen,
 * cursors, animations and texts, while the colours being edited live in the preview worker's first
 * builder. Each ColorEditor_Step lets the current screen read the pad and post a nextState, which
 * is taken at the end of a step once no fade is running. Edits reach the custom colour table when
 * a list pick is confirmed or the part screen is left, and random fills go straight into it. The
 * page object at the end drives this: Init builds, Update steps, Draw draws, and resources are
 * released once the leaving state is reached.
 */
#include "code/scene/customize/customizecoloreditor.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/scene/charaselect/colorlistpanel.h"
#include "code/padinput/padinput.h"
#include "code/padinput/padstate.h"
#include "code/playerresult/customcolours.h"
#include "code/playerresult/playerresult.h"
#include "code/playerresult/pointwallet.h"
#include "code/playerresult/unlockavail.h"
#include "code/scene/customize/colorpreview.h"
#include "code/scene/customize/customizemenuparts.h"
#include "code/scene_sub/coloredit.h"
#include "code/scene_sub/coloreditpreview.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/keyicons.h"
#include "code/scene_sub/scenehelpers.h"
#include "code/scene_sub/syswindow.h"
#include "code/sceneproc/loading/nowloading.h"
#include "code/toolfunc/csvrowlist.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/graphics/spritetexcache.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {

constexpr int32_t kEditorMoveSe = 150, kEditorDecideSe = 156, kEditorCancelSe = 143;
constexpr int32_t kEditorFadeFrames = 12;
// Counted from the page's reset and not from each screen change, so it holds back input only while
// the page opens.
constexpr int32_t kEditorInputFrame = 60;
constexpr uint32_t kEditorSquare = 1u << 0, kEditorTriangle = 1u << 1, kEditorR1 = 1u << 4, kEditorL1 = 1u << 5,
                   kEditorR2 = 1u << 6, kEditorL2 = 1u << 7;
constexpr uint32_t kEditorWhite = 0xFFFFFFFFu, kEditorGrey = 0xFF808080u;
// Marks a swatch entry that has no colour; DrawSwatchRow skips such entries.
constexpr uint32_t kNoSwatch = 0xFFFFFFFFu;

// The pose last chosen with L2 and R2. It is kept outside ColorEditorState, so Reset and the
// return to the grid have to clear it separately.
int32_t g_editorView = 0;

using S = ColorEditorState;

CColorEditPreview& Worker() { return GetColorEditPreview(0); }

// Returns null for an index out of range and for a text the CSV did not supply, so callers either
// test it or pass it through OrEmpty before formatting with %s.
const char* EditorText(int32_t i) { return i >= 0 && i < S::kTexts ? GetColorEditorState().texts[size_t(i)] : nullptr; }

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

// Every load and store in the editor is keyed by the character under the grid cursor. The part and
// list screens therefore must not move gridColumn or gridRow, or colours would be stored under
// another character.
int32_t EditedChara() { return ColorEditorCursorChara(); }

// The working record goes to the second sprite too when the worker shows a pair, then on screen.
void ShowWorkingColours()
{
    CColorEditPreview& worker = Worker();
    if (worker.tag != 0) worker.GetBuilder(1).partColours = worker.GetBuilder(0).partColours;
    if (CharaColorPreview::WorkerReady()) worker.ApplyPalettes(-1);
}

// Posts the next screen and starts the fade out. Step takes the change only when the fade has
// ended, and fadeOnSwitch tells it to fade in again afterwards; until then the screens use the
// same flag to ignore input.
void SwitchWithFade(int32_t next)
{
    GetColorEditorState().nextState = next;
    GetColorEditorState().fadeOnSwitch = 1;
    StartScreenFade(kEditorFadeFrames);
}

// Leaves fadeOnSwitch at 0, so the step that posts the change also carries it out, with no fade.
void SwitchNow(int32_t next) { GetColorEditorState().nextState = next; }

// Puts the line's current colour on row 9 of the list window, or lower down the list's start when
// it is nearer the top. Position 12 gives a top of 3; position 4 gives -5, raised to 0; a colour
// that is not in the list gives position -1 and also a top of 0.
void RefreshListTop() { GetColorEditorState().listTop = std::max(0, ColorEditor_ListPosition() - 9); }

// Copies the working colours into the table entry of the edited character and slot. The system
// record is not touched here; that takes PackCustomColors.
void StoreWorkingColours()
{
    const auto& working = ColorEditorWorkingColors();
    std::copy(working.begin(), working.end(), GetCustomColorRecords().At(EditedChara(), GetColorEditorState().slot).begin());
}

CPaniData_Anime* Anime(CPaniData_AnimeManager& manager, const char* name) { return FindCustomizeAnime(manager, name); }

// Restarts a named animation at a place and shows it. The label comes after Reset, which would
// otherwise undo the jump; with a null label it plays from its beginning. An unknown name does
// nothing.
void JumpTo(CPaniData_AnimeManager& manager, const char* name, const char* label, int32_t x, int32_t y)
{
    CPaniData_Anime* a = Anime(manager, name);
    if (a == nullptr) return;
    a->Reset();
    a->SetPosition(x, y);
    if (label != nullptr) a->SetFrameByTag(label);
    a->SetView(1);
}

void ResetLineCursors()
{
    for (int32_t i = 0; i < S::kLines; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "LEFT_CURSOR_%d", int(i));
        JumpTo(GetColorEditorState().buttonAnimes, name, i == GetColorEditorState().line ? "WAIT" : "NO_SELECT", 64, 172 + 60 * i);
    }
}

void LineCursorTo(const char* label)
{
    char name[24];
    std::snprintf(name, sizeof name, "LEFT_CURSOR_%d", int(GetColorEditorState().line));
    JumpTo(GetColorEditorState().buttonAnimes, name, label, 64, 172 + 60 * GetColorEditorState().line);
}

// Steps the fighter's pose (its view of the colour parts) with wrap over its views.
void CyclePose(int32_t step)
{
    // The number of views belongs to the loaded fighter, so the pose cannot be stepped before the
    // worker is ready.
    if (!CharaColorPreview::WorkerReady()) return;
    CColorEditPreview& worker = Worker();
    const int32_t views = std::max(worker.GetPositionCount(), 1);
    // The second addition keeps a step back from going negative: with 4 views, view 0 and step -1
    // give -1 % 4 = -1, then (-1 + 4) % 4 = 3. The count is raised to at least 1 above so that the
    // division never has a zero divisor.
    g_editorView = ((g_editorView + step) % views + views) % views;
    worker.pattern = g_editorView;
    worker.patternRestart = 0;
}

void StepPoses(const CPadState& pad)
{
    if (pad.Test(kEditorL2, 1)) CyclePose(-1);
    if (pad.Test(kEditorR2, 1)) CyclePose(1);
}

// Swatch k of part p in the fighter's current palette; none where the part has fewer swatches.
uint32_t PartSwatch(int32_t part, int32_t k)
{
    CColorEditPreview& worker = Worker();
    const CColorEditPreview::Holder& holder = worker.GetHolder(0);
    if (holder.subChara < 0) return kNoSwatch;
    const ColorEditPartRecord& record = GetColorEditInfo().GetRecord(holder.subChara, part);
    const int32_t view = GetColorEditView(record, k);
    // Palette index 0 is refused along with anything outside 1 to 255, so it never shows up as a
    // swatch.
    if (k < 0 || k >= record.viewCount || view <= 0 || view > 255) return kNoSwatch;
    return holder.colours[size_t(view)];
}

// Fills the swatch table by painting the sprites with each colour from 0 to 64 in turn and reading
// the resulting palette back. This overwrites the working colours in both builders, so the caller
// must load the slot again afterwards. It also needs a ready worker, which ColorEditor_Draw checks
// before it calls DrawPartColumn.
void RebuildSwatches()
{
    CColorEditPreview& worker = Worker();
    for (int32_t c = 0; c < 65; ++c) {
        worker.GetBuilder(0).partColours.fill(c);
        worker.GetBuilder(1).partColours.fill(c);
        worker.ApplyPalettes(-1);
        for (int32_t p = 0; p < 8; ++p)
            for (int32_t k = 0; k < 5; ++k) GetColorEditorState().swatches[size_t(c)][size_t(p)][size_t(k)] = PartSwatch(p, k);
    }
}

// The valid swatches of (colour, part) side by side, 120 pixels in all.
void DrawSwatchRow(int32_t colour, int32_t part, int32_t x, int32_t y)
{
    if (colour < 0 || colour > 64 || part < 0 || part > 7) return;
    const auto& row = GetColorEditorState().swatches[size_t(colour)][size_t(part)];
    int32_t valid = 0;
    for (uint32_t s : row) valid += s != kNoSwatch ? 1 : 0;
    // The bars share the width evenly: 3 valid swatches are 40 pixels each and 5 are 24. The lower
    // limit of 1 avoids a division by zero for a part with no swatches, for which nothing is
    // drawn.
    const int32_t width = 120 / std::max(valid, 1);
    int32_t at = x;
    for (uint32_t s : row) {
        if (s == kNoSwatch) continue;
        DrawColorBar(at, y, width, s);
        at += width;
    }
}

void DrawText(int32_t x, int32_t y, const char* text, uint32_t colour, int32_t layer)
{
    if (text != nullptr) DrawFontText(x, y, text, GetKeyGuideButtonSheet(), colour, layer, 0, 100, 100, -1);
}

// ---- building -------------------------------------------------------------------------------

struct FrameRun {
    const char* label;  // null: none
    const char* pattern;
    int32_t first, count, duration;
};

// How a run finishes. Loop jumps back to the run's own start, ToWait jumps to the tag WAIT, which
// the same animation must define, and None adds nothing, so playback goes on into the next run, as
// START does into WAIT for the list cursor.
enum class RunEnd { Keep, Vanish, Loop, ToWait, None };

// Builds one animation from several runs placed one after another, each reachable by its label.
// The order of the runs matters only where one ends with None and flows into the next.
CPaniData_Anime* AddRuns(CPaniData_AnimeManager& manager, CPaniData* data, const char* name, std::initializer_list<std::pair<FrameRun, RunEnd>> runs,
                         int32_t layer, int32_t x, int32_t y, bool shown)
{
    CPaniData_Anime* a = AddNamedAnime(manager, data, name, 0);
    for (const auto& [run, end] : runs) {
        // Taken before the label is added, so a looping run jumps back to its very first entry,
        // label included.
        const int32_t start = int32_t(a->tags.size());
        if (run.label != nullptr) a->AddTag(run.label);
        AddNumberedFrames(run.pattern, *a, run.first, run.count, run.duration);
        switch (end) {
        case RunEnd::Keep: a->AddEnd(true); break;
        case RunEnd::Vanish: a->AddEnd(false); break;
        case RunEnd::Loop: a->AddJump(start); break;
        case RunEnd::ToWait: a->AddTagJump("WAIT"); break;
        case RunEnd::None: break;
        }
    }
    a->SetPosition(x, y);
    a->SetPrio(layer);
    a->SetView(shown ? 1 : 0);
    return a;
}

void BuildAnimations()
{
    S& e = GetColorEditorState();
    CPaniData* page = &e.pageData;
    CPaniData* cursor = &e.cursorData;
    AddRuns(e.windowAnimes, page, "Customize_Win", {{{"WINDOW_PAL", "cus_palewin_%03d", 0, 2, 1}, RunEnd::Keep}}, 12, 640, 360, false);
    AddRuns(e.windowAnimes, page, "CustomizeMenu_Bg", {{{nullptr, "cus_bg%03d", 0, 1, 1}, RunEnd::Keep}}, 3, 640, 360, true);
    AddRuns(e.windowAnimes, page, "CustomizeMenu_Help", {{{nullptr, "cus_info_2line%03d", 0, 1, 1}, RunEnd::Keep}}, 4, 640, 360, true);
    AddRuns(e.windowAnimes, page, "CustomizeMenu_IP", {{{nullptr, "cus_ip%03d", 0, 1, 1}, RunEnd::Keep}}, 5, 640, 360, true);
    AddRuns(e.windowAnimes, page, "CustomizeMenu_Header_1", {{{nullptr, "cus_listbg%03d", 400, 1, 1}, RunEnd::Keep}}, 5, 640, 360, true);
    AddRuns(e.windowAnimes, page, "CustomizeMenu_Header_2", {{{nullptr, "cus_listbg%03d", 401, 1, 1}, RunEnd::Keep}}, 5, 640, 360, false);
    AddCharaGridCursor(e.cursorAnimes, cursor, 124);
    for (int32_t i = 0; i < S::kLines; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "LEFT_CURSOR_%d", int(i));
        CPaniData_Anime* a = AddRuns(e.buttonAnimes, cursor, name,
                                     {{{"NO_SELECT", "Rcursor352_na_%03d", 300, 1, 4}, RunEnd::Keep},
                                      {{"WAIT", "Rcursor352_ac_%03d", 100, 4, 45}, RunEnd::ToWait},
                                      {{"SUB_START", "Rcursor352_na_%03d", 0, 4, 4}, RunEnd::Keep},
                                      {{"SUB_END", "Rcursor352_na_%03d", 200, 4, 4}, RunEnd::ToWait}},
                                     28, 64, 172 + 60 * i, true);
        a->SetFrameByTag(i == 0 ? "WAIT" : "NO_SELECT");
    }
    for (int32_t j = 0; j < S::kListRows; ++j) {
        char name[24];
        std::snprintf(name, sizeof name, "RIGHT_SITAJI_%d", int(j));
        CPaniData_Anime* a = AddRuns(e.buttonAnimes, page, name,
                                     {{{"NO_SELECT", "pale_cursor_na_%03d", 0, 1, 4}, RunEnd::Keep},
                                      {{"SELECT", "pale_cursor_na_%03d", 100, 1, 45}, RunEnd::Keep}},
                                     24, 568, 188 + 40 * j, true);
        if (j == 0) a->SetFrameByTag("SELECT");
    }
    // The two line cursors, the list cursor, its confirm effect and the arrows start hidden; the
    // screens and the drawing code show them when their moment comes.
    AddRuns(e.buttonAnimes, page, "marubotan_mijika_wait", {{{nullptr, "cursor_color01%d", 0, 4, 20}, RunEnd::Loop}}, 44, 90, 182, false);
    AddRuns(e.buttonAnimes, page, "marubotan_huto_wait", {{{nullptr, "cursor_color02%d", 0, 4, 20}, RunEnd::Loop}}, 44, 90, 162, false);
    AddRuns(e.buttonAnimes, page, "sikakubotan_syou_wait",
            {{{"START", "pale_cursor_ac_%03d", 0, 4, 4}, RunEnd::None}, {{"WAIT", "pale_cursor_ac_%03d", 100, 4, 45}, RunEnd::ToWait}}, 40, 568,
            188, false);
    AddRuns(e.buttonAnimes, page, "sikakubotan_syou_deside", {{{nullptr, "pale_cursor_ac_%03d", 200, 4, 8}, RunEnd::Vanish}}, 41, 568, 188,
            false);
    AddRuns(e.buttonAnimes, page, "syou_yaji_up", {{{nullptr, "arrow_ef0%02d", 0, 4, 5}, RunEnd::Vanish}}, 44, 568, 156, false);
    AddRuns(e.buttonAnimes, page, "syou_yaji_down", {{{nullptr, "arrow_ef1%02d", 0, 4, 5}, RunEnd::Vanish}}, 44, 568, 580, false);
}

// Collects the first column of the CSV, leaving out blank cells, so a text's index counts filled
// cells and not rows: the rows A, blank, B give texts 0 and 1. A new filled row in the middle
// would shift every later index that EditorText is called with. A missing or empty file leaves all
// texts null.
void ReadColourTexts()
{
    S& e = GetColorEditorState();
    e.texts.fill(nullptr);
    // The buffer is kept in the state because the text pointers outlive the local row list;
    // ColorEditor_Release clears the pointers before it lets the buffer go.
    e.textBuffer = ReadWholeFile("./System/str_jp/CustomizeColorText.csv");
    if (!e.textBuffer || e.textBuffer->size == 0) return;
    CCsvRowList rows(reinterpret_cast<char*>(e.textBuffer->data.get()), e.textBuffer->size);
    size_t taken = 0;
    for (size_t row = 0; row < rows.GetRowCount() && taken < e.texts.size(); ++row) {
        const char* text = rows.GetCell(0, row);
        if (text == nullptr || text[0] == '\0') continue;
        e.texts[taken++] = text;
    }
}

bool EditorDataLoaded() { return PatternDataLoaded({&GetColorEditorState().pageData, &GetColorEditorState().cursorData, &GetColorEditorState().iconData}); }

// ---- the three screens ----------------------------------------------------------------------

int32_t FilledCellsInRow(int32_t row)
{
    int32_t n = 0;
    for (int32_t c = 0; c < S::kColumns; ++c) n += GetColorEditorState().cells[size_t(3 * c + row)].chara >= 0 ? 1 : 0;
    return n;
}

bool CellFilled(int32_t column, int32_t row) { return GetColorEditorState().cells[size_t(3 * column + row)].chara >= 0; }

void GridScreen(const CPadState& pad)
{
    S& e = GetColorEditorState();
    // When a fade out ends, this screen still runs once before Step changes the state. The
    // fadeOnSwitch test keeps that extra run from accepting a second confirm or cancel.
    if (e.fadeOnSwitch == 0 && e.frameCount >= kEditorInputFrame) {
        if (pad.IsConfirm(1)) {
            const int32_t chara = EditedChara();
            if (IsCharaInUse(chara) && IsCharaIndexAvailable(uint32_t(chara))) {
                SwitchWithFade(S::kParts);
                e.lineLocked.fill(0);
                e.slot = 0;
                e.line = 0;
                // The swatches belong to one fighter's palette, so they must be built again for
                // the character just chosen. The work waits for DrawPartColumn, where the worker
                // is known to be ready.
                e.reloadSwatches = 1;
                CSoundEffect_Manager::PlaySystemSe(kEditorDecideSe);
            } else {
                CSoundEffect_Manager::PlaySystemSe(kEditorCancelSe);
            }
            return;
        }
        if (pad.IsCancelPressed()) {
            SwitchWithFade(S::kLeaving);
            CSoundEffect_Manager::PlaySystemSe(kEditorCancelSe);
            return;
        }
    }
    const int32_t before = EditedChara();
    // Remembered before the move, since SettleGrid goes back here when the target column has no
    // character to land on.
    const int32_t fromColumn = e.gridColumn, fromRow = e.gridRow;
    const int32_t direction = ColorEditor_Move(1, FilledCellsInRow(e.gridRow), S::kRows);
    ColorEditor_SettleGrid(direction, fromColumn, fromRow);
    // Previews slot 0 of the new character. The test keeps the load from being repeated in frames
    // where the cursor stays put.
    if (EditedChara() != before) ColorEditor_LoadSlot(EditedChara(), 0);
}

void PartsScreen(const CPadState& pad)
{
    S& e = GetColorEditorState();
    // Taken before the input is handled, because cancel sets fadeOnSwitch further down and its
    // sound must still play in the same frame.
    const bool pendingAtStart = e.fadeOnSwitch != 0;
    const int32_t chara = EditedChara();
    // Runs before the buttons are read, so a confirm in the same frame opens the list for the line
    // just moved to.
    const int32_t direction = ColorEditor_Move(3, 0, S::kLines);
    bool startSub = false;
    if (!pendingAtStart) {
        if (pad.Test(kEditorL1, 1) || pad.Test(kEditorR1, 1)) {
            // Both ways wrap: L1 on slot 0 gives kSlots - 1, and R1 on the last slot gives 0. When
            // both are pressed L1 wins.
            e.slot = pad.Test(kEditorL1, 1) ? (e.slot + S::kSlots - 1) % S::kSlots : (e.slot + 1) % S::kSlots;
            // Replaces the working colours with the stored slot. Nothing is lost, since the list
            // screen has by then either stored its pick or put the old colour back.
            ColorEditor_LoadSlot(chara, e.slot);
            RefreshListTop();
            CSoundEffect_Manager::PlaySystemSe(kEditorMoveSe);
        } else if (pad.IsConfirm(1)) {
            // A locked line does not open its list; RandomFill leaves it alone too.
            if (e.lineLocked[size_t(e.line)] == 0) {
                SwitchNow(S::kList);
                startSub = true;
            }
        } else if (pad.IsCancelPressed()) {
            SwitchWithFade(S::kGrid);
            // Must come before PackCustomColors, which would otherwise pack a table without the
            // current working colours.
            StoreWorkingColours();
            PackCustomColors();  // the whole table into the system record
        } else if (pad.Test(kEditorTriangle, 1)) {
            ColorEditor_RandomFill();
            CSoundEffect_Manager::PlaySystemSe(kEditorDecideSe);
        } else if (pad.Test(kEditorSquare, 1)) {
            e.lineLocked[size_t(e.line)] ^= 1;
            CSoundEffect_Manager::PlaySystemSe(kEditorMoveSe);
        }
        StepPoses(pad);
        if (pad.IsConfirm(1)) CSoundEffect_Manager::PlaySystemSe(kEditorDecideSe);
        else if (pad.IsCancelPressed()) CSoundEffect_Manager::PlaySystemSe(kEditorCancelSe);
    }
    // The new line has a colour of its own, so the list window has to be placed around that colour
    // and the active cursor look moved over.
    if (direction == 2 || direction == 8) {
        RefreshListTop();
        ResetLineCursors();
    }
    if (!pendingAtStart) {
        // Refreshed in each frame of this screen, so on entry to the list it holds the colour that
        // cancelling there brings back. It is read after the move and any slot change or random
        // fill, and so belongs to the line being opened.
        e.savedPartColour = ColorEditorWorkingColors()[size_t(e.line)];
        if (startSub) {
            LineCursorTo("SUB_START");
            if (CPaniData_Anime* wait = Anime(e.buttonAnimes, "sikakubotan_syou_wait")) {
                wait->Reset();
                wait->SetFrameByTag("START");
            }
        }
    }
}

void ListScreen(const CPadState& pad)
{
    S& e = GetColorEditorState();
    const int32_t chara = EditedChara();
    const int32_t n = CountAvailableColors(chara);
    // Only the direction is used here. The position in the list is not a counter but is found from
    // the working colour, so the spare cursor that this call moves has no effect on it.
    const int32_t direction = ColorEditor_Move(4, 0, n);
    if (e.fadeOnSwitch == 0) {
        StepPoses(pad);
        if (pad.IsConfirm(1)) {
            SwitchNow(S::kParts);
            CPaniData_Anime* wait = Anime(e.buttonAnimes, "sikakubotan_syou_wait");
            if (CPaniData_Anime* deside = Anime(e.buttonAnimes, "sikakubotan_syou_deside")) {
                deside->Reset();
                deside->SetView(1);
                // The confirm effect plays where the list cursor stands, so it takes over that
                // animation's position.
                if (wait != nullptr) deside->SetPosition(wait->GetX(), wait->GetY());
            }
            LineCursorTo("SUB_END");
            // Scrolling changed only the working colours; this is the moment the pick enters the
            // table.
            StoreWorkingColours();
            RecordChangedFlag() = 1;
            CSoundEffect_Manager::PlaySystemSe(kEditorDecideSe);
            return;
        }
        if (pad.IsCancelPressed()) {
            SwitchNow(S::kParts);
            if (ColorEditorWorkingColors()[size_t(e.line)] != e.savedPartColour) {
                ColorEditorWorkingColors()[size_t(e.line)] = e.savedPartColour;
                // Reloading the slot from the table undoes the scrolling and repaints the preview
                // with the stored colours. It is skipped when the line already shows its old
                // colour.
                ColorEditor_LoadSlot(chara, e.slot);
            }
            RefreshListTop();
            LineCursorTo("SUB_END");
            CSoundEffect_Manager::PlaySystemSe(kEditorCancelSe);
            return;
        }
    }
    // Reached only without a confirm or cancel, so a direction pressed in the same frame as either
    // of them does not change the colour being stored or restored.
    ColorEditor_StepList(direction);
}

// ---- drawing --------------------------------------------------------------------------------

void DrawPartColumn()
{
    S& e = GetColorEditorState();
    const int32_t chara = EditedChara();
    // Rebuilding overwrites the working colours, so the slot is loaded straight after it, and only
    // then are the window top and the remembered colour taken, as both are read from the working
    // colours.
    if (e.reloadSwatches != 0) {
        e.reloadSwatches = 0;
        RebuildSwatches();
        ColorEditor_LoadSlot(chara, e.slot);
        RefreshListTop();
        ResetLineCursors();
        e.savedPartColour = ColorEditorWorkingColors()[size_t(e.line)];
    }
    const auto& working = ColorEditorWorkingColors();
    for (int32_t i = 0; i < S::kLines; ++i) {
        const uint32_t colour = e.lineLocked[size_t(i)] != 0 ? kEditorGrey : kEditorWhite;
        char label[96];
        if (i == 0) std::snprintf(label, sizeof label, "%s", OrEmpty(EditorText(7)));
        else std::snprintf(label, sizeof label, "%s%d", OrEmpty(EditorText(8)), int(i));
        DrawFontTextRight(188, 160 + 60 * i, label, GetKeyGuideButtonSheet(), colour, 41, 0, 100, 100, -1);
        char number[16];
        // Colours count from 0 inside the editor and from 1 on screen: colour 0 is shown as 01 and
        // colour 64 as 65.
        std::snprintf(number, sizeof number, "%02d", int(working[size_t(i)] + 1));
        DrawText(330, 160 + 60 * i, number, colour, 41);
        if (i == 0) DrawCharaColorSwatches(true, 264, 170, chara, working[0]);
        else DrawSwatchRow(working[size_t(i)], i, 200, 162 + 60 * i);
    }
    if (e.pageData.fileData != nullptr) {
        if (CPaniData_Anime* deside = Anime(e.buttonAnimes, "sikakubotan_syou_deside")) deside->Update();
        if (e.state == S::kParts) {
            for (const char* name : {"marubotan_mijika_wait", "marubotan_huto_wait", "sikakubotan_syou_wait"})
                if (CPaniData_Anime* a = Anime(e.buttonAnimes, name)) a->SetView(0);
            if (e.line == 0) {
                if (CPaniData_Anime* a = Anime(e.buttonAnimes, "marubotan_huto_wait")) {
                    a->SetPosition(90, 162);
                    a->SetView(1);
                }
            } else if (CPaniData_Anime* a = Anime(e.buttonAnimes, "marubotan_mijika_wait")) {
                a->SetPosition(90, 182 + 60 * e.line);
                a->SetView(1);
            }
            // The buttons are rendered here on the part screen and in DrawColourList on the list
            // screen, so they are drawn once a frame on either.
            e.buttonAnimes.Render();
        }
    }
    if (const char* title = EditorText(3)) {
        // The slot title carries the slot number where its text asks for one.
        std::string formatted;
        for (const char* c = title; *c != '\0'; ++c) {
            // Only the pair %d is replaced, by the slot counted from 1; other percent signs are
            // copied as they stand, because the text is never used as a printf format. With slot
            // 1, "Slot %d" becomes "Slot 2".
            if (c[0] == '%' && c[1] == 'd') {
                formatted += std::to_string(e.slot + 1);
                ++c;
            } else {
                formatted += *c;
            }
        }
        DrawFontTextCentred(236, 90, formatted.c_str(), GetKeyGuideButtonSheet(), kEditorWhite, 41, 0, 100, 100, -1);
    }
    DrawL1KeyIcon(53, kEditorWhite, 41);
    DrawR1KeyIcon(370, kEditorWhite, 41);
    if (e.naviTexture != nullptr)
        for (int32_t k = 0; k < S::kSlots; ++k)
            DrawTextureRect(nullptr, e.naviTexture, 214 + 12 * k, 116, 16, 16, k == e.slot ? 16 : 0, 0, 16, 16, kEditorWhite, 0, 43, true);
    CBMFont* current = GetBMFont(GetBMFontCurrentSlot());
    // Falls back to 100, the scale used by the other texts, when no font is current or its scale
    // is not positive.
    const int32_t scaleX = current != nullptr && current->scaleA > 0 ? current->scaleA : 100;
    const int32_t scaleY = current != nullptr && current->scaleC > 0 ? current->scaleC : 100;
    if (const char* help = EditorText(15)) DrawFontText(190, 622, help, GetKeyGuideButtonSheet(), kEditorWhite, 41, 0, scaleX, scaleY, 0);
    if (CPaniData_Anime* a = Anime(e.windowAnimes, "CustomizeMenu_Header_1")) a->SetView(0);
    if (CPaniData_Anime* a = Anime(e.windowAnimes, "CustomizeMenu_Header_2")) a->SetView(1);
}

void DrawColourList()
{
    S& e = GetColorEditorState();
    const int32_t chara = EditedChara();
    const uint8_t* list = AvailableColorList(chara);
    const int32_t n = CountAvailableColors(chara);
    for (int32_t r = 0; r < S::kListRows && list != nullptr; ++r) {
        const int32_t at = e.listTop + r;
        // The window can reach past either end of the list. Its top is negative after wrapping
        // upward in a list shorter than the window, and those rows stay blank.
        if (at < 0 || at >= n) continue;
        // A row shows the colour stored at that place in the available list, so row and colour
        // number differ as soon as a colour is missing from the list.
        const int32_t colour = list[at];
        const int32_t y = 187 + 40 * r;
        char number[16];
        std::snprintf(number, sizeof number, "%02d", int(colour + 1));
        if (e.line == 0) {
            DrawFontTextCentred(596, y - 9, number, GetKeyGuideButtonSheet(), kEditorWhite, 42, 0, 100, 100, -1);
            DrawCharaColorSwatches(false, 542, y, chara, colour);
        } else {
            DrawFontTextCentred(634, y - 10, number, GetKeyGuideButtonSheet(), kEditorWhite, 42, 0, 100, 100, -1);
            DrawSwatchRow(colour, e.line, 490, y - 8);
        }
    }
    const int32_t position = ColorEditor_ListPosition();
    if (e.state == S::kParts) DrawPartGuideLines(e.line, g_editorView, 190 + 40 * (position - e.listTop), e.pulseCounter);
    CPaniData_Anime* deside = Anime(e.buttonAnimes, "sikakubotan_syou_deside");
    const bool flashing = deside != nullptr && deside->GetView() != 0 && deside->index > 0;
    for (int32_t r = 0; r < S::kListRows; ++r) {
        char name[24];
        std::snprintf(name, sizeof name, "RIGHT_SITAJI_%d", int(r));
        CPaniData_Anime* row = Anime(e.buttonAnimes, name);
        if (row == nullptr) continue;
        row->SetPosition(568, 188 + 40 * r);
        const bool current = e.state == S::kParts && e.listTop + r == e.savedPartColour;
        if (current) {
            // The frame is set only while it differs from the one just after the tag, so an idle
            // row is not sent back to its start in every frame.
            if (flashing) row->SetFrameByTag("SELECT");
        } else if (row->index != row->FindTag("NO_SELECT") + 1) {
            row->SetFrameByTag("NO_SELECT");
        }
    }
    if (e.state == S::kList) {
        for (const char* name : {"marubotan_mijika_wait", "marubotan_huto_wait"})
            if (CPaniData_Anime* a = Anime(e.buttonAnimes, name)) a->SetView(0);
        if (CPaniData_Anime* wait = Anime(e.buttonAnimes, "sikakubotan_syou_wait")) {
            wait->SetPosition(568, 188 + 40 * (position - e.listTop));
            wait->SetView(1);
        }
        for (const char* name : {"syou_yaji_up", "syou_yaji_down"})
            if (CPaniData_Anime* a = Anime(e.buttonAnimes, name)) a->Update();
        e.buttonAnimes.Render();
    }
}

}  // namespace

// Created on first use and kept for the life of the program, so its contents outlast a page. That
// is why the page's constructor releases and resets it.
ColorEditorState& GetColorEditorState()
{
    static ColorEditorState editor;
    return editor;
}

std::array<int32_t, 8>& ColorEditorWorkingColors() { return Worker().GetBuilder(0).partColours; }

int32_t ColorEditorCursorChara()
{
    const int32_t column = std::clamp(GetColorEditorState().gridColumn, 0, S::kColumns - 1);
    const int32_t row = std::clamp(GetColorEditorState().gridRow, 0, S::kRows - 1);
    return GetColorEditorState().cells[size_t(3 * column + row)].chara;
}

// Clears the cursors, flags and text pointers but frees nothing, so ColorEditor_Release has to run
// first when something may still be loaded.
void ColorEditor_Reset()
{
    S& e = GetColorEditorState();
    e.state = e.nextState = 0;
    e.fadeOnSwitch = e.justSwitched = 0;
    e.pulseCounter = 0;
    e.cells.fill(CharaGridCell{0, 0});
    e.gridColumn = e.gridRow = e.slot = e.line = e.moveStep = e.frameCount = 0;
    e.savedPartColour = e.listTop = 0;
    e.reloadSwatches = 0;
    e.lineLocked.fill(0);
    e.texts.fill(nullptr);
    e.spareX = e.spareY = 0;
    g_editorView = 0;
}

// Finalizes the animations before freeing the pattern data they were built on, and clears the text
// pointers before their buffer. The page's constructor calls it before anything is loaded, so each
// step has to accept an empty state. The screen number is left alone, which lets Draw still see
// kLeaving afterwards.
void ColorEditor_Release()
{
    S& e = GetColorEditorState();
    if (e.naviTexture != nullptr) ReleaseTexture(e.naviTexture);
    e.naviTexture = nullptr;
    e.windowAnimes.Finalize();
    e.cursorAnimes.Finalize();
    e.buttonAnimes.Finalize();
    e.iconAnimes.Finalize();
    e.pageData.Free();
    e.cursorData.Free();
    e.iconData.Free();
    e.texts.fill(nullptr);
    e.textBuffer.reset();
    e.iconList.clear();
}

void ColorEditor_Build()
{
    S& e = GetColorEditorState();
    e.naviTexture = LoadTextureFile("grpdat/Customize/customize_navi00");
    e.cells.fill(CharaGridCell{});
    const int32_t count = std::min(GetCharaOrderCount(), 30);
    // Characters run along the rows, ten to a row, while cells are stored by column: k = 23 goes
    // to column 3, row 2, which is cell 3 * 3 + 2 = 11. The limit of 30 keeps the row below 3.
    for (int32_t k = 0; k < count; ++k) e.cells[size_t(3 * (k % 10) + k / 10)] = CharaGridCell{GetCharaAtOrderPos(k), k};
    e.pageData.Free();
    e.cursorData.Free();
    e.iconData.Free();
    e.pageData.Load("./grpdat/Customize/customize00.pat");
    e.cursorData.Load("./grpdat/System/cursor_ef00.pat");
    e.iconData.Load("./grpdat/CSel/csel00.pat");
    SELECT_ICON_LIST icons;
    icons.Load("./grpdat/Customize/CharaSelAnim.ini");
    e.iconList = icons.Entries();
    BuildCharaIconAnimes(e.iconAnimes, &e.iconData, e.iconList, false);
    BuildAnimations();
    ReadColourTexts();
}

// Searches the available colours for the current line's working colour and gives its place, or -1
// when there is no list or the colour is not in it. With the list 0, 3, 7 and colour 3 the result
// is 1.
int32_t ColorEditor_ListPosition()
{
    const int32_t chara = EditedChara();
    const uint8_t* list = AvailableColorList(chara);
    if (list == nullptr) return -1;
    const int32_t wanted = ColorEditorWorkingColors()[size_t(std::clamp(GetColorEditorState().line, 0, S::kLines - 1))];
    const int32_t n = CountAvailableColors(chara);
    for (int32_t i = 0; i < n; ++i)
        if (list[i] == wanted) return i;
    return -1;
}

// Makes a stored slot the working one and shows it. A slot out of range is ignored; a negative
// character keeps the current colours, yet on the grid it is still passed on to the preview.
void ColorEditor_LoadSlot(int32_t chara, int32_t slot)
{
    if (slot < 0 || slot >= S::kSlots) return;
    CColorEditPreview& worker = Worker();
    if (chara >= 0) {
        worker.GetBuilder(0).partColours = GetCustomColorRecords().At(chara, slot);
        if (worker.tag != 0) worker.GetBuilder(1).partColours = worker.GetBuilder(0).partColours;
    }
    // Only the grid changes which fighter is shown; on the other screens a slot change needs no
    // more than new palettes.
    if (GetColorEditorState().state == S::kGrid && !IsScreenFading()) SharedCharaColorPreview().RequestCharacter(chara);
    if (chara >= 0 && CharaColorPreview::WorkerReady()) worker.ApplyPalettes(-1);
}

// Corrects a move that ended on an empty cell. Up tries rows 2 and 1, down searches from row 0,
// and if nothing is found the cursor returns to where it came from. With 23 characters, moving
// down in column 5 from row 1 meets the empty row 2 and settles on row 0.
void ColorEditor_SettleGrid(int32_t direction, int32_t fromColumn, int32_t fromRow)
{
    S& e = GetColorEditorState();
    if (direction < 0 || CellFilled(e.gridColumn, e.gridRow)) return;
    int32_t landed = -1;
    if (direction == 8) {
        for (int32_t row : {2, 1})
            if (CellFilled(e.gridColumn, row)) {
                landed = row;
                break;
            }
    } else if (direction == 2) {
        for (int32_t row = 0; row < S::kRows && landed < 0; ++row)
            if (CellFilled(e.gridColumn, row)) landed = row;
    }
    if (landed >= 0) {
        e.gridRow = landed;
    } else {
        e.gridColumn = fromColumn;
        e.gridRow = fromRow;
    }
}

void ColorEditor_RandomFill()
{
    // The fill changes the table only; the record is written when the character is left.
    S& e = GetColorEditorState();
    const int32_t chara = EditedChara();
    const uint8_t* list = AvailableColorList(chara);
    const int32_t count = CountAvailableColors(chara);
    auto& record = GetCustomColorRecords().At(chara, e.slot);
    // Each unlocked line gets its own draw from the available list, so only available colours come
    // up. Without a list, or with an empty one, the slot stays as it was.
    for (int32_t line = 0; line < S::kLines && list != nullptr && count > 0; ++line)
        if (e.lineLocked[size_t(line)] == 0) record[size_t(line)] = list[GetMasterRandom().NextBelow(count)];
    ColorEditor_LoadSlot(chara, e.slot);
    RefreshListTop();
}

// Moves one entry up or down from the current colour's place, wraps at the ends and keeps the
// entry inside the window. Down from 9 with top 0 moves the top to 1 and picks entry 10, which
// again stands on row 9. The pick goes only to the working colours and the preview; ListScreen
// stores it on confirm.
void ColorEditor_StepList(int32_t direction)
{
    S& e = GetColorEditorState();
    const int32_t chara = EditedChara();
    const int32_t n = CountAvailableColors(chara);
    const uint8_t* list = AvailableColorList(chara);
    if (list == nullptr || n <= 0) return;
    const int32_t p = ColorEditor_ListPosition();
    int32_t next = p;
    if (direction == 8) {
        if (p <= e.listTop) --e.listTop;
        JumpTo(e.buttonAnimes, "syou_yaji_up", nullptr, 568, 156);
        next = p - 1;
        if (next < 0) {
            next = n - 1;
            // Overrides the step made above: wrapping from the first entry to the last puts the
            // last entry on the bottom row.
            e.listTop = n - S::kListRows;
        }
    } else if (direction == 2) {
        if (p - e.listTop >= 9) ++e.listTop;
        JumpTo(e.buttonAnimes, "syou_yaji_down", nullptr, 568, 580);
        next = p + 1;
        if (next > n - 1) {
            next = 0;
            e.listTop = 0;
        }
    }
    // In a list of one colour the wrap leads back to the same entry, and nothing is applied.
    if (next != p) {
        ColorEditorWorkingColors()[size_t(e.line)] = list[next];
        ShowWorkingColours();
    }
}

// Reads the pad and moves the cursor that belongs to the kind: 1 the grid, 3 the part line, others
// a spare pair. Directions follow the number pad, 8 up, 2 down, 4 left and 6 right. It returns the
// direction, or -1 when input is held back or no such direction is given, so callers can tell
// whether a move happened.
int32_t ColorEditor_Move(int32_t kind, int32_t width, int32_t height)
{
    S& e = GetColorEditorState();
    ++e.moveStep;
    if (e.moveStep < 4 || e.fadeOnSwitch != 0 || e.frameCount < kEditorInputFrame) return -1;
    CPadState pad;
    pad.ReadAll();
    const int32_t direction = DirectionByte(pad.Direction(), 1);
    int32_t lineX = 0;
    int32_t* x = kind == 1 ? &e.gridColumn : kind == 3 ? &lineX : &e.spareX;
    int32_t* y = kind == 1 ? &e.gridRow : kind == 3 ? &e.line : &e.spareY;
    switch (direction) {
    case 2: ++*y; break;
    case 8: --*y; break;
    case 4: --*x; break;
    case 6: ++*x; break;
    default: return -1;
    }
    const auto wrap = [](int32_t& v, int32_t size) {
        // A size of zero or less pins the coordinate to 0. This serves the part line, which has no
        // width, and a colour list without entries.
        if (size <= 0) v = 0;
        else if (v >= size) v = 0;
        else if (v < 0) v = size - 1;
    };
    wrap(*x, width);
    wrap(*y, height);
    const bool vertical = direction == 2 || direction == 8;
    if (e.state == S::kGrid) {
        // Restarting at 1 means two calls are refused and the third, which reaches 4, may move
        // again. The other screens do not restart the count, so there it holds back only the first
        // few calls.
        e.moveStep = 1;
        CSoundEffect_Manager::PlaySystemSe(kEditorMoveSe);
    } else if (vertical) {
        CSoundEffect_Manager::PlaySystemSe(kEditorMoveSe);
        if (e.state == S::kParts) e.pulseCounter = 0;
    }
    return direction;
}

// Advances the editor by one frame and returns false once it is in the leaving state with no fade
// running. During a fade the screens, buttons and window animations stand still, while the grid
// cursor and the icons keep moving.
bool ColorEditor_Step()
{
    S& e = GetColorEditorState();
    ++e.frameCount;
    if (!IsScreenFading()) {
        e.buttonAnimes.Update();
        e.windowAnimes.Update();
        CPadState pad;
        pad.ReadAll();
        switch (e.state) {
        case S::kGrid: GridScreen(pad); break;
        case S::kParts: PartsScreen(pad); break;
        case S::kList: ListScreen(pad); break;
        case S::kLeaving: return false;
        default: break;
        }
    }
    if (EditorDataLoaded()) {
        e.cursorAnimes.Update();
        e.iconAnimes.Update();
    }
    e.justSwitched = 0;
    // Zero means that no change is waiting, so no screen may use 0 as its number.
    if (e.nextState != 0 && !IsScreenFading()) {
        if (e.nextState == S::kGrid) {
            g_editorView = 0;
            Worker().pattern = 0;
            Worker().patternRestart = 0;
        }
        e.state = e.nextState;
        e.nextState = 0;
        if (e.fadeOnSwitch != 0) {
            e.fadeOnSwitch = 0;
            // Leaving gets no fade in: the picture stays faded out, and the next step returns
            // false.
            if (e.state != S::kLeaving) StartScreenFadeIn(kEditorFadeFrames);
        }
        // Stays set until the next step, so the draw in between can tell that the screen is new;
        // on the grid it reloads slot 0.
        e.justSwitched = 1;
    }
    ++e.pulseCounter;
    return true;
}

void ColorEditor_Draw()
{
    S& e = GetColorEditorState();
    if (e.state == S::kGrid) {
        if (e.justSwitched != 0) ColorEditor_LoadSlot(EditedChara(), 0);
        if (EditorDataLoaded()) {
            PlaceCharaGridCursor(Anime(e.cursorAnimes, "charasel_cursor"), 52 * e.gridColumn + 128, 138 * e.gridRow + 196, e.frameCount);
            if (CPaniData_Anime* a = Anime(e.windowAnimes, "CustomizeMenu_Header_1")) a->SetView(1);
            if (CPaniData_Anime* a = Anime(e.windowAnimes, "CustomizeMenu_Header_2")) a->SetView(0);
            e.cursorAnimes.Render();
            e.iconAnimes.Render();
        }
        DrawText(190, 622, EditorText(13), kEditorWhite, 50);
        SetCustomizeNowLoadingNumber();
    } else if (e.state == S::kParts || e.state == S::kList) {
        // The column reads palettes from the worker and may rebuild the swatches, so it waits
        // until the worker is ready. The list beside it is drawn either way.
        if (CharaColorPreview::WorkerReady()) DrawPartColumn();
        DrawColourList();
    }
    if (e.pageData.fileData != nullptr) {
        if (CPaniData_Anime* win = Anime(e.windowAnimes, "Customize_Win")) {
            win->SetView(e.state != S::kGrid ? 1 : 0);
            win->Update();
        }
        e.windowAnimes.Render();
    }
}

// ---- the page -------------------------------------------------------------------------------

CCustomizeMenuColorCSel::CCustomizeMenuColorCSel()
{
    ColorEditor_Release();
    ColorEditor_Reset();
    SharedCharaColorPreview().Reset();
}

CCustomizeMenuColorCSel::~CCustomizeMenuColorCSel()
{
    if (!ColorEditor_Step() && !IsScreenFading()) {
        ColorEditor_Release();
        ClearSpriteTextureCache();
        Worker().Stop();
    }
}

int32_t CCustomizeMenuColorCSel::Init()
{
    ColorEditor_Build();
    SharedCharaColorPreview().SetCharacter(ColorEditorCursorChara());
    // Must stay last: a thread that reads the flag with acquire order then sees everything built
    // above.
    ready.store(1, std::memory_order_release);
    return 0;
}

int32_t CCustomizeMenuColorCSel::Update()
{
    int32_t result = -1;
    // The first update after loading only opens the grid and starts the fade in; the editor is
    // stepped from the next call on.
    if (phase == 1) {
        phase = 2;
        GetColorEditorState().pulseCounter = 0;
        GetColorEditorState().state = S::kGrid;
        StartScreenFadeIn(kEditorFadeFrames);
    } else if (!ColorEditor_Step()) {
        // The last step returned false, so the screen is already faded out when the resources go.
        // The result sends the user back to the top menu; in other frames it stays -1.
        ColorEditor_Release();
        ClearSpriteTextureCache();
        Worker().Stop();
        result = kCustomizeTop;
    }
    SharedCharaColorPreview().StepFade();
    return result;
}

void CCustomizeMenuColorCSel::Draw(uint32_t colour, int32_t /*layer*/)
{
    // Before phase 2 no screen is set, and once the state is kLeaving the textures and animations
    // may already be released.
    if (phase < 2 || GetColorEditorState().state == S::kLeaving) return;
    ColorEditor_Draw();
    SharedCharaColorPreview().Draw();
    DrawPointsText(1208, 47, GetWalletPoints(), colour, 100);
    const auto t = [](int32_t i) { return OrEmpty(EditorText(i)); };
    char guide[512];
    switch (GetColorEditorState().state) {
    case S::kGrid:
        // The key names go in as arguments, so their percent signs are copied as text and not read
        // as format directives.
        std::snprintf(guide, sizeof guide, "%s%s %s%s %s%s", "%DPAD_ON%", CustomizeTextOrEmpty(53), "%OK%", CustomizeTextOrEmpty(54), "%CANCEL%", CustomizeTextOrEmpty(55));
        break;
    case S::kList:
        std::snprintf(guide, sizeof guide, "%s%s %s%s %s%s %s%s%s", "%DPAD_V%", CustomizeTextOrEmpty(53), "%OK%", CustomizeTextOrEmpty(54), "%CANCEL%", CustomizeTextOrEmpty(55),
                      "%L2%", "%R2%", t(17));
        break;
    default:
        std::snprintf(guide, sizeof guide, "%s%s %s%s %s%s %s%s%s %s%s %s%s", "%DPAD_V%", CustomizeTextOrEmpty(53), "%OK%", CustomizeTextOrEmpty(54), "%CANCEL%",
                      CustomizeTextOrEmpty(55), "%L2%", "%R2%", t(17), "%TRIANGLE%", t(18), "%SQUARE%", t(19));
        break;
    }
    DrawKeyGuideBar(640, 688, 2, guide, colour, 100, GetColorEditorState().frameCount);
}
