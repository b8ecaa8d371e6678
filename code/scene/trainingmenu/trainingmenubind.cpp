/*
 * Moves values between the training menu's rows and the shared settings record, then carries out
 * what a closed menu's result code asks of the battle. LoadValues fills the rows, the user changes
 * selections, and StoreValues writes them back, both going through the kBound table plus special
 * cases. StoreRestartPosition has to run before StoreValues, and `result` must be set by then
 * because it decides which words are written. ActOnTrainingMenuResult reads the settings, not the
 * rows, so it acts on what was stored before it.
 */
#include "code/scene/trainingmenu/trainingmenubind.h"

#include <cstring>

#include "code/btlfunc/info/matchwaitpanel.h"
#include "code/btlfunc/world/btlframe.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/btlfunc/training/btltrainingdummy.h"
#include "code/btlfunc/training/btltrainingmode.h"
#include "code/padinput/padstate.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/replay/dummyrecorder.h"
#include "code/savedata/systemsavedata.h"
#include "code/savedata/trainingsetting.h"

namespace {

using TrainingBindW = TRAINING_SETTING::Word;

// Rows bound one to one to a settings word, in the order StoreValues writes them.
struct TrainingBindBound {
    int32_t id;
    size_t word;
    // True when a new value must mark the system data as changed; false stores the value without
    // marking it.
    bool compared;
};
const TrainingBindBound kBound[] = {
    {11, TrainingBindW::kLifeRecovery, true}, {12, TrainingBindW::kLifeSide0, true}, {13, TrainingBindW::kLifeSide1, true},
    {14, TrainingBindW::kSpecialGaugeMode, true}, {15, TrainingBindW::kBreakGaugeMode, true}, {18, TrainingBindW::kCounterHit, true},
    {19, TrainingBindW::kWord19, true}, {17, TrainingBindW::kDisplay17, true}, {20, TrainingBindW::kDummyControl, true},
    {21, TrainingBindW::kDummyGuard, true}, {22, TrainingBindW::kDummyGuardType, true}, {23, TrainingBindW::kThrowRecovery, true},
    {24, TrainingBindW::kRecoveryPreset, true}, {25, TrainingBindW::kAirRecovery, true}, {26, TrainingBindW::kDownRecovery, true},
    {27, TrainingBindW::kQuickRecovery, true}, {35, TrainingBindW::kComLevel, true}, {28, TrainingBindW::kGuardShield, true},
    {29, TrainingBindW::kGuardShieldOnHit, true}, {58, TrainingBindW::kDummyStatusDisplay, true}, {59, TrainingBindW::kDummyReplayType, true},
    {60, TrainingBindW::kWord60, true}, {83, TrainingBindW::kDummyRecordType, false}, {67, TrainingBindW::kDamageDisplay, true},
    {68, TrainingBindW::kInputDisplay, true}, {69, TrainingBindW::kFrameDisplay, true}, {70, TrainingBindW::kInputDelay, true},
    {71, TrainingBindW::kBattleSpeed, true}, {116, TrainingBindW::kVersusMessageDisplay, false}, {117, TrainingBindW::kQuickRestartSet, false},
    {118, TrainingBindW::kWord118, false}, {62, TrainingBindW::kThirdGaugeStart, true}, {63, TrainingBindW::kBreakGaugeStart0, true},
    {64, TrainingBindW::kBreakGaugeStart1, true}, {65, TrainingBindW::kSpecialGaugeStart0, true}, {66, TrainingBindW::kSpecialGaugeStart1, true},
};

// ToggleTrainingPause writes 1 or 2 here; callers read and reset it through the reference
// TrainingMenuRequest returns.
int32_t g_request = 0;
int32_t g_requestFlags = 0;

TRAINING_SETTING& TrainingBindSet() { return GetTrainingSetting(); }

void Store(size_t word, int32_t value, bool compared)
{
    int32_t& w = TrainingBindSet().words[word];
    // The old value must be tested before the write below, or no difference would ever show.
    if (compared && w != value) SetSystemDataChanged(1);
    w = value;
}

} // namespace

