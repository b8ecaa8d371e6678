#include "code/scene/tutorial/tutomanager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "code/btlfunc/btlcamera.h"
#include "code/btlfunc/btlcombo.h"
#include "code/btlfunc/btlmove.h"
#include "code/btlfunc/com/btlcom.h"
#include "code/btlfunc/com/btlcomlink.h"
#include "code/btlfunc/btlgaugegain.h"
#include "code/btlfunc/btlglobals.h"
#include "code/btlfunc/btlhitrecord.h"
#include "code/btlfunc/btllessonmode.h"
#include "code/btlfunc/btlobjaction.h"
#include "code/btlfunc/btlobject.h"
#include "code/btlfunc/btlpattern.h"
#include "code/btlfunc/btlprocess.h"
#include "code/btlfunc/btlroundflow.h"
#include "code/btlfunc/btlroutine.h"
#include "code/btlfunc/btlside.h"
#include "code/btlfunc/btlstatusstack.h"
#include "code/btlfunc/btltagswitch.h"
#include "code/btlfunc/gauge/kxtgauge.h"
#include "code/btlfunc/info/playerselect.h"
#include "code/btlfunc/training/btltrainingmode.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/savedata/systemsaveimage.h"
#include "code/scene/frontend.h"
#include "code/scene/pausemenu.h"
#include "code/scene/pointawards.h"
#include "code/scene/battleend.h"
#include "code/scene/tutorial/tutocomlink.h"
#include "code/scene/tutorial/tutodefine.h"
#include "code/scene/tutorial/tutomenu.h"
#include "code/scene_sub/bgselect.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/padinput/padstate.h"
#include "code/sceneproc/sceneproc.h"
#include "code/playerresult/playerunlocks.h"
#include "librariesandsdks/dxtools/eventlog.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

namespace {

constexpr int32_t kCommonCourse = -1;
constexpr int32_t kSceneTutorialMenu = 40;
constexpr size_t kBlockSize = 1024;
constexpr int32_t kPostSuccessLimit = 300;

CTutorialChara g_commonCourse;
CTutorialChara g_arcadeCourse;
std::vector<std::unique_ptr<CTutorialChara>> g_charaCourses;

uint32_t& Wallet() { return PointWallet(); }

bool InList(const std::vector<std::string>& list, const MOVE_NAMES& names)
{
    if (list.empty()) return false;
    if (list.front() == "@") return true;
    for (int i = 0; i < names.count && i < int(names.names.size()); ++i) {
        if (std::find(list.begin(), list.end(), names.names[size_t(i)]) != list.end()) return true;
    }
    return false;
}

MOVE_NAMES MoveNamesOf(const CHARA_DATA& c)
{
    MOVE_NAMES names;
    chara::GetMoveNames(c, names);
    return names;
}

std::string CurrentMoveName(const CHARA_DATA* c) { return c ? c->currentMove.name : std::string(); }

bool InHitState(const CHARA_DATA& c) { return c.boundFlag != 0 || c.knockState.words[0] != 0; }
bool HasReactionFlag(const CHARA_DATA& c) { return c.hitsTakenThisFrame != 0; }

bool IsMainCharacter(const PLAYER_DATA& p) { return p.inUse && IsSideActivePlayer(p); }

bool IsPaused(const CBattleWorld& w) { return w.g.PauseFlag != 0 || w.g.BattleHalted != 0; }
bool RoundEnding(const CBattleWorld& w) { return w.roundFlow.state != kFlowFighting; }

int32_t StartPositionCode(int32_t startpos)
{
    switch (startpos) {
    case 1: return 11;
    case 2: return 10;
    case 3: return 21;
    case 4:
    case 14: return 20;
    case 5: return 2;
    case 11: return 111;
    case 12: return 110;
    case 13: return 121;
    default: return 1;
    }
}

// The item's start positions: the placement of its `startpos`, then, with a `startdistance` d,
// the fighters d pixels apart: in front of the fighter farthest from the centre while a camera
// focus holds the view, else around the centre, each on the side it stands on.
void PlaceLessonFighters(const CTutorialInfo_Item& item)
{
    CBattleWorld& w = Battle();
    // Code 1 is the placement by side the round set-up already made.
    const int32_t code = StartPositionCode(item.startpos);
    if (code != 1) PlaceFightersByEntranceCode(code);
    const int32_t d = item.startdistance;
    if (d == 0) return;
    const CBtlCamera& camera = w.camera;
    const bool focused = camera.focus1.state != CBtlFocusCamera_Element::kIdle ||
                         camera.focus2.state != CBtlFocusCamera_Element::kIdle ||
                         camera.focus3.state != CBtlFocusCamera_Element::kIdle;
    PLAYER_DATA* anchor = nullptr;
    if (focused) {
        for (int32_t slot = 0; slot < kFighterSlots; ++slot) {
            PLAYER_DATA& p = w.Player(slot);
            if (!IsMainCharacter(p)) continue;
            if (anchor == nullptr || std::abs(p.posX) > std::abs(anchor->posX)) anchor = &p;
        }
    }
    for (int32_t slot = 0; slot < kFighterSlots; ++slot) {
        PLAYER_DATA& p = w.Player(slot);
        if (!IsMainCharacter(p) || &p == anchor) continue;
        if (anchor != nullptr) {
            // In front of the anchor fighter (facing 0 looks to the right).
            p.posX = anchor->posX + (anchor->facing != 0 ? -1 : 1) * d * 128;
        } else {
            // On its own side of the centre: a fighter facing right stands left of it.
            p.posX = (p.facing != 0 ? 1 : -1) * d * 64;
        }
    }
    UpdateBattleCamera(false);
    StartRoundView();
}

}  // namespace

CTutorialManager::CTutorialManager() { inputHistory.Init(nullptr); }

CTutorialManager& GetTutorialManager()
{
    static CTutorialManager manager;
    return manager;
}

const CTutorialInfo_Item* CTutorialManager::CurrentItem() const
{
    if (course == nullptr || !course->definition) return nullptr;
    const auto& items = course->definition->items;
    if (itemIndex < 0 || size_t(itemIndex) >= items.size()) return nullptr;
    return items[size_t(itemIndex)].get();
}

const CTutorialInfo_SkillItem* CTutorialManager::Step(int32_t index) const
{
    const CTutorialInfo_Item* item = CurrentItem();
    return item ? item->GetStep(index) : nullptr;
}

int32_t CTutorialManager::GetStepCount() const
{
    const CTutorialInfo_Item* item = CurrentItem();
    return item ? int32_t(item->steps.size()) : 0;
}

bool CTutorialManager::IsKoItem() const
{
    const CTutorialInfo_Item* item = CurrentItem();
    return item == nullptr || item->ko != 0;
}

int32_t CTutorialManager::PlayerSide() const { return Battle().status.localSide & 1; }

CHARA_DATA* CTutorialManager::PlayerCharacter(int32_t member) const
{
    const int32_t slot = PlayerSide() + 2 * (member & 1);
    PLAYER_DATA& p = Battle().Player(slot);
    return p.inUse ? &p : nullptr;
}

// ---- binding and selection ----

