/*
 * Changes what a lesson is doing while the battle runs: restart, another item, sample or assist
 * play, and the swap between mission play and training. CarryOutLessonAction takes an action code
 * and calls the manager's commands. Actions that pick another item then apply its settings, and
 * ActOnItemSettings uses the answer to load the fighters again or to end the round. The same
 * lesson state feeds the pause menu's mode and mask. The course-completion message is taken once,
 * opened, then updated until it has a result, which frees its window.
 */
#include "code/scene/tutorial/tutomanager.h"

#include <algorithm>
#include <memory>

#include "code/btlfunc/world/btlglobals.h"
#include "code/scene/tutorial/tutocomlink.h"
#include "code/scene/tutorial/tutodefine.h"
#include "code/scene_sub/bgselect.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

namespace {

constexpr int32_t kSceneTutorialMenu = 40;

}  // namespace

// ---- commands ----

void CTutorialManager::Restart(bool keepAll)
{
    // The item is selected again under its own index, and battle end command 255 ends the running
    // round. samplePlay is cleared first and comes back on only while assist is set, so callers
    // wanting other flags set them after this call.
    itemStarted = 1;
    samplePlay = endOfSampleRequest = 0;
    ResetSteps(true, keepAll);
    SelectItem(0, itemIndex);
    if (assist) samplePlay = 1;
    Battle().g.BattleEndCommand = 255;
    restartCounter = 0;
}

void CTutorialManager::NextItem()
{
    // These flags are cleared before the lookup, so they are gone even when no next item exists
    // and the current one stays selected.
    itemStarted = samplePlay = endOfSampleRequest = speedLevel = assist = assistEnd = 0;
    const int32_t next = GetTutorialMenu().NextItemIndex(itemIndex);
    if (next < 0) return;
    // The menu cursor moves along with the item, so the lesson menu points at the lesson being
    // played.
    GetTutorialMenu().PlaceCursorOnItem(next);
    SelectItem(0, next);
    ResetSteps(true, true);
}

void CTutorialManager::SelectCursorItem()
{
    const int32_t row = GetTutorialMenu().CursorRowCode();
    itemStarted = samplePlay = endOfSampleRequest = speedLevel = assist = assistEnd = 0;
    // Only row codes 0 to 9999 are taken as item indices; with any other code item 0 is selected.
    SelectItem(0, row >= 0 && row < 10000 ? row : 0);
    ResetSteps(true, true);
}

void CTutorialManager::OpenMenu(const TutorialSelectRequest& request) { GetTutorialMenu().Open(request); }

void CTutorialManager::CloseMenu()
{
    CTutorialMenu& menu = GetTutorialMenu();
    // Leaving the menu with a result other than 1 puts back the filter it was opened with, and the
    // rows are rebuilt to match. The manager then copies whichever filter is left.
    if (menu.result != 1) {
        menu.filterIndex = menu.openingFilter;
        menu.RebuildRows();
    }
    filter = menu.filterIndex;
    menu.ReleaseResources();
}

void CTutorialManager::StartSamplePlay()
{
    // Restart clears samplePlay, so it is switched on afterwards; assist is cleared here because
    // Restart leaves it as it was.
    Restart(false);
    samplePlay = 1;
    endOfSampleRequest = assist = 0;
}

void CTutorialManager::LoadItemRecording(int32_t kind)
{
    // Kind 0 copies the dummy's recordings, any other kind those of the sample. Without a set the
    // slots keep what they hold.
    const TUTORIAL_RECORDING_SET* set = (kind == 0 ? dummyCursor : sampleCursor).Set();
    if (set == nullptr) return;
    RecordingSlots& slots = TutorialRecordingSlots();
    slots.LoadFromSet(*set);
    // LoadFromSet also takes over the set's current number, so the slot emptied is that of the
    // set's current recording; the other seven keep their copies.
    slots.ClearSlot(slots.current);
}

void CTutorialManager::StartAssistPlay()
{
    // The position reached in the sample is noted before Restart starts the item over.
    assistEnd = sampleCursor.position;
    Restart(true);
    endOfSampleRequest = 0;
    assist = samplePlay = 1;
}

void CTutorialManager::StopSamplePlay()
{
    // With assist still set, Restart turns samplePlay on again, so both flags are cleared after
    // it.
    Restart(false);
    endOfSampleRequest = assist = samplePlay = 0;
}

// ---- the lesson pause menu ----

namespace {

// The course-completion message: a timed window only the given side may answer.
std::unique_ptr<CSceneMessageDlg> g_completionWindow;

}  // namespace

bool TakeLessonCourseCleared()
{
    CTutorialManager& m = GetTutorialManager();
    if (m.course == nullptr || m.result != 1 || m.completeShown) return false;
    // Asking with true only reads the latch. Both marks are set below, so the same completion is
    // not taken twice.
    if (!m.IsCourseCompleted(true)) return false;
    m.completeLatch = 1;
    m.completeShown = 1;
    return true;
}

bool OpenLessonCompletionMessage(int32_t side)
{
    const CTutorialManager& m = GetTutorialManager();
    if (m.course == nullptr || m.course->definition == nullptr) return false;
    const auto& filters = m.course->definition->filters;
    // A negative index becomes a huge size_t and fails the range check below, so no message opens.
    const size_t filter = size_t(GetTutorialMenu().filterIndex);
    if (filter >= filters.size() || filters[filter]->compmessage.empty()) return false;
    g_completionWindow = std::make_unique<CSceneMessageDlg>();
    CSceneMessageDlg& dlg = *g_completionWindow;
    dlg.Setup(5, 2);
    dlg.SetMessageText(filters[filter]->compmessage.c_str(), 0);
    dlg.SetInputOption(0, side < 0 ? -1 : side);
    dlg.timeout.enabled = 1;
    dlg.timeout.framesLeft = 60;
    dlg.Open();
    return true;
}

