// The owner's view of who plays next in a player-match room: the play order (slots 0 and 1 are
// the two players, later slots the queue), a sit-out mark and a status byte per slot, the list of
// members who sit out in the order they asked, the players' ready flags and consecutive-win
// counters, and the room match serial that names the current pairing. Every change is sent to
// the members in the room member list, which carries the order in the serialised form below.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "base/bytestream.h"

constexpr uint16_t kNoRoomMember = 0xFFFF;
constexpr int32_t kRoomRows = 9;

class CRoomMatchOrder {
public:
    static constexpr int32_t kSerialHistory = 16;
    static constexpr size_t kSerialisedBytes = 4 + 4 + 2 + 9 * 6;

    // Slot status values.
    enum : uint8_t { kStatusNone = 0, kStatusPresent = 1, kStatusPlayer = 2, kStatusQueued = 3, kStatusAway = 4, kStatusAwayEntry = 5 };

    CRoomMatchOrder() { Reset(); }
    void Reset();

    // Who answers "is this member lost" (row state 2) and where new serials come from; the room
    // installs both. Without them no member is lost and serials come from the session layer.
    void SetLostTest(std::function<bool(uint16_t)> isLost) { isLost_ = std::move(isLost); }
    void SetSerialSource(std::function<uint32_t()> draw) { drawSerial_ = std::move(draw); }

    // Rotation.
    void AddToPlayOrder(uint16_t member);
    bool FillPlayerSlots(int32_t slot);
    void RotateOut(int32_t k);
    // side 0 or 1 leaves, -1 the slots whose leave-seat mark is set; winLimit is the room's
    // consecutive-win limit (0 none).
    bool RotatePlayers(int32_t side, int32_t winLimit);
    int32_t RemoveFromPlayOrder(uint16_t member);
    void ToggleSitOut(uint16_t member);
    bool SetPlayerReady(uint16_t member, bool on);
    void SwapPlayerSlots();
    void SetSlotStatus(uint16_t member, bool playing, bool away, bool awayToEntry);
    [[nodiscard]] bool HasPlayers() const;

    // Queries.
    [[nodiscard]] int32_t Count() const { return count_; }
    [[nodiscard]] uint16_t MemberAt(int32_t slot) const { return InOrder(slot) ? member_[size_t(slot)] : kNoRoomMember; }
    [[nodiscard]] uint8_t SitOutMark(int32_t slot) const { return InOrder(slot) ? sitOut_[size_t(slot)] : 0; }
    [[nodiscard]] uint8_t SlotStatus(int32_t slot) const { return slot >= 0 && slot < kRoomRows ? status_[size_t(slot)] : 0; }
    [[nodiscard]] int32_t OrderPosition(uint16_t member) const;
    [[nodiscard]] int32_t SitOutPosition(uint16_t member) const;
    [[nodiscard]] int32_t PlayerSlot(uint16_t member) const;
    [[nodiscard]] bool SlotReady(int32_t k) const { return ready_[size_t(k & 1)] != 0; }
    [[nodiscard]] bool AllReady() const { return ready_[0] && ready_[1]; }
    [[nodiscard]] uint8_t WinCounter(int32_t k) const { return wins_[size_t(k & 1)]; }
    void SetWinCounter(int32_t k, uint8_t wins) { wins_[size_t(k & 1)] = wins; }
    [[nodiscard]] uint32_t Serial() const { return serial_; }
    [[nodiscard]] const std::array<uint32_t, kSerialHistory>& SerialHistory() const { return history_; }
    [[nodiscard]] int32_t SitOutCount() const { return sitOutCount_; }

