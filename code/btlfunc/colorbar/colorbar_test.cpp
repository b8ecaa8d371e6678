/*
 * Runs colour bar scripts from memory and checks what lands in the records, then checks how the
 * store hands out and refuses slots. The script test needs no files, and the store test uses a
 * local store, so the game-wide one is not touched.
 */
#include "code/btlfunc/colorbar/colorbar.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ColourBar, ScriptFixtures)
{
    std::string script = "Color <- [\n"
                         " { name = \"Crimson\", rgb = [[300, 16, 32, 99], [1, 2, 3]] },\n"
                         " { name = \"" + std::string(32, 'n') + "\", rgb = [[9]] },\n"
                         " 5,\n"
                         " { rgb = [[1,1,1],[2,2,2],[3,3,3],[4,4,4]] },\n";
    // Elements 4 to 49 bring the array to 50, three more than a slot holds, so "c46" is the last
    // name kept.
    for (int i = 4; i < 50; ++i) script += " { name = \"c" + std::to_string(i) + "\" },\n";
    script += "];\n";
    CColourBarStore::Slot slot;
    ASSERT_TRUE(ReadColourBarScript(script, slot));
    const COLOUR_BAR_RECORD& first = slot[0];
    EXPECT_EQ(first.valid, 1);
    EXPECT_STREQ(first.name, "Crimson");
    EXPECT_EQ(first.colours[0], (std::array<uint8_t, 4>{44, 16, 32, 255})) << "low byte; a fourth value is not read";
    EXPECT_EQ(first.colours[1], (std::array<uint8_t, 4>{1, 2, 3, 255}));
    EXPECT_EQ(first.colours[2], (std::array<uint8_t, 4>{0, 0, 0, 255})) << "a colour not given is black";
    EXPECT_STREQ(slot[1].name, "") << "a name of 32 characters stays empty";
    EXPECT_EQ(slot[1].colours[0], (std::array<uint8_t, 4>{9, 0, 0, 255}));
    EXPECT_EQ(slot[2].valid, 0) << "an element that is not a table";
    EXPECT_EQ(slot[2].colours[0], (std::array<uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ(slot[3].colours[2], (std::array<uint8_t, 4>{3, 3, 3, 255})) << "only three colours";
    EXPECT_STREQ(slot[46].name, "c46");
    EXPECT_EQ(slot.size(), 47u);

    // The slot still holds the first script's colours here, so valid at 0 shows that it was
    // cleared before the script was loaded.
    EXPECT_FALSE(ReadColourBarScript("Color <- [ {", slot));
    EXPECT_EQ(slot[0].valid, 0) << "a script that does not run leaves the slot cleared";
}

TEST(ColourBar, SlotsAndRefusals)
{
    CColourBarStore store;
    EXPECT_EQ(store.LoadColourBar(100), 0);
    EXPECT_EQ(store.LoadColourBar(-1), 0);
    EXPECT_EQ(store.ReloadColourBar(3), 0) << "no slot yet";
    EXPECT_EQ(store.LoadColourBar(3), 1) << "a missing file still takes a slot";
    EXPECT_EQ(store.LoadColourBar(3), 1);
    EXPECT_EQ(store.count, 1) << "a character keeps its slot";
    ASSERT_NE(store.GetColourBarSlot(3), nullptr);
    EXPECT_EQ((*store.GetColourBarSlot(3))[0].valid, 0);
    EXPECT_EQ(store.GetColourBarSlot(4), nullptr);
    // These 41 characters and character 3 fill all 42 slots.
    for (int c = 10; c < 51; ++c) EXPECT_EQ(store.LoadColourBar(c), 1) << c;
    EXPECT_EQ(store.count, 42);
    EXPECT_EQ(store.LoadColourBar(60), 0) << "42 slots used";
    EXPECT_EQ(store.ReloadColourBar(3), 0) << "the full store refuses reloads too";
    // Character 3 loses its slot because Reset drops the whole index.
    store.Reset();
    EXPECT_EQ(store.GetColourBarSlot(3), nullptr);
}

}  // namespace
