/*
 * Checks the file layer from outside: tests lay out loose files, hand-made archives or a packed
 * archive, open relative paths through CDxFile and compare the bytes, counts and flags that come
 * back. The search roots, registered archives and error hook are set through free functions and
 * globals, so they are shared state, and a test sets them before the open that depends on them.
 * The remaining tests cover the path helpers, CStopwatch and files opened over memory.
 */
#include "librariesandsdks/dxtools/files/dxfile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/bytestream.h"
#include "librariesandsdks/dxtools/testing/archivefixture.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

class DxFileTest : public ::testing::Test {
protected:
    // Opens and reads a file whole; "" when it cannot be opened.
    std::string Open(const char* path)
    {
        // The object owns the buffer it allocates for the null-buffer read, so the bytes are
        // copied into the result before the destructor closes the file.
        CDxFile file;
        if (!file.OpenRead(path)) return "<none>";
        EXPECT_TRUE(file.Read(nullptr, 0, 0));
        return std::string(reinterpret_cast<const char*>(file.GetBuffer()), file.GetBytesDone());
    }

    TempDataFolder folder_;
};

// One packed archive (version 2) with one file, kept alive by the fixture.
struct PackedOne {
    std::vector<uint8_t> image, directory;
    PackedOne(const std::string& name, const std::string& text)
    {
        // The image is 12 zero bytes, a 32-bit 1 and then the text, so the text "packed" starts at
        // byte 16 of 22. The directory is one record: a 64-byte name field, the text's size, the
        // name's hash and a zero, 76 bytes together.
        bytes::ByteWriter img, dir;
        img.zeros(12);
        img.u32le(1);
        img.bytes(text.data(), text.size());
        dir.fixed_string(name, 64);
        dir.u32le(uint32_t(text.size()));
        dir.u32le(ArchiveNameHash(name.c_str()));
        dir.u32le(0);
        image = img.take();
        directory = dir.take();
        SetPackedArchive(0, image.data(), image.size(), directory.data(), directory.size(), 2, false, "p");
    }
};

// Read together, the cases give this order: packed under a root (switch on), then root 0 in the
// archive index, root 0 on disk, root 1, and the bare path last, where the archive again comes
// before the disk.
TEST_F(DxFileTest, SearchOrderBetweenPackedRootsArchivesAndDisk)
{
    // Every case sets up some places holding "System/a.txt" and names the one that must answer.
    struct Case {
        const char* what;
        std::function<void(TempDataFolder&)> setup;
        bool rootsEnabled;
        const char* expected;
    };
    // The returned function keeps its own copy of the map, because the parameter refers to a
    // temporary that is gone once the calling expression ends.
    const auto archive = [](const std::map<std::string, std::string>& files) {
        return [files](TempDataFolder& f) { WriteHandArchive(f, "idx", "data.bin", files); };
    };
    const Case cases[] = {
        {"loose bare, any case", [](TempDataFolder& f) { f.Write("system/A.TXT", "loose"); }, true, "loose"},
        {"archive before loose bare",
         [&](TempDataFolder& f) {
             f.Write("System/a.txt", "loose");
             archive({{"System/a.txt", "archived"}})(f);
         },
         true, "archived"},
        {"loose root 1 before archived bare",
         [&](TempDataFolder& f) {
             f.Write("lang/System/a.txt", "root1");
             archive({{"System/a.txt", "archived"}})(f);
         },
         true, "root1"},
        {"root 0 before root 1",
         [&](TempDataFolder& f) {
             f.Write("lang/System/a.txt", "root1");
             archive({{"___St/System/a.txt", "root0-archived"}})(f);
         },
         true, "root0-archived"},
        {"within a root, the index before the disk",
         [&](TempDataFolder& f) {
             f.Write("___St/System/a.txt", "root0-loose");
             archive({{"___St/System/a.txt", "root0-archived"}})(f);
         },
         true, "root0-archived"},
        {"roots still searched with the switch off",
         [&](TempDataFolder& f) {
             // Turning the switch off does not stop loose files under a root from winning over the
             // bare path; the two packed cases below show what it does change.
             f.Write("lang/System/a.txt", "root1");
             f.Write("System/a.txt", "bare");
         },
         false, "root1"},
        {"packed under a root wins with the switch on",
         [&](TempDataFolder& f) {
             f.Write("___St/System/a.txt", "root0-loose");
             // The archive's bytes must still be there when Open runs, after this lambda has
             // returned, hence the static. On assignment the new archive is built, and so
             // registered, before the old one is freed.
             static std::unique_ptr<PackedOne> keep;
             keep = std::make_unique<PackedOne>("___St/System/a.txt", "packed");
         },
         true, "packed"},
        {"packed under a root skipped with the switch off",
         [&](TempDataFolder& f) {
             f.Write("___St/System/a.txt", "root0-loose");
             static std::unique_ptr<PackedOne> keep;
             keep = std::make_unique<PackedOne>("___St/System/a.txt", "packed");
         },
         false, "root0-loose"},
        {"packed bare comes after the roots",
         [&](TempDataFolder& f) {
             f.Write("lang/System/a.txt", "root1");
             static std::unique_ptr<PackedOne> keep;
             keep = std::make_unique<PackedOne>("System/a.txt", "packed");
         },
         true, "root1"},
        {"nothing anywhere", [](TempDataFolder&) {}, true, "<none>"},
    };
    for (const Case& c : cases) {
        // A folder for each case keeps the files of one case from answering in the next. Roots 0
        // and 1 are set for all the cases, so a case chooses its winner only by where it places
        // files and by the switch.
        TempDataFolder fresh;
        SetSearchRoot(0, "./___St/");
        SetSearchRoot(1, "lang/");
        if (!c.rootsEnabled) DisableSearchRoots();
        c.setup(fresh);
        // The leading "./" must be dropped before a root is put in front: with root 1 the path
        // looked up is "lang/System/a.txt".
        EXPECT_EQ(Open("./System/a.txt"), c.expected) << c.what;
    }
}

