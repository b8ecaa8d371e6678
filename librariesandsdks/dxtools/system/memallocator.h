// Allocators over one memory block handed in by the caller: a first-fit allocator with boundary
// tags and a two-level segregated-fit (TLSF) allocator with a configurable number of second-level
// lists. Neither takes a lock nor asks the heap for memory; each can list its blocks in a leak
// report. Also the memory-held files: a whole file read into one heap array with a NUL after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Bit helpers on 32-bit words.
int32_t PopCount(uint32_t x);
int32_t CountLeadingZeros(uint32_t x);   // 32 for 0
int32_t CountTrailingZeros(uint32_t x);  // 32 for 0
int32_t FindFirstSet(uint32_t x);        // 1-based, 0 for 0
int32_t FindLastSet(uint32_t x);         // 1-based, 0 for 0

// Block layout: header (payload size x 2, +1 when in use), payload, footer (payload size + 8).
class CBoundaryTagAllocator {
public:
    // With a non-null memory of at least 8 bytes the whole pool becomes one free block.
    void Init(void* memory, uint32_t size);
    // First fit; a larger block gives its tail. Null when nothing fits.
    void* Alloc(uint32_t n);
    // Ignores null, foreign and already free pointers.
    void Free(void* p);
    // Returns the pool start and forgets pool and size.
    void* Detach();
    [[nodiscard]] std::string GetLeakReport() const;

private:
    uint8_t* pool_ = nullptr;
    uint32_t size_ = 0;
};

// Block layout: header (payload size x 2, +1 when in use), previous free, next free, payload,
// footer (payload size + 16). List heads and links are payload addresses inside the pool.
class CTlsfAllocator {
public:
    // The free-list table and the bitmap are placed at the start of the memory; the rest is the
    // pool. `largest` fixes the list count; `shift` (S) splits each power of two into 2^S lists.
    // Memory too small for the tables and one block leaves the allocator empty (Detach still
    // returns it).
    void Init(void* memory, uint32_t total, uint32_t largest, uint32_t shift);
    // Null when nothing fits, and for a request of 0 bytes (no block has an empty payload).
    void* Malloc(uint32_t n);
    void Free(void* p);
    // Returns the start of the memory given to Init and clears all fields.
    void* Detach();
    [[nodiscard]] std::string GetLeakReport() const;

    // The list number of a payload size (s >= 1).
    [[nodiscard]] uint32_t ListOf(uint32_t s) const;
    [[nodiscard]] uint32_t GetListCount() const { return listCount_; }

    // The internal steps, each usable alone (blocks are payload pointers).
    void InsertFreeBlock(uint8_t* block);
    void RemoveFreeBlock(uint8_t* block);
    void RemoveFromList(uint32_t list, uint8_t* block);
    [[nodiscard]] uint8_t* FindFitInList(uint32_t list, uint32_t n) const;
    // The first non-empty list at or above `list`, or the list count when there is none.
    [[nodiscard]] uint32_t FindNonEmptyList(uint32_t list) const;
    uint8_t* MergeWithNeighbours(uint8_t* block);
    void MergeFreeBlocks(uint8_t* first, uint8_t* second);

private:
    [[nodiscard]] bool InPool(const uint8_t* p, uint32_t bytes) const;
    [[nodiscard]] uint8_t* Head(uint32_t list) const;
    void SetHead(uint32_t list, uint8_t* block);
    void Unlink(uint8_t* block);

    uint8_t* pool_ = nullptr;
    uint32_t poolSize_ = 0;
    uint8_t* memory_ = nullptr;   // the free-list table: one 32-bit pool offset + 1 per list (0 = empty)
    uint32_t listCount_ = 0;
    uint8_t* bitmap_ = nullptr;   // 32-bit words, bit i set when list i is not empty
    uint32_t bitmapWords_ = 0;
    uint32_t shift_ = 0;
};

class CAllocMemoyDataBase {
public:
    virtual ~CAllocMemoyDataBase() = default;
    virtual void Release() = 0;

    [[nodiscard]] const uint8_t* GetData() const { return data_; }
    [[nodiscard]] uint32_t GetSize() const { return size_; }

protected:
    uint8_t* data_ = nullptr;
    uint32_t size_ = 0;
};

class CFileAllocMemoyData : public CAllocMemoyDataBase {
public:
    CFileAllocMemoyData() = default;
    ~CFileAllocMemoyData() override { Release(); }
    CFileAllocMemoyData(const CFileAllocMemoyData&) = delete;
    CFileAllocMemoyData& operator=(const CFileAllocMemoyData&) = delete;

    // Reads the whole file (plus a NUL); false for a missing, empty or short-read file, which
    // leaves nothing held.
    bool LoadFile(const char* path);
    // Appends a whole file to the held data (which must not be empty); on failure the old data
    // stays.
    bool AppendFile(const char* path);
    static bool FileExists(const char* path);
    void Release() override;
};

// A debug hook that can force a pause; it holds no data.
class CDebugForcePauseData {
public:
    virtual ~CDebugForcePauseData() = default;
    virtual void Apply() = 0;
    virtual bool IsEnabled() const { return true; }
};
