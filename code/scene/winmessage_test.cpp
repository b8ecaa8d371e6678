#include "code/scene/winmessage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LineCgTag, FillsTheNamedRecordAndConsumesTheTag)
{
    LineCgRecords records;
    const std::string text = "@LINE_CG@<2,1,10,20,30,40,5,6,7,8>rest";
    const char* cursor = text.c_str();
    EXPECT_EQ(ParseLineCgTag(records, cursor), 1);
    EXPECT_STREQ(cursor, "rest");
    EXPECT_EQ(records[2].line, 1);
    EXPECT_EQ(records[2].x, 10);
    EXPECT_EQ(records[2].sourceHeight, 8);

    // Reading stops at the first missing value: the rest keep their defaults.
    const std::string partial = "@LINE_CG@<3,0,4>x";
    cursor = partial.c_str();
    EXPECT_EQ(ParseLineCgTag(records, cursor), 1);
    EXPECT_EQ(records[3].line, 0);
    EXPECT_EQ(records[3].x, 4);
    EXPECT_EQ(records[3].y, 0);
    EXPECT_EQ(records[3].sourceHeight, 0);

    // Indexes above 9 and negative ones store nothing but are consumed.
    for (const char* bad : {"@LINE_CG@<10,1,1>a", "@LINE_CG@<-1,1,1>a"}) {
        LineCgRecords untouched;
        cursor = bad;
        EXPECT_EQ(ParseLineCgTag(untouched, cursor), 1) << bad;
        EXPECT_STREQ(cursor, "a") << bad;
        for (const LINE_CG_RECORD& r : untouched) EXPECT_EQ(r.line, -1) << bad;
    }

    // Without "<" record 0 is reset; without ">" the cursor stops at the end of the text.
    records[0].line = 4;
    const std::string bare = "@LINE_CG@ tail";
    cursor = bare.c_str();
    EXPECT_EQ(ParseLineCgTag(records, cursor), 1);
    EXPECT_EQ(records[0].line, -1);
    EXPECT_EQ(*cursor, '\0');

    const std::string plain = "@LINE_C";
    cursor = plain.c_str();
    EXPECT_EQ(ParseLineCgTag(records, cursor), 0);
    EXPECT_EQ(cursor, plain.c_str());
}

}  // namespace