// Kind 3 rows keep the number itself as their selection; other kinds keep a child's index. With
// children 0, 3, 5 the value 5 gives selection 2. On failure the selection is left untouched, so
// the caller decides on a fallback.
bool SelectRowValue(CSceneDlgItem& row, int32_t value)
{
    if (row.valueKind == 3) {
        if (value < 0 || value > row.maximum) return false;
        row.selection = value;
        return true;
    }
    for (size_t i = 0; i < row.children.size(); ++i) {
        if (row.children[i]->id == value) {
            row.selection = int32_t(i);
            return true;
        }
    }
    return false;
}

// A missing row reads as 0, so StoreValues writes 0 to the word of a bound row the menu lacks.
int32_t CTrainingMenuCS::GetRowValue(int32_t id)
{
    const CSceneDlgItem* row = rows.FindRow(id);
    return row ? row->GetValue() : 0;
}

int32_t CTrainingMenuCS::GetStoredChoiceIndex(int32_t id, const TRAINING_MENU_BATTLE& battle)
{
    const CSceneDlgItem* row = rows.FindRow(id);
    if (row == nullptr) return -1;
    // Recovery moves come from the copy LoadValues took, so the mark stays put while the user
    // changes the row. With choices 0 and 307002 and a stored 307002 the index is 1, even after
    // the row moves to 0.
    const int32_t stored = id >= 30 && id <= 34 ? storedMoves[size_t(id - 30)] : TrainingRowDefault(id, battle);
    for (size_t i = 0; i < row->children.size(); ++i)
        if (row->children[i]->id == stored) return int32_t(i);
    return -1;
}

// The room flag is tested first, so a room that is also online gives 2.
int32_t TrainingCursorModeKey(bool onlineFlag, bool roomFlag) { return roomFlag ? 2 : onlineFlag ? 1 : 0; }

void CTrainingMenuCS::LoadValues(TRAINING_MENU_BATTLE& b)
{
    TrainingSettingStore& store = GetTrainingSettingStore();
    const int32_t key = TrainingCursorModeKey(b.onlineFlag, b.roomFlag);
    // A memory kept under another mode is dropped, so the menu opens at page 0, row 0. Slot 0
    // holds the key, slots 1 to 3 the page, cursor and scroll.
    if (store.cursorMemory[0] != key) store.cursorMemory = {key, 0, 0, 0};
    page = store.cursorMemory[1];
    cursor = store.cursorMemory[2];
    scroll = store.cursorMemory[3];
    scroll2 = 0;
    // A missing row, or a value without a matching choice, is passed over and the row keeps the
    // selection it had.
    auto select = [&](int32_t id, int32_t value) {
        if (CSceneDlgItem* row = rows.FindRow(id)) SelectRowValue(*row, value);
    };
    // Row 1 stays out of kBound because StoreValues may replace its value with restartChoice.
    select(1, TrainingBindSet()[TrainingBindW::kRestartPosition]);
    for (const TrainingBindBound& r : kBound) select(r.id, TrainingBindSet().words[r.word]);
    select(57, TrainingBindSet()[TrainingBindW::kRecordingSlot]);
    if (b.onlineFlag) select(84, TrainingBindSet()[TrainingBindW::kSixthRequest]);
    // In arcade training the local player's character goes in row 91. With characters {1, 2} and
    // local side 1, row 91 gets 2 and row 92 gets 1.
    const int swap = b.arcadeTraining ? b.localSide & 1 : 0;
    select(91, b.characters[size_t(swap)]);
    select(92, b.characters[size_t(1 - swap)]);
    select(93, b.stageRow);
    select(95, b.musicNumber);
    for (int32_t i = 0; i < 5; ++i) {
        // The copy is taken even when the row is missing.
        storedMoves[size_t(i)] = TrainingBindSet().words[TrainingBindW::kRecoveryMoves + size_t(i)];
        select(30 + i, storedMoves[size_t(i)]);
    }
    for (int32_t i = 0; i < 20; ++i) {
        storedGauges[size_t(i)] = TrainingBindSet().words[TrainingBindW::kCharaGaugeValues + size_t(i)];
        select(36 + i, storedGauges[size_t(i)]);
    }
}

