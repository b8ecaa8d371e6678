/*
 * Keeps the select choices of two player slots and one shared entry, taking single changes through
 * ReadUpdate and moving the whole record through Write and Read. The record is a fixed run of
 * bytes with no count or tag, so Read and Write must keep the same field order.
 * ChoicesOfSelectState turns those bytes into the integers the battle takes.
 */
#include "network/room/roomselectstate.h"

void CRoomSelectState::Reset()
{
    slots_ = {};
    slots_[1].value1 = 1;
    sharedDecided_ = sharedB_ = sharedA_ = 0;
}

bool CRoomSelectState::ReadUpdate(bytes::ByteReader& in, bool* decided)
{
    const uint8_t kind = in.u8();
    // The kind byte is already consumed, so 4 counts what follows it. The slot is masked: a slot
    // byte of 3 lands in slot 1.
    if (kind == 0 && in.has(4)) {
        Slot& slot = slots_[size_t(in.u8() & 1)];
        slot.value1 = in.u8();
        slot.value2 = in.u8();
        slot.decided = in.u8();
        *decided = slot.decided != 0;
        return true;
    }
    if (kind == 1 && in.has(3)) {
        sharedA_ = in.u8();
        sharedB_ = in.u8();
        sharedDecided_ = in.u8();
        *decided = sharedDecided_ != 0;
        return true;
    }
    return false;
}

void CRoomSelectState::Read(bytes::ByteReader& in)
{
    for (Slot& slot : slots_) {
        slot.decided = in.u8();
        slot.value1 = in.u8();
        slot.value2 = in.u8();
    }
    sharedDecided_ = in.u8();
    sharedB_ = in.u8();
    sharedA_ = in.u8();
}

void CRoomSelectState::Write(bytes::ByteWriter& out) const
{
    for (const Slot& slot : slots_) {
        out.u8(slot.decided);
        out.u8(slot.value1);
        out.u8(slot.value2);
    }
    out.u8(sharedDecided_);
    out.u8(sharedB_);
    out.u8(sharedA_);
}

RoomBattleChoices ChoicesOfSelectState(const CRoomSelectState& state)
{
    RoomBattleChoices choices;
    for (int32_t k = 0; k < 2; ++k) {
        const CRoomSelectState::Slot& slot = state.PlayerSlot(k);
        // A decided byte of 5 becomes 1 here, while Write passes on the raw 5.
        choices.players[size_t(k)] = {slot.value1, slot.value2 & 0xFF, slot.decided ? 1 : 0};
    }
    choices.stageB = state.SharedB();
    choices.stageA = state.SharedA();
    choices.stageDecided = state.SharedDecided() ? 1 : 0;
    return choices;
}
