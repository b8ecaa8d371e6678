/*
 * Runs a text menu as one shared list object driven by DevModeListProc once per frame. Each frame
 * updates the list, draws it and then checks whether it is done or interrupted. Phase 0 reads two
 * pads and moves the cursor; a line that needs players switches to phase 1, where the shared
 * CPadSelect decides the side or sends control back to the list. Finishing copies the chosen key
 * out before the entries are freed, and only then is the key acted on. DevModeListBuild has to run
 * before the list has any lines, which the scene's entry parameter triggers.
 */
#include "code/scene/mainmenu/devmodelist.h"

#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/padselect.h"
#include "code/sceneproc/modes/gamemode.h"
#include "code/padinput/padstate.h"
#include "code/sceneproc/interrupt/sceneinterrupt.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sceneproc/framework/screentables.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"

namespace {

constexpr uint32_t kLightGrey = 0xFFEBEBEB;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kGreen = 0xFF008C40;
constexpr int32_t kDevModeListTextLayer = 10;
constexpr int32_t kPadSelectLayer = 100;

// The order here is the order on screen. The keys are compared as exact text by
// DevModeListPlayersForKey and DevModeListReturnTitleIndex, so a renamed key must change there
// too.
const CSceneMainMenu::Entry kEntries[] = {
    {"TRAINING", "Training"},           {"TRAINING + AC", "TrainingAC"},    {"CS STORY MODE", "CsStory"},
    {"Tutorial", "Tutorial"},           {"SKILL TRAINING", "SkillTraining"}, {"ARCADE Normal", "NormalBattle"},
    {"TIME ATTACK", "TimeAttack"},      {"SCORE ATTACK", "ScoreAttack"},    {"SURVIVAL", "Survival"},
    {"VERSUS PLAYER", "VersusPcBattle"}, {"VERSUS CPU", "VersusCpuBattle"}, {"VS CvC AUTO", "VersusCvC_Auto"},
    {"REPLAY VIEW", "ReplayViewer"},    {"OPTION", "Option"},               {"TEST", "ProcTest"},
    {"RANKING VIEW", "RankingView"},    {"RETURN TITLE", "ReturnTitle"},    {"NETWORK", "NetWork"},
};

// Confirm, or any of the 32 buttons newly pressed.
bool Decides(const CPadState& pad)
{
    if (pad.IsConfirm(1)) return true;
    for (int button = 0; button < 32; ++button)
        if ((pad.Button(button) & 2) != 0) return true;
    return false;
}

// Pad 0 is read before pad 1, and the first pad to cancel or decide ends the scan, so pad 0 wins
// when both press in one frame. Both pads move the same cursor.
void UpdateList(CSceneMainMenu& list)
{
    const int32_t count = int32_t(list.entries.size());
    for (int32_t pad = 0; pad < 2; ++pad) {
        CPadState state;
        state.ReadPad(pad, 0);
        const uint32_t direction = (state.Direction() >> 8) & 0xFF;
        // The cursor wraps at both ends: with 18 entries, up from 0 gives 17 and down from 17
        // gives 0. The count test keeps an empty list from producing -1.
        if (count > 0 && direction == 8) list.cursor = list.cursor > 0 ? list.cursor - 1 : count - 1;
        else if (count > 0 && direction == 2) list.cursor = list.cursor + 1 < count ? list.cursor + 1 : 0;
        if (state.IsCancelPressed()) {
            // Cancel acts as if the title line had been chosen, without moving the cursor or
            // asking for pads.
            list.chosen = DevModeListReturnTitleIndex();
            list.side = pad;
            list.done = 1;
            return;
        }
        if (Decides(state)) {
            // Must be set before the next test, because DevModeListPlayers looks up the chosen
            // entry and not the cursor.
            list.chosen = list.cursor;
            if (DevModeListPlayers() != 0) {
                list.phase = 1;
                // DevModeListUpdate counts up before it dispatches, so the next frame enters the
                // pad selection with phaseCount 1, the value that starts it.
                list.phaseCount = 0;
            } else {
                list.side = pad;
                list.done = 1;
            }
            return;
        }
    }
}

// A result of 0 means the selection is still running, 1 that it was decided and 2 that it was
// cancelled. Cancelling only returns to phase 0, so the cursor stays on its line.
void UpdatePadSelection(CSceneMainMenu& list)
{
    CPadSelect& select = CPadSelect::Instance();
    if (list.phaseCount == 1) {
        select.Reset(DevModeListPlayers() == 2 ? 2 : 1);
        select.Start();
    }
    select.Update();
    if (select.result == 1) {
        list.side = select.lastDecidedSide;
        select.ApplyAssignment();
        AssignPlayersFromPadSelection();
        list.done = 1;
    } else if (select.result == 2) {
        list.phase = 0;
    }
    // Closing comes last, after the deciding side and the assignment have been taken from the
    // selection.
    if (select.result != 0) select.Close();
}

}  // namespace

CSceneMainMenu::CSceneMainMenu()
{
    result.reserve(256);
}

CSceneMainMenu::~CSceneMainMenu()
{
    script.Unload();
}

CSceneMainMenu& GetDevModeList()
{
    static CSceneMainMenu list;
    return list;
}

