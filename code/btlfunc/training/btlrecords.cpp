/*
 * Turns small battle records into big-endian bytes and back. Plain word arrays share two
 * templates, while the sub-record adds 16-bit values and the entry list a variable length. Each
 * routine checks the buffer before changing its record, so a refused load leaves the old values,
 * and the returned size tells the caller how far to advance.
 */
#include "code/btlfunc/training/btlrecords.h"

#include "code/btlfunc/input/btlinput.h"
#include "code/btlfunc/world/btlglobals.h"
#include "base/bytestream.h"

namespace {

template <class W>
size_t SaveWords(std::span<uint8_t> out, const W& words)
{
    const size_t size = words.size() * 4;
    if (out.size() < size) return 0;
    // The cast keeps the bit pattern of signed words: -1 is stored as FF FF FF FF.
    for (size_t i = 0; i < words.size(); ++i) bytes::StoreU32BE(out.data() + 4 * i, uint32_t(words[i]));
    return size;
}

template <class W>
size_t LoadWords(std::span<const uint8_t> in, W& words)
{
    const size_t size = words.size() * 4;
    if (in.size() < size) return 0;
    for (size_t i = 0; i < words.size(); ++i) words[i] = typename W::value_type(bytes::LoadU32BE(in.data() + 4 * i));
    return size;
}

} // namespace

size_t WordPair::Save(std::span<uint8_t> out) const { return SaveWords(out, std::array<int32_t, 2>{first, second}); }

size_t WordPair::Load(std::span<const uint8_t> in)
{
    // Loaded through a temporary because the two members are not an array.
    std::array<int32_t, 2> w{};
    if (LoadWords(in, w) == 0) return 0;
    first = w[0];
    second = w[1];
    return kSize;
}

size_t TenWordBlock::Save(std::span<uint8_t> out) const { return SaveWords(out, words); }
size_t TenWordBlock::Load(std::span<const uint8_t> in) { return LoadWords(in, words); }

// The masks belong to whichever battle Battle() returns at the time of the call.
size_t SaveCommandDirectionMasks(std::span<uint8_t> out) { return SaveWords(out, Battle().directionTables.commandBits); }
size_t LoadCommandDirectionMasks(std::span<const uint8_t> in) { return LoadWords(in, Battle().directionTables.commandBits); }

size_t CharaSubRecord::Save(std::span<uint8_t> out) const
{
    if (out.size() < kSize) return 0;
    SaveWords(out, ints);
    // The shorts follow the four words, from byte 16 to byte 31.
    for (size_t i = 0; i < shorts.size(); ++i) bytes::StoreU16BE(out.data() + 16 + 2 * i, uint16_t(shorts[i]));
    return kSize;
}

size_t CharaSubRecord::Load(std::span<const uint8_t> in)
{
    if (in.size() < kSize) return 0;
    LoadWords(in, ints);
    for (size_t i = 0; i < shorts.size(); ++i) shorts[i] = int16_t(bytes::LoadU16BE(in.data() + 16 + 2 * i));
    return kSize;
}

size_t EntryList::Save(std::span<uint8_t> out) const
{
    if (out.size() < Size()) return 0;
    bytes::SpanWriter w(out);
    w.i32be(head);
    w.i32be(int32_t(entries.size()));
    w.i32be(tail);
    for (const Entry& e : entries) {
        w.i32be(e.a);
        w.i32be(e.b);
        w.i16be(e.c);
        w.i16be(e.d);
    }
    return Size();
}

size_t EntryList::Load(std::span<const uint8_t> in)
{
    bytes::ByteReader r(in);
    const int32_t newHead = r.i32be();
    const int32_t count = r.i32be();
    const int32_t newTail = r.i32be();
    // Dividing the remaining bytes avoids an overflow that count * 12 could cause: 24 bytes allow
    // at most two entries. Negative counts are refused before the cast would make them huge.
    if (!r.ok() || count < 0 || size_t(count) > r.remaining() / 12) return 0;
    head = newHead;
    tail = newTail;
    entries.resize(size_t(count));
    for (Entry& e : entries) {
        e.a = r.i32be();
        e.b = r.i32be();
        e.c = r.i16be();
        e.d = r.i16be();
    }
    return Size();
}
