#include "host/fileprofile.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace {

class ProfileFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = std::filesystem::temp_directory_path() / ("zv_profile_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(root_ / "Save");
        host::SetDataFolder(root_.string());
    }
    void TearDown() override
    {
        host::SetDataFolder(".");
        std::filesystem::permissions(root_ / "Save", std::filesystem::perms::all, std::filesystem::perm_options::add);
        std::filesystem::remove_all(root_);
    }
    void Put(const std::string& name, const std::string& text) const
    {
        std::ofstream(root_ / name, std::ios::binary) << text;
    }
    std::string Get(const std::string& name) const
    {
        std::ifstream in(root_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Nothing but the file itself is left in its folder (no new file beside it).
    void ExpectNoLeftovers() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(root_ / "Save"))
            EXPECT_EQ(entry.path().filename().string().rfind("a.ini", 0), 0u) << entry.path();
        size_t count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(root_ / "Save")) ++count;
        EXPECT_LE(count, 1u);
    }
    std::filesystem::path root_;
};

TEST_F(ProfileFile, SeveralValuesInOneReplacementKeepingTheOtherLines)
{
    Put("Save/a.ini", "; note\r\n[One]\r\nx=1\r\nkeep=yes\r\n\r\n[Two]\r\ny=2\r\n");
    const host::ProfileValue values[] = {
        {"one", "X", "10"},      // sections and keys in any letter case
        {"Two", "z", "3"},       // added after the section's last line
        {"Three", "w", "4"},     // a new section at the end
        {"Two", "y", nullptr},   // deleted
        {"Four", "q", nullptr},  // deleting what is not there changes nothing
    };
    EXPECT_EQ(host::WriteProfileStrings("Save/a.ini", values), host::ReplaceResult::Replaced);
    EXPECT_EQ(Get("Save/a.ini"), "; note\r\n[One]\r\nX=10\r\nkeep=yes\r\n\r\n[Two]\r\nz=3\r\n\r\n[Three]\r\nw=4\r\n");
    ExpectNoLeftovers();
    // A missing file is made; a deletion alone on a missing file makes none.
    EXPECT_TRUE(host::WriteProfileString("S", "k", nullptr, "Save/new.ini"));
    EXPECT_FALSE(std::filesystem::exists(root_ / "Save" / "new.ini"));
    EXPECT_TRUE(host::WriteProfileString("S", "k", "v", "Save/new.ini"));
    EXPECT_EQ(Get("Save/new.ini"), "[S]\r\nk=v\r\n");
}

TEST_F(ProfileFile, LinksFoldersAndReadOnlyFiles)
{
    const host::ProfileValue value[] = {{"S", "k", "v"}};
    // A link: replaced by a regular file holding only the values; its target untouched.
    Put("target.ini", "[S]\r\nother=1\r\n");
    std::filesystem::create_symlink(root_ / "target.ini", root_ / "Save" / "a.ini");
    EXPECT_EQ(host::WriteProfileStrings("Save/a.ini", value), host::ReplaceResult::ReplacedLink);
    EXPECT_FALSE(std::filesystem::is_symlink(root_ / "Save" / "a.ini"));
    EXPECT_EQ(Get("Save/a.ini"), "[S]\r\nk=v\r\n");
    EXPECT_EQ(Get("target.ini"), "[S]\r\nother=1\r\n");
    // A dangling link is replaced the same way.
    std::filesystem::remove(root_ / "Save" / "a.ini");
    std::filesystem::create_symlink(root_ / "nowhere.ini", root_ / "Save" / "a.ini");
    EXPECT_EQ(host::WriteProfileStrings("Save/a.ini", value), host::ReplaceResult::ReplacedLink);
    EXPECT_FALSE(std::filesystem::exists(root_ / "nowhere.ini"));
    // A folder: nothing changes.
    std::filesystem::remove(root_ / "Save" / "a.ini");
    std::filesystem::create_directories(root_ / "Save" / "a.ini" / "inner");
    EXPECT_EQ(host::WriteProfileStrings("Save/a.ini", value), host::ReplaceResult::NotAFile);
    EXPECT_TRUE(std::filesystem::is_directory(root_ / "Save" / "a.ini" / "inner"));
    // A read-only file: nothing changes.
    std::filesystem::remove_all(root_ / "Save" / "a.ini");
    Put("Save/a.ini", "[S]\r\nk=old\r\n");
    std::filesystem::permissions(root_ / "Save" / "a.ini", std::filesystem::perms::owner_read);
    EXPECT_EQ(host::WriteProfileStrings("Save/a.ini", value), host::ReplaceResult::ReadOnly);
    EXPECT_EQ(Get("Save/a.ini"), "[S]\r\nk=old\r\n");
    ExpectNoLeftovers();
}

// A write that fails before the rename (here: the file-size limit stops the new file) leaves the
// old file byte for byte, and no new file beside it.
TEST_F(ProfileFile, AFailedWriteLeavesTheOldFile)
{
    const std::string old = "[S]\r\nk=old value\r\n";
    Put("Save/a.ini", old);
    const std::string big(4096, 'x');
    const host::ProfileValue value[] = {{"S", "k", big.c_str()}};
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const host::ReplaceResult result = host::WriteProfileStrings("Save/a.ini", value);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(result, host::ReplaceResult::Failed);
    EXPECT_EQ(Get("Save/a.ini"), old);
    ExpectNoLeftovers();
}

}  // namespace
