// Bounds-checked little- and big-endian byte streams: the one helper every reader and writer of
// the game's binary formats is built on.
//
// ByteReader walks a read-only span. A read that would pass the end reads nothing, returns 0 (or an
// empty value) and sets a sticky failure flag, so a reader can take a whole record field by field
// and test ok() once at the end. Nothing ever reads outside the span.
//
// ByteWriter appends to a growable vector (reused storage is not cleared again); SpanWriter fills a fixed buffer (snapshots written into
// one block per saved frame) and fails, without writing, where the buffer would overflow.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bytes {

// Plain value decoders for callers that already checked the length. Each value loads and stores
// as one access, turned where the machine's byte order is not the value's: the compiler does not
// always merge byte-wise accesses (a value kept across a long routine is then split into its
// bytes and stored one by one), and the battle image writes thousands a frame.
inline uint16_t Turned(uint16_t v) { return __builtin_bswap16(v); }
inline uint32_t Turned(uint32_t v) { return __builtin_bswap32(v); }
template <class T, std::endian Order>
inline T LoadOrdered(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return std::endian::native == Order ? v : Turned(v);
}
template <class T, std::endian Order>
inline void StoreOrdered(uint8_t* p, T v)
{
    if constexpr (std::endian::native != Order) v = Turned(v);
    std::memcpy(p, &v, sizeof v);
}
inline uint16_t LoadU16LE(const uint8_t* p) { return LoadOrdered<uint16_t, std::endian::little>(p); }
inline uint32_t LoadU32LE(const uint8_t* p) { return LoadOrdered<uint32_t, std::endian::little>(p); }
inline uint16_t LoadU16BE(const uint8_t* p) { return LoadOrdered<uint16_t, std::endian::big>(p); }
inline uint32_t LoadU32BE(const uint8_t* p) { return LoadOrdered<uint32_t, std::endian::big>(p); }
inline void StoreU16LE(uint8_t* p, uint16_t v) { StoreOrdered<uint16_t, std::endian::little>(p, v); }
inline void StoreU32LE(uint8_t* p, uint32_t v) { StoreOrdered<uint32_t, std::endian::little>(p, v); }
inline void StoreU16BE(uint8_t* p, uint16_t v) { StoreOrdered<uint16_t, std::endian::big>(p, v); }
inline void StoreU32BE(uint8_t* p, uint32_t v) { StoreOrdered<uint32_t, std::endian::big>(p, v); }

// Copies a run of n 32-bit words, turning the byte order of each (native to big-endian, or back:
// the turn is its own inverse). Records that keep runs of words in image order write and read them
// through this rather than word by word. On a little-endian machine two words are turned at once:
// the byte swap of a pair gives both words turned but in each other's place, and a rotation by half
// puts them back; four words a step pay the loop's own count and test once per 16 bytes. Every
// caller's count is known where this is inlined, so a run of up to 32 words is unrolled whole into
// straight loads and stores, with no count or test at all.
inline void CopyWordsTurned(void* to, const void* from, size_t n)
{
    auto* out = static_cast<uint8_t*>(to);
    const auto* in = static_cast<const uint8_t*>(from);
    size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
#pragma GCC unroll 8
        for (; i + 4 <= n; i += 4) {
            uint64_t pairs[2];
            std::memcpy(pairs, in + 4 * i, 16);
            pairs[0] = std::rotl(__builtin_bswap64(pairs[0]), 32);
            pairs[1] = std::rotl(__builtin_bswap64(pairs[1]), 32);
            std::memcpy(out + 4 * i, pairs, 16);
        }
        for (; i + 2 <= n; i += 2) {
            uint64_t pair;
            std::memcpy(&pair, in + 4 * i, 8);
            pair = std::rotl(__builtin_bswap64(pair), 32);
            std::memcpy(out + 4 * i, &pair, 8);
        }
        for (; i < n; ++i) {
            uint32_t word;
            std::memcpy(&word, in + 4 * i, 4);
            word = __builtin_bswap32(word);
            std::memcpy(out + 4 * i, &word, 4);
        }
    } else {
        std::memmove(out, in, 4 * n);
    }
}

// Length of a NUL-terminated text inside a fixed field: never looks past the field.
inline size_t FieldLength(const uint8_t* field, size_t width)
{
    const void* nul = std::memchr(field, 0, width);
    return nul ? size_t(static_cast<const uint8_t*>(nul) - field) : width;
}