void CTutorialManager::SetCourse(CTutorialChara* record)
{
    course = record;
    itemStarted = talkRow = itemIndex = filter = 0;
    currentStep = shownStep = latch = 0;
    pairs.fill({});
    nextItemState = resetArmed = stepMember = anyReaction = 0;
    hpRefillRequest = hpRefillState = 1;
    busy.fill(0);
    stateCode.fill(0);
    previousCombo = elapsed = timeLimit = stepFrames = speedAccumulator = 0;
    cpuBehaviour = -1;
    cpuValue1 = cpuValue2 = cpuGuard = 0;
    lessonRunning = 0;
    SelectItem(0, 0);
    samplePlay = endOfSampleRequest = partnerWatch = postSuccessWait = 0;
    result = ending = restartCounter = gaugeStart = assist = assistEnd = failed = 0;
    completeLatch = completeShown = 0;
    if (record == nullptr) {
        sampleCursor = RecordingCursor{};
        dummyCursor = RecordingCursor{};
    }
    inputHistory.Reset();
    restartRequested = 0;
    // The enemy's lesson override starts from "no skill, no stick, no buttons, no guard".
    ComTutorialOverride() = COM_TUTORIAL_OVERRIDE{};
}

void CTutorialManager::BindResultBlock(int32_t courseNumber)
{
    if (course == nullptr) return;
    uint8_t* area = GetTutorialResultArea().data();
    if (courseNumber < 0) {
        course->resultBlock = area + kTutorialCommonBlock;
    } else if (courseNumber < kTutorialMissionCharacters) {
        course->resultBlock = area + kTutorialMissionBlocks + kBlockSize * size_t(courseNumber);
    } else {
        // The result area has no block for characters past 59: nothing is recorded for them.
        course->resultBlock = nullptr;
        LogDataError(__func__, __LINE__, "lesson results: character %d has no result block; nothing is recorded", courseNumber);
    }
}

void CTutorialManager::SelectItem(int32_t row, int32_t item)
{
    talkRow = row & 1;
    if (item != -1) itemIndex = item;
    const CTutorialTalk* talk = nullptr;
    TUTORIAL_RECORDING_SET* sample = nullptr;
    TUTORIAL_RECORDING_SET* dummy = nullptr;
    if (course != nullptr && CurrentItem() != nullptr) {
        const size_t i = size_t(itemIndex);
        const auto& talks = course->talks[size_t(talkRow)];
        if (i < talks.size()) talk = talks[i].get();
        if (i < course->sampleRecordings.size()) sample = course->sampleRecordings[i].get();
        if (i < course->dummyRecordings.size()) dummy = course->dummyRecordings[i].get();
    }
    talkReader.SetTalk(talk);
    talkReader.playerSide = PlayerSide();
    for (auto [cursor, set] : {std::pair{&sampleCursor, sample}, std::pair{&dummyCursor, dummy}}) {
        cursor->SetSet(set);
        cursor->position = 0;
        cursor->finished = false;
        const bool valid = set != nullptr && set->current >= 0 && set->current < kTutorialRecordings;
        cursor->length = valid ? set->recordings[size_t(set->current)].count : 0;
    }
    lessonRunning = 0;
}

int CTutorialManager::PickRandomItem()
{
    if (courseKind != kCourseArcade) return 0;
    int32_t value = 0;
    const int32_t count = course ? course->GetItemCount() : 0;
    if (count > 0) value = int32_t(uint32_t(Battle().random.Next()) % uint32_t(count));
    ResetSteps(true, true);
    SelectItem(0, value);
    return 1;
}

bool CTutorialManager::HasItemTalk() const
{
    if (samplePlay || course == nullptr || CurrentItem() == nullptr) return false;
    const auto& talks = course->talks[size_t(talkRow)];
    return size_t(itemIndex) < talks.size() && talks[size_t(itemIndex)] != nullptr;
}

int32_t CTutorialManager::HasSampleRecording() const { return sampleCursor.Set() ? std::max(sampleCursor.length, 0) : 0; }

int32_t CTutorialManager::GetEnemyType() const
{
    const CTutorialInfo_Item* item = CurrentItem();
    return item ? item->enemytype : 0;
}

int32_t CTutorialManager::GetFailedTimeLeft() const
{
    const CTutorialInfo_Item* item = CurrentItem();
    if (item == nullptr || item->failed_time <= 0) return -1;
    const int32_t left = item->failed_time - elapsed;
    return left <= 0 ? 0 : (left + 59) / 60;
}

int32_t CTutorialManager::GetAssistMode() const
{
    if (!assist) return 0;
    return samplePlay ? 1 : 2;
}

int32_t CTutorialManager::GetDemoFlags() const
{
    const int32_t type = GetBtlStatus().battleMode;
    if (!IsLessonBattleMode(type)) return 0;
    int32_t bits = 0;
    if (GetEnemyType() == 255) bits |= 1;
    if (samplePlay) bits |= 2;
    return bits;
}

// ---- results ----

uint8_t* CTutorialManager::ResultByte(int32_t item) const
{
    if (course == nullptr || course->resultBlock == nullptr || !course->definition) return nullptr;
    const auto& items = course->definition->items;
    if (item < 0 || size_t(item) >= items.size()) return nullptr;
    const int32_t slot = items[size_t(item)]->saveslot;
    if (slot < 0 || slot >= int32_t(kBlockSize)) return nullptr;
    return course->resultBlock + slot;
}

int32_t CTutorialManager::GetItemResult(int32_t item) const
{
    const uint8_t* b = ResultByte(item);
    return b ? *b : 0;
}

void CTutorialManager::SetItemResult(int32_t item, int32_t value)
{
    if (uint8_t* b = ResultByte(item)) *b = uint8_t(value);
}

void CTutorialManager::RecordCourseResults(bool firstClear)
{
    if (CurrentItem() == nullptr) return;
    if (courseKind == kCourseTutorial) RecordTutorialResults(firstClear);
    else if (courseKind == kCourseMission) RecordMissionResults(firstClear);
}

namespace {

// The lessons' awards go into the point wallet; any payment makes the system save be written.
struct LessonAwards {
    CTutorialManager& manager;
    POINT_AWARD_TARGET target{&Wallet()};
    ~LessonAwards()
    {
        if (target.settingsChanged) manager.settingsChanged = 1;
    }
};

bool IsCleared(int32_t result) { return result == 1 || result == 10; }

}  // namespace

void CTutorialManager::RecordTutorialResults(bool firstClear)
{
    uint8_t* block = course ? course->resultBlock : nullptr;
    if (block == nullptr) return;
    const auto& items = course->definition->items;
    const int32_t n = int32_t(items.size());
    // Items grouped by their filter 1-5.
    std::array<int32_t, 5> itemsOf{}, clearedOf{};
    int32_t l = 0;
    bool any10 = false, belowOne = false;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t f = items[size_t(i)]->filter;
        if (f < 1) belowOne = true;
        if (f < 1 || f > 5) continue;
        ++itemsOf[size_t(f - 1)];
        const int32_t r = GetItemResult(i);
        if (IsCleared(r)) {
            ++clearedOf[size_t(f - 1)];
            ++l;
            any10 = any10 || r == 10;
        }
    }
    if (belowOne) return;
    block[1023] = uint8_t(std::min(l, 250));
    block[1022] = any10 ? 1 : 0;
    if (!firstClear) return;
    LessonAwards awards{*this};
    const CTutorialInfo_Item* item = CurrentItem();
    const int32_t group = item ? item->filter - 1 : -1;
    if (group >= 0 && group < 5 && clearedOf[size_t(group)] == 1) AwardEventPoints2(awards.target, group);
    if (l % 10 == 0) AwardScorePointsX2(awards.target, l);
    if (l > 0 && l >= n) awards.target.Add(10000);
    // The first three courses completed.
    for (int32_t g = 0; g < 3; ++g) {
        if (clearedOf[size_t(g)] >= itemsOf[size_t(g)]) UnlockAchievement(14 + g);
    }
}

