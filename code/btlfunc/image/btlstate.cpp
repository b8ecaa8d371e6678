#include "code/btlfunc/image/btlstate.h"

#include "code/btlfunc/objects/btltalk.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/image/btlimageio.h"
#include "code/btlfunc/input/btlskillcheck.h"
#include "code/btlfunc/gauge/pcgauge.h"

namespace {

// The save side of a field list: every call appends the value.
template <class Writer>
struct ImageSaver {
    static constexpr bool kLoad = false;
    Writer& w;

    void u8(const uint8_t& v) { w.u8(v); }
    void flag(const uint8_t& v) { w.u8(v ? 1 : 0); }
    void i16(const int16_t& v) { w.i16be(v); }
    void u16(const uint16_t& v) { w.u16be(v); }
    void i32(const int32_t& v) { w.i32be(v); }
    void u32(const uint32_t& v) { w.u32be(v); }
    void f32native(const float& v) { w.f32le(v); }
    // A word array: through the image writer's run of words where the writer has one.
    template <size_t N>
    void i32s(const std::array<int32_t, N>& a)
    {
        if constexpr (requires { w.Words(a.data(), N); }) {
            w.Words(a.data(), N);
        } else {
            for (int32_t v : a) w.i32be(v);
        }
    }
    // Runs of fields that lie one after another in the record (see ByteFields and WordFields).
    void u8run(const uint8_t* v, size_t n) { w.bytes(v, n); }
    void i32run(const int32_t* v, size_t n)
    {
        if constexpr (requires { w.Words(v, n); }) {
            w.Words(v, n);
        } else {
            for (size_t i = 0; i < n; ++i) w.i32be(v[i]);
        }
    }
    void ref(const ObjectId& v) { w.u32be(v); }
    // A byte array travels as it stands.
    template <class Array> void raw(const Array& a) { w.bytes(a.data(), a.size()); }
    void str(const std::string& s)
    {
        w.u32be(uint32_t(s.size()));
        w.bytes(s.data(), s.size());
    }
    // Writes the presence byte; answers whether the record follows.
    bool Presence(bool present) { w.u8(present ? 1 : 0); return present; }
    // A counted array: writes the count.
    uint32_t Count(uint32_t n, size_t) { w.u32be(n); return n; }
    // A block that does not fit is not written (the stream has failed then).
    template <class S, class L> void Block(size_t size, S&& save, L&&)
    {
        if (uint8_t* out = w.reserve(size)) save(out);
    }
    bool ok() const { return true; }
    // The full record: every group is written.
    template <class Fields> void Group(Fields&& fields) { fields(*this); }
    template <class Fields> void LiveGroup(Fields&& fields) { fields(*this); }
    template <class Fields> void SetGroup(Fields&& fields) { fields(*this); }
};

// The effect records are most of a battle image and are written and read field by field. They are
// written through the image writers of btlimageio.h and read through the image reader, which keeps
// its cursor and end in locals of the record's routine, so the compiler holds them in registers
// instead of reloading the shared stream after every byte read; it hands the position back at the
// end of the record. This adds the shared streams' names that the field list's loader calls.
//
// The checked reader tests every field against the end. The reserved reader is for a record with
// at least its largest fixed part (kCharaStateFixedBound) left in the image: its end is the image's
// end less that reserve, fixed fields are read without a test, and only the parts whose length the
// image gives (names, child slots, blocks) are tested against that nearer end. Whatever the image
// says, every read then stays inside it; a record that fails those tests is read again checked.
template <bool kChecked>
struct CursorReader : ImageReader {
    using ImageReader::ImageReader;

    [[gnu::always_inline]] const uint8_t* TakeField(size_t n)
    {
        if constexpr (kChecked) {
            return Take(n);
        } else {
            const uint8_t* at = p;
            p += n;
            return at;
        }
    }
    // Whether a field just taken was there: the reserved reader's fields always are (its cursor
    // points into the image), so its reads load without a test for a failed take.
    [[gnu::always_inline]] static bool Taken(const uint8_t* at) { return !kChecked || at != nullptr; }
    bool ok() const { return good; }
    void fail() { Fail(); }
    // A reserved reader's fixed fields may take it past its end: nothing is left then.
    size_t remaining() const { return p < end ? size_t(end - p) : 0; }
    bool has(size_t n) const { return n <= remaining(); }
    uint8_t u8()
    {
        const uint8_t* at = TakeField(1);
        return Taken(at) ? at[0] : 0;
    }
    uint16_t u16be()
    {
        const uint8_t* at = TakeField(2);
        return Taken(at) ? bytes::LoadU16BE(at) : 0;
    }
    int16_t i16be() { return int16_t(u16be()); }
    uint32_t u32be()
    {
        const uint8_t* at = TakeField(4);
        return Taken(at) ? bytes::LoadU32BE(at) : 0;
    }
    int32_t i32be() { return int32_t(u32be()); }
    float f32le()
    {
        const uint8_t* at = TakeField(4);
        return std::bit_cast<float>(Taken(at) ? bytes::LoadU32LE(at) : 0u);
    }
    // Copies n bytes; on failure the destination is zero-filled. Only fixed-size arrays and blocks
    // come through here (a length from the image is tested with has first).
    void bytes(void* out, size_t n)
    {
        const uint8_t* at = TakeField(n);
        if (Taken(at)) std::memcpy(out, at, n);
        else std::memset(out, 0, n);
    }
    std::span<const uint8_t> span(size_t n)
    {
        const uint8_t* at = TakeField(n);
        return Taken(at) ? std::span<const uint8_t>(at, n) : std::span<const uint8_t>();
    }
};

// The load side: every call reads into the field; a failed read fails the whole load.
template <class Reader>
struct ImageLoader {
    static constexpr bool kLoad = true;
    Reader& r;

