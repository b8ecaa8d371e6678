#include "librariesandsdks/dxtools/system/memallocator.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "librariesandsdks/dxtools/testing/archivefixture.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

uint32_t WordAt(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string BlockLine(const char* kind, const void* payload, uint32_t size)
{
    char line[96];
    std::snprintf(line, sizeof line, "|  %s: 0x%0*" PRIXPTR ", 0x%08x  |", kind, static_cast<int>(sizeof(uintptr_t) * 2),
                  reinterpret_cast<uintptr_t>(payload), size);
    return line;
}

const std::string kRule = "==================================================";
const std::string kBox = "+--------------------------------+";

}  // namespace

TEST(BitHelpers, Vectors)
{
    struct Case {
        uint32_t x;
        int32_t pop, clz, ctz, ffs, fls;
    };
    const Case cases[] = {
        {0, 0, 32, 32, 0, 0},
        {1, 1, 31, 0, 1, 1},
        {0x80000000u, 1, 0, 31, 32, 32},
        {0x00F0F000u, 8, 8, 12, 13, 24},
        {0xFFFFFFFFu, 32, 0, 0, 1, 32},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PopCount(c.x), c.pop) << c.x;
        EXPECT_EQ(CountLeadingZeros(c.x), c.clz) << c.x;
        EXPECT_EQ(CountTrailingZeros(c.x), c.ctz) << c.x;
        EXPECT_EQ(FindFirstSet(c.x), c.ffs) << c.x;
        EXPECT_EQ(FindLastSet(c.x), c.fls) << c.x;
    }
}

TEST(BoundaryTagAllocator, SixtyFourBytePoolSplitsFromTheTailAndJoinsBack)
{
    for (const bool freeFirstFirst : {true, false}) {
        alignas(8) uint8_t pool[64] = {};
        CBoundaryTagAllocator allocator;
        allocator.Init(pool, sizeof pool);
        EXPECT_EQ(WordAt(pool), 56u * 2);
        uint8_t* a = static_cast<uint8_t*>(allocator.Alloc(16));
        ASSERT_EQ(a, pool + 44);
        EXPECT_EQ(WordAt(pool), 32u * 2);           // the free front shrank from 56 to 32
        EXPECT_EQ(WordAt(a - 4), 16u * 2 + 1);
        EXPECT_EQ(WordAt(a + 16), 24u);
        uint8_t* b = static_cast<uint8_t*>(allocator.Alloc(32));
        ASSERT_EQ(b, pool + 4);                      // the whole remaining block
        EXPECT_EQ(allocator.Alloc(1), nullptr);
        allocator.Free(freeFirstFirst ? a : b);
        allocator.Free(freeFirstFirst ? b : a);
        EXPECT_EQ(WordAt(pool), 56u * 2) << freeFirstFirst;
        EXPECT_EQ(WordAt(pool + 60), 64u) << freeFirstFirst;
    }
}

TEST(BoundaryTagAllocator, WholeBlockWhenTheRestCouldNotHoldABlock)
{
    alignas(8) uint8_t pool[64] = {};
    CBoundaryTagAllocator allocator;
    allocator.Init(pool, sizeof pool);
    EXPECT_EQ(allocator.Alloc(48), pool + 4);
    EXPECT_EQ(WordAt(pool), 56u * 2 + 1);
}

TEST(BoundaryTagAllocator, BadFreesAndInitsAreIgnored)
{
    alignas(8) uint8_t pool[64] = {};
    CBoundaryTagAllocator allocator;
    allocator.Init(nullptr, 64);
    EXPECT_EQ(allocator.Alloc(1), nullptr);
    allocator.Init(pool, 7);
    EXPECT_EQ(allocator.Alloc(1), nullptr);
    EXPECT_EQ(allocator.GetLeakReport(), "");
    allocator.Init(pool, sizeof pool);
    uint8_t* a = static_cast<uint8_t*>(allocator.Alloc(16));
    std::vector<uint8_t> before(pool, pool + 64);
    uint8_t foreign[16];
    allocator.Free(nullptr);
    allocator.Free(foreign);
    allocator.Free(a + 3);  // inside a block
    EXPECT_EQ(std::vector<uint8_t>(pool, pool + 64), before);
    allocator.Free(a);
    before.assign(pool, pool + 64);
    allocator.Free(a);  // twice
    EXPECT_EQ(std::vector<uint8_t>(pool, pool + 64), before);
    EXPECT_EQ(allocator.Detach(), pool);
    EXPECT_EQ(allocator.Alloc(1), nullptr);
}

