/*
 * Runs the developer debug menu and holds small helpers for other scenes: debug text, the black
 * waiting screen, side requests, the battle halt refresh and one process-wide character set. A
 * menu frame either works on the pending key or reads the pads, moves the cursor, draws the page
 * and returns a code, which DebugMenuScene hands to DebugMenuResultToScene. The menu state
 * outlives the frame, so a key stored in one frame is acted on from the next. The debug text list
 * and the character set must be made first; until then their reset and release calls leave them
 * alone.
 */
#include "code/sceneproc/system/debugmenu.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "code/btlfunc/world/btlframe.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/sceneproc/interrupt/challenger.h"
#include "code/padinput/padinput.h"
#include "code/padinput/padstate.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sceneproc/framework/screentables.h"
#include "host/msgbox.h"
#include "librariesandsdks/dxtools/graphics/d3d_lifecycle.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "librariesandsdks/gamelibrary/sound.h"
#include "network/profile/cloudstorage.h"
#include "network/transport/requestworker.h"

namespace {

DebugMenuEntry g_debugMenuTable[kDebugMenuPageCount][kDebugMenuPageSize] = {};
DebugMenuState g_menu;
CDrawList g_debugTextList;
bool g_debugTextListMade = false;

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kMenuGreen = 0xFF008C40u;
constexpr uint32_t kDebugTextBox = 0xA0000000u;
constexpr int32_t kMenuLayer = 100;

// Counts up to the first null label, so entries behind a gap are not reached; a full page gives
// 48. The page must be 0 or 1, as it is not checked here.
int32_t LabelledCount(int32_t page)
{
    int32_t count = 0;
    while (count < kDebugMenuPageSize && g_debugMenuTable[page][count].label != nullptr) {
        ++count;
    }
    return count;
}

void DrawMenuText(int32_t x, int32_t y, const char* text)
{
    if (CBMFont* font = GetBMFont(GetBMFontCurrentSlot())) {
        font->DrawText(nullptr, x, y, text, kWhite, kMenuLayer);
    }
}

// The storage-delete wait: the text every frame until the request of slot 0 is done.
bool WaitStorageDelete(const char* text)
{
    DrawMenuText(64, 32, text);
    if (PollCloudStorageRequest(0)) {
        return false;
    }
    // The worker is stopped only after the poll reports slot 0 as done. Clearing the key then lets
    // the next menu frame read the pads again.
    StopRequestWorker();
    g_menu.pendingKey = 0;
    return true;
}

}  // namespace

DebugMenuEntry (&GetDebugMenuTable())[kDebugMenuPageCount][kDebugMenuPageSize]
{
    return g_debugMenuTable;
}

DebugMenuState& GetDebugMenuState()
{
    return g_menu;
}

void SetDebugPlayerPad(int32_t pad)
{
    // The remainder keeps the sign: an odd negative pad gives side -1, which is neither side. It
    // leaves both slots empty and the flag 0 rather than writing before the first slot.
    const int32_t side = pad % 2;
    PlayerPadAssignment& assignment = GetPlayerPadAssignment();
    // Both slots are emptied first, so the side that is not chosen ends without a pad: pad 3 gives
    // slots -1 and 3.
    assignment.padSlot[0] = assignment.padSlot[1] = -1;
    assignment.companion[0] = assignment.companion[1] = 0;
    assignment.secondSide = side == 1 ? 1 : 0;
    if (side >= 0) {
        // An even negative pad has remainder 0 and is stored like any other: -2 goes to slot 0.
        assignment.padSlot[side] = pad;
        assignment.companion[side] = 0;
    }
}

// The move is applied before the confirm is looked at, so pressing both in one frame picks the
// entry just reached. Directions other than 2, 4, 6 and 8 move nothing.
int32_t DebugMenuInputFrom(int32_t direction, bool confirm, int32_t pressedPad, int32_t* pad)
{
    const int32_t last = LabelledCount(g_menu.page) - 1;
    switch (direction) {
    case 2:
        ++g_menu.cursor;
        // The bound is tested before the label; on a full page the cursor reaches 48, one past the
        // last entry.
        if (g_menu.cursor >= kDebugMenuPageSize || g_debugMenuTable[g_menu.page][g_menu.cursor].label == nullptr) {
            g_menu.cursor = 0;
        }
        break;
    case 8:
        --g_menu.cursor;
        if (g_menu.cursor < 0) {
            // On an empty page this is -1. The cursor then stays before the first entry, and the
            // range check below turns a confirm into key 0.
            g_menu.cursor = last;
        }
        break;
    case 4:
    case 6:
        g_menu.page = (g_menu.page + 1) % kDebugMenuPageCount;  // two pages: left and right both flip
        g_menu.cursor = 0;
        break;
    default:
        break;
    }
    // Without a confirm the caller's pad is left unwritten.
    if (!confirm) {
        return 0;
    }
    if (pad != nullptr) {
        *pad = pressedPad >= 0 ? pressedPad : 0;
    }
    if (g_menu.cursor < 0 || g_menu.cursor >= kDebugMenuPageSize) {
        return 0;
    }
    return g_debugMenuTable[g_menu.page][g_menu.cursor].keyCode;
}

