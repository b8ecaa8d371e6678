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

struct ImageWriter {
    bytes::SpanWriter out;
    void Word(int32_t v) { out.i32be(v); }
    void Wide(uint64_t v) { out.u64be(v); }
    // Flags travel as one byte, 0 or 1.
    void Flag(uint8_t v) { out.u8(v != 0 ? 1 : 0); }
};

struct ImageReader {
    bytes::ByteReader in;
    void Word(int32_t& v) { v = in.i32be(); }
    void Wide(uint64_t& v) { v = in.u64be(); }
    void Flag(uint8_t& v) { v = in.u8() != 0 ? 1 : 0; }
};

// The record's image of `size` bytes through its visit function; both answer `size`, or 0
// (nothing done) for a shorter buffer.
template <class Record, class Visit>
size_t SaveRecordImage(const Record& record, std::span<uint8_t> out, size_t size, Visit visit)
{
    if (out.size() < size) return 0;
    ImageWriter writer{bytes::SpanWriter(out.first(size))};
    visit(writer, record);
    return size;
}

template <class Record, class Visit>
size_t LoadRecordImage(Record& record, std::span<const uint8_t> in, size_t size, Visit visit)
{
    if (in.size() < size) return 0;
    ImageReader reader{bytes::ByteReader(in.first(size))};
    visit(reader, record);
    return size;
}
