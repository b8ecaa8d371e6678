// The tool library: byte streams with a memory-block implementation, the reader of the simple
// uncompressed image format, and the expansion of run-length compressed blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lib {

// An abstract byte stream; sizes and positions are unsigned 32-bit.
class CAccess {
public:
    enum Origin : int { kBegin = 0, kCurrent = 1, kEnd = 2 };
    virtual ~CAccess() = default;
    virtual uint32_t Read(void* buffer, uint32_t length) = 0;
    virtual uint32_t Write(const void* buffer, uint32_t length) = 0;
    virtual uint32_t GetSize() = 0;
    virtual uint32_t Seek(int32_t offset, int origin) = 0;
    virtual void Close() = 0;
    virtual uint32_t Tell() = 0;
};

// A stream over one memory block that never grows. Kind 0: nothing held; 1: the object owns the
// block (allocated with std::malloc) and frees it on release; 2: the block is the caller's.
class CMemoryAccess : public CAccess {
public:
    enum Kind : int32_t { kNone = 0, kOwned = 1, kBorrowed = 2 };

    CMemoryAccess() = default;
    ~CMemoryAccess() override { Release(); }
    CMemoryAccess(const CMemoryAccess&) = delete;
    CMemoryAccess& operator=(const CMemoryAccess&) = delete;

    void Open(void* block, uint32_t size);
    void Attach(int32_t kind, void* block, uint32_t size);
    void SetBlock(void* block, uint32_t size);
    void SetKind(int32_t kind) { kind_ = kind; }
    void Detach();
    virtual void Release();
    uint32_t ClampLength(uint32_t position, uint32_t length) const;

    uint32_t Read(void* buffer, uint32_t length) override;
    uint32_t Write(const void* buffer, uint32_t length) override;
    uint32_t GetSize() override { return size_; }
    uint32_t Seek(int32_t offset, int origin) override;
    void Close() override;
    uint32_t Tell() override { return position_; }

    [[nodiscard]] int32_t GetKind() const { return kind_; }
    [[nodiscard]] uint8_t* GetBlock() const { return block_; }

private:
    int32_t kind_ = kNone;
    uint8_t* block_ = nullptr;
    uint32_t size_ = 0;
    uint32_t position_ = 0;
};

// An abstract image: pixel (x, y) as red, green, blue, alpha in 0..255.
class CCGRead {
public:
    virtual ~CCGRead() = default;
    virtual void GetPixel(uint32_t x, uint32_t y, int* red, int* green, int* blue, int* alpha) = 0;
    virtual uint32_t GetWidth() = 0;
    virtual uint32_t GetHeight() = 0;
};

// The uncompressed image stream: marker (0: a version word 6..8 follows), pixel format 0..3
// (1555, 4444, 8888, 888), width, height, then the pixels row after row; all words little-endian.
class CCGImageRead : public CCGRead {
public:
    enum Format : int32_t { k1555 = 0, k4444 = 1, k8888 = 2, k888 = 3 };

    CCGImageRead() = default;
    ~CCGImageRead() override { Clear(); }
    CCGImageRead(const CCGImageRead&) = delete;
    CCGImageRead& operator=(const CCGImageRead&) = delete;

    // Reads an image; false (not loaded) on a bad marker, version or format, or a stream shorter
    // than its pixels.
    virtual bool Reload(CAccess& stream);
    virtual void Clear();
    virtual bool IsLoaded() { return loaded_; }
    virtual bool Read(CAccess& stream);

    // A pixel outside the image leaves the outputs untouched.
    void GetPixel(uint32_t x, uint32_t y, int* red, int* green, int* blue, int* alpha) override;
    uint32_t GetWidth() override { return width_; }
    uint32_t GetHeight() override { return height_; }
    [[nodiscard]] int32_t GetFormat() const { return format_; }

    static uint32_t BytesPerPixel(int32_t format);

private:
    std::vector<uint8_t> pixels_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    int32_t format_ = 0;
    bool loaded_ = false;
};

// Declared by the library; nothing creates them.
class CRandCalc {
public:
    virtual ~CRandCalc() = default;
};

} // namespace lib

class CFgZLibStream {
public:
    virtual ~CFgZLibStream() = default;
};

// Run-length compressed block: a 16-byte header (255, 11, payload offset, kind 0..4, two unused
// words, expanded size as uint32 LE at offset 12), then from the payload offset: a non-zero byte
// stands for itself; 0, value, count stand for count copies of value.
class CRunLengthBlock {
public:
    static constexpr size_t kHeaderSize = 16;

    CRunLengthBlock() = default;
    void SetSource(const uint8_t* block, uint32_t size)
    {
        source_ = block;
        sourceSize_ = size;
    }
    // 1 after expanding the source into the output; 0, with the output untouched, when there is no
    // source, the header is invalid, or the payload ends before its expanded size.
    int Expand();
    [[nodiscard]] const std::vector<uint8_t>& GetOutput() const { return output_; }

private:
    const uint8_t* source_ = nullptr;
    uint32_t sourceSize_ = 0;
    std::vector<uint8_t> output_;
};

// Expands a run-length block (its 16-byte header: 255, 11, the payload's offset, a kind of 0 to 4,
// two words, the expanded size): from the payload's offset a byte other than 0 is copied, and a 0
// byte followed by a value byte and a count byte stands for count copies of the value, until the
// expanded size is reached (a run reaching past it stops there). False, with `out` untouched, when
// the header is invalid or the payload ends first.
bool ExpandRunLengthBlock(std::span<const uint8_t> block, std::vector<uint8_t>& out);
