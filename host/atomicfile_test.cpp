/*
 * Checks the host's save-file calls against real files in a scratch data folder. The fixture
 * points the data folder at a fresh temporary directory for each test and puts the earlier setting
 * back afterwards. Tests plant files through std::filesystem and streams, call the host functions
 * with game paths, then read the disk directly, so a result is not judged by the return value
 * alone.
 */
#include "host/atomicfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "host/file.h"

namespace fs = std::filesystem;

namespace {

// Read and Put take names relative to root_ and bypass the host code, while the calls under test
// resolve the same names through the data folder set in SetUp.
class AtomicFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A random suffix keeps runs at the same time from sharing a folder.
        root_ = fs::temp_directory_path() / ("zv-atomic-" + std::to_string(std::random_device{}()));
        fs::create_directories(root_ / "save");
        // The old folder has to be read before SetDataFolder overwrites it, or TearDown would have
        // nothing to restore.
        previous_ = GetDataFolder();
        host::SetDataFolder(root_.string());
    }
    void TearDown() override
    {
        host::SetDataFolder(previous_);
        fs::remove_all(root_);
    }
    static std::string GetDataFolder() { return host::GetDataFolder(); }
    std::string Read(const std::string& name) const
    {
        std::ifstream in(root_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void Put(const std::string& name, const std::string& text) const
    {
        std::ofstream(root_ / name, std::ios::binary) << text;
    }
    // The span only views the text. A temporary made from a literal lives until the end of the
    // full expression, which covers the call it is passed to.
    static std::span<const uint8_t> Bytes(const std::string& text)
    {
        return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
    }

    fs::path root_;
    std::string previous_;
};

}  // namespace

TEST_F(AtomicFile, ReplacesTheFileWhole)
{
    Put("save/a.dat", "old contents");
    EXPECT_TRUE(host::ReplaceFileAtomically("./save/a.dat", Bytes("new")));
    EXPECT_EQ(Read("save/a.dat"), "new");
    EXPECT_FALSE(fs::exists(root_ / "save/a.dat.tmp"));
    EXPECT_TRUE(host::ReplaceFileAtomically("SAVE\\b.dat", Bytes("made")));  // case-insensitive folder
    EXPECT_EQ(Read("save/b.dat"), "made");
}