void CTrainingMenuCS::StoreValues(TRAINING_MENU_BATTLE& b)
{
    TrainingSettingStore& store = GetTrainingSettingStore();
    // Slot 0 is not written, so the position is kept under the mode key LoadValues set.
    store.cursorMemory[1] = page;
    store.cursorMemory[2] = cursor;
    store.cursorMemory[3] = scroll;
    TRAINING_SETTING& s = TrainingBindSet();
    int32_t restart = GetRowValue(1);
    // A negative choice or 8 means no restart position was picked, and row 1's own value stands.
    if (restartChoice >= 0 && restartChoice != 8) restart = restartChoice;
    Store(TrainingBindW::kRestartPosition, restart, true);
    // Copied before the loop below overwrites both life words, so the change can still be seen
    // afterwards.
    const int32_t lifeBefore[2] = {s[TrainingBindW::kLifeSide0], s[TrainingBindW::kLifeSide1]};
    for (const TrainingBindBound& r : kBound) Store(r.word, GetRowValue(r.id), r.compared);
    if (GetRowValue(57) != s[TrainingBindW::kRecordingSlot]) SetSystemDataChanged(1);  // compared, never stored
    // The versus message choice is what the arcade-training clock shows after its time; the local
    // side's credit line keeps it too.
    MatchWaitMessageKind() = GetRowValue(116);
    GetAppCredit().Side(b.localSide & 1).textWord = GetRowValue(116);
    s[TrainingBindW::kRecordKeySuspension] = 0;  // storing the record type clears it
    // The recovery word is read after the loop, so it is the new setting that counts. A refresh is
    // asked for when it is 0 or when either life value changed, such as 3 to 5.
    if (s[TrainingBindW::kLifeRecovery] == 0 || lifeBefore[0] != s[TrainingBindW::kLifeSide0] || lifeBefore[1] != s[TrainingBindW::kLifeSide1])
        s[TrainingBindW::kLifeRefresh] = 1;
    // Undoes the swap LoadValues made, so the two choice words are in side order again.
    const bool swap = b.arcadeTraining && (b.localSide & 1) == 1;
    s[TrainingBindW::kCharaChoice0] = GetRowValue(swap ? 92 : 91);
    s[TrainingBindW::kCharaChoice1] = GetRowValue(swap ? 91 : 92);
    s[TrainingBindW::kStageChoice] = GetRowValue(93);
    // Result 3 takes the music already in the settings and ignores row 95; result 6 makes row 95
    // the new choice.
    if (result == 3) b.musicNumber = s[TrainingBindW::kMusicChoice];
    if (result == 6) {
        s[TrainingBindW::kMusicChoice] = GetRowValue(95);
        b.musicNumber = s[TrainingBindW::kMusicChoice];
    }
    for (int32_t i = 0; i < 5; ++i) {
        Store(TrainingBindW::kRecoveryMoves + size_t(i), GetRowValue(30 + i), true);
        auto& name = store.recoveryMoveNames[size_t(i)];
        const CSceneDlgItem* row = rows.FindRow(30 + i);
        // The old name survives when the row is missing, its selection is out of range or the
        // choice has no text.
        if (row && row->selection >= 0 && size_t(row->selection) < row->children.size()) {
            const char* text = row->children[size_t(row->selection)]->text.get();
            if (text && *text) {
                // Clearing first and copying at most size - 1 characters keeps the name
                // terminated, however long the text is.
                name.fill('\0');
                std::strncpy(name.data(), text, name.size() - 1);
            }
        }
    }
    // With other results, edits to the twenty gauge rows are not written to the settings.
    if (result == 6 || result == 8) {
        for (int32_t i = 0; i < 20; ++i) Store(TrainingBindW::kCharaGaugeValues + size_t(i), GetRowValue(36 + i), true);
    }
    // The dummy keeps a pad only while a second pad plays it (or in arcade training).
    if (!b.arcadeTraining && TrainingBindSet()[TrainingBindW::kDummyControl] != 4)
        AssignPlayerPad(1 - (b.localSide & 1), -1, GetPadConnectionCheck().assignmentMode);
}

