// Big-endian image readers and writers for the records whose fields one visit function lists in
// image order: the writer and the reader take the same calls (Word, Wide, Flag), so one list of
// fields serves both directions.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
// otherwise make each one a call). The reader and the checked writer test every field against the
// end: a field that does not fit fails the record. The unchecked writer is only for a record whose
// largest image is known to fit what is left, and writes without a test per field.
template <bool kChecked>
struct BasicImageWriter {
    uint8_t* p;
    uint8_t* end;
    bool good = true;

    explicit BasicImageWriter(std::span<uint8_t> out) : p(out.data()), end(out.data() + out.size()) {}
    BasicImageWriter(uint8_t* begin, uint8_t* limit, bool good_) : p(begin), end(good_ ? limit : begin), good(good_) {}
    // A failed writer has no room left, so one test against the end covers both (the test of
    // `good` is only for an empty take, and folds away where the size is known).
    [[gnu::always_inline]] uint8_t* Take(size_t n)
    {
        if constexpr (kChecked) {
            if (n > size_t(end - p) || (n == 0 && !good)) {
                good = false;
                end = p;
                return nullptr;
            }
        }
        uint8_t* at = p;
        p += n;
        return at;
    }
    // The shared streams' name for Take, for the savers written against them.
    [[gnu::always_inline]] uint8_t* reserve(size_t n) { return Take(n); }
    [[gnu::always_inline]] void Word(int32_t v) { u32be(uint32_t(v)); }
    [[gnu::always_inline]] void Wide(uint64_t v)
    {
        uint8_t* at = Take(8);
        if (!kChecked || at) {
            bytes::StoreU32BE(at, uint32_t(v >> 32));
            bytes::StoreU32BE(at + 4, uint32_t(v));
        }
    }
    // Flags travel as one byte, 0 or 1.
    [[gnu::always_inline]] void Flag(uint8_t v) { u8(v != 0 ? 1 : 0); }
    // A run of words, big-endian, turned as a block (see bytes::CopyWordsTurned).
    [[gnu::always_inline]] void Words(const int32_t* words, size_t n)
    {
        uint8_t* at = Take(4 * n);
        if (!kChecked || at) bytes::CopyWordsTurned(at, words, n);
    }

    [[gnu::always_inline]] void u8(uint8_t v)
    {
        uint8_t* at = Take(1);
        if (!kChecked || at) *at = v;
    }
    [[gnu::always_inline]] void u16be(uint16_t v)
    {
        uint8_t* at = Take(2);
        if (!kChecked || at) bytes::StoreU16BE(at, v);
    }
    [[gnu::always_inline]] void i16be(int16_t v) { u16be(uint16_t(v)); }
    [[gnu::always_inline]] void u32be(uint32_t v)
    {
        uint8_t* at = Take(4);
        if (!kChecked || at) bytes::StoreU32BE(at, v);
    }
    [[gnu::always_inline]] void i32be(int32_t v) { u32be(uint32_t(v)); }
    [[gnu::always_inline]] void i32le(int32_t v)
    {
        uint8_t* at = Take(4);
        if (!kChecked || at) bytes::StoreU32LE(at, uint32_t(v));
    }
    [[gnu::always_inline]] void f32le(float v)
    {
        uint8_t* at = Take(4);
        if (!kChecked || at) bytes::StoreU32LE(at, std::bit_cast<uint32_t>(v));
    }
    [[gnu::always_inline]] void bytes(const void* data, size_t n)
    {
        uint8_t* at = Take(n);
        if ((!kChecked || at) && n) std::memcpy(at, data, n);
    }
    // Takes back what was written since `from` when every byte of it is zero, and answers whether
    // it did. The bytes are tested a word at a time from the first: a part that is not zero most
    // often shows it in its first word or two, so the test then ends at once.
    bool TakeBackZeros(uint8_t* from)
    {
        const uint8_t* at = from;
        for (; p - at >= 8; at += 8) {
            uint64_t word;
            std::memcpy(&word, at, sizeof word);
            if (word != 0) return false;
        }
        for (; at < p; ++at) {
            if (*at != 0) return false;
        }
        p = from;
        return true;
    }
};

using ImageWriter = BasicImageWriter<true>;

struct ImageReader {
    const uint8_t* p;
    const uint8_t* end;
    bool good = true;

    explicit ImageReader(std::span<const uint8_t> in) : p(in.data()), end(in.data() + in.size()) {}
    // A failed reader has nothing left, so one test against the end covers both.
    [[gnu::always_inline]] const uint8_t* Take(size_t n)
    {
        if (n > size_t(end - p)) {
            Fail();
            return nullptr;
        }
        const uint8_t* at = p;
        p += n;
        return at;
    }
    void Fail()
    {
        good = false;
        end = p;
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
    // A run of words; on a short image every word reads 0.
    [[gnu::always_inline]] void Words(int32_t* words, size_t n)
    {
        if (const uint8_t* at = Take(4 * n)) bytes::CopyWordsTurned(words, at, n);
        else std::memset(words, 0, 4 * n);
    }
};

// Counts the bytes a visit writes, writing nothing. For a fixed field list the count is known
// where the visit is inlined, so the test it guards costs nothing.
struct ImageSizeCounter {
    size_t n = 0;
    void Word(int32_t) { n += 4; }
    void Wide(uint64_t) { n += 8; }
    void Flag(uint8_t) { n += 1; }
    void Words(const int32_t*, size_t count) { n += 4 * count; }
};

// The record's image of `size` bytes through its visit function; both answer `size`, or 0
// (nothing done) for a shorter buffer. A field list that would write past `size` writes nothing;
// one that fits is written without a test per field.
template <class Record, class Visit>
size_t SaveRecordImage(const Record& record, std::span<uint8_t> out, size_t size, Visit visit)
{
    if (out.size() < size) return 0;
    ImageSizeCounter count;
    visit(count, record);
    if (count.n > size) return 0;
    BasicImageWriter<false> writer(out.first(size));
    visit(writer, record);
    return size;
}

template <class Record, class Visit>
size_t LoadRecordImage(Record& record, std::span<const uint8_t> in, size_t size, Visit visit)
{
    if (in.size() < size) return 0;
    ImageReader reader(in.first(size));
    visit(reader, record);
    return reader.good ? size : 0;
}
