// The running battle: every object and list a snapshot saves, in one place that a test can
// create, step, save, load and compare. The game keeps one battle for the whole run; the frame
// functions act on the calling thread's battle (CBattleScope). A record a rollback restores is a
// member here, reached through its accessor (BattleInput, GetPcInfo, GetBtlCom, ...), so two
// battles in one process share nothing. The image's sections are in btlworldimage.cpp.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

// Only the headers of the records the battle holds: the modules that act on the battle include
// this header, so a header of theirs here would make each module reach all the others.
#include "code/btlfunc/camera/battlelight.h"
#include "code/btlfunc/world/battlebinding.h"
#include "code/btlfunc/camera/btlcamera.h"
#include "code/btlfunc/com/btlcomstate.h"
#include "code/btlfunc/effects/btlcutinstate.h"
#include "code/btlfunc/effects/btleffectlist.h"
#include "code/btlfunc/hits/btlclashquery.h"
#include "code/btlfunc/hits/btlhitservices.h"
#include "code/btlfunc/hits/btlhitstate.h"
#include "code/btlfunc/hits/btlpressurestate.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/info/btlrules.h"
#include "code/btlfunc/info/btlstatus.h"
#include "code/btlfunc/input/btlinput.h"
#include "code/btlfunc/input/btlinputstate.h"
#include "code/btlfunc/input/btlskillquery.h"
#include "code/btlfunc/motion/btlpushstate.h"
#include "code/btlfunc/motion/btlstop.h"
#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/objects/btlscriptwords.h"
#include "code/btlfunc/objects/btlsidestate.h"
#include "code/btlfunc/rounds/btlannounce.h"
#include "code/btlfunc/rounds/btlroundflowstate.h"
#include "code/btlfunc/rounds/btlroundintro.h"
#include "code/btlfunc/rounds/btlroundwin.h"
#include "code/btlfunc/training/btltimer.h"
#include "code/btlfunc/world/btlcharalist.h"
#include "code/btlfunc/world/btlpausecontrol.h"
#include "code/btlfunc/world/btlprocessstate.h"
#include "code/btlfunc/world/btlservices.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"
#include "network/rollback/rollbackchecksum.h"

constexpr int kFighterSlots = 12;
constexpr int kEffectPoolSize = 2000;
constexpr int kCommonEffectIndex = kFighterSlots;
constexpr int kFirstEffectIndex = kFighterSlots + 1;
constexpr int kObjectCount = kFirstEffectIndex + kEffectPoolSize;
// A snapshot block holds the whole battle with all 2,000 effects alive.
constexpr size_t kSnapshotBlockSize = 4u << 20;

// The effect objects and their table of in-use bytes (see CInUseByte), made and moved together:
// the objects keep their bytes in this table, so the two never part.
struct EFFECT_POOL {
    EFFECT_POOL();
    EFFECT_POOL(const EFFECT_POOL&) = delete;
    EFFECT_POOL& operator=(const EFFECT_POOL&) = delete;

    std::array<uint8_t, kEffectPoolSize> inUse{};
    std::array<PL_EFFECT, kEffectPoolSize> objects;
};

struct BATTLE_HUD;
// Deletes the HUD's battle state where its record is known (battlehud.cpp), so the battle needs
// only its name.
struct BATTLE_HUD_DELETER {
    void operator()(BATTLE_HUD* hud) const;
};

// The last image of a state-image section that is written from one plain record alone, with a
// copy of the record's bytes it was written from: while those bytes are the same, the image is
// copied instead of encoded again. Any changed byte, padding included, marks the image dirty.
struct SECTION_IMAGE_CACHE {
    std::vector<uint8_t> source;
    std::vector<uint8_t> image;
    bool valid = false;
};

class CBattleWorld {
public:
    static constexpr const char* kBoundContextName = "battle world (CBattleScope)";
    CBattleWorld();
    ~CBattleWorld();
    CBattleWorld(const CBattleWorld&) = delete;
    CBattleWorld& operator=(const CBattleWorld&) = delete;

