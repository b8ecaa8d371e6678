// The lesson manager: runs the items of a lesson course inside an ordinary battle. It holds the
// bound course and the current item, counts and advances the item's steps every frame, falls back
// to the last checkpoint when a step's reset rule says so, fails the item on its time limit and
// failure lists, keeps the item's gauges, drives fighters from the course's recordings during the
// demonstration, ends the item and records its result in the lesson result area (part of the
// system save). One manager exists for the whole run of the program.
//
// Its files follow its sections: tutomanager.cpp (the manager, binding and selection),
// tutoresults.cpp (results), tutojudgement.cpp (the steps' judgement), tutobattle.cpp (its frame in
// the battle and the battle's lesson neighbour), tutopause.cpp (the lesson pause menu and its
// commands), tutocourses.cpp (the course records); tutopart.h holds what they share.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "code/btlfunc/training/btlinputhistory.h"
#include "code/scene/tutorial/tutomenu.h"
#include "code/scene/tutorial/tutorecording.h"
#include "code/scene/tutorial/tutotalkreader.h"

class CHARA_DATA;
class CTutorialChara;
struct CTutorialInfo_Item;
class CTutorialInfo_SkillItem;

constexpr int32_t kTutorialStepPairs = 100;
// The result area's blocks: the common lessons, then one block of 1,024 bytes per character.
constexpr size_t kTutorialCommonBlock = 2048;
constexpr size_t kTutorialMissionBlocks = 4096;
constexpr int32_t kTutorialMissionCharacters = 60;
constexpr int32_t kTutorialSummaryCharacters = 32;

enum TutorialCourseKind : int32_t { kCourseTutorial = 0, kCourseMission = 1, kCourseArcade = 2 };

struct TutorialStepPair {
    int32_t count = 0;
    int32_t done = 0;  // 0 open, 1 done, -1 the step where the last fall-back happened
};

class CTutorialManager {
public:
    CTutorialManager();

    // Binding and selection.
    void SetCourse(CTutorialChara* record);
    void BindResultBlock(int32_t course);
    void SelectItem(int32_t row, int32_t item);
    int PickRandomItem();
    [[nodiscard]] bool HasItemTalk() const;
    [[nodiscard]] const CTutorialInfo_Item* CurrentItem() const;
    [[nodiscard]] const CTutorialInfo_SkillItem* Step(int32_t index) const;
    [[nodiscard]] int32_t GetStepCount() const;
    [[nodiscard]] bool IsKoItem() const;

    // Battle hooks. The manager drives the lessons (battle modes 4 and 5) and the challenge of a
    // score attack, time attack or survival run whose course is bound.
    [[nodiscard]] bool IsChallengeBattle() const;
    [[nodiscard]] bool DrivesBattle() const;
    void OnRoundStart();
    void Update();
    void Draw();
    int GetScriptedInput(CHARA_DATA& character, int& direction, uint32_t& buttons);
    void OnHitReport(CHARA_DATA& attacker, CHARA_DATA& defender, bool guarded);
    [[nodiscard]] int32_t GetDemoFlags() const;

    // Judgement.
    void EvaluateSteps(CHARA_DATA* character, bool fromHit);
    [[nodiscard]] bool AreStepsDone() const;
    void ResetSteps(bool full, bool all);
    void SetCurrentStep(int32_t step);
    void CheckStepReset(bool perFrame);
    void UpkeepGauges();
    void EvaluateFrame();
    void SaveCheckpoint();
    void EndItem(bool success, bool silent);
    // A recovery situation of the enemy (1 bound, 2 down: the battle's down-status word) hands the
    // item's `reversal_bound` or `reversal_down` to the enemy's computer as its reversal, once.
    void HandOverEnemyReversal();
    // The enemy's knock-back reaching a point where it may recover is the bound situation (1).
    void NoteEnemyRecovery();

    // Results.
    [[nodiscard]] int32_t GetItemResult(int32_t item) const;
    void SetItemResult(int32_t item, int32_t value);
    void RecordCourseResults(bool firstClear);
    void RecordTutorialResults(bool firstClear);
    void RecordMissionResults(bool firstClear);
    [[nodiscard]] bool IsCourseCompleted(bool latched);

    // Commands of the lesson pause menu.
    void Restart(bool keepAll);
    void NextItem();
    void SelectCursorItem();
    void StartSamplePlay();
    // The current item's dummy (0) or sample (1) recording set copied into the recording slots,
    // the current slot then emptied; nothing when the item has no such set.
    void LoadItemRecording(int32_t kind);
    void StartAssistPlay();
    void StopSamplePlay();

    // The lesson menu on the bound course, positioned on the current item. Closing it restores the
    // filter it opened with unless a lesson was chosen, and takes the filter back.
    void OpenMenu(const TutorialSelectRequest& request);
    void CloseMenu();

    [[nodiscard]] int32_t GetAssistMode() const;
    [[nodiscard]] bool IsSamplePlay() const { return samplePlay != 0 && assist == 0; }
    [[nodiscard]] int32_t HasSampleRecording() const;
    [[nodiscard]] int32_t GetEnemyType() const;
    [[nodiscard]] int32_t GetFailedTimeLeft() const;
    // The overlay's key-guide line: the lesson menu, the demonstration's key when the item has a
    // demonstration, the next lesson when one follows a clear.
    [[nodiscard]] std::string KeyGuideLine() const;
    // The speed level's slow-down, asked once per logic frame: level n holds the fight on n frames
    // of every ten, so the lesson runs at 100 - 10 n percent.
    bool SlowFrame();

