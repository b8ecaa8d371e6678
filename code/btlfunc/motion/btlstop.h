// Time stops and slow motion: the stop list (entries that stop every object except those whose
// stop key they name, or everybody for a full stop) and the slow-motion list (entries that drop a
// share of the battle's frames), with their big-endian state records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/bytestream.h"

constexpr int16_t kFullStopId = -2;

struct BTL_STOP_ENTRY {
    int32_t isNew = 1;
    int16_t stopId = 0;
    int32_t ownerSlot = 0;
    int32_t time = 0;
    uint8_t boundErase = 0;
};

class BTL_STOP_LIST {
public:
    static constexpr size_t kEntryImageSize = 15;

    int32_t mode = 1;
    uint16_t nextId = 1;
    std::vector<BTL_STOP_ENTRY> entries;

    // Mode 1, next id 1, no entries.
    void Reset();
    // Asked for every object several times a frame: an empty list (the usual case) answers at once.
    int IsStopped(int32_t stopId, int includeNew) const
    {
        return entries.empty() ? 0 : IsStoppedByEntries(stopId, includeNew);
    }
    int HasEntry(int32_t stopId, int includeNew) const;
    void Add(const BTL_STOP_ENTRY& entry);
    void AddFullStop(int32_t time);
    uint16_t AcquireId(int32_t key);
    // Once per battle frame; `endsByBound(entry)` answers whether the entry's owner was seized or
    // knocked back (the character list walk of the update pass).
    template <class EndsByBound>
    void Step(EndsByBound&& endsByBound)
    {
        for (size_t i = 0; i < entries.size();) {
            BTL_STOP_ENTRY& e = entries[i];
            e.isNew = 0;
            // Only 0 ends an entry: a negative time counts down without reaching it, so such a stop
            // holds until its owner is seized or the entry is replaced. The count wraps rather than
            // overflowing.
            if (e.time != 0) e.time = int32_t(uint32_t(e.time) - 1u);
            if (e.boundErase && endsByBound(e)) e.time = 0;
            if (e.time == 0) {
                entries.erase(entries.begin() + std::ptrdiff_t(i));
            } else {
                ++i;
            }
        }
    }

    template <class Writer>
    size_t SaveState(Writer& out) const
    {
        size_t n = 6;
        out.u16be(nextId);
        out.u32be(uint32_t(entries.size()));
        for (const BTL_STOP_ENTRY& e : entries) {
            out.u32be(uint32_t(e.isNew));
            out.u16be(uint16_t(e.stopId));
            out.u32be(uint32_t(e.ownerSlot));
            out.u32be(uint32_t(e.time));
            out.u8(e.boundErase);
            n += kEntryImageSize;
        }
        return n;
    }
    // Reads a record written by SaveState; false on a short record (nothing changes then).
    bool LoadState(bytes::ByteReader& in);

private:
    int IsStoppedByEntries(int32_t stopId, int includeNew) const;
};

struct SLOW_MOTION_ENTRY {
    int32_t owner = -1, time = 0, power = 0, powerMinus = 0, accumulator = 0, drop = 0;
    void Clear() { *this = SLOW_MOTION_ENTRY{}; }
};

class SLOW_MOTION_LIST {
public:
    static constexpr size_t kEntryImageSize = 24;

    std::vector<SLOW_MOTION_ENTRY> entries;

    // kind 0 clears nothing, 1 every entry, 2 the entries of the new entry's owner, 3 the others'.
    void Add(const SLOW_MOTION_ENTRY& entry, int kind);
    // One frame of every entry; answers the frame's drop flag (SlowMotionSkip).
    int32_t Step();
    void Clear() { entries.clear(); }

    template <class Writer>
    size_t SaveState(Writer& out, int32_t slowMotionSkip) const
    {
        out.u32be(uint32_t(slowMotionSkip));
        out.u32be(uint32_t(entries.size()));
        for (const SLOW_MOTION_ENTRY& e : entries) {
            for (int32_t w : {e.owner, e.time, e.power, e.powerMinus, e.accumulator, e.drop}) out.u32be(uint32_t(w));
        }
        return 8 + kEntryImageSize * entries.size();
    }
    bool LoadState(bytes::ByteReader& in, int32_t& slowMotionSkip);
};