    CHARA_DATA* Object(ObjectId id);
    // The object when it exists and is active, else null.
    CHARA_DATA* ActiveObject(ObjectId id);
    // The object when it is a fighter record (a fighter slot or the system object), else null.
    PLAYER_DATA* PlayerObject(ObjectId id);
    PLAYER_DATA& Player(int slot) { return players_[size_t(slot)]; }
    PLAYER_DATA& CommonEffectPlayer() { return commonEffect_; }
    PL_EFFECT& Effect(int index) { return effects_->objects[size_t(index)]; }
    // The in-use byte of pool object `index`, read from the pool's table: a walk over the pool
    // that tests only this touches none of the free objects.
    bool EffectInUse(int index) const { return effects_->inUse[size_t(index)] != 0; }
    // The first pool object at or after `from` that is in use; kEffectPoolSize when none is. A save
    // asks it once per live object, and live objects lie mostly side by side: `from` itself in use
    // is answered here, without a call. A run of free objects, most of the pool, is passed 32 table
    // entries at a time, its rest 8 at a time.
    int NextEffectInUse(int from) const
    {
        if (from >= 0 && from < kEffectPoolSize && effects_->inUse[size_t(from)] != 0) return from;
        return SkipFreeEffects(from);
    }

    // A free effect object from the pool, searched from the cursor once around; null when all
    // 2,000 are in use.
    PL_EFFECT* AcquireEffect();

    // The neighbours and the script host; all default to their least forms.
    BATTLE_SERVICES& Services() { return services_; }
    IBattleScriptHost& Scripts() { return *scripts_; }
    // Connects every neighbour that `impl` provides (one object per neighbour in the game; a test
    // fake may provide several). The others keep what they had.
    template <class T>
    void ConnectServices(T& impl)
    {
        if constexpr (std::is_base_of_v<IBattleCoreServices, T>) services_.core = &impl;
        if constexpr (std::is_base_of_v<IBattleSceneServices, T>) services_.scene = &impl;
        if constexpr (std::is_base_of_v<IBattleSoundServices, T>) services_.sound = &impl;
        if constexpr (std::is_base_of_v<IBattleHudServices, T>) services_.hud = &impl;
        if constexpr (std::is_base_of_v<IBattleStageServices, T>) services_.stage = &impl;
        if constexpr (std::is_base_of_v<IBattleSequencerServices, T>) services_.sequencer = &impl;
        if constexpr (std::is_base_of_v<IBattleReplayServices, T>) services_.replay = &impl;
        if constexpr (std::is_base_of_v<IBattleLessonServices, T>) services_.lesson = &impl;
        if constexpr (std::is_base_of_v<IBattleOnlineServices, T>) services_.online = &impl;
        if constexpr (std::is_base_of_v<IBattleSystemFrameServices, T>) services_.systemFrame = &impl;
        if constexpr (std::is_base_of_v<IHitApplicationServices, T>) services_.hits = &impl;
    }
    // Every neighbour back to its least form.
    void ResetServices();
    void SetScriptHost(IBattleScriptHost* host);

    // Whole-battle state image (big-endian): every record of the battle, section by section
    // (btlglobals.cpp lists them). Empty when the battle does not fit a snapshot block.
    std::vector<uint8_t> SaveState() const;
    // The same into a caller's buffer (a snapshot block); 0 when it does not fit.
    size_t SaveState(std::span<uint8_t> buffer) const;
    // False for a short or corrupt image; the battle is then left exactly as it was. The
    // fighters keep their addresses; effect objects may move (hold their ids, not pointers).
    bool LoadState(std::span<const uint8_t> image);

