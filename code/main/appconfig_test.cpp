/*
 * Runs the configuration code against real files in a temporary data folder: a test writes or
 * omits the ini file, loads it, changes settings, saves, and compares the text on disk or the
 * values read back. The configuration object and its two callbacks are process-wide, so the
 * fixture resets them between tests. The table lookups and the launcher settings need no files and
 * are tested without the fixture.
 */
#include "code/main/appconfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "platform/devices/launchersettings.h"

namespace {

class AppConfigTest : public ::testing::Test {
protected:
    // The configuration object outlives each test, so the defaults are set before a test as well
    // as after it.
    void SetUp() override { GetAppConfig().ResetToDefaults(); }
    void TearDown() override
    {
        GetAppConfig().ResetToDefaults();
        CAppConfig::SetDisplayModeQuery(nullptr);
        SetStorefrontUserIdQuery(nullptr);
    }
    // GoogleTest builds a new fixture object for each test, so each one gets its own data folder.
    TempDataFolder folder_;
};

TEST_F(AppConfigTest, WithoutAFileTheDefaultsStayAndAreWrittenAtExit)
{
    LoadAppConfig();
    CAppConfig& config = GetAppConfig();
    EXPECT_EQ(config.GetLanguage(), kLanguageEnglish);
    EXPECT_EQ(config.GetBrightness(), 4);
    EXPECT_EQ(config.GetScreenWidth(), 1280);
    // Only the positions are changed, so the other lines of the expected text show the defaults.
    config.SetPosX(100);
    config.SetPosY(50);
    SaveAppConfig();
    // The whole text is compared: CRLF line ends, a blank after the equals sign for numbers but
    // not for the language, and an empty line between the sections.
    EXPECT_EQ(folder_.Read("Save/zvhst.ini"),
              "[System]\r\nLanguage=English\r\nUseVSync= 1\r\n\r\n"
              "[Display]\r\nPosX= 100\r\nPosY= 50\r\nResolutionType= 0\r\nFullScreen= 0\r\nAntialias= 0\r\n"
              "Brightness= 4\r\nAspectRatio= 0\r\nCharacterQualityUp= 1\r\n");
    EXPECT_TRUE(folder_.Exists("Save/{0}")); // the user's save folder is made on the way
}

TEST_F(AppConfigTest, RoundTripAndMissingKeysReadAsZero)
{
    CAppConfig& config = GetAppConfig();
    LoadAppConfig();
    config.SetLanguage(kLanguageChineseS);
    config.SetUseVSync(0);
    config.SetResolutionType(5);
    config.SetFullScreen(2);
    config.SetAntialias(2);
    config.SetBrightness(7);
    config.SetAspectRatio(3);
    config.SetCharacterQualityUp(0);
    config.SetPosX(-1);
    config.SetPosY(33);
    SaveAppConfig();

    // Resetting first proves that the values checked below come from the file and not from memory.
    config.ResetToDefaults();
    LoadAppConfig();
    EXPECT_EQ(config.GetLanguage(), kLanguageChineseS);
    EXPECT_EQ(config.GetUseVSync(), 0);
    EXPECT_EQ(config.GetResolutionType(), 5);
    EXPECT_EQ(config.GetFullScreen(), 2);
    EXPECT_EQ(config.GetAntialias(), 2);
    EXPECT_EQ(config.GetBrightness(), 7);
    EXPECT_EQ(config.GetAspectRatio(), 3);
    EXPECT_EQ(config.GetCharacterQualityUp(), 0);
    EXPECT_EQ(config.GetPosY(), 0); // borderless: positions read 0 ...
    EXPECT_EQ(config.GetStoredPosY(), 33); // ... and are kept
    EXPECT_EQ(config.GetStoredPosX(), -1);

    std::filesystem::remove_all(folder_.path() / "Save"); // the file may be named in any case
    // The language is in the wrong case and PosX is the only number, so the checks below tell a
    // missing key (0) from a default (1 for UseVSync, 4 for Brightness).
    folder_.Write("save/ZVHST.INI", "[System]\r\nLanguage=english\r\n[Display]\r\nPosX= 12\r\n");
    config.ResetToDefaults();
    LoadAppConfig();
    EXPECT_EQ(config.GetLanguage(), kLanguageEnglish); // only through the fallback
    EXPECT_EQ(config.GetPosX(), 12);
    EXPECT_EQ(config.GetUseVSync(), 0);
    EXPECT_EQ(config.GetBrightness(), 0);
    EXPECT_EQ(config.GetCharacterQualityUp(), 0);
    EXPECT_TRUE(config.GetIniFile().IsWriteMode());
}

// Takes a full host path, for files outside the data folder. Binary mode leaves the line ends as
// they are, and a file that cannot be opened gives an empty string.
std::string ReadHostFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file that holds text but none of the keys (here: saved with LF line ends, which the ini
// reader takes as one line) is kept beside the new one, numbered when the name is taken, and a
// log line says so; the defaults are then written in its place.
TEST_F(AppConfigTest, AFileYieldingNoKeyIsKeptBesideTheDefaults)
{
    const std::string lfOnly = "[System]\nLanguage=Japanese\nUseVSync= 0\n[Display]\nBrightness= 9\n";
    struct Case {
        const char* name;
        bool earlierCopy;  // a "zvhst.ini.damaged" is there already
        const char* kept;
    };
    const Case cases[] = {
        {"first copy", false, "Save/zvhst.ini.damaged"},
        {"name taken", true, "Save/zvhst.ini.damaged.1"},
    };
    for (const Case& c : cases) {
        // Each case starts without a save folder, so a copy kept by the case before cannot occupy
        // a name.
        std::filesystem::remove_all(folder_.path() / "Save");
        folder_.Write("Save/zvhst.ini", lfOnly);
        if (c.earlierCopy) folder_.Write("Save/zvhst.ini.damaged", "older");
        GetAppConfig().ResetToDefaults();
        testing::internal::CaptureStderr();
        LoadAppConfig();
        const std::string log = testing::internal::GetCapturedStderr();
        // This text is also the beginning of "zvhst.ini.damaged.1", so one check serves both
        // cases.
        EXPECT_NE(log.find("kept as Save\\zvhst.ini.damaged"), std::string::npos) << c.name << log;
        EXPECT_EQ(GetAppConfig().GetUseVSync(), 1) << c.name;  // defaults, not zeros
        EXPECT_EQ(GetAppConfig().GetBrightness(), 4) << c.name;
        SaveAppConfig();
        // The kept copy must equal the old text byte for byte, LF line ends included.
        EXPECT_EQ(folder_.Read(c.kept), lfOnly) << c.name;
        EXPECT_NE(folder_.Read("Save/zvhst.ini").find("Brightness= 4\r\n"), std::string::npos) << c.name;
        if (c.earlierCopy) {
            EXPECT_EQ(folder_.Read("Save/zvhst.ini.damaged"), "older") << c.name;
        }
    }
    // An empty file and a file with one key are ordinary files: nothing is kept aside.
    for (const char* text : {"", "[System]\r\nUseVSync= 0\r\n"}) {
        std::filesystem::remove_all(folder_.path() / "Save");
        // The empty text never reaches the key search in LoadAppConfig, which asks for a non-empty
        // text first; the other text passes the search through its single key.
        folder_.Write("Save/zvhst.ini", text);
        LoadAppConfig();
        EXPECT_FALSE(folder_.Exists("Save/zvhst.ini.damaged")) << text;
    }
}

// The settings are written into the data folder whatever "Save/zvhst.ini" is: a link to a file
// outside is replaced by a regular file (its target untouched); a folder stays, with a log line.
TEST_F(AppConfigTest, SavingNeverWritesThroughALinkOrOverAFolder)
{
    // A file outside the data folder.
    const std::filesystem::path outside = folder_.path().string() + "-outside";
    // This folder is a sibling of the data folder, not inside it, so the test removes it itself.
    std::filesystem::create_directories(outside);
    const std::string original = "[Display]\r\nBrightness= 2\r\n";
    std::ofstream(outside / "elsewhere.ini", std::ios::binary) << original;
    // Writing a file creates the "Save" folder, which must exist before the link can be made in
    // it.
    folder_.Write("Save/keep.txt", "");
    std::filesystem::create_symlink(outside / "elsewhere.ini", folder_.path() / "Save" / "zvhst.ini");
    LoadAppConfig();
    // 6 differs from the 2 in the outside file, so a write through the link would show up there.
    GetAppConfig().SetBrightness(6);
    testing::internal::CaptureStderr();
    SaveAppConfig();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("symbolic link"), std::string::npos) << log;
    EXPECT_EQ(ReadHostFile(outside / "elsewhere.ini"), original);
    std::filesystem::remove_all(outside);
    // The target is already deleted here. is_symlink looks at the entry itself, so a link left
    // behind would still be found.
    EXPECT_FALSE(std::filesystem::is_symlink(folder_.path() / "Save" / "zvhst.ini"));
    EXPECT_NE(folder_.Read("Save/zvhst.ini").find("Brightness= 6\r\n"), std::string::npos);

    std::filesystem::remove(folder_.path() / "Save" / "zvhst.ini");
    // The inner folder serves as a marker: if saving removed or replaced the folder named like the
    // file, the last check would miss it.
    std::filesystem::create_directories(folder_.path() / "Save" / "zvhst.ini" / "inside");
    LoadAppConfig();
    // Capture starts after the load, so the message checked below can only come from saving.
    testing::internal::CaptureStderr();
    SaveAppConfig();
    log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("not a file"), std::string::npos) << log;
    EXPECT_TRUE(std::filesystem::is_directory(folder_.path() / "Save" / "zvhst.ini" / "inside"));
}

