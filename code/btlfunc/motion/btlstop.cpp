/*
 * Keeps the two time effects of a battle: stops, which freeze objects by key, and slow motion,
 * which marks frames to drop. Stop entries arrive through Add, come into force at the next step or
 * at once when they replace one of the same id, and are asked about through IsStopped. Slow-motion
 * entries are slots reused once their time runs out. Both LoadState methods check the count
 * against the bytes left before they change the list.
 */
#include "code/btlfunc/motion/btlstop.h"

#include "librariesandsdks/dxtools/formats/int32wrap.h"

void BTL_STOP_LIST::Reset()
{
    mode = 1;
    nextId = 1;
    entries.clear();
}

int BTL_STOP_LIST::HasEntry(int32_t stopId, int includeNew) const
{
    // Ids are compared as signed 16-bit values, so key 0xFFFF matches a stopId of -1.
    const int16_t id = int16_t(uint16_t(stopId));
    for (const BTL_STOP_ENTRY& e : entries) {
        if ((includeNew || e.isNew == 0) && e.stopId == id) return 1;
    }
    return 0;
}

int BTL_STOP_LIST::IsStoppedByEntries(int32_t stopId, int includeNew) const
{
    bool counted = false;
    for (const BTL_STOP_ENTRY& e : entries) {
        if (includeNew || e.isNew == 0) counted = true;
    }
    if (!counted) return 0;
    for (const BTL_STOP_ENTRY& e : entries) {
        // A full stop overrides the exemption by key, but only once in force; includeNew does not
        // change that.
        if (e.isNew == 0 && e.stopId == kFullStopId) return 1;
    }
    if (stopId == kFullStopId) return 0;
    return HasEntry(stopId, includeNew) ? 0 : 1;
}

void BTL_STOP_LIST::Add(const BTL_STOP_ENTRY& entry)
{
    for (BTL_STOP_ENTRY& e : entries) {
        if (e.stopId == entry.stopId) {
            e = entry;
            // A replacement is in force at once, without waiting for a step.
            e.isNew = 0;
            return;
        }
    }
    entries.push_back(entry);
}

void BTL_STOP_LIST::AddFullStop(int32_t time)
{
    Add({1, kFullStopId, 255, time, 0});
}

uint16_t BTL_STOP_LIST::AcquireId(int32_t key)
{
    if (HasEntry(key, 1)) return uint16_t(key);
    // The 16-bit counter wraps from 0xFFFF to 0.
    return nextId++;
}

bool BTL_STOP_LIST::LoadState(bytes::ByteReader& in)
{
    const uint16_t id = in.u16be();
    const uint32_t n = in.u32be();
    // The count comes from the buffer: it must fit in what is left before anything is resized.
    if (!in.ok() || !in.has(size_t(n) * kEntryImageSize)) return in.fail();
    nextId = id;
    entries.assign(n, BTL_STOP_ENTRY{});
    for (BTL_STOP_ENTRY& e : entries) {
        e.isNew = in.i32be();
        e.stopId = in.i16be();
        e.ownerSlot = in.i32be();
        e.time = in.i32be();
        e.boundErase = in.u8();
    }
    return in.ok();
}

void SLOW_MOTION_LIST::Add(const SLOW_MOTION_ENTRY& entry, int kind)
{
    for (SLOW_MOTION_ENTRY& e : entries) {
        if (kind == 1 || (kind == 2 && e.owner == entry.owner) || (kind == 3 && e.owner != entry.owner)) {
            e.Clear();
        }
    }
    for (SLOW_MOTION_ENTRY& e : entries) {
        // Entries are never erased here: time below 1 marks a free slot.
        if (e.time < 1) {
            e = entry;
            return;
        }
    }
    entries.push_back(entry);
}

int32_t SLOW_MOTION_LIST::Step()
{
    int32_t best = 0;
    const SLOW_MOTION_ENTRY* chosen = nullptr;
    for (SLOW_MOTION_ENTRY& e : entries) {
        if (e.time <= 0) continue;
        e.time -= 1;
        e.accumulator = AddWrap32(e.accumulator, e.power);
        e.drop = 0;
        // The accumulator took the old power; the loss counts from the next frame.
        e.power = SubWrap32(e.power, e.powerMinus);
        if (e.accumulator >= 10000) {
            e.accumulator -= 10000;
            e.drop = 1;
        }
        if (e.power <= 0) {
            e.Clear();
        } else if (e.time > 0 && e.power > best) {
            // The strict comparison lets the earlier of two equal powers decide.
            best = e.power;
            chosen = &e;
        }
    }
    return (best > 0 && chosen) ? chosen->drop : 0;
}

bool SLOW_MOTION_LIST::LoadState(bytes::ByteReader& in, int32_t& slowMotionSkip)
{
    const int32_t skip = in.i32be();
    const uint32_t n = in.u32be();
    if (!in.ok() || !in.has(size_t(n) * kEntryImageSize)) return in.fail();
    slowMotionSkip = skip;
    entries.assign(n, SLOW_MOTION_ENTRY{});
    for (SLOW_MOTION_ENTRY& e : entries) {
        for (int32_t* w : {&e.owner, &e.time, &e.power, &e.powerMinus, &e.accumulator, &e.drop}) *w = in.i32be();
    }
    return in.ok();
}