// The empty file is the edge case: its size rounds up to 0, so the 8 extra bytes are the whole
// buffer and hold the two NULs. The five bytes of "hello" get 4096 + 8 = 4104.
TEST_F(DxFileTest, WholeReadsEndInTwoNuls)
{
    folder_.Write("empty.txt", "");
    folder_.Write("text.txt", "hello");
    for (const char* path : {"empty.txt", "text.txt"}) {
        CDxFile file;
        ASSERT_TRUE(file.OpenRead(path));
        ASSERT_TRUE(file.Read(nullptr, 0, 0)) << path;
        const uint32_t size = file.GetSize();
        EXPECT_EQ(file.GetBytesDone(), size);
        EXPECT_EQ(file.GetBuffer()[size], 0);
        EXPECT_EQ(file.GetBuffer()[size + 1], 0);
    }
}

TEST_F(DxFileTest, PartialReadsCallerBuffersAndSeeks)
{
    folder_.Write("ten.bin", "0123456789");
    CDxFile file;
    ASSERT_TRUE(file.OpenRead("ten.bin"));
    char small[4] = {};
    // A count of 0 asks for the whole file, but the capacity limits it to 4 bytes. That still
    // counts as a complete read, so the result is true with 6 bytes left over.
    EXPECT_TRUE(file.Read(small, sizeof small, 0));
    EXPECT_EQ(file.GetBytesDone(), 4u);
    EXPECT_EQ(std::string(small, 4), "0123");

    // The read moved the position to 4, so a step of 2 gives 6 and leaves "6789". Those 4 bytes
    // are fewer than the capacity of 8, which is no error either.
    EXPECT_EQ(file.Seek(2, FILE_CURRENT), 6u);
    char rest[8] = {};
    EXPECT_TRUE(file.Read(rest, sizeof rest, 0));
    EXPECT_EQ(std::string(rest, file.GetBytesDone()), "6789");

    // Reading at the end succeeds with 0 bytes, because nothing was left to ask for.
    file.Seek(0, FILE_END);
    EXPECT_TRUE(file.Read(rest, sizeof rest, 0));
    EXPECT_EQ(file.GetBytesDone(), 0u);

    EXPECT_FALSE(file.ReadAsync(rest, 0, 0)); // a given buffer needs a capacity
}

TEST_F(DxFileTest, ArchivedFilesReadTheirStretchInSmallChunksOnTheWorker)
{
    // Two entries share one data file, so the read must keep to the wanted entry's own offset and
    // size. The path is asked for in another case than the index holds.
    WriteHandArchive(folder_, "idx", "data.bin", {{"a/first.txt", "AAAA"}, {"a/second.txt", "0123456789abcdef"}});
    CDxFile file;
    ASSERT_TRUE(file.OpenRead("A/Second.TXT"));
    EXPECT_TRUE(file.IsArchived());
    EXPECT_EQ(file.GetSize(), 16u); // the entry's size, not the data file's
    // With 16 bytes and chunks of 3, the worker makes five full steps and a last one of 1 byte.
    file.SetChunkSize(3);
    ASSERT_TRUE(file.ReadAsync(nullptr, 0, 0));
    while (file.Poll(10) != 2) {}
    EXPECT_EQ(file.GetBytesDone(), 16u);
    // No length is passed here, so this comparison also depends on the NULs that end the buffer.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.GetBuffer())), "0123456789abcdef");
}