void DevModeListBuild()
{
    CSceneMainMenu& list = GetDevModeList();
    list.phase = list.phaseCount = list.frameCount = 0;
    list.done = list.side = list.cursor = 0;
    list.chosen = 0;
    // Refilled on each entry because DevModeListFinish empties the list.
    list.entries.assign(std::begin(kEntries), std::end(kEntries));
    CPadSelect::Instance().Reset(0);
    CPadSelect::Instance().layer = kPadSelectLayer;
}

int32_t DevModeListUpdate()
{
    CSceneMainMenu& list = GetDevModeList();
    ++list.phaseCount;
    ++list.frameCount;
    // A finished list takes no more input, so its choice can't change before it is collected.
    if (list.done != 0) return 1;
    if (list.phase == 0) UpdateList(list);
    else UpdatePadSelection(list);
    return 1;
}

void DrawDevModeListBackground()
{
    DrawColorRectSolid(nullptr, 0, 0, 1280, 720, kGreen, 0, true);
}

void DrawDevModeListLine(int32_t y)
{
    DrawColorRectSolid(nullptr, 0, y, 640, 2, kLightGrey, kDevModeListTextLayer, true);
}

int32_t DevModeListDraw()
{
    CSceneMainMenu& list = GetDevModeList();
    for (size_t i = 0; i < list.entries.size(); ++i) {
        // Lines are 24 pixels apart, so entry 17 is at y 508. The selected line's 2-pixel rule at
        // y + 22 ends just where the next line starts.
        const int32_t y = 100 + 24 * int32_t(i);
        const char* label = list.entries[i].label.c_str();
        if (int32_t(i) == list.cursor) {
            DrawDevModeListLine(y + 22);
            // The selected label is drawn twice, 2 pixels apart, grey and then black, and starts
            // 32 pixels left of the others.
            DrawFontText(64, y, label, nullptr, kLightGrey, kDevModeListTextLayer, 0, 100, 100, -1);
            DrawFontText(66, y, label, nullptr, kBlack, kDevModeListTextLayer, 0, 100, 100, -1);
        } else {
            DrawFontText(96, y, label, nullptr, kLightGrey, kDevModeListTextLayer, 0, 100, 100, -1);
        }
    }
    CPadSelect::Instance().Draw();
    // The background is submitted last but has layer 0, under the text on 10 and the pad selection
    // on 100; it fills the screen, so the layer numbers must keep it behind.
    DrawDevModeListBackground();
    return 1;
}

int32_t DevModeListFinish()
{
    CSceneMainMenu& list = GetDevModeList();
    // Cleared first, so a choice outside the list leaves an empty key and not the one from the
    // last visit. The key must be copied before the entries go.
    list.result.clear();
    if (list.chosen >= 0 && size_t(list.chosen) < list.entries.size()) list.result = list.entries[size_t(list.chosen)].key;
    list.entries.clear();
    ReleaseTexture(list.texture);
    // Nulled so that a later finish doesn't pass the released texture again.
    list.texture = nullptr;
    CPadSelect::Instance().Close();
    return 1;
}

// The match is exact and case-sensitive. A key in neither group, such as "CsStory", needs 0
// players and is decided at once.
int32_t DevModeListPlayersForKey(const std::string& key)
{
    static const char* const kOnePlayer[] = {"Training",    "TrainingAC", "CpuBattle",       "NormalBattle",
                                             "TimeAttack",  "ScoreAttack", "Survival",       "VersusCpuBattle",
                                             "VersusCvC_Auto", "Tutorial", "SkillTraining"};
    for (const char* name : kOnePlayer)
        if (key == name) return 1;
    return key == "VersusPcBattle" ? 2 : 0;
}

int32_t DevModeListPlayers()
{
    const CSceneMainMenu& list = GetDevModeList();
    if (list.chosen < 0 || size_t(list.chosen) >= list.entries.size()) return 0;
    return DevModeListPlayersForKey(list.entries[size_t(list.chosen)].key);
}

int32_t DevModeListReturnTitleIndex()
{
    const CSceneMainMenu& list = GetDevModeList();
    for (size_t i = 0; i < list.entries.size(); ++i)
        if (list.entries[i].key == "ReturnTitle") return int32_t(i);
    return 0;
}

int32_t DevModeListProc()
{
    SceneState& scene = GetSceneState();
    if (scene.entryParameter != 0) {
        DevModeListBuild();
        // Cleared so that the list is built once per entry; otherwise each frame would put the
        // cursor back to 0.
        scene.entryParameter = 0;
        GetCpuVsCpuMode().active = 0;
    }
    DevModeListUpdate();
    DevModeListDraw();
    ScreenInterruptibleFlag() = 1;
    bool interrupted = false;
    if (CheckSceneInterrupt()) {
        LeaveSceneForInterrupt();
        interrupted = true;
    }
    CSceneMainMenu& list = GetDevModeList();
    // An interrupt also finishes the list and frees its texture, but its key is not acted on,
    // since the interrupt has already chosen where to go.
    if (list.done == 0 && !interrupted) return 1;
    DevModeListFinish();
    list.done = 0;
    if (!interrupted) DevModeListChoice(list.result, list.side);
    return 1;
}