    // The image's sections one by one, for a snapshot that places them among records of its own.
    // A section is named by its index (0 .. ImageSectionCount() - 1, the order of the image).
    [[nodiscard]] static size_t ImageSectionCount();
    // The index of the named section; ImageSectionCount() when there is none.
    [[nodiscard]] static size_t ImageSectionIndex(std::string_view name);
    // The name of a section; empty past the last one.
    [[nodiscard]] static std::string_view ImageSectionName(size_t section);
    // Writes one section at the writer's position; false when it does not fit. A running checksum
    // of the bytes, when given, is taken along as the section is written.
    bool SaveImageSection(size_t section, bytes::SpanWriter& out, CRollbackChecksum* sum = nullptr) const;
    // A load of sections read from anywhere: each section is checked where it lies (decoded into
    // the scratch world, the live battle untouched); once every section was checked, the commit
    // decodes them into the live battle. A refused check or an abort leaves the battle exactly as
    // it was.
    void BeginImageLoad();
    bool CheckImageSection(size_t section, bytes::ByteReader& in);
    bool CommitImageLoad();
    void AbortImageLoad();
    // True for the scratch world a load checks an image in. The sections of records kept outside
    // the battle (the sound fades, the replay recorder, the sides' player records) are only read
    // there, and applied by the commit.
    [[nodiscard]] bool IsImageScratch() const { return imageScratch_; }
    // Set by the load in progress when the image was written before its form word: such an image
    // ends where the form word stands and holds none of the sections after it, which its load
    // leaves as they are.
    bool imageOlderForm = false;
    // Set by a load of an image of the form before the match frame was kept.
    bool imageWithoutMatchFrame = false;
    // Set by a load of an image of a form before the scene's records were kept.
    bool imageWithoutSceneRecords = false;

    BATTLE_PROCESS_STATE g;
    BTL_STATUS status;
    BTL_STOP_LIST stopList;
    // The forward-pressure record of each side.
    std::array<PRESSURE_RECORD, 2> pressure{};
    // What move scripts set battle-wide (render mode, no-damage flag, cockpit and stage words).
    BTL_SCRIPT_WORDS scriptWords;
    SLOW_MOTION_LIST slowMotion;
    CHARA_LIST charaList;
    CRandomGenerator random;
    // The match's own frame number: counts the logic steps as the status's logic-frame counter
    // does, but a round start's clear of the status counters leaves it. The rollback numbers its
    // frames by it and the round books are stamped with it, so both run on across rounds.
    uint32_t matchFrame = 0;
    int32_t patternSerial = 0;
    int16_t nextAttackSerial = 1;  // never 0: it skips 0 when it wraps
    int32_t moveSerial = 0;
    int32_t effectCursor = 0;
    // The effect list, and its copy as it was when the last snapshot was written.
    PL_EFFECT_LIST effectList, savedFrameList;
    // The cut-in request sequence counter and the blackout's requests.
    int32_t cutInSequence = 0;
    CBtlCutInBlackOut cutIn;
    std::vector<uint8_t> trainingSnapshot;
    // The battle's camera and push-box rank tables: each battle has its own.
    CBtlCamera camera;
    BTL_POSITION_BUFFERS positionBuffers;
    // Each side's team record, and the pausing player and kind: both restored by a rollback.
    std::array<SIDE_TEAM_INFO, 2> sideTeams{};
    PAUSE_CONTROL pause;
    // Each fighter's hits detected this frame, applied at the start of the next.
    std::array<PENDING_HITS, 12> pendingHits{};
    // Each side's points of this battle: damage scores, round bonuses and the scripts' awards. A
    // decided match hands them to the side's play record; a new battle starts them at 0.
    std::array<int64_t, 2> bonusPoints{};
    static constexpr int64_t kMaxBonusPoints = kMaxBattleBonusPoints;
    void AddBonusPoints(int32_t side, int64_t points);
    // The round flow, the round timer and the round-win records; the key-check byte of each
    // fighter slot (set when the round is decided, read while the fighters settle); each side's
    // six round-bonus counters (health, perfect, combo, time, straight win, finish).
    ROUND_FLOW_STATE roundFlow;
    BTL_TIMER roundTimer;
    ROUND_WIN_RECORDS roundWins;
    std::array<std::array<int64_t, 6>, 2> roundBonus{};
    static constexpr size_t kBonusHealth = 0, kBonusPerfect = 1, kBonusCombo = 2, kBonusTime = 3, kBonusStraightWin = 4,
                            kBonusFinish = 5;
    // Bookings of decided rounds not yet handed over (side effects: not part of the image).
    std::vector<ROUND_BOOKING> roundBookings;
    // The logic frame from which the battle-end command has stood (bookkeeping of the dispatch:
    // not part of the image); kNoBattleEnd while no command stands.
    static constexpr uint32_t kNoBattleEnd = UINT32_MAX;
    uint32_t battleEndSince = kNoBattleEnd;
    // What the mode front end sets for the match: the training time option (-2: time over ends
    // the round); and the drawn-match marker it reads back (255 after a drawn versus match).
    TRAINING_ROUND_OPTIONS trainingOptions;
    int32_t drawnMatchMarker = 0;
    // The mode state's arcade-cabinet switch: a decided match then leaves through the black fade.
    int32_t arcadeCabinetSwitch = 0;