TEST(BoundaryTagAllocator, LeakReportListsEveryBlock)
{
    alignas(8) uint8_t pool[64] = {};
    CBoundaryTagAllocator allocator;
    allocator.Init(pool, sizeof pool);
    const std::vector<std::string> fresh = Lines(allocator.GetLeakReport());
    const std::vector<std::string> expected = {kRule, "--- BoundaryTag Memory Allocator leak check! ---", kRule,
                                               kBox, BlockLine("free", pool + 4, 0x38), kBox, kRule, kRule};
    EXPECT_EQ(fresh, expected);

    void* used = allocator.Alloc(16);
    const std::vector<std::string> report = Lines(allocator.GetLeakReport());
    ASSERT_EQ(report.size(), 11u);
    EXPECT_EQ(report[4], BlockLine("free", pool + 4, 0x20));
    EXPECT_EQ(report[7], BlockLine("leak", used, 0x10));
    EXPECT_EQ(report[6], kBox);
    EXPECT_EQ(report[8], kBox);
}

TEST(TlsfAllocator, ListNumbersWithShiftFour)
{
    alignas(8) uint8_t memory[1024] = {};
    CTlsfAllocator allocator;
    allocator.Init(memory, sizeof memory, 512, 4);
    struct Case {
        uint32_t size, list;
    };
    const Case cases[] = {{1, 0}, {16, 0}, {17, 1}, {31, 15}, {32, 16}, {33, 16}, {34, 17}, {35, 17}, {64, 32}, {512, 80}};
    for (const Case& c : cases) {
        EXPECT_EQ(allocator.ListOf(c.size), c.list) << c.size;
    }
    EXPECT_EQ(allocator.GetListCount(), 81u);
}

TEST(TlsfAllocator, AllocatesFromTheTailFreesAndMergesBack)
{
    alignas(8) uint8_t memory[1024] = {};
    CTlsfAllocator allocator;
    allocator.Init(memory, sizeof memory, 512, 4);
    const std::vector<std::string> fresh = Lines(allocator.GetLeakReport());
    ASSERT_EQ(fresh.size(), 8u);
    EXPECT_EQ(fresh[1], "--- TLSF Memory Allocator leak check! ---");

    std::vector<uint8_t*> blocks;
    for (uint32_t n : {16u, 40u, 100u, 7u}) {
        uint8_t* p = static_cast<uint8_t*>(allocator.Malloc(n));
        ASSERT_NE(p, nullptr) << n;
        EXPECT_EQ(WordAt(p - 12), n * 2 + 1);
        EXPECT_EQ(WordAt(p + n), n + 16);
        std::memset(p, 0xAB, n);  // the caller's bytes do not disturb the bookkeeping
        blocks.push_back(p);
    }
    EXPECT_EQ(blocks[1] + 40 + 16, blocks[0]);  // each new block is the tail of the free block
    EXPECT_EQ(Lines(allocator.GetLeakReport()).size(), 5u + 3u * 5u);
    for (const std::size_t i : {2u, 0u, 3u, 1u}) {
        allocator.Free(blocks[i]);
    }
    EXPECT_EQ(Lines(allocator.GetLeakReport()), fresh);
    // Everything merged: the largest request that fits the pool succeeds again.
    EXPECT_NE(allocator.Malloc(400), nullptr);
}

TEST(TlsfAllocator, ZeroTooLargeDoubleFreeAndDetach)
{
    alignas(8) uint8_t memory[512] = {};
    CTlsfAllocator allocator;
    EXPECT_EQ(allocator.Malloc(8), nullptr);  // before Init
    allocator.Init(memory, sizeof memory, 256, 3);
    EXPECT_EQ(allocator.Malloc(0), nullptr);
    EXPECT_EQ(allocator.Malloc(100000), nullptr);
    uint8_t* p = static_cast<uint8_t*>(allocator.Malloc(24));
    ASSERT_NE(p, nullptr);
    allocator.Free(p);
    const std::string after = allocator.GetLeakReport();
    allocator.Free(p);
    allocator.Free(p + 1);
    EXPECT_EQ(allocator.GetLeakReport(), after);
    EXPECT_EQ(allocator.Detach(), memory);
    EXPECT_EQ(allocator.GetLeakReport(), "");
    CTlsfAllocator tiny;
    tiny.Init(memory, 8, 256, 3);  // no room for the tables and a block
    EXPECT_EQ(tiny.Malloc(1), nullptr);
    EXPECT_EQ(tiny.GetLeakReport(), "");
    EXPECT_EQ(tiny.Detach(), memory);  // the caller still gets its memory back to free it
}

