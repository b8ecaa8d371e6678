/*
 * Runs a lesson inside the battle: each logic step reads the pad for the talk, refreshes the state
 * of both sides, evaluates the item's steps and turns the outcome into a finish call. The battle
 * reaches the manager through the service object at the end, which passes on logic and draw steps,
 * hits, scripted inputs and round starts. OnRoundStart clears lessonRunning, and Update sets it
 * again once the opening is through and the fight is on; until then neither steps nor time are
 * judged. The methods share their counters, recording cursors and ending words in the one
 * CTutorialManager.
 */
#include "code/scene/tutorial/tutomanager.h"

#include <algorithm>
#include <cstdlib>

#include "code/btlfunc/camera/btlcamera.h"
#include "code/btlfunc/hits/btlgaugegain.h"
#include "code/btlfunc/rounds/btlannounce.h"
#include "code/btlfunc/rounds/btllessonmode.h"
#include "code/btlfunc/objects/btlobjaction.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/btlfunc/objects/btltagswitch.h"
#include "code/btlfunc/training/btltrainingmode.h"
#include "code/scene/battle/battleend.h"
#include "code/sceneproc/battle/battlesetup.h"
#include "code/scene/tutorial/tutodefine.h"
#include "code/scene/tutorial/tutopart.h"
#include "code/padinput/padstate.h"
#include "code/btlfunc/camera/btlcamerafighters.h"
#include "code/btlfunc/motion/btlmove.h"

namespace {

// Upper bound for postSuccessWait. EndItem starts the count at 1, so a move that is still running
// is let go after 299 further counts.
constexpr int32_t kPostSuccessLimit = 300;

// Values without a case of their own, 0 included, give code 1, which the caller takes as "leave
// the fighters where the round put them".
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
    // Stays null when no focus is active, which selects the placement around the centre below. On
    // equal distances the lower slot remains the anchor, because the comparison is strict.
    PLAYER_DATA* anchor = nullptr;
    if (focused) {
        for (int32_t slot = 0; slot < kFighterSlots; ++slot) {
            PLAYER_DATA& p = w.Player(slot);
            if (!tutopart::IsMainCharacter(p)) continue;
            if (anchor == nullptr || std::abs(p.posX) > std::abs(anchor->posX)) anchor = &p;
        }
    }
    for (int32_t slot = 0; slot < kFighterSlots; ++slot) {
        PLAYER_DATA& p = w.Player(slot);
        if (!tutopart::IsMainCharacter(p) || &p == anchor) continue;
        // Positions are in 1/128 pixel. With d = 200 the anchored case puts the other fighter 200
        // * 128 = 25600 units away; the centred case moves each fighter 200 * 64 = 12800 units
        // from the middle, which gives the same gap when they face each other.
        if (anchor != nullptr) {
            // In front of the anchor fighter (facing 0 looks to the right).
            p.posX = anchor->posX + (anchor->facing != 0 ? -1 : 1) * d * 128;
        } else {
            // On its own side of the centre: a fighter facing right stands left of it.
            p.posX = (p.facing != 0 ? 1 : -1) * d * 64;
        }
    }
    // Both calls follow the last position write, so the view is set up from the final places. A
    // startdistance of 0 has returned earlier and does not reach them.
    UpdateBattleCamera(false);
    StartRoundView();
}

}  // namespace

// ---- the lesson's frame in the battle ----