int CTrainingMenuCS::StoreRestartPosition(TRAINING_MENU_BATTLE& b)
{
    int32_t choice = restartChoice;
    if (choice < 0 || choice == 8) return 1;
    const int32_t stored = TrainingBindSet()[TrainingBindW::kRestartPosition];
    // Choice 6 becomes 7 when the stored position is 5 or 7: stored 5 with choice 6 stores 7.
    // Running StoreValues first would overwrite the stored value this test depends on.
    if (choice == 6 && (stored == 5 || stored == 7)) choice = 7;
    restartChoice = choice;  // the settings written after this keep the same position
    TrainingBindSet()[TrainingBindW::kRestartPosition] = choice;
    b.restartKind = choice;
    return 1;
}

int CTrainingMenuCS::EraseDummySlot(int32_t slot)
{
    DummyRecorderEraseSlot(slot);
    return 1;
}

int32_t& TrainingMenuRequest() { return g_request; }
int32_t& TrainingMenuRequestFlags() { return g_requestFlags; }

void ToggleTrainingPause()
{
    BATTLE_PROCESS_STATE& g = Battle().g;
    // Either kind of halt counts as stopped, so a toggle during a network stop asks to resume.
    if (g.PauseFlag || g.NetworkStop) {
        g.PauseRequest = 0;
        g_request = 2;
    } else {
        g.PauseRequest = 1;
        // Brings the halt flags in line with the new request at once, so PauseFlag is already set
        // on return and a second toggle resumes.
        RefreshBattleHaltFlags();
        g_request = 1;
    }
}

TRAINING_MENU_OUTCOME ActOnTrainingMenuResult(int32_t code, int32_t value)
{
    CBattleWorld& w = Battle();
    TRAINING_SETTING& s = TrainingBindSet();
    const int local = w.status.localSide & 1;
    // Taken before the mode and play kind are overwritten at the end, since code 6 depends on the
    // old ones.
    const bool arcadeTraining = w.status.battleMode == 0 && w.status.playKind == 1;
    TRAINING_MENU_OUTCOME out;
    auto startRecording = [&] {
        StartDummyRecording(s[TrainingBindW::kRecordingSlot], local);
        if (s[TrainingBindW::kDummyRecordType] == 1) s[TrainingBindW::kRecordKeySuspension] = 0;
    };
    switch (code) {
    case 1:
        DummyReset(local, true);
        ToggleTrainingPause();
        break;
    case 2:
        out.scene = kSceneTitle;
        out.roundStartRequest = 1;
        break;
    case 3:
        out.battleMode = 3;
        out.scene = 24;
        out.roundStartRequest = 1;
        break;
    case 4:
        // Code 4 applies the chosen restart position and then shares the restart below; code 8
        // restarts with the position applied earlier.
        s[TrainingBindW::kAppliedRestart] = s[TrainingBindW::kRestartPosition];
        if (s[TrainingBindW::kDummyRecordType] == 1) s[TrainingBindW::kRecordKeySuspension] = 0;
        [[fallthrough]];
    case 8:
        DummyReset(local, false);
        ToggleTrainingPause();
        out.trainingRestart = true;
        out.roundStartRequest = 1;
        break;
    case 5:
        StartDummyRecording(s[TrainingBindW::kRecordingSlot], local);
        // Passing false leaves the recording just started running.
        DummyReset(local, false);
        ToggleTrainingPause();
        break;
    case 6:
        out.battleMode = arcadeTraining ? 0 : 3;
        // Here -1 keeps the current play kind.
        out.playKind = arcadeTraining ? 1 : -1;
        out.applyCharaSettings = true;
        out.scene = kSceneVersusLoad;
        out.roundStartRequest = 1;
        break;
    case 7:
        DummyReset(local, true);
        ToggleTrainingPause();
        out.toMission = true;
        break;
    case 9:
        // Unlike codes 4 and 8, this restart does not toggle the pause.
        if (value != 0) startRecording();
        DummyReset(local, false);
        out.trainingRestart = true;
        out.roundStartRequest = 1;
        break;
    case 10: RequestTrainingStateSave(); break;
    case 11:
        // Without a saved state the outcome keeps its defaults, so nothing is loaded or restarted.
        if (HasTrainingSavedState()) {
            RequestTrainingStateLoad();
            DummyReset(local, false);
            out.trainingRestart = true;
            out.roundStartRequest = 1;
        }
        break;
    default: break;
    }
    // Mode 0 is a real value, so -1 marks "keep". The mode and kind are set before the scene
    // change is requested; the remaining outcome fields are left to the caller.
    if (out.battleMode >= 0) w.status.battleMode = out.battleMode;
    if (out.playKind >= 0) w.status.playKind = out.playKind;
    if (out.scene >= 0) ChangeScene(out.scene);
    return out;
}

