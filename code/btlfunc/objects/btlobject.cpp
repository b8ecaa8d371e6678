/*
 * Builds, resets and tears down the records of battle objects and fighters, and follows the id
 * links between them. A reset runs in layers: the fighter's version clears its per-player words,
 * then calls the common one, which first clears the running battle state and then identity,
 * health, gauge and position. Links are ids looked up at each use, so an id that no longer
 * resolves ends in a fallback or null. What a character has loaded outlives a reset and goes only
 * when the fighter's data is released, which resets first and frees afterwards.
 */
#include "code/btlfunc/objects/btlobject.h"

#include "code/btlfunc/objects/battlefinishlist.h"
#include "code/btlfunc/objects/btlpcstring.h"
#include "code/btlfunc/objects/btltalk.h"
#include "librariesandsdks/dxtools/formats/int32wrap.h"

namespace {

void ResetAnimPlayer(CJudraAnimPlayer& player)
{
    player = CJudraAnimPlayer{};
}

} // namespace

CHARA_DATA::CHARA_DATA() : CHARA_DATA(0) {}

// recordKind is const, so the kind given here holds for the record's whole life; IsLive and KindOf
// rely on it instead of a virtual call.
CHARA_DATA::CHARA_DATA(uint8_t kind) : recordKind(kind)
{
    ResetAnimPlayer(player);
    gauge.max = SP_GAUGE::kStock;
    gauge.Reset();
    // FLASH_STATE starts with word 0, but this record rests at -1, so the value must be set again
    // wherever the record is replaced.
    colour.word = -1;
}

CHARA_DATA::~CHARA_DATA() = default;

// Looks one owner up, or at the object itself when it has none, and asks the player linked there.
// An owner id that is set but no longer resolves gives null; the object's own link is not tried
// then.
const CHARA_DEFINITION* CHARA_DATA::GetCharaDef() const
{
    const CHARA_DATA* base = owner ? ResolveObject(owner) : this;
    if (!base) return nullptr;
    const PLAYER_DATA* p = ResolvePlayer(base->playerLink);
    return p ? p->GetCharaDef() : nullptr;
}

// Never null: a root id of 0 and one that no longer resolves both give the object itself.
CHARA_DATA* CHARA_DATA::GetRootChara()
{
    CHARA_DATA* r = root ? ResolveObject(root) : nullptr;
    return r ? r : this;
}

// Tries the links in the opposite order to GetCharaDef: the object's own player link first, then
// its owner's. Only one owner level is followed.
PLAYER_DATA* CHARA_DATA::GetRootPlayer() const
{
    if (PLAYER_DATA* p = ResolvePlayer(playerLink)) return p;
    const CHARA_DATA* o = ResolveObject(owner);
    return o ? ResolvePlayer(o->playerLink) : nullptr;
}

bool IsStopFlaggedFighter(const CHARA_DATA& o)
{
    const PLAYER_DATA* p = o.IsFighter() ? o.GetRootPlayer() : nullptr;
    // The address test matters because class 0, the fighter class, is also the default of a new
    // record. Only the player's own record counts, not an object linked to a stopped player.
    return p != nullptr && p == &o && p->stopFlag != 0;
}

int32_t CHARA_DATA::GetPatternVariable(int index) const
{
    return (index >= 0 && index < kPatternVariableCount) ? patternVariables[size_t(index)] : 0;
}

bool CHARA_DATA::SetPatternVariable(int index, int32_t value)
{
    if (index < 0 || index >= kPatternVariableCount) return false;
    patternVariables[size_t(index)] = value;
    return true;
}

// Key 37 lowers counter 3 by 7, so a count of 9 becomes 2 and a count of 5 stops at 0 instead of
// wrapping round the byte. Key 100 would name counter 10 and is refused; key 0 succeeds and
// changes nothing.
bool CHARA_DATA::LowerObjectCounter(uint32_t key)
{
    const uint32_t counter = key / 10;
    if (counter >= uint32_t(kObjectCounterCount)) return false;
    uint8_t& c = objectCounters[counter];
    const uint32_t step = key % 10;
    c = uint8_t(c > step ? c - step : 0);
    return true;
}

