// Hit detection: once per battle frame, which attacks touch which fighters. Every touching attack
// is recorded as a pending hit on its target (at most 8 a frame); the hit application of the next
// frame consumes them. The same box machinery answers the scripts' box queries.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "code/btlfunc/hits/btlguard.h"
#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/objects/btlside.h"
#include "base/bytestream.h"

constexpr int kPendingHitCapacity = 8;

// Guard flags ("_GuardFlag_") and attack flags ("_AtkFlag_") the detection reads.
constexpr uint32_t kGuardFlagStand = 0x1;
constexpr uint32_t kGuardFlagCrouch = 0x4;
constexpr uint32_t kGuardFlagXStand = 0x100;
constexpr uint32_t kGuardFlagXAir = 0x200;
constexpr uint32_t kGuardFlagXCrouch = 0x400;
constexpr uint32_t kGuardFlagXBound = 0x800;
constexpr uint32_t kGuardFlagXGuard = 0x1000;
constexpr uint32_t kGuardFlagXDown = 0x2000;
constexpr uint32_t kGuardFlagXExceptGuard = 0x4000;
constexpr uint32_t kGuardFlagXRemoveBound = 0x10000;
constexpr uint32_t kGuardFlagXRemoveDamage = 0x20000;
constexpr uint32_t kGuardFlagXRemoveDamagePlus = 0x40000;
constexpr uint32_t kGuardFlagNoData = 0x40000000;
constexpr uint32_t kAtkFlagTeamHit = 0x200;
constexpr uint32_t kAtkFlagNotBoxQuery = 0x08;
constexpr uint32_t kExistFlagNoKuraiJudra = 512;
constexpr uint32_t kExistFlagNoAttackJudra = 1024;

// Catch byte bits.
constexpr uint8_t kCatchType = 0x01;
constexpr uint8_t kCatchAtPushBox = 0x02;
constexpr uint8_t kCatchAtPoint = 0x04;
constexpr uint8_t kCatchPassThrowInvincible = 0x08;
constexpr uint8_t kCatchCountsAsStrike = 0x40;

// Fields of the attack record under their meanings.
inline uint32_t AttackGuardFlags(const CJudraAttack& a) { return a.atgd; }
inline uint32_t AttackFlags(const CJudraAttack& a) { return a.atf1; }
inline uint8_t AttackCatchByte(const CJudraAttack& a) { return a.atng; }

struct ATTACK_RECT {
    WORLD_RECT rect;
    uint8_t attribute = 0;
};

struct PENDING_HIT {
    ObjectId attacker = 0;
    CJudraAttack attack;
    WORLD_RECT overlap;
};

// A fighter's hits of this frame, the filter bits of a filtered hit and the catch mark.
struct PENDING_HITS {
    int32_t count = 0;
    std::array<PENDING_HIT, kPendingHitCapacity> hits{};
    uint32_t filteredHit = 0;
    uint8_t catchRegistered = 0;

    // False (nothing stored) when all 8 are taken.
    bool Append(const PENDING_HIT& hit);
};

// Scratch lists of the hit, catch, clash and touch tests, owned by the battle: a list keeps its
// storage from frame to frame, so once a battle has run a while its tests allocate nothing. A test
// borrows a list for its own run and hands it back cleared; a test that runs while another holds a
// list (a script query during a clash test) borrows another one, or a fresh one when none is free.
template <class T>
class CHitScratchList {
public:
    using Pool = std::vector<std::vector<T>>;
    explicit CHitScratchList(Pool& pool) : pool_(pool)
    {
        if (!pool_.empty()) {
            list_ = std::move(pool_.back());
            pool_.pop_back();
        }
    }
    ~CHitScratchList()
    {
        list_.clear();
        pool_.push_back(std::move(list_));
    }
    CHitScratchList(const CHitScratchList&) = delete;
    CHitScratchList& operator=(const CHitScratchList&) = delete;
    std::vector<T>& operator*() { return list_; }
    std::vector<T>* operator->() { return &list_; }

private:
    Pool& pool_;
    std::vector<T> list_;
};

// A fighter a clash test found: the fighter and where the two attacks met.
struct CLASH_PARTNER {
    CHARA_DATA* c = nullptr;
    WORLD_RECT at{};
};

struct HIT_SCRATCH {
    CHitScratchList<ATTACK_RECT>::Pool rects;
    CHitScratchList<CHARA_DATA*>::Pool objects;
    CHitScratchList<CLASH_PARTNER>::Pool clashPartners;
    GUARD_THREAT_LIST guardThreats;
};

// Image: count, filter bits, catch mark, then each hit (attacker, overlap, attack record).
void SavePendingHits(bytes::ByteWriter& out, const PENDING_HITS& p);
// False for a corrupt image (a count above 8 or a short record).
bool LoadPendingHits(bytes::ByteReader& in, PENDING_HITS& p);

// The pending hits of a fighter of the current battle; null for other objects.
PENDING_HITS* PendingHitsOf(const CHARA_DATA& o);
int PendingHitCount(const CHARA_DATA& o);

int BuildAttackRects(const CHARA_DATA& o, std::vector<ATTACK_RECT>& out);
bool FindBodyBoxOverlap(const std::vector<ATTACK_RECT>& rects, const CHARA_DATA& target, int firstSlot, int slotCount,
                        WORLD_RECT& out);
bool IsPointInAttackRects(const std::vector<ATTACK_RECT>& rects, const CHARA_DATA& target);
uint32_t GetHitFilter(const CHARA_DATA& attacker, const CHARA_DATA& target);
int CanHitTarget(const CHARA_DATA& attacker, const CJudraAttack& data, const CHARA_DATA& target);
bool IsHitAllowedByState(const CHARA_DATA& attacker, const CHARA_DATA& target);
void DetectHits(CHARA_DATA& attacker, std::span<CHARA_DATA* const> fighters);
void DetectCatchHits(CHARA_DATA& attacker, std::span<CHARA_DATA* const> fighters);
// The scripts' box query: the first object whose boxes of otherKind touch self's boxes of ownKind.
CHARA_DATA* FindTouchingObject(CHARA_DATA& self, int ownKind, int otherKind, int sideMode, int sets, int condition);
// Scores a hit's damage for the attacker's side (bonus points, capped to 0 .. 999,999,999) and
// returns the score; 0 where nothing is scored (versus battles, TrainingAC, an extra round, outside
// the fight, a computer attacker).
int32_t AddDamageScore(CHARA_DATA& attacker, int32_t damage);