void CTutorialManager::RecordMissionResults(bool firstClear)
{
    uint8_t* block = course ? course->resultBlock : nullptr;
    if (block == nullptr) return;
    const auto& items = course->definition->items;
    const int32_t n = int32_t(items.size());
    // Items grouped by their category from 4 up.
    std::array<int32_t, 6> cleared{};
    std::array<bool, 6> any10Of{};
    int32_t j = 0, highest = -1;
    bool any10 = false;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t category = items[size_t(i)]->category;
        highest = std::max(highest, category);
        const int32_t k = category - 4;
        if (k < 0) continue;
        const int32_t r = GetItemResult(i);
        if (IsCleared(r)) {
            if (k < 6) ++cleared[size_t(k)];
            ++j;
            if (r == 10) {
                any10 = true;
                if (k < 6) any10Of[size_t(k)] = true;
            }
        }
    }
    if (highest < 0) return;
    block[1023] = uint8_t(std::min(j, 250));
    block[1013] = any10 ? 1 : 0;
    for (int32_t k = 0; k <= std::min(5, highest); ++k) {
        block[1022 - k] = uint8_t(std::min(cleared[size_t(k)], 250));
        block[1012 - k] = any10Of[size_t(k)] ? 1 : 0;
    }
    // Every character's cleared missions and its first three mission categories.
    const uint8_t* area = GetTutorialResultArea().data();
    int32_t s = 0;
    std::array<int32_t, 3> categorySums{};
    for (int32_t c = 0; c < kTutorialSummaryCharacters; ++c) {
        const uint8_t* b = area + kTutorialMissionBlocks + 1024 * size_t(c);
        s += b[1023];
        for (size_t k = 0; k < 3; ++k) categorySums[k] += b[1022 - k];
    }
    if (firstClear) {
        LessonAwards awards{*this};
        const CTutorialInfo_Item* item = CurrentItem();
        const int32_t group = item ? item->category - 4 : -1;
        if (group >= 0 && group < 6 && cleared[size_t(group)] == 1) AwardEventPoints(awards.target, group);
        if (s % 10 == 0) AwardScorePointsX5(awards.target, s);
        if (j > 0 && j >= n) awards.target.Add(10000);
        if (s > 0 && s >= missionItems) awards.target.Add(50000);
    }
    if (categorySums[0] > 9) UnlockAchievement(11);
    if (categorySums[1] > 7) UnlockAchievement(12);
    if (categorySums[2] > 5) UnlockAchievement(13);
}

bool CTutorialManager::IsCourseCompleted(bool latched)
{
    int32_t total = 0, cleared = 0, mark = 0;
    CTutorialMenu& menu = GetTutorialMenu();
    const int32_t filterId = menu.ActiveFilterId();
    menu.GetCourseStats(filterId, total, cleared, mark);
    const bool complete = total > 0 && cleared == total;
    if (!complete) return false;
    if (latched) return completeLatch == 0;
    completeLatch = 1;
    return true;
}

// ---- judgement ----

void CTutorialManager::SetCurrentStep(int32_t step)
{
    if (step > currentStep) restartCounter = 0;
    partnerWatch = 0;
    if (step != 0) {
        const CTutorialInfo_SkillItem* leaving = Step(currentStep);
        if (leaving != nullptr && (leaving->resetX & 0x100)) {
            partnerWatch = 1;
            partnerMove = CurrentMoveName(PlayerCharacter(stepMember));
        }
    }
    currentStep = step;
    stepFrames = 0;
}

void CTutorialManager::StepCompleted(const CTutorialInfo_SkillItem& step)
{
    if (courseKind != kCourseArcade || step.successfuncnum <= 0 || course == nullptr) return;
    const size_t n = size_t(step.successfuncnum);
    if (n >= course->successFunctions.size()) return;
    Sqrat::Object fn = course->successFunctions[n];
    if (fn.IsNull()) return;
    HSQUIRRELVM vm = fn.GetVM();
    if (vm == nullptr) return;
    // The course's function acts for the player's fighter.
    CHARA_DATA* player = PlayerCharacter(0);
    if (player == nullptr) return;
    CBtlStatusStack_Auto current(*player);
    const SQInteger top = sq_gettop(vm);
    sq_pushobject(vm, fn.GetObject());
    sq_pushroottable(vm);
    sq_call(vm, 1, SQFalse, SQTrue);
    sq_settop(vm, top);
}

void CTutorialManager::EvaluateSteps(CHARA_DATA* character, bool fromHit)
{
    const CTutorialInfo_Item* item = CurrentItem();
    if (item == nullptr || postSuccessWait != 0 || ending != 0 || character == nullptr) return;
    if (item->skilltype == 0) {
        const CTutorialInfo_SkillItem* step = Step(currentStep);
        if (step == nullptr) return;
        if (step->kind >= 0 && step->kind <= 3 && step->Player() >= 0) stepMember = step->Player() & 1;
        if (!step->CheckCharacter(*character)) {
            latch = 1;
            pairs[size_t(currentStep) % kTutorialStepPairs].count = 0;
            return;
        }
        if (step->kind == kStepMonitoringMember) {
            stepMember = step->WatchedMember() & 1;
        } else if (step->reset == 0 && latch == 0) {
            return;
        }
        if (currentStep >= kTutorialStepPairs) return;
        TutorialStepPair& pair = pairs[size_t(currentStep)];
        ++pair.count;
        // A step checked every frame without repeats counts once per stretch of true frames.
        if (step->reset == 0 && step->kind != kStepMonitoringMember) latch = 0;
        const int32_t required = step->kind == kStepGaugeCheck ? 0 : step->Time();
        if (pair.count < required) return;
        bool passedSpacer = false;
        for (;;) {
            TutorialStepPair& p = pairs[size_t(currentStep)];
            p.count = 0;
            p.done = 1;
            if (const CTutorialInfo_SkillItem* s = Step(currentStep)) StepCompleted(*s);
            const int32_t next = currentStep + 1;
            const CTutorialInfo_SkillItem* n = Step(next);
            SetCurrentStep(next);
            if (n == nullptr || next >= kTutorialStepPairs) break;
            if (n->kind == kStepSpace) {
                passedSpacer = true;
                if (fromHit) resetArmed = 0;
                continue;
            }
            if (n->kind >= kStepMvCheck && n->kind <= kStepGaugeCheck) {
                if (fromHit && !passedSpacer) resetArmed = 1;
                break;
            }
            if (n->kind == kStepMonitoringMember) {
                stepMember = n->WatchedMember() & 1;
                break;
            }
        }
        latch = 0;
        if (currentStep < kTutorialStepPairs) pairs[size_t(currentStep)].count = 0;
        return;
    }
    if (item->skilltype == 1) {
        const int32_t count = std::min<int32_t>(GetStepCount(), kTutorialStepPairs);
        for (int32_t i = 0; i < count; ++i) {
            TutorialStepPair& p = pairs[size_t(i)];
            if (p.done == 1) continue;
            const CTutorialInfo_SkillItem* s = Step(i);
            if (s == nullptr) continue;
            if ((s->reset == 1 || s->reset == 3 || s->reset == 5) && !fromHit) continue;
            if (s->CheckCharacter(*character)) ++p.count;
            const int32_t required = s->kind == kStepGaugeCheck ? 0 : s->Time();
            if (p.count > required) {
                p.count = 0;
                p.done = 1;
                StepCompleted(*s);
            }
        }
    }
}

