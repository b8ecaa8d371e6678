/*
 * Carries each member's sound request through one shared loader. Request only fills a slot's
 * pending record; Update, called once a frame, moves it to current, hands it over when the loader
 * is free and plays the holder after the run ends. Slots leave kOff only through Init.
 */
#include "code/scene/networkmenucs/memberchatsequeue.h"

#include "librariesandsdks/gamelibrary/soundeffectlist.h"

void CMemberChatSeQueue::Init() { ClearSlots(CMemberChatSeSlot::kWaitingForRequest); }
void CMemberChatSeQueue::Reset() { ClearSlots(CMemberChatSeSlot::kOff); }

void CMemberChatSeQueue::ClearSlots(CMemberChatSeSlot::State state)
{
    for (CMemberChatSeSlot& slot : slots) {
        slot.pending = {};
        slot.current = {};
        slot.state = state;
    }
    cursor = 0;
}

void CMemberChatSeQueue::Request(int32_t slot, int32_t list, int32_t id)
{
    if (slot < 0 || slot >= kSlots || list < 0 || list >= kLists) return;
    CMemberChatSeSlot& s = slots[size_t(slot)];
    // A second request replaces one not yet taken; one posted during a load stays pending until
    // the slot is back at kWaitingForRequest.
    s.pending = {1, list, id, &s.holder};
}

int32_t CMemberChatSeQueue::GetSeLoaderStatus() const
{
    if (!loader_.HasThread()) return -256;
    return loader_.IsRunning() ? 1 : 0;
}

void CMemberChatSeQueue::Update()
{
    for (int32_t i = 0; i < kSlots; ++i) {
        const int32_t j = (cursor + i) % kSlots;
        if (StepSlot(slots[size_t(j)])) {
            // Completing slot 3 starts the next scan at 4; completing slot 8 wraps it to 0.
            cursor = (j + 1) % kSlots;
            return;
        }
    }
    cursor = 0;
}

bool CMemberChatSeQueue::StepSlot(CMemberChatSeSlot& slot)
{
    using Slot = CMemberChatSeSlot;
    switch (slot.state) {
    case Slot::kWaitingForRequest:
        if (slot.pending.flag != 0) {
            slot.current = slot.pending;
            slot.pending = {};
            slot.state = Slot::kWaitingForLoader;
        }
        return false;
    case Slot::kWaitingForLoader:
        // Only 1 blocks: -256 passes too, so the first request can go to a loader without a
        // thread.
        if (GetSeLoaderStatus() == 1) return false;
        loader_.Request(slot.current);
        slot.state = Slot::kLoading;
        return false;
    case Slot::kLoading:
        if (GetSeLoaderStatus() == 1) return false;
        slot.current = {};
        if (slot.holder) slot.holder->Play();
        slot.state = Slot::kPlayed;
        return true;
    case Slot::kPlayed: slot.state = Slot::kWaitingForRequest; return false;
    default: return false;
    }
}