    void u8(uint8_t& v) { v = r.u8(); }
    void flag(uint8_t& v) { v = r.u8() ? 1 : 0; }
    void i16(int16_t& v) { v = r.i16be(); }
    void u16(uint16_t& v) { v = r.u16be(); }
    void i32(int32_t& v) { v = r.i32be(); }
    void u32(uint32_t& v) { v = r.u32be(); }
    void f32native(float& v) { v = r.f32le(); }
    template <size_t N>
    void i32s(std::array<int32_t, N>& a)
    {
        i32run(a.data(), N);
    }
    void u8run(uint8_t* v, size_t n) { r.bytes(v, n); }
    // A run is taken from the image at once; on failure every field reads 0.
    void i32run(int32_t* v, size_t n)
    {
        // A group left out of the image reads as zeros: stored at once, not decoded word by word.
        if constexpr (requires { Reader::kReadsZeros; }) {
            std::memset(v, 0, 4 * n);
            return;
        }
        const std::span<const uint8_t> in = r.span(4 * n);
        if (in.empty()) std::memset(v, 0, 4 * n);
        else bytes::CopyWordsTurned(v, in.data(), n);
    }
    // An object reference must name an object of the battle.
    void ref(ObjectId& v)
    {
        const uint32_t id = r.u32be();
        if (id > uint32_t(kObjectCount)) r.fail();
        v = r.ok() ? id : 0;
    }
    template <class Array> void raw(Array& a) { r.bytes(a.data(), a.size()); }
    void str(std::string& s)
    {
        const uint32_t n = r.u32be();
        if (!r.ok() || !r.has(n)) { r.fail(); return; }
        s.assign(reinterpret_cast<const char*>(r.span(n).data()), n);
    }
    bool Presence(bool) { return r.u8() != 0; }
    // A count from the image: each element takes at least `minElementSize` bytes, so a count
    // larger than the rest of the image is corrupt.
    uint32_t Count(uint32_t, size_t minElementSize)
    {
        const uint32_t n = r.u32be();
        if (!r.ok() || (minElementSize && size_t(n) > r.remaining() / minElementSize)) {
            r.fail();
            return 0;
        }
        return n;
    }
    // A stream that has already failed reads no block (its reads give nothing).
    template <class S, class L> void Block(size_t size, S&&, L&& load)
    {
        if (!r.ok() || !r.has(size)) { r.fail(); return; }
        load(r.span(size).data());
    }
    bool ok() const { return r.ok(); }
    // The full record: every group is read.
    template <class Fields> void Group(Fields&& fields) { fields(*this); }
    template <class Fields> void LiveGroup(Fields&& fields) { fields(*this); }
    template <class Fields> void SetGroup(Fields&& fields) { fields(*this); }
};

// Whether a group of fields would be written as zeros alone: it takes the saver's calls and only
// gathers the bits of every value (a float by its bits). A presence or a count of 0 writes one
// zero and skips what it guards, as the saver does. A block is taken as not zero without being
// encoded: its group is then written, which is never wrong, only larger.
struct ImageZeroTest {
    static constexpr bool kLoad = false;
    // The bits gathered, one accumulator per width: a field is ORed into the one of its own width
    // straight from the record, without first being widened into a register of its own.
    uint64_t wide = 0;
    uint32_t words = 0;
    uint16_t halves = 0;
    uint8_t bytes = 0;

    bool Zero() const { return (wide | words | halves | bytes) == 0; }
    void u8(const uint8_t& v) { bytes |= v; }
    void flag(const uint8_t& v) { bytes |= v; }
    void i16(const int16_t& v) { halves |= uint16_t(v); }
    void u16(const uint16_t& v) { halves |= v; }
    void i32(const int32_t& v) { words |= uint32_t(v); }
    void u32(const uint32_t& v) { words |= v; }
    void f32native(const float& v) { words |= std::bit_cast<uint32_t>(v); }
    template <size_t N> void i32s(const std::array<int32_t, N>& a) { i32run(a.data(), N); }
    // Thirty-two and eight bytes at a time, then four, two and one as the length asks (every
    // length here is known where it is inlined, so the tail is straight code).
    void u8run(const uint8_t* v, size_t n)
    {
        size_t i = 0;
        // Four words a step: the loop's own count and test are paid once per 32 bytes. Every length
        // is known where this is inlined, so the loops are unrolled whole into straight loads.
#pragma GCC unroll 8
        for (; i + 32 <= n; i += 32) {
            wide |= Load<uint64_t>(v + i) | Load<uint64_t>(v + i + 8) | Load<uint64_t>(v + i + 16) |
                    Load<uint64_t>(v + i + 24);
        }
#pragma GCC unroll 4
        for (; i + 8 <= n; i += 8) wide |= Load<uint64_t>(v + i);
        if (n & 4) {
            words |= Load<uint32_t>(v + i);
            i += 4;
        }
        if (n & 2) {
            halves |= Load<uint16_t>(v + i);
            i += 2;
        }
        if (n & 1) bytes |= v[i];
    }
    template <class Word> static Word Load(const uint8_t* at)
    {
        Word word;
        std::memcpy(&word, at, sizeof word);
        return word;
    }
    void i32run(const int32_t* v, size_t n) { u8run(reinterpret_cast<const uint8_t*>(v), 4 * n); }
    void ref(const ObjectId& v) { words |= v; }
    template <class Array> void raw(const Array& a) { u8run(reinterpret_cast<const uint8_t*>(a.data()), sizeof a); }
    void str(const std::string& s) { wide |= s.size(); }
    // A present part makes the group not zero whatever it holds: what it guards is not looked at.
    bool Presence(bool present) { bytes |= uint8_t(present); return false; }
    uint32_t Count(uint32_t n, size_t) { words |= n; return n; }
    template <class S, class L> void Block(size_t, S&&, L&&) { bytes |= 1; }
    bool ok() const { return true; }
};

// Reads the zeros an all-zero group was written as, without an image: every read answers 0, as
// the group's own bytes would have.
struct ZeroReader {
    static constexpr bool kReadsZeros = true;
    static constexpr uint8_t kZeros[128] = {};
    bool ok() const { return true; }
    void fail() {}
    size_t remaining() const { return sizeof kZeros; }
    bool has(size_t n) const { return n <= sizeof kZeros; }
    uint8_t u8() { return 0; }
    uint16_t u16be() { return 0; }
    int16_t i16be() { return 0; }
    uint32_t u32be() { return 0; }
    int32_t i32be() { return 0; }
    float f32le() { return 0.0f; }
    void bytes(void* out, size_t n) { std::memset(out, 0, n); }
    std::span<const uint8_t> span(size_t n) { return {kZeros, n}; }
};
static_assert(kJudraAttackBlockSize <= int(sizeof ZeroReader::kZeros) && kJudraPlayerStateSize <= int(sizeof ZeroReader::kZeros) &&
                  SP_GAUGE::kStateSize <= sizeof ZeroReader::kZeros,
              "a group word that leaves out a group with a block reads the block as zeros");

// The saver of a group written before it is tested (see GroupSkippingSaver::SetGroup): no block.
template <class Writer>
struct BlocklessSaver : ImageSaver<Writer> {
    template <class S, class L> void Block(size_t, S&&, L&&) = delete;
};

// The effect record's save side: the group word goes first, then each group whose fields are not
// all zero. An all-zero group costs its bit in the word and nothing else.
template <class Writer>
struct GroupSkippingSaver {
    static constexpr bool kLoad = false;
    ImageSaver<Writer> saver;
    uint32_t written = 0;
    uint32_t bit = 1;