    // Words the room's steps keep with the order.
    [[nodiscard]] int32_t PlayerValue(int32_t k) const { return playerValue_[size_t(k & 1)]; }
    void SetPlayerValue(int32_t k, int32_t value) { playerValue_[size_t(k & 1)] = value; }
    void ClearPlayerValues() { playerValue_ = {-1, -1}; }
    void SetOutcome(int32_t outcome) { outcome_ = outcome; }
    [[nodiscard]] int32_t Outcome() const { return outcome_; }
    void SetLeaveSeat(int32_t k, bool leave) { leaveSeat_[size_t(k & 1)] = leave ? 1 : 0; }
    [[nodiscard]] bool LeaveSeat(int32_t k) const { return leaveSeat_[size_t(k & 1)] != 0; }
    void SetSeriesGameCount(int32_t count) { seriesPending_ = 0, seriesCount_ = count, seriesSet_ = 1; }
    void ClearSeriesGameCount() { seriesPending_ = 1; }
    [[nodiscard]] int32_t SeriesGameCount() const { return seriesCount_; }
    [[nodiscard]] bool IsSeriesCountSet() const { return seriesSet_ == 1; }
    // No series game count arrived since it was last cleared.
    [[nodiscard]] bool IsSeriesCountPending() const { return seriesPending_ != 0; }
    // Series standing (its number goes to the members in the series result message).
    enum class Standing : int32_t { kNone = 0, kFirstAhead = 1, kSecondAhead = 2, kEven = 3 };
    [[nodiscard]] Standing SeriesStanding() const { return standing_; }
    void SetSeriesStanding(Standing standing) { standing_ = standing; }
    // Frames the slot's player has not been ready (the owner's ready time limit).
    [[nodiscard]] int32_t ReadyWait(int32_t k) const { return readyWait_[size_t(k & 1)]; }
    void SetReadyWait(int32_t k, int32_t frames) { readyWait_[size_t(k & 1)] = frames; }
    // The phase the owner last reported for the whole room (the phase barrier's reference).
    [[nodiscard]] int32_t ResultWord() const { return resultWord_; }
    void SetResultWord(int32_t phase) { resultWord_ = phase; }
    void ClearSitOutMarks();
    [[nodiscard]] uint32_t AckBits(int32_t member) const { return ackBits_[size_t(member)]; }
    void AddAckBits(int32_t member, uint32_t bits) { ackBits_[size_t(member)] |= bits; }
    void ClearAckBits(int32_t member) { ackBits_[size_t(member)] = 0; }
    // Rule words: slot words 1 and 2 of slot 0, 3 and 4 of slot 1, room words 5 and 6.
    [[nodiscard]] int32_t RuleWord(int32_t n) const { return n >= 1 && n <= 6 ? rules_[size_t(n - 1)] : -1; }
    void SetRuleWord(int32_t n, int32_t value)
    {
        if (n >= 1 && n <= 6) rules_[size_t(n - 1)] = value;
    }
    void ClearRuleWords() { rules_.fill(-1); }

    // The order as the member list carries it, and read back on a member. A short block, a count
    // above the table or a member index beyond it (other than the empty mark) reads nothing and
    // answers false.
    void Write(bytes::ByteWriter& out) const;
    bool Read(bytes::ByteReader& in);

private:
    [[nodiscard]] bool InOrder(int32_t slot) const { return slot >= 0 && slot < count_; }
    [[nodiscard]] bool IsLost(uint16_t member) const { return isLost_ && member != kNoRoomMember && isLost_(member); }
    void SwapSlots(int32_t a, int32_t b);
    // Takes a slot out; the slots behind it move up and the freed last slot empties.
    void TakeOut(int32_t slot);
    void Append(uint16_t member, uint8_t sitOut, uint8_t status);
    void RemoveFromSitOutList(uint16_t member);
    void DrawSerial();

    std::array<uint16_t, kRoomRows> member_{};
    std::array<uint8_t, kRoomRows> sitOut_{};
    std::array<uint8_t, kRoomRows> status_{};
    int32_t count_ = 0;
    std::array<uint16_t, kRoomRows> sitOutList_{};
    int32_t sitOutCount_ = 0;
    std::array<uint8_t, 2> ready_{};
    std::array<uint8_t, 2> wins_{};
    uint32_t serial_ = 0;
    std::array<uint32_t, kSerialHistory> history_{};
    std::array<uint32_t, kRoomRows> ackBits_{};
    std::array<uint8_t, 2> leaveSeat_{};
    std::array<int32_t, 2> readyWait_{};
    std::array<int32_t, 2> playerValue_{-1, -1};
    int32_t outcome_ = 0;
    Standing standing_ = Standing::kNone;
    int32_t resultWord_ = 0;
    uint8_t seriesPending_ = 1;
    int32_t seriesCount_ = 0;
    int32_t seriesSet_ = 0;
    std::array<int32_t, 6> rules_{};
    std::function<bool(uint16_t)> isLost_;
    std::function<uint32_t()> drawSerial_;
};