class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}
    ByteReader(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data), size) {}

    [[nodiscard]] bool ok() const { return ok_; }
    [[nodiscard]] size_t size() const { return data_.size(); }
    [[nodiscard]] size_t position() const { return pos_; }
    [[nodiscard]] size_t remaining() const { return data_.size() - pos_; }
    [[nodiscard]] bool at_end() const { return pos_ == data_.size(); }
    [[nodiscard]] std::span<const uint8_t> data() const { return data_; }

    // True when n more bytes can be read; does not fail the stream.
    [[nodiscard]] bool has(size_t n) const { return n <= remaining(); }

    // Moves to an absolute position; a position past the end fails the stream.
    bool seek(size_t position)
    {
        if (!ok_ || position > data_.size()) return fail();
        pos_ = position;
        return true;
    }
    bool skip(size_t n)
    {
        if (!ok_ || !has(n)) return fail();
        pos_ += n;
        return true;
    }
    // Marks the stream failed (a reader found a value it cannot accept).
    bool fail() { ok_ = false; return false; }

    uint8_t u8() { const uint8_t* p = take(1); return p ? p[0] : 0; }
    int8_t i8() { return int8_t(u8()); }
    uint16_t u16le() { const uint8_t* p = take(2); return p ? LoadU16LE(p) : 0; }
    uint32_t u32le() { const uint8_t* p = take(4); return p ? LoadU32LE(p) : 0; }
    uint16_t u16be() { const uint8_t* p = take(2); return p ? LoadU16BE(p) : 0; }
    uint32_t u32be() { const uint8_t* p = take(4); return p ? LoadU32BE(p) : 0; }
    int16_t i16le() { return int16_t(u16le()); }
    int32_t i32le() { return int32_t(u32le()); }
    int16_t i16be() { return int16_t(u16be()); }
    int32_t i32be() { return int32_t(u32be()); }
    uint64_t u64le() { uint64_t lo = u32le(); return lo | (uint64_t(u32le()) << 32); }
    uint64_t u64be() { uint64_t hi = u32be(); return (hi << 32) | u32be(); }
    float f32le() { return std::bit_cast<float>(u32le()); }
    float f32be() { return std::bit_cast<float>(u32be()); }
    double f64le() { return std::bit_cast<double>(u64le()); }

    // Copies n bytes; on failure the destination is zero-filled.
    bool bytes(void* out, size_t n)
    {
        const uint8_t* p = take(n);
        if (!p) { if (n) std::memset(out, 0, n); return false; }
        if (n) std::memcpy(out, p, n);
        return true;
    }
    // A view of the next n bytes (empty on failure).
    std::span<const uint8_t> span(size_t n)
    {
        const uint8_t* p = take(n);
        return p ? std::span<const uint8_t>(p, n) : std::span<const uint8_t>();
    }
    // A reader over the next n bytes; this stream moves past them.
    ByteReader sub(size_t n)
    {
        const uint8_t* p = take(n);
        ByteReader r(p ? std::span<const uint8_t>(p, n) : std::span<const uint8_t>());
        if (!p) r.fail();
        return r;
    }
    // A text stored in a fixed field of `width` bytes, ended by the first NUL or by the field end.
    std::string fixed_string(size_t width)
    {
        const uint8_t* p = take(width);
        return p ? std::string(reinterpret_cast<const char*>(p), FieldLength(p, width)) : std::string();
    }

private:
    const uint8_t* take(size_t n)
    {
        if (!ok_ || !has(n)) { fail(); return nullptr; }
        const uint8_t* p = data_.data() + pos_;
        pos_ += n;
        return p;
    }

    std::span<const uint8_t> data_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// The put operations shared by both writers; Derived supplies `uint8_t* reserve(size_t n)`