    template <class Fields> void Group(Fields&& fields)
    {
        ImageZeroTest zero;
        fields(zero);
        if (!zero.Zero()) {
            written |= bit;
            fields(saver);
        }
        bit <<= 1;
    }
    template <class Fields> void LiveGroup(Fields&& fields)
    {
        written |= bit;
        fields(saver);
        bit <<= 1;
    }
    // A group whose fields start at values that are not zero, so nearly every effect writes it:
    // testing it first would read each field twice. The one-pass writer writes it at once and takes
    // it back when every byte written is zero, which is exactly when the zero test says zero (each
    // field is written as its own bits; a set presence or count as a byte or word that is not zero).
    // A block is not allowed in it: its bytes may all be zero where the zero test says not.
    template <class Fields> void SetGroup(Fields&& fields)
    {
        if constexpr (std::is_same_v<Writer, BasicImageWriter<false>>) {
            uint8_t* const start = saver.w.p;
            BlocklessSaver<Writer> blockless{{saver.w}};
            fields(blockless);
            if (!saver.w.TakeBackZeros(start)) written |= bit;
            bit <<= 1;
        } else {
            Group(fields);
        }
    }
};

// The effect record's load side: the groups the word names are read from the image, the others
// as zeros. A word naming a group past the last one is corrupt.
template <class Reader>
struct GroupSkippingLoader {
    static constexpr bool kLoad = true;
    ImageLoader<Reader> loader;
    uint32_t written = 0;
    uint32_t bit = 1;