    // The HUD's battle state (the cockpit); made at its first use.
    std::unique_ptr<BATTLE_HUD, BATTLE_HUD_DELETER> hud;
    // The aura records of player indices 0-3.
    std::array<PC_EXTRA_DATA, kAuraRecordCount> auraRecords{};
    // The generator of purely visual randomness (ribbons): not part of the image, so drawing
    // never changes what the battle does.
    CRandomGenerator visualRandom;

    // While set, no special gauge is added anywhere (SpGainDisabled).
    int32_t spGainDisabled = 0;
    // Each side's play record (GetPcInfo): the route, the points, the arcade-training clock.
    std::array<BATTLE_PC_INFO, 2> pcInfo{};
    // The left-right mirror and point reflection of numpad codes.
    DIRECTION_TABLES directionTables;
    // The input distribution (BattleInput): the sides' delay lines, holds and replay pairs.
    BATTLE_INPUT_STATE input;
    // The computer controllers of the twelve fighter slots (GetBtlCom).
    std::array<CBtlCom, kComControllers> com;
    // The round intro's record, its word (2 after the round set-up, 1 once the round call is
    // released, 0 after FIGHT) and the restart's pre-run word (1 while it runs).
    BATTLE_INTRO intro;
    int32_t roundIntroState = 0;
    int32_t introPreRun = 0;
    // The announcers: the round and FIGHT calls (with their animation data), the finish call and
    // the winner call (GetBtlAnnounce, GetBtlAnnounceKo, GetBtlAnnounceWinner).
    CBtlAnnounce announce;
    CBtlAnnounce_Ko announceKo;
    CBtlAnnounce_Winner announceWinner;

    // What character drawing reads of the battle: the stage-lighting switch, the light state and
    // the camera zoom.
    BATTLE_LIGHT light;
    // The character draw-order flag a talk over the battle sets (0 its characters shown, 1 not).
    int32_t charaViewFlag = 0;
    // What the scripts the clash, catch and skill checks call may ask while those calls run.
    CLASH_SCRIPT_QUERY clashQuery;
    SKILL_CHECK_QUERY skillQuery;

    // Scratch lists of the frame's hit, clash and touch tests (not part of the battle's state).
    HIT_SCRATCH hitScratch;
    // Scratch of the push step (made once with the battle; not part of its state).
    std::unique_ptr<PUSH_CANDIDATES> pushScratch = std::make_unique<PUSH_CANDIDATES>();
    // Scratch of the draw-order sort: one counter per priority bucket, and the listed objects with
    // their buckets, resolved once per sort.
    std::array<uint32_t, 2000> sortBuckets{};
    std::array<CHARA_DATA*, kCharaListCapacity> sortObjects{};
    std::array<uint16_t, kCharaListCapacity> sortObjectBuckets{};

private:
    // NextEffectInUse past a free `from`: a run of free objects, most of the pool, is passed eight
    // table entries at a time.
    int SkipFreeEffects(int from) const;
    void MatchScratchLayout();
    // The bytes of each section checked by the load in progress (empty: not yet checked).
    std::vector<std::span<const uint8_t>> checkedSections_;
    std::vector<uint8_t> sectionChecked_;

    // The staging buffer of the sections whose writers only fill a growing buffer.
    mutable bytes::ByteWriter imageStaging_;
    // The kept images of the sections written from one plain record alone (one per section).
    mutable std::vector<SECTION_IMAGE_CACHE> sectionCache_;

    // The world a load decodes into first, to check the image; the live battle is decoded only
    // once the image was read whole there. Made at the first load.
    std::unique_ptr<CBattleWorld> scratch_;
    bool imageScratch_ = false;

