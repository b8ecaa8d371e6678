/*
 * Checks ini reading on texts held in memory, and writing on files in a temporary folder. A table
 * runs each text through both the integer and the string getter, so the two must agree on what
 * counts as found. Separate tests cover the section index, the key walk, the two modes and the
 * host's profile writer, whose results are compared byte by byte because untouched lines must
 * survive a write.
 */
#include "librariesandsdks/dxtools/files/inifile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/fileprofile.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

// One row of the lookup table. A null strValue goes with an intValue of -1, the default passed in;
// an empty value is different, as it is found and reads 0.
struct Lookup {
    const char* what;
    const char* text;
    const char* section;
    const char* key;
    int intValue;         // GetInt with default -1
    const char* strValue; // GetString, null: not found
};

TEST(IniFileTest, ValueLookups)
{
    // 40 characters are too many for the index (31) but within the limit of the text scan (61).
    const std::string longSection(40, 'S');
    const std::string longSectionText = "[" + longSection + "]\r\nk=7\r\n";
    const std::string key70(70, 'k');
    const std::string key64(64, 'k');
    const std::string longKeyText = "[s]\r\n" + key70 + "=3\r\n";
    // The rows keep bare pointers, so the built texts above are named variables that live as long
    // as the table.
    const Lookup cases[] = {
        {"value with blanks and a comment", "[Screen]\r\nWidth = 640 // px\r\n", "Screen", "Width", 640, "640"},
        {"comma separator", "[a]\r\nk,  12\t\r\n", "a", "k", 12, "12"},
        {"tab before =", "[a]\r\nk\t= 5\r\n", "a", "k", 5, "5"},
        {"blank lines, indentation, comment lines", "// head\r\n\r\n[a]\r\n\r\n  // c\r\n\tk=9\r\n", "a", "k", 9, "9"},
        {"empty value reads 0", "[a]\r\nk=\r\n", "a", "k", 0, ""},
        {"first of two sections", "[a]\r\nk=1\r\n[a]\r\nk=2\r\n", "a", "k", 1, "1"},
        {"first of two keys", "[a]\r\nk=1\r\nk=2\r\n", "a", "k", 1, "1"},
        {"key only in its own section", "[a]\r\nx=1\r\n[b]\r\nk=2\r\n", "a", "k", -1, nullptr},
        {"case-sensitive keys", "[a]\r\nKey=1\r\n", "a", "key", -1, nullptr},
        {"case-sensitive sections", "[A]\r\nk=1\r\n", "a", "k", -1, nullptr},
        {"LF-only text is one line", "[a]\nk=1\n", "a", "k", -1, nullptr},
        {"CR-only line ends", "[a]\rk=4\r", "a", "k", 4, "4"},
        {"40-character section found by the text scan", longSectionText.c_str(), longSection.c_str(), "k", 7, "7"},
        {"long line key cut to 64", longKeyText.c_str(), "s", key64.c_str(), 3, "3"},
        {"comment taken for the separator", "[a]\r\nk // note\r\n", "a", "k", 0, "/ note"},
        {"missing section", "[a]\r\nk=1\r\n", "b", "k", -1, nullptr},
        {"semicolon is an ordinary character", "[a]\r\n;k=1\r\n", "a", ";k", 1, "1"},
    };
    for (const Lookup& c : cases) {
        // A new object for each row keeps a remembered section from answering for the next text.
        CIniFile ini;
        ASSERT_TRUE(ini.LoadFromMemory(c.text));
        EXPECT_EQ(ini.GetInt(c.section, c.key, -1), c.intValue) << c.what;
        // The preset text shows that a missing key leaves the buffer alone.
        char buffer[64] = "untouched";
        const int n = ini.GetString(c.section, c.key, buffer, sizeof buffer);
        if (c.strValue) {
            EXPECT_STREQ(buffer, c.strValue) << c.what;
            EXPECT_EQ(n, int(std::strlen(c.strValue))) << c.what;
        } else {
            EXPECT_STREQ(buffer, "untouched") << c.what;
            EXPECT_EQ(n, 0) << c.what;
        }
    }
}

TEST(IniFileTest, IndexHoldsOnlyShortSectionNames)
{
    const std::string text = "[" + std::string(40, 'L') + "]\r\n[ok]\r\n[]\r\n";
    CIniFile ini;
    ini.LoadFromMemory(text.c_str());
    EXPECT_NE(ini.FindIndexedSection("ok"), nullptr);
    EXPECT_EQ(ini.FindIndexedSection(std::string(40, 'L').c_str()), nullptr);
    // Found by the fallback scan, since the index does not hold it. The 62-character name below is
    // refused before any scan.
    EXPECT_TRUE(ini.HasSection(std::string(40, 'L').c_str()));
    EXPECT_FALSE(ini.HasSection(std::string(62, 'L').c_str()));
}