    template <class Fields> void Group(Fields&& fields)
    {
        if (written & bit) {
            fields(loader);
        } else {
            ZeroReader zeros;
            ImageLoader<ZeroReader> zeroLoader{zeros};
            fields(zeroLoader);
        }
        bit <<= 1;
    }
    template <class Fields> void LiveGroup(Fields&& fields) { Group(fields); }
    template <class Fields> void SetGroup(Fields&& fields) { Group(fields); }
    bool NamesOnlyItsGroups() const { return (written & ~(bit - 1)) == 0; }
};

// Whether the fields lie one after another in memory, in this order, with nothing between. Known
// where it is inlined (the fields are members of one record), so it costs nothing at run time.
template <class T, class... Rest>
bool Adjacent(const T& first, const Rest&... rest)
{
    uintptr_t next = reinterpret_cast<uintptr_t>(&first);
    return ((reinterpret_cast<uintptr_t>(&rest) == (next += sizeof(T))) && ...);
}

// Byte fields in image order: one copy where they lie one after another in the record, else one
// by one. The image is the same either way.
template <class IO, class... Rest>
void ByteFields(IO& io, uint8_t& first, Rest&... rest)
{
    if (Adjacent(first, rest...)) io.u8run(&first, 1 + sizeof...(rest));
    else EachField([&](uint8_t& v) { io.u8(v); }, first, rest...);
}

// Word fields in image order: one run of words where they lie one after another, else one by one.
// Signed and unsigned words are the same 32 bits in the image, so either kind travels in a run.
template <class IO, class Word, class... Rest>
void WordFields(IO& io, Word& first, Rest&... rest)
{
    static_assert(std::is_same_v<Word, int32_t> || std::is_same_v<Word, uint32_t>, "word fields are 32-bit integers");
    if (Adjacent(first, rest...)) io.i32run(reinterpret_cast<int32_t*>(&first), 1 + sizeof...(rest));
    else if constexpr (std::is_same_v<Word, int32_t>) EachField([&](int32_t& v) { io.i32(v); }, first, rest...);
    else EachField([&](uint32_t& v) { io.u32(v); }, first, rest...);
}

// A part behind a presence byte is all zero in the image exactly when the words that decide its
// presence are zero: the zero test takes those words as they stand instead of the flag made of them.
template <class IO>
constexpr bool kZeroTest = std::is_same_v<std::remove_cvref_t<IO>, ImageZeroTest>;

template <class IO, class T>
void Override(IO& io, TIMED_OVERRIDE<T>& o)
{
    if constexpr (kZeroTest<IO>) {
        io.i32(o.frames);
        return;
    }
    if (io.Presence(o.frames != 0)) {
        if constexpr (sizeof(T) == 1) io.u8(o.value);
        else if constexpr (sizeof(T) == 2) io.u16(o.value);
        else io.u32(o.value);
        io.u32(o.extra);
        io.u8(o.clearMask);
        io.i32(o.frames);
    } else if constexpr (IO::kLoad) {
        o.Clear();
    }
}

static_assert(offsetof(BTLVECTOR, ax) == offsetof(BTLVECTOR, vx) + 4 && offsetof(BTLVECTOR, vy) == offsetof(BTLVECTOR, vx) + 8 &&
                  offsetof(BTLVECTOR, ay) == offsetof(BTLVECTOR, vx) + 12,
              "the four words a motion record's presence is made of lie in a row");

template <class IO>
void Motion(IO& io, BTLVECTOR& m)
{
    if constexpr (kZeroTest<IO>) {
        io.i32run(&m.vx, 4);  // IsMoving's four words
        return;
    }
    if (io.Presence(m.IsMoving())) {
        WordFields(io, m.vx, m.ax, m.vy, m.ay, m.curX, m.curY);
    } else if constexpr (IO::kLoad) {
        m = BTLVECTOR{};
    }
}

template <class IO>
void Wave(IO& io, WAVE_RECORD& wv)
{
    io.u8(wv.mode);
    if (wv.mode) {
        WordFields(io, wv.amplitude, wv.phase, wv.period, wv.delta);
    } else if constexpr (IO::kLoad) {
        wv = WAVE_RECORD{};
    }
}

template <class IO>
void Bound(IO& io, BOUND_RECORD& b)
{
    io.i32s(b.words);
}

template <class IO>
void Input(IO& io, CHARA_INPUT& in)
{
    WordFields(io, in.current, in.previous, in.pressed, in.released);
}

template <class IO>
void Flash(IO& io, FLASH_STATE& f)
{
    io.i32(f.word);
#pragma GCC unroll 3
    for (int16_t& h : f.halves) io.i16(h);
    io.u8(f.byte);
}

template <class IO>
void MoveRequest(IO& io, CMvRequest& m)
{
    io.i32(m.kind1);
    io.i32(m.kind2);
    io.str(m.name);
    io.i32s(m.words);
}

// The entry's number, frame reference and rectangle are six words in a row, in image order: they
// travel as one run (eight entries a record, tested for zeros with every effect saved).
static_assert(offsetof(HIT_RECT_ENTRY, frameRef) == offsetof(HIT_RECT_ENTRY, number) + 4 &&
                  offsetof(HIT_RECT_ENTRY, rect) == offsetof(HIT_RECT_ENTRY, frameRef) + 4 &&
                  sizeof(HIT_RECT_ENTRY::rect) == 16,
              "a hit rectangle's first six words lie in image order");

template <class IO>
void HitRect(IO& io, HIT_RECT_ENTRY& h)
{
    // The frame reference is read and written as the run's second word: the same 32 bits.
    io.i32run(&h.number, 6);
    // The attack block follows only a set frame reference, which the run has already tested for
    // zeros; the zero test of the eight entries, made for every effect saved, stops here.
    if constexpr (std::is_same_v<IO, ImageZeroTest>) return;
    if (h.frameRef != 0) {
        io.Block(kJudraAttackBlockSize, [&](uint8_t* out) { SaveJudraAttack(h.attack, out); },
                 [&](const uint8_t* in) { LoadJudraAttack(h.attack, in); });
    }
}

// The special gauge travels as its own 114-byte image.
template <class IO>
void Gauge(IO& io, SP_GAUGE& g)
{
    io.Block(SP_GAUGE::kStateSize, [&](uint8_t* out) { g.SaveState({out, SP_GAUGE::kStateSize}); },
             [&](const uint8_t* in) { g.LoadState({in, SP_GAUGE::kStateSize}); });
}

// A last-skill record as ten words: skill, partner index, move-able, the five cancel results and
// the two cancel types. The byte values load back as the low byte of their word.
template <class IO>
void VisitLastSkill(IO& io, LAST_SKILL_RECORD& r)
{
    io.i32(r.skill);
    io.i32(r.partnerIndex);
    EachField(
        [&](uint8_t& b) {
            int32_t word = b;
            io.i32(word);
            if constexpr (IO::kLoad) b = uint8_t(word);
        },
        r.moveable, r.cancels[0], r.cancels[1], r.cancels[2], r.cancels[3], r.cancels[4]);
    io.i32(r.cancelType1);
    io.i32(r.cancelType2);
}

uint32_t PatternRef(const CHARA_DATA& c) { return c.currentPattern ? uint32_t(c.player.pattern) + 1u : 0u; }
uint32_t FrameRef(const CHARA_DATA& c) { return c.currentFrame ? uint32_t(c.player.frame) + 1u : 0u; }

// Whether a group's field-list visitor reads the image into the record.
template <class G>
constexpr bool kLoads = std::remove_reference_t<G>::kLoad;

// The character record's fields in image order, in groups. The full record (a fighter's, or an
// effect's in images before the group word) is every group one after another; the effect record
// writes only the groups that are not all zero (see SaveEffectRecord). Each group is handed its
// own visitor, so an all-zero group can be tested without being written, and read back as zeros.
// A live group holds fields every live effect sets (its position, draw priority, owner, pattern,
// class, animation and gauge blocks): it is written without the test.
template <class IO>
void VisitChara(IO& io, CHARA_DATA& c)
{
    // Pattern data is referred to by data-set id and by pattern and frame number + 1. A load reads
    // all three from the image: the record's old pointers are not looked at, since the data set
    // they point into may be gone (a record kept from an earlier load or battle).
    uint32_t patternRef = 0, frameRef = 0, tableId = 0;
    if constexpr (!IO::kLoad) {
        patternRef = PatternRef(c);
        frameRef = FrameRef(c);
        tableId = GetJudraDataId(c.patternTable);
    }
    io.LiveGroup([&](auto& g) {
        ByteFields(g, c.ownerSlot, c.charaNumber, c.controlByte, c.dataOwner);
        g.u8(c.selectedColour);
        g.i32(c.roundWord);
        ByteFields(g, c.setupByte, c.drawType);
        ByteFields(g, c.attackBoxMark, c.hurtBoxMark);
        WordFields(g, c.posX, c.posY, c.posZ, c.baseX, c.baseY);
        g.u8(c.changeKind);
        g.u16(c.objectCountKey);
    });
    io.Group([&](auto& g) {
        WordFields(g, c.health, c.recoverableHealth, c.regenDelay);
        g.u8(c.lowLifeMark);
        g.u8(c.stateByte);
        WordFields(g, c.cameraShiftX, c.cameraShiftY);
        g.i32(c.lastKnockVx);
        g.i16(c.vxLimit);
        g.u32(c.contactFlags);
        g.u16(c.contactKind);
        g.u32(c.lastContactFlags);
    });
    io.LiveGroup([&](auto& g) {
        g.i16(c.drawPriority);
        g.u16(c.priorityKind);
        g.i32(c.sortOrder);
        ByteFields(g, c.commandDelayMode, c.commandDelay, c.commandByte);
        g.i16(c.hitStop);
        g.i16(c.hitStopDelay);
    });
    io.LiveGroup([&](auto& g) {
        ByteFields(g,
                   c.moveState, c.surgeByte, c.guardFlag, c.guardCompanion, c.shieldKind, c.shieldResult, c.vguardTime,
                   c.pendingHitStop, c.offStage, c.wallCount, c.captureByte, c.hitLimitCancel, c.inputLock,
                   c.kxtConvertCount, c.spareByte, c.hitsLeft, c.attackHits, c.hitCountCopy);
        g.i16(c.attackSerial);
        g.i16(Battle().nextAttackSerial);
        g.i32(c.skillLevel);
        g.u8(c.counterHitByte);
        g.raw(c.perMoveBytes);
        g.u8(c.hitMarkByte);
        g.raw(c.invincibility);
        g.i16(c.dashCounter);
        g.i16(c.stanceCounter);
        g.u8(c.vectorRestart);
        for (int16_t& v : c.vectorFrames) g.i16(v);
    });
    io.Group([&](auto& g) {
        ByteFields(g, c.recoveryScaling, c.airRecoveryAllowed, c.groundRecoveryAllowed, c.wallRecoveryAllowed);
        g.i16(c.airRecoveryTime);
        g.i16(c.minAirRecoveryTime);
        ByteFields(g,
                   c.recoverByte, c.hitsTakenThisFrame, c.hitShakeTime, c.boundEffectNumber, c.boundEffectFrames,
                   c.hitValue, c.minScaling);
        g.u8(c.boundFlag);
        g.raw(c.objectCounters);
    });
    io.Group([&](auto& g) {
        // The image holds the two halves of the variables interleaved; the zero test, to which
        // the order is no matter, takes them as one run.
        static_assert(kPatternVariableCount == 20, "the image interleaves two halves of ten");
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(g)>, ImageZeroTest>) {
            g.i32run(c.patternVariables.data(), c.patternVariables.size());
        } else {
            for (size_t k = 0; k < 10; ++k) {
                g.i32(c.patternVariables[k]);
                g.i32(c.patternVariables[k + 10]);
            }
        }
    });
    io.Group([&](auto& g) {
        for (int16_t& v : c.startCorrectTiming) g.i16(v);
        EachField([&](int16_t& v) { g.i16(v); }, c.boundCorrection, c.comboCorrection, c.attackHitCounter);
        EachField([&](ObjectId& v) { g.ref(v); }, c.lastDamaged, c.lastCaught, c.lastHit, c.linked);
        g.u8(c.linkActive);
    });
    io.LiveGroup([&](auto& g) {
        EachField([&](ObjectId& v) { g.ref(v); }, c.owner, c.parent, c.root);
        g.u8(c.stopKeyByte);
        g.u16(c.stopKey);
        g.u8(c.side);
        g.u8(c.killByte);
        g.i32(c.objectNumber);
        g.u8(c.overrides.limitByte);
        g.u8(c.overrides.hitThrough);
        g.i32s(c.angle);
        g.f32native(c.scaleX);
        g.f32native(c.scaleY);
        ByteFields(g,
                   c.facing, c.requestedFacing, c.enemyFacing, c.framesSinceTurn, c.landed, c.landingPending,
                   c.guardPlus);
    });
    io.LiveGroup([&](auto& g) {
        g.u32(patternRef);
        g.u32(frameRef);
        g.u32(c.frameExtra);
        g.ref(c.playerLink);
        g.u32(tableId);
        g.i32(c.frameCounter);
        g.raw(c.perMoveFlags);
        ByteFields(g, c.airJump, c.frameUpdatePasses, c.frameUpdateCalls);
        g.i32s(c.updateCounters);
        WordFields(g, c.moveUniqueId, c.parentMoveUniqueId, c.moveWord, c.rememberedMoveId);
        g.raw(c.cancelSnapshot);
    });
    io.LiveGroup([&](auto& g) {
        WordFields(g,
                   c.hitCheckFlags, c.tutorialFlags, c.recoverFlags, c.paletteSlots[0], c.paletteSlots[1],
                   c.stuckCounter, c.enabledWord);
        SCRIPT_OBJECT_WORDS& sw = c.scriptWords;
        WordFields(g, sw.throwState, sw.throwReleasePattern, sw.throwSubState);
        g.ref(sw.hitBackOwner);
        ByteFields(g, sw.guardGauge, sw.guardSuccess, sw.extendedEffectDrawing, sw.comboHitSaved, sw.airJumpEnabled,
                   sw.airJumpCount);
        g.raw(sw.jumpParams);
        g.u8(sw.jumpEndFlag);
        WordFields(g, sw.superModeValue, sw.limitValue);
        WordFields(g, c.objectClass, c.objectType);
        g.u8(c.held);
    });
    io.Group([&](auto& g) {
        Bound(g, c.knockState);
        Bound(g, c.knockRequest);
    });
    io.Group([&](auto& g) {
        WordFields(g, c.pendingDx, c.pendingDy);
        Motion(g, c.ownMotion);
        Motion(g, c.knockMotion);
#pragma GCC unroll 3
        for (BTLVECTOR& m : c.decayMotion) Motion(g, m);
        WordFields(g, c.objectFlags, c.processFlags, c.existFlags);
    });
    CHARA_OVERRIDES& o = c.overrides;
    io.Group([&](auto& g) {
        Override(g, o.moveable1);
        Override(g, o.hitFilter1);
        Override(g, o.moveable2);
        Override(g, o.hitFilter2);
        EachField([&](TIMED_OVERRIDE<uint8_t>& v) { Override(g, v); },
                  o.posStatus, o.captureHit, o.noScaling, o.noScalingHit, o.noRecoveryLimit, o.damageSourceMode,
                  o.virtualGuard, o.alive, o.counterHit, o.partner, o.forcedRecoveryLimit, o.superArmour, o.pushValue,
                  o.drawAlpha, o.atkAttribute, o.defAttribute);
        Override(g, o.clashClass);
        Override(g, o.status);
        EachField([&](TIMED_OVERRIDE<uint32_t>& v) { Override(g, v); },
                  o.vsValue, o.vsAtkValue, o.vsDefValue, o.asFlags, o.atkGuardFlags, o.chipDamage);
        g.u8(c.hitProcessByte);
        g.u8(o.layerMask);
        g.u32(o.flagWord);
        g.i32(c.hitRectCount);
    });
    io.Group([&](auto& g) {
#pragma GCC unroll 8
        for (HIT_RECT_ENTRY& h : c.hitRects) HitRect(g, h);
        WordFields(g, c.attackHitX, c.attackHitY, c.caughtPattern, c.caughtFrame);
    });
    io.Group([&](auto& g) { MoveRequest(g, c.currentMove); });
    io.Group([&](auto& g) {
        MoveRequest(g, c.pendingMove);
        g.i32(c.previousMove.kind1);
        g.i32(c.previousMove.kind2);
        g.str(c.previousMove.name);
        g.i32s(c.previousMove.words);
    });
    io.LiveGroup([&](auto& g) {
        g.Block(kJudraPlayerStateSize, [&](uint8_t* out) { c.player.SaveState(out); },
                [&](const uint8_t* in) { c.player.LoadState(in); });
    });
    io.LiveGroup([&](auto& g) { Gauge(g, c.gauge); });
    // The colour flash's word starts at -1 and the input's change marks are set from the start:
    // these two groups are written first and tested after (see SetGroup).
    io.SetGroup([&](auto& g) {
        Flash(g, c.flash);
        Flash(g, c.colour);
        g.i32(c.childCount);
        const uint32_t slots = g.Count(uint32_t(c.children.size()), 4);
        if constexpr (kLoads<decltype(g)>) {
            // A failed read reads no slots: the record's earlier slots are not read into.
            if (g.ok()) c.children.assign(slots, 0);
            else c.children.clear();
        }
        for (ObjectId& child : c.children) g.ref(child);
    });
    io.SetGroup([&](auto& g) {
        Input(g, c.input);
        Input(g, c.rawInput);
    });
    io.Group([&](auto& g) {
        g.u32(o.catchRequest.successFlags);
        g.u32(o.catchRequest.catchFlags);
        if constexpr (kZeroTest<decltype(g)>) {
            g.i32(o.catchRequest.frames);
        } else if (g.Presence(o.catchRequest.frames != 0)) {
            g.i16(o.catchRequest.boxIndex);
            g.u32(o.catchRequest.extra);
            g.u8(o.catchRequest.clearMask);
            g.i32(o.catchRequest.frames);
        } else if constexpr (kLoads<decltype(g)>) {
            o.catchRequest.boxIndex = 0;
            o.catchRequest.extra = 0;
            o.catchRequest.clearMask = 0;
            o.catchRequest.frames = 0;
        }
        Wave(g, c.sineX);
        Wave(g, c.sineY);
        // The attack side's copies of the last target's counter-hit byte and low-life mark.
        g.u8(c.counterHitCopy);
        g.u8(c.lowLifeCopy);
    });