// A file that already holds the bytes is not written again (the same file stays, with no new file
// beside it); one byte of difference, or a file of another length, replaces it.
TEST_F(AtomicFile, AFileHoldingTheBytesIsLeftAsItIs)
{
    // Yields 0 when the file cannot be examined, so a missing file shows up as a change of inode.
    const auto inode = [&](const char* name) {
        struct stat st {};
        return stat((root_ / name).c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    Put("save/a.dat", "same bytes");
    const ino_t before = inode("save/a.dat");
    EXPECT_TRUE(host::ReplaceFileAtomically("save/a.dat", Bytes("same bytes")));
    EXPECT_EQ(inode("save/a.dat"), before);
    EXPECT_FALSE(fs::exists(root_ / "save/a.dat.tmp"));
    // Each replacement is a new file: its inode differs from the one it replaced (a freed inode's
    // number may come back later, so each is compared with the file just before it).
    ino_t last = before;
    // The three cases are a changed last byte at equal length, one byte fewer, and one byte more.
    for (const char* other : {"same bytez", "same byte", "same bytes!"}) {
        EXPECT_TRUE(host::ReplaceFileAtomically("save/a.dat", Bytes(other)));
        EXPECT_EQ(Read("save/a.dat"), other);
        const ino_t now = inode("save/a.dat");
        EXPECT_NE(now, last) << "\"" << other << "\" replaces the file";
        last = now;
    }
}

TEST_F(AtomicFile, AFailureBeforeTheRenameKeepsTheOldFile)
{
    Put("save/a.dat", "old contents");
    // A directory occupying the temporary file's name makes the replacement fail while the target
    // is still untouched.
    fs::create_directory(root_ / "save/a.dat.tmp");
    std::string error;
    EXPECT_FALSE(host::ReplaceFileAtomically("save/a.dat", Bytes("new"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Read("save/a.dat"), "old contents");
    EXPECT_FALSE(host::ReplaceFileAtomically("missing/a.dat", Bytes("new")));
    // A path that climbs out of the data folder must fail too, and the next check looks in the
    // parent folder to see that nothing landed there.
    EXPECT_FALSE(host::ReplaceFileAtomically("../outside.dat", Bytes("new")));
    EXPECT_FALSE(fs::exists(root_.parent_path() / "outside.dat"));
}

TEST_F(AtomicFile, NeverWritesThroughALinkedFolder)
{
    // The link's destination sits under root_ so that TearDown removes it as well.
    const fs::path outside = root_ / "outside";
    fs::create_directories(outside);
    fs::create_directory_symlink(outside, root_ / "linked");
    EXPECT_FALSE(host::ReplaceFileAtomically("linked/a.dat", Bytes("new")));
    EXPECT_TRUE(fs::is_empty(outside));
}

TEST_F(AtomicFile, ALinkAtTheTargetIsReplacedAndItsTargetKept)
{
    Put("elsewhere.dat", "keep me");
    fs::create_symlink(root_ / "elsewhere.dat", root_ / "save/a.dat");
    EXPECT_TRUE(host::ReplaceFileAtomically("save/a.dat", Bytes("new")));
    // is_symlink examines the entry itself and does not follow it, so this proves that the link
    // was replaced, not written through.
    EXPECT_FALSE(fs::is_symlink(root_ / "save/a.dat"));
    EXPECT_EQ(Read("elsewhere.dat"), "keep me");
}

TEST_F(AtomicFile, DamagedFilesTakeTheFirstFreeName)
{
    Put("save/a.dat", "first");
    EXPECT_EQ(host::KeepDamagedFile("save/a.dat"), std::optional<std::string>("save/a.dat.damaged"));
    Put("save/a.dat", "second");
    EXPECT_EQ(host::KeepDamagedFile("save/a.dat"), std::optional<std::string>("save/a.dat.damaged.1"));
    EXPECT_EQ(Read("save/a.dat.damaged"), "first");
    EXPECT_EQ(Read("save/a.dat.damaged.1"), "second");
    EXPECT_FALSE(fs::exists(root_ / "save/a.dat"));
    // The second call moved the file away, so there is nothing left to rename.
    EXPECT_EQ(host::KeepDamagedFile("save/a.dat"), std::nullopt);
}

TEST_F(AtomicFile, ADamagedCopyIsWrittenOncePerDamagedFile)
{
    Put("save/a.dat", "bad");
    EXPECT_EQ(host::KeepDamagedCopy("save/a.dat", Bytes("bad")), std::optional<std::string>("save/a.dat.damaged"));
    EXPECT_EQ(host::KeepDamagedCopy("save/a.dat", Bytes("bad")), std::optional<std::string>("save/a.dat.damaged"))
        << "the same damaged file again keeps its one copy";
    EXPECT_FALSE(fs::exists(root_ / "save/a.dat.damaged.1"));
    EXPECT_EQ(host::KeepDamagedCopy("save/a.dat", Bytes("worse")), std::optional<std::string>("save/a.dat.damaged.1"))
        << "another damaged file gets its own";
    EXPECT_EQ(Read("save/a.dat.damaged"), "bad");
    // Unlike KeepDamagedFile, the copy leaves the original in place.
    EXPECT_EQ(Read("save/a.dat"), "bad");
}

TEST_F(AtomicFile, LeftoverTemporaryFilesAreRemoved)
{
    // The call takes the target's path, not the temporary file's, and reports false once nothing
    // is left to remove.
    Put("save/a.dat.tmp", "half");
    EXPECT_TRUE(host::RemoveLeftoverTemporaryFile("save/a.dat"));
    EXPECT_FALSE(fs::exists(root_ / "save/a.dat.tmp"));
    EXPECT_FALSE(host::RemoveLeftoverTemporaryFile("save/a.dat"));
}
