#include "code/scene/networkmenucs/memberchatsequeue.h"

#include "librariesandsdks/gamelibrary/soundeffectlist.h"

void CMemberChatSeQueue::Init() { ClearSlots(1); }
void CMemberChatSeQueue::Reset() { ClearSlots(0); }

void CMemberChatSeQueue::ClearSlots(int32_t state)
{
    for (CMemberChatSeSlot& slot : slots) {
        slot.pending.Clear();
        slot.current.Clear();
        slot.state = state;
    }
    cursor = 0;
}

void CMemberChatSeQueue::Request(int32_t slot, int32_t list, int32_t id)
{
    if (slot < 0 || slot >= kSlots || list < 0 || list >= kLists) return;
    CMemberChatSeSlot& s = slots[size_t(slot)];
    s.pending.Set(list, id, &s.holder);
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
            cursor = (j + 1) % kSlots;
            return;
        }
    }
    cursor = 0;
}

bool CMemberChatSeQueue::StepSlot(CMemberChatSeSlot& slot)
{
    switch (slot.state) {
    case 1:
        if (slot.pending.valid) {
            slot.current = slot.pending;
            slot.pending.Clear();
            slot.state = 2;
        }
        return false;
    case 2:
        if (GetSeLoaderStatus() == 1) return false;
        loader_.request = slot.current;
        loader_.Start();
        slot.state = 3;
        return false;
    case 3:
        if (GetSeLoaderStatus() == 1) return false;
        slot.current.Clear();
        if (slot.holder.element) slot.holder.element->Play();
        slot.state = 4;
        return true;
    case 4: slot.state = 1; return false;
    default: return false;
    }
}