    if constexpr (IO::kLoad) {
        // Pointers into pattern data are found again from the data set and the numbers.
        c.patternTable = FindJudraDataById(tableId);
        const CJudraData* data = c.patternTable ? c.patternTable : c.player.data;
        c.currentPattern = (patternRef && data) ? data->Pattern(int(patternRef - 1)) : nullptr;
        c.currentFrame = (frameRef && data) ? data->Frame(int(patternRef - 1), int(frameRef - 1)) : nullptr;
    }
}

// The input history's entries as the image holds them: each entry's four words, then its eight
// hold counters, all big-endian. The entry record lies in memory in that order with nothing between,
// so an entry is turned as four 8-byte lanes: two words or four counters at a time. Turning the
// bytes is its own inverse, so loading is the same turn.
static_assert(sizeof(INPUT_HISTORY_ENTRY) == 32 && offsetof(INPUT_HISTORY_ENTRY, hold) == 16,
              "a history entry is written as four words and eight counters with nothing between");
constexpr size_t kHistoryImageSize = sizeof(INPUT_HISTORY_ENTRY) * kInputHistorySize;

// The eight hold counters of an entry as one value of eight 16-bit lanes, so that a shift turns
// all of them at once (the compiler's vector types; one instruction a step where the machine has
// them, and plain code where it does not).
using HoldCounterLanes = uint16_t __attribute__((vector_size(16)));
static_assert(sizeof(HoldCounterLanes) == sizeof(INPUT_HISTORY_ENTRY::hold), "the hold counters fill one value of lanes");

