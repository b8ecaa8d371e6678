// The player-match room screen: the room visual fed every frame from the session record's member
// table and fighter seats, the room information view (button 5), the scroll of the room's chat
// log, the local fighter's line quality, and the closing the in-room view asks for. The
// player-match container starts it; the in-room view watches its state and ends its own step on
// 7 or 9.
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/resources/screens/playermatchroomvisual.h"

struct CPlayerMatchSessionRecord;
struct RoomOpponentLine;
class CPadState;

// What the room screen reads and plays around it: the room's music loader, the menu pad, the
// room's input block and the menu sounds.
class CPlayerMatchRoomScreenLink {
public:
    virtual ~CPlayerMatchRoomScreenLink() = default;
    virtual void StartMusic() = 0;
    // True while the room's music still loads.
    virtual bool PollMusic() = 0;
    // The now-loading display while the room's music loads.
    virtual void DrawMusicLoading() {}
    // This frame's presses of the menu pad: game button 5 and the up and down directions.
    struct Input {
        bool infoButton = false;
        bool up = false;
        bool down = false;
        bool cancel = false;
        bool messageButton = false;
    };
    virtual Input ReadInput() = 0;
    // The menu pad as the member window reads it.
    virtual void ReadPad(CPadState& pad) = 0;
    // The member window's choice: the member menu (1) or the profile (2) of a member slot (-1
    // none); busy while what it opened still runs.
    virtual void OpenMemberAction(int32_t action, int32_t slot) = 0;
    [[nodiscard]] virtual bool MemberActionBusy() = 0;
    [[nodiscard]] virtual bool InputBlocked() = 0;
    // While the member window is out it takes the pad: the room's own keys (sit-out, the leave
    // question on cancel) must not see the same presses.
    virtual void BlockRoomKeys(bool blocked) { (void)blocked; }
    virtual void PlaySound(int32_t id) = 0;
    // The room message picker, opened by its button on the room screen.
    virtual void OpenMessagePicker() = 0;
    // The room information text is the room's chat log window: direction 2 scrolls it down a line,
    // 8 up, kept inside the log. True when its first shown line changed.
    virtual bool ScrollInfo(int32_t direction) = 0;
};

class CPlayerMatchRoomScreenProcess {
public:
    enum : int32_t { kIdle = 0, kLoading = 1, kOpening = 2, kInput = 3, kReopened = 4, kInformation = 5,
                     kLeaving = 6, kLeft = 7, kClosing = 8, kClosed = 9 };
    // The request word's bytes: leave, close for the battle (kind 2), close for training (kind 3).
    enum : int32_t { kRequestLeave = 1, kRequestBattle = 2, kRequestTraining = 3 };
    static constexpr int32_t kSettleFrames = 3;

    void Reset();
    // Opens the room visual on the session record's chosen player; `skipDelay` takes the input on
    // the first frame of the input state.
    void Start(CPlayerMatchRoomScreenLink& link, bool skipDelay, int32_t joinMode);
    void Update(const CPlayerMatchSessionRecord& record);
    void Draw(const CPlayerMatchSessionRecord& record);

    // Written by the in-room view.
    void RequestClose(int32_t request) { request_ = request; }
    // The room chose another help text for the local member: the help line shows it once it is
    // in.
    void ShowRoomHelp(int32_t messageId);
    [[nodiscard]] bool Settled() const { return settle_ >= kSettleFrames; }
    [[nodiscard]] bool Finished() const { return state_ == kLeft || state_ == kClosed; }
    [[nodiscard]] int32_t State() const { return state_; }

    CPlayerMatchRoomVisual& Layout() { return layout_; }

private:
    void SyncLayout(const CPlayerMatchSessionRecord& record);
    void UpdateInput(const CPlayerMatchSessionRecord& record);
    // The member window over the room while the information view is open.
    void StepMemberWindow(const CPlayerMatchSessionRecord& record);
    // A close request of the in-room view: true when it was taken.
    bool TakeCloseRequest();

    CPlayerMatchRoomScreenLink* link_ = nullptr;
    int32_t state_ = kIdle;
    int32_t request_ = 0;
    bool skipDelay_ = false;
    int32_t settle_ = 0;
    bool infoOpen_ = false;
    CPlayerMatchRoomVisual layout_;
};
