// The room floor of the player-match room screen: up to nine members standing on the floor's
// seats and walking between them, queued members lined up from the last seat backwards, and the
// two fighter places at the lower right where the next battle's players show their characters.
// The room controller says who sits where, who is ready and what the fighters do; member rows,
// seats, queue positions, places and characters come from peers and are range-checked here.
#pragma once

#include <array>
#include <cstdint>

#include "code/scene/networkmenucs/netroomfloor.h"
#include "code/scene/networkmenucs/resources/chara/netcharaslots.h"
#include "code/scene_sub/netwidgets/neteffects.h"
#include "code/scene_sub/netwidgets/posmover.h"

inline constexpr int32_t kRoomFloorMembers = 9;
inline constexpr int32_t kRoomFloorSeats = 11;

struct RoomFloorPoint {
    int32_t x = 0, y = 0;
};
// Seats 0 and 1 are the fighters' seats, 2-10 the members' seats.
[[nodiscard]] RoomFloorPoint RoomSeatPosition(int32_t seat);
// Queue position q stands on seat 10 - q: a member's token walks to its seat (`GoToPoint`) or to
// its queue position (`GoToMirror`).
[[nodiscard]] RoomFloorPoint RoomQueuePosition(int32_t queue);

// What the floor needs of its visual: whether it still fades in, and the arrival effects.
class CPlayerMatchRoomFloor {
public:
    // The highest character number the fighter places show.
    static constexpr int32_t kCharaLimit = 100;

    void Reset();
    // A member of the room, told every frame. Ignored while the room fades in (`fadingIn`).
    void SetMember(bool fadingIn, int32_t chara, int32_t value, uint8_t avatarKind, bool queueFlag,
                   const CNetworkCharaRecord& record, int32_t row, int32_t place, int32_t queue, int32_t seat);
    void MoveMember(int32_t row, int32_t place, int32_t queue, int32_t seat, bool queueFlag);
    // A member set ready (re)arms its ready flash for the fighter place it stands for.
    void SetReady(int32_t row, int32_t place, bool ready);
    void ResetFighterPlace(int32_t place);
    void ResetMember(int32_t row, int32_t place);
    // Fighter requests: the motion state the figure goes to (CRoomFloorCharacter's kOnFeet up to
    // kReadyMotion); on an inactive place the request waits for the place (the last wins).
    void RequestFighter(int32_t place, int32_t request);
    bool ApplyPendingFighterRequest(int32_t place);
    [[nodiscard]] bool IsFighterReady(int32_t place, int32_t state) const;
    // One frame of the walkers, facings, panels and ready flashes; `readyFlags` highlight the
    // members' icons, `room` says which fighter places show their side labels.
    void Step(const std::array<bool, kRoomFloorMembers>& readyFlags, const CRoomSideEntries& room);
    // Members by the y of their walkers on layers 53 + j; fighters on 41, names beside them.
    void Draw(const CRoomSideEntries& room);
    // The member rows in the order they are drawn: by the y of their walkers, the nearest (lowest
    // on the screen) last; rows at one y keep their order.
    [[nodiscard]] std::array<int32_t, kRoomFloorMembers> MemberDrawOrder() const;

    void SetResume(bool on) { resume_ = on; }
    // A member row's token: shown while the row holds a member; its value is the row, its side the
    // member's place in the room's order, its index the queue position and its point the seat.
    [[nodiscard]] const CRoomMemberToken& Member(int32_t row) const { return members_[size_t(row)]; }
    [[nodiscard]] const CNetworkMenuEffect& LeaveEffect(int32_t row) const { return leaveEffects_[size_t(row)]; }
    // A fighter place: its motion state is the figure's (CRoomFloorCharacter's states); its
    // value is the member row that fills it and its idle flag the queue flag (an idle place is not
    // drawn).
    [[nodiscard]] const CRoomFloorCharacter& Fighter(int32_t place) const { return fighters_[size_t(place)]; }
    [[nodiscard]] int32_t PendingRequest(int32_t place) const { return pending_[size_t(place)]; }
    [[nodiscard]] bool FrontRowsEmpty() const { return frontRowsEmpty_; }
    [[nodiscard]] const std::array<bool, kRoomFloorMembers>& ShownFlags() const { return shown_; }
    void ShowAllMembers() { shown_.fill(true); }

private:
    static void PerformRequest(CRoomFloorCharacter& f, int32_t request);

    std::array<CRoomMemberToken, kRoomFloorMembers> members_;
    // The flash where a member left the room, one per member row.
    std::array<CNetworkMenuEffect, kRoomFloorMembers> leaveEffects_;
    std::array<CRoomFloorCharacter, 2> fighters_;
    // The record's first value each place was filled with; another value refills the place.
    std::array<int32_t, 2> fighterValues_{};
    std::array<int32_t, 2> pending_{};
    std::array<bool, kRoomFloorMembers> shown_{};
    bool frontRowsEmpty_ = false;
    bool resume_ = false;
};