void TurnHistoryEntry(const uint8_t* from, uint8_t* to)
{
    if constexpr (std::endian::native == std::endian::little) {
        // A pair of words: swapping all eight bytes turns both words and swaps them; the rotation
        // puts them back in place. The counters: the two bytes of each are swapped in place.
        for (size_t i = 0; i < 2; ++i) {
            uint64_t words;
            std::memcpy(&words, from + 8 * i, sizeof words);
            words = std::rotl(__builtin_bswap64(words), 32);
            std::memcpy(to + 8 * i, &words, sizeof words);
        }
        HoldCounterLanes counters;
        std::memcpy(&counters, from + 16, sizeof counters);
        counters = (counters << 8) | (counters >> 8);
        std::memcpy(to + 16, &counters, sizeof counters);
    } else {
        std::memmove(to, from, sizeof(INPUT_HISTORY_ENTRY));
    }
}

void SaveHistoryEntries(const std::array<INPUT_HISTORY_ENTRY, kInputHistorySize>& entries, uint8_t* out)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        TurnHistoryEntry(reinterpret_cast<const uint8_t*>(&entries[i]), out + i * sizeof(INPUT_HISTORY_ENTRY));
    }
}

void LoadHistoryEntries(const uint8_t* in, std::array<INPUT_HISTORY_ENTRY, kInputHistorySize>& entries)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        TurnHistoryEntry(in + i * sizeof(INPUT_HISTORY_ENTRY), reinterpret_cast<uint8_t*>(&entries[i]));
    }
}

// A record the player may or may not have: a presence byte, then its image. The presence in the
// image must agree with the live record's, else the image is refused.
template <class IO, class Record, class Visit>
void VisitOptional(IO& io, Record* record, Visit visit)
{
    const bool present = io.Presence(record != nullptr);
    if constexpr (IO::kLoad) {
        if (!io.ok()) return;
        if (present != (record != nullptr)) {
            io.r.fail();
            return;
        }
    }
    if (present) visit();
}