TEST(TlsfAllocator, FreedBlocksJoinAfterTheHeadAndTooSmallOnesAreSkipped)
{
    alignas(8) uint8_t memory[1024] = {};
    CTlsfAllocator allocator;
    allocator.Init(memory, sizeof memory, 512, 4);
    // The first block is larger than the largest size: it sits in the last list.
    EXPECT_EQ(allocator.FindNonEmptyList(0), allocator.GetListCount() - 1);

    // Six blocks of 32 bytes (list 16), taken from the pool's tail downwards; the sixth keeps the
    // fifth away from the free front, so that no freed block below merges.
    std::vector<uint8_t*> blocks;
    for (int i = 0; i < 6; ++i) {
        blocks.push_back(static_cast<uint8_t*>(allocator.Malloc(32)));
        ASSERT_NE(blocks.back(), nullptr);
    }
    for (const int i : {0, 2, 4}) {
        allocator.Free(blocks[i]);
    }
    EXPECT_EQ(allocator.FindNonEmptyList(0), 16u);
    // A 33-byte request maps to list 16 too, but its 32-byte blocks are too small: it is served
    // from the front block of the last list.
    uint8_t* larger = static_cast<uint8_t*>(allocator.Malloc(33));
    ASSERT_NE(larger, nullptr);
    EXPECT_LT(larger, blocks[5]);
    // A freed block joins its list right after the head: the head (first freed) stays first, then
    // the last freed, then the one before it. Each fits whole (32 is not above 32 + 16).
    EXPECT_EQ(allocator.Malloc(32), blocks[0]);
    EXPECT_EQ(allocator.Malloc(32), blocks[4]);
    EXPECT_EQ(allocator.Malloc(32), blocks[2]);
    EXPECT_EQ(WordAt(blocks[2] - 12), 32u * 2 + 1);
}

TEST(FileAllocMemoyData, LoadAppendAndFailures)
{
    TempDataFolder folder;
    folder.Write("a.txt", "abc");
    folder.Write("b.txt", "de");
    folder.Write("empty.txt", "");
    CFileAllocMemoyData data;
    EXPECT_FALSE(data.AppendFile("b.txt"));  // nothing held yet
    ASSERT_TRUE(data.LoadFile("a.txt"));
    EXPECT_EQ(data.GetSize(), 3u);
    EXPECT_STREQ(reinterpret_cast<const char*>(data.GetData()), "abc");
    EXPECT_FALSE(data.AppendFile("missing.txt"));
    EXPECT_FALSE(data.AppendFile("empty.txt"));
    EXPECT_EQ(data.GetSize(), 3u);
    ASSERT_TRUE(data.AppendFile("b.txt"));
    EXPECT_EQ(data.GetSize(), 5u);
    EXPECT_STREQ(reinterpret_cast<const char*>(data.GetData()), "abcde");
    EXPECT_TRUE(CFileAllocMemoyData::FileExists("a.txt"));
    EXPECT_FALSE(data.LoadFile("empty.txt"));
    EXPECT_EQ(data.GetData(), nullptr);
    EXPECT_EQ(data.GetSize(), 0u);
    EXPECT_FALSE(data.LoadFile("missing.txt"));

    // An archive entry claiming far more than its data file holds is refused before the claimed
    // size is allocated, and the data held stays.
    RegisterArchiveIndex(HandIndex("huge.bin", 0, {{1, 0, "x"}}, {{0xFFFFFF00u, 2, "big.dat"}}));
    folder.Write("d/huge.bin", "0123456789");
    EXPECT_FALSE(data.LoadFile("x/big.dat"));
    ASSERT_TRUE(data.LoadFile("a.txt"));
    EXPECT_FALSE(data.AppendFile("x/big.dat"));
    EXPECT_STREQ(reinterpret_cast<const char*>(data.GetData()), "abc");
}
