/*
 * Checks the HUD's sample animation files by parsing them back and looking patterns and parts up
 * by name. The first test reads the combo file straight from the bytes HudComboPatFile returns.
 * The other two let AddHudSampleData fill a builder, write the files into a temporary folder with
 * Finish, and read them from disk. The tests share no state, and the two that write use different
 * folders, so neither reads the other's output.
 */
#include "tools/sample_hud.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "librariesandsdks/dxtools/formats/panifile.h"
#include "tools/sampledata.h"

namespace {

TEST(HudSampleData, TheComboFileHoldsThePatternsTheDisplayLooksUp)
{
    const auto d = ParsePaniFile(HudComboPatFile(), false);
    ASSERT_NE(d, nullptr);
    // Gives the position of the first pattern with this name, or -1 when there is none. Empty
    // slots are skipped but still counted, since the digit blocks below depend on positions in the
    // whole list.
    const auto index = [&](const std::string& name) {
        for (size_t i = 0; i < d->patterns.size(); ++i) {
            // The cast keeps this return the same type as the -1 below, which a lambda with a
            // deduced return type needs.
            if (d->patterns[i] && d->patterns[i]->name == name) return int32_t(i);
        }
        return -1;
    };
    for (const char* name : {"combo_0_10", "combo_r9_10", "combo_hit_10", "combo_rhit_10", "damage_damage01",
                             "invalid_damage_01", "basicDM001", "KXTSBonus001", "hit_blood000", "hit_blood_r005",
                             "chr_032", "chr_065", "chr_126"}) {
        EXPECT_GE(index(name), 0) << name;
    }
    // Each digit block: digit d at base + 6d, "-" at base + 60, "+" at base + 66.
    for (const std::string prefix : {"wh_dm", "bl_dm", "rd_dm", "damage_", "invalid_"}) {
        const int32_t base = index(prefix + "0_10");
        // Stops here when the block is missing; otherwise the sums below would start from -1.
        ASSERT_GE(base, 0) << prefix;
        // Nine digits of six patterns each lie before the 9: 9 x 6 = 54. The signs follow as slots
        // ten and eleven, at 60 and 66.
        EXPECT_EQ(index(prefix + "9_10"), base + 54) << prefix;
        EXPECT_EQ(index(prefix + "-_10"), base + 60) << prefix;
        EXPECT_EQ(index(prefix + "+_10"), base + 66) << prefix;
    }
}

}  // namespace

namespace {

// A part addresses its page in 256ths of the page's width and height: every part of the HUD's
// animation files lies inside its page, and its drawn size is the picture's size in pixels.
TEST(HudSampleData, EveryPartAddressesItsPageInTwoHundredFiftySixths)
{
    const std::string folder = ::testing::TempDir() + "hud_parts";
    CSampleDataBuilder data(folder);
    AddHudSampleData(data);
    std::string problem;
    // The files are read back only after Finish has reported success.
    ASSERT_TRUE(data.Finish(&problem)) << problem;
    for (const char* path : {"grpdat/System/sys_combo00.pat", "grpdat/Cockpit/gauge_ef00.pat", "grpdat/Cockpit/gauge_ef01.pat"}) {
        std::ifstream in(folder + "/" + path, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being read as a function
        // declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto d = ParsePaniFile(bytes, false);
        ASSERT_NE(d, nullptr) << path;
        int checked = 0;
        for (const auto& part : d->parts) {
            if (!part) continue;
            ++checked;
            // The far edge may touch 256: a part at u 192 with width 64 passes, one at 193 with
            // the same width does not.
            EXPECT_TRUE(part->u >= 0 && part->v >= 0 && part->u + part->width <= 256 && part->v + part->height <= 256)
                << path << " " << part->name << " at " << part->u << "," << part->v;
            EXPECT_GT(part->sizeX, 0) << path << " " << part->name;
        }
        // Without this count a file holding no parts would pass, as the loop would have nothing to
        // check.
        EXPECT_GT(checked, 0) << path;
    }
    // The damage digits draw the glyph of their digit: the part of "damage_7_10" is the text glyph
    // of '7'.
    const auto combo = ParsePaniFile(HudComboPatFile(), false);
    ASSERT_NE(combo, nullptr);
    // Follows a pattern's first placement to its part. The result is null when the name is missing
    // or that placement is empty, and the part belongs to combo, so it must not outlive it.
    const auto partOf = [&](const std::string& name) -> const CPaniPart* {
        for (const auto& p : combo->patterns)
            if (p && p->name == name && p->placements[0]) return combo->GetPart(p->placements[0]->partId);
        return nullptr;
    };
    // Two failed lookups would both give null and compare equal below, so one is ruled out first.
    ASSERT_NE(partOf("damage_7_10"), nullptr);
    // 55 is the character code of '7'. Comparing pointers asks for the very same part, not just
    // one that looks alike.
    EXPECT_EQ(partOf("damage_7_10"), partOf("chr_055"));
}

// The names the cockpit's and the round-state gauge's animations are built from.
TEST(HudSampleData, TheEffectFilesHoldTheFramesTheAnimationsAreBuiltFrom)
{
    const std::string folder = ::testing::TempDir() + "hud_sample";
    CSampleDataBuilder data(folder);
    AddHudSampleData(data);
    std::string problem;
    ASSERT_TRUE(data.Finish(&problem)) << problem;
    // Collects the pattern names of one written file. A file that does not parse gives an empty
    // set, so each expected frame is then reported by name.
    const auto names = [&](const std::string& path) {
        std::ifstream in(folder + "/" + path, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::set<std::string> found;
        if (const auto d = ParsePaniFile(bytes, false)) {
            for (const auto& p : d->patterns) {
                if (p) found.insert(p->name);
            }
        }
        return found;
    };
    const std::set<std::string> cockpit = names("grpdat/Cockpit/gauge_ef01.pat");
    for (const char* frame : {"win_n000", "win_c007", "mantle_off_1p000", "mantle_off_2p007_g", "zdo_off_1p003_g",
                              "spx_2pmax_007"}) {
        EXPECT_TRUE(cockpit.count(frame)) << frame;
    }
    const std::set<std::string> judge = names("grpdat/Cockpit/gauge_ef00.pat");
    for (const char* frame : {"kxt_1pwin000", "kxt_2pwin008", "kxt_draw005", "rhombic_2p004", "break_a000", "break_b003",
                              "empsn_1p004"}) {
        EXPECT_TRUE(judge.count(frame)) << frame;
    }
    for (const char* sheet : {"gauge_00.tga", "gauge_02.tga", "gauge_03.tga", "chara/gauge_chr000.tga"}) {
        EXPECT_TRUE(std::ifstream(folder + "/grpdat/Cockpit/" + sheet).good()) << sheet;
    }
}

}  // namespace
