/*
 * Runs the command list loader on real script files in a temporary directory, using a Squirrel
 * machine of its own for each test. The fixture makes that directory current and empties the
 * shared list, tests write scripts with Write and load them, and Listed turns the result into one
 * comparable value. Merging, bad input and the packing of a triple into a number are covered.
 */
#include "code/btlfunc/training/trainingcmdlist.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "code/squirrelfunc/sqslotread.h"
#include "code/squirrelfunc/sqsquirrel.h"

namespace fs = std::filesystem;

namespace {

class TrainingCommandFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's name is part of the directory name, so tests of one run do not share files.
        dir_ = fs::temp_directory_path() / ("zv_tcmd_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        home_ = fs::current_path();
        fs::current_path(dir_);  // the file layer opens paths relative to the game folder
        GetTrainingCommandList() = {};
    }
    void TearDown() override
    {
        // The directory has to be left before it is removed, since Windows refuses to delete a
        // process's current directory.
        fs::current_path(home_);
        fs::remove_all(dir_);
    }

    // The temporary stream closes at the end of its statement, so the file is complete before it
    // is loaded. The relative path returned is also the name the script is looked up by later.
    std::string Write(const char* name, const std::string& text)
    {
        std::ofstream(dir_ / name) << text;
        return std::string("./") + name;
    }
    // Pairing each text with its packed value lets one comparison check order, names and triples
    // together.
    static std::vector<std::pair<std::string, int32_t>> Listed()
    {
        std::vector<std::pair<std::string, int32_t>> out;
        for (const TrainingCommandEntry& e : GetTrainingCommandList().entries) out.emplace_back(e.text, e.Value());
        return out;
    }

    CSquirrel vm_{1024};
    fs::path dir_, home_;
};

} // namespace

TEST_F(TrainingCommandFiles, CharacterFileRenamesDeletesAndAppends)
{
    // A and A2 differ only in their flags. B leaves out stick and flags, so it packs with stick -1
    // as 500000.
    const std::string common = Write("common.txt", R"(
Training_cmdList <- { list = [
  { cmdnum = 3, text = "A", stick = 6, flags = 0 },
  { cmdnum = 3, text = "A2", stick = 6, flags = 2 },
  { cmdnum = 5, text = "B" },
  "not a table",
  { cmdnum = 0, text = "Zero" },
  { cmdnum = 7, text = "Gone", stick = 2 }
] }
)");
    const std::string chara = Write("chara.txt", R"(
Training_cmdList <- { list = [
  { cmdnum = 3, text = "Renamed", stick = 6, flags = 0 },
  { cmdnum = 7, text = "del", stick = 2 },
  { cmdnum = 9, text = "del" },
  { cmdnum = 8, text = "New", stick = -1, flags = 1 }
] }
)");
    // Loading a single file does not clear the list, so the second call works on the first one's
    // entries. Renamed packs as 3 x 100000 + 7 x 1000 = 307000, and New as 800000 + 0 + 1 =
    // 800001.
    EXPECT_EQ(LoadTrainingCommandFile(&vm_, common.c_str()), 1);
    EXPECT_EQ(LoadTrainingCommandFile(&vm_, chara.c_str()), 1);
    // The renamed entry keeps its place; the two flag variants stay distinct; "del" without a match
    // adds nothing; a non-table element is skipped; missing slots take their defaults.
    EXPECT_EQ(Listed(), (std::vector<std::pair<std::string, int32_t>>{
                            {"Renamed", 307000}, {"A2", 307002}, {"B", 500000}, {"Zero", 0}, {"New", 800001}}));
    // An assertion and not an expectation, because the next line dereferences the result.
    ASSERT_NE(FindTrainingCommand(3, 6, 2), nullptr);
    EXPECT_EQ(FindTrainingCommand(3, 6, 2)->text, "A2");
    EXPECT_EQ(FindTrainingCommand(7, 2, 0), nullptr);
    ASSERT_NE(FindTrainingCommandByText("New"), nullptr);
    EXPECT_EQ(FindTrainingCommandByText("New")->command, 8);
    // The root slot and the scripts are gone again.
    EXPECT_TRUE(Sqrat::RootTable(vm_.GetVM()).GetSlot("Training_cmdList").IsNull());
    EXPECT_EQ(vm_.FindScript(common.c_str()), -1);
    EXPECT_EQ(vm_.FindScript(chara.c_str()), -1);
}

TEST_F(TrainingCommandFiles, MissingAndBrokenFilesAddNothing)
{
    EXPECT_EQ(LoadTrainingCommandFile(&vm_, "./none.txt"), 0);
    EXPECT_EQ(LoadTrainingCommandFile(nullptr, "x"), 0);
    const std::string broken = Write("broken.txt", "Training_cmdList <- { list = [ { cmdnum = 1, ");
    // The result tells only that the file was read: a script cut off in the middle still gives 1.
    EXPECT_EQ(LoadTrainingCommandFile(&vm_, broken.c_str()), 1);
    const std::string notArray = Write("flat.txt", "Training_cmdList <- { list = 5 }");
    EXPECT_EQ(LoadTrainingCommandFile(&vm_, notArray.c_str()), 1);
    // The broken script and the list that is a number both add no entry, and the root slot is
    // cleared after either.
    EXPECT_TRUE(GetTrainingCommandList().entries.empty());
    EXPECT_TRUE(Sqrat::RootTable(vm_.GetVM()).GetSlot("Training_cmdList").IsNull());
}

TEST(TrainingCommandValue, DecodesBackIntoItsTriple)
{
    const TrainingCommandEntry e{3, "x", 6, 2};
    EXPECT_EQ(e.Value(), 307002);
    const TrainingCommandTriple t = DecodeTrainingCommandValue(307002);
    EXPECT_EQ(t.command, 3);
    EXPECT_EQ(t.stick, 6);
    EXPECT_EQ(t.flags, 2);
    // Stick -1 is packed as 0, giving 500000, and the decoder's subtraction brings back -1.
    EXPECT_EQ(DecodeTrainingCommandValue(TrainingCommandEntry{5, "", -1, 0}.Value()).stick, -1);
}