bool CTutorialManager::AreStepsDone() const
{
    const CTutorialInfo_Item* item = CurrentItem();
    if (item == nullptr || item->steps.empty()) return true;
    if (item->skilltype == 0) return currentStep >= GetStepCount();
    if (item->skilltype != 1) return false;
    for (int32_t i = 0; i < std::min<int32_t>(GetStepCount(), kTutorialStepPairs); ++i) {
        const CTutorialInfo_SkillItem* s = Step(i);
        if (s == nullptr || s->kind == kStepSpace || s->kind == kStepMonitoringMember || s->text.empty()) continue;
        if (pairs[size_t(i)].done != 1) return false;
    }
    return true;
}

void CTutorialManager::ResetSteps(bool full, bool all)
{
    if (full) {
        partnerWatch = 0;
        currentStep = stepFrames = shownStep = latch = 0;
        for (TutorialStepPair& p : pairs) {
            if (!all && p.done == -1) continue;
            p = {};
        }
        failed = 0;
    } else if (currentStep != 0) {
        latch = 0;
        const int32_t oldCurrent = currentStep, oldShown = shownStep;
        if (CurrentItem() != nullptr) {
            const CTutorialInfo_SkillItem* step = Step(currentStep);
            auto isCheck = [](const CTutorialInfo_SkillItem* s) { return s != nullptr && s->kind >= 0 && s->kind <= 3; };
            if (step != nullptr) {
                const bool checking = step->kind >= kStepMvCheck && step->kind <= kStepGaugeCheck;
                while (currentStep > 0) {
                    const CTutorialInfo_SkillItem* prev = Step(currentStep - 1);
                    if (prev == nullptr || isCheck(prev) != checking) break;
                    SetCurrentStep(currentStep - 1);
                    if (currentStep < kTutorialStepPairs) pairs[size_t(currentStep)].done = 0;
                }
            } else {
                currentStep = 0;
                partnerWatch = 0;
                stepFrames = 0;
                pairs[0].done = 0;
            }
        }
        if (currentStep != oldCurrent) {
            for (TutorialStepPair& p : pairs) {
                if (p.done == -1) p.done = 0;
            }
            if (oldCurrent < kTutorialStepPairs) pairs[size_t(oldCurrent)].done = -1;
            if (oldShown >= 0 && oldShown < kTutorialStepPairs) pairs[size_t(oldShown)].done = -1;
        }
        shownStep = currentStep;
        for (TutorialStepPair& p : pairs) p.count = 0;
    }
    resetArmed = stepMember = result = ending = 0;
}

void CTutorialManager::CheckStepReset(bool perFrame)
{
    const CTutorialInfo_SkillItem* step = Step(currentStep);
    const int32_t reset = step ? step->reset : 0;
    const int32_t resetX = step ? step->resetX : 0;
    if (step != nullptr && reset >= 1 && reset <= 6 && step->Player() >= 0) stepMember = step->Player() & 1;
    bool family12 = reset == 1 || reset == 2;
    // Combo tracking on the player side's combo display.
    bool comboEnded = false;
    const COMBO_DISPLAY& combo = ComboManager().records[size_t(PlayerSide())];
    if (previousCombo < 0) {
        comboEnded = true;
        family12 = true;
        resetArmed = 1;
    } else if (previousCombo > 0) {
        comboEnded = combo.summary.ended != 0 || combo.summary.active == 0;
    }
    previousCombo = combo.summary.active ? combo.summary.hits : 0;

    const CTutorialInfo_Item* item = CurrentItem();
    if (result != 0 || item == nullptr || currentStep == 0) return;
    for (int32_t i = currentStep - 1; i >= 0; --i) {
        const CTutorialInfo_SkillItem* prev = Step(i);
        if (prev == nullptr) continue;
        if (prev->kind == kStepSpace) return;
        break;
    }
    const int32_t player = PlayerSide(), enemy = player ^ 1;
    bool fallBack = false;
    if (family12) fallBack = resetArmed && (busy[size_t(enemy)] == 0 || comboEnded);
    else if (reset == 3 || reset == 4) fallBack = busy[size_t(player)] == 0;
    else if (reset == 5 || reset == 6) fallBack = busy[size_t(enemy)] == 0;
    if (!fallBack) return;
    const int32_t code = stateCode[size_t(player)];
    if (((resetX & 1) && code == 0) || ((resetX & 2) && code == 1) || ((resetX & 4) && code == 2)) return;
    if (partnerWatch) return;
    if (perFrame && restartCounter == 0) restartCounter = 1;
    ResetSteps(false, false);
    resetArmed = 0;
}

void CTutorialManager::UpkeepGauges()
{
    const CTutorialInfo_Item* item = CurrentItem();
    if (courseKind == kCourseArcade || item == nullptr) return;
    CBattleWorld& w = Battle();
    for (int32_t side = 0; side < 2; ++side) {
        bool reaction = false;
        for (int32_t slot = 0; slot < kFighterSlots; ++slot) {
            PLAYER_DATA& p = w.Player(slot);
            if (IsMainCharacter(p) && p.side == side && (InHitState(p) || HasReactionFlag(p))) reaction = true;
        }
        for (int32_t slot = 0; slot < kFighterSlots; ++slot) {
            PLAYER_DATA& p = w.Player(slot);
            if (!IsMainCharacter(p) || p.side != side) continue;
            if (item->ko == 0) {
                if (!reaction) {
                    hpRefillRequest = 1;
                    hpRefillState = hpRefillState == 255 ? 1 : 0;
                } else {
                    hpRefillState = 255;
                }
            } else if (hpRefillRequest) {
                reaction = false;
            }
            if (hpRefillRequest) {
                const int32_t max = GetMaxHp(p);
                int32_t target = -1;
                if (item->hptype == 0) target = max;
                else if (item->hptype == 1) target = max * 30 / 100;
                if (target >= 0) {
                    if (p.health > target) p.health = p.recoverableHealth = target;
                    else if (p.health < target && !reaction) p.health = p.recoverableHealth = target;
                    chara::UpdateLowLifeMark(p, true);
                }
            }
            const int32_t max = p.gauge.max;
            auto setGauge = [&](int32_t amount) { AddSpGauge(p, amount - p.gauge.value, false); };
            if (item->spxtype == 3) {
                setGauge(max);
            } else if (busy[size_t(side)] == 0 && anyReaction == 0) {
                if (item->spxtype == 1) setGauge(max);
                else if (item->spxtype == 2) setGauge(0);
                else if (item->spxtype == 4) setGauge(max / 2);
            }
        }
    }
    const int32_t player = PlayerSide(), enemy = player ^ 1;
    KXT_GAUGE& P = KxtGauge(player);
    KXT_GAUGE& E = KxtGauge(enemy);
    // A drained gauge is left out of the judge; the judge itself can be held.
    P.judgeExcluded = E.judgeExcluded = 0;
    KxtJudge().judgeFreeze = 0;
    auto drain = [](KXT_GAUGE& g) {
        g.AddValue(-9999, false);
        g.judgeExcluded = 1;
    };
    // The judge is kept just before its next call while neither side has won it outright.
    auto pinJudge = [] {
        if (IsKxtJudgeNeutral()) SetKxtJudgeTimeNearEnd();
    };
    const int32_t k = item->kxttype;
    if (k == 1) {
        drain(E);
    } else if (k == 2) {
        drain(P);
    } else if (k == 3) {
        drain(E);
        if (P.breakState == 0) pinJudge();
    } else if (k == 4) {
        drain(P);
        if (E.breakState == 0) pinJudge();
    } else if (k == 5) {
        drain(P);
        drain(E);
        ResetKxtJudgeTime();
        KxtJudge().judgeFreeze = -1;
    } else if (k >= 100 && k <= 112) {
        P.AddValue(-120000, false);
        if (P.breakState == KXT_GAUGE::kLocked) {
            P.AddValue(-99999, false);
            ResetKxtJudgeTime();
        } else {
            P.AddValue((k - 100) * KXT_GAUGE::kBlock, false);
            pinJudge();
        }
        E.AddValue(-120000, false);
        E.judgeExcluded = 1;
    }
    if (gaugeStart) {
        if (k == 0) SetKxtJudgeTime(item->tsvalue, true);
        // startkxt_p goes to side 0 and startkxt_e to side 1, whichever side the player is on.
        const int32_t start[2] = {item->startkxt_p, item->startkxt_e};
        if (start[0] > 0) KxtGauge(0).AddValue(start[0] * KXT_GAUGE::kBlock, false);
        if (start[1] > 0) KxtGauge(1).AddValue(start[1] * KXT_GAUGE::kBlock, false);
        gaugeStart = 0;
    }
    hpRefillRequest = 0;
}