    // The player's side and the character record of the player's tag member.
    [[nodiscard]] int32_t PlayerSide() const;
    [[nodiscard]] CHARA_DATA* PlayerCharacter(int32_t member) const;

    int32_t courseKind = kCourseTutorial;
    int32_t itemStarted = 0;
    int32_t talkRow = 0, itemIndex = 0;
    int32_t filter = 0;
    int32_t samplePlay = 0, endOfSampleRequest = 0;
    int32_t lessonRunning = 0;
    // The lesson's talk flag: 0 while the round opening's talk is pending, 1 once the opening is
    // through it (the lesson then runs when the fight call has ended).
    int32_t talkFlag = 0;
    // Set when the selected talk row has nothing to play (no talk for the item, or the
    // demonstration, which plays none): the round opening marks the talk done at once.
    int32_t talkBypass = 0;
    int32_t failed = 0;
    std::array<TutorialStepPair, kTutorialStepPairs> pairs{}, checkpointPairs{};
    int32_t currentStep = 0, shownStep = 0, checkpointStep = 0, checkpointShownStep = 0;
    int32_t latch = 0;
    int32_t result = 0;  // 0 none, 1 success, 2 failure
    int32_t ending = 0;
    int32_t restartCounter = 0;
    int32_t gaugeStart = 0;
    CTutorialTalkReader talkReader;
    CTutorialChara* course = nullptr;
    int32_t cpuBehaviour = -1, cpuValue1 = 0, cpuValue2 = 0, cpuGuard = 0;
    RecordingCursor sampleCursor, dummyCursor;
    int32_t courseChara = 0;
    int32_t previousEnemyType = 0;
    int32_t bgmNumber = 90, bgmPanelCursor = 0, bgmEntry = 0;
    int32_t nextItemState = 0;
    int32_t hpRefillState = 0, hpRefillRequest = 0;
    int32_t resetArmed = 0, stepMember = 0;
    int32_t speedLevel = 0, speedAccumulator = 0, autoRestart = 0, timeLimit = 0, elapsed = 0, stepFrames = 0;
    int32_t partnerWatch = 0;
    std::string partnerMove;
    int32_t postSuccessWait = 0;
    std::string postSuccessMove;
    int32_t recoverySituation = 0;
    int32_t enemyRecoverySeen = 0;  // the enemy's recovery marks were set last frame
    int32_t previousCombo = 0;
    int32_t anyReaction = 0;
    std::array<int32_t, 2> busy{}, stateCode{};
    int32_t assist = 0, assistEnd = 0;
    int32_t commonItems = 0, missionItems = 0;
    std::array<int32_t, kTutorialSummaryCharacters> missionItemsOf{};
    std::array<std::array<int32_t, 2>, kTutorialSummaryCharacters> categoryItemsOf{};
    int32_t completeLatch = 0, completeShown = 0;
    uint8_t restartRequested = 0;
    int32_t inputHistoryOption = 0;
    // The player's inputs down the screen edge while a lesson runs (the pause menu's option).
    CBtlInputHistory inputHistory;
    // Set when a result byte changed: the save layer writes the system save.
    int32_t settingsChanged = 0;

private:
    // The result byte of an item in the bound block; null without one.
    [[nodiscard]] uint8_t* ResultByte(int32_t item) const;
    void StepCompleted(const CTutorialInfo_SkillItem& step);
    [[nodiscard]] bool NextItemExists() const;
    void SampleInputHistory();
    [[nodiscard]] bool TalkPlaying() const;
};

CTutorialManager& GetTutorialManager();

// The folder of a course ("./grpdat/tutorial/_tutorial/" for -1, a challenge's folder for -2 to
// -4, else the character's data folder name); false for a character without an entry.
bool BuildTutorialCoursePath(int32_t course, std::string& out);
// The course record of a course number: -4..-2 the challenge record, other negative numbers the
// common record, else the character's record (null past the table).
CTutorialChara* GetTutorialCourseRecord(int32_t course);
// Game-data start: every course's definition (item lists only; the rest loads with the load
// screen) and the course statistics.
int LoadAllCourseDefinitions();
void CountCourseItems();
void ReleaseTutorialResources();

// The lesson confirmed in the lesson menu becomes the current item; the result of applying it.
int32_t StartTutorialItem();
// Writes the item's fighters into the battle set-up: 1 when the battle must be loaded again,
// 255 / 254 when only the enemy's computer script changes, 0 when the running battle stays.
int32_t ApplyTutorialItemSettings(int32_t force);

// Mission play and training switch into each other through the versus loading screen: training
// goes back to the mission under the lesson menu's cursor (the one left last), with the battle's
// music; a mission leaves for training with its lesson music, its course released.
void SwitchTrainingToMission();
void SwitchMissionToTraining();

// The lesson manager as the battle's lesson neighbour (connected by the program's battle).
void ConnectLessonBattle();

// The lesson pause menu: its mode (5 the common lessons, 6 missions, 4 challenges), the mask of
// its disabled rows, and the lesson actions of its results.
// True once, for the clear that completes the lesson menu's course (it is then marked shown).
bool TakeLessonCourseCleared();
// The course's completion message opens for the side (negative: nobody answers it); false when
// the course has no message. The manager's frame steps and draws it until it closes.
bool OpenLessonCompletionMessage(int32_t side);
bool IsLessonCompletionMessageShowing();
void UpdateLessonCompletionMessage();
void DrawLessonCompletionMessage();
int32_t LessonPauseMenuMode();
int32_t LessonPauseMenuMask();
void CarryOutLessonAction(int32_t action);
