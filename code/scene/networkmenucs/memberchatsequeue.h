// The chat sounds of the room members: each member row may ask for a sound of one of the 32 chat
// sound lists. A sound is loaded before it plays and every load goes through the one chat sound
// loader thread, so the queue takes the members' requests in turn and plays each sound as soon as
// its load has finished. One load completes per frame, and the next scan starts after the member
// that completed, so a member that keeps asking cannot starve the others.
#pragma once

#include <array>
#include <cstdint>

#include "code/scene/networkmenucs/resources/tables/chatselist.h"

struct CMemberChatSeSlot {
    // Off; waiting for a request; the request taken and waiting for the loader; loading; done
    // (played).
    enum State : int32_t { kOff = 0, kWaitingForRequest = 1, kWaitingForLoader = 2, kLoading = 3, kPlayed = 4 };
    State state = kOff;
    CNetworkSeLoadThread::SeRequest pending;
    CNetworkSeLoadThread::SeRequest current;
    ChatSeSlot holder;
};

class CMemberChatSeQueue {
public:
    static constexpr int32_t kSlots = 9;
    static constexpr int32_t kLists = 32;

    explicit CMemberChatSeQueue(CNetworkSeLoadThread& loader = GetNetworkSeLoadThread()) : loader_(loader) {}

    // Every slot waiting for requests, the scan from slot 0.
    void Init();
    // Every slot off (requests kept out until Init), the scan from slot 0.
    void Reset();
    // A member row's request; a row outside 0-8 or a list outside 0-31 (a peer's chat line names
    // them) is ignored.
    void Request(int32_t slot, int32_t list, int32_t id);
    // One step over the slots from the scan start, once a frame.
    void Update();
    // -256 when the loader has no thread, 0 when its run has ended, 1 while it runs.
    [[nodiscard]] int32_t GetSeLoaderStatus() const;

    int32_t cursor = 0;
    std::array<CMemberChatSeSlot, kSlots> slots;

private:
    void ClearSlots(CMemberChatSeSlot::State state);
    // True when the slot completed its load this frame.
    bool StepSlot(CMemberChatSeSlot& slot);
    CNetworkSeLoadThread& loader_;
};