void CTutorialManager::EvaluateFrame()
{
    const CTutorialInfo_Item* item = CurrentItem();
    if (item == nullptr || postSuccessWait != 0) return;
    CHARA_DATA* player = PlayerCharacter(stepMember);
    if (item->skilltype == 1) {
        EvaluateSteps(player, false);
    } else if (const CTutorialInfo_SkillItem* step = Step(currentStep)) {
        if (step->reset == 0 || step->reset == 2 || step->reset == 4 || step->reset == 6) EvaluateSteps(player, false);
    }
    CBattleWorld& w = Battle();
    if (item->ko && RoundEnding(w) && w.roundFlow.winnerSide == PlayerSide()) {
        for (int32_t i = 0; i < std::min<int32_t>(GetStepCount(), kTutorialStepPairs); ++i) pairs[size_t(i)] = {0, 1};
        currentStep = GetStepCount();
    }
    ++stepFrames;
    if (const CTutorialInfo_SkillItem* step = Step(currentStep); step && step->reset_time > 0 && stepFrames >= step->reset_time) {
        restartCounter = 1000;
        ResetSteps(false, false);
    }
    // The move names are gathered only for an item that forbids or demands moves.
    CHARA_DATA* c = PlayerCharacter(0);
    if (c != nullptr && !(item->failed_mv.empty() && item->failed_exceptmv.empty())) {
        const MOVE_NAMES names = MoveNamesOf(*c);
        if (!item->failed_mv.empty() && InList(item->failed_mv, names)) failed = 1;
        else if (!item->failed_exceptmv.empty() && !InList(item->failed_exceptmv, names)) failed = 1;
    }
    NoteEnemyRecovery();
}

void CTutorialManager::NoteEnemyRecovery()
{
    // The enemy's knock-back reached the point where an air or ground recovery may be made (its
    // recovery marks): the bound situation, reported once per knock-back.
    const PLAYER_DATA* enemy = GetActivePlayerOfSide(PlayerSide() ^ 1);
    const bool recovering = enemy != nullptr && (enemy->recoverFlags & 3) != 0;
    if (recovering && !enemyRecoverySeen && recoverySituation == 0) recoverySituation = 1;
    enemyRecoverySeen = recovering ? 1 : 0;
}

void CTutorialManager::SaveCheckpoint()
{
    checkpointStep = currentStep;
    checkpointShownStep = shownStep;
    checkpointPairs = pairs;
}

void CTutorialManager::HandOverEnemyReversal()
{
    CBattleWorld& w = Battle();
    // The enemy knocked down (the move scripts' down-status word) is the "down" situation.
    if (w.g.DownStatus == 2) {
        if (recoverySituation == 0) recoverySituation = 2;
        w.g.DownStatus = 0;
    }
    if (recoverySituation == 0) return;
    const CTutorialInfo_Item* item = CurrentItem();
    const int32_t action = item == nullptr ? 0 : recoverySituation == 1 ? item->reversal_bound : item->reversal_down;
    recoverySituation = 0;
    // The computer fires it as its buffered reversal on the first frame the enemy can act.
    CBtlCom* com = GetBtlCom(PlayerSide() ^ 1);
    if (action > 0 && com != nullptr && com->reader) com->reader->reversalId = action;
}

void CTutorialManager::Update()
{
    CBattleWorld& w = Battle();
    if (course == nullptr || w.g.BattleCreated == 0 || w.g.NetworkStop != 0) return;
    const CTutorialInfo_Item* item = CurrentItem();
    const int32_t player = PlayerSide();

    // The talk reader takes the player's pad: next, back, skip.
    {
        CPadState pad;
        pad.ReadPlayer(player, 0);
        uint32_t buttons = 0;
        if (!pad.IsEmpty()) {
            if (pad.IsConfirm(1)) buttons |= CTutorialTalkReader::kNext;
            if (pad.IsCancelPressed()) buttons |= CTutorialTalkReader::kBack;
            if (pad.TestStart(1)) buttons |= CTutorialTalkReader::kSkip;
            talkReader.inputDirection = int32_t(pad.Direction());
        }
        talkReader.inputButtons = buttons;
        talkReader.Update();
    }
    // The lesson starts once the round is fighting and the item's intro talk is over.
    if (!lessonRunning && item != nullptr && talkRow == 0 && IsFightInProgress()) {
        if (HasItemTalk() && !talkReader.finished && !talkReader.active) talkReader.active = 1;
        if (!HasItemTalk() || talkReader.finished) lessonRunning = 1;
    }

    HandOverEnemyReversal();
    SampleInputHistory();

    anyReaction = 0;
    busy.fill(0);
    stateCode.fill(0);
    for (int32_t slot = 0; slot < kFighterSlots; ++slot) {
        PLAYER_DATA& p = w.Player(slot);
        if (!IsMainCharacter(p) || p.side > 1) continue;
        const bool hit = InHitState(p) || HasReactionFlag(p);
        if (hit) anyReaction = 1;
        if (!chara::IsMoveAble(p) || hit) busy[p.side] = 1;
        stateCode[p.side] = std::max(chara::PositionStatus(p), 0);
    }
    if (!lessonRunning) return;

    CheckStepReset(true);
    UpkeepGauges();
    EvaluateFrame();
    shownStep = currentStep;
    for (int32_t i = currentStep; i < GetStepCount(); ++i) {
        if (const CTutorialInfo_SkillItem* s = Step(i); s && !s->text.empty()) {
            shownStep = i;
            break;
        }
    }
    if (!IsPaused(w) && item != nullptr && item->failed_time > 0) {
        ++elapsed;
        if (elapsed >= item->failed_time) failed = 1;
    }
    const bool mayEnd = ending == 0 && result == 0 && (!(IsPaused(w) || RoundEnding(w)) || (item && item->ko));
    if (!samplePlay && !assist && courseKind != kCourseArcade) {
        if (mayEnd) {
            if (AreStepsDone()) {
                result = 1;
                EndItem(true, false);
            } else if (failed) {
                result = 2;
                EndItem(false, false);
            }
        }
    } else if (assist) {
        if (mayEnd) {
            if (AreStepsDone()) {
                EndItem(true, true);
            } else if (failed) {
                result = 2;
                EndItem(false, false);
            }
        }
    } else if (samplePlay && courseKind != kCourseArcade) {
        if (mayEnd && failed) endOfSampleRequest = 1;
    }
    if (restartCounter != 0) {
        ++restartCounter;
        if (restartCounter > 4 && autoRestart && GetBtlStatus().battleMode == 5) restartRequested = 1;
    }
    if (partnerWatch && CurrentMoveName(PlayerCharacter(stepMember)) != partnerMove) partnerWatch = 0;
    if (postSuccessWait != 0) {
        ++postSuccessWait;
        const std::string now = CurrentMoveName(PlayerCharacter(stepMember));
        if (now != postSuccessMove || postSuccessWait >= kPostSuccessLimit) postSuccessWait = 0;
    }
    if (!IsSamplePlay()) SaveCheckpoint();
}

