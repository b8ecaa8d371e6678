/*
 * Keeps the settings in one process-wide object and moves them between that object and an ini file
 * under the save folder. Loading fills the object from the file, or leaves its values alone when
 * there is no usable file, and then puts the ini object into write mode. Saving writes only in
 * that mode, so a load has to come before a save. The full-screen size and the user's save folder
 * depend on two callbacks installed by other code, which are read afresh at each use.
 */
#include "code/main/appconfig.h"

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "host/atomicfile.h"
#include "host/file.h"
#include "code/scene/charaselect/charapreview.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/files/eventlog.h"

namespace {

// Indexed by AppLanguage, so the order must match that enum. The same strings are written to the
// ini file and compared on loading, so a changed name makes files with the old one fall back to
// English.
constexpr const char* kLanguageNames[kAppLanguageCount] = {
    "Japanese", "English", "Chinese", "ChineseS", "Korean", "French", "Italian", "German", "Spanish",
};

// The stored ResolutionType is an index into this table: 5 gives 1920 x 1080. Moving a row changes
// what saved files mean.
constexpr RenderSize kRenderSizes[] = {
    {1280, 720}, {1280, 768}, {1366, 768}, {1440, 864}, {1600, 900},
    {1920, 1080}, {1920, 1152}, {2560, 1440}, {3840, 2160},
};

constexpr const char* kConfigFileName = "zvhst.ini";
constexpr int kMaxLanguageText = 31;

struct ConfigKey {
    const char* section;
    const char* key;
};
// Used only to decide whether a file yields a setting at all. A key added to loading and saving
// belongs here too, or a file holding just that key would be set aside as damaged.
constexpr ConfigKey kConfigKeys[] = {
    {"System", "Language"},  {"System", "UseVSync"},   {"Display", "PosX"},
    {"Display", "PosY"},     {"Display", "ResolutionType"}, {"Display", "FullScreen"},
    {"Display", "Antialias"}, {"Display", "Brightness"}, {"Display", "AspectRatio"},
    {"Display", "CharacterQualityUp"},
};

std::atomic<CAppConfig::DisplayModeQuery> g_displayModeQuery{nullptr};
std::atomic<StorefrontUserIdQuery> g_userIdQuery{nullptr};

} // namespace

const char* GetAppLanguageName(int language)
{
    return (language >= 0 && language < kAppLanguageCount) ? kLanguageNames[language] : nullptr;
}

int ParseAppLanguageName(const char* name)
{
    // A null name stops the loop before its first pass and so gives English, like unknown text.
    for (int i = 0; name && i < kAppLanguageCount; ++i)
        if (std::strcmp(name, kLanguageNames[i]) == 0) return i;
    return kLanguageEnglish;
}

RenderSize GetRenderSizeForResolutionType(int32_t type)
{
    const int32_t count = int32_t(sizeof kRenderSizes / sizeof kRenderSizes[0]);
    return (type >= 0 && type < count) ? kRenderSizes[type] : kRenderSizes[0];
}

void CAppConfig::SetDisplayModeQuery(DisplayModeQuery query) { g_displayModeQuery = query; }

// Repeats the member initialisers of the class, so a changed default must be changed in both
// places. The ini object is emptied as well, so text from an earlier load does not carry over.
void CAppConfig::ResetToDefaults()
{
    language_ = kLanguageEnglish;
    useVSync_ = 1;
    posX_ = -1;
    posY_ = -1;
    resolutionType_ = 0;
    fullScreen_ = 0;
    antialias_ = 0;
    brightness_ = 4;
    aspectRatio_ = 0;
    characterQualityUp_ = 1;
    ini_.Clear();
}

// Starts from the table size and replaces it only in full-screen modes 1 and 2, when the query
// succeeds with both sizes above zero. Either pointer may be null; the width and height getters
// rely on that.
void CAppConfig::GetScreenSize(int32_t* width, int32_t* height) const
{
    RenderSize size = GetRenderSizeForResolutionType(resolutionType_);
    if (fullScreen_ == 1 || fullScreen_ == 2) {
        int32_t w = 0, h = 0;
        // Loaded once, so that the null test and the call use the same pointer even if the query
        // is replaced in between.
        const DisplayModeQuery query = g_displayModeQuery.load();
        if (query && query(&w, &h) && w > 0 && h > 0) size = {w, h};
    }
    if (width) *width = size.width;
    if (height) *height = size.height;
}

int32_t CAppConfig::GetScreenWidth() const
{
    int32_t width = 0;
    GetScreenSize(&width, nullptr);
    return width;
}

int32_t CAppConfig::GetScreenHeight() const
{
    int32_t height = 0;
    GetScreenSize(nullptr, &height);
    return height;
}

CAppConfig& GetAppConfig()
{
    static CAppConfig config;
    return config;
}

namespace {

// One key found is enough for the text to count as a settings file; the values are not checked
// here.
bool ConfigurationYieldsNoKey(CIniFile& ini)
{
    for (const ConfigKey& key : kConfigKeys) {
        if (ini.FindValue(key.section, key.key) != nullptr) return false;
    }
    return true;
}

// Renames the file to "<name>.damaged" (then ".damaged.1", ... when taken); false, with a log line,
// when it cannot be kept aside.
bool KeepDamagedConfiguration(const std::string& path)
{
    const std::optional<std::string> keptPath = host::KeepDamagedFile(path);
    if (!keptPath) {
        LogDataError("LoadAppConfig", __LINE__,
                     "%s yields no setting and could not be kept aside: it is left as it is and not written",
                     path.c_str());
        return false;
    }
    // The log shows the path as the program spells it and takes only the suffix from the name
    // returned by the host: "Save\zvhst.ini" and a kept name ending in ".damaged.1" print as
    // "Save\zvhst.ini.damaged.1".
    LogDataError("LoadAppConfig", __LINE__, "%s yields no setting: kept as %s, defaults written in its place",
                 path.c_str(), (path + keptPath->substr(keptPath->rfind(".damaged"))).c_str());
    return true;
}

}  // namespace