TEST_F(DxFileTest, CancelStopsTheWorkerAfterItsChunk)
{
    folder_.Write("slow.bin", std::string(1000, 's'));
    CDxFile file;
    ASSERT_TRUE(file.OpenRead("slow.bin"));
    // One byte per chunk with a pause of 2 ms stretches 1000 bytes to about two seconds. That
    // keeps the worker running at the first Poll and lets the cancel arrive long before the end.
    file.SetChunkSize(1);
    file.SetPause(2);
    ASSERT_TRUE(file.ReadAsync(nullptr, 0, 0));
    EXPECT_EQ(file.Poll(0), 1);
    file.WaitDone(true);
    EXPECT_EQ(file.Poll(0), 2);
    EXPECT_LT(file.GetBytesDone(), 1000u);

    ASSERT_TRUE(file.OpenRead("slow.bin"));
    ASSERT_TRUE(file.ReadAsync(nullptr, 0, 0));
    file.Close(); // cancels and waits; must not hang on a running worker
    EXPECT_EQ(file.GetMode(), CDxFile::kClosed);
}

TEST_F(DxFileTest, TruncatedArchiveEntryEndsTheReadWithAnError)
{
    // The index claims 100 bytes at offset 4 of a data file that holds 10.
    RegisterArchiveIndex(HandIndex("short.bin", 0, {{1, 0, "x"}}, {{100, 4, "big.dat"}}));
    folder_.Write("d/short.bin", "0123456789");
    CDxFile file;
    ASSERT_TRUE(file.OpenRead("x/big.dat"));
    // The data file holds 10 - 4 = 6 bytes of the entry: one chunk of 4, then a short one of 2,
    // where the transfer stops with an error. The bytes that did arrive remain counted.
    file.SetChunkSize(4);
    EXPECT_FALSE(file.Read(nullptr, 0, 0));
    EXPECT_TRUE(file.HasTransferError());
    EXPECT_EQ(file.GetBytesDone(), 6u);
    EXPECT_FALSE(ReadWholeFile("x/big.dat").has_value());
}

TEST_F(DxFileTest, ArchiveEntryClaimingGigabytesGetsABufferOfWhatIsThere)
{
    // The index claims nearly 4 GiB at offset 4 of a data file that holds 10 bytes: the whole-file
    // buffer is sized by the 6 bytes there, not by the claim, and the read still ends in an error.
    RegisterArchiveIndex(HandIndex("huge.bin", 0, {{2, 0, "x"}}, {{0xFFFFFFF0u, 4, "big.dat"}, {8, 20, "past.dat"}}));
    folder_.Write("d/huge.bin", "0123456789");
    CDxFile file;
    ASSERT_TRUE(file.OpenRead("x/big.dat"));
    // GetSize repeats the index's claim, while GetReadableSize gives 10 - 4 = 6. The buffer sized
    // by the latter is 4096 + 8 bytes.
    EXPECT_EQ(file.GetSize(), 0xFFFFFFF0u);
    EXPECT_EQ(file.GetReadableSize(), 6u);
    EXPECT_FALSE(file.Read(nullptr, 0, 0));
    EXPECT_TRUE(file.HasTransferError());
    ASSERT_EQ(file.GetBytesDone(), 6u);
    EXPECT_STREQ(reinterpret_cast<const char*>(file.GetBuffer()), "456789");

    // Offset 20 lies beyond the 10 bytes there, so the readable size must come out as 0 and not
    // wrap round from 10 - 20. Unlike a read at the end of a file, this one fails, since 8 bytes
    // were claimed and none came.
    ASSERT_TRUE(file.OpenRead("x/past.dat")); // starts after the data file's end
    EXPECT_EQ(file.GetReadableSize(), 0u);
    EXPECT_FALSE(file.Read(nullptr, 0, 0));
    EXPECT_EQ(file.GetBytesDone(), 0u);
}