    std::array<PLAYER_DATA, kFighterSlots> players_;
    PLAYER_DATA commonEffect_;
    std::unique_ptr<EFFECT_POOL> effects_;
    struct DefaultServices : IBattleCoreServices, IBattleSceneServices, IBattleSoundServices, IBattleHudServices,
                             IBattleStageServices, IBattleSequencerServices, IBattleReplayServices,
                             IBattleLessonServices, IBattleOnlineServices,
                             IBattleSystemFrameServices, IHitApplicationServices {};
    DefaultServices defaultServices_;
    BATTLE_SERVICES services_;
    CNullBattleScriptHost defaultScripts_;
    IBattleScriptHost* scripts_ = &defaultScripts_;
};

// The battle the frame functions act on: the one bound to the calling thread (CBattleScope), else
// the program's own (BattleBinding), which exists from its first use to exit. The look-ups below
// run for every listed object several times a frame, so they are inline: a thread with a battle
// bound reaches it with one thread-local read.
inline CBattleWorld& Battle() { return BattleBinding::Current(); }

namespace battle_detail {
// Set once the program bound its own battle (BindProgramBattle).
inline std::atomic<bool> g_programBattleBound{false};
CBattleWorld* UnboundCurrentBattle();
}  // namespace battle_detail

// The calling thread's battle, or null while there is none: a thread with none bound has the
// program's own once the program bound it, and none before.
inline CBattleWorld* CurrentBattle()
{
    if (CBattleWorld* bound = BattleBinding::Bound()) [[likely]]
        return bound;
    return battle_detail::UnboundCurrentBattle();
}

// Makes the program's own battle the current battle of every thread that has none bound, the
// calling thread's for the rest of its life: the program keeps this one battle for the whole run.
// A calling thread that has a battle bound keeps it (a test that runs the program's frame on a
// battle of its own).
void BindProgramBattle();

inline CHARA_DATA* CBattleWorld::Object(ObjectId id)
{
    if (id == 0 || id > ObjectId(kObjectCount)) return nullptr;
    const int index = int(id) - 1;
    if (index < kFighterSlots) return &players_[size_t(index)];
    if (index == kCommonEffectIndex) return &commonEffect_;
    return &effects_->objects[size_t(index - kFirstEffectIndex)];
}

inline PLAYER_DATA* CBattleWorld::PlayerObject(ObjectId id)
{
    // Only the fighter slots and the system object are fighter records; ids past them name pool
    // effects (or nothing).
    if (id == 0) return nullptr;
    const int index = int(id) - 1;
    if (index < kFighterSlots) return &players_[size_t(index)];
    return index == kCommonEffectIndex ? &commonEffect_ : nullptr;
}

inline CHARA_DATA* CBattleWorld::ActiveObject(ObjectId id)
{
    // The fighter slots and the system object are fighter records, the rest pool effects; both
    // kinds are final, so each test is the record's own in-use byte. Most listed objects are
    // effects: one unsigned comparison finds them first (ids below the pool wrap past its end).
    const uint32_t effectIndex = id - ObjectId(kFirstEffectIndex + 1);
    if (effectIndex < uint32_t(kEffectPoolSize)) {
        PL_EFFECT& effect = effects_->objects[effectIndex];
        return effect.IsActive() ? &effect : nullptr;
    }
    if (id == 0 || id > ObjectId(kFirstEffectIndex)) return nullptr;
    PLAYER_DATA& player = id <= ObjectId(kFighterSlots) ? players_[size_t(id) - 1] : commonEffect_;
    return player.IsActive() ? &player : nullptr;
}

inline PL_EFFECT* PL_EFFECT_LIST::At(int slot, CBattleWorld& world) const
{
    if (slot < 0 || slot >= kEffectListCapacity || slots[size_t(slot)] == 0) return nullptr;
    return &world.Effect(int(slots[size_t(slot)]) - 1);
}

inline PL_EFFECT* PL_EFFECT_LIST::At(int slot) const
{
    return At(slot, Battle());
}

inline CHARA_DATA* CHARA_LIST::Valid(int index, CBattleWorld& world) const
{
    if (index < 0 || index >= count) return nullptr;
    const CHARA_LIST_ENTRY& e = entries[size_t(index)];
    if (e.flags & kCharaListRemoved) return nullptr;
    return world.ActiveObject(e.object);
}

inline CHARA_DATA* CHARA_LIST::Valid(int index) const
{
    return Valid(index, Battle());
}