// Saving changes the keys in the existing text and keeps every other line.
TEST_F(AppConfigTest, SavingKeepsTheOtherLinesOfTheFile)
{
    folder_.Write("Save/zvhst.ini", "; kept comment\r\n[System]\r\nLanguage=French\r\nExtra=1\r\n\r\n"
                                    "[Mine]\r\nA=b\r\n");
    LoadAppConfig();
    EXPECT_EQ(GetAppConfig().GetLanguage(), 5);
    SaveAppConfig();
    const std::string text = folder_.Read("Save/zvhst.ini");
    // rfind with start position 0 can match only at the very beginning, so this is a starts-with
    // test. UseVSync was missing, was therefore loaded as 0, and is now added at the end of the
    // existing section, before its empty line.
    EXPECT_EQ(text.rfind("; kept comment\r\n[System]\r\nLanguage=French\r\nExtra=1\r\nUseVSync= 0\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("[Mine]\r\nA=b\r\n"), std::string::npos) << text;
    // The file had no [Display] section, so saving adds one. PosX is 0 and not the default -1,
    // because the missing key was read as 0.
    EXPECT_NE(text.find("[Display]\r\nPosX= 0\r\n"), std::string::npos) << text;
}

TEST(AppConfigTables, LanguagesAndRenderSizes)
{
    // "Chinese" and "ChineseS" show that whole names are compared, not beginnings. The last three
    // entries take the fallback to English.
    const std::pair<const char*, int> languages[] = {
        {"Japanese", 0}, {"Chinese", 2}, {"ChineseS", 3}, {"Spanish", 8}, {"english", 1}, {"", 1}, {"Klingon", 1},
    };
    for (const auto& [name, number] : languages) EXPECT_EQ(ParseAppLanguageName(name), number) << name;
    EXPECT_STREQ(GetAppLanguageName(4), "Korean");
    EXPECT_EQ(GetAppLanguageName(9), nullptr);

    struct Size {
        int type, width, height;
    };
    // The table has types 0 to 8, so 9 and -1 lie just outside it at either end and give the first
    // size.
    const Size sizes[] = {{0, 1280, 720}, {2, 1366, 768}, {5, 1920, 1080}, {8, 3840, 2160}, {9, 1280, 720}, {-1, 1280, 720}};
    for (const Size& s : sizes) {
        const RenderSize size = GetRenderSizeForResolutionType(s.type);
        EXPECT_EQ(size.width, s.width) << s.type;
        EXPECT_EQ(size.height, s.height) << s.type;
    }
}

TEST_F(AppConfigTest, FullScreenSizesComeFromTheDisplayModeAndSavePathsFromTheUser)
{
    CAppConfig& config = GetAppConfig();
    // Type 4 is 1600 x 900 in the table, so the width tells where the size came from: 1600 from
    // the table, 2560 from the query.
    config.SetResolutionType(4);
    CAppConfig::SetDisplayModeQuery([](int32_t* w, int32_t* h) {
        *w = 2560;
        *h = 1600;
        return true;
    });
    EXPECT_EQ(config.GetScreenWidth(), 1600);
    config.SetFullScreen(1);
    EXPECT_EQ(config.GetScreenWidth(), 2560);
    EXPECT_EQ(config.GetScreenHeight(), 1600);
    EXPECT_FALSE(config.IsDesktopWindow());

    // The low half, 0x12345678, is 305419896 in decimal; the upper half, 0x01100001, does not
    // appear in the folder name.
    SetStorefrontUserIdQuery([] { return uint64_t(0x0110000112345678ull); });
    EXPECT_EQ(MakeSaveFolderPath(false), "Save");
    EXPECT_EQ(MakeSaveFilePath("a.dat", true), "Save\\{305419896}\\a.dat");
    EXPECT_TRUE(EnsureSaveFolder());
    // The call before made the folder, so this one finds it and has nothing to do.
    EXPECT_FALSE(EnsureSaveFolder());
    EXPECT_TRUE(folder_.Exists("Save/{305419896}"));
}

TEST(LauncherSettingsTest, ResetKeepsTwoItems)
{
    LauncherSettings& settings = GetLauncherSettings();
    settings.item1089 = 1;
    settings.item1064 = 1;
    // Set to something other than 1280, so that the check below can see the reset change it.
    settings.screenWidth = 5;
    ResetLauncherSettings();
    EXPECT_EQ(settings.item1089, 1);
    EXPECT_EQ(settings.item1064, 1);
    EXPECT_EQ(settings.screenWidth, 1280);
    EXPECT_EQ(settings.edit1081, 300);
}

} // namespace
