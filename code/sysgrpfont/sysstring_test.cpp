/*
 * Runs the system string table through loading, reading, overriding and freeing: against a small
 * ini, with no ini, and against the built sample data. The table is shared by the process, so each
 * test frees it before returning. GetSysString tells the states apart by its answer: the text, "*"
 * for a value that is empty or missing in a loaded file, null where there is no caption, and ""
 * once the table is freed.
 */
#include "code/sysgrpfont/sysstring.h"

#include <gtest/gtest.h>

#include <string>

#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

TEST(SystemStrings, ValuesFromTheStringTable)
{
    TempDataFolder folder;
    const std::string longValue(300, 'x');
    // The same key under another section, a trailing // remark and loose spacing around = must not
    // change what is read.
    folder.Write("System/str_jp/sysstring.ini",
                 "[OTHER]\r\nYES = wrong\r\n[STRINGTABLE]\r\nYES = Yes   // the answer\r\nNO=No\r\n"
                 "CANCEL =\r\nEN_RANK = " + longValue + "\r\n");
    EXPECT_EQ(LoadSystemStrings(), 1);
    EXPECT_STREQ(GetSysString(0), "Yes");
    EXPECT_STREQ(GetSysString(1), "No");
    EXPECT_STREQ(GetSysString(3), "*") << "an empty value";
    EXPECT_STREQ(GetSysString(8), "*") << "a missing key";
    // The 300 characters come back cut to 255.
    EXPECT_EQ(std::string(GetSysString(177)), longValue.substr(0, 255));
    EXPECT_EQ(GetSysString(78), nullptr);
    EXPECT_EQ(GetSysString(122), nullptr);
    EXPECT_EQ(GetSysString(178), nullptr);
    EXPECT_EQ(GetSysString(-1), nullptr);
    SetSysString(1, "Nope");
    EXPECT_STREQ(GetSysString(1), "Nope");
    SetSysString(1, "");
    EXPECT_EQ(GetSysString(1), nullptr);
    FreeSysStrings();
    EXPECT_STREQ(GetSysString(0), "");
    EXPECT_EQ(GetSysStringOrNull(0), nullptr);
}

TEST(SystemStrings, MissingFileGivesAnEmptyTable)
{
    TempDataFolder folder;
    LoadSystemStrings();
    EXPECT_EQ(GetSysString(0), nullptr) << "no captions rather than empty ones";
    FreeSysStrings();
    EXPECT_STREQ(GetSysString(0), "");
}

}  // namespace

#include "tools/sample_screenparts.h"
#include "tools/sampledata.h"

namespace {

TEST(SystemStrings, SampleDataHoldsEveryKey)
{
    TempDataFolder folder;
    CSampleDataBuilder data(folder.path().string());
    AddScreenPartSampleData(data);
    ASSERT_TRUE(data.Finish(nullptr));
    LoadSystemStrings();
    for (int32_t id = 0; id < kSysStringTableSize; ++id) {
        // Ids without a key are gaps in the table and are passed over.
        if (!GetSysStringKey(id)) continue;
        ASSERT_NE(GetSysString(id), nullptr) << id;
        EXPECT_STRNE(GetSysString(id), "*") << GetSysStringKey(id);
    }
    // The message dialog draws its choice captions as plain text: no button tag in them.
    EXPECT_STREQ(GetSysString(SYSSTR_OK_E), "OK");
    EXPECT_STREQ(GetSysString(SYSSTR_YES_E), "Yes");
    FreeSysStrings();
}

}  // namespace