template <class IO>
void VisitPlayer(IO& io, PLAYER_DATA& p)
{
    uint8_t inUse = p.inUse;
    io.u8(inUse);
    if constexpr (IO::kLoad) p.inUse = inUse;
    if (!inUse) return;
    io.u32(p.playerFlags);
    EachField([&](int32_t& v) { io.i32(v); },
              p.playerWord, p.playerWord2, p.airSkillState, p.airSkillWord, p.shieldTiming);
    io.i32s(p.valueTable);
    io.flag(p.flagByte);
    io.flag(p.armourSuppress);
    io.i32(p.positionBufferFlag);
    io.i32(p.positionBufferWord);
    EachField([&](int32_t& v) { io.i32(v); },
              p.seType, p.chordStates[0], p.chordStates[1], p.reductionValue, p.reductionDelay, p.modeWord);
    io.i32s(p.fiveWords);
    io.i32(p.comInput.buttons);
    io.i32(p.comInput.stick);
    // The after-image trail, always; the aura behind a presence byte that must agree with the
    // record's presence.
    if constexpr (IO::kLoad) {
        if (!p.afterImage.LoadState(io.r)) return;
    } else {
        p.afterImage.SaveState(io.w);
    }
    VisitOptional(io, p.aura, [&] {
        if constexpr (IO::kLoad) {
            p.aura->LoadState(io.r);
        } else {
            p.aura->SaveState(io.w);
        }
    });
    // The extra gauge: presence byte, then its state block. A gauge made or removed since the
    // image was taken is made again or removed; the PP words it reads follow.
    if (io.Presence(p.extraGauge != nullptr)) {
        if constexpr (IO::kLoad) {
            if (!p.extraGauge) {
                auto g = std::make_unique<CBtlPCGauge_Quorrin>();
                g->owner = p.id;
                p.extraGauge = std::move(g);
            }
        }
        CBtlPCGauge_Base& g = *p.extraGauge;
        const size_t n = g.StateSize();
        io.Block(
            n,
            [&](uint8_t* out) {
                if (out) g.SaveState({out, n});
            },
            [&](const uint8_t* in) {
                const bool whole = n != 0 && g.LoadState({in, n}) == n;
                if constexpr (IO::kLoad) {
                    if (!whole) io.r.fail();
                }
            });
    } else if constexpr (IO::kLoad) {
        p.extraGauge.reset();
    }
    io.i32s(p.pp);
    // Used-move names and used patterns.
    {
        std::vector<std::string> names = p.usedMoves.Items();
        const uint32_t n = io.Count(uint32_t(names.size()), 4);
        if constexpr (IO::kLoad) names.assign(io.ok() ? n : 0, std::string());
        for (std::string& s : names) io.str(s);
        if constexpr (IO::kLoad) {
            p.usedMoves.Clear();
            for (const std::string& s : names) p.usedMoves.Add(s);
        }
    }
    {
        std::vector<CBtlSkillBuf_PatSet> pats = p.usedPatterns.Items();
        const uint32_t n = io.Count(uint32_t(pats.size()), 8);
        if constexpr (IO::kLoad) pats.assign(io.ok() ? n : 0, CBtlSkillBuf_PatSet{});
        for (CBtlSkillBuf_PatSet& e : pats) {
            io.i32(e.pattern);
            io.i32(e.serial);
        }
        if constexpr (IO::kLoad) {
            p.usedPatterns.Clear();
            for (const CBtlSkillBuf_PatSet& e : pats) p.usedPatterns.Add(e);
        }
    }
    io.i32s(p.twoWords);
    io.u8(p.roundEndFlags);
    io.i32s(p.roundWords);
    io.i32(p.history.newest);
    io.i32(p.history.extra);
    const uint32_t entries = io.Count(uint32_t(p.history.entries.size()), 32);
    if (entries != p.history.entries.size()) {
        if constexpr (IO::kLoad) io.r.fail();
        return;
    }
    if constexpr (IO::kLoad) {
        if (p.history.newest < 0 || p.history.newest >= kInputHistorySize) io.r.fail();
    }
    // The entries are plain records in image order: the whole history is one block.
    io.Block(
        kHistoryImageSize, [&](uint8_t* out) { SaveHistoryEntries(p.history.entries, out); },
        [&](const uint8_t* in) { LoadHistoryEntries(in, p.history.entries); });
    // Two skill-check records, each a leading word and two halves of ten words.
    io.i32(p.skillState.framesAtPrevious);
    VisitLastSkill(io, p.skillState.last);
    VisitLastSkill(io, p.skillState.previous);
    io.i32(p.skillState.framesSinceSkill);
    for (std::array<int32_t, 10>& half : p.secondSkillCheck) {
        io.i32s(half);
    }
    VisitChara(io, p);
    io.i32s(p.perCombo);
    io.i32(p.lastHitIndex);
    // The speech balloon, then the skill command list's running words: its countdowns and each
    // entry's cool-down.
    VisitOptional(io, p.talk.get(), [&] {
        CBtlTalk& talk = *p.talk;
        io.Block(
            CBtlTalk::kStateSize,
            [&](uint8_t* out) {
                if (out) talk.SaveState({out, CBtlTalk::kStateSize});
            },
            [&](const uint8_t* in) {
                const bool whole = talk.LoadState({in, CBtlTalk::kStateSize}) == CBtlTalk::kStateSize;
                if constexpr (IO::kLoad) {
                    if (!whole) io.r.fail();
                }
            });
    });
    VisitOptional(io, p.skillState.commands.get(), [&] {
        CBtlSkillCommandList& list = *p.skillState.commands;
        io.i32(list.remaining);
        io.u8(list.delayByte);
        io.i32(list.delayCount);
        const uint32_t n = io.Count(uint32_t(list.entries.size()), 4);
        if constexpr (IO::kLoad) {
            // The entries come from the character's command table: an image of another table
            // does not fit this one.
            if (n != list.entries.size()) {
                io.r.fail();
                return;
            }
        }
        for (SKILL_COMMAND_ENTRY& e : list.entries) io.i32(e.coolDown);
    });
    MOVE_STATUS::Words status = p.lastMoveStatus.Pack();
    io.i32s(status);
    p.lastMoveStatus = MOVE_STATUS::Unpack(status);
    for (int16_t& v : p.lastHitStatus) io.i16(v);
    io.i32(p.comboLimitIndex);
    for (uint32_t& v : p.comboLimitSet) io.u32(v);
    io.i32s(p.spCommandFlags);
    io.i32(p.guardCount);
    io.u8(p.firstAttackMark);
    // The skill command list's battle words: its special-use word and each entry's fail time. The
    // entries themselves come from the character's command table and stay as loaded; stored
    // words beyond the live list's entries are read and dropped.
    CBtlSkillCommandList* list = p.skillState.commands.get();
    int32_t spUse = list ? list->spUseWord : 0;
    io.i32(spUse);
    const uint32_t n = io.Count(list ? uint32_t(list->entries.size()) : 0u, 4);
    if constexpr (IO::kLoad) {
        if (list) list->spUseWord = spUse;
    }
    for (uint32_t i = 0; i < n; ++i) {
        int32_t failTime = list && i < list->entries.size() ? list->entries[i].coolDown : 0;
        io.i32(failTime);
        if constexpr (IO::kLoad) {
            if (list && i < list->entries.size()) list->entries[i].coolDown = failTime;
        }
    }
}

} // namespace

size_t MaxCharaStateSize(const CHARA_DATA& object)
{
    return kCharaStateFixedBound + 4 * object.children.size() + object.currentMove.name.size() +
           object.pendingMove.name.size() + object.previousMove.name.size();
}

