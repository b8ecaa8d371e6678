// The records of hit detection (btlhit.h) the battle holds: each fighter's hits of the frame,
// and the scratch lists of the hit, catch, clash and touch tests.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "code/btlfunc/hits/btlguardthreats.h"
#include "code/btlfunc/objects/btlobject.h"

constexpr int kPendingHitCapacity = 8;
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