int32_t DebugMenuInput(int32_t* pad)
{
    CPadState state;
    state.ReadAll();
    const int32_t direction = static_cast<int32_t>(state.Direction() & 0xFFu);
    return DebugMenuInputFrom(direction, state.IsConfirm(1), state.FindPadWithAnyPress(), pad);
}

// Takes the first entry with the pending code, page 0 before page 1, so a code used twice runs the
// earlier entry. The key stays pending after a match, which calls the handler again on each menu
// frame until the key is cleared, for instance by ClearDebugMenuKey. A code that matches no entry
// is dropped at the end.
void RunDebugMenuKey()
{
    for (int32_t page = 0; page < kDebugMenuPageCount; ++page) {
        for (int32_t i = 0; i < kDebugMenuPageSize && g_debugMenuTable[page][i].label != nullptr; ++i) {
            if (g_debugMenuTable[page][i].keyCode == g_menu.pendingKey) {
                if (g_debugMenuTable[page][i].handler != nullptr) {
                    // The handler gets the position within its page, not the key code or the page.
                    g_debugMenuTable[page][i].handler(i);
                }
                return;
            }
        }
    }
    g_menu.pendingKey = 0;
}

int32_t ClearDebugMenuKey()
{
    g_menu.pendingKey = 0;
    return 0;
}

int32_t GetDebugMenuModeKind()
{
    return g_menu.modeKind;
}

bool WaitMultiSlotDelete()
{
    return WaitStorageDelete("WAIT... MultiSlotVariableData Deleting...");
}

bool WaitTusDataDelete()
{
    return WaitStorageDelete("WAIT... TusData Deleting...");
}

void DrawDebugMenu()
{
    char header[64];
    std::snprintf(header, sizeof header, "DEBUG MENU < PAGE %d/%d >", g_menu.page + 1, kDebugMenuPageCount);
    DrawMenuText(64, 32, header);
    CBMFont* font = GetBMFont(GetBMFontCurrentSlot());
    if (font != nullptr) {
        // Set after the header is drawn, so the header keeps the scale the font came with. The
        // labels and their measured widths use 60, and the shared font is put back to 100 at the
        // end.
        font->scaleC = 60;
        font->scaleA = 100;
    }
    int32_t x = 0;
    int32_t y = 64;
    for (int32_t i = 0; i < kDebugMenuPageSize && g_debugMenuTable[g_menu.page][i].label != nullptr; ++i) {
        if (i > 0) {
            // An entry's step places the entry after it: with steps of (0, 20) the entries stand
            // at y 64, 84 and 104.
            x += g_debugMenuTable[g_menu.page][i - 1].xStep;
            y += g_debugMenuTable[g_menu.page][i - 1].yStep;
        }
        const char* label = g_debugMenuTable[g_menu.page][i].label;
        const int32_t width = font != nullptr ? static_cast<int32_t>(font->GetTextWidth(label)) : 0;
        const bool underCursor = i == g_menu.cursor;
        // Only the drawn position shifts; x itself stays, so the entries that follow do not move
        // with the cursor.
        const int32_t drawX = underCursor ? x - 24 : x;
        DrawMenuText(drawX, y, label);
        if (underCursor) {
            DrawColorRectSolid(nullptr, 0, y + 12, drawX + width + 4, 2, kWhite, 10, true);
        }
    }
    // Queued last but with layer 0, against 10 for the line and 100 for the text; the layer has to
    // keep it behind them, not the call order.
    DrawColorRectSolid(nullptr, 0, 0, 1280, 720, kMenuGreen, 0, true);
    if (font != nullptr) {
        font->scaleC = 100;
        font->scaleA = 100;
    }
}

