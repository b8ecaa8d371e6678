/*
 * Exercises the two ways a path can be served without a loose file: archive indexes that map a
 * path to a size and offset inside a data file, and packed archives held in memory and searched by
 * name hash. Index images are built byte by byte with HandIndex, registered directly or written
 * under "d/" and mounted, then queried through the lookup functions. PackedFixture builds the
 * matching image and directory for the in-memory kind. Registrations are state shared by the whole
 * process, and several tests expect index 0 or a count of 0, so each test has to begin with
 * nothing registered.
 */
#include "librariesandsdks/dxtools/files/dataarchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <string>
#include <vector>

#include "base/bytestream.h"
#include "librariesandsdks/dxtools/testing/archivefixture.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

class DataArchiveTest : public ::testing::Test {
protected:
    TempDataFolder folder_;
};

TEST_F(DataArchiveTest, HandWrittenIndexAnswersLookupsInAnyCaseAndSeparator)
{
    // Folder rows are file count, first file, name; file rows are size, offset, name. "System\Sub"
    // therefore owns rows 1 and 2 of the file table, and the folder with the empty name owns row
    // 0.
    ASSERT_TRUE(RegisterArchiveIndex(HandIndex("Arc01.dat", 0x1234,
                                               {{1, 0, ""}, {2, 1, "System\\Sub"}},
                                               {{10, 0, "Top.bin"}, {20, 10, "a.txt"}, {30, 30, "B.CSV"}})));
    struct Case {
        const char* path;
        bool found;
        uint32_t size, offset;
    };
    const Case cases[] = {
        {"System/Sub/a.txt", true, 20, 10},
        {"./system/sub/A.TXT", true, 20, 10},
        {"SYSTEM\\SUB\\b.csv", true, 30, 30},
        {"Top.bin", true, 10, 0},       // top folder: no separator at all
        {"./top.BIN", true, 10, 0},
        {"System/Sub/c.txt", false, 0, 0},
        {"System/a.txt", false, 0, 0},
        {"Other/Top.bin", false, 0, 0},
    };
    for (const Case& c : cases) {
        ArchivedFileEntry entry;
        EXPECT_EQ(LookupArchivedFile(c.path, &entry), c.found) << c.path;
        // A miss promises nothing about the entry, so its fields are compared for hits alone.
        if (!c.found) continue;
        EXPECT_EQ(entry.size, c.size) << c.path;
        EXPECT_EQ(entry.offset, c.offset) << c.path;
        EXPECT_STREQ(entry.dataFileName, "Arc01.dat");
        EXPECT_EQ(entry.headerWord, 0x1234u);
    }
    // The file number counts through the whole table, not within the folder: B.CSV is the second
    // file of its folder but row 2 of the table. A miss must overwrite both results with -1, so
    // stale numbers from the hit before cannot pass for an answer.
    int index = 0, file = 0;
    EXPECT_TRUE(FindFileInArchiveIndex("System\\Sub\\B.csv", &index, &file));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(file, 2);
    EXPECT_FALSE(FindFileInArchiveIndex("System\\Sub\\none", &index, &file));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(file, -1);
    int folderNumber = 0;
    // The folder search drops the last path component, so "anything" need not exist for folder 1
    // to be found.
    EXPECT_TRUE(FindFolderInArchiveIndex("system\\sub\\anything", &index, &folderNumber));
    EXPECT_EQ(folderNumber, 1);
}

TEST_F(DataArchiveTest, FirstIndexListingAFolderDecides)
{
    ASSERT_TRUE(RegisterArchiveIndex(HandIndex("One.dat", 1, {{1, 0, "Shared"}}, {{1, 0, "first.txt"}})));
    ASSERT_TRUE(RegisterArchiveIndex(HandIndex("Two.dat", 2, {{2, 0, "shared"}},
                                               {{2, 0, "first.txt"}, {3, 2, "second.txt"}})));
    ArchivedFileEntry entry;
    ASSERT_TRUE(LookupArchivedFile("Shared/first.txt", &entry));
    EXPECT_STREQ(entry.dataFileName, "One.dat");
    // One.dat lists "Shared" first and has no second.txt. The search must stop there instead of
    // going on to Two.dat, which does list it under the same folder name in another case.
    EXPECT_FALSE(LookupArchivedFile("Shared/second.txt", nullptr));
}

