// The frame-data display of training: for the local side it measures the start-up and the total
// length of the last move, the frame advantage after it and which guards stop the attack, and
// prints them in the attack-status panel. The measuring works on what the battle shows each frame
// (DISP_FRAME_VIEW), so the counting rules can be followed without a running battle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

using ObjectId = uint32_t;

// Guard marks: which guards stop the attack.
constexpr int32_t kDispGuardStand = 1, kDispGuardCrouch = 2, kDispGuardAir = 4, kDispGuardNone = 8;
// Opponent busy bits: in damage or bound, unable to act.
constexpr int32_t kDispBusyDamage = 2, kDispBusyCannotAct = 4;
// An attack that only hits an opponent in damage or bound.
constexpr uint32_t kDispThroughExceptBound = 0x4000;

// One frame of the battle as the display sees it.
struct DISP_FRAME_VIEW {
    struct Attacker {
        ObjectId id = 0;
        uint32_t guardFlags = 0;  // the attack data's guard word, or its running override
        bool operator==(const Attacker&) const = default;
    };
    int32_t opponentBusy = 0;  // kDispBusy* bits
    bool localFree = false;    // can act and its frame does not lock actions
    bool localHeld = false;    // own stop word, or a battle stop on it
    bool localAttack = false;  // the local character's attack is active
    uint32_t localGuardFlags = 0;
    bool roundOver = false;  // the round's knock-out or finish is decided
    // The side's objects (effects) with an active attack, in battle list order.
    std::vector<Attacker> projectiles;
};

class CBtlTM_DispFrame {
public:
    static constexpr int32_t kNoAdvantage = 0xFFFF;
    static constexpr int32_t kCountCap = 9999;
    // The image without its projectile ids.
    static constexpr size_t kFixedStateSize = 52;

    uint8_t shown = 0;
    int32_t side = -1;  // negative: the display is off
    int32_t phase = 0;  // 0 waiting, 1 measuring a move
    int32_t startUp = 0, total = 0;
    int32_t startUpCount = 0, totalCount = 0;
    uint8_t advantageArmed = 0;
    int32_t advantage = kNoAdvantage;
    int32_t advantageCount = 0;
    std::vector<ObjectId> projectiles;  // attacking objects that already existed while the side was free
    int32_t guardMarks = 0;

    // No results, waiting, measuring `localSide`.
    void Create(int32_t localSide);
    // One battle frame (the caller skips paused and network-stopped frames).
    void Update(const DISP_FRAME_VIEW& view);

    struct Text {
        int32_t lineY;  // 150, 174, 198, 222 above the font's centring base
        std::string text;
        uint32_t colour;
    };
    // Start-up, total, advantage and guard mark texts, in drawing order.
    [[nodiscard]] std::vector<Text> Texts() const;
};

// The training object's frame display part.
struct CBtlTM_DispFrameHolder {
    uint8_t visible = 0;
    CBtlTM_DispFrame display;

    [[nodiscard]] size_t StateSize() const { return CBtlTM_DispFrame::kFixedStateSize + 4 * display.projectiles.size(); }
};

// The holder's image (big-endian words): 52 + 4n bytes; 0 when the buffer is too small.
size_t SaveFrameDisplayState(const CBtlTM_DispFrameHolder& holder, std::span<uint8_t> out);
// 0 and nothing changed for a short or corrupt image (a projectile count the bytes cannot hold,
// a flag other than 0 or 1, a phase other than 0 or 1).
size_t LoadFrameDisplayState(CBtlTM_DispFrameHolder& holder, std::span<const uint8_t> in);

// What the running battle shows the display this frame for `side`.
DISP_FRAME_VIEW ObserveDispFrame(int side);