TEST(IniFileTest, KeyWalkFloatAndStringDefaults)
{
    CIniFile ini;
    ini.LoadFromMemory("[Loop]\r\nLoopPos = 1.25\r\nName=abc  // x\r\n\r\n[Next]\r\nz=1\r\n");
    EXPECT_FLOAT_EQ(ini.GetFloat("Loop", "ignored", 9.0f), 1.25f);
    EXPECT_FLOAT_EQ(ini.GetFloat("Next", "z", 9.0f), 9.0f);
    // Room for two characters and the NUL, so "abc" is cut to "ab".
    char truncated[3];
    EXPECT_EQ(ini.GetString("Loop", "Name", truncated, sizeof truncated), 2);
    EXPECT_STREQ(truncated, "ab");
    EXPECT_EQ(ini.GetString("Loop", "None", std::string("dflt")), "dflt");

    // Puts the cursor on the header of the section; the walk starts from there.
    ASSERT_TRUE(ini.FindSection("Loop"));
    char key[CIniFile::kMaxKey + 1], value[CIniFile::kMaxValue + 1];
    std::vector<std::pair<std::string, std::string>> walked;
    while (ini.NextKey(key)) {
        ini.GetCurrentValue(value);
        walked.emplace_back(key, value);
    }
    EXPECT_EQ(walked, (std::vector<std::pair<std::string, std::string>>{{"LoopPos", "1.25"}, {"Name", "abc"}}));
    // Two keys plus the call that met "[Next]" and returned 0.
    EXPECT_EQ(ini.GetKeySteps(), 3);
}

TEST(IniFileTest, WriteModeAnswersDefaultsAndReadModeRefusesWrites)
{
    TempDataFolder folder;
    CIniFile ini;
    EXPECT_EQ(ini.GetInt("a", "b", 5), 5); // nothing loaded: the default
    ini.LoadFromMemory("[a]\r\nb=1\r\n");
    // Loading a text turned write mode off, so the write is refused.
    EXPECT_EQ(ini.WriteInt("a", "b", 2), 0);
    ini.OpenForWrite("w.ini");
    EXPECT_EQ(ini.GetInt("a", "b", 7), 7);
    char buffer[8] = "keep";
    EXPECT_EQ(ini.GetString("a", "b", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "keep");
    EXPECT_EQ(ini.WriteInt("Section", "Count", 5), 1);
    // The blank after "=" comes from FormatInt; the reader skips it when the file is loaded again
    // below.
    EXPECT_EQ(folder.Read("w.ini"), "[Section]\r\nCount= 5\r\n");

    CIniFile back;
    // The file was written as "w.ini": the name is matched without regard to case.
    ASSERT_TRUE(back.Load("W.INI"));
    EXPECT_EQ(back.GetInt("Section", "Count", 0), 5);
    EXPECT_FALSE(back.Load("missing.ini"));
    // The failed load dropped the earlier text, so the stored 5 is gone and the default comes
    // back.
    EXPECT_EQ(back.GetInt("Section", "Count", -3), -3);
}

TEST(ProfileWriteTest, ReplacesAddsAndDeletes)
{
    TempDataFolder folder;
    folder.Write("p.ini", "; head\r\n[One]\r\nA=1\r\nb = 2\r\n\r\n[Two]\r\nC=3\r\n");
    // The whole line is rewritten with the key as the caller spells it: "b = 2" becomes "B=20".
    EXPECT_TRUE(host::WriteProfileString("one", "B", "20", "p.ini")); // case-insensitive match
    // A new key goes after the last key of its section, ahead of the blank line.
    EXPECT_TRUE(host::WriteProfileString("One", "New", "x", "p.ini"));
    // A missing section is added at the end of the file, after a blank line.
    EXPECT_TRUE(host::WriteProfileString("Three", "D", "4", "p.ini"));
    // A null value deletes the key but keeps its section header.
    EXPECT_TRUE(host::WriteProfileString("Two", "C", nullptr, "p.ini"));
    EXPECT_EQ(folder.Read("p.ini"),
              "; head\r\n[One]\r\nA=1\r\nB=20\r\nNew=x\r\n\r\n[Two]\r\n\r\n[Three]\r\nD=4\r\n");
    // A null key deletes the section with all its lines, including the blank one before "[Two]".
    EXPECT_TRUE(host::WriteProfileString("One", nullptr, nullptr, "p.ini"));
    EXPECT_EQ(folder.Read("p.ini"), "; head\r\n[Two]\r\n\r\n[Three]\r\nD=4\r\n");
    // Missing folders are not created for a write, and a path that climbs out of the data folder
    // is refused.
    EXPECT_FALSE(host::WriteProfileString("S", "k", "v", "missing/folder/p.ini"));
    EXPECT_FALSE(host::WriteProfileString("S", "k", "v", "../escape.ini"));
}

} // namespace