int32_t TrainingRowDefault(int32_t id, const TRAINING_MENU_BATTLE& b)
{
    switch (id) {
    case 14: return 1;
    case 15: return 3;
    // A negative preset leaves rows 25 to 27 open for editing in IsRowDisabled.
    case 24: return -1;
    case 25: case 26: case 27: return 1;
    case 35: return 2;
    case 58: case 67: case 68: case 69: return 1;
    case 117: return 1;
    case 91: return b.characters[0];
    case 92: return b.characters[1];
    case 93: return b.stageRow;
    case 95: return b.musicNumber;
    default: return 0;
    }
}

// Most rules read the rows as they stand now, so a row dims as soon as the user edits one it
// depends on. Rows 30 to 34 and 72 to 81 also look at switch words in the settings.
bool CTrainingMenuCS::IsRowDisabled(int32_t id)
{
    const int32_t gauge1 = GetRowValue(37);
    const bool repType1 = GetRowValue(59) == 1;
    const int32_t status = GetRowValue(20), defense = GetRowValue(21), kxt = GetRowValue(15);
    const bool defenseOff = repType1 || status == 3 || status == 4;
    switch (id) {
    case 1: return GetRowValue(1) == 10 && gauge1 != 0;
    case 2: case 3: return gauge1 != 0;
    case 20: case 24: return repType1;
    case 21: return defenseOff;
    case 22: case 29: return defenseOff || defense == 0;
    case 23: return repType1 || status == 4;
    // A preset of 0 or more in row 24 takes over from these three rows.
    case 25: case 26: case 27: return repType1 || GetRowValue(24) >= 0;
    case 28: return repType1 || status == 4 || defense == 0;
    case 35: return repType1 || status != 3;
    case 59: return GetRowValue(59) != 0 && gauge1 != 0;
    // Row 15 values 2, 4 and 6 lock row 63, and 1, 3 and 5 lock row 64. The default 3 therefore
    // dims row 64 and leaves 63 open.
    case 63: return kxt == 2 || kxt == 4 || kxt == 6;
    case 64: return kxt == 1 || kxt == 3 || kxt == 5;
    case 65: case 66: return GetRowValue(14) != 0;
    default: break;
    }
    if (id >= 30 && id <= 34)
        return GetRowValue(59) != 3 || TrainingBindSet().words[TrainingBindW::kRecoveryEnables + size_t(id - 30)] == 0;
    if (id >= 72 && id <= 81) return TrainingBindSet().words[TrainingBindW::kPlaybackEnables + size_t(id - 72)] == 0;
    return false;
}

void CTrainingMenuCS::ResetRows(int32_t page, const TRAINING_MENU_BATTLE& b)
{
    for (int32_t p = 0; p < kTrainingMenuPages; ++p) {
        if (page >= 0 && p != page) continue;
        for (const auto& row : rows.pages[size_t(p)].items) {
            // A negative kind marks a row without a value to reset.
            if (row->valueKind < 0) continue;
            // Falls back to the first choice when the default is not among the row's choices.
            if (!SelectRowValue(*row, TrainingRowDefault(row->id, b))) row->selection = 0;
            // Switch words are cleared in the settings at once, while the selections reset above
            // reach them through StoreValues.
            if (row->id >= 72 && row->id <= 81) TrainingBindSet().words[TrainingBindW::kPlaybackEnables + size_t(row->id - 72)] = 0;
            if (row->id >= 30 && row->id <= 34) TrainingBindSet().words[TrainingBindW::kRecoveryEnables + size_t(row->id - 30)] = 0;
            if (row->id == 84) TrainingBindSet()[TrainingBindW::kSixthRequest] = row->selection;
        }
    }
}
