/*
 * Connects the talk player to the front end by filling a table of hooks and handing it over in one
 * call. The hooks read the route and pad, run the choice and confirm dialogs, draw the pause menu
 * parts, and load or release stages and extra characters. Between calls the state lives in
 * file-level variables: one pointer for each dialog, and a load job plus a held mark for each
 * extra-character slot. Dialogs go through open, poll and draw, and the poll that sees a result
 * also destroys the dialog. Extra characters go through request, load, finish and place, in that
 * order.
 */
#include "code/scene/talkscene/talkhost.h"

#include "code/btlbg/stagelight.h"
#include "code/btlbg/stagelist.h"
#include "code/btlbg/stageload.h"
#include "code/btlfunc/camera/btlcamera.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/padinput/padinput.h"
#include "code/padinput/padstate.h"
#include "code/scene/gamemode/charaqueries.h"
#include "code/scene/gamemode/modequeries.h"
#include "code/scene/networkmenucs/resources/widgets/netmenudraw.h"
#include "code/scene/optioncs/optioncs.h"
#include "code/scene/optioncs/optionsavewords.h"
#include "code/scene/talkscene/talkcharajob.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/scene_sub/syswindow.h"
#include "code/sceneproc/loading/nowloading.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sceneproc/sound/volumes.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"

TalkRouteContext FrontEndTalkRoute()
{
    TalkRouteContext route;
    route.scriptSet = GetCurrentModeTableIndex();
    const BATTLE_PC_INFO& info = GetLocalPcInfo();
    route.chara = info.chara;
    route.side = Battle().status.localSide;
    // The names cross over here: playType takes the status's battleMode, while modeCode takes its
    // playKind.
    route.playType = Battle().status.battleMode;
    route.modeCode = Battle().status.playKind;
    route.endingRoute = GetSelectedCharaPartFlag(0);
    route.battleIndex = info.stageIndex;
    // The index must lie within both the route's own count and the fixed table size before the
    // entry is read. Otherwise the opponent is -1.
    const bool inRoute = info.route.loaded != 0 && info.stageIndex >= 0 && info.stageIndex < info.route.count &&
                         info.stageIndex < kStageTableMax;
    route.opponent = inRoute ? info.route.entries[info.stageIndex].enemy : -1;
    if (info.route.loaded != 0) {
        // Counts the battles before the current one, which is itself left out: with stageIndex 3
        // and larger limits, entries 0, 1 and 2 are added. The minimum also keeps an index past
        // the end inside the table, and a negative index makes the loop run zero times.
        const int32_t before = std::min({info.stageIndex, info.route.count, int32_t(kStageTableMax)});
        for (int32_t i = 0; i < before; ++i) route.earlierOpponents.push_back(info.route.entries[size_t(i)].enemy);
    }
    return route;
}

// Packs the pad state into one word, where the position of an entry in the pairs array is its bit
// number. Without a pad for the local side no bit is set.
uint32_t FrontEndTalkInput()
{
    const int pad = GetPlayerPad(Battle().status.localSide);
    if (pad < 0) return 0;
    CPadState state;
    state.ReadPad(pad, 0);
    const uint8_t repeated = DirectionByte(state.Direction(), 1);
    const uint8_t held = DirectionByte(state.Direction(), 0);
    // The order is the contract with the talk player, so an entry can't be moved without changing
    // which bit it sets. Confirm and cancel appear twice because separate bits carry them. The
    // repeated directions need an exact 8, 2, 4 or 6, while the held ones accept a whole row, such
    // as 7, 8 or 9.
    const bool pairs[CTalkInput::kPairs] = {
        state.IsConfirm(1),
        state.IsConfirm(0),
        state.Test(kPadMaskStart, 1),
        state.Test(kPadMaskStart, 0),
        state.IsConfirm(1),
        state.IsCancelPressed(),
        repeated == 8,
        repeated == 2,
        repeated == 4,
        repeated == 6,
        state.Test(1u << 0, 1),
        state.IsCancelPressed(),
        held == 7 || held == 8 || held == 9,
        held == 1 || held == 2 || held == 3,
        state.Test(1u << 0, 0),
        state.Test(1u << 4, 1),
    };
    uint32_t input = 0;
    for (int32_t i = 0; i < CTalkInput::kPairs; ++i) {
        // For example, direction 8 both repeated and held sets bits 6 and 12, which gives 0x1040.
        if (pairs[i]) input |= 1u << i;
    }
    return input;
}

