/*
 * Holds the chosen course and item for the running lesson and answers questions about them.
 * SetCourse resets the lesson state and selects item 0; SelectItem then points the talk reader and
 * the two recording cursors at that item's data. BindResultBlock works on the course already set,
 * so it has to follow SetCourse. The queries go through CurrentItem or the sample cursor and fall
 * back to a default when there is nothing to read.
 */
#include "code/scene/tutorial/tutomanager.h"

#include <algorithm>

#include "code/btlfunc/rounds/btllessonmode.h"
#include "code/savedata/systemsaveimage.h"
#include "code/scene/tutorial/tutocomlink.h"
#include "code/scene/tutorial/tutodefine.h"
#include "code/scene/tutorial/tutopart.h"
#include "librariesandsdks/dxtools/files/eventlog.h"

CTutorialManager::CTutorialManager() { inputHistory.Init(nullptr); }

CTutorialManager& GetTutorialManager()
{
    static CTutorialManager manager;
    return manager;
}

// Null without a course or definition or with an index out of range, and also when the list entry
// itself is empty, so callers test the result.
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
    // Members of a side sit two slots apart: side 1 with member 1 gives slot 3. Other member
    // values are reduced to their lowest bit.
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
    // The refill request starts raised, so the first UpkeepGauges pass with an item outside an
    // arcade course sets health even for a ko item.
    hpRefillRequest = hpRefillState = 1;
    busy.fill(0);
    stateCode.fill(0);
    previousCombo = elapsed = timeLimit = stepFrames = speedAccumulator = 0;
    cpuBehaviour = -1;
    cpuValue1 = cpuValue2 = cpuGuard = 0;
    lessonRunning = talkFlag = 0;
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
        // Characters have equal blocks in a row, so number 5 starts five block sizes into the
        // mission part. All negative courses share the common block.
        course->resultBlock = area + kTutorialMissionBlocks + tutopart::kCharaBlockSize * size_t(courseNumber);
    } else {
        // The result area has no block for characters past 59: nothing is recorded for them.
        course->resultBlock = nullptr;
        LogDataError(__func__, __LINE__, "lesson results: character %d has no result block; nothing is recorded", courseNumber);
    }
}

void CTutorialManager::SelectItem(int32_t row, int32_t item)
{
    talkRow = row & 1;
    // An item of -1 keeps the current index, which lets a caller switch only the talk row.
    if (item != -1) itemIndex = item;
    const CTutorialTalk* talk = nullptr;
    TUTORIAL_RECORDING_SET* sample = nullptr;
    TUTORIAL_RECORDING_SET* dummy = nullptr;
    if (course != nullptr && CurrentItem() != nullptr) {
        const size_t i = size_t(itemIndex);
        const auto& talks = course->talks[size_t(talkRow)];
        // The talk and recording lists are checked one by one, because each may be shorter than
        // the item list; a missing entry leaves a null pointer.
        if (i < talks.size()) talk = talks[i].get();
        if (i < course->sampleRecordings.size()) sample = course->sampleRecordings[i].get();
        if (i < course->dummyRecordings.size()) dummy = course->dummyRecordings[i].get();
    }
    talkReader.SetTalk(talk);
    talkReader.playerSide = PlayerSide();
    talkBypass = HasItemTalk() ? 0 : 1;
    // A newly selected talk row waits for the round opening to play it again.
    talkFlag = 0;
    for (auto [cursor, set] : {std::pair{&sampleCursor, sample}, std::pair{&dummyCursor, dummy}}) {
        cursor->SetSet(set);
        cursor->position = 0;
        cursor->finished = false;
        // A set without a valid current recording gets length 0, which HasSampleRecording then
        // reports as no sample.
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
    // The unsigned casts keep the index in range even for a negative random value: -1 with 10
    // items becomes 4294967295 and gives 5. An empty course gives 0.
    if (count > 0) value = int32_t(uint32_t(Battle().random.Next()) % uint32_t(count));
    ResetSteps(true, true);
    SelectItem(0, value);
    return 1;
}

bool CTutorialManager::HasItemTalk() const
{
    // The talk is held back while the sample plays, as if the item had none.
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
    // Frames are rounded up to whole units of 60: 61 left gives 2, 60 and 1 both give 1, and 0
    // comes only when the time is used up. The -1 above means the item has no limit.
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
    // The bits combine: an item with enemy type 255 during sample play gives 3. Outside lesson
    // modes the answer is 0 whatever the item says.
    int32_t bits = 0;
    if (GetEnemyType() == 255) bits |= 1;
    if (samplePlay) bits |= 2;
    return bits;
}