namespace {

// Runs a record's field list through a register-held writer over what is left of `out`, then
// moves `out` past what was written. A record that does not fit keeps what fits and fails `out`,
// as field-wise writes do.
template <bool kChecked, class Record, class Visit>
size_t SaveThroughCursor(bytes::SpanWriter& out, Record& record, Visit visit)
{
    const bool good = out.ok();
    uint8_t* begin = good ? out.reserve(0) : nullptr;
    BasicImageWriter<kChecked> cursor(begin, begin ? begin + out.remaining() : nullptr, good);
    visit(cursor, record);
    const size_t written = size_t(cursor.p - begin);
    out.reserve(written);
    if (!cursor.good) out.reserve(out.remaining() + 1);
    return written;
}

// A record that fits even at its largest (`largest` bytes) is written in one pass without a test
// per field; any other through the checked writer.
template <class Record, class Visit>
size_t SaveWithinBound(bytes::SpanWriter& out, Record& record, size_t largest, Visit visit)
{
    if (out.ok() && largest <= out.remaining()) return SaveThroughCursor<false>(out, record, visit);
    return SaveThroughCursor<true>(out, record, visit);
}

// The effect record: its group word, then the groups it names.
template <class Writer>
void SaveGroupedChara(Writer& w, CHARA_DATA& c)
{
    uint8_t* word = w.Take(4);
    GroupSkippingSaver<Writer> io{{w}};
    VisitChara(io, c);
    if (word) bytes::StoreU32BE(word, io.written);
}

// Runs a record's field list over what is left of `in`, then moves `in` past what was read; 0 for
// a short or corrupt record. With at least `reserve` bytes (the record's largest fixed part) left
// behind it, the record is first read without a test per fixed field (see CursorReader); one that
// fails there is read again checked.
template <class Visit>
size_t LoadThroughCursor(CHARA_DATA& object, bytes::ByteReader& in, size_t reserve, Visit visit)
{
    const std::span<const uint8_t> rest = in.data().subspan(in.position());
    if (in.ok() && rest.size() >= reserve) {
        CursorReader<false> reserved(rest.first(rest.size() - reserve));
        visit(reserved, object);
        if (reserved.good) {
            const size_t read = size_t(reserved.p - rest.data());
            in.skip(read);
            return read;
        }
    }
    CursorReader<true> cursor(rest);
    if (!in.ok()) cursor.fail();
    visit(cursor, object);
    const size_t read = size_t(cursor.p - rest.data());
    in.skip(read);
    if (!cursor.good) in.fail();
    return in.ok() ? read : 0;
}

} // namespace

size_t MaxEffectRecordSize(const CHARA_DATA& object) { return kEffectRecordWordSize + MaxCharaStateSize(object); }

size_t MaxPlayerStateSize(const PLAYER_DATA& player)
{
    if (!player.inUse) return 1;
    size_t size = kPlayerStateFixedBound + player.afterImage.ImageSize() + MaxCharaStateSize(player);
    if (player.aura) size += PC_EXTRA_DATA::kImageBytes;
    if (player.extraGauge) size += player.extraGauge->StateSize();
    for (const std::string& name : player.usedMoves.Items()) size += 4 + name.size();
    size += 8 * player.usedPatterns.Items().size();
    if (player.talk) size += CBtlTalk::kStateSize;
    // The command list's running words and cool-downs, then its fail times: a word an entry each.
    if (const CBtlSkillCommandList* list = player.skillState.commands.get()) size += 13 + 8 * list->entries.size();
    return size;
}

__attribute__((flatten)) size_t SaveEffectRecord(bytes::SpanWriter& out, const CHARA_DATA& object)
{
    CHARA_DATA& record = const_cast<CHARA_DATA&>(object);
    return SaveWithinBound(out, record, MaxEffectRecordSize(record), [](auto& w, CHARA_DATA& c) { SaveGroupedChara(w, c); });
}

__attribute__((flatten)) size_t SaveEffectObject(bytes::SpanWriter& out, size_t freeBefore, uint8_t inUse, uint8_t unique,
                                                 const CHARA_DATA& object)
{
    CHARA_DATA& record = const_cast<CHARA_DATA&>(object);
    const auto save = [&](auto& w, CHARA_DATA& c) {
        // Mostly none: a run of effects lies side by side in the pool.
        if (freeBefore != 0) {
            if (uint8_t* zeros = w.Take(freeBefore)) std::memset(zeros, 0, freeBefore);
        }
        w.u8(inUse);
        w.u8(unique);
        SaveGroupedChara(w, c);
    };
    return SaveWithinBound(out, record, freeBefore + 2 + MaxEffectRecordSize(record), save);
}

size_t SavePlayerState(bytes::ByteWriter& out, const PLAYER_DATA& player)
{
    const size_t start = out.size();
    ImageSaver<bytes::ByteWriter> io{out};
    VisitPlayer(io, const_cast<PLAYER_DATA&>(player));
    return out.size() - start;
}

__attribute__((flatten)) size_t SavePlayerState(bytes::SpanWriter& out, const PLAYER_DATA& player)
{
    // Most fighter slots are free: such a record is its 0 in-use byte alone, written at once.
    if (!player.inUse) return out.u8(0) ? 1 : 0;
    PLAYER_DATA& record = const_cast<PLAYER_DATA&>(player);
    const auto save = [](auto& w, PLAYER_DATA& p) {
        ImageSaver<std::remove_reference_t<decltype(w)>> io{w};
        VisitPlayer(io, p);
    };
    return SaveWithinBound(out, record, MaxPlayerStateSize(record), save);
}

__attribute__((flatten)) size_t LoadEffectRecord(CHARA_DATA& object, bytes::ByteReader& in)
{
    return LoadThroughCursor(object, in, kEffectRecordWordSize + kCharaStateFixedBound, [](auto& r, CHARA_DATA& c) {
        const uint32_t word = r.u32be();
        GroupSkippingLoader<std::remove_reference_t<decltype(r)>> io{{r}, word};
        VisitChara(io, c);
        if (!io.NamesOnlyItsGroups()) r.fail();
    });
}

__attribute__((flatten)) size_t LoadCharaState(CHARA_DATA& object, bytes::ByteReader& in)
{
    return LoadThroughCursor(object, in, kCharaStateFixedBound, [](auto& r, CHARA_DATA& c) {
        ImageLoader<std::remove_reference_t<decltype(r)>> io{r};
        VisitChara(io, c);
    });
}

size_t LoadPlayerState(PLAYER_DATA& player, bytes::ByteReader& in)
{
    const size_t start = in.position();
    ImageLoader<bytes::ByteReader> io{in};
    VisitPlayer(io, player);
    return in.ok() ? in.position() - start : 0;
}