namespace {

// The choice dialog of a talk's choices: one row per choice, no cancel.
std::unique_ptr<CSceneMessageDlg> g_talkChoiceDialog;

// Replaces a dialog still left from an earlier choice. Each item's id is its index in choices,
// which lets the poll return an id or a cursor position as the same kind of row number.
void OpenTalkChoiceDialog(const std::vector<std::string>& choices)
{
    g_talkChoiceDialog = std::make_unique<CSceneMessageDlg>();
    g_talkChoiceDialog->Setup(5, 0);
    g_talkChoiceDialog->SetMessageText("", 0);
    for (size_t i = 0; i < choices.size(); ++i) g_talkChoiceDialog->AddItem(choices[i].c_str(), "", int32_t(i), 1);
    g_talkChoiceDialog->cancelAllowed = 0;
    g_talkChoiceDialog->SetInputOption(1, Battle().status.localSide);
    g_talkChoiceDialog->Open();
}

// Returns -1 while the player is still choosing, then the chosen row once. With no dialog open it
// returns 0, which is also the number of the first choice, so the caller should stop polling after
// the first answer that isn't -1.
int32_t PollTalkChoiceDialog()
{
    if (g_talkChoiceDialog == nullptr) return 0;
    g_talkChoiceDialog->Update();
    if (g_talkChoiceDialog->result == 0) return -1;
    // The row has to be read before the reset below destroys the dialog. A negative chosenId means
    // no item id was recorded, so the cursor's row is used instead.
    const int32_t row = g_talkChoiceDialog->chosenId >= 0 ? g_talkChoiceDialog->chosenId : g_talkChoiceDialog->cursorIndex;
    g_talkChoiceDialog.reset();
    return row;
}

// The pause menu's yes/no question: "yes" confirms (id 2), "no" or cancel keeps the menu (id 1).
std::unique_ptr<CSceneMessageDlg> g_talkConfirmDialog;

void OpenTalkConfirmDialog(const std::string& question)
{
    g_talkConfirmDialog = std::make_unique<CSceneMessageDlg>();
    // Kind 1 lists "yes" (id 2) and "no" (id 1) itself.
    g_talkConfirmDialog->Setup(1, 1);
    g_talkConfirmDialog->SetInputOption(1, Battle().status.localSide);
    g_talkConfirmDialog->layer = g_talkConfirmDialog->secondLayer = 795;
    g_talkConfirmDialog->SetMessageText(question.c_str(), 0);
    // Puts the cursor on "no", so a hasty confirm keeps the menu. It must follow Setup, which
    // creates the items.
    g_talkConfirmDialog->SelectItemById(1);
    g_talkConfirmDialog->Open();
}

// Returns 0 while the question is open, then the id of the answer. Without a dialog it answers 1,
// the same as "no", so a stray poll can't confirm anything.
int32_t PollTalkConfirmDialog()
{
    if (g_talkConfirmDialog == nullptr) return 1;
    g_talkConfirmDialog->Update();
    const int32_t result = g_talkConfirmDialog->result;
    if (result != 0) g_talkConfirmDialog.reset();
    return result;
}

void DrawTalkGuideWindow(int32_t x, int32_t y, int32_t width, int32_t height, float scale, uint32_t colour,
                         int32_t layer, const char* guide)
{
    CSceneWindowFrame frame;
    frame.x = x;
    frame.y = y;
    frame.width = width;
    frame.height = height;
    frame.scale = scale;
    frame.colour = colour;
    frame.layer = layer;
    frame.text = guide;
    frame.DrawGuideWindow();
}

// The talk pause menu's title bar: the second banner row of the shared title sheet.
void DrawTalkMenuTitleBar(int32_t x, int32_t y, uint32_t colour, int32_t layer)
{
    constexpr int32_t kBarWidth = 256, kBarHeight = 32, kBarRow = 32;
    D3DTEX_ST* sheet = GetSystemSheet(kSheetTitle1);
    // Until the sheet is loaded the bar is simply left out for that frame.
    if (sheet == nullptr) return;
    DrawTextureRect(nullptr, sheet, x, y, kBarWidth, kBarHeight, 0, kBarRow, kBarWidth, kBarHeight, colour, 0, layer, true);
}

// The talk pause menu's cursor: the dialog cursor in its menu style, stepped as it is drawn.
void DrawTalkMenuCursor(int32_t x, int32_t y, int32_t alpha, int32_t layer)
{
    constexpr int32_t kTalkMenuCursorStyle = 3;
    static CSceneDlgCursor cursor;
    // Starts as null, so the style is set on the first draw that finds cursor data loaded, and
    // after that only when the data's address changes.
    static const CPaniData* boundData = nullptr;
    // Bound again whenever the shared cursor data was loaded anew (a language change reloads it).
    if (boundData != GetCursorAnimeData()) {
        cursor.SetStyle(kTalkMenuCursorStyle);
        boundData = GetCursorAnimeData();
    }
    cursor.x = x;
    cursor.y = y;
    cursor.alpha = alpha;
    cursor.layer = layer;
    cursor.visible = 1;
    // The animation advances once per call, not once per frame, so drawing the cursor twice in a
    // frame would run it at double speed.
    cursor.Update();
    cursor.Render();
}

// The battle character of a talk's extra-character slot (4-10), null when the slot is empty.
PLAYER_DATA* TalkBattleChara(int32_t slot)
{
    if (slot < 4 || slot > 10) return nullptr;
    PLAYER_DATA& player = Battle().Player(slot);
    // An inactive player counts as an empty slot, so the callers that place or animate a character
    // do nothing until its load has been finished.
    return player.IsActive() ? &player : nullptr;
}

// The talk characters the talk put into player slots 4-10: one load job a slot, and whether the
// talk holds the slot (only those slots are emptied again).
constexpr int32_t kFirstNpcSlot = 4, kNpcSlots = 7;
std::array<CTalkCharaLoadJob, kNpcSlots> g_npcJobs;
std::array<bool, kNpcSlots> g_npcHeld{};

// Maps a player slot to its job, slot 4 to index 0 and slot 10 to index 6, and gives null outside
// that range. Callers check for null before they index g_npcHeld with the same offset.
CTalkCharaLoadJob* TalkNpcJob(int32_t slot)
{
    if (slot < kFirstNpcSlot || slot >= kFirstNpcSlot + kNpcSlots) return nullptr;
    return &g_npcJobs[size_t(slot - kFirstNpcSlot)];
}

// The slot is emptied of what the talk put there; a character 0 or above is then prepared in it.
void RequestTalkNpc(int32_t slot, int32_t chara, int32_t colour)
{
    CTalkCharaLoadJob* job = TalkNpcJob(slot);
    if (job == nullptr) return;
    bool& held = g_npcHeld[size_t(slot - kFirstNpcSlot)];
    // Only a slot the talk filled itself is emptied. This happens before the job's fields are
    // overwritten below, so Release still sees the old character's values.
    if (held) {
        ReleaseSlotEffects(slot);
        job->Release();
        held = false;
    }
    // A negative character is the way to empty a slot without filling it again.
    if (chara < 0) return;
    job->slot = slot;
    job->character = chara;
    job->colour = colour;
    job->kind = kTalkNpcKind;
    // Nothing is loaded yet: the request only records what to load, and this mark lets the load
    // hook go ahead.
    held = true;
}

void PlaceTalkNpc(int32_t slot, int32_t x, int32_t y, int32_t facing)
{
    constexpr int32_t kSubPixels = 128;
    PLAYER_DATA* fighter = TalkBattleChara(slot);
    if (fighter == nullptr) return;
    // Positions are stored in 128ths of the unit the talk passes, so x = 10 becomes 1280.
    fighter->posX = x * kSubPixels;
    fighter->posY = y * kSubPixels;
    // A turn mirrors the fighter's input directions and clears its turn count.
    chara::SetFacing(*fighter, facing, true);
}

// One frame of the options page over a talk; true once it has closed.
bool StepTalkOptionPage()
{
    // The settings are applied before the test for closing, so a change made on the page's last
    // frame still takes effect before it is finalized.
    OptionCS_Update();
    OptionCS_ApplySettings();
    if (!IsOptionPageDone()) return false;
    OptionCS_Finalize();
    return true;
}

}  // namespace

