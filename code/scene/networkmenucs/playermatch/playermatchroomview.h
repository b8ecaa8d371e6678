// The in-room view: while the local member is in a player-match room it keeps the room screen in
// step with the room: one slot per member row on the floor, the fighter places, the result marks
// after a room battle, the fighters' ready sounds, the versus flash when a new pair is seated and
// the fader that tells the room's member screen when it may take input. The in-room step raises
// its three close requests; the view closes the room screen and reports its closed states 4 and 6.
#pragma once

#include <array>
#include <cstdint>

#include "code/scene/networkmenucs/playermatch/playermatchroommembers.h"
#include "code/scene_sub/netwidgets/posmover.h"

class CPlayerMatchRoomScreenProcess;

// The requests of the fader to the room's member screen.
struct RoomMemberRequestFlags {
    uint8_t activate = 0, deactivate = 0, busy = 0, resume = 0;
};
RoomMemberRequestFlags& GetRoomMemberRequestFlags();
// The room fade value (0-255) the fader publishes each frame.
int32_t& RoomFadeValue();

// What the view asks of the room, the transition scene and the online menu header.
class CPlayerMatchRoomViewLink {
public:
    virtual ~CPlayerMatchRoomViewLink() = default;
    // The transition scene: the room screen started (`resume`: back after a battle, no opening
    // delay), and whether the room screen runs in it.
    virtual void RequestRoomScreen(bool resume) = 0;
    [[nodiscard]] virtual bool RunsRoomScreen() = 0;
    // A resume keeps the room screen that already runs after a battle.
    [[nodiscard]] virtual bool KeepsRoomScreenOnResume() = 0;
    virtual void UpdateTransitionScene() = 0;
    virtual CPlayerMatchRoomScreenProcess& RoomScreen() = 0;
    // The room as the member tables read it.
    virtual const RoomMemberSnapshot& Room() = 0;
    // A member's pending result after a room battle (-1 none, 1 win, 2 lose): reading consumes it.
    virtual int32_t TakePendingResult(int32_t member) = 0;
    virtual void SetResultShown(int32_t member) = 0;
    // The room's lock value: no ready sound plays while it is 1.
    [[nodiscard]] virtual int32_t LockValue() = 0;
    // What the fader watches: a pending dialog, the room busy, its kind, an entry required, the
    // exclusive flag and an open storefront overlay.
    [[nodiscard]] virtual bool DialogPending() = 0;
    [[nodiscard]] virtual bool RoomBusy() = 0;
    [[nodiscard]] virtual int32_t RoomKind() = 0;
    [[nodiscard]] virtual bool EntryRequired() = 0;
    [[nodiscard]] virtual bool Exclusive() = 0;
    [[nodiscard]] virtual bool OverlayOpen() = 0;
    virtual void PlaySound(int32_t id) = 0;
    // The online menu header goes back to the menu the room was entered from (0 create, 1
    // search, 2 the player-match menu).
    virtual void ReturnHeader(int32_t entryKind) = 0;
};

enum class RoomFaderState : int32_t {
    kIdle,
    kWaitingForRoom,
    kShown,
    // Faded out while the room is busy or exclusive; back once it is free again.
    kBlocked,
    // Faded out for a pending dialog, and while the storefront overlay opens over it.
    kDialog,
    kOverlay,
};

class CPlayerMatchRoomFader {
public:
    using enum RoomFaderState;
    void Start() { state = kWaitingForRoom; }
    void Update(CPlayerMatchRoomViewLink& link, bool inRoomRange);

    RoomFaderState state = kIdle;
    CPosMover value;
};

// A member row's result mark after a room battle: waiting for the row's result, the mark playing,
// the mark shown (the room told).
enum class RoomResultStep : int32_t { kUnused, kWaitingForResult, kMarkPlaying, kMarkPlayed };

// The room view's stored rank-point rule of the room (rule 14) and its two copies; the room hands
// it a changed rule when it applies the owner's settings.
struct PlayerMatchRoomViewRule {
    int32_t value = 0;
    int32_t copies[2] = {0, 0};
};
PlayerMatchRoomViewRule& GetRoomViewRule();
void SetRoomViewRuleValue(int32_t value);

class CPlayerMatchRoomView {
public:
    enum : int32_t { kIdle = 0, kWaiting = 1, kRunning = 2, kLeaving = 3, kLeft = 4, kClosing = 5, kClosed = 6 };
    enum : int32_t { kEnteredCreated = 0, kEnteredBySearch = 1, kEnteredOther = 2 };

    void Start(CPlayerMatchRoomViewLink& link, int32_t entryKind);
    void Update();
    void Begin();
    void Resume();
    void RequestLeave() { leave_ = true; }
    void RequestBattle() { battle_ = true; }
    void RequestTraining() { training_ = true; }
    [[nodiscard]] bool AnyRequest() const { return leave_ || battle_ || training_; }
    [[nodiscard]] bool Closed() const { return state_ == kLeft || state_ == kClosed; }
    [[nodiscard]] int32_t State() const { return state_; }
    [[nodiscard]] int32_t EntryKind() const { return entryKind_; }
    [[nodiscard]] const std::array<uint16_t, 2>& VersusPair() const { return versusPair_; }
    [[nodiscard]] RoomResultStep SlotState(int32_t row) const { return slots_[size_t(row)].state; }

private:
    struct SlotStep {
        RoomResultStep state = RoomResultStep::kUnused;
        int32_t member = 0;
    };
    void StepRunning();
    void RunFrame(bool waitSettle);
    void UpdateSlots();
    // The fighter cards and side labels told who sits in each fighter seat.
    void EndFighterMotions();
    void UpdateFighterCards();
    void UpdateSlot(int32_t row);
    void StepResult(SlotStep& slot, int32_t seat);
    void PlayFighterSounds();
    void StepVersus();
    // Back to the menu: the room screen leaves first when it runs.
    void BeginLeave();

    CPlayerMatchRoomViewLink* link_ = nullptr;
    int32_t state_ = kIdle;
    int32_t entryKind_ = 0;
    bool leave_ = false, battle_ = false, training_ = false;
    bool suppressSound_ = false;
    std::array<bool, 2> rememberedReady_{};
    CPlayerMatchRoomFader fader_;
    std::array<SlotStep, kRoomMemberRows> slots_{};
    bool versusArmed_ = false;
    std::array<uint16_t, 2> versusPair_{kEmptySeat, kEmptySeat};
};