// (null when the bytes do not fit).
template <class Derived>
class ByteWriterOps {
public:
    bool u8(uint8_t v) { return put(&v, 1); }
    bool i8(int8_t v) { return u8(uint8_t(v)); }
    bool u16le(uint16_t v) { uint8_t b[2]; StoreU16LE(b, v); return put(b, 2); }
    bool u32le(uint32_t v) { uint8_t b[4]; StoreU32LE(b, v); return put(b, 4); }
    bool u16be(uint16_t v) { uint8_t b[2]; StoreU16BE(b, v); return put(b, 2); }
    bool u32be(uint32_t v) { uint8_t b[4]; StoreU32BE(b, v); return put(b, 4); }
    bool i16le(int16_t v) { return u16le(uint16_t(v)); }
    bool i32le(int32_t v) { return u32le(uint32_t(v)); }
    bool i16be(int16_t v) { return u16be(uint16_t(v)); }
    bool i32be(int32_t v) { return u32be(uint32_t(v)); }
    bool u64le(uint64_t v) { return u32le(uint32_t(v)) && u32le(uint32_t(v >> 32)); }
    bool u64be(uint64_t v) { return u32be(uint32_t(v >> 32)) && u32be(uint32_t(v)); }
    bool f32le(float v) { return u32le(std::bit_cast<uint32_t>(v)); }
    bool f32be(float v) { return u32be(std::bit_cast<uint32_t>(v)); }
    bool f64le(double v) { return u64le(std::bit_cast<uint64_t>(v)); }
    bool bytes(const void* data, size_t n) { return put(data, n); }
    bool bytes(std::span<const uint8_t> data) { return put(data.data(), data.size()); }
    bool zeros(size_t n)
    {
        uint8_t* p = self().reserve(n);
        if (p && n) std::memset(p, 0, n);
        return p != nullptr;
    }
    // A text in a fixed field of `width` bytes: cut to width - 1 bytes, NUL-padded.
    bool fixed_string(std::string_view text, size_t width)
    {
        uint8_t* p = self().reserve(width);
        if (!p) return false;
        std::memset(p, 0, width);
        if (width) std::memcpy(p, text.data(), std::min(text.size(), width - 1));
        return true;
    }

private:
    Derived& self() { return static_cast<Derived&>(*this); }
    bool put(const void* data, size_t n)
    {
        uint8_t* p = self().reserve(n);
        if (p && n) std::memcpy(p, data, n);
        return p != nullptr;
    }
};

class ByteWriter : public ByteWriterOps<ByteWriter> {
public:
    ByteWriter() = default;
    ByteWriter(const ByteWriter& other) : out_(other.data()), size_(other.size_) {}
    ByteWriter(ByteWriter&& other) noexcept : out_(std::move(other.out_)), size_(other.size_) { other.size_ = 0; }
    ByteWriter& operator=(const ByteWriter& other)
    {
        if (this != &other) {
            out_ = other.data();
            size_ = other.size_;
        }
        return *this;
    }
    ByteWriter& operator=(ByteWriter&& other) noexcept
    {
        if (this != &other) {
            out_ = std::move(other.out_);
            size_ = other.size_;
            other.out_.clear();
            other.size_ = 0;
        }
        return *this;
    }

    [[nodiscard]] size_t size() const { return size_; }
    // The bytes written so far (the storage past them is dropped from the vector's view first).
    [[nodiscard]] const std::vector<uint8_t>& data() const
    {
        if (out_.size() != size_) out_.resize(size_);
        return out_;
    }
    std::vector<uint8_t> take()
    {
        out_.resize(size_);
        size_ = 0;
        return std::move(out_);
    }
    // Empties the writer and keeps its storage, for a writer reused every frame.
    void clear() { size_ = 0; }
    // Overwrites bytes already written (offsets patched in after the records they point to).
    bool patch_u32le(size_t at, uint32_t v)
    {
        if (at > size_ || size_ - at < 4) return false;
        StoreU32LE(out_.data() + at, v);
        return true;
    }
    bool patch_u32be(size_t at, uint32_t v)
    {
        if (at > size_ || size_ - at < 4) return false;
        StoreU32BE(out_.data() + at, v);
        return true;
    }
    // Room for n more bytes. The vector is kept at least as long as what was written, and grows by
    // doubling, so a field costs a compare and an add; only growth value-fills new storage.
    uint8_t* reserve(size_t n)
    {
        if (n > out_.size() - size_) Grow(n);
        uint8_t* p = out_.data() + size_;
        size_ += n;
        return p;
    }

private:
    void Grow(size_t n) { out_.resize(std::max({size_ + n, 2 * size_, size_t(64)})); }

    // Its first size_ bytes are the written ones; the rest is room already made.
    mutable std::vector<uint8_t> out_;
    size_t size_ = 0;
};

class SpanWriter : public ByteWriterOps<SpanWriter> {
public:
    explicit SpanWriter(std::span<uint8_t> buffer) : buf_(buffer) {}
    [[nodiscard]] bool ok() const { return ok_; }
    [[nodiscard]] size_t position() const { return pos_; }
    [[nodiscard]] size_t remaining() const { return buf_.size() - pos_; }
    uint8_t* reserve(size_t n)
    {
        if (!ok_ || n > remaining()) { ok_ = false; return nullptr; }
        uint8_t* p = buf_.data() + pos_;
        pos_ += n;
        return p;
    }

private:
    std::span<uint8_t> buf_;
    size_t pos_ = 0;
    bool ok_ = true;
};

} // namespace bytes