void LoadAppConfig()
{
    CAppConfig& config = GetAppConfig();
    CIniFile& ini = config.GetIniFile();
    // The configuration lies directly in "Save", not in a user's folder, so reading it needs no
    // user id.
    const std::string path = MakeSaveFilePath(kConfigFileName, false);
    bool loaded = ini.Load(path.c_str());
    // A file with text but none of the keys (one saved with LF line ends reads as one line) would
    // be overwritten by the defaults at exit: it is kept beside the new one instead.
    if (loaded && ini.GetText() != nullptr && ini.GetText()[0] != '\0' && ConfigurationYieldsNoKey(ini)) {
        if (!KeepDamagedConfiguration(path)) {
            ini.Clear();
            return;  // not in write mode: nothing is written over it
        }
        // The old file has been moved away, so the reads below are skipped. They would turn each
        // missing number into 0, such as brightness 0 in place of the default 4.
        loaded = false;
    }
    if (loaded) {
        char language[kMaxLanguageText + 1] = {};
        ini.GetString("System", "Language", language, sizeof language);
        // An unknown name gives English (1), not 0, which would be Japanese.
        config.SetLanguage(ParseAppLanguageName(language));
        // A missing number reads as 0, not as its default.
        config.SetUseVSync(ini.GetInt("System", "UseVSync", 0));
        config.SetPosX(ini.GetInt("Display", "PosX", 0));
        config.SetPosY(ini.GetInt("Display", "PosY", 0));
        config.SetResolutionType(ini.GetInt("Display", "ResolutionType", 0));
        config.SetFullScreen(ini.GetInt("Display", "FullScreen", 0));
        config.SetAntialias(ini.GetInt("Display", "Antialias", 0));
        config.SetBrightness(ini.GetInt("Display", "Brightness", 0));
        config.SetAspectRatio(ini.GetInt("Display", "AspectRatio", 0));
        config.SetCharacterQualityUp(ini.GetInt("Display", "CharacterQualityUp", 0));
    }
    // The menus' full-size fighters use the lit drawer with the quality setting.
    SetPreviewDrawerChoice(config.GetCharacterQualityUp() != 0 ? 1 : 0);
    // Reached with or without a loaded file, so that a first run can save its defaults too.
    ini.OpenForWrite(path.c_str());
}

void SaveAppConfig()
{
    // Comes before the write-mode test, so the user's folder is made even when no settings are
    // written.
    EnsureSaveFolder();
    CAppConfig& config = GetAppConfig();
    CIniFile& ini = config.GetIniFile();
    const char* language = GetAppLanguageName(config.GetLanguage());
    // The setter accepts any number. One outside the table has no name and is written as English,
    // which the next load can read.
    if (!language) language = kLanguageNames[kLanguageEnglish];
    struct Number {
        const char* section;
        const char* key;
        int32_t value;
    };
    // Takes the stored positions, because GetPosX and GetPosY give 0 in borderless mode and saving
    // that would lose the window's place.
    const Number numbers[] = {
        {"System", "UseVSync", config.GetUseVSync()},
        {"Display", "PosX", config.GetStoredPosX()},
        {"Display", "PosY", config.GetStoredPosY()},
        {"Display", "ResolutionType", config.GetResolutionType()},
        {"Display", "FullScreen", config.GetFullScreen()},
        {"Display", "Antialias", config.GetAntialias()},
        {"Display", "Brightness", config.GetBrightness()},
        {"Display", "AspectRatio", config.GetAspectRatio()},
        {"Display", "CharacterQualityUp", config.GetCharacterQualityUp()},
    };
    if (!ini.IsWriteMode()) return;
    // All keys in one write: the file is read once, its other lines kept, and replaced in one step.
    std::vector<IniValue> values = {{"System", "Language", language}};
    for (const Number& n : numbers) values.push_back({n.section, n.key, CIniFile::FormatInt(n.value)});
    ini.WriteValues(values);
}

void SetStorefrontUserIdQuery(StorefrontUserIdQuery query) { g_userIdQuery = query; }

std::string MakeSaveFolderPath(bool withUser)
{
    std::string path = "Save";
    if (withUser) {
        const StorefrontUserIdQuery query = g_userIdQuery.load();
        // The cast keeps the low half of the id: 0x100000005 gives "Save\{5}". With no query
        // installed the folder is "Save\{0}".
        const uint32_t low = uint32_t(query ? query() : 0);
        path += "\\{" + std::to_string(low) + "}";
    }
    return path;
}

std::string MakeSaveFilePath(const char* name, bool withUser)
{
    return MakeSaveFolderPath(withUser) + "\\" + (name ? name : "");
}

bool EnsureSaveFolder()
{
    // The user's folder lies inside "Save", so making it with its parents also provides the folder
    // of the configuration file.
    const std::string folder = MakeSaveFolderPath(true);
    if (host::GetPathKind(folder) == host::PathKind::Directory) return false;
    CreateDirectoryPath(folder.c_str());
    return true;
}