TEST_F(DataArchiveTest, FolderQueries)
{
    // The folder owns no files at all, which shows that folder queries depend on the folder table
    // alone.
    ASSERT_TRUE(RegisterArchiveIndex(HandIndex("A.dat", 0, {{0, 0, "grpdat\\FontEx"}}, {})));
    const std::pair<const char*, bool> cases[] = {
        {"grpdat/fontex/x.csv", true}, // parent folder listed
        {"grpdat", true},              // beginning of a listed folder path
        {"grpdat/Font", true},         // a prefix without a separator at that point
        {"grpdat/FontEx", true},
        {"System", false},
        {"grpdat/FontEx2/x", false},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(IsFolderInArchiveIndex(path), expected) << path;
}

TEST_F(DataArchiveTest, CorruptIndexesAreRefusedWithAReason)
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> cases;
    // 40 bytes cannot hold the 64-byte header that precedes the folder table.
    cases.push_back({"short header", std::vector<uint8_t>(40, 0)});
    {
        auto v = HandIndex("A.dat", 0, {{1, 0, "x"}}, {{1, 0, "f"}});
        // The folder count is the first 32-bit field. This value asks for far more 128-byte
        // records than the image holds, so the count has to be checked before the table is walked.
        Put32(v, 0, 0x7FFFFFFF);
        cases.push_back({"folder count past the end", v});
    }
    // The folder claims two files starting at row 0 while the table has one row.
    cases.push_back({"file range past the table", HandIndex("A.dat", 0, {{2, 0, "x"}}, {{1, 0, "f"}})});
    cases.push_back({"negative first file", HandIndex("A.dat", 0, {{1, -1, "x"}}, {{1, 0, "f"}})});
    // Added as signed 32-bit numbers, 0x7FFFFFFF + 0x7FFFFFFF wraps to -2, which would pass a
    // plain "end <= file count" test. The range check must not rely on that sum.
    cases.push_back({"first + count wraps", HandIndex("A.dat", 0, {{0x7FFFFFFF, 0x7FFFFFFF, "x"}}, {{1, 0, "f"}})});
    {
        auto v = HandIndex("A.dat", 0, {}, {});
        // The data-file name field is the 48 bytes from offset 12. Filling it leaves no NUL, and
        // the name is later used as a C string.
        std::memset(&v[12], 'N', 48);
        cases.push_back({"unterminated data-file name", v});
    }
    for (auto& [what, image] : cases) {
        std::string problem;
        EXPECT_FALSE(RegisterArchiveIndex(image, &problem)) << what;
        EXPECT_FALSE(problem.empty()) << what;
    }
    // A refused image must leave nothing behind, not even a partly registered index.
    EXPECT_EQ(GetArchiveIndexCount(), 0);

    // A count of 0 or less lists nothing but is not corrupt; neither are names filling their field.
    auto negative = HandIndex("A.dat", 0, {}, {});
    Put32(negative, 0, uint32_t(-5));
    EXPECT_TRUE(RegisterArchiveIndex(negative));
    std::vector<uint8_t> full = HandIndex("A.dat", 0, {{1, 0, "d"}}, {{4, 0, "x"}});
    // Offset 208 is the 64-byte header, one 128-byte folder record and 16 bytes into the first
    // file record, where its name field starts.
    std::memset(&full[64 + 128 + 16], 'q', 64); // a 64-byte file name with no NUL
    EXPECT_TRUE(RegisterArchiveIndex(full));
    // The lookup has to stop comparing at 64 characters, as no NUL ends the stored name, and still
    // ignore case.
    EXPECT_TRUE(LookupArchivedFile(("d/" + std::string(64, 'Q')).c_str(), nullptr));
}

TEST_F(DataArchiveTest, MountReadsAllThirtyAndNamesAMissingOne)
{
    // The number goes into the header word, so the images differ, but all of them name the same
    // data file.
    auto writeIndex = [&](int i) {
        folder_.WriteBytes(std::string("d/") + GetArchiveIndexFileName(i),
                           HandIndex("x.dat", uint32_t(i), {{1, 0, "f"}}, {{1, 0, "a"}}));
    };
    for (int i = 0; i < kArchiveIndexFileCount; ++i)
        if (i != 7) writeIndex(i);
    std::string problem;
    EXPECT_FALSE(MountDataArchives(&problem));
    // The message must name the very file that stopped the mount, here number 7.
    EXPECT_NE(problem.find(GetArchiveIndexFileName(7)), std::string::npos) << problem;
    EXPECT_EQ(GetArchiveIndexCount(), 7); // those before it stay registered

    // Every index names the data file "x.dat", which is not there: the start goes on, and the log
    // names the missing data file (once per index that names it).
    UnmountDataArchives();
    writeIndex(7);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(MountDataArchives(&problem)) << problem;
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("archive data file d/x.dat"), std::string::npos) << log;
    EXPECT_NE(log.find(GetArchiveIndexFileName(0)), std::string::npos) << log;
    EXPECT_EQ(GetArchiveIndexCount(), kArchiveIndexFileCount);
    UnmountDataArchives();
    folder_.Write("d/X.DAT", "data");  // found in any letter case: nothing to report
    testing::internal::CaptureStderr();
    EXPECT_TRUE(MountDataArchives(&problem)) << problem;
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("is missing"), std::string::npos) << log;

    UnmountDataArchives();
    // Ten bytes can be read but are shorter than the header, so this must be reported as corrupt,
    // not as missing.
    folder_.WriteBytes(std::string("d/") + GetArchiveIndexFileName(12), std::vector<uint8_t>(10, 1));
    EXPECT_FALSE(MountDataArchives(&problem));
    EXPECT_NE(problem.find("corrupt"), std::string::npos) << problem;
}

