/*
 * Template expansion, the choice of template and name cleaning are checked with a fixed clock and
 * three distinct names, so that every expected text is constant and a swapped side shows.
 */
#include "code/replay/replayname.h"

#include <gtest/gtest.h>

#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

// Serves fields 0 to 5 only, as the field is used directly as an index.
int FixedTime(int field) { return std::array{2031, 2, 3, 14, 5, 9}[size_t(field)]; }

} // namespace

TEST(ReplayName, TemplatesExpandTokenByToken)
{
    const ReplayNameContext context{"Ash", "Bo", "Cy", &FixedTime};
    struct Case {
        const char* templ;
        const char* expected;
    };
    const Case cases[] = {
        {kDefaultReplayNameTemplate, "AshxBo_310203140509.rep"},
        {"<CPUNAME>-<PCNAME>", "Cy-Cy"},
        {"a<NSUNAME>b<NDUNAME>c", "abc"},
        {"x<unknown>y", "xy"},
        {"ab<Y", "ab"},  // an open "<" ends the name
        {"<2PNAME>vs<1PNAME>.rep", "BovsAsh.rep"},
    };
    // In the default template the year 2031 shrinks to 31 and single digits are padded, giving 31
    // 02 03 14 05 09 without gaps.
    for (const Case& c : cases) EXPECT_EQ(ExpandReplayNameTemplate(c.templ, context), c.expected) << c.templ;

    const ReplayNameContext nobody{"", "", "", &FixedTime};
    EXPECT_EQ(ExpandReplayNameTemplate(kDefaultReplayNameTemplate, nobody).substr(0, 2), "x_");
}

TEST(ReplayName, TheOverrideFileNeedsBothKeys)
{
    TempDataFolder folder;
    std::string out;
    EXPECT_EQ(BuildReplayFileName(kReplayNameOverridePath, out, kDefaultReplayNameTemplate), 1);
    EXPECT_EQ(out, kDefaultReplayNameTemplate) << "no file";
    // The override's Name must not be combined with the default's extension: one missing key
    // discards the override as a whole.
    folder.Write("System/HeaderReplayVS.txt", "[Header]\r\nName=<2PNAME>_<1PNAME>\r\n");
    BuildReplayFileName(kReplayNameOverridePath, out, kDefaultReplayNameTemplate);
    EXPECT_EQ(out, kDefaultReplayNameTemplate) << "Name without Ext";
    folder.Write("System/HeaderReplayVS.txt", "[Header]\r\nName=<2PNAME>_<1PNAME>\r\nExt=.rep\r\n");
    BuildReplayFileName(kReplayNameOverridePath, out, kDefaultReplayNameTemplate);
    EXPECT_EQ(out, "<2PNAME>_<1PNAME>.rep");
    EXPECT_EQ(ExpandReplayNameTemplate(out, {"Ash", "Bo", "", &FixedTime}), "Bo_Ash.rep");
}

TEST(ReplayName, NamesThatCouldLeaveTheFolderAreMadeSafe)
{
    // The leading ".." may stay, because without a separator after it, it is just part of a longer
    // name.
    EXPECT_EQ(SanitizeReplayFileName("../a\\b:c\x01.rep"), ".._a_b_c_.rep");
    EXPECT_EQ(SanitizeReplayFileName(".."), "_");
    EXPECT_EQ(SanitizeReplayFileName(""), "_");
}