void CHARA_DATA::RebasePosition(const CHARA_DATA& other)
{
    // Positions wrap at 32 bits as the battle's other position arithmetic does.
    const int32_t worldX = AddWrap32(other.posX, other.baseX);
    const int32_t worldY = AddWrap32(other.posY, other.baseY);
    // The old base is still needed here, so the bases are written last. With position 500 on base
    // 200 and the other object at world 300, the position becomes 400 on base 300: still world
    // 700.
    posX = SubWrap32(AddWrap32(posX, baseX), worldX);
    posY = SubWrap32(AddWrap32(posY, baseY), worldY);
    baseX = worldX;
    baseY = worldY;
}

// Leaves health, gauge, side, facing, player link and current pattern alone; ResetState handles
// those. The base goes to 0 while posX and posY stay, so the world position becomes the bare
// position.
void CHARA_DATA::ClearBattleState()
{
    changeKind = 0;
    ResetAnimPlayer(player);
    objectFlags = processFlags = existFlags = 0;
    objectCountKey = 0;
    cameraShiftX = cameraShiftY = 0;
    ownMotion = knockMotion = BTLVECTOR{};
    decayMotion.fill(BTLVECTOR{});
    sineX = sineY = WAVE_RECORD{};
    lastKnockVx = 0;
    pendingDx = pendingDy = 0;
    held = 0;
    baseX = baseY = 0;
    lastContactFlags = contactFlags = 0;
    drawPriority = 0;
    priorityKind = 0;
    sortOrder = 0;
    commandDelayMode = commandDelay = commandByte = 0;
    hitStop = hitStopDelay = 0;
    // Only this byte of the overrides is cleared here; the timed ones keep running until
    // ResetState replaces the whole record.
    overrides.hitThrough = 0;
    moveState = surgeByte = guardFlag = guardCompanion = shieldKind = shieldResult = vguardTime = 0;
    pendingHitStop = offStage = wallCount = captureByte = hitLimitCancel = inputLock = 0;
    kxtConvertCount = spareByte = hitsLeft = attackHits = hitCountCopy = 0;
    attackSerial = 0;
    skillLevel = 0;
    gainRates.fill(0);
    swingBoost = 0;
    counterHitByte = counterHitCopy = lowLifeCopy = 0;
    perMoveBytes.fill(0);
    hitMarkByte = 0;
    invincibility.fill(0);
    dashCounter = stanceCounter = 0;
    vectorRestart = 0;
    vectorFrames.fill(0);
    hitProcessByte = 0;
    recoveryScaling = airRecoveryAllowed = groundRecoveryAllowed = wallRecoveryAllowed = 0;
    airRecoveryTime = minAirRecoveryTime = 0;
    recoverByte = hitsTakenThisFrame = hitShakeTime = boundEffectNumber = boundEffectFrames = 0;
    hitValue = minScaling = 0;
    knockState = knockRequest = BOUND_RECORD{};
    boundFlag = boundFree = 0;
    objectCounters.fill(0);
    patternVariables.fill(0);
    startCorrectTiming.fill(0);
    boundCorrection = comboCorrection = attackHitCounter = 0;
    flash = FLASH_STATE{};
    colour = FLASH_STATE{};
    colour.word = -1;
    hitRectCount = 0;
    hitRects.fill(HIT_RECT_ENTRY{});
    threeCounters.fill(0);
    lastDamaged = lastCaught = lastHit = 0;
    attackHitX = attackHitY = 0;
    caughtPattern = caughtFrame = 0;
    stopKey = 0;
    linked = 0;
    linkActive = 0;
    // The old parent's child list is not touched and still names this object, which is why
    // DetachAllChildren checks the parent before cutting a link.
    owner = parent = root = 0;
    stopKeyByte = 1;
    input.Clear();
    rawInput.Clear();
    frameCounter = 0;
    perMoveFlags.fill(0);
    airJump = frameUpdatePasses = frameUpdateCalls = 0;
    stuckCounter = 0;
    updateCounters.fill(0);
    moveUniqueId = parentMoveUniqueId = moveWord = rememberedMoveId = 0;
    cancelSnapshot.fill(0);
    hitCheckFlags = tutorialFlags = recoverFlags = 0;
    // Replaced whole rather than zeroed, since some defaults are not 0: the release pattern is -1
    // and air jumps are allowed.
    scriptWords = SCRIPT_OBJECT_WORDS{};
    currentMove.Clear();
    pendingMove.Clear();
    previousMove.Clear();
    // Children lose their parent; the list and its storage go.
    chara::DetachAllChildren(*this);
}