bool CTutorialManager::TalkPlaying() const
{
    return HasItemTalk() && !talkReader.finished;
}

void CTutorialManager::SampleInputHistory()
{
    // The item's talk comes first; the demonstration shows its inputs from the start.
    if (!samplePlay && TalkPlaying()) return;
    if (courseKind == kCourseArcade) return;
    const int32_t player = PlayerSide();
    D3DTEX_ST* sheet = TrainingMode().iconSheet;
    for (INPUT_HISTORY_SIDE& side : inputHistory.sides) {
        side.top = 180;
        side.rows = kInputHistoryRows;
        side.mode = INPUT_HISTORY_SIDE::kHidden;
        side.sheet = sheet;
    }
    INPUT_HISTORY_SIDE& own = inputHistory.sides[size_t(player & 1)];
    own.player = GetActivePlayerOfSide(player);
    if (inputHistoryOption != 0) own.mode = INPUT_HISTORY_SIDE::kShown;
    inputHistory.Update();
}

void CTutorialManager::EndItem(bool success, bool silent)
{
    const CTutorialInfo_Item* item = CurrentItem();
    const bool finishRound = item == nullptr || item->endtype == 0;
    IBattleSoundServices& sound = *Battle().Services().sound;
    int32_t losingSide = PlayerSide() ^ 1;
    if (success) {
        if (!silent) {
            const int32_t before = GetItemResult(itemIndex);
            if (before != 1) {
                const int32_t value = speedLevel != 0 ? 10 : 1;
                if (!(before == 10 && value == 10)) settingsChanged = 1;
                SetItemResult(itemIndex, value);
            }
            RecordCourseResults(before == 0 && ResultByte(itemIndex) != nullptr);
        }
        sound.PlayListSound("normal_se", 96);
    } else {
        sound.PlayListSound("normal_se", 97);
        losingSide = PlayerSide();
    }
    if (finishRound) {
        // The losing side's fighter carries the lesson's end into the round flow.
        const int32_t slot = losingSide + (success ? 0 : 2 * stepMember);
        PLAYER_DATA& p = Battle().Player(slot);
        if (PLAYER_DATA* root = p.GetRootPlayer()) root->roundWords[3] = success ? 1 : 2;
        else p.roundWords[3] = success ? 1 : 2;
        ending = 1;
        return;
    }
    result = 0;
    ResetSteps(true, true);
    postSuccessWait = 1;
    postSuccessMove = CurrentMoveName(PlayerCharacter(stepMember));
    if (!silent && nextItemState == 0) nextItemState = NextItemExists() ? 1 : -1;
    ending = 0;
}

bool CTutorialManager::IsChallengeBattle() const
{
    const BTL_STATUS& status = Battle().status;
    return course != nullptr && courseKind == kCourseArcade && status.battleMode == 0 && status.playKind >= 2 &&
           status.playKind <= 4;
}

bool CTutorialManager::DrivesBattle() const { return IsTutorialOrSkillTraining() || IsChallengeBattle(); }

bool CTutorialManager::NextItemExists() const { return GetTutorialMenu().NextItemIndex(itemIndex) >= 0; }

void CTutorialManager::OnHitReport(CHARA_DATA& attacker, CHARA_DATA& defender, bool guarded)
{
    const CTutorialInfo_Item* item = CurrentItem();
    if (item == nullptr || !lessonRunning) return;
    const int32_t player = PlayerSide();
    CHARA_DATA* root = attacker.GetRootChara();
    if (root == nullptr) root = &attacker;
    if (attacker.side == player && root == PlayerCharacter(stepMember) && result == 0) {
        if (const CTutorialInfo_SkillItem* step = Step(currentStep)) {
            if ((step->reset == 1 && !guarded) || step->reset == 3 || step->reset == 5) EvaluateSteps(root, true);
        }
    }
    if (item->failed_damage.empty() && item->failed_guard.empty() && item->failed_guarded.empty()) return;
    const MOVE_NAMES names = MoveNamesOf(attacker);
    if ((defender.side == player && !guarded && InList(item->failed_damage, names)) ||
        (defender.side == player && guarded && InList(item->failed_guard, names)) ||
        (attacker.side == player && guarded && InList(item->failed_guarded, names))) {
        failed = 1;
    }
}

int CTutorialManager::GetScriptedInput(CHARA_DATA& character, int& direction, uint32_t& buttons)
{
    const int32_t bits = GetDemoFlags();
    if (bits == 0) return 0;
    const bool isPlayer = character.side == PlayerSide();
    RecordingCursor* cursor = nullptr;
    if (isPlayer) {
        if (!samplePlay) return 0;
        cursor = &sampleCursor;
    } else {
        if (GetEnemyType() != 255 && !samplePlay) return 0;
        cursor = &dummyCursor;
    }
    if (IsPaused(Battle())) {
        direction = 0;
        buttons = 0;
        return 1;
    }
    const uint16_t entry = cursor->finished && cursor->length <= 0 ? 0 : cursor->CurrentEntry();
    cursor->Advance();
    direction = entry >> 8;
    buttons = entry & 0x3fu;
    if (assist && isPlayer) {
        if (cursor->finished || cursor->position >= assistEnd) {
            cursor->position = 0;
            cursor->finished = false;
            samplePlay = 0;
        }
    } else if (cursor->finished) {
        if (!isPlayer) cursor->Rewind(true, Battle().random);
        else endOfSampleRequest = 1;
    }
    return 1;
}

