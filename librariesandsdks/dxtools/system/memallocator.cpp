/*
 * Provides two allocators that carve blocks out of memory supplied by the caller, and a holder for
 * files read whole into memory. Both allocators keep their bookkeeping inside the pool, as a
 * header and a footer around a payload, so neighbours can be found by arithmetic and freed blocks
 * joined. The boundary-tag allocator scans the blocks in address order, while the TLSF one files
 * free blocks in lists by size and uses a bitmap to skip empty lists. Init comes first, and Detach
 * returns the memory to the caller, who owns it throughout.
 */
#include "librariesandsdks/dxtools/system/memallocator.h"

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>

#include "librariesandsdks/dxtools/files/dxfile.h"

namespace {

// Blocks are not aligned (sizes are not rounded), so words are copied, not cast.
uint32_t Word(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void SetWord(uint8_t* p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}

constexpr const char* kRule = "==================================================\n";
constexpr const char* kBox = "+--------------------------------+\n";

std::string ReportHeader(const char* title)
{
    return std::string(kRule) + title + kRule;
}

void AppendBlockLine(std::string& out, bool used, const uint8_t* payload, uint32_t size)
{
    char line[96];
    std::snprintf(line, sizeof line, "|  %s: 0x%0*" PRIXPTR ", 0x%08x  |\n", used ? "leak" : "free",
                  static_cast<int>(sizeof(uintptr_t) * 2), reinterpret_cast<uintptr_t>(payload), size);
    out += kBox;
    out += line;
    out += kBox;
}

std::string ReportFooter()
{
    return std::string(kRule) + kRule;
}

// Boundary-tag block parts.
constexpr uint32_t kBtOverhead = 8;
// TLSF block parts: header, previous free, next free before the payload; footer after it.
constexpr uint32_t kTlsfFront = 12;
// In both layouts the header holds the payload size times two, with bit 0 set while the block is
// in use, and the footer holds the length of the whole block, overhead included.
constexpr uint32_t kTlsfOverhead = 16;

}  // namespace

// ---- bit helpers --------------------------------------------------------------------------------

int32_t PopCount(uint32_t x) { return std::popcount(x); }
int32_t CountLeadingZeros(uint32_t x) { return std::countl_zero(x); }
int32_t CountTrailingZeros(uint32_t x) { return std::countr_zero(x); }
// Counts bits from 1, so that 0 can mean no bit is set: 8 gives 4.
int32_t FindFirstSet(uint32_t x) { return x == 0 ? 0 : std::countr_zero(x) + 1; }
// Also counts from 1 and gives 0 for 0, so the base-2 logarithm is one less: 100 gives 7, and its
// highest bit is bit 6.
int32_t FindLastSet(uint32_t x) { return 32 - std::countl_zero(x); }

// ---- CBoundaryTagAllocator ----------------------------------------------------------------------

void CBoundaryTagAllocator::Init(void* memory, uint32_t size)
{
    if (memory == nullptr || size < kBtOverhead) {
        return;
    }
    pool_ = static_cast<uint8_t*>(memory);
    size_ = size;
    // The pool starts as one free block. For 100 bytes the payload is 92, the header 184, and the
    // footer, at offset 96, is 100.
    const uint32_t payload = size - kBtOverhead;
    SetWord(pool_, payload * 2);
    SetWord(pool_ + 4 + payload, payload + kBtOverhead);
}

// First fit in address order. The request is cut from the high end of the free block, so the free
// remainder keeps its place and only its size changes.
void* CBoundaryTagAllocator::Alloc(uint32_t n)
{
    if (pool_ == nullptr) {
        return nullptr;
    }
    uint8_t* const end = pool_ + size_;
    for (uint8_t* payload = pool_ + 4; payload - 4 + kBtOverhead <= end;) {
        const uint32_t header = Word(payload - 4);
        const uint32_t p = header >> 1;
        if ((header & 1) == 0 && p >= n) {
            // Splits only when the remainder can hold its own header, footer and at least one
            // byte. Having p >= n tested first keeps the sum from wrapping, since p is below 2^31.
            // Example: p = 92 and n = 20 leave a free payload of 64, and the new payload starts 72
            // bytes after the old one.
            if (p > n + kBtOverhead) {
                const uint32_t front = p - n - kBtOverhead;
                SetWord(payload - 4, front * 2);
                SetWord(payload + front, front + kBtOverhead);
                uint8_t* used = payload + p - n;
                SetWord(used - 4, n * 2 + 1);
                SetWord(used + n, n + kBtOverhead);
                return used;
            }
            // Too little is left for a second block, so the caller gets the whole one, up to 8
            // bytes more than requested. The footer stays right because the size does not change.
            SetWord(payload - 4, header | 1);
            return payload;
        }
        // The footer holds the block length, which is also the distance from this payload to the
        // next.
        payload += Word(payload + p);
    }
    return nullptr;
}

void CBoundaryTagAllocator::Free(void* pointer)
{
    uint8_t* p = static_cast<uint8_t*>(pointer);
    uint8_t* const end = pool_ + size_;
    // Pointers outside the pool are ignored before any header is read.
    if (p == nullptr || pool_ == nullptr || p < pool_ + 4 || p > end - 4) {
        return;
    }
    const uint32_t header = Word(p - 4);
    uint32_t size = header >> 1;
    // A pointer into the middle of a block or one already freed does not carry a used block's
    // matching header and footer: it is ignored.
    if ((header & 1) == 0 || size > static_cast<uint32_t>(end - p) - 4 || Word(p + size) != size + kBtOverhead) {
        return;
    }
    SetWord(p - 4, size * 2);
    uint8_t* next = p + size + kBtOverhead;
    // Joins a free following block first. Its header and this block's footer become payload, which
    // is why 8 is added. The address test comes first because the last block has no successor.
    if (next - 4 + kBtOverhead <= end && (Word(next - 4) & 1) == 0) {
        size += (Word(next - 4) >> 1) + kBtOverhead;
        SetWord(p - 4, size * 2);
        SetWord(p + size, size + kBtOverhead);
    }
    if (p - 8 >= pool_) {
        // The word before this header is the previous block's footer, its length, which leads back
        // to its payload. The first block has no such word, hence the test above.
        uint8_t* previous = p - Word(p - 8);
        if (previous >= pool_ + 4 && (Word(previous - 4) & 1) == 0) {
            // The size may already include the following block, so one call can join three blocks.
            // Joining on both sides keeps two free blocks from ever lying side by side.
            const uint32_t joined = (Word(previous - 4) >> 1) + size + kBtOverhead;
            SetWord(previous - 4, joined * 2);
            SetWord(previous + joined, joined + kBtOverhead);
        }
    }
}

void* CBoundaryTagAllocator::Detach()
{
    void* pool = pool_;
    pool_ = nullptr;
    size_ = 0;
    return pool;
}

// Walks the pool in address order and lists free blocks as well as used ones; the used ones are
// marked as leaks.
std::string CBoundaryTagAllocator::GetLeakReport() const
{
    if (pool_ == nullptr) {
        return {};
    }
    std::string out = ReportHeader("--- BoundaryTag Memory Allocator leak check! ---\n");
    const uint8_t* const end = pool_ + size_;
    for (const uint8_t* payload = pool_ + 4; payload - 4 + kBtOverhead <= end;) {
        const uint32_t header = Word(payload - 4);
        AppendBlockLine(out, (header & 1) != 0, payload, header >> 1);
        payload += Word(payload + (header >> 1));
    }
    return out + ReportFooter();
}

// ---- CTlsfAllocator -----------------------------------------------------------------------------

// Links and list heads hold the payload's offset from the pool start (never 0 for a payload).

uint32_t CTlsfAllocator::ListOf(uint32_t s) const
{
    if (s == 0) {
        return 0;
    }
    const uint32_t f = static_cast<uint32_t>(FindLastSet(s) - 1);
    if (f < shift_) {
        return 0;
    }
    return ((f - shift_) << shift_) + ((s - (1u << f)) >> (f - shift_));
}

bool CTlsfAllocator::InPool(const uint8_t* p, uint32_t bytes) const
{
    // Compares the count with the space left instead of adding it to the pointer, so a large count
    // cannot run past the address range.
    return pool_ != nullptr && p >= pool_ && p <= pool_ + poolSize_ && bytes <= static_cast<uint32_t>(pool_ + poolSize_ - p);
}

uint8_t* CTlsfAllocator::Head(uint32_t list) const
{
    const uint32_t offset = Word(memory_ + list * 4);
    return offset == 0 ? nullptr : pool_ + offset;
}

void CTlsfAllocator::SetHead(uint32_t list, uint8_t* block)
{
    SetWord(memory_ + list * 4, block == nullptr ? 0 : static_cast<uint32_t>(block - pool_));
    uint8_t* word = bitmap_ + (list / 32) * 4;
    const uint32_t bit = 1u << (list % 32);
    // The list's bit is changed together with its head; FindNonEmptyList looks only at the bitmap
    // and would otherwise miss blocks or stop at empty lists.
    SetWord(word, block == nullptr ? Word(word) & ~bit : Word(word) | bit);
}

namespace {
uint8_t* LinkAt(uint8_t* pool, uint8_t* field)
{
    const uint32_t offset = Word(field);
    return offset == 0 ? nullptr : pool + offset;
}
void SetLink(uint8_t* pool, uint8_t* field, uint8_t* block)
{
    SetWord(field, block == nullptr ? 0 : static_cast<uint32_t>(block - pool));
}
}  // namespace

void CTlsfAllocator::Init(void* memory, uint32_t total, uint32_t largest, uint32_t shift)
{
    *this = CTlsfAllocator{};
    // The memory is remembered even when it cannot hold the tables and one block, so that Detach
    // still hands it back to the caller who frees it.
    memory_ = static_cast<uint8_t*>(memory);
    if (memory == nullptr || shift > 30) {
        return;
    }
    shift_ = shift;
    // The largest size fixes the number of lists. With 1024 and shift 4 the last list is 96, so
    // there are 97 heads and 4 bitmap words, 404 bytes of tables at the start of the memory.
    const uint32_t lastList = ListOf(largest == 0 ? 1 : largest);
    const uint32_t listCount = lastList + 1;
    const uint32_t bitmapWords = lastList / 32 + 1;
    const uint64_t tables = (uint64_t{listCount} + bitmapWords) * 4;
    // Summed in 64 bits so that big tables cannot wrap; the pool must have room for one block with
    // at least one payload byte.
    if (tables + kTlsfOverhead + 1 > total) {
        shift_ = 0;
        return;
    }
    listCount_ = listCount;
    bitmap_ = memory_ + listCount * 4;
    bitmapWords_ = bitmapWords;
    // Zero means an empty list and a clear bit, so the tables need no further setup.
    std::memset(memory_, 0, static_cast<std::size_t>(tables));
    pool_ = memory_ + tables;
    poolSize_ = total - static_cast<uint32_t>(tables);
    uint8_t* first = pool_ + kTlsfFront;
    const uint32_t payload = poolSize_ - kTlsfOverhead;
    SetWord(first - 12, payload * 2);
    SetWord(first - 8, 0);
    SetWord(first - 4, 0);
    SetWord(first + payload, payload + kTlsfOverhead);
    InsertFreeBlock(first);
}

void CTlsfAllocator::InsertFreeBlock(uint8_t* block)
{
    if (listCount_ == 0) {
        return;  // no tables: the allocator was never given a usable memory
    }
    // A block larger than the largest size goes to the last list (a pool bigger than the largest
    // size starts as such a block); its list number would lie past the table.
    uint32_t list = ListOf(Word(block - 12) >> 1);
    if (list >= listCount_) {
        list = listCount_ - 1;
    }
    uint8_t* head = Head(list);
    if (head == nullptr) {
        SetLink(pool_, block - 8, nullptr);
        SetLink(pool_, block - 4, nullptr);
        SetHead(list, block);
        return;
    }
    // The new block goes in second place, behind the head, so the head entry and the bitmap stay
    // untouched.
    uint8_t* after = LinkAt(pool_, head - 4);
    SetLink(pool_, block - 8, head);
    SetLink(pool_, block - 4, after);
    if (after != nullptr) {
        SetLink(pool_, after - 8, block);
    }
    SetLink(pool_, head - 4, block);
}

void CTlsfAllocator::RemoveFromList(uint32_t list, uint8_t* block)
{
    // Only a block at the head affects the table; links between neighbours are left to Unlink.
    // This must run before Unlink, which clears the next link read here.
    if (list < listCount_ && Head(list) == block) {
        SetHead(list, LinkAt(pool_, block - 4));
    }
}

void CTlsfAllocator::RemoveFreeBlock(uint8_t* block)
{
    // The list is worked out from the size in the header, so this must be called before that size
    // changes. Oversized blocks are clamped to the last list, as on insertion.
    uint32_t list = ListOf(Word(block - 12) >> 1);
    RemoveFromList(list < listCount_ ? list : listCount_ - 1, block);
}

void CTlsfAllocator::Unlink(uint8_t* block)
{
    uint8_t* previous = LinkAt(pool_, block - 8);
    uint8_t* next = LinkAt(pool_, block - 4);
    if (previous != nullptr) {
        SetLink(pool_, previous - 4, next);
    }
    if (next != nullptr) {
        SetLink(pool_, next - 8, previous);
    }
    // Cleared links make a second Unlink harmless: MergeFreeBlocks can unlink a block that is in
    // no list.
    SetLink(pool_, block - 8, nullptr);
    SetLink(pool_, block - 4, nullptr);
}

uint8_t* CTlsfAllocator::FindFitInList(uint32_t list, uint32_t n) const
{
    if (list >= listCount_) {
        return nullptr;
    }
    for (uint8_t* block = Head(list); block != nullptr; block = LinkAt(pool_, block - 4)) {
        // A list covers a range of sizes, and the last one also holds larger blocks, so a block
        // here may still be too small.
        if ((Word(block - 12) >> 1) >= n) {
            return block;
        }
    }
    return nullptr;
}

uint32_t CTlsfAllocator::FindNonEmptyList(uint32_t list) const
{
    while (list < listCount_) {
        // Masks off the lists below the wanted one. From list 41, bits 0 to 8 of word 1 are
        // dropped; if bit 12 is then the lowest one set, the result is list 44.
        const uint32_t word = Word(bitmap_ + (list / 32) * 4) & (~0u << (list % 32));
        if (word != 0) {
            const uint32_t found = (list / 32) * 32 + static_cast<uint32_t>(CountTrailingZeros(word));
            return found < listCount_ ? found : listCount_;
        }
        list = (list / 32 + 1) * 32;
    }
    return listCount_;
}

// `first` must lie directly before `second`. Payloads of 40 and 24 make a block of 40 + 24 + 32 =
// 96 bytes with a payload of 80, because the inner footer and front fields become payload. Both
// must already be off the list heads.
void CTlsfAllocator::MergeFreeBlocks(uint8_t* first, uint8_t* second)
{
    Unlink(first);
    Unlink(second);
    const uint32_t length = (Word(first - 12) >> 1) + (Word(second - 12) >> 1) + 2 * kTlsfOverhead;
    const uint32_t payload = length - kTlsfOverhead;
    SetWord(first - 12, payload * 2);
    SetWord(first + payload, length);
}

void* CTlsfAllocator::Malloc(uint32_t n)
{
    // A request of 0 bytes has no list number; it gets no block.
    if (pool_ == nullptr || n == 0 || n > poolSize_) {
        return nullptr;
    }
    uint8_t* block = nullptr;
    // Starts at the list of the request itself, whose blocks may or may not fit, and moves up
    // through the non-empty ones. A request whose list number lies past the table gets null, so
    // the largest size given to Init bounds what can be requested.
    for (uint32_t list = FindNonEmptyList(std::min(ListOf(n), listCount_)); list < listCount_;
         list = FindNonEmptyList(list + 1)) {
        block = FindFitInList(list, n);
        if (block != nullptr) {
            break;
        }
    }
    if (block == nullptr) {
        return nullptr;
    }
    // Head first, then links: Unlink would erase the successor that has to become the new head.
    RemoveFreeBlock(block);
    Unlink(block);
    const uint32_t p = Word(block - 12) >> 1;
    if (p > n + kTlsfOverhead) {
        // Splits as the boundary-tag allocator does, from the high end. With p = 100 and n = 20, a
        // free payload of 64 remains and the new payload starts 80 bytes in.
        const uint32_t front = p - n - kTlsfOverhead;
        SetWord(block - 12, front * 2);
        SetWord(block + front, front + kTlsfOverhead);
        // Inserted only after its header holds the reduced size, since that size selects the list.
        InsertFreeBlock(block);
        uint8_t* used = block + p - n;
        SetWord(used - 12, n * 2 + 1);
        SetWord(used - 8, 0);
        SetWord(used - 4, 0);
        SetWord(used + n, n + kTlsfOverhead);
        return used;
    }
    SetWord(block - 12, Word(block - 12) | 1);
    return block;
}

// Takes a free block that is in no list yet and returns the start of the joined block, which the
// caller must insert. A free neighbour leaves its list head before the merge, while its header
// still shows the size it was filed under.
uint8_t* CTlsfAllocator::MergeWithNeighbours(uint8_t* block)
{
    const uint32_t size = Word(block - 12) >> 1;
    uint8_t* next = block + size + kTlsfOverhead;
    if (InPool(next - 12, kTlsfOverhead) && (Word(next - 12) & 1) == 0) {
        RemoveFreeBlock(next);
        MergeFreeBlocks(block, next);
    }
    // Only the first block lacks a footer in front of its header.
    if (block - 16 >= pool_) {
        uint8_t* previous = block - Word(block - 16);
        if (previous - 12 >= pool_ && (Word(previous - 12) & 1) == 0) {
            RemoveFreeBlock(previous);
            MergeFreeBlocks(previous, block);
            block = previous;
        }
    }
    return block;
}

void CTlsfAllocator::Free(void* pointer)
{
    uint8_t* p = static_cast<uint8_t*>(pointer);
    if (p == nullptr || !InPool(p - 12, kTlsfOverhead)) {
        return;
    }
    const uint32_t header = Word(p - 12);
    const uint32_t size = header >> 1;
    // A used header must match its footer, and the range is checked before the footer is read. A
    // repeated free finds bit 0 clear and is ignored.
    if ((header & 1) == 0 || !InPool(p, size + 4) || Word(p + size) != size + kTlsfOverhead) {
        return;
    }
    SetWord(p - 12, size * 2);
    SetWord(p - 8, 0);
    SetWord(p - 4, 0);
    // Merging comes before insertion so that the block is filed under its final size.
    InsertFreeBlock(MergeWithNeighbours(p));
}

// Resetting the object leaves later calls without a pool, so Malloc returns null and Free does
// nothing.
void* CTlsfAllocator::Detach()
{
    void* memory = memory_;
    *this = CTlsfAllocator{};
    return memory;
}

std::string CTlsfAllocator::GetLeakReport() const
{
    if (pool_ == nullptr) {
        return {};
    }
    std::string out = ReportHeader("--- TLSF Memory Allocator leak check! ---\n");
    for (const uint8_t* payload = pool_ + kTlsfFront; InPool(payload - 12, kTlsfOverhead);) {
        const uint32_t header = Word(payload - 12);
        AppendBlockLine(out, (header & 1) != 0, payload, header >> 1);
        payload += Word(payload + (header >> 1));
    }
    return out + ReportFooter();
}

// ---- memory-held files --------------------------------------------------------------------------

namespace {

// Reads the whole file after `prefix` bytes already in the array; the array holds a NUL at the end.
std::unique_ptr<uint8_t[]> ReadAfter(const char* path, const uint8_t* prefix, uint32_t prefixSize, uint32_t* fileSize)
{
    CDxFile file;
    if (path == nullptr || !file.OpenRead(path)) {
        return nullptr;
    }
    const uint32_t size = file.GetSize();
    // An archive entry that claims more than its data file holds cannot read whole: refuse it
    // before allocating the size it claims.
    if (size == 0 || file.GetReadableSize() < size || uint64_t{prefixSize} + size + 1 > UINT32_MAX) {
        return nullptr;
    }
    auto data = std::make_unique<uint8_t[]>(std::size_t{prefixSize} + size + 1);
    // Copies the existing content without its terminator; the new file's first byte takes that
    // place.
    if (prefixSize != 0) {
        std::memcpy(data.get(), prefix, prefixSize);
    }
    data[std::size_t{prefixSize} + size] = 0;
    file.Read(data.get() + prefixSize, size, size);
    // A short read counts as failure, and `fileSize` is then left unwritten.
    const bool whole = file.GetBytesDone() == size;
    file.Close();
    if (!whole) {
        return nullptr;
    }
    *fileSize = size;
    return data;
}

}  // namespace

bool CFileAllocMemoyData::LoadFile(const char* path)
{
    // The old content goes first, so a failed load leaves the object empty.
    Release();
    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> data = ReadAfter(path, nullptr, 0, &size);
    if (!data) {
        return false;
    }
    data_ = data.release();
    // The size leaves out the terminating NUL.
    size_ = size;
    return true;
}

bool CFileAllocMemoyData::AppendFile(const char* path)
{
    if (data_ == nullptr || size_ == 0) {
        return false;
    }
    uint32_t size = 0;
    // Reads into a new array while the old one still exists, so a failure keeps the current
    // content. Appending 5 bytes to 3 allocates 9 and sets the size to 8.
    std::unique_ptr<uint8_t[]> data = ReadAfter(path, data_, size_, &size);
    if (!data) {
        return false;
    }
    const uint32_t total = size_ + size;
    Release();
    data_ = data.release();
    size_ = total;
    return true;
}

bool CFileAllocMemoyData::FileExists(const char* path)
{
    // The leading `::` selects the global function; without it the method would call itself.
    return ::FileExists(path);
}

void CFileAllocMemoyData::Release()
{
    delete[] data_;
    data_ = nullptr;
    size_ = 0;
}