void CHARA_DATA::ResetState(int32_t objectClassValue)
{
    ClearBattleState();
    ribbon.reset();
    ownerSlot = charaNumber = controlByte = dataOwner = 0;
    objectClass = objectClassValue;
    objectType = 0;
    selectedColour = 0;
    roundWord = 0;
    paletteSlots.fill(0);
    enabledWord = 1;
    setupByte = drawType = 0;
    attackBoxMark = hurtBoxMark = 0;
    health = recoverableHealth = regenDelay = 0;
    lowLifeMark = stateByte = 0;
    gauge.Reset();
    if (playerLink) {
        // Must come before playerLink is cleared below. The owner is already 0, so an effect finds
        // its definition through its own link, while a fighter answers with the one it holds.
        if (const CHARA_DEFINITION* def = GetCharaDef()) gauge.Configure(*def);
    }
    posX = posY = posZ = 0;
    side = killByte = 0;
    objectNumber = 0;
    overrides = CHARA_OVERRIDES{};
    angle.fill(0);
    scaleX = scaleY = 0.0f;
    facing = requestedFacing = enemyFacing = framesSinceTurn = landed = landingPending = guardPlus = 0;
    currentPattern = nullptr;
    currentFrame = nullptr;
    frameExtra = 0;
    patternTable = nullptr;
    // Virtual: a fighter zeroes its stored input, while a plain object's SetComInput does nothing.
    ClearComInput();
    playerLink = 0;
}

PLAYER_DATA::PLAYER_DATA() : CHARA_DATA(1)
{
    usedMoves.Reserve(32);
    usedPatterns.Reserve(32);
    ClearInputHistory(history);
}

// The owned records free themselves; a reset would reach into the running battle.
PLAYER_DATA::~PLAYER_DATA() = default;

// Keeps the definition, move list, texts, finish list, speech balloon and extra gauge. Afterwards
// the fighter is not in use, so IsLive is false until inUse is set again.
void PLAYER_DATA::ResetState(int32_t objectClassValue)
{
    playerWord2 = 0;
    stopFlag = 0;
    playerFlags = 0;
    playerWord = 0;
    ClearInputHistory(history);
    valueTable.fill(0);
    perCombo.fill(0);
    lastHitIndex = -1;
    fiveWords = {0, 0, 0, -1, 0};
    roundEndFlags = 0;
    roundWords.fill(0);
    guardCount = 0;
    firstAttackMark = 0;
    usedMoves.Release();
    usedPatterns.Release();
    twoWords.fill(0);
    armourSuppress = 0;
    // Both skill-check records: each half starts with skill -1, every other word 0.
    skillState.Reset();
    for (std::array<int32_t, 10>& half : secondSkillCheck) {
        half.fill(0);
        half[0] = -1;
    }
    airSkillState = airSkillWord = shieldTiming = 0;
    positionBufferFlag = 1;
    positionBufferWord = 0;
    lastSkillCount = 0;
    for (auto& name : lastSkillNames) name.fill(0);
    flagByte = 0;
    seType = -1;
    chordStates.fill(0);
    reductionValue = reductionDelay = 0;
    modeWord = 0;
    lastMoveStatus = {};
    lastHitStatus.fill(0);
    comboLimitIndex = 0;
    comboLimitSet.fill(0);
    spCommandFlags.fill(0);
    pp.fill(0);
    // The command list's counters start again: no entry is held back, no special use noted.
    if (CBtlSkillCommandList* list = skillState.commands.get()) RestartSkillCommands(*list);
    afterImage.Restart();
    // A plain pointer, null for some players; the record is restarted here but not freed.
    if (aura) aura->Reset();
    CHARA_DATA::ResetState(objectClassValue);
    inUse = 0;
}

void PLAYER_DATA::ReleaseData()
{
    // Comes before the frees because the common reset may still read the definition to configure
    // the gauge.
    ResetState(0);
    definition.reset();
    extraGauge.reset();
    moveList.reset();
    strings.reset();
    finishList.reset();
    talk.reset();
}

namespace chara {

// Children stay in the battle and keep their owner and root ids; only the parent link goes. Works
// at the end of ClearBattleState because o.id is not cleared there.
void DetachAllChildren(CHARA_DATA& o)
{
    // A slot the list still names may hold another object by now: only a child that still
    // names o as its parent loses the link.
    for (ObjectId id : o.children) {
        if (CHARA_DATA* c = ResolveObject(id); c && c->parent == o.id) c->parent = 0;
    }
    o.children.clear();
    o.children.shrink_to_fit();
    // The count is held apart from the vector, so both must be emptied together.
    o.childCount = 0;
}

}  // namespace chara
