// The byte form of storefront requests, replies and events: little-endian fields, texts and byte
// blocks with a 32-bit length. One form serves the in-process hub and the local service, so both
// run the same code for every call. Readers are bounds-checked: a short or oversize field marks
// the reader failed and yields zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace host::store {

// Largest frame either side accepts; a peer that announces more is cut off.
constexpr uint32_t kMaxFrameBytes = 2u * 1024u * 1024u;

class WireWriter {
public:
    WireWriter& u8(uint8_t v) { bytes_.push_back(v); return *this; }
    WireWriter& u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i) bytes_.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    WireWriter& i32(int32_t v) { return u32(uint32_t(v)); }
    WireWriter& u64(uint64_t v) { return u32(uint32_t(v)).u32(uint32_t(v >> 32)); }
    WireWriter& i64(int64_t v) { return u64(uint64_t(v)); }
    WireWriter& blob(const void* data, size_t n)
    {
        u32(uint32_t(n));
        const auto* p = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + n);
        return *this;
    }
    WireWriter& text(std::string_view s) { return blob(s.data(), s.size()); }
    WireWriter& blob(const std::vector<uint8_t>& v) { return blob(v.data(), v.size()); }
    std::vector<uint8_t>& bytes() { return bytes_; }
    std::vector<uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

class WireReader {
public:
    WireReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    explicit WireReader(const std::vector<uint8_t>& v) : data_(v.data()), size_(v.size()) {}

    uint8_t u8() { const uint8_t* p = take(1); return p ? p[0] : 0; }
    uint32_t u32()
    {
        const uint8_t* p = take(4);
        return p ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24 : 0;
    }
    int32_t i32() { return int32_t(u32()); }
    uint64_t u64() { const uint64_t lo = u32(); return lo | uint64_t(u32()) << 32; }
    int64_t i64() { return int64_t(u64()); }
    std::vector<uint8_t> blob()
    {
        const uint32_t n = u32();
        const uint8_t* p = take(n);
        return p ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>();
    }
    std::string text()
    {
        const uint32_t n = u32();
        const uint8_t* p = take(n);
        return p ? std::string(reinterpret_cast<const char*>(p), n) : std::string();
    }
    [[nodiscard]] bool ok() const { return ok_; }
    [[nodiscard]] bool atEnd() const { return pos_ == size_; }

private:
    const uint8_t* take(size_t n)
    {
        if (!ok_ || n > size_ - pos_) {
            ok_ = false;
            return nullptr;
        }
        const uint8_t* p = data_ + pos_;
        pos_ += n;
        return p;
    }
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace host::store
