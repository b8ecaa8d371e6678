#include "code/main/appconfig.h"

#include <gtest/gtest.h>

#include <string>

#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

class AppConfigTest : public ::testing::Test {
protected:
    void SetUp() override { GetAppConfig().ResetToDefaults(); }
    void TearDown() override
    {
        GetAppConfig().ResetToDefaults();
        CAppConfig::SetDisplayModeQuery(nullptr);
        SetStorefrontUserIdQuery(nullptr);
    }
    TempDataFolder folder_;
};

TEST_F(AppConfigTest, WithoutAFileTheDefaultsStayAndAreWrittenAtExit)
{
    LoadAppConfig();
    CAppConfig& config = GetAppConfig();
    EXPECT_EQ(config.GetLanguage(), kLanguageEnglish);
    EXPECT_EQ(config.GetBrightness(), 4);
    EXPECT_EQ(config.GetScreenWidth(), 1280);
    config.SetPosX(100);
    config.SetPosY(50);
    SaveAppConfig();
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

TEST(AppConfigTables, LanguagesAndRenderSizes)
{
    const std::pair<const char*, int> languages[] = {
        {"Japanese", 0}, {"Chinese", 2}, {"ChineseS", 3}, {"Spanish", 8}, {"english", 1}, {"", 1}, {"Klingon", 1},
    };
    for (const auto& [name, number] : languages) EXPECT_EQ(ParseAppLanguageName(name), number) << name;
    EXPECT_STREQ(GetAppLanguageName(4), "Korean");
    EXPECT_EQ(GetAppLanguageName(9), nullptr);

    struct Size {
        int type, width, height;
    };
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

    SetStorefrontUserIdQuery([] { return uint64_t(0x0110000112345678ull); });
    EXPECT_EQ(MakeSaveFolderPath(false), "Save");
    EXPECT_EQ(MakeSaveFilePath("a.dat", true), "Save\\{305419896}\\a.dat");
    EXPECT_TRUE(EnsureSaveFolder());
    EXPECT_FALSE(EnsureSaveFolder());
    EXPECT_TRUE(folder_.Exists("Save/{305419896}"));
}

TEST(LauncherSettingsTest, ResetKeepsTwoItems)
{
    LauncherSettings& settings = GetLauncherSettings();
    settings.item1089 = 1;
    settings.item1064 = 1;
    settings.screenWidth = 5;
    ResetLauncherSettings();
    EXPECT_EQ(settings.item1089, 1);
    EXPECT_EQ(settings.item1064, 1);
    EXPECT_EQ(settings.screenWidth, 1280);
    EXPECT_EQ(settings.edit1081, 300);
}

} // namespace