void CTutorialManager::Update()
{
    CBattleWorld& w = Battle();
    if (course == nullptr || w.g.BattleCreated == 0 || w.g.NetworkStop != 0) return;
    const CTutorialInfo_Item* item = CurrentItem();
    const int32_t player = PlayerSide();
    UpdateLessonCompletionMessage();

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
        // Written even when the pad is empty, so a press from the last step is not seen twice. The
        // direction, by contrast, keeps its last value then.
        talkReader.inputButtons = buttons;
        talkReader.Update();
    }
    // The lesson starts once the round opening is through the item's talk (a lesson's opening
    // plays it; a challenge's plays none) and the round is fighting.
    if (!lessonRunning && item != nullptr && talkRow == 0 && (talkFlag != 0 || !IsTutorialOrSkillTraining()) &&
        IsFightInProgress()) {
        lessonRunning = 1;
    }

    HandOverEnemyReversal();
    SampleInputHistory();

    // These are rebuilt from zero in each step, so a state that has ended leaves no trace.
    // anyReaction covers both sides together, while busy and stateCode are kept per side.
    anyReaction = 0;
    busy.fill(0);
    stateCode.fill(0);
    for (int32_t slot = 0; slot < kFighterSlots; ++slot) {
        PLAYER_DATA& p = w.Player(slot);
        // busy and stateCode are indexed by side, so a side number above 1 has to be left out
        // here.
        if (!tutopart::IsMainCharacter(p) || p.side > 1) continue;
        const bool hit = tutopart::InHitState(p) || tutopart::HasReactionFlag(p);
        if (hit) anyReaction = 1;
        if (!chara::IsMoveAble(p) || hit) busy[p.side] = 1;
        // A side with two main characters takes the code of the higher slot, since this assigns,
        // whereas busy stays set as soon as one of them is busy. A negative status counts as 0.
        stateCode[p.side] = std::max(chara::PositionStatus(p), 0);
    }
    if (!lessonRunning) return;

    // The fall-back rules run first, so the evaluation works with the step they leave current;
    // shownStep is then derived from the result of both.
    CheckStepReset(true);
    UpkeepGauges();
    EvaluateFrame();
    // Steps without text are passed over for display: with step 2 current and steps 2 and 3 empty,
    // step 4 is shown. If no later step has text, the current one stays.
    shownStep = currentStep;
    for (int32_t i = currentStep; i < GetStepCount(); ++i) {
        if (const CTutorialInfo_SkillItem* s = Step(i); s && !s->text.empty()) {
            shownStep = i;
            break;
        }
    }
    // Time counts only outside a pause and with a positive limit; a failed_time of 600 fails the
    // item on the 600th counted step. AreStepsDone is asked before the failed flag below, so
    // finishing on that very step is still a success.
    if (!tutopart::IsPaused(w) && item != nullptr && item->failed_time > 0) {
        ++elapsed;
        if (elapsed >= item->failed_time) failed = 1;
    }
    // ending and result must both be 0, which keeps one run from ending twice. A pause or the end
    // of the round also holds the ending back, except for items with ko set.
    const bool mayEnd = ending == 0 && result == 0 && (!(tutopart::IsPaused(w) || tutopart::RoundEnding(w)) || (item && item->ko));
    // Three ways to end: the player's own run stores its result, an assisted run ends successfully
    // without storing one, and a pure demonstration only turns a failure into a request to end the
    // sample. An arcade course without assist ends nothing here.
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
    // A round start sets this to -30, so it counts up to 0 and rests there. A value above 0 counts
    // on, and once it passes 4 it asks for a restart, provided autoRestart is on and the battle
    // mode is 5.
    if (restartCounter != 0) {
        ++restartCounter;
        if (restartCounter > 4 && autoRestart && GetBtlStatus().battleMode == 5) restartRequested = 1;
    }
    // The watch holds only as long as the step's fighter stays in the remembered move; another
    // move name ends it.
    if (partnerWatch && tutopart::CurrentMoveName(PlayerCharacter(stepMember)) != partnerMove) partnerWatch = 0;
    // Waits for the fighter to leave the move that completed the item, so the wait ends at the
    // first change of move name or at the limit.
    if (postSuccessWait != 0) {
        ++postSuccessWait;
        const std::string now = tutopart::CurrentMoveName(PlayerCharacter(stepMember));
        if (now != postSuccessMove || postSuccessWait >= kPostSuccessLimit) postSuccessWait = 0;
    }
    // Comes last so that the checkpoint holds the state after this step's evaluation. A
    // demonstration is left out, as OnRoundStart would otherwise resume the player at a step the
    // recording had reached.
    if (!IsSamplePlay()) SaveCheckpoint();
}

// An item without a talk counts as not playing, so nothing waits for a reader that has no text to
// finish.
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
    // Both sides are hidden first and the player's is shown again below, so a change of the option
    // takes effect at the next call. The active fighter is looked up anew as well, since a tag
    // switch can change it.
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