int32_t DebugMenuSceneFrame()
{
    SceneState& scene = GetSceneState();
    if (scene.entryParameter != 0) {
        g_menu.modeKind = 0;
        StopBgm();
        g_menu.pendingKey = 0;
        g_menu.cursor = 0;
        g_menu.page = 0;
        // Zeroed so that the entry step runs once per visit; later frames keep the cursor, the
        // page and the key.
        scene.entryParameter = 0;
    }
    if (g_menu.pendingKey != 0) {
        // These two keys do not go through the table. Their wait is polled once per frame and
        // clears the key itself when the request is done.
        if (g_menu.pendingKey == ';') {
            WaitTusDataDelete();
        } else if (g_menu.pendingKey == '=') {
            WaitMultiSlotDelete();
        } else {
            RunDebugMenuKey();
        }
        // While a key is pending no pad is read and the menu is not drawn.
        return 0;
    }
    int32_t pad = 0;
    const int32_t c = DebugMenuInput(&pad);
    int32_t result = c;
    if (c == 1) {
        SetDebugPlayerPad(pad);
        result = -2;
    } else if (c >= 47 && c <= 52) {
        SetDebugPlayerPad(pad);
        // Codes 47 to 52 become -6 to -11; 49, for example, gives -8.
        result = -6 - (c - 47);
    } else if (c >= 53 && c <= 57) {
        SetDebugPlayerPad(pad);
        // Codes 53 to 57 store mode 1 to 5, and the result stays the key code itself.
        g_menu.modeKind = c - 52;
    } else if (c == kDebugMenuLeaveKey) {
        result = -1;
    } else {
        // Without a confirm c is 0, so nothing becomes pending. Any other code is returned now and
        // run from the next frame.
        g_menu.pendingKey = c;
    }
    DrawDebugMenu();
    return result;
}

void DrawDebugFontText(int32_t x, int32_t y, const char* text, float scaleX, float scaleY, uint32_t color,
                       int32_t layer)
{
    if (text == nullptr) {
        return;
    }
    // The casts drop fractions: a vertical scale of 1.55 gives cells 15 high, not 15.5. Cells are
    // wider than the advance, 8 against 6 at scale 1, so neighbours overlap by 2 pixels.
    const int32_t advance = static_cast<int32_t>(6.0f * scaleX);
    const int32_t cellWidth = static_cast<int32_t>(8.0f * scaleX);
    const int32_t cellHeight = static_cast<int32_t>(10.0f * scaleY);
    // A line is one cell high, so the next line starts one cell height further down.
    const int32_t lineStep = cellHeight;
    D3DTEX_ST* font = GetDebugFontTexture();
    CDrawList* list = GetDefaultDrawList();
    int32_t penX = x;
    int32_t lineLength = 0;
    // The box can be queued only when the line's length is known. For "AB" at scale 1 it is 8 - 6
    // + 12 = 14 wide and starts one pixel up and left of the text; an empty line gets none.
    const auto closeLine = [&] {
        if (lineLength > 0) {
            DrawTextureRectUnscaled(list, nullptr, x - 1, y - 1, cellWidth - advance + lineLength, cellHeight, 0, 0, 0,
                                    0, kDebugTextBox, 0, layer);
        }
    };
    for (const char* p = text; *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\n') {
            closeLine();
            y += lineStep;
            penX = x;
            lineLength = 0;
            continue;
        }
        float u = 0.0f;
        float v = 0.0f;
        if (font != nullptr) {
            GetDebugGlyphUV(c, &u, &v);
        }
        // The glyph position is a fraction, multiplied by 256 to give texels. The source cell
        // stays 8 x 10, so the scale changes just the drawn size. With no font texture the cell is
        // still queued, from position 0.
        DrawTextureRectUnscaled(list, font, penX, y, cellWidth, cellHeight, static_cast<int32_t>(u * 256.0f),
                                static_cast<int32_t>(v * 256.0f), 8, 10, color, 0, layer);
        penX += advance;
        lineLength += advance;
    }
    // The last line has no line feed after it to close it.
    closeLine();
}

void DrawDebugFontTextAt(int32_t x, int32_t y, const char* text)
{
    DrawDebugFontText(x, y, text, 1.0f, 1.0f, kWhite, 0);
}

void InitDebugTextList()
{
    if (!g_debugTextListMade) {
        InitDrawList(&g_debugTextList, 10, 64);
        g_debugTextListMade = true;
    }
}

void ResetDebugTextList()
{
    if (g_debugTextListMade) {
        ResetDrawList(&g_debugTextList);
    }
}

void ReleaseDebugTextList()
{
    if (g_debugTextListMade) {
        ReleaseDrawList(&g_debugTextList);
        // Lets a later InitDebugTextList make the list again, and turns a second release into a
        // no-op.
        g_debugTextListMade = false;
    }
}

int32_t ShutdownGraphicsLayer()
{
    FreeFrameTempList();
    ShutdownDirect3D();
    return 1;
}

void ShowErrorBox(void* window, const char* text)
{
    host::MessageBox(static_cast<host::Window*>(window), text, "Error", host::MB_OK);
}

int32_t DrawBlackScreen()
{
    DrawChallengerBlackout();
    return 1;
}