TEST(ArchiveNameHashTest, Values)
{
    // The byte at index 1 weighs 9 and the one at index 2 weighs 36, giving 882 + 3564 = 4446. The
    // first byte weighs 0, which is why "z" hashes to 0 just like the empty string.
    EXPECT_EQ(ArchiveNameHash("abc"), 98u * 9 + 99u * 36);
    EXPECT_EQ(ArchiveNameHash("z"), 0u);
    EXPECT_EQ(ArchiveNameHash(""), 0u);
    // Bytes count as signed: 0x80 is -128, and the sum wraps modulo 2^32.
    EXPECT_EQ(ArchiveNameHash("a\x80"), uint32_t(-128 * 9));
}

// A packed archive image and a directory of version 2 (76-byte entries sorted by hash).
struct PackedFixture {
    std::vector<uint8_t> image;
    std::vector<uint8_t> directory;
    PackedFixture(const std::vector<std::pair<std::string, std::string>>& files, int version)
    {
        bytes::ByteWriter img, dir;
        // Twelve zero bytes and the file count form a 16-byte header; file data follows it.
        img.zeros(12);
        img.u32le(uint32_t(files.size()));
        std::vector<std::tuple<uint32_t, std::string, uint32_t, uint32_t>> entries;
        for (const auto& [name, text] : files) {
            // Offsets count from the end of that header, so the first file is at 0 and, after a
            // 3-byte text, the second is at 3.
            entries.emplace_back(ArchiveNameHash(name.c_str()), name, uint32_t(text.size()),
                                 uint32_t(img.size() - 16));
            img.bytes(text.data(), text.size());
        }
        // Version 1 keeps the given order and stores no hash. The other versions need ascending
        // hashes for the search; the stable sort keeps names with equal hashes in the order given.
        if (version != 1) std::stable_sort(entries.begin(), entries.end(), [](auto& a, auto& b) {
            return std::get<0>(a) < std::get<0>(b);
        });
        for (const auto& [hash, name, size, offset] : entries) {
            // Entries take 72 bytes in version 1, 76 in version 2 and 140 in version 3, which has
            // the wider name field.
            dir.fixed_string(name, version == 3 ? 128 : 64);
            dir.u32le(size);
            if (version != 1) dir.u32le(hash);
            dir.u32le(offset);
        }
        image = img.take();
        directory = dir.take();
    }
};

TEST_F(DataArchiveTest, PackedArchivesFindEntriesByHashAndName)
{
    // "xq" and "yq" share a hash: the first byte never counts.
    PackedFixture packed({{"xq", "one"}, {"yq", "two"}, {"folder/z.txt", "three"}, {"m", "four"}}, 2);
    ASSERT_EQ(ArchiveNameHash("xq"), ArchiveNameHash("yq"));
    ASSERT_TRUE(SetPackedArchive(3, packed.image.data(), packed.image.size(), packed.directory.data(),
                                 packed.directory.size(), 2, false, "test"));
    struct Case {
        const char* path;
        const char* text;
    };
    // "zq" has the same hash as "xq" and "yq", 113 * 9 = 1017, but is not stored. A hash match
    // must therefore be confirmed by name, and all entries with that hash must be tried.
    const Case cases[] = {{"xq", "one"}, {"yq", "two"}, {"./folder\\z.txt", "three"}, {"m", "four"}, {"zq", nullptr}};
    for (const Case& c : cases) {
        uint32_t size = 0;
        const uint8_t* data = FindPackedFile(c.path, &size);
        if (!c.text) {
            EXPECT_EQ(data, nullptr) << c.path;
            continue;
        }
        ASSERT_NE(data, nullptr) << c.path;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), c.text) << c.path;
        EXPECT_TRUE(IsPackedPointer(data));
    }
    // The directory lies outside the file image, so a pointer into it does not count as packed
    // data.
    EXPECT_FALSE(IsPackedPointer(packed.directory.data()));
    FreeUnlessPacked(const_cast<uint8_t*>(FindPackedFile("m", nullptr))); // must not free
    ClearPackedArchives();
    EXPECT_EQ(FindPackedFile("xq", nullptr), nullptr);
}

TEST_F(DataArchiveTest, PackedArchiveWithEntryOutsideImageIsRefused)
{
    PackedFixture packed({{"a", "12345"}}, 1);
    // In a version 1 entry the size follows the 64-byte name. The image is 16 + 5 = 21 bytes, so a
    // 1000-byte entry runs past its end.
    bytes::StoreU32LE(packed.directory.data() + 64, 1000); // size past the image
    EXPECT_FALSE(SetPackedArchive(0, packed.image.data(), packed.image.size(), packed.directory.data(),
                                  packed.directory.size(), 1, false, "bad"));
    EXPECT_EQ(FindPackedFile("a", nullptr), nullptr);
}

} // namespace