void CTutorialManager::OnRoundStart()
{
    CBattleWorld& w = Battle();
    if (course == nullptr || !DrivesBattle()) return;
    restartCounter = -30;
    const CTutorialInfo_Item* item = CurrentItem();
    if (itemStarted) {
        ResetSteps(true, false);
        if (item != nullptr && item->failed_time == 0 && item->failedtype == 0 && !samplePlay && !assist) {
            currentStep = checkpointStep;
            while (currentStep > 0) {
                const CTutorialInfo_SkillItem* prev = Step(currentStep - 1);
                if (prev == nullptr || prev->kind != kStepMonitoringMember) break;
                --currentStep;
            }
            shownStep = checkpointShownStep;
            pairs = checkpointPairs;
            previousCombo = -1;
            CheckStepReset(false);
        }
    } else {
        ResetSteps(true, true);
        speedLevel = assist = assistEnd = 0;
    }
    resetArmed = stepMember = 0;
    // A restart asked by the auto-restart option keeps the inputs that led to it on screen.
    if (restartRequested == 0) {
        for (INPUT_HISTORY_SIDE& side : inputHistory.sides) side.Empty();
    }
    restartRequested = 0;
    enemyRecoverySeen = 0;
    gaugeStart = 1;
    elapsed = 0;
    timeLimit = item ? item->failed_time : 0;
    recoverySituation = 0;
    nextItemState = item != nullptr && GetItemResult(itemIndex) != 0 && NextItemExists() ? 1 : 0;
    hpRefillRequest = hpRefillState = 1;
    if (item != nullptr) PlaceLessonFighters(*item);
    // A challenge keeps its run's own hit points and gauges (a survival stage carries them on).
    for (int32_t slot = 0; slot < kFighterSlots && courseKind != kCourseArcade; ++slot) {
        PLAYER_DATA& p = w.Player(slot);
        if (!p.inUse) continue;
        p.health = p.recoverableHealth = GetMaxHp(p);
        AddSpGauge(p, -100000, false);
        p.roundWords[3] = 0;
    }
    // The computer plays the enemy, except where the dummy recordings drive it.
    if (item != nullptr) {
        PLAYER_DATA& enemy = w.Player(PlayerSide() ^ 1);
        if (enemy.inUse) enemy.controlByte = item->enemytype == 255 ? 0 : 1;
    }
    // The lesson can start with the player's tag partner in play.
    if (item != nullptr && item->starttagpos != 0) {
        const SIDE_TEAM_INFO& team = SideTeamInfo(PlayerSide() & 1);
        const int32_t a = team.memberSlots[size_t(team.activeMember & 1)];
        const int32_t b = team.memberSlots[size_t((team.activeMember & 1) ^ 1)];
        if (team.teamMode == 1 && a >= 0 && a < kFighterSlots && b >= 0 && b < kFighterSlots) {
            SwitchTagCharacter(w.Player(a), w.Player(b));
        }
    }
    sampleCursor.position = 0;
    sampleCursor.finished = false;
    if (sampleCursor.Set()) {
        const TUTORIAL_RECORDING_SET& set = *sampleCursor.Set();
        const bool valid = set.current >= 0 && set.current < kTutorialRecordings;
        sampleCursor.length = valid ? set.recordings[size_t(set.current)].count : 0;
    }
    dummyCursor.Rewind(true, w.random);
    completeLatch = completeShown = 0;
    if (GetTutorialMenu().HasCourse() && IsCourseCompleted(false)) completeLatch = 1;
    // The round's intro talk plays again from its start.
    lessonRunning = 0;
    SelectItem(0, -1);
}

bool CTutorialManager::SlowFrame()
{
    const int32_t level = std::clamp(speedLevel, 0, 9);
    if (course == nullptr || level == 0) {
        speedAccumulator = 0;
        return false;
    }
    speedAccumulator += level;
    if (speedAccumulator < 10) return false;
    speedAccumulator -= 10;
    return true;
}

// ---- commands ----

void CTutorialManager::Restart(bool keepAll)
{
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
    itemStarted = samplePlay = endOfSampleRequest = speedLevel = assist = assistEnd = 0;
    const int32_t next = GetTutorialMenu().NextItemIndex(itemIndex);
    if (next < 0) return;
    GetTutorialMenu().PlaceCursorOnItem(next);
    SelectItem(0, next);
    ResetSteps(true, true);
}

void CTutorialManager::SelectCursorItem()
{
    const int32_t row = GetTutorialMenu().CursorRowCode();
    itemStarted = samplePlay = endOfSampleRequest = speedLevel = assist = assistEnd = 0;
    SelectItem(0, row >= 0 && row < 10000 ? row : 0);
    ResetSteps(true, true);
}

void CTutorialManager::OpenMenu(const TutorialSelectRequest& request) { GetTutorialMenu().Open(request); }

void CTutorialManager::CloseMenu()
{
    CTutorialMenu& menu = GetTutorialMenu();
    if (menu.result != 1) {
        menu.filterIndex = menu.openingFilter;
        menu.RebuildRows();
    }
    filter = menu.filterIndex;
    menu.ReleaseResources();
}

void CTutorialManager::StartSamplePlay()
{
    Restart(false);
    samplePlay = 1;
    endOfSampleRequest = assist = 0;
}

void CTutorialManager::StartAssistPlay()
{
    assistEnd = sampleCursor.position;
    Restart(true);
    endOfSampleRequest = 0;
    assist = samplePlay = 1;
}

void CTutorialManager::StopSamplePlay()
{
    Restart(false);
    endOfSampleRequest = assist = samplePlay = 0;
}

// ---- courses ----

bool BuildTutorialCoursePath(int32_t courseNumber, std::string& out)
{
    switch (courseNumber) {
    case -1: out = "./grpdat/tutorial/_tutorial/"; return true;
    case -2: out = "./grpdat/tutorial/_scoreattack/"; return true;
    case -3: out = "./grpdat/tutorial/_timeattack/"; return true;
    case -4: out = "./grpdat/tutorial/_survival/"; return true;
    default: break;
    }
    if (courseNumber < 0) {
        out = "./grpdat/tutorial/_tutorial/";
        return true;
    }
    const char* name = GetCharaShortName(uint32_t(courseNumber));
    if (name == nullptr || name[0] == '\0') return false;
    out = std::string("./grpdat/tutorial/") + name + "/";
    return true;
}

CTutorialChara* GetTutorialCourseRecord(int32_t courseNumber)
{
    if (courseNumber <= -2 && courseNumber >= -4) return &g_arcadeCourse;
    if (courseNumber < 0) return &g_commonCourse;
    if (courseNumber >= 100) return nullptr;
    if (g_charaCourses.size() <= size_t(courseNumber)) g_charaCourses.resize(size_t(courseNumber) + 1);
    auto& slot = g_charaCourses[size_t(courseNumber)];
    if (!slot) slot = std::make_unique<CTutorialChara>();
    return slot.get();
}

int LoadAllCourseDefinitions()
{
    const auto load = [](int32_t courseNumber) {
        std::string folder;
        if (!BuildTutorialCoursePath(courseNumber, folder)) return;
        CTutorialChara* c = GetTutorialCourseRecord(courseNumber);
        c->Clear(true);
        c->LoadDefinitionFiles("./grpdat/tutorial/", folder, false);
        c->Load();
    };
    load(kCommonCourse);
    for (int32_t chara = 0; chara < kTutorialSummaryCharacters; ++chara) {
        if (IsCharaEntryValid(uint32_t(chara))) load(chara);
    }
    return 1;
}

