/*
 * Round-trip tests: archives are written to a temporary folder and read back through the file
 * layer. The first registers a single index by hand and also inspects its raw bytes, while the
 * second builds the sample data and mounts it as a whole.
 */
#include "tools/archivewriter.h"

#include <gtest/gtest.h>

#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/sampledata.h"

namespace {

TEST(ArchiveWriterTest, WrittenArchivesReadBackThroughTheFileLayer)
{
    TempDataFolder folder;
    CArchiveWriter writer;
    writer.AddText("./System/a.csv", "alpha");
    writer.AddText("top.txt", "top");
    writer.AddText("System\\Sub/b.bin", "beta");
    writer.AddText("System/c.csv", "gamma"); // joins the folder listed first
    ASSERT_TRUE(writer.Write(folder.path().string(), "Index", "Data.dat"));
    const std::string image = folder.Read("d/Index");
    ASSERT_TRUE(RegisterArchiveIndex(std::vector<uint8_t>(image.begin(), image.end())));
    // The spellings differ in case and separator from those added, so the lookup has to treat them
    // as the same paths.
    const std::pair<const char*, const char*> files[] = {
        {"system/A.csv", "alpha"}, {"TOP.TXT", "top"}, {"System/Sub/b.bin", "beta"}, {"System/c.csv", "gamma"},
    };
    for (const auto& [path, text] : files) {
        auto whole = ReadWholeFile(path);
        ASSERT_TRUE(whole.has_value()) << path;
        EXPECT_EQ(std::string(whole->text()), text) << path;
    }
    // Folder records: "System" (2 files), "" (1), "System\Sub" (1), file records grouped by folder.
    ASSERT_GE(image.size(), 64u + 3 * 128 + 4 * 80);
    // The folder count is little-endian, so its low byte comes first.
    EXPECT_EQ(image[0], 3);
    // The path follows three 4-byte words in the folder record. Comparing the terminating zero too
    // tells "System" from "System\Sub"; the explicit length keeps that zero in the expected
    // string.
    EXPECT_EQ(image.substr(64 + 12, 7), std::string("System\0", 7));
    // The first word of the first folder record is its file count.
    EXPECT_EQ(image[64], 2);
}

TEST(SampleDataTest, TheSampleFolderMountsAndHoldsItsFolders)
{
    TempDataFolder folder;
    CSampleDataBuilder data(folder.path().string());
    AddCoreSampleData(data);
    data.AddArchivedText(3, "Battle/x.txt", "archived");
    data.AddLooseText("System/loose.txt", "loose");
    std::string problem;
    ASSERT_TRUE(data.Finish(&problem)) << problem;
    ASSERT_TRUE(MountDataArchives(&problem)) << problem;
    EXPECT_EQ(GetArchiveIndexCount(), kArchiveIndexFileCount);
    EXPECT_EQ(std::string(ReadWholeFile("battle/X.TXT")->text()), "archived");
    EXPECT_EQ(std::string(ReadWholeFile("system/loose.txt")->text()), "loose");
    EXPECT_TRUE(DirectoryExists("Save"));
    EXPECT_TRUE(DirectoryExists("winsave"));
}

} // namespace
