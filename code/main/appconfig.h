// The configuration file "Save\zvhst.ini": display and language settings needed before the
// window and the device exist. Read once at start-up, changed in memory by the option screens and
// display-mode changes, written back at exit.
#pragma once

#include <cstdint>
#include <string>

#include "librariesandsdks/dxtools/files/inifile.h"

enum AppLanguage : int32_t {
    kLanguageJapanese = 0,
    kLanguageEnglish = 1,
    kLanguageChinese = 2,
    kLanguageChineseS = 3,
    kLanguageKorean = 4,
    kLanguageFrench = 5,
    kLanguageItalian = 6,
    kLanguageGerman = 7,
    kLanguageSpanish = 8,
};
constexpr int kAppLanguageCount = 9;

// "Japanese", "English", ... for 0..8; null otherwise.
const char* GetAppLanguageName(int language);
// The language number of an exact (case-sensitive) name; English (1) for any other text.
int ParseAppLanguageName(const char* name);

struct RenderSize {
    int32_t width;
    int32_t height;
};
// The render size of a resolution type; 1280 x 720 for any type outside the table.
RenderSize GetRenderSizeForResolutionType(int32_t type);

class CAppConfig {
public:
    // Full-screen modes 1 and 2 render at the adapter's current display mode; the graphics
    // device installs this query. Without it (or when it fails) the table size is used.
    using DisplayModeQuery = bool (*)(int32_t* width, int32_t* height);
    static void SetDisplayModeQuery(DisplayModeQuery query);

    void ResetToDefaults();

    int32_t GetLanguage() const { return language_; }
    int32_t GetUseVSync() const { return useVSync_; }
    int32_t GetResolutionType() const { return resolutionType_; }
    int32_t GetFullScreen() const { return fullScreen_; }
    int32_t GetAntialias() const { return antialias_; }
    int32_t GetBrightness() const { return brightness_; }
    int32_t GetAspectRatio() const { return aspectRatio_; }
    int32_t GetCharacterQualityUp() const { return characterQualityUp_; }
    // 0 in borderless mode 2, the stored value otherwise.
    int32_t GetPosX() const { return fullScreen_ == 2 ? 0 : posX_; }
    int32_t GetPosY() const { return fullScreen_ == 2 ? 0 : posY_; }
    int32_t GetStoredPosX() const { return posX_; }
    int32_t GetStoredPosY() const { return posY_; }
    int32_t GetScreenWidth() const;
    int32_t GetScreenHeight() const;
    void GetScreenSize(int32_t* width, int32_t* height) const;
    // Windowed (0) or borderless (2).
    bool IsDesktopWindow() const { return fullScreen_ == 0 || fullScreen_ == 2; }

    void SetLanguage(int32_t v) { language_ = v; }
    void SetUseVSync(int32_t v) { useVSync_ = v; }
    void SetPosX(int32_t v) { posX_ = v; }
    void SetPosY(int32_t v) { posY_ = v; }
    void SetResolutionType(int32_t v) { resolutionType_ = v; }
    void SetFullScreen(int32_t v) { fullScreen_ = v; }
    void SetAntialias(int32_t v) { antialias_ = v; }
    void SetBrightness(int32_t v) { brightness_ = v; }
    void SetAspectRatio(int32_t v) { aspectRatio_ = v; }
    void SetCharacterQualityUp(int32_t v) { characterQualityUp_ = v; }

    CIniFile& GetIniFile() { return ini_; }

private:
    int32_t language_ = kLanguageEnglish;
    int32_t useVSync_ = 1;
    int32_t posX_ = -1;
    int32_t posY_ = -1;
    int32_t resolutionType_ = 0;
    int32_t fullScreen_ = 0;
    int32_t antialias_ = 0;
    int32_t brightness_ = 4;
    int32_t aspectRatio_ = 0;
    int32_t characterQualityUp_ = 1;
    CIniFile ini_;
};

// The one process-wide configuration.
CAppConfig& GetAppConfig();

void LoadAppConfig();
void SaveAppConfig();

// "Save"; with the user flag "Save\{<low 32 bits of the storefront user id>}".
std::string MakeSaveFolderPath(bool withUser);
// The save folder path, a backslash and the name.
std::string MakeSaveFilePath(const char* name, bool withUser);
// Creates the user's save folder with its parents when it is not a folder: true when it did.
bool EnsureSaveFolder();
// The storefront layer installs the source of the user id; without one the id reads as 0.
using StorefrontUserIdQuery = uint64_t (*)();
void SetStorefrontUserIdQuery(StorefrontUserIdQuery query);