// Fills a local table and hands it over at the end. The lambdas capture nothing and the dialogs
// and jobs they use are file-level variables, so no hook depends on this function's locals after
// it returns.
void RegisterTalkHostHooks()
{
    TalkHostHooks hooks;
    hooks.route = &FrontEndTalkRoute;
    hooks.input = &FrontEndTalkInput;
    // Restarts the loading display on the layer it already has.
    hooks.loadingRestart = [] { GetNowLoading().Restart(GetNowLoading().animationLayer, 0); };
    hooks.loadingUpdate = [] { GetNowLoading().Update(); };
    hooks.loadingDraw = [] { GetNowLoading().Draw(); };
    hooks.choiceOpen = &OpenTalkChoiceDialog;
    hooks.choicePoll = &PollTalkChoiceDialog;
    hooks.choiceDraw = [] {
        // Drawing can come after the poll that destroyed the dialog, hence the check.
        if (g_talkChoiceDialog != nullptr) g_talkChoiceDialog->Draw();
    };
    hooks.toVersus = [](int32_t quickLoad, int32_t keepLoaded) { CSceneControl::RequestVersusLoad(quickLoad, keepLoaded); };
    hooks.toTitle = [](int32_t entryValue) {
        CSceneControl::ReturnToTitle(entryValue);
        GetSceneState().titleEntryMode = 1;
    };
    // A talk drawn over the battle covers its loaded stage with the cover board.
    hooks.stageInUse = [] {
        const CTalkManager* talk = GetTalkManager();
        return talk != nullptr && talk->stageDrawing != 0 && GetBattleStageIndex() >= 0;
    };
    hooks.stageShake = &SetTalkCameraOffset;
    hooks.confirmDialog.open = &OpenTalkConfirmDialog;
    hooks.confirmDialog.poll = &PollTalkConfirmDialog;
    hooks.confirmDialog.draw = [] {
        if (g_talkConfirmDialog != nullptr) g_talkConfirmDialog->Draw();
    };
    hooks.menuDrawers.guideWindow = &DrawTalkGuideWindow;
    hooks.menuDrawers.keyGuideBar = [](int32_t y, const char* text, uint32_t colour, int32_t layer) {
        DrawKeyGuideBar(1280, y, 1, text, colour, layer, 0);
    };
    hooks.menuDrawers.titleBar = &DrawTalkMenuTitleBar;
    hooks.menuDrawers.valueArrows = &DrawValueArrows;
    hooks.menuDrawers.cursor = &DrawTalkMenuCursor;
    hooks.menuDrawers.scrollBar = [](int32_t x, int32_t y, int32_t first, int32_t visible, int32_t total,
                                     int32_t height, uint32_t alpha, int32_t layer) {
        // The thumb's pulse runs on the frames the bar is drawn.
        static int32_t pulse = 0;
        // The counter is shared by all bars drawn through this hook, so two bars in one frame
        // would advance the pulse twice.
        DrawScrollBar(x, y, first, visible, total, height, alpha, pulse++, layer);
    };
    hooks.menuDrawers.nineCellFrame = &DrawNinePieceBox;
    hooks.optionsOpen = [](int32_t pageKind, int32_t layer) { OpenOptionPage(pageKind, layer); };
    hooks.optionsStep = &StepTalkOptionPage;
    hooks.optionsDraw = [] { OptionCS_Render(); };
    hooks.stageRelease = &ReleaseStage;
    hooks.loadedStage = &GetCurrentStageIndex;
    hooks.battleCharas.setPattern = [](int32_t slot, int32_t pattern) {
        if (PLAYER_DATA* fighter = TalkBattleChara(slot)) chara::ChangePattern(*fighter, pattern, 0);
    };
    hooks.battleCharas.setCommand = [](int32_t slot, int32_t command) {
        if (PLAYER_DATA* fighter = TalkBattleChara(slot)) chara::RequestCommandMove(*fighter, command);
    };
    hooks.battleCharas.setMove = [](int32_t slot, const char* move) {
        if (PLAYER_DATA* fighter = TalkBattleChara(slot)) chara::RequestMove(*fighter, move, 0);
    };
    hooks.battleCharas.pattern = [](int32_t slot) {
        // A pattern wait may name any fighter slot, the two sides' included.
        if (slot < 0 || slot >= kFighterSlots || !Battle().Player(slot).IsActive()) return -1;
        return int32_t(Battle().Player(slot).player.pattern);
    };
    hooks.stageSceneLoad = [](int32_t stage) { return int32_t(LoadStageFbxScene(stage)); };
    // The stage number passed in is ignored; the loader called here takes no argument.
    hooks.stageLoad = [](int32_t) {
        LoadBattleStageResources();
        EnsureStageRenderTargets();
    };
    hooks.messageSetting = &TalkMessageOptionWord;
    hooks.reapplyGameBgmVolume = &ReapplyBgmVolume;
    hooks.npcSlots.request = &RequestTalkNpc;
    hooks.npcSlots.load = [](int32_t slot) {
        // The held mark is needed because a released job keeps its old slot and character numbers,
        // and loading it again would bring back a character the talk has dropped.
        if (CTalkCharaLoadJob* job = TalkNpcJob(slot); job != nullptr && g_npcHeld[size_t(slot - kFirstNpcSlot)]) job->LoadOnThread();
    };
    hooks.npcSlots.finish = [](int32_t slot) {
        // Does nothing until LoadOnThread has set done to 1, so it may be called while the load is
        // still running. The result of Finish is dropped; a failed load shows only in the slot
        // staying inactive, which the other character hooks treat as empty.
        if (CTalkCharaLoadJob* job = TalkNpcJob(slot); job != nullptr && job->done == 1) job->Finish();
    };
    hooks.npcSlots.place = &PlaceTalkNpc;
    hooks.stageLighting = [](int32_t stage) {
        // Clearing has to come first, since the other way round it would wipe the lighting just
        // loaded.
        ClearStageLighting();
        LoadStageLighting(stage);
    };
    hooks.battleCharaView = [](int32_t flag) { Battle().charaViewFlag = flag; };
    SetTalkHostHooks(hooks);
}
