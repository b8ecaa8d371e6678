// Big-endian image readers and writers for the records whose fields one visit function lists in
// image order: the writer and the reader take the same calls (Word, Wide, Flag), so one list of
// fields serves both directions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/bytestream.h"

// Hands each field to the visit in turn. The calls are expanded in place, so a record's field list
// costs a load and a store per field rather than a walk over a list of field addresses.
template <class Visit, class... Field>
void EachField(Visit&& visit, Field&... fields)
{
    (visit(fields), ...);
}

// The writer and the reader keep their cursor and end in locals of the record's routine, so that
// the compiler holds them in registers and each field costs one test and one store or load, not a
// call into the shared stream (their calls are forced inline: a record of twenty words would
// otherwise make each one a call). Both are bounds-checked: a field that does not fit fails the
// record.
struct ImageWriter {
    uint8_t* p;
    uint8_t* end;
    bool good = true;

    explicit ImageWriter(std::span<uint8_t> out) : p(out.data()), end(out.data() + out.size()) {}
    [[gnu::always_inline]] uint8_t* Take(size_t n)
    {
        if (!good || n > size_t(end - p)) {
            good = false;
            return nullptr;
        }
        uint8_t* at = p;
        p += n;
        return at;
    }
    [[gnu::always_inline]] void Word(int32_t v)
    {
        if (uint8_t* at = Take(4)) bytes::StoreU32BE(at, uint32_t(v));
    }
    [[gnu::always_inline]] void Wide(uint64_t v)
    {
        if (uint8_t* at = Take(8)) {
            bytes::StoreU32BE(at, uint32_t(v >> 32));
            bytes::StoreU32BE(at + 4, uint32_t(v));
        }
    }
    // Flags travel as one byte, 0 or 1.
    [[gnu::always_inline]] void Flag(uint8_t v)
    {
        if (uint8_t* at = Take(1)) *at = v != 0 ? 1 : 0;
    }
};

struct ImageReader {
    const uint8_t* p;
    const uint8_t* end;
    bool good = true;

    explicit ImageReader(std::span<const uint8_t> in) : p(in.data()), end(in.data() + in.size()) {}
    [[gnu::always_inline]] const uint8_t* Take(size_t n)
    {
        if (!good || n > size_t(end - p)) {
            good = false;
            return nullptr;
        }
        const uint8_t* at = p;
        p += n;
        return at;
    }
    [[gnu::always_inline]] void Word(int32_t& v)
    {
        const uint8_t* at = Take(4);
        v = at ? int32_t(bytes::LoadU32BE(at)) : 0;
    }
    [[gnu::always_inline]] void Wide(uint64_t& v)
    {
        const uint8_t* at = Take(8);
        v = at ? uint64_t(bytes::LoadU32BE(at)) << 32 | bytes::LoadU32BE(at + 4) : 0;
    }
    [[gnu::always_inline]] void Flag(uint8_t& v)
    {
        const uint8_t* at = Take(1);
        v = at && *at != 0 ? 1 : 0;
    }
};

// The record's image of `size` bytes through its visit function; both answer `size`, or 0
// (nothing done) for a shorter buffer.
template <class Record, class Visit>
size_t SaveRecordImage(const Record& record, std::span<uint8_t> out, size_t size, Visit visit)
{
    if (out.size() < size) return 0;
    ImageWriter writer(out.first(size));
    visit(writer, record);
    return writer.good ? size : 0;
}

template <class Record, class Visit>
size_t LoadRecordImage(Record& record, std::span<const uint8_t> in, size_t size, Visit visit)
{
    if (in.size() < size) return 0;
    ImageReader reader(in.first(size));
    visit(reader, record);
    return reader.good ? size : 0;
}