// Plays the sound and the finish call for both outcomes, then endtype decides: 0 marks a fighter
// so that the round ends, other values clear the steps and let the same round go on. `silent`
// suppresses the stored result and the offer of the next item, not the call.
void CTutorialManager::EndItem(bool success, bool silent)
{
    const CTutorialInfo_Item* item = CurrentItem();
    // A missing item is treated like endtype 0, so the round still comes to an end.
    const bool finishRound = item == nullptr || item->endtype == 0;
    IBattleSoundServices& sound = *Battle().Services().sound;
    int32_t losingSide = PlayerSide() ^ 1;
    if (success) {
        if (!silent) {
            // A stored 1 is a clear at normal speed and is not overwritten; 10 is a clear with a
            // speed level set. A later normal clear therefore turns 10 into 1, while a second
            // slowed clear writes 10 again without marking the settings as changed. Only a former
            // 0 with an existing result byte is reported as a first clear.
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
    // The lesson's own finish call: SUCCESS or FAILED.
    CBtlAnnounce_Ko& call = GetBtlAnnounceKo();
    call.finishKind = success ? 8 : 9;
    call.tutorialFlag = 1;
    call.noCall = 0;
    call.StartFinishAnnouncement();
    // Slots alternate between the sides. With the player on side 0 and stepMember 1, a failure
    // marks slot 0 + 2 * 1 = 2, and a success marks slot 1, the enemy's first. Returning with
    // ending at 1 keeps Update from ending the item again.
    if (finishRound) {
        // The losing side's fighter carries the lesson's end into the round flow.
        const int32_t slot = losingSide + (success ? 0 : 2 * stepMember);
        PLAYER_DATA& p = Battle().Player(slot);
        if (PLAYER_DATA* root = p.GetRootPlayer()) root->roundWords[3] = success ? 1 : 2;
        else p.roundWords[3] = success ? 1 : 2;
        ending = 1;
        return;
    }
    // The round goes on, so result and ending go back to 0; otherwise Update would refuse the next
    // success or failure. The current move is remembered to start the wait that Update counts.
    result = 0;
    ResetSteps(true, true);
    postSuccessWait = 1;
    postSuccessMove = tutopart::CurrentMoveName(PlayerCharacter(stepMember));
    // Goes from 0 to 1 when a further item exists and to -1 when there is none; a value already
    // set is kept.
    if (!silent && nextItemState == 0) nextItemState = NextItemExists() ? 1 : -1;
    ending = 0;
}

// The course kind alone is not enough: the battle must also be in mode 0 with a playKind from 2 to
// 4.
bool CTutorialManager::IsChallengeBattle() const
{
    const BTL_STATUS& status = Battle().status;
    return course != nullptr && courseKind == kCourseArcade && status.battleMode == 0 && status.playKind >= 2 &&
           status.playKind <= 4;
}

// The common gate of the service object: outside these battles its steps, inputs and hits do not
// reach the manager, and OnRoundStart returns at once.
bool CTutorialManager::DrivesBattle() const { return IsTutorialOrSkillTraining() || IsChallengeBattle(); }

bool CTutorialManager::NextItemExists() const { return GetTutorialMenu().NextItemIndex(itemIndex) >= 0; }

void CTutorialManager::OnHitReport(CHARA_DATA& attacker, CHARA_DATA& defender, bool guarded)
{
    const CTutorialInfo_Item* item = CurrentItem();
    if (item == nullptr || !lessonRunning) return;
    const int32_t player = PlayerSide();
    // A hit by an object belongs to the character at its root; a character without a root stands
    // for itself.
    CHARA_DATA* root = attacker.GetRootChara();
    if (root == nullptr) root = &attacker;
    if (attacker.side == player && root == PlayerCharacter(stepMember) && result == 0) {
        if (const CTutorialInfo_SkillItem* step = Step(currentStep)) {
            // Evaluates the steps at the moment of contact instead of waiting for the next Update.
            // Reset kind 1 wants an unguarded hit, while kinds 3 and 5 take guarded ones too.
            if ((step->reset == 1 && !guarded) || step->reset == 3 || step->reset == 5) EvaluateSteps(root, true);
        }
    }
    if (item->failed_damage.empty() && item->failed_guard.empty() && item->failed_guarded.empty()) return;
    const MOVE_NAMES names = tutopart::MoveNamesOf(attacker);
    // failed_damage lists moves the player must not be hit by, failed_guard moves the player must
    // not guard, and failed_guarded the player's own moves that the enemy must not guard. The
    // names are those of the attacker itself, not of its root. Only the flag is set here; Update
    // decides the ending.
    if ((defender.side == player && !guarded && tutopart::InList(item->failed_damage, names)) ||
        (defender.side == player && guarded && tutopart::InList(item->failed_guard, names)) ||
        (attacker.side == player && guarded && tutopart::InList(item->failed_guarded, names))) {
        failed = 1;
    }
}

// Returns 1 when a recording supplies the input and 0, with direction and buttons untouched, when
// it does not. The player is driven only during sample play; the other side is driven then too,
// and also whenever the enemy type is 255.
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
    // A pause gives neutral input without advancing the cursor, so the recording goes on from the
    // same entry afterwards.
    if (tutopart::IsPaused(Battle())) {
        direction = 0;
        buttons = 0;
        return 1;
    }
    // Read before Advance, so the entry at the starting position is played too. A finished
    // recording without entries yields neutral input.
    const uint16_t entry = cursor->finished && cursor->length <= 0 ? 0 : cursor->CurrentEntry();
    cursor->Advance();
    // The high byte is the direction and the low six bits are the buttons: 0x0611 gives direction
    // 6 and buttons 0x11.
    direction = entry >> 8;
    buttons = entry & 0x3fu;
    // Assist plays the recording up to assistEnd and then hands control back by clearing
    // samplePlay. assist itself stays set, so Update still ends the item without storing a result.
    if (assist && isPlayer) {
        if (cursor->finished || cursor->position >= assistEnd) {
            cursor->position = 0;
            cursor->finished = false;
            samplePlay = 0;
        }
    } else if (cursor->finished) {
        // The enemy's recording starts over for as long as the lesson needs it, whereas the end of
        // the player's is the end of the demonstration.
        if (!isPlayer) cursor->Rewind(true, Battle().random);
        else endOfSampleRequest = 1;
    }
    return 1;
}

// Called for the first round and for restarts. A started item keeps its speed and assist settings
// and may resume at its checkpoint; a fresh one begins with all of this cleared.
void CTutorialManager::OnRoundStart()
{
    CBattleWorld& w = Battle();
    if (course == nullptr || !DrivesBattle()) return;
    restartCounter = -30;
    const CTutorialInfo_Item* item = CurrentItem();
    if (itemStarted) {
        ResetSteps(true, false);
        // Items with a time limit or a failedtype have to be done in one go, so they begin at the
        // first step and ignore the checkpoint.
        const bool noFailureLimit = item != nullptr && item->failed_time == 0 && item->failedtype == 0;
        if (noFailureLimit && assist) {
            // Assist play starts from the first step; the fall-back rules apply at once.
            previousCombo = -1;
            CheckStepReset(false);
        } else if (noFailureLimit && !samplePlay) {
            // Monitoring steps directly before the checkpoint have to be watched again. With the
            // checkpoint at step 3 and steps 1 and 2 of that kind, play resumes at step 1.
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
    // An item that already has a result offers the next one from the start of the round.
    nextItemState = item != nullptr && GetItemResult(itemIndex) != 0 && NextItemExists() ? 1 : 0;
    hpRefillRequest = hpRefillState = 1;
    if (item != nullptr) PlaceLessonFighters(*item);
    for (int32_t slot = 0; slot < kFighterSlots; ++slot) {
        PLAYER_DATA& p = w.Player(slot);
        if (!p.inUse) continue;
        p.health = p.recoverableHealth = GetMaxHp(p);
        AddSpGauge(p, -100000, false);
        // EndItem leaves its outcome in this word; without clearing it the last end would carry
        // over into the new round.
        p.roundWords[3] = 0;
    }
    // A survival challenge keeps the hit points its stages carry on: the stage's set-up is put
    // back over the refill.
    if (courseKind == kCourseArcade) ApplySurvivalHp();
    // The computer plays the enemy, except where the dummy recordings drive it.
    if (item != nullptr) {
        PLAYER_DATA& enemy = w.Player(PlayerSide() ^ 1);
        if (enemy.inUse) enemy.controlByte = item->enemytype == 255 ? 0 : 1;
    }
    // The lesson can start with the player's tag partner in play.
    if (item != nullptr && item->starttagpos != 0) {
        const SIDE_TEAM_INFO& team = SideTeamInfo(PlayerSide() & 1);
        // a is the member in play and b the partner: with activeMember 0 these are memberSlots[0]
        // and memberSlots[1]. Without a valid slot for both, no switch is made.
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
        // The current number is checked before it indexes the recordings; one out of range leaves
        // the sample with a length of 0.
        const bool valid = set.current >= 0 && set.current < kTutorialRecordings;
        sampleCursor.length = valid ? set.recordings[size_t(set.current)].count : 0;
    }
    dummyCursor.Rewind(true, w.random);
    completeLatch = completeShown = 0;
    if (GetTutorialMenu().HasCourse() && IsCourseCompleted(false)) completeLatch = 1;
    // The round's opening plays the item's talk again from its start.
    lessonRunning = talkFlag = 0;
    // The first argument picks the talk: 0 the opening one, 1 the closing one used by
    // StartLessonEndTalk.
    SelectItem(0, -1);
}

// Spreads the slow frames evenly by carrying the remainder over. At level 3 the sum runs 3, 6, 9,
// 12, so the 4th, 7th and 10th of ten calls return true and the sum is back at 0. The clamp to 9
// leaves at least one call in ten false.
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

// ---- the battle's lesson neighbour ----

namespace {

// Forwards the battle's lesson calls and holds no state of its own; whatever has to last between
// calls is in the manager.
class CLessonBattle : public IBattleLessonServices {
public:
    // Logic comes before drawing, so a call that asks for both draws the state it has just
    // computed.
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
        // Must come before OnRoundStart, which takes the start positions, time limit and enemy
        // type from the current item.
        if (m.IsChallengeBattle()) m.PickRandomItem();
        m.OnRoundStart();
    }
    void LessonPlaceFighters() override
    {
        if (!IsTutorialOrSkillTraining()) return;
        if (const CTutorialInfo_Item* item = GetTutorialManager().CurrentItem()) PlaceLessonFighters(*item);
    }
    // Tests the lesson modes rather than DrivesBattle, so a challenge battle runs without the
    // slow-down.
    bool LessonSlowFrame() override { return IsTutorialOrSkillTraining() && GetTutorialManager().SlowFrame(); }
    // The item's second talk (its closing words), from the start.
    bool StartLessonEndTalk() override
    {
        CTutorialManager& m = GetTutorialManager();
        m.SelectItem(1, -1);
        m.talkReader.Reset();
        if (m.CurrentItem() == nullptr) return false;
        m.talkReader.active = 1;
        return true;
    }
    // An item without a talk is done at once, so a caller waiting for the end of the talk is not
    // held up.
    bool LessonTalkDone() override
    {
        const CTutorialManager& m = GetTutorialManager();
        return !m.HasItemTalk() || m.talkReader.finished;
    }
    bool LessonCourseCleared() override { return TakeLessonCourseCleared(); }
    bool OpenLessonClearMessage(int32_t side) override { return OpenLessonCompletionMessage(side); }
    bool LessonClearMessageOpen() override { return IsLessonCompletionMessageShowing(); }
    // The item's first talk, from the start; passed by at once when the manager says so.
    bool StartLessonIntroTalk() override
    {
        CTutorialManager& m = GetTutorialManager();
        m.SelectItem(0, -1);
        // Cleared here and set by EndLessonIntroTalk; in the lesson modes Update does not start
        // the lesson in between.
        m.talkFlag = 0;
        m.talkReader.Reset();
        if (m.CurrentItem() == nullptr) return false;
        m.talkReader.active = 1;
        if (m.talkBypass != 0) m.talkReader.PassBy();
        return true;
    }
    // Returns -1 without an item, 0 when the talk is bypassed and 1 when it is to be played.
    int32_t LessonIntroTalk() override
    {
        const CTutorialManager& m = GetTutorialManager();
        if (m.CurrentItem() == nullptr) return -1;
        return m.talkBypass != 0 ? 0 : 1;
    }
    void EndLessonIntroTalk() override { GetTutorialManager().talkFlag = 1; }
    LESSON_TIMER LessonTimer() override
    {
        const CTutorialManager& m = GetTutorialManager();
        return {m.timeLimit, m.elapsed};
    }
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