TEST_F(DxFileTest, WritesGoUnderTheFirstRootAndReadBack)
{
    const std::string text(20000, 'w');
    {
        CDxFile file;
        ASSERT_TRUE(file.OpenWrite("out.bin"));
        // 20000 bytes in chunks of 4096 make four full steps (16384) and a last one of 3616. The
        // inner scope closes the file before it is read back.
        file.SetChunkSize(4096);
        EXPECT_TRUE(file.Write(text.data(), uint32_t(text.size())));
        EXPECT_EQ(file.GetBytesDone(), text.size());
    }
    EXPECT_EQ(folder_.Read("out.bin"), text);

    // Opening for writing does not create folders, as the last case of this test shows, so a
    // placeholder file brings the root's folder into being first.
    folder_.Write("___St/.keep", "");
    SetSearchRoot(0, "___St/");
    {
        CDxFile file;
        ASSERT_TRUE(file.OpenWrite("rooted.txt"));
        EXPECT_EQ(file.WriteDirect("abc", 3), 3u);
    }
    EXPECT_EQ(folder_.Read("___St/rooted.txt"), "abc");
    CDxFile missingFolder;
    EXPECT_FALSE(missingFolder.OpenWrite("no/such/folder.txt"));
    EXPECT_FALSE(missingFolder.Write("x", 1));
}

TEST_F(DxFileTest, PathsNeverLeaveTheDataFolder)
{
    folder_.Write("inside/a.txt", "in");
    // The outside file really exists beside the data folder, so a failed open comes from the path
    // rule and not from a missing file. Its name is built from the folder's own name to avoid
    // clashes.
    const std::string outsideName = folder_.path().filename().string() + "-outside.txt";
    const std::string outsideHost = (folder_.path().parent_path() / outsideName).string();
    { std::ofstream(outsideHost) << "secret"; }
    // The four forms are a plain "..", a path that goes one level in and two up, an absolute path,
    // and the same behind a backslash.
    const std::string escapes[] = {"../" + outsideName, "inside/../../" + outsideName, outsideHost,
                                   "\\" + outsideHost};
    for (const std::string& path : escapes) {
        CDxFile file;
        EXPECT_FALSE(file.OpenRead(path.c_str())) << path;
        EXPECT_FALSE(FileExists(path.c_str())) << path;
        EXPECT_FALSE(file.OpenWrite(path.c_str())) << path;
    }
    // The rule holds after the root is joined on as well: "../" plus the name points at the
    // existing file, yet the lookup misses.
    SetSearchRoot(0, "../");
    EXPECT_EQ(Open(outsideName.c_str()), "<none>");
    EXPECT_EQ(Open("inside/../inside/a.txt"), "in"); // ".." that stays inside is fine
    std::filesystem::remove(outsideHost);
}

TEST_F(DxFileTest, ExistenceAndFolders)
{
    WriteHandArchive(folder_, "idx", "data.bin", {{"arc/dir/f.txt", "x"}});
    folder_.Write("Loose/Dir/g.txt", "y");
    SetSearchRoot(2, "reg/");
    folder_.Write("reg/only.txt", "z");
    EXPECT_TRUE(FileExists("arc/DIR/F.txt"));
    EXPECT_TRUE(FileExists("loose/dir/G.TXT"));
    EXPECT_TRUE(FileExists("only.txt"));
    EXPECT_FALSE(FileExists("loose/dir")); // a folder is not a file
    EXPECT_FALSE(FileExists(""));
    EXPECT_TRUE(DirectoryExists("arc/dir"));
    EXPECT_TRUE(DirectoryExists("LOOSE/dir"));
    EXPECT_FALSE(DirectoryExists("nowhere"));
    // The answer carries the root that matched, ready to open. A path found nowhere comes back as
    // it was given.
    EXPECT_EQ(ResolveExistingPath("only.txt"), "reg/only.txt");
    EXPECT_EQ(ResolveExistingPath("missing.txt"), "missing.txt");

    // Both separators appear in one path, and each makes a level: Save, {12}, deep and er.
    EXPECT_TRUE(CreateDirectoryPath("Save\\{12}\\deep/er"));
    EXPECT_TRUE(std::filesystem::is_directory(folder_.path() / "Save/{12}/deep/er"));
    SetSearchRoot(0, "___St/");
    std::filesystem::create_directories(folder_.path() / "___St");
    EXPECT_TRUE(CreateDirectoryPathUnderRoot("made"));
    EXPECT_TRUE(std::filesystem::is_directory(folder_.path() / "___St/made"));
}

