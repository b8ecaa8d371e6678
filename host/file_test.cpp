#include "host/file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

namespace {

class LooseFileLookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = std::filesystem::temp_directory_path() / ("zv_lookup_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(root_ / "Data");
        host::SetDataFolder(root_.string());
    }
    void TearDown() override
    {
        host::SetDataFolder(".");
        std::error_code error;
        std::filesystem::remove_all(root_, error);
    }
    std::filesystem::path root_;
};

TEST_F(LooseFileLookup, AFileMadeAfterALookupIsFoundByItsOtherCaseName)
{
    std::ofstream(root_ / "Data" / "First.bin") << "x";
    EXPECT_EQ(host::GetPathKind("data/FIRST.BIN"), host::PathKind::File);  // reads the listing
    EXPECT_EQ(host::GetPathKind("data/SECOND.BIN"), host::PathKind::Missing);

    // Made by the file layer: its folder's listing is dropped.
    host::File file;
    ASSERT_TRUE(file.Create("Data/Second.bin"));
    file.Close();
    EXPECT_EQ(host::ResolveExistingPath("DATA/second.BIN"), (root_ / "Data" / "Second.bin").string());

    // Made behind the file layer's back, within the same time-stamp tick of the folder.
    std::ofstream(root_ / "Data" / "Third.bin") << "x";
    EXPECT_EQ(host::ResolveExistingPath("data/THIRD.bin"), (root_ / "Data" / "Third.bin").string());

    // A renamed file is found under its new name only.
    ASSERT_TRUE(host::RenameToNewPath("Data/Third.bin", "Data/Fourth.bin"));
    EXPECT_EQ(host::GetPathKind("data/third.bin"), host::PathKind::Missing);
    EXPECT_EQ(host::GetPathKind("data/FOURTH.bin"), host::PathKind::File);
}

// Listings are trusted until they miss: a path resolved through a listing that went stale behind
// the file layer's back is resolved again from the folders themselves.
TEST_F(LooseFileLookup, AFolderRenamedOrAFileRemovedBehindTheFileLayerIsSeen)
{
    std::filesystem::create_directories(root_ / "Data" / "Chara");
    std::ofstream(root_ / "Data" / "Chara" / "a.bin") << "x";
    EXPECT_EQ(host::GetPathKind("data/chara/A.BIN"), host::PathKind::File);
    std::filesystem::rename(root_ / "Data" / "Chara", root_ / "Data" / "CHARA");
    EXPECT_EQ(host::ResolveExistingPath("data/chara/A.BIN"), (root_ / "Data" / "CHARA" / "a.bin").string());
    std::filesystem::remove(root_ / "Data" / "CHARA" / "a.bin");
    EXPECT_EQ(host::GetPathKind("Data/CHARA/a.bin"), host::PathKind::Missing);
    EXPECT_EQ(host::GetPathKind("data/chara"), host::PathKind::Directory);
}

// A folder left alone for longer than its time stamps' tick has a settled listing: a miss then
// costs one look at the folder's change time instead of a new listing. A file made, removed or
// renamed behind the file layer's back still changes that time and is seen at once.
TEST_F(LooseFileLookup, ASettledFolderStillShowsFilesMadeOrRemovedBehindTheFileLayer)
{
    std::ofstream(root_ / "Data" / "First.bin") << "x";
    // Only so that the listing is read settled; the outcome is the same either way.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(host::GetPathKind("data/FIRST.BIN"), host::PathKind::File);
    EXPECT_EQ(host::GetPathKind("data/SECOND.BIN"), host::PathKind::Missing);
    EXPECT_EQ(host::GetPathKind("data/SECOND.BIN"), host::PathKind::Missing);

    std::ofstream(root_ / "Data" / "Second.bin") << "x";
    EXPECT_EQ(host::ResolveExistingPath("data/SECOND.BIN"), (root_ / "Data" / "Second.bin").string());
    std::filesystem::rename(root_ / "Data" / "Second.bin", root_ / "Data" / "Third.bin");
    EXPECT_EQ(host::GetPathKind("data/second.bin"), host::PathKind::Missing);
    EXPECT_EQ(host::GetPathKind("data/THIRD.bin"), host::PathKind::File);
}

TEST_F(LooseFileLookup, TheLowestSortingOfSeveralCaseVariantsIsChosen)
{
    for (const char* name : {"b.TXT", "B.txt", "b.txt.tmp"}) std::ofstream(root_ / "Data" / name) << "x";
    EXPECT_EQ(host::ResolveExistingPath("data/b.TxT"), (root_ / "Data" / "B.txt").string());
}

}  // namespace