int32_t ResetBlackWaitScreen()
{
    ResetScreenTimers(1);
    GetAppCredit().SetCreditTextKind(1);
    GetSceneState().entryParameter = 0;
    return 1;
}

int32_t StepSceneSeconds()
{
    ChallengerSceneTick();
    return 1;
}

int32_t BlackWaitSceneFrame()
{
    // The reset comes before the tick, so the entry frame itself already counts towards the
    // waiting time.
    if (GetSceneState().entryParameter != 0) {
        ResetBlackWaitScreen();
    }
    StepSceneSeconds();
    DrawBlackScreen();
    // A sound asked for meanwhile is handed to the system sound loader, which is polled.
    StepStreamedSoundRequest();
    ScreenInterruptibleFlag() = 1;
    // Asked before the time limit, so an interrupt wins when both fall in the same frame.
    if (CheckSceneInterrupt()) {
        LeaveSceneForInterrupt();
    } else if (IsChallengerTimeUp()) {
        // The versus screen is entered with a full presentation and a fresh load.
        CSceneControl::RequestVersusLoad(0, 0);
    }
    return 1;
}

CounterRecord* SetupCounterRecord(CounterRecord* record)
{
    if (record != nullptr) {
        *record = CounterRecord{1, 0, 1000};
    }
    return record;
}

int32_t AdvanceStateOneToTwo(CounterRecord* record)
{
    if (record == nullptr || record->state != 1) {
        return 0;
    }
    record->state = 2;
    return 1;
}

void SetupPairRecord(PairRecord* record)
{
    if (record != nullptr) {
        *record = PairRecord{1, 0};
    }
}

SideRequests& GetSideRequests()
{
    static SideRequests requests;
    return requests;
}

int32_t RequestCurrentSide()
{
    constexpr int32_t kSideRequestValue = 14;
    SideRequests& requests = GetSideRequests();
    if (requests.busy != 0) {
        return -1;
    }
    // The flag is 0 or 1 when the pad assignment set it; any other value counts as the first side
    // rather than reaching past the two records.
    const int32_t side = GetPlayerPadAssignment().secondSide == 1 ? 1 : 0;
    requests.sides[side].request = 0;
    requests.sides[side].next = kSideRequestValue;
    return kSideRequestValue;
}

uint8_t& BattleHaltRefreshRequest()
{
    static uint8_t request = 0;
    return request;
}

void RefreshBattleHalt()
{
    uint8_t& request = BattleHaltRefreshRequest();
    if (request != 1) {
        return;
    }
    request = 0;
    // Must be in place before the flags are refreshed; the other way round they would be refreshed
    // without this pause.
    Battle().g.PauseRequest = 1;
    RefreshBattleHaltFlags();
}

GlobalCharaData& GetGlobalCharaData()
{
    static GlobalCharaData data;
    return data;
}

// The link keeps its value here; ConstructGlobalCharaData is what puts it back to -1. The pattern
// state and the count are reset even when there is no set.
void DestroyGlobalCharaData()
{
    GlobalCharaData& global = GetGlobalCharaData();
    if (global.set) {
        global.set->Clear();
    }
    global.patState = CJudraAnimPlayer{};
    global.count = 0;
}

void DestroyGlobalCharaDataWithPalette()
{
    DestroyGlobalCharaData();
    GlobalCharaData& global = GetGlobalCharaData();
    if (global.set) {
        global.set->palette.Release();
    }
}

void ConstructGlobalCharaData()
{
    GlobalCharaData& global = GetGlobalCharaData();
    // Constructing over a live set would leak its cache reference and palette: replace it instead.
    global.set.emplace();
    global.patState = CJudraAnimPlayer{};
    global.count = 0;
    global.link = -1;
}

namespace {
// A first value of 0 has no ratio: it sorts as 0 instead of dividing by zero.
int64_t Ratio(const PairRecord& r)
{
    // The product is taken in 64 bits, as a second value above about 2.1 million times 1000 would
    // overflow 32. The division drops the remainder: 4 over 3 gives 1333, and 1 over 3000 gives 0,
    // equal to a zero first value.
    return r.first != 0 ? int64_t{r.second} * 1000 / r.first : 0;
}
}  // namespace

// Equal ratios give false both ways round, which std::sort requires of its predicate.
bool GreaterByRatio(const PairRecord& a, const PairRecord& b)
{
    return Ratio(a) > Ratio(b);
}

bool LessUnsigned(uint32_t a, uint32_t b)
{
    return a < b;
}

void DebugPrintf(const char*, ...) {}

int32_t DebugMenuScene()
{
    DebugMenuResultToScene(DebugMenuSceneFrame());
    return 1;
}