void CountCourseItems()
{
    CTutorialManager& m = GetTutorialManager();
    m.commonItems = GetTutorialCourseRecord(kCommonCourse)->GetItemCount();
    m.missionItems = 0;
    for (int32_t chara = 0; chara < kTutorialSummaryCharacters; ++chara) {
        m.missionItemsOf[size_t(chara)] = 0;
        m.categoryItemsOf[size_t(chara)] = {0, 0};
        if (size_t(chara) >= g_charaCourses.size() || !g_charaCourses[size_t(chara)]) continue;
        const CTutorialChara& c = *g_charaCourses[size_t(chara)];
        const int32_t n = c.GetItemCount();
        m.missionItemsOf[size_t(chara)] = n;
        m.missionItems += n;
        if (!c.definition) continue;
        for (int k = 1; k <= 2; ++k) {
            if (size_t(k) >= c.definition->menus.size()) continue;
            const int32_t category = c.definition->menus[size_t(k)]->category;
            for (const auto& item : c.definition->items) {
                if (item->category == category) ++m.categoryItemsOf[size_t(chara)][size_t(k - 1)];
            }
        }
    }
}

void ReleaseTutorialResources()
{
    g_commonCourse.Clear(true);
    g_arcadeCourse.Clear(true);
    for (auto& c : g_charaCourses) {
        if (c) c->Clear(true);
    }
    GetTutorialManager().SetCourse(nullptr);
    GetTutorialMenu().SetCourse(nullptr);
}

int32_t StartTutorialItem()
{
    CTutorialManager& m = GetTutorialManager();
    CTutorialMenu& menu = GetTutorialMenu();
    m.SetCourse(menu.Course());
    m.courseChara = menu.courseChara;
    m.previousEnemyType = 0;
    const int32_t row = menu.CursorRowCode();
    m.SelectItem(0, row >= 0 && row < 10000 ? row : 0);
    m.filter = menu.filterIndex;
    return ApplyTutorialItemSettings(0);
}

int32_t ApplyTutorialItemSettings(int32_t force)
{
    CTutorialManager& m = GetTutorialManager();
    const int32_t playerSide = GetBtlStatus().localSide & 1, enemySide = playerSide ^ 1;
    const CTutorialInfo_Item* item = m.CurrentItem();
    int32_t playerChara = 0;
    if (GetBtlStatus().battleMode == 4) {
        playerChara = item ? item->player : 0;
        m.courseKind = kCourseTutorial;
    } else {
        playerChara = std::max(m.courseChara, 0);
        m.courseKind = kCourseMission;
    }
    const int32_t enemyChara = item ? item->enemy : 1;
    const int32_t enemyType = item ? item->enemytype : 0;
    const bool was19 = m.previousEnemyType == 19;
    m.previousEnemyType = enemyType;
    PLAYER_SELECT& p = GetPlayerSelect(playerSide);
    PLAYER_SELECT& e = GetPlayerSelect(enemySide);
    const bool changed = force != 0 || p.chara != playerChara || e.chara != enemyChara;
    p.chara = playerChara;
    p.control = 0;
    p.ownerSide = playerSide;
    e.chara = enemyChara;
    e.control = 1;
    e.ownerSide = enemySide;
    e.color = enemyChara == playerChara && p.color == 0 ? 1 : 0;
    if (changed) return 1;
    if (enemyType == 19) return 255;
    if (was19) return 254;
    return 0;
}

// ---- the battle's lesson neighbour ----

namespace {

class CLessonBattle : public IBattleLessonServices {
public:
    void LessonStep(bool logic, bool draw) override
    {
        CTutorialManager& m = GetTutorialManager();
        if (!m.DrivesBattle()) return;
        if (logic) m.Update();
        if (draw) m.Draw();
    }
    bool LessonInput(CHARA_DATA& c, int& direction, uint32_t& buttons) override
    {
        CTutorialManager& m = GetTutorialManager();
        if (!m.DrivesBattle()) return false;
        return m.GetScriptedInput(c, direction, buttons) != 0;
    }
    void LessonHit(CHARA_DATA& attacker, CHARA_DATA& defender, bool guarded) override
    {
        CTutorialManager& m = GetTutorialManager();
        if (m.DrivesBattle()) m.OnHitReport(attacker, defender, guarded);
    }
    void LessonRoundStart() override
    {
        // A challenge plays one of its items, drawn afresh for every round.
        CTutorialManager& m = GetTutorialManager();
        if (m.IsChallengeBattle()) m.PickRandomItem();
        m.OnRoundStart();
    }
    void LessonPlaceFighters() override
    {
        if (!IsTutorialOrSkillTraining()) return;
        if (const CTutorialInfo_Item* item = GetTutorialManager().CurrentItem()) PlaceLessonFighters(*item);
    }
    bool LessonSlowFrame() override { return IsTutorialOrSkillTraining() && GetTutorialManager().SlowFrame(); }
    // The sample word is the assist flag; the flags are sample play and the end-of-sample request.
    MISSION_SAMPLE_STATE MissionSample() override
    {
        const CTutorialManager& m = GetTutorialManager();
        return {m.assist, m.samplePlay, m.endOfSampleRequest};
    }
};
CLessonBattle g_lessonBattle;

}  // namespace

void ConnectLessonBattle() { Battle().ConnectServices(g_lessonBattle); }

// ---- the lesson pause menu ----

namespace {

// The course-completion message: a timed window only the player's side may answer.
std::unique_ptr<CSceneMessageDlg> g_completionWindow;

void ShowCompletionMessage(const CTutorialManager& m)
{
    const CTutorialMenu& menu = GetTutorialMenu();
    const auto& filters = m.course->definition->filters;
    const size_t filter = size_t(menu.filterIndex);
    if (filter >= filters.size() || filters[filter]->compmessage.empty()) return;
    g_completionWindow = std::make_unique<CSceneMessageDlg>();
    CSceneMessageDlg& dlg = *g_completionWindow;
    dlg.Setup(5, 0);
    dlg.SetMessageText(filters[filter]->compmessage.c_str(), 0);
    dlg.SetInputOption(0, m.PlayerSide());
    dlg.timeout.enabled = 1;
    dlg.timeout.framesLeft = 60;
    dlg.Open();
}

}  // namespace

void NoteLessonRoundOver()
{
    CTutorialManager& m = GetTutorialManager();
    if (m.course == nullptr || m.result != 1 || m.completeShown) return;
    if (m.IsCourseCompleted(true)) {
        m.completeLatch = 1;
        m.completeShown = 1;
        if (m.course->definition) ShowCompletionMessage(m);
    }
}

bool IsLessonCompletionMessageShowing() { return g_completionWindow != nullptr; }

bool StepLessonCompletionMessage()
{
    if (!g_completionWindow) return false;
    g_completionWindow->Update();
    g_completionWindow->Draw();
    if (g_completionWindow->result == 0) return true;
    g_completionWindow.reset();
    return false;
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
    if (g_missionRowCursor >= 0 && rows > 0) menu.rowCursor.cursor = std::min(g_missionRowCursor, rows - 1);
    // A header row is no mission: on to the first mission under it.
    while (menu.CursorRowCode() >= kTutorialHeaderRow && menu.rowCursor.cursor + 1 < rows) ++menu.rowCursor.cursor;
    CTutorialManager& m = GetTutorialManager();
    m.SelectCursorItem();
    m.bgmNumber = GetCurrentBgmNumber();
    CSceneControl::RequestVersusLoad(0, 0);
    SetSceneEntryParam(1);
}

void SwitchMissionToTraining()
{
    CTutorialManager& m = GetTutorialManager();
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
        if (m.result != 0) {
            m.ResetSteps(true, true);
            m.SaveCheckpoint();
        }
        m.Restart(false);
        break;
    case 7:  // next lesson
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
    default: break;
    }
}