bool IsLessonCompletionMessageShowing() { return g_completionWindow != nullptr; }

void UpdateLessonCompletionMessage()
{
    if (!g_completionWindow) return;
    g_completionWindow->Update();
    // Any result frees the window, which also makes IsLessonCompletionMessageShowing false.
    if (g_completionWindow->result != 0) g_completionWindow.reset();
}

void DrawLessonCompletionMessage()
{
    if (g_completionWindow) g_completionWindow->Draw();
}

int32_t LessonPauseMenuMode()
{
    switch (GetTutorialManager().courseKind) {
    case kCourseTutorial: return 5;
    case kCourseMission: return 6;
    default: return 4;
    }
}

int32_t LessonPauseMenuMask()
{
    // Bits gather what does not hold for the current item. For example, the last item with no hint
    // and no sample running gives 0x1 | 0x4 | 0x8 = 0xD, if nothing else applies.
    const CTutorialManager& m = GetTutorialManager();
    int32_t mask = 0;
    if (GetTutorialMenu().NextItemIndex(m.itemIndex) < 0) mask |= 0x1;
    if (m.HasSampleRecording() == 0) mask |= 0x2;
    const size_t item = size_t(m.itemIndex);
    if (m.course == nullptr || item >= m.course->hints.size() || m.course->hints[item].empty()) mask |= 0x4;
    if (!m.IsSamplePlay()) mask |= 0x8;
    if (m.GetAssistMode() == 0) mask |= 0x10;
    if (m.GetStepCount() == 0) mask |= 0x20;
    if (m.GetEnemyType() != 255) mask |= 0x2000000;
    if (m.completeShown) mask |= 0x800000;
    return mask;
}

namespace {

// A lesson that changes inside the battle: the fighters are loaded again when they changed,
// else the round starts over.
void ActOnItemSettings(int32_t applied)
{
    // Loading the fighters again replaces the round restart, so this path returns before the end
    // command. Values other than 1, 254 and 255 just end the round.
    if (applied == 1) {
        CSceneControl::RequestVersusLoad(0, 0);
        SetSceneEntryParam(1);
        return;
    }
    // The enemy changes its computer script: the new item's own, or back to the course's.
    const int32_t enemySide = GetTutorialManager().PlayerSide() ^ 1;
    if (applied == 255) LoadLessonComData(enemySide, true);
    if (applied == 254) LoadLessonComData(enemySide, false);
    Battle().g.BattleEndCommand = 255;
}

}  // namespace

namespace {
// The lesson menu's row when mission play was left for training (-1: none yet).
int32_t g_missionRowCursor = -1;
}  // namespace

void SwitchTrainingToMission()
{
    GetBtlStatus().battleMode = 5;
    CTutorialMenu& menu = GetTutorialMenu();
    const int32_t rows = int32_t(menu.Rows().size());
    // The list may have become shorter since the row was remembered, so the row is held to the
    // last one.
    if (g_missionRowCursor >= 0 && rows > 0) menu.rowCursor.cursor = std::min(g_missionRowCursor, rows - 1);
    // A header row is no mission: on to the first mission under it.
    while (menu.CursorRowCode() >= kTutorialHeaderRow && menu.rowCursor.cursor + 1 < rows) ++menu.rowCursor.cursor;
    CTutorialManager& m = GetTutorialManager();
    // Reads the row under the cursor, so the cursor has to be settled before this.
    m.SelectCursorItem();
    m.bgmNumber = GetCurrentBgmNumber();
    CSceneControl::RequestVersusLoad(0, 0);
    SetSceneEntryParam(1);
}

void SwitchMissionToTraining()
{
    CTutorialManager& m = GetTutorialManager();
    // The row and the music number are both read before ReleaseTutorialResources.
    g_missionRowCursor = GetTutorialMenu().rowCursor.cursor;
    GetBtlStatus().battleMode = 3;
    const int32_t bgm = m.bgmEntry != 0 ? m.bgmEntry : m.bgmNumber;
    ReleaseTutorialResources();
    // Training plays on with the mission's music.
    CurrentBgmSelection() = bgm;
    CSceneControl::RequestVersusLoad(0, 0);
    SetSceneEntryParam(1);
}

void CarryOutLessonAction(int32_t action)
{
    CTutorialManager& m = GetTutorialManager();
    switch (action) {
    case 6:  // retry
        // An item that already has a result gets its steps reset and a new checkpoint before the
        // restart; one still being played goes straight to Restart.
        if (m.result != 0) {
            m.ResetSteps(true, true);
            m.SaveCheckpoint();
        }
        m.Restart(false);
        break;
    case 7:  // next lesson
        // NextItem would clear the play flags even with nowhere to go, so the last item is caught
        // here.
        if (GetTutorialMenu().NextItemIndex(m.itemIndex) < 0) break;
        m.NextItem();
        ActOnItemSettings(ApplyTutorialItemSettings(0));
        break;
    case 8:  // the lesson chosen in the pause menu's lesson select
        m.SelectCursorItem();
        ActOnItemSettings(ApplyTutorialItemSettings(0));
        break;
    case 13:  // back to the lessons after the course was completed
        ChangeScene(kSceneTutorialMenu);
        SetSceneEntryParam(1);
        break;
    case 12: SwitchMissionToTraining(); break;
    case 9: m.StartSamplePlay(); break;
    case 10: m.StartAssistPlay(); break;
    case 11: m.StopSamplePlay(); break;
    case 21: m.LoadItemRecording(0); break;
    case 22: m.LoadItemRecording(1); break;
    default: break;
    }
}