TEST(FilePathHelpersTest, NormalizeAndSplit)
{
    // In "./a/../b/" the "." goes, ".." takes "a" away again and the trailing separator is
    // dropped, leaving "b". Empty parts are kept, so "a//b" and "/a" do not change.
    const std::pair<const char*, const char*> normalize[] = {
        {"./a/../b/", "b"}, {"../x", "x"}, {"a\\.\\b", "a/b"}, {"a//b", "a//b"}, {"/a", "/a"}, {"a/b/..", "a"},
    };
    for (const auto& [in, out] : normalize) {
        std::string result = "unchanged";
        NormalizePath(result, in);
        EXPECT_EQ(result, out) << in;
    }
    std::string untouched = "keep";
    NormalizePath(untouched, nullptr);
    EXPECT_EQ(untouched, "keep");

    // Only what follows the last dot of the file name is replaced, so ".old" stays. In
    // "dir.x/name" the dot belongs to the folder, and the new extension is simply appended.
    std::string path = "C:\\dir.x/name.old.ext";
    ReplaceExtension(path, ".png");
    EXPECT_EQ(path, "C:\\dir.x/name.old.png");
    std::string noExt = "dir.x/name";
    ReplaceExtension2(noExt, ".dds");
    EXPECT_EQ(noExt, "dir.x/name.dds");
    std::string out;
    GetFileNameAndExt(out, "a\\b/c.txt");
    EXPECT_EQ(out, "c.txt");
    GetDriveAndDir(out, "C:a\\b/c.txt");
    EXPECT_EQ(out, "C:a\\b/");
    char buffer[] = "a\\b\\c";
    // Only the first 3 characters are converted, so the backslash at index 3 remains. The count
    // passed in is returned.
    EXPECT_EQ(BackslashToSlash(buffer, 3), 3);
    EXPECT_STREQ(buffer, "a/b\\c");
    EXPECT_EQ(BackslashToSlash(buffer, 0), 0);
}

// The hook is a plain function pointer and cannot capture anything, so the messages are collected
// in a global.
std::vector<std::string> g_reports;
void RecordReport(const char* message) { g_reports.emplace_back(message); }

TEST_F(DxFileTest, FileErrorsReachTheHookByKindAndFlag)
{
    struct Case {
        uint32_t flags;
        int kind;
        bool reported;
    };
    // Kind and bit are crossed for the first two: kind 1 needs bit 0 and kind 0 needs bit 1. Kind
    // 2 is reported with bit 2, the value 4.
    const Case cases[] = {{0, 1, false}, {1, 1, true}, {2, 1, false}, {2, 0, true}, {1, 0, false}, {4, 2, true}};
    FileErrorHook = RecordReport;
    for (const Case& c : cases) {
        g_reports.clear();
        FileErrorFlags = c.flags;
        ReportFileError(c.kind, "x/y");
        EXPECT_EQ(g_reports.size(), c.reported ? 1u : 0u) << c.flags << " " << c.kind;
    }
    g_reports.clear();
    FileErrorFlags = 3;
    CDxFile file;
    EXPECT_FALSE(file.OpenRead("nope.txt"));
    EXPECT_FALSE(FileExists("nope2.txt"));
    // With both bits on, each failed call leaves one message, and the kind tells a failed open
    // from a failed existence test.
    EXPECT_EQ(g_reports, (std::vector<std::string>{"file open error.  -> nope.txt", "file not found.  -> nope2.txt"}));
}

TEST(StopwatchTest, PauseHoldsAndStepsAdvanceByATenth)
{
    CStopwatch watch;
    EXPECT_EQ(watch.Control(2), 0.0f);
    // Two readings during a pause must be exactly equal. Each step then adds 0.1 s, and after
    // resuming the time goes on from the stepped value, so later readings can only be the same or
    // larger, within float rounding.
    const float held = watch.Control(5);
    EXPECT_EQ(watch.Control(5), held);
    watch.Control(3);
    watch.Control(3);
    EXPECT_NEAR(watch.Control(5), held + 0.2f, 1e-4);
    watch.Control(1);
    EXPECT_GE(watch.Control(5), held + 0.2f - 1e-4f);
    EXPECT_EQ(watch.Control(9), -1.0f);
}

TEST_F(DxFileTest, MemoryFilesReadLikeDiskFiles)
{
    const char data[] = "memory!";
    CDxFile file;
    ASSERT_TRUE(file.OpenMemory(data, 7));
    // The size of 7 leaves out the literal's NUL, so 4 bytes remain after position 3. The zeroed
    // array supplies the end of the string.
    file.Seek(3, FILE_BEGIN);
    char out[8] = {};
    EXPECT_TRUE(file.Read(out, sizeof out, 0));
    EXPECT_STREQ(out, "ory!");
}

} // namespace
